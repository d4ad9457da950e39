#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// The program-wide list of drives that stands in for drive letters.
enum TDriveType : std::uint8_t { dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDisk };

struct TDrive {
    QString Id;      // mount point + "/"; for a virtual drive its link in VirtualDrives/ + "/"
    QString Caption; // volume label, else the last path component, "/" for the root; "X:" for a virtual drive
    TDriveType Type = dtFixed;
    QString Device;     // for a virtual drive: the folder its link points at
    QString FileSystem;
    bool Virtual = false;
    bool Home = false; // the user's home folder, which the drive bar offers as a drive of its own

    bool operator==(const TDrive &Other) const = default;
};

// Parses /proc/self/mountinfo: pseudo file systems and /proc, /sys, /dev, /run (except
// /run/media) are skipped; where mounts are stacked on one point, the last (visible) one counts;
// "/" comes first, then the other mount points by path. A device listed in RemovableDevices
// ("/dev/sdb1"), or a mount point under /media/ or /run/media/, is removable. The read-only
// images that snap packages mount under /snap/ are no drives. A bind mount of a part of a local
// file system is a drive only when IsFolder (when given) says its mount point is a folder:
// containers bind single files such as /etc/resolv.conf. Pure: reads nothing itself.
std::vector<TDrive> ParseMountInfo(QByteArrayView MountInfoText, const QSet<QString> &RemovableDevices = {},
    const std::function<bool(const QString &MountPoint)> &IsFolder = {});
// Whose desktop the drives are shown on.
struct TDesktopUser {
    QString Home; // the home folder, ending in "/"
    QString Name;
    bool Root = false; // root sees the media of every user below /run/media
};
TDesktopUser CurrentDesktopUser();

// The drives a Linux desktop offers, for the drive bar and the tree's top level: "/", the user's
// home (Home set, right after "/"), mounts below /media, /run/media/<user> and /mnt, removable
// and optical drives, network file systems and the virtual drives, in the order given. Not
// /boot*, /snap, container overlays, tmpfs mounts elsewhere, nor other fixed mounts, which are
// reached through "/". The drive list itself (the drive list window, the search's drive sets,
// the drive of a path) keeps every mount.
std::vector<TDrive> DesktopDrives(const std::vector<TDrive> &Drives, const TDesktopUser &User);
// Whether Eject can work on the drive: removable and optical media only.
bool CanEject(const TDrive &Drive);

// A label as /dev/disk/by-label names it ("My\x20Stick" -> "My Stick").
QString DecodeDiskLabel(const QString &LinkName);
// The virtual drives: every symbolic link "X" in Folder, as drive "X:" of the type and file
// system of the drive that holds its target; by name. Only links are read, never their targets.
std::vector<TDrive> ReadVirtualDrives(const QString &Folder, const std::vector<TDrive> &Mounts);
// The program's folder of virtual drives: ApplicationFolder + "VirtualDrives/".
QString VirtualDrivesFolder();

// The current drives of this machine: the mount points (with their labels), the gvfs shares,
// then the virtual drives. Lists the gvfs folder, which a hung gvfs daemon could stall: call it
// on a worker where the user interface must not wait.
std::vector<TDrive> ReadDrives();

// The drive of a path: the one whose Id is the longest prefix of it (compared as text, so nothing
// is read from a possibly dead mount); nullptr when none holds it.
const TDrive *DriveOfPath(const QString &Path, const std::vector<TDrive> &Drives);
// Where "go to root" leads from a location: the network itself ("smb://") from the network or a
// server, the share from a path on a share, else the Id of DriveOfPath ("/" when none holds it).
// The inner folders of an archive thus lead to the drive of the archive file.
QString RootFolderOf(const QString &Location, const std::vector<TDrive> &Drives);

// Sizes in bytes from statvfs; -1 each when the drive cannot be read. Blocks as long as the
// file system does (a network share that stopped answering): call it on a worker.
struct TDriveSize {
    qint64 Total = -1;
    qint64 Free = -1; // free for the user (statvfs f_bavail)
};
TDriveSize ReadDriveSize(const QString &Id);

// The type word of a drive in change lists: "REMOVE", "FIXED", "REMOTE", "CDROM", "RAMDISK".
QString DriveTypeWord(TDriveType Type);

// Notices drives that come or go: the sorted lines "Id TYPE" of the last list seen. Check
// stores the new list and says whether it differs; the first list only sets the baseline.
class TDriveChangeList
{
public:
    bool Check(const std::vector<TDrive> &Drives);
    const QStringList &Lines() const { return FLines; }

private:
    QStringList FLines;
    bool FHaveBaseline = false;
};

// Notices changed volume names of drives present both times: Check returns each drive whose
// caption changed since the last call; nothing on the first call. Drives that came or went are
// left to TDriveChangeList.
class TDriveVolumeList
{
public:
    std::vector<TDrive> Check(const std::vector<TDrive> &Drives);

private:
    std::vector<TDrive> FLast;
    bool FHaveBaseline = false;
};
