/*
 * Renames with a kernel call that checks the target and renames in one step, so no entry created
 * in between can be overwritten. A case-only change refused for its own entry takes two such
 * steps.
 */
#include "RenameNoReplace.h"

#include "core/FileNameCodec.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int RenameOnce(const QByteArray &From, const QByteArray &To)
{
    return renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// Device and inode together identify an entry; lstat compares a symbolic link itself, not its
// target.
bool SameEntry(const QByteArray &A, const QByteArray &B)
{
    struct stat First{}, Second{};
    return lstat(A.constData(), &First) == 0 && lstat(B.constData(), &Second) == 0 && First.st_dev == Second.st_dev
           && First.st_ino == Second.st_ino;
}

} // namespace

int RenameNoReplace(const QString &From, const QString &To)
{
    const QByteArray Source = EncodeFileName(From), Target = EncodeFileName(To);
    const int Error = RenameOnce(Source, Target);
    if (Error != EEXIST || From == To || From.compare(To, Qt::CaseInsensitive) != 0 || !SameEntry(Source, Target))
        return Error;
    for (int N = 0; N < 100; ++N) {
        const QByteArray Temporary = Source + ".orvanel-rename-" + QByteArray::number(N);
        const int Moved = RenameOnce(Source, Temporary);
        // This temporary name is taken, so the next number is tried.
        if (Moved == EEXIST)
            continue;
        if (Moved != 0)
            return Moved;
        const int Back = RenameOnce(Temporary, Target);
        // The second step failed: the old name is put back, and the caller gets that step's error.
        if (Back != 0)
            RenameOnce(Temporary, Source);
        return Back;
    }
    return EEXIST;
}
