/*
 * Finds the drive that holds a location and reports its name and sizes in two steps. Execute reads
 * the drive list once, reports the letter with sizes of -1, then lets ReadDriveInformation call
 * statvfs, which can block on a slow drive, and reports the result. Both steps use the same list,
 * so the letter does not change between them.
 */
#include "DriveInformationThread.h"

#include "core/FileNameCodec.h"

#include <sys/statvfs.h>

namespace {

bool IsNetwork(const QString &Location)
{
    return Location.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive);
}

// Drops the closing slash, so "/media/usb/" becomes "/media/usb", but keeps the root's "/".
QString LetterOf(const QString &Root)
{
    return Root.size() > 1 && Root.endsWith(QLatin1Char('/')) ? Root.chopped(1) : Root;
}

QString DriveLetterOf(const QString &Location, const std::vector<TDrive> &Drives)
{
    return IsNetwork(Location) ? QStringLiteral("smb://") : LetterOf(RootFolderOf(Location, Drives));
}

} // namespace

TDriveInformation ReadDriveInformation(const QString &Location, const std::vector<TDrive> &Drives)
{
    TDriveInformation Info;
    Info.Letter = DriveLetterOf(Location, Drives);
    // The defaults of -3 stay in place, and statvfs is never called for a network address.
    if (IsNetwork(Location))
        return Info;
    const QString Root = RootFolderOf(Location, Drives);
    const TDrive *Drive = nullptr;
    for (const TDrive &Each : Drives)
        if (Each.Id == Root)
            Drive = &Each;
    struct statvfs Sizes {
    };
    if (statvfs(EncodeFileName(Root).constData(), &Sizes) == 0) {
        // A drive of size 0 (a pseudo file system) has no sizes to show.
        Info.Total = Sizes.f_blocks > 0 ? qint64(Sizes.f_blocks) * qint64(Sizes.f_frsize) : -3;
        // f_bavail leaves out blocks reserved for root, so Free is what an ordinary user can still
        // fill.
        Info.Free = Sizes.f_blocks > 0 ? qint64(Sizes.f_bavail) * qint64(Sizes.f_frsize) : -3;
    } else {
        const bool Removable = Drive && (Drive->Type == dtRemovable || Drive->Type == dtCDROM);
        Info.Total = Info.Free = Removable ? -2 : -3;
    }
    // With the letter "/media/usb" a caption "usb" would only repeat its last part, so Name stays
    // empty; "Backup" would be shown.
    if (Drive && Drive->Caption != Info.Letter && !Info.Letter.endsWith(QLatin1Char('/') + Drive->Caption))
        Info.Name = Drive->Caption;
    return Info;
}

TDriveInformationThread::TDriveInformationThread(const QString &Location, QObject *Owner)
    : TWorkerThread(Owner)
    , FLocation(Location)
{
    SetThreadPriority(tpLowest);
}

void TDriveInformationThread::Execute()
{
    if (FLocation.isEmpty())
        return;
    const std::vector<TDrive> Drives = ReadDrives();
    const TDriveInformation Reading{DriveLetterOf(FLocation, Drives), QString(), -1, -1};
    // A false result from Synchronize ends the run before the sizes are read.
    if (Terminated() || !Synchronize([&] { OnReport(Reading); }))
        return;
    const TDriveInformation Info = ReadDriveInformation(FLocation, Drives);
    if (Terminated())
        return;
    Synchronize([&] { OnReport(Info); });
}
