#pragma once

#include <QByteArray>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// The identity of a file on this machine: its device and inode.
struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileId &) const = default;
};

template <> struct std::hash<TFileId> {
    size_t operator()(const TFileId &Id) const noexcept { return std::hash<ino_t>()(Id.Inode) * 31 + Id.Device; }
};

// What an entry is; a link is never followed, and a FIFO, socket or device is "special" (never
// opened for reading).
enum TWalkKind : std::uint8_t { wkFile, wkFolder, wkLink, wkSpecial };

// One entry of a folder as statx sees it without following a link.
struct TWalkEntry {
    QByteArray Name; // the name in its folder; for the top of a walk, its whole path
    TWalkKind Kind = wkSpecial;
    bool MountRoot = false; // a folder on which a file system is mounted, a bind mount of the same one too
    mode_t Mode = 0;        // type and permission bits
    qint64 Size = 0;        // a file's or link's size; 0 for a folder
    TFileId Id;             // zero when the entry could not be examined
};

// One open folder of a walk, read once from its descriptor; closes itself.
class TWalkFolder
{
  public:
    TWalkFolder() = default;
    TWalkFolder(TWalkFolder &&Other) noexcept;
    TWalkFolder &operator=(TWalkFolder &&Other) noexcept;
    TWalkFolder(const TWalkFolder &) = delete;
    TWalkFolder &operator=(const TWalkFolder &) = delete;
    ~TWalkFolder();

    int Fd() const { return FFd; }
    const TFileId &Id() const { return FId; }
    // The next entry, "." and ".." left out; false at the end or on a listing error (Failed()).
    bool Next(TWalkEntry &Entry);
    bool Failed() const { return FFailed; }
    // Every entry; none when the folder cannot be read to its end (an error never passes for an
    // empty folder). The listing's buffer is freed then: a deep walk holds one descriptor per level.
    std::optional<std::vector<TWalkEntry>> ReadAll();

  private:
    friend class TFolderWalker;
    int FFd = -1;
    DIR *FDir = nullptr; // a stream over a duplicate of FFd, while the folder is being read
    TFileId FId;
    quint64 FMountId = 0; // 0 when the kernel does not report mount ids
    bool FFailed = false;
};

// The rules every recursive walk shares (copy, move, delete, folder sizes, and the later ones):
// folders are opened from their parent's descriptor without following a link and checked to be
// the folder that was listed; a mount root below the top is never entered (statx:
// STATX_ATTR_MOUNT_ROOT, stx_mnt_id, st_dev, so bind mounts of the same file system count); a
// folder is entered at most once per walker (one visited set of device and inode, which also
// ends loops). One walker per walk; it is not thread-safe.
class TFolderWalker
{
  public:
    enum TEnter : std::uint8_t { weEntered, weMountRoot, weVisited, weFailed };

    // The entry a path names (a final link is not followed); none when it does not exist.
    static std::optional<TWalkEntry> Examine(const QByteArray &Path);

    // Opens the folder at Path as a top of the walk; the top may be a mount root when
    // MountRootAllowed (the job is that folder). Top numbers the tops for TopHolding.
    TEnter OpenTop(const QByteArray &Path, TWalkFolder &Folder, int Top, bool MountRootAllowed = true);
    // Opens the folder Entry of the open folder ParentFd (AT_FDCWD when Entry.Name is a path).
    TEnter Enter(int ParentFd, const TWalkEntry &Entry, TWalkFolder &Folder, bool MountRootAllowed = false);
    TEnter Enter(const TWalkFolder &Parent, const TWalkEntry &Entry, TWalkFolder &Folder)
    {
        return Enter(Parent.Fd(), Entry, Folder);
    }

    // The top whose walk entered the folder at Path or a folder above it, -1 for none. The way up
    // goes through "..", so links and bind mounts on the way to Path are seen through; a path
    // that does not exist yet is judged by its nearest existing parent.
    int TopHolding(const QByteArray &Path) const;

  private:
    std::unordered_map<TFileId, int> FVisited; // folder -> the top it was entered under
    int FTop = -1;
};
