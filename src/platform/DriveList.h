#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The program-wide list of drives that stands in for drive letters.
enum TDriveType : std::uint8_t { dtRemovable, dtFixed, dtRemote, dtCDROM, dtRAMDisk };

struct TDrive {
    QString Id;         // mount point + "/"
    QString Caption;    // volume label, else the last path component, "/" for the root
    TDriveType Type = dtFixed;
    QString Device;
    QString FileSystem;
};

// Parses /proc/self/mountinfo text: pseudo file systems and /proc, /sys, /dev, /run (except
// /run/media) are skipped; "/" comes first, then the other mount points by path.
std::vector<TDrive> ParseMountInfo(const QString &MountInfoText);
// The current drives of this machine.
std::vector<TDrive> ReadDrives();
// Where "go to root" leads from a location: the network itself ("smb://") from the network or a
// server, the share from a path on a share, else the deepest of Drives holding the path ("/"
// when none does). The path is compared as text, so the inner folders of an archive lead to the
// drive of the archive file, and nothing is read from a possibly dead mount.
QString RootFolderOf(const QString &Location, const std::vector<TDrive> &Drives);
