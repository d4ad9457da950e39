/*
 * Walks folder trees through open descriptors instead of paths. Examine and TWalkFolder::Next note
 * the device and inode of an entry; Enter later opens the folder by name from its parent's
 * descriptor, checks that it still has that identity and records it in FVisited before handing the
 * descriptor to a TWalkFolder. The parent must therefore stay open while its subfolders are
 * entered. TopHolding uses the same record in the other direction, climbing from a path until it
 * meets a folder that was entered.
 */
#include "FolderWalker.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr unsigned StatxWanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MNT_ID;

TFileId IdOf(const struct statx &X)
{
    return {makedev(X.stx_dev_major, X.stx_dev_minor), X.stx_ino};
}

quint64 MountIdOf(const struct statx &X)
{
    return (X.stx_mask & STATX_MNT_ID) ? X.stx_mnt_id : 0;
}

// The attributes mask tells whether the attribute is supported at all; without it a clear bit
// proves nothing, and the checks in ExamineAt by device and mount id have to serve.
bool MarkedMountRoot(const struct statx &X)
{
    return (X.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (X.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

TWalkKind KindOf(mode_t Mode)
{
    if (S_ISREG(Mode))
        return wkFile;
    if (S_ISDIR(Mode))
        return wkFolder;
    if (S_ISLNK(Mode))
        return wkLink;
    return wkSpecial;
}

// A first guess from the listing, where DT_UNKNOWN also becomes wkSpecial; ExamineAt replaces it,
// so it lasts only when statx fails.
TWalkKind KindOfType(unsigned char Type)
{
    switch (Type) {
    case DT_REG:
        return wkFile;
    case DT_DIR:
        return wkFolder;
    case DT_LNK:
        return wkLink;
    default:
        return wkSpecial;
    }
}

// Fills Entry from a statx of Name in DirFd. The parent's device and mount id tell a mount root
// on kernels without the attribute.
bool ExamineAt(int DirFd, const char *Name, TWalkEntry &Entry, const TFileId *Parent, quint64 ParentMount)
{
    struct statx X {
    };
    if (statx(DirFd, Name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, StatxWanted, &X) != 0)
        return false;
    Entry.Mode = X.stx_mode;
    Entry.Kind = KindOf(X.stx_mode);
    Entry.Id = IdOf(X);
    Entry.Size = Entry.Kind == wkFolder ? 0 : qint64(X.stx_size);
    // A bind mount of the same file system shares the device, so without the attribute only the
    // mount id gives it away. An id of 0 means unknown and is not compared.
    Entry.MountRoot = Entry.Kind == wkFolder && (MarkedMountRoot(X) || (Parent && Parent->Device != Entry.Id.Device) ||
                                                 (ParentMount && MountIdOf(X) && MountIdOf(X) != ParentMount));
    return true;
}

} // namespace

TWalkFolder::TWalkFolder(TWalkFolder &&Other) noexcept
    : FFd(std::exchange(Other.FFd, -1))
    , FDir(std::exchange(Other.FDir, nullptr))
    , FId(Other.FId)
    , FMountId(Other.FMountId)
    , FFailed(Other.FFailed)
{
}

TWalkFolder &TWalkFolder::operator=(TWalkFolder &&Other) noexcept
{
    if (this != &Other) {
        // Closes what this object held; without the self-test above, it would then keep closed
        // descriptors.
        this->~TWalkFolder();
        FFd = std::exchange(Other.FFd, -1);
        FDir = std::exchange(Other.FDir, nullptr);
        FId = Other.FId;
        FMountId = Other.FMountId;
        FFailed = Other.FFailed;
    }
    return *this;
}

TWalkFolder::~TWalkFolder()
{
    if (FDir)
        closedir(FDir);
    if (FFd >= 0)
        close(FFd);
}

bool TWalkFolder::Next(TWalkEntry &Entry)
{
    if (!FDir && FFd >= 0 && !FFailed) {
        // closedir also closes the stream's descriptor, so the stream gets a duplicate and FFd
        // stays open as the parent for Enter.
        const int Copy = fcntl(FFd, F_DUPFD_CLOEXEC, 0);
        FDir = Copy >= 0 ? fdopendir(Copy) : nullptr;
        if (!FDir) {
            if (Copy >= 0)
                close(Copy);
            FFailed = true;
        }
    }
    if (!FDir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, and
        // ExamineAt may have left a value in it.
        errno = 0;
        const dirent *Ent = readdir(FDir);
        if (!Ent) {
            FFailed = FFailed || errno != 0;
            return false;
        }
        const char *Name = Ent->d_name;
        if (Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0')))
            continue;
        Entry = TWalkEntry();
        Entry.Name = QByteArray(Name);
        Entry.Kind = KindOfType(Ent->d_type);
        // ENOENT means the entry vanished after it was listed, so it is skipped.
        if (ExamineAt(dirfd(FDir), Name, Entry, &FId, FMountId) || errno != ENOENT)
            return true; // an entry that cannot be examined keeps a zero id: it is never entered
    }
}

std::optional<std::vector<TWalkEntry>> TWalkFolder::ReadAll()
{
    std::vector<TWalkEntry> Entries;
    TWalkEntry Entry;
    while (Next(Entry))
        Entries.push_back(std::move(Entry));
    if (FDir)
        closedir(std::exchange(FDir, nullptr));
    if (FFailed || FFd < 0)
        return std::nullopt;
    return Entries;
}

std::optional<TWalkEntry> TFolderWalker::Examine(const QByteArray &Path)
{
    TWalkEntry Entry;
    Entry.Name = Path;
    if (!ExamineAt(AT_FDCWD, Path.constData(), Entry, nullptr, 0))
        return std::nullopt;
    return Entry;
}

TFolderWalker::TEnter TFolderWalker::OpenTop(const QByteArray &Path, TWalkFolder &Folder, int Top,
                                             bool MountRootAllowed)
{
    // Enter records this number for every folder until the next OpenTop, so one top must be walked
    // to its end before another is opened.
    FTop = Top;
    const auto Entry = Examine(Path);
    if (!Entry || Entry->Kind != wkFolder)
        return weFailed;
    return Enter(AT_FDCWD, *Entry, Folder, MountRootAllowed);
}

TFolderWalker::TEnter TFolderWalker::Enter(int ParentFd, const TWalkEntry &Entry, TWalkFolder &Folder,
                                           bool MountRootAllowed)
{
    if (Entry.MountRoot && !MountRootAllowed)
        return weMountRoot;
    const int Fd = openat(ParentFd, Entry.Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return weFailed;
    struct statx X {
    };
    // Checked again on the open folder: it may have been swapped or mounted on since it was listed.
    if (statx(Fd, "", AT_EMPTY_PATH, StatxWanted, &X) != 0 || !(IdOf(X) == Entry.Id) ||
        (MarkedMountRoot(X) && !MountRootAllowed)) {
        const bool Mounted = MarkedMountRoot(X);
        close(Fd);
        return Mounted && !MountRootAllowed ? weMountRoot : weFailed;
    }
    // Tests and records in one step, after the identity check, so a folder that was refused is not
    // marked as visited.
    if (!FVisited.try_emplace(Entry.Id, FTop).second) {
        close(Fd);
        return weVisited;
    }
    Folder = TWalkFolder();
    Folder.FFd = Fd;
    Folder.FId = Entry.Id;
    Folder.FMountId = MountIdOf(X);
    return weEntered;
}

int TFolderWalker::TopHolding(const QByteArray &Path) const
{
    QByteArray Existing = Path;
    int Fd = -1;
    while ((Fd = open(Existing.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) {
        while (Existing.endsWith('/') && Existing.size() > 1)
            Existing.chop(1);
        // Cuts one component per round: "/a/b/new" becomes "/a/b", then "/a", then "/". A bare
        // relative name has no slash and gives -1.
        const qsizetype Slash = Existing.lastIndexOf('/');
        if (Slash < 0)
            return -1;
        Existing.truncate(Slash > 0 ? Slash : 1);
    }
    TFileId Below;
    for (;;) {
        struct statx X {
        };
        if (statx(Fd, "", AT_EMPTY_PATH, STATX_INO, &X) != 0 || (IdOf(X) == Below)) {
            close(Fd);
            return -1; // "/" is its own parent
        }
        Below = IdOf(X);
        // The folder itself is looked up before its parents, so the nearest entered one decides.
        if (const auto Found = FVisited.find(Below); Found != FVisited.end()) {
            close(Fd);
            return Found->second;
        }
        const int Up = openat(Fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(Fd);
        if (Up < 0)
            return -1;
        Fd = Up;
    }
}
