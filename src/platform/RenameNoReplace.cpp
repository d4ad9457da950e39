#include "RenameNoReplace.h"

#include "core/FileNameCodec.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when To names From itself under another spelling: the same inode, or (FUSE file systems
// number each spelling apart) a To that is found although no entry carries exactly its name.
bool SameEntry(const QByteArray &From, const QByteArray &To)
{
    struct stat First {};
    struct stat Second {};
    if (lstat(From.constData(), &First) != 0 || lstat(To.constData(), &Second) != 0)
        return false;
    if (First.st_dev == Second.st_dev && First.st_ino == Second.st_ino)
        return true;
    const qsizetype Slash = To.lastIndexOf('/');
    const QByteArray Name = To.mid(Slash + 1);
    DIR *Dir = opendir(Slash < 0 ? "." : To.left(std::max<qsizetype>(Slash, 1)).constData());
    bool Listed = !Dir;
    while (const dirent *Ent = Listed ? nullptr : readdir(Dir))
        Listed = Name == Ent->d_name;
    if (Dir)
        closedir(Dir);
    return !Listed;
}

bool LinksRefused(int Error)
{
    return Error == EPERM || Error == ENOSYS || Error == EOPNOTSUPP;
}

// One rename without replacing, through the fallbacks; the case-only rename is decided above.
TRenameResult RenameOnce(const QByteArray &From, const QByteArray &To, TRenameFallback Fallback)
{
    if (renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return {errno};
    // The flag is not offered: a hard link is just as atomic about a taken name (EEXIST).
    if (link(From.constData(), To.constData()) == 0) {
        if (unlink(From.constData()) == 0)
            return {};
        const int Error = errno;
        unlink(To.constData());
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
    if (lstat(To.constData(), &St) == 0)
        return {EEXIST};
    if (errno != ENOENT)
        return {errno};
    return {rename(From.constData(), To.constData()) == 0 ? 0 : errno};
}

// A name beside Path for a moment, with the program's one temporary prefix.
QByteArray TemporaryBeside(const QByteArray &Path)
{
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray Name = Path.left(Path.lastIndexOf('/') + 1) + ".ovtmp-";
    for (int I = 0; I < 10; ++I)
        Name += Digits[QRandomGenerator::global()->bounded(36)];
    return Name;
}

} // namespace

TRenameResult RenameNoReplace(const QByteArray &From, const QByteArray &To, TRenameFallback Fallback)
{
    const TRenameResult Result = RenameOnce(From, To, Fallback);
    if (Result.Error != EEXIST || From == To ||
        DecodeFileName(From).compare(DecodeFileName(To), Qt::CaseInsensitive) != 0 || !SameEntry(From, To))
        return Result;
    for (int N = 0; N < 100; ++N) {
        const QByteArray Temporary = TemporaryBeside(From);
        const TRenameResult Moved = RenameOnce(From, Temporary, Fallback);
        if (Moved.Error == EEXIST)
            continue;
        if (Moved.Error != 0 || Moved.CopyInstead)
            return Moved;
        const TRenameResult Back = RenameOnce(Temporary, To, Fallback);
        if (Back.Error != 0)
            RenameOnce(Temporary, From, Fallback);
        return Back;
    }
    return {EEXIST};
}

int RenameNoReplace(const QString &From, const QString &To)
{
    return RenameNoReplace(EncodeFileName(From), EncodeFileName(To), rfCheckedRename).Error;
}
