#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <sys/stat.h>

// The permission bits, owner and times a written file gets before it is put in place.
struct TFileAttributes {
    mode_t Mode = 0600;    // permission bits (07777); set-id bits are dropped when the owner cannot be set
    bool SetOwner = false; // Uid and Gid, where permitted
    uid_t Uid = 0;
    gid_t Gid = 0;
    bool SetTimes = false; // access and modification time, to the nanosecond
    timespec Times[2] = {};
};

enum class TPlaced : std::uint8_t {
    Placed, // the file stands under its final name
    Taken,  // the name exists (also taken meanwhile): a clash, nothing was replaced
    Failed, // errno tells why
};

// One file (or symbolic link) written into a target folder under a short temporary name
// (NewTempName, created O_EXCL with mode 0600 and journalled), and put in place
// only once it is complete: a new file with renameat2(RENAME_NOREPLACE), a replacement by
// rename over the old file. A file that is not put in place is removed when the object ends.
//
// Order: Create or CreateLink, write through Fd(), Finish (attributes by descriptor, an
// optional fdatasync, the close checked), then PlaceNew or PlaceOver. Finish may run again
// after a clash found at PlaceNew, when the file is to replace the one that took its name.
class TTargetFile
{
  public:
    // Folder: the target folder's bytes; Name: the final name in it. FolderFd, when given, is
    // that folder opened by the caller, who keeps it open while this object lives.
    TTargetFile(const QByteArray &Folder, const QByteArray &Name, int FolderFd = -1);
    ~TTargetFile();
    TTargetFile(const TTargetFile &) = delete;
    TTargetFile &operator=(const TTargetFile &) = delete;

    bool Create();
    bool CreateLink(const QByteArray &LinkTarget);
    int Fd() const { return FFd; }
    // Starts writing the data to the disk without waiting, so that a later sync of the file
    // system finds little left to do.
    void StartWriteBack();
    bool Finish(const TFileAttributes &Attributes, bool Sync);
    TPlaced PlaceNew();
    bool PlaceOver();

    // True when a sync of the whole file system does not reach the disk (FUSE, network file
    // systems): each file is fdatasynced instead. Asked after Create, before Finish.
    bool NeedsOwnSync() const;
    bool Synced() const { return FSynced; }
    // The device and inode written; valid after Create or CreateLink.
    dev_t Device() const { return FWritten.st_dev; }
    ino_t Inode() const { return FWritten.st_ino; }
    QByteArray Path() const { return FFolder + FName; }

  private:
    bool OpenFolder();
    // Make creates the entry Name in the folder (errno on failure); fresh names are tried on EEXIST.
    bool MakeTemporary(const std::function<bool(const QByteArray &Name)> &Make);
    void Discard();

    QByteArray FFolder; // ends in "/"
    QByteArray FName;
    QByteArray FTemp;       // the temporary name in the folder; empty once placed or removed
    QByteArray FJournalled; // the temporary file's full path as the journal holds it
    int FDirFd = -1;
    bool FOwnsDirFd = true;
    int FFd = -1;
    bool FLink = false;
    bool FSynced = false;
    struct stat FWritten {};
};
