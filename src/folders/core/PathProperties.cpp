/*
 * Collects the properties of one path into a plain record. A stat on the path's own bytes decides
 * whether it exists and supplies kind, size and mode; QFileInfo adds names, times and owners.
 * Folders are also compared with the drive list, and a mount point gets its volume data.
 */
#include "PathProperties.h"

#include "ShellFileType.h"
#include "core/FileNameCodec.h"
#include "helper_functions.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>

namespace {

QChar TypeLetter(unsigned Mode)
{
    switch (Mode & S_IFMT) {
    case S_IFDIR:
        return QLatin1Char('d');
    case S_IFLNK:
        return QLatin1Char('l');
    case S_IFCHR:
        return QLatin1Char('c');
    case S_IFBLK:
        return QLatin1Char('b');
    case S_IFIFO:
        return QLatin1Char('p');
    case S_IFSOCK:
        return QLatin1Char('s');
    default:
        return QLatin1Char('-');
    }
}

void ReadDrive(const QString &Path, TPathProperties &Properties)
{
    // Links are resolved first, so a link to a mount point is recognized as the drive too.
    const QString Id = IncludeBackslash(QFileInfo(Path).canonicalFilePath());
    for (const TDrive &Drive : ReadDrives()) {
        if (Drive.Id != Id)
            continue;
        const QStorageInfo Storage(Path);
        Properties.IsDrive = true;
        Properties.VolumeName = Drive.Caption;
        Properties.FileSystem = Drive.FileSystem;
        Properties.DriveTotal = Storage.bytesTotal();
        Properties.DriveFree = Storage.bytesAvailable();
    }
}

} // namespace

QString PermissionText(unsigned Mode)
{
    static const char Letters[] = "rwxrwxrwx";
    QString Text(TypeLetter(Mode));
    // The mask moves from 0400 (owner read) down to 0001 (others execute), in step with Letters.
    for (int Bit = 0; Bit < 9; ++Bit)
        Text += (Mode & (0400u >> Bit)) ? QLatin1Char(Letters[Bit]) : QLatin1Char('-');
    // The octal part keeps the set-id and sticky bits, which the letters leave out: a folder of
    // mode 01777 reads "drwxrwxrwx (1777)".
    return Text + QStringLiteral(" (%1)").arg(Mode & 07777, 4, 8, QLatin1Char('0'));
}

TPathProperties ReadPathProperties(const QString &Path)
{
    TPathProperties Properties;
    const QString Trimmed = ExcludeBackslash(Path);
    const QFileInfo Info(Trimmed);
    struct stat St {
    };
    // stat follows links, so a link shows its target's kind and mode, and a dangling link returns
    // the defaults with Exists false.
    if (stat(EncodeFileName(Trimmed).constData(), &St) != 0)
        return Properties;
    Properties.Exists = true;
    // The root has no last component, so its file name would be empty.
    Properties.Name = Trimmed == QLatin1String("/") ? Trimmed : Info.fileName();
    Properties.Folder = IncludeBackslash(Info.absolutePath());
    Properties.IsFolder = S_ISDIR(St.st_mode);
    Properties.TypeName = GetShellFileType(Trimmed, false, Properties.IsFolder).TypeName;
    Properties.Size = S_ISREG(St.st_mode) ? qint64(St.st_size) : -1;
    Properties.Modified = Info.lastModified();
    Properties.Created = Info.birthTime().isValid() ? Info.birthTime() : Properties.Modified;
    Properties.Accessed = Info.lastRead();
    Properties.Attributes = GetPathAttributes(Trimmed);
    Properties.Permissions = PermissionText(St.st_mode);
    // An id without an account name is shown as its number, for example "1000:users".
    const QString User = Info.owner().isEmpty() ? QString::number(St.st_uid) : Info.owner();
    const QString Group = Info.group().isEmpty() ? QString::number(St.st_gid) : Info.group();
    Properties.Owner = User + QLatin1Char(':') + Group;
    if (Properties.IsFolder)
        ReadDrive(Trimmed, Properties);
    return Properties;
}
