/*
 * Lists the sub-folders of one folder and probes each for a folder inside it. ReadSubFolders keeps
 * the parent open and resolves entries against its descriptor; only the link check works with full
 * paths. TFolderTreeLoadThread runs this on its worker, with its own termination as the stop
 * condition, and delivers the list through Synchronize.
 */
#include "FolderTreeLoadThread.h"

#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"

#include <QByteArray>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TDirHandle = std::unique_ptr<DIR, int (*)(DIR *)>;

TDirHandle OpenFolder(int At, const char *Name)
{
    const int Fd = openat(At, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *Dir = Fd >= 0 ? fdopendir(Fd) : nullptr;
    // A successful fdopendir takes over the descriptor and closedir closes it; after a failure it
    // is still ours to close.
    if (Fd >= 0 && !Dir)
        close(Fd);
    return TDirHandle(Dir, closedir);
}

bool IsDots(const char *Name)
{
    return Name[0] == '.' && (Name[1] == 0 || (Name[1] == '.' && Name[2] == 0));
}

// Whether the entry of Dir is a folder, following a link.
bool IsFolderEntry(int DirFd, const dirent *Entry)
{
    if (Entry->d_type == DT_DIR)
        return true;
    // Some file systems report DT_UNKNOWN for everything, so that type needs a stat just as a link
    // does.
    if (Entry->d_type != DT_LNK && Entry->d_type != DT_UNKNOWN)
        return false;
    struct stat St {
    };
    return fstatat(DirFd, Entry->d_name, &St, 0) == 0 && S_ISDIR(St.st_mode);
}

// Stops at the first folder found. One that cannot be opened counts as having none.
bool HasSubFolder(int ParentFd, const char *Name)
{
    const TDirHandle Dir = OpenFolder(ParentFd, Name);
    if (!Dir)
        return false;
    while (const dirent *Entry = readdir(Dir.get()))
        if (!IsDots(Entry->d_name) && IsFolderEntry(dirfd(Dir.get()), Entry))
            return true;
    return false;
}

QByteArray RealPath(const QByteArray &Path)
{
    // With a null buffer realpath allocates the result, hence free as the deleter.
    const std::unique_ptr<char, void (*)(void *)> Real(realpath(Path.constData(), nullptr), free);
    return Real ? QByteArray(Real.get()) : QByteArray();
}

// A link whose target holds the link itself would open the same folders again and again.
bool LeadsToItself(const QByteArray &Folder, const char *Name)
{
    const QByteArray Here = RealPath(Folder);
    // From "/a/b/", a link to "/a" matches because "/a/b" starts with "/a/". The added slash keeps
    // a target "/a/b" from matching the sibling "/a/bc"; "/" is tested separately, as "//" would
    // match nothing.
    const QByteArray Target = RealPath(Folder + Name);
    return !Here.isEmpty() && !Target.isEmpty()
        && (Target == Here || Target == "/" || Here.startsWith(Target + '/'));
}

} // namespace

std::vector<TTreeFolder> ReadSubFolders(const QString &Folder, const std::function<bool()> &Stop, int *Error)
{
    std::vector<TTreeFolder> Folders;
    const QByteArray Raw = EncodeFileName(Folder);
    // Cleared so that an old error is not reported as this one.
    errno = 0;
    const TDirHandle Dir = OpenFolder(AT_FDCWD, Raw.constData());
    if (Error)
        *Error = Dir ? 0 : (errno ? errno : EIO);
    if (!Dir)
        return Folders;
    const int Fd = dirfd(Dir.get());
    while (const dirent *Entry = readdir(Dir.get())) {
        if (Stop && Stop())
            break;
        if (IsDots(Entry->d_name) || !IsFolderEntry(Fd, Entry))
            continue;
        TTreeFolder Sub;
        Sub.Name = DecodeFileName(Entry->d_name);
        struct statx St {
        };
        // If this fails, the folder is still listed, with Attributes left at 0.
        if (statx(Fd, Entry->d_name, AT_STATX_SYNC_AS_STAT, STATX_MODE, &St) == 0)
            Sub.Attributes = AttributesOf(St, Sub.Name);
        struct stat Link {
        };
        Sub.IsLink = fstatat(Fd, Entry->d_name, &Link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Link.st_mode);
        // The paths are resolved for links only, and a link that loops is not probed at all.
        Sub.HasSubFolders = !(Sub.IsLink && LeadsToItself(Raw, Entry->d_name)) && HasSubFolder(Fd, Entry->d_name);
        Folders.push_back(std::move(Sub));
    }
    return Folders;
}

TFolderTreeLoadThread::TFolderTreeLoadThread(const QString &Folder, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
{
    SetThreadPriority(tpLower);
}

void TFolderTreeLoadThread::Execute()
{
    int Error = 0;
    std::vector<TTreeFolder> Folders = ReadSubFolders(
        FFolder, [this] { return Terminated(); }, &Error);
    // A stopped read returns a partial list, which this check keeps from being delivered as
    // complete.
    if (!Terminated())
        Synchronize([&] {
            if (OnLoaded)
                OnLoaded(std::move(Folders), Error);
        });
}
