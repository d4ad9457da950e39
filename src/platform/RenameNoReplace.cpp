#include "RenameNoReplace.h"

#include "core/FileNameCodec.h"
#include "core/TempName.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when To names From itself under another spelling: the same inode, or (FUSE file systems
// number each spelling apart) a To that is found although no entry carries exactly its name.
bool SameEntry(int Dir, const QByteArray &From, const QByteArray &To)
{
    struct stat First {};
    struct stat Second {};
    if (fstatat(Dir, From.constData(), &First, AT_SYMLINK_NOFOLLOW) != 0
        || fstatat(Dir, To.constData(), &Second, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (First.st_dev == Second.st_dev && First.st_ino == Second.st_ino)
        return true;
    const qsizetype Slash = To.lastIndexOf('/');
    const QByteArray Name = To.mid(Slash + 1);
    const int FolderFd = openat(Dir, Slash < 0 ? "." : To.left(std::max<qsizetype>(Slash, 1)).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *Folder = FolderFd >= 0 ? fdopendir(FolderFd) : nullptr;
    if (!Folder && FolderFd >= 0)
        close(FolderFd);
    bool Listed = !Folder;
    while (const dirent *Ent = Listed ? nullptr : readdir(Folder))
        Listed = Name == Ent->d_name;
    if (Folder)
        closedir(Folder);
    return !Listed;
}

bool LinksRefused(int Error)
{
    return Error == EPERM || Error == ENOSYS || Error == EOPNOTSUPP || Error == EMLINK;
}

// One rename without replacing, through the fallbacks; the case-only rename is decided above.
TRenameResult RenameOnce(int Dir, const QByteArray &From, const QByteArray &To, TRenameFallback Fallback)
{
    if (renameat2(Dir, From.constData(), Dir, To.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return {errno};
    // The flag is not offered: a hard link is just as atomic about a taken name (EEXIST).
    if (linkat(Dir, From.constData(), Dir, To.constData(), 0) == 0) {
        if (unlinkat(Dir, From.constData(), 0) == 0)
            return {};
        const int Error = errno;
        unlinkat(Dir, To.constData(), 0);
        return {Error};
    }
    if (!LinksRefused(errno))
        return {errno};
    if (Fallback == rfCopyInstead)
        return {0, true};
    // No way left to refuse a taken name atomically: a name taken between this check and the
    // rename would be replaced.
    struct stat St {
    };
    if (fstatat(Dir, To.constData(), &St, AT_SYMLINK_NOFOLLOW) == 0)
        return {EEXIST};
    if (errno != ENOENT)
        return {errno};
    return {renameat(Dir, From.constData(), Dir, To.constData()) == 0 ? 0 : errno};
}

// A name beside Path for a moment.
QByteArray TemporaryBeside(const QByteArray &Path)
{
    return Path.left(Path.lastIndexOf('/') + 1) + NewTempName();
}

} // namespace

TRenameResult RenameNoReplaceAt(int Dir, const QByteArray &From, const QByteArray &To, TRenameFallback Fallback)
{
    const TRenameResult Result = RenameOnce(Dir, From, To, Fallback);
    if (Result.Error != EEXIST || From == To ||
        DecodeFileName(From).compare(DecodeFileName(To), Qt::CaseInsensitive) != 0 || !SameEntry(Dir, From, To))
        return Result;
    for (int N = 0; N < 100; ++N) {
        const QByteArray Temporary = TemporaryBeside(From);
        const TRenameResult Moved = RenameOnce(Dir, From, Temporary, Fallback);
        if (Moved.Error == EEXIST)
            continue;
        if (Moved.Error != 0 || Moved.CopyInstead)
            return Moved;
        const TRenameResult Back = RenameOnce(Dir, Temporary, To, Fallback);
        if (Back.Error != 0)
            RenameOnce(Dir, Temporary, From, Fallback);
        return Back;
    }
    return {EEXIST};
}

TRenameResult RenameNoReplace(const QByteArray &From, const QByteArray &To, TRenameFallback Fallback)
{
    return RenameNoReplaceAt(AT_FDCWD, From, To, Fallback);
}

int RenameNoReplace(const QString &From, const QString &To)
{
    return RenameNoReplace(EncodeFileName(From), EncodeFileName(To), rfCheckedRename).Error;
}
