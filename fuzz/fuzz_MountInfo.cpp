#include "FuzzInput.h"
#include "platform/DriveList.h"

#include <QSet>

// Parses a mount table as the kernel might write it (or worse), then checks what the drive list
// promises: absolute Ids ending in "/", each once, "/" first, no system folders, and every path
// inside a drive leading back to that drive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray Text = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const std::vector<TDrive> Drives = ParseMountInfo(Text, {QStringLiteral("/dev/sdb1")},
        [](const QString &MountPoint) { return MountPoint.size() % 2 == 0; });
    QSet<QString> Ids;
    for (const TDrive &Drive : Drives) {
        FuzzCheck(Drive.Id.startsWith(QLatin1Char('/')) && Drive.Id.endsWith(QLatin1Char('/')), "an Id is not a folder path");
        FuzzCheck(!Ids.contains(Drive.Id), "a mount point is listed twice");
        Ids.insert(Drive.Id);
        FuzzCheck(!Drive.Id.startsWith(QLatin1String("/proc/")) && Drive.Id != QLatin1String("/sys/"), "a system folder is a drive");
        FuzzCheck(!Drive.Caption.isEmpty(), "a drive has no caption");
        const TDrive *Holder = DriveOfPath(Drive.Id + QStringLiteral("sub/"), Drives);
        FuzzCheck(Holder && Holder->Id.size() >= Drive.Id.size(), "a path inside a drive leads to a shallower one");
    }
    for (size_t I = 1; I < Drives.size(); ++I)
        FuzzCheck(Drives[I].Id != QLatin1String("/"), "the root is not the first drive");
    return 0;
}
