/*
 * Builds the program's list of drives from the kernel's mount table, the disk labels, the gvfs
 * folder and a folder of symbolic links, and answers questions about such a list. ReadDrives
 * collects the raw data and passes it to ParseMountInfo, which filters, classifies and sorts the
 * mounts; labels, shares and virtual drives are added afterwards in that order. Ids end in "/", so
 * DriveOfPath can find the holder of a path by comparing text alone. DesktopDrives, RootFolderOf
 * and both change lists work on a finished list without touching the mounts.
 */
#include "DriveList.h"

#include "ProgramFolders.h"
#include "core/FileNameCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cctype>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool IsPseudoFileSystem(QByteArrayView Type)
{
    static const QSet<QByteArray> Pseudo = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
        "securityfs", "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf",
        "binfmt_misc", "autofs", "rpc_pipefs", "nsfs", "efivarfs", "selinuxfs", "fuse.lxcfs", "fuse.portal"};
    return Pseudo.contains(Type.toByteArray());
}

// The slash belongs to the prefix: "/media" holds "/media/usb" but not "/mediafiles". Folder must
// come without a trailing slash.
bool IsUnder(const QString &Path, QLatin1String Folder)
{
    return Path == Folder || Path.startsWith(Folder + QLatin1Char('/'));
}

bool IsHiddenMountPoint(const QString &Path)
{
    // Must come before the loop, whose "/run" would hide removable media too.
    if (IsUnder(Path, QLatin1String("/run/media")))
        return false;
    for (const char *Folder : {"/proc", "/sys", "/dev", "/run"})
        if (IsUnder(Path, QLatin1String(Folder)))
            return true;
    return false;
}

bool IsOctalDigit(char C)
{
    return C >= '0' && C <= '7';
}

// mountinfo writes blank, tab, line break and backslash as octal "\040"; the rest are the path's bytes.
QString Unescape(QByteArrayView Field)
{
    QByteArray Out;
    Out.reserve(Field.size());
    for (qsizetype I = 0; I < Field.size(); ++I) {
        if (Field[I] == '\\' && I + 3 < Field.size() && IsOctalDigit(Field[I + 1]) && IsOctalDigit(Field[I + 2])
            && IsOctalDigit(Field[I + 3])) {
            // Each digit carries three bits: "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a blank.
            Out.append(char(((Field[I + 1] - '0') << 6) | ((Field[I + 2] - '0') << 3) | (Field[I + 3] - '0')));
            I += 3;
        } else {
            Out.append(Field[I]);
        }
    }
    return DecodeFileName(Out);
}

// The first matching rule wins, so the order counts: an NFS share mounted under /media is remote
// and a DVD there is a CD-ROM, neither is removable. A file system that no rule knows ends up as
// fixed.
TDriveType TypeOf(const QByteArray &FileSystem, const QString &Device, const QString &MountPoint,
    const QSet<QString> &RemovableDevices)
{
    static const QSet<QByteArray> Remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs",
        "fuse.gvfsd-fuse", "9p", "ceph", "glusterfs", "fuse.rclone", "davfs", "fuse.davfs"};
    if (Remote.contains(FileSystem))
        return dtRemote;
    if (FileSystem == "iso9660" || FileSystem == "udf" || Device.startsWith(QLatin1String("/dev/sr")))
        return dtCDROM;
    if (FileSystem == "tmpfs" || FileSystem == "ramfs")
        return dtRAMDisk;
    if (RemovableDevices.contains(Device) || IsUnder(MountPoint, QLatin1String("/media"))
        || IsUnder(MountPoint, QLatin1String("/run/media")))
        return dtRemovable;
    return dtFixed;
}

// Path must not end in "/" unless it is the root, or the part after the last slash would be empty.
QString LastComponent(const QString &Path)
{
    return Path == QLatin1String("/") ? Path : Path.section(QLatin1Char('/'), -1);
}

// "/dev/sdb1" for every block device whose disk says it is removable (a partition asks its disk).
QSet<QString> ReadRemovableDevices()
{
    QSet<QString> Devices;
    const QDir Blocks(QStringLiteral("/sys/class/block"));
    for (const QString &Name : Blocks.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo Entry(Blocks.filePath(Name));
        // The class entries are links into the device tree, where a partition's folder lies inside
        // its disk's: "sdb1" resolves to ".../sdb/sdb1", and since that holds a "partition" file,
        // ".../sdb" is asked for "removable".
        QString Disk = Entry.canonicalFilePath();
        if (QFileInfo::exists(Disk + QStringLiteral("/partition")))
            Disk = QFileInfo(Disk).path();
        QFile Removable(Disk + QStringLiteral("/removable"));
        if (Removable.open(QIODevice::ReadOnly) && Removable.readAll().trimmed() == "1")
            Devices.insert(QStringLiteral("/dev/") + Name);
    }
    return Devices;
}

// Device (canonical path) -> label.
QHash<QString, QString> ReadDiskLabels()
{
    QHash<QString, QString> Labels;
    const QDir Folder(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo &Link : Folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        Labels.insert(Link.canonicalFilePath(), DecodeDiskLabel(Link.fileName()));
    return Labels;
}

// Each folder in the gvfs FUSE mount is one mounted share.
std::vector<TDrive> ReadGvfsShares(const QString &GvfsFolder)
{
    std::vector<TDrive> Shares;
    const QDir Gvfs(GvfsFolder);
    for (const QString &Name : Gvfs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        TDrive Share;
        Share.Id = Gvfs.filePath(Name) + QLatin1Char('/');
        Share.Caption = Name;
        Share.Type = dtRemote;
        Share.FileSystem = QStringLiteral("fuse.gvfsd-fuse");
        Shares.push_back(Share);
    }
    return Shares;
}

// The rule of DesktopDrives for one mount; the home drive is added apart.
bool IsDesktopMount(const TDrive &Drive, const TDesktopUser &User)
{
    static const QSet<QString> Overlays = {QStringLiteral("overlay"), QStringLiteral("aufs"),
                                           QStringLiteral("fuse-overlayfs"), QStringLiteral("fuse.fuse-overlayfs")};
    const QString Point = ExcludeBackslash(Drive.Id);
    // Decided before the overlay and dot folder rules: in a container "/" can itself be an
    // overlay, and a virtual drive carries the file system of the drive its target lies on.
    if (Drive.Id == QLatin1String("/") || Drive.Virtual)
        return true;
    // A mount inside a dot folder was hidden on purpose.
    if (Point.startsWith(QLatin1String("/boot")) || IsUnder(Point, QLatin1String("/snap")) ||
        Overlays.contains(Drive.FileSystem) || Point.contains(QLatin1String("/.")))
        return false;
    // Follows the rules above, so a network mount inside a dot folder stays hidden, and precedes
    // the path rules, so gvfs shares in the runtime folder are shown.
    if (Drive.Type == dtRemote)
        return true;
    // Below /run/media each user has the media he mounted; root sees them all.
    if (IsUnder(Point, QLatin1String("/run/media")))
        return User.Root || (!User.Name.isEmpty() &&
                             Drive.Id.startsWith(QStringLiteral("/run/media/") + User.Name + QLatin1Char('/')));
    if (Point.startsWith(QLatin1String("/media/")) || IsUnder(Point, QLatin1String("/mnt")))
        return true;
    return Drive.Type == dtRemovable || Drive.Type == dtCDROM;
}

} // namespace

TDesktopUser CurrentDesktopUser()
{
    TDesktopUser User;
    const QByteArray Home = qgetenv("HOME");
    const passwd *Entry = getpwuid(geteuid());
    // HOME wins over the password entry, while Name and Root go by the effective user id; with an
    // inherited HOME they can belong to different users.
    User.Home = IncludeBackslash(DecodeFileName(Home.isEmpty() && Entry ? QByteArray(Entry->pw_dir) : Home));
    User.Name = Entry ? DecodeFileName(Entry->pw_name) : qEnvironmentVariable("USER");
    User.Root = geteuid() == 0;
    return User;
}

std::vector<TDrive> DesktopDrives(const std::vector<TDrive> &Drives, const TDesktopUser &User)
{
    std::vector<TDrive> Shown;
    for (const TDrive &Drive : Drives)
        if (IsDesktopMount(Drive, User))
            Shown.push_back(Drive);
    if (User.Home.isEmpty() || User.Home == QLatin1String("/"))
        return Shown;
    const auto Same = std::find_if(Shown.begin(), Shown.end(), [&](const TDrive &D) { return D.Id == User.Home; });
    // The home folder is a shown mount itself: it is only flagged and keeps its place.
    if (Same != Shown.end()) {
        Same->Home = true;
        return Shown;
    }
    TDrive Home;
    Home.Id = User.Home;
    Home.Caption = LastComponent(ExcludeBackslash(User.Home));
    Home.Home = true;
    // Searches all Drives, not Shown, because the holder may be a fixed mount left out above: for
    // "/home/ann/" the drive "/home/" wins over "/".
    if (const TDrive *Holder = DriveOfPath(User.Home, Drives)) {
        Home.Type = Holder->Type == dtRemote ? dtRemote : dtFixed;
        Home.Device = Holder->Device;
        Home.FileSystem = Holder->FileSystem;
    }
    const bool RootFirst = !Shown.empty() && Shown.front().Id == QLatin1String("/");
    Shown.insert(Shown.begin() + (RootFirst ? 1 : 0), Home);
    return Shown;
}

// A virtual drive copies the type of its target's drive, so a link to a folder on a stick is
// dtRemovable too; the flags must be tested besides the type.
bool CanEject(const TDrive &Drive)
{
    return !Drive.Virtual && !Drive.Home && (Drive.Type == dtRemovable || Drive.Type == dtCDROM);
}

std::vector<TDrive> ParseMountInfo(QByteArrayView MountInfoText, const QSet<QString> &RemovableDevices,
    const std::function<bool(const QString &MountPoint)> &IsFolder)
{
    std::vector<TDrive> Drives;
    for (const QByteArrayView Line : QByteArray::fromRawData(MountInfoText.data(), MountInfoText.size()).split('\n')) {
        // "id parent major:minor root mountpoint options [optional...] - fstype source superoptions"
        const QList<QByteArray> Fields = Line.toByteArray().split(' ');
        // The number of optional fields varies, so the dash is searched from field 6 on. In "41 28
        // 8:17 / /mnt/a rw shared:5 - ext4 /dev/sdb1 rw" it is field 7, which makes field 8 the
        // type and field 9 the device.
        const qsizetype Dash = Fields.indexOf("-", 6);
        if (Fields.size() < 7 || Dash < 0 || Dash + 2 >= Fields.size())
            continue;
        const QString MountPoint = QDir::cleanPath(Unescape(Fields.at(4)));
        const QByteArray &FileSystem = Fields.at(Dash + 1);
        if (!MountPoint.startsWith(QLatin1Char('/')) || IsPseudoFileSystem(FileSystem) || IsHiddenMountPoint(MountPoint)
            || (FileSystem == "squashfs" && IsUnder(MountPoint, QLatin1String("/snap"))))
            continue;
        TDrive Drive;
        Drive.Id = IncludeBackslash(MountPoint);
        Drive.FileSystem = QString::fromUtf8(FileSystem);
        Drive.Device = Unescape(Fields.at(Dash + 2));
        Drive.Type = TypeOf(FileSystem, Drive.Device, MountPoint, RemovableDevices);
        Drive.Caption = LastComponent(MountPoint);
        // Field 3 is the part of the file system that is mounted; anything but "/" is a bind mount
        // or a subvolume. Remote mounts are kept without asking IsFolder, whose stat in ReadDrives
        // could hang on a dead server.
        if (Fields.at(3) != "/" && Drive.Type != dtRemote && IsFolder && !IsFolder(MountPoint))
            continue;
        // A later mount on the same point hides the earlier one.
        const auto Same = std::find_if(Drives.begin(), Drives.end(), [&](const TDrive &D) { return D.Id == Drive.Id; });
        if (Same != Drives.end())
            *Same = Drive;
        else
            Drives.push_back(Drive);
    }
    // Ids are unique by now, so the order is definite, and a mount comes before those inside it:
    // "/mnt/" before "/mnt/a/".
    std::sort(Drives.begin(), Drives.end(), [](const TDrive &A, const TDrive &B) {
        const bool RootA = A.Id == QLatin1String("/"), RootB = B.Id == QLatin1String("/");
        return RootA != RootB ? RootA : A.Id < B.Id;
    });
    return Drives;
}

QString DecodeDiskLabel(const QString &LinkName)
{
    // udev writes blanks, slashes and other unsafe bytes as "\xHH".
    QByteArray Out;
    // Works on bytes, because one character may be spread over several escapes: "\xc3\xa4" becomes
    // two bytes that only together are an "ä" in UTF-8.
    const QByteArray In = EncodeFileName(LinkName);
    for (qsizetype I = 0; I < In.size(); ++I) {
        bool Ok = false;
        const int Code = I + 3 < In.size() && In[I] == '\\' && In[I + 1] == 'x' ? In.mid(I + 2, 2).toInt(&Ok, 16) : 0;
        // toInt alone would also accept a sign or a blank, as in "\x+5", so both characters are
        // checked as hex digits.
        if (Ok && std::isxdigit(static_cast<unsigned char>(In[I + 2])) && std::isxdigit(static_cast<unsigned char>(In[I + 3]))) {
            Out.append(char(Code));
            I += 3;
        } else {
            Out.append(In[I]);
        }
    }
    return DecodeFileName(Out);
}

std::vector<TDrive> ReadVirtualDrives(const QString &Folder, const std::vector<TDrive> &Mounts)
{
    std::vector<TDrive> Drives;
    // An empty path would make QDir list the current folder.
    if (Folder.isEmpty())
        return Drives;
    const QDir Links(Folder);
    // QDir::System makes QDir list links whose target is gone as well; they stay drives.
    for (const QFileInfo &Link : Links.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!Link.isSymLink())
            continue;
        TDrive Drive;
        Drive.Id = IncludeBackslash(Link.absoluteFilePath());
        Drive.Caption = Link.fileName() + QLatin1Char(':');
        Drive.Device = IncludeBackslash(QDir::cleanPath(Links.absoluteFilePath(Link.symLinkTarget())));
        Drive.Virtual = true;
        if (const TDrive *Holder = DriveOfPath(Drive.Device, Mounts)) {
            Drive.Type = Holder->Type;
            Drive.FileSystem = Holder->FileSystem;
        }
        Drives.push_back(Drive);
    }
    return Drives;
}

QString VirtualDrivesFolder()
{
    const QString Application = ProgramFolders().ApplicationFolder;
    // ApplicationFolder must end in "/", as nothing is put between. An empty result makes
    // ReadVirtualDrives return no drives.
    return Application.isEmpty() ? QString() : Application + QStringLiteral("VirtualDrives/");
}

std::vector<TDrive> ReadDrives()
{
    QFile File(QStringLiteral("/proc/self/mountinfo"));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Text = File.readAll();
    std::vector<TDrive> Drives =
        ParseMountInfo(Text, ReadRemovableDevices(), [](const QString &MountPoint) {
        struct stat St {
        };
        return stat(EncodeFileName(MountPoint).constData(), &St) == 0 && S_ISDIR(St.st_mode);
    });
    const QHash<QString, QString> Labels = ReadDiskLabels();
    for (TDrive &Drive : Drives) {
        // Both sides are canonical, so a name such as /dev/mapper/data finds the label stored
        // under the node it links to. Mounts without a label keep the last component of their
        // path.
        const QString Label = Drive.Device.startsWith(QLatin1String("/dev/"))
            ? Labels.value(QFileInfo(Drive.Device).canonicalFilePath()) : QString();
        if (!Label.isEmpty())
            Drive.Caption = Label;
    }
    // The gvfs mount itself lies under /run and is no drive; its shares are.
    const QString RunFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!RunFolder.isEmpty() && Text.contains(" - fuse.gvfsd-fuse ")) {
        const std::vector<TDrive> Shares = ReadGvfsShares(RunFolder + QStringLiteral("/gvfs"));
        Drives.insert(Drives.end(), Shares.begin(), Shares.end());
    }
    // Read last, so that links into a gvfs share find it and become remote. The result is kept
    // apart until Drives is no longer being searched.
    const std::vector<TDrive> Virtual = ReadVirtualDrives(VirtualDrivesFolder(), Drives);
    Drives.insert(Drives.end(), Virtual.begin(), Virtual.end());
    return Drives;
}

const TDrive *DriveOfPath(const QString &Path, const std::vector<TDrive> &Drives)
{
    // The added "/" lets "/mnt/a" match its own drive "/mnt/a/" and keeps "/mnt/ab" out of it.
    const QString Folder = IncludeBackslash(Path);
    const TDrive *Best = nullptr;
    // The result points into Drives, so it is valid only while that vector lives unchanged.
    for (const TDrive &Drive : Drives)
        if (Folder.startsWith(Drive.Id) && (!Best || Drive.Id.size() > Best->Id.size()))
            Best = &Drive;
    return Best;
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
    const TDrive *Drive = DriveOfPath(Location.isEmpty() ? QStringLiteral("/") : Location, Drives);
    return Drive ? Drive->Id : QStringLiteral("/");
}

TDriveSize ReadDriveSize(const QString &Id)
{
    struct statvfs Info {
    };
    if (statvfs(EncodeFileName(Id).constData(), &Info) != 0)
        return {};
    // Blocks are counted in f_frsize units; casting before multiplying keeps the product in 64
    // bits. With 4096-byte units, 1000 blocks give 4096000.
    return {qint64(Info.f_blocks) * qint64(Info.f_frsize), qint64(Info.f_bavail) * qint64(Info.f_frsize)};
}

QString DriveTypeWord(TDriveType Type)
{
    // Indexed by the enum's value: the words must stay in the order of TDriveType.
    static const char *const Words[] = {"REMOVE", "FIXED", "REMOTE", "CDROM", "RAMDISK"};
    return QString::fromLatin1(Words[Type]);
}

bool TDriveChangeList::Check(const std::vector<TDrive> &Drives)
{
    QStringList Lines;
    for (const TDrive &Drive : Drives)
        Lines << Drive.Id + QLatin1Char(' ') + DriveTypeWord(Drive.Type);
    Lines.sort();
    // The flag, not an empty FLines, marks the first call, as a list may really be empty.
    const bool Changed = FHaveBaseline && Lines != FLines;
    FLines = Lines;
    FHaveBaseline = true;
    return Changed;
}

std::vector<TDrive> TDriveVolumeList::Check(const std::vector<TDrive> &Drives)
{
    std::vector<TDrive> Changed;
    if (FHaveBaseline)
        for (const TDrive &Drive : Drives) {
            const auto Old = std::find_if(FLast.begin(), FLast.end(), [&](const TDrive &D) { return D.Id == Drive.Id; });
            // A drive without an old entry is new and skipped. The copy returned carries the new
            // caption.
            if (Old != FLast.end() && Old->Caption != Drive.Caption)
                Changed.push_back(Drive);
        }
    FLast = Drives;
    FHaveBaseline = true;
    return Changed;
}
