#include "DriveList.h"

#include "ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool IsPseudoFileSystem(const QString &Type)
{
    static const QSet<QString> Pseudo = {
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"), QStringLiteral("cgroup"), QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"), QStringLiteral("debugfs"),
        QStringLiteral("tracefs"), QStringLiteral("configfs"), QStringLiteral("fusectl"),
        QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"), QStringLiteral("bpf"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"), QStringLiteral("rpc_pipefs"),
        QStringLiteral("nsfs"), QStringLiteral("efivarfs"), QStringLiteral("selinuxfs")};
    return Pseudo.contains(Type);
}

bool IsHiddenMountPoint(const QString &Path)
{
    if (Path.startsWith(QLatin1String("/run/media/")))
        return false;
    for (const char *Prefix : {"/proc", "/sys", "/dev", "/run"})
        if (Path == QLatin1String(Prefix) || Path.startsWith(QLatin1String(Prefix) + QLatin1Char('/')))
            return true;
    return false;
}

// mountinfo escapes blanks and a few other bytes as octal "\040".
QString Unescape(const QString &Field)
{
    QByteArray Out;
    const QByteArray In = Field.toUtf8();
    for (qsizetype I = 0; I < In.size(); ++I) {
        if (In[I] == '\\' && I + 3 < In.size()) {
            bool Ok = false;
            const int Code = In.mid(I + 1, 3).toInt(&Ok, 8);
            if (Ok) {
                Out.append(static_cast<char>(Code));
                I += 3;
                continue;
            }
        }
        Out.append(In[I]);
    }
    return QString::fromUtf8(Out);
}

TDriveType TypeOf(const QString &FileSystem, const QString &Device)
{
    static const QSet<QString> Remote = {QStringLiteral("nfs"), QStringLiteral("nfs4"),
                                         QStringLiteral("cifs"), QStringLiteral("smb3"),
                                         QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs"),
                                         QStringLiteral("fuse.gvfsd-fuse")};
    if (Remote.contains(FileSystem))
        return dtRemote;
    if (FileSystem == QLatin1String("tmpfs") || FileSystem == QLatin1String("ramfs"))
        return dtRAMDisk;
    if (FileSystem == QLatin1String("iso9660") || FileSystem == QLatin1String("udf")
        || Device.startsWith(QLatin1String("/dev/sr")))
        return dtCDROM;
    if (Device.startsWith(QLatin1String("/dev/"))) {
        QString Block = Device.mid(5);
        // a partition's removable flag is its disk's: sdb1 -> sdb
        while (!Block.isEmpty() && Block.back().isDigit() && !QFileInfo::exists(QStringLiteral("/sys/block/") + Block))
            Block.chop(1);
        QFile Removable(QStringLiteral("/sys/block/") + Block + QStringLiteral("/removable"));
        if (Removable.open(QIODevice::ReadOnly) && Removable.readAll().trimmed() == "1")
            return dtRemovable;
    }
    return dtFixed;
}

QString LabelOf(const QString &Device)
{
    const QDir Labels(QStringLiteral("/dev/disk/by-label"));
    const QString Target = QFileInfo(Device).canonicalFilePath();
    if (Target.isEmpty())
        return QString();
    for (const QFileInfo &Link : Labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (Link.canonicalFilePath() == Target)
            return Unescape(Link.fileName().replace(QStringLiteral("\\x20"), QStringLiteral("\\040")));
    return QString();
}

} // namespace

std::vector<TDrive> ParseMountInfo(const QString &MountInfoText)
{
    std::vector<TDrive> Drives;
    QSet<QString> Seen;
    for (const QString &Line : MountInfoText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "id parent major:minor root mountpoint options [optional...] - fstype source superoptions"
        const QStringList Fields = Line.split(QLatin1Char(' '));
        const qsizetype Dash = Fields.indexOf(QStringLiteral("-"));
        if (Fields.size() < 5 || Dash < 0 || Dash + 2 >= Fields.size())
            continue;
        const QString MountPoint = Unescape(Fields.at(4));
        const QString FileSystem = Fields.at(Dash + 1);
        const QString Device = Unescape(Fields.at(Dash + 2));
        if (IsPseudoFileSystem(FileSystem) || IsHiddenMountPoint(MountPoint) || Seen.contains(MountPoint))
            continue;
        Seen.insert(MountPoint);
        TDrive Drive;
        Drive.Id = IncludeBackslash(MountPoint);
        Drive.FileSystem = FileSystem;
        Drive.Device = Device;
        Drive.Type = TypeOf(FileSystem, Device);
        Drive.Caption = MountPoint == QLatin1String("/") ? QStringLiteral("/") : MountPoint.section(QLatin1Char('/'), -1);
        Drives.push_back(Drive);
    }
    std::sort(Drives.begin(), Drives.end(), [](const TDrive &A, const TDrive &B) {
        if ((A.Id == QLatin1String("/")) != (B.Id == QLatin1String("/")))
            return A.Id == QLatin1String("/");
        return A.Id < B.Id;
    });
    return Drives;
}

std::vector<TDrive> ReadDrives()
{
    QFile File(QStringLiteral("/proc/self/mountinfo"));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    std::vector<TDrive> Drives = ParseMountInfo(QString::fromUtf8(File.readAll()));
    for (TDrive &Drive : Drives) {
        const QString Label = LabelOf(Drive.Device);
        if (!Label.isEmpty())
            Drive.Caption = Label;
    }
    return Drives;
}

QString RootFolderOf(const QString &Location, const std::vector<TDrive> &Drives)
{
    static const QLatin1String Network("smb://");
    if (Location.startsWith(Network, Qt::CaseInsensitive)) {
        // smb://server/share/... : the share is the root of its folders.
        const qsizetype Server = Location.indexOf(QLatin1Char('/'), Network.size());
        if (Server < 0 || Server + 1 == Location.size())
            return Network;
        const qsizetype Share = Location.indexOf(QLatin1Char('/'), Server + 1);
        return Share < 0 ? Location + QLatin1Char('/') : Location.left(Share + 1);
    }
    const QString Path = Location.endsWith(QLatin1Char('/')) ? Location : Location + QLatin1Char('/');
    QString Root = QStringLiteral("/");
    for (const TDrive &Drive : Drives)
        if (Drive.Id.size() > Root.size() && Path.startsWith(Drive.Id))
            Root = Drive.Id;
    return Root;
}
