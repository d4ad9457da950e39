#include "SafeSave.h"

#include "FileNameCodec.h"
#include "ProcessUmask.h"
#include "TempName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<TSafeSave::TFailureReporter> FailureReporter{nullptr};

constexpr int MaxLinkDepth = 40; // as the kernel's own limit for a path

QByteArray FolderOf(const QByteArray &Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : Path.left(Slash);
}

QByteArray InFolder(const QByteArray &Folder, const QByteArray &Name)
{
    return Folder.endsWith('/') ? Folder + Name : Folder + '/' + Name;
}

// Follows the link chain at Path to the real file; Exists is false when the chain ends in a
// name that is free (a new file, or a dangling link that the save then fills).
bool ResolveLinks(QByteArray &Path, struct stat &Info, bool &Exists)
{
    for (int Depth = 0;; ++Depth) {
        if (lstat(Path.constData(), &Info) != 0) {
            Exists = false;
            return errno == ENOENT;
        }
        if (!S_ISLNK(Info.st_mode)) {
            Exists = true;
            return true;
        }
        if (Depth == MaxLinkDepth) {
            errno = ELOOP;
            return false;
        }
        QByteArray Target(qsizetype(Info.st_size > 0 ? Info.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t Length = readlink(Path.constData(), Target.data(), size_t(Target.size()));
        if (Length < 0)
            return false;
        if (Length == Target.size()) { // grew since lstat: read it again
            --Depth;
            continue;
        }
        Target.truncate(Length);
        Path = Target.startsWith('/') ? Target : InFolder(FolderOf(Path), Target);
    }
}


// File systems that cannot sync (some FUSE file systems) say so; their data is not at risk
// from the sync itself.
bool SyncUnsupported(int Code)
{
    return Code == EINVAL || Code == ENOSYS || Code == ENOTSUP;
}

} // namespace

TSafeSave::TSafeSave(const QString &FileName, const TSaveOptions &Options)
    : FFileName(FileName)
{
    Open(Options);
}

TSafeSave::~TSafeSave()
{
    if (FDescriptor >= 0)
        close(FDescriptor);
    RemoveTemporary();
}

void TSafeSave::SetFailureReporter(TFailureReporter Reporter)
{
    FailureReporter = Reporter;
}

bool TSafeSave::Open(const TSaveOptions &Options)
{
    FTarget = EncodeFileName(FFileName);
    if (FTarget.isEmpty())
        return Fail(ENOENT);
    if (Options.MakeFolders && !MakeFolders(FolderOf(FTarget)))
        return Fail(errno);
    struct stat Old = {};
    bool Exists = false;
    if (!ResolveLinks(FTarget, Old, Exists))
        return Fail(errno);
    if (Exists && !S_ISREG(Old.st_mode)) // never replace a folder, device, FIFO or socket
        return Fail(S_ISDIR(Old.st_mode) ? EISDIR : ENOTSUP);
    FMode = (Exists ? Old.st_mode & 07777 : Options.NewFileMode & ~ProcessUmask()) & Options.ModeMask;
    if (Exists)
        FOwner = Old.st_uid, FGroup = Old.st_gid;
    const QByteArray Folder = FolderOf(FTarget);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        const QByteArray Name = InFolder(Folder, NewTempName());
        FDescriptor = open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (FDescriptor >= 0) {
            FTemporary = Name;
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

bool TSafeSave::Write(QByteArrayView Chunk)
{
    if (FDescriptor < 0)
        return false;
    const char *Data = Chunk.data();
    qsizetype Left = Chunk.size();
    while (Left > 0) {
        // A short write is followed by another, which then gives the reason (ENOSPC, EIO).
        const ssize_t Written = write(FDescriptor, Data, size_t(std::min<qsizetype>(Left, qsizetype(1) << 30)));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return Fail(Written < 0 ? errno : ENOSPC);
        Data += Written;
        Left -= Written;
    }
    return true;
}

bool TSafeSave::Commit()
{
    if (FDescriptor < 0)
        return false;
    // The owner first, as a change of owner clears the set-id bits that the mode then gives
    // back. Best effort: root gives both back, another user may still give the group.
    struct stat Now = {};
    if (FOwner != uid_t(-1) && fstat(FDescriptor, &Now) == 0 && (Now.st_uid != FOwner || Now.st_gid != FGroup)) {
        [[maybe_unused]] const bool Kept =
            fchown(FDescriptor, FOwner, FGroup) == 0 || fchown(FDescriptor, uid_t(-1), FGroup) == 0;
    }
    if (fchmod(FDescriptor, FMode) != 0)
        return Fail(errno);
    if (fsync(FDescriptor) != 0 && !SyncUnsupported(errno))
        return Fail(errno);
    if (close(std::exchange(FDescriptor, -1)) != 0 && errno != EINTR)
        return Fail(errno);
    if (rename(FTemporary.constData(), FTarget.constData()) != 0)
        return Fail(errno);
    FTemporary.clear();
    // The rename is durable only with its folder; the new file is in place even when this
    // fails, but the caller must not take the save as safe.
    const int Folder = open(FolderOf(FTarget).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder < 0)
        return true; // a folder that may be written but not read cannot be synced by us
    const bool Synced = fsync(Folder) == 0 || SyncUnsupported(errno);
    const int Code = errno;
    close(Folder);
    return Synced || Fail(Code);
}

bool TSafeSave::Fail(int Code)
{
    if (FDescriptor >= 0)
        close(std::exchange(FDescriptor, -1));
    RemoveTemporary();
    if (FErrorCode == 0) {
        FErrorCode = Code;
        if (const TFailureReporter Reporter = FailureReporter.load())
            Reporter(FFileName, qt_error_string(Code));
    }
    errno = Code; // for a caller that reports on its own
    return false;
}

void TSafeSave::RemoveTemporary()
{
    if (!FTemporary.isEmpty())
        unlink(FTemporary.constData());
    FTemporary.clear();
}

bool SaveFileWhole(const QString &FileName, QByteArrayView Data, const TSaveOptions &Options)
{
    TSafeSave Save(FileName, Options);
    return Save.Write(Data) && Save.Commit();
}

bool MakeFolders(const QByteArray &Folder)
{
    for (qsizetype End = Folder.indexOf('/', 1);; End = Folder.indexOf('/', End + 1)) {
        const QByteArray Part = End < 0 ? Folder : Folder.left(End);
        if (mkdir(Part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (End < 0)
            return true;
    }
}
