/*
 * Ejects a drive's medium on a worker thread and logs the result. Execute passes the device node
 * to the current eject service, by default EjectMedium, which tries UDisks2 over the system bus
 * and turns to a direct ioctl only if UDisks2 gave no block object for the device.
 */
#include "DriveEjectThread.h"

#include "base/Log.h"
#include "core/FileNameCodec.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <atomic>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QString UDisks = QStringLiteral("org.freedesktop.UDisks2");

// Unmounts the device's file system and ejects its drive through UDisks2, which may do both for
// the user where the kernel would ask for root. False when UDisks2 cannot be reached or refuses.
bool EjectWithUDisks(const QString &Device, bool &Reached)
{
    QDBusConnection Bus = QDBusConnection::systemBus();
    if (!Bus.isConnected())
        return false;
    QDBusInterface Manager(UDisks, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), Bus);
    const QDBusReply<QList<QDBusObjectPath>> Blocks =
        Manager.call(QStringLiteral("ResolveDevice"), QVariantMap{{QStringLiteral("path"), Device}}, QVariantMap());
    if (!Blocks.isValid() || Blocks.value().isEmpty())
        return false;
    // From here on UDisks2 knows the device, so a later failure counts as its refusal. Without a
    // bus, a service or a resolved device, Reached stays false.
    Reached = true;
    const QString BlockPath = Blocks.value().first().path();
    QDBusInterface Filesystem(UDisks, BlockPath, QStringLiteral("org.freedesktop.UDisks2.Filesystem"), Bus);
    if (Filesystem.isValid())
        Filesystem.call(QStringLiteral("Unmount"), QVariantMap()); // not mounted: the eject decides
    QDBusInterface Block(UDisks, BlockPath, QStringLiteral("org.freedesktop.UDisks2.Block"), Bus);
    const QString DrivePath = Block.property("Drive").value<QDBusObjectPath>().path();
    // UDisks2 gives "/" as the drive of a block device that belongs to none, such as a loop
    // device, so there is nothing to eject.
    if (DrivePath.isEmpty() || DrivePath == QLatin1String("/"))
        return false;
    QDBusInterface Drive(UDisks, DrivePath, QStringLiteral("org.freedesktop.UDisks2.Drive"), Bus);
    // A refusal arrives as an error message, so only a proper reply counts as success.
    return Drive.call(QStringLiteral("Eject"), QVariantMap()).type() == QDBusMessage::ReplyMessage;
}

bool EjectMedium(const QString &Device)
{
    bool Reached = false;
    if (EjectWithUDisks(Device, Reached))
        return true;
    // A refusal by UDisks2 is final; the ioctl must not be used to get round it.
    if (Reached)
        return false;
    // Without O_NONBLOCK, opening an optical drive that holds no disc would fail before the eject
    // could be asked for.
    const int Fd = open(EncodeFileName(Device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    const bool Ejected = ioctl(Fd, CDROMEJECT, 0) == 0;
    close(Fd);
    return Ejected;
}

// Atomic because SetEjectService may replace it while a worker thread loads it.
std::atomic<TDriveEjectThread::TEjectService> EjectService{EjectMedium};

} // namespace

TDriveEjectThread::TDriveEjectThread(const TDrive &Drive)
    : FDrive(Drive)
{
    SetThreadPriority(tpLower);
}

void TDriveEjectThread::SetEjectService(TEjectService Service)
{
    // A null Service brings back EjectMedium, so the worker always has a function to call.
    EjectService = Service ? Service : EjectMedium;
}

void TDriveEjectThread::Execute()
{
    const QString Name = FDrive.Id;
    Log(QStringLiteral("MainForm:FileListView:DiskEject:trying to eject ") + Name, lkInformation, 10);
    // Only a device node is asked: a mount of a pseudo or network file system has none to eject.
    const bool Ejected = FDrive.Device.startsWith(QLatin1String("/dev/")) && EjectService.load()(FDrive.Device);
    if (Ejected)
        Log(QStringLiteral("MainForm:FileListView:DiskEject:Drive ") + Name + QStringLiteral(" ejected"), lkInformation,
            20);
    else
        Log(QStringLiteral("MainForm:FileListView:DiskEject:Could not eject drive ") + Name, lkError, 50);
}
