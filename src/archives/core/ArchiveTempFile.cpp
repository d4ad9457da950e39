/*
 * Writes a new file under a temporary name and moves it over its target once its data is synced. A
 * caller takes a descriptor and a name from CreateTempFile, fills the file, then passes both to
 * PlaceTempFile, or to DiscardTempFile to give up. TTempJournal holds the name from before
 * creation until the rename or removal. TFileIdentity tells whether the target is still the file
 * the caller saw earlier.
 */
#include "ArchiveTempFile.h"

#include "core/ProcessUmask.h"
#include "core/TempName.h"
#include "platform/TempJournal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QByteArray FolderOfPath(const QByteArray &Path)
{
    // "a/b.zip" gives "a"; "/b.zip" has its slash at 0, where Left would give an empty text
    // instead of "/".
    const qsizetype Slash = Path.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : Path.left(Slash);
}

int CreateTempFile(const QByteArray &Folder, QByteArray &Path)
{
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Path = (Folder.endsWith('/') ? Folder : Folder + '/') + NewTempName();
        // Journalled before it exists, so that no kill can leave it unlisted.
        TTempJournal::Record(Path);
        // O_EXCL fails with EEXIST when the name is taken, even by a link, so no existing file is
        // opened; the loop then tries another name.
        const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd >= 0)
            return Fd;
        const int Error = errno;
        TTempJournal::Forget(Path);
        errno = Error;
        if (Error != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void GiveArchiveMode(int Fd, const struct stat *Old)
{
    if (!Old) {
        ::fchmod(Fd, 0666 & ~ProcessUmask());
        return;
    }
    // The owner is set before the mode, because a change of owner can clear the set-user-ID and
    // set-group-ID bits. Ordinary users may not give files away, so a failure is accepted.
    [[maybe_unused]] const int Owned = ::fchown(Fd, Old->st_uid, Old->st_gid);
    ::fchmod(Fd, Old->st_mode & 07777);
}

void DiscardTempFile(int Fd, const QByteArray &Path)
{
    // The clean-up calls may change errno, and the caller needs the error that led here.
    const int Error = errno;
    if (Fd >= 0)
        ::close(Fd);
    ::unlink(Path.constData());
    TTempJournal::Forget(Path);
    errno = Error;
}

bool RenameTempFile(const QByteArray &Path, const QByteArray &Target)
{
    if (::rename(Path.constData(), Target.constData()) == 0) {
        TTempJournal::Forget(Path);
        return true;
    }
    DiscardTempFile(-1, Path);
    return false;
}

TArchivePlaced PlaceTempFile(int Fd, const QByteArray &Path, const QByteArray &Target, const TFileIdentity *Expected)
{
    if (::fsync(Fd) != 0) {
        DiscardTempFile(Fd, Path);
        return TArchivePlaced::Failed;
    }
    if (::close(Fd) != 0) {
        // The descriptor is not closed a second time: Linux releases it even when close fails, and
        // its number may already belong to another thread's file.
        DiscardTempFile(-1, Path);
        return TArchivePlaced::Failed;
    }
    // An Expected with Exists false demands that Target is still absent.
    if (Expected && !(TFileIdentity::OfPath(Target) == *Expected)) {
        DiscardTempFile(-1, Path);
        return TArchivePlaced::Replaced;
    }
    if (!RenameTempFile(Path, Target))
        return TArchivePlaced::Failed;
    // Syncing the file covers its contents only; the new name is stored in the folder, which needs
    // a sync of its own.
    const int Folder = ::open(FolderOfPath(Target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool Synced = Folder >= 0 && ::fsync(Folder) == 0;
    if (Folder >= 0)
        ::close(Folder);
    return Synced ? TArchivePlaced::Done : TArchivePlaced::Failed;
}

TFileIdentity TFileIdentity::Of(const struct stat &St)
{
    return {true, St.st_dev, St.st_ino, St.st_size, St.st_mtim};
}

TFileIdentity TFileIdentity::OfPath(const QByteArray &Path)
{
    struct stat St;
    return ::stat(Path.constData(), &St) == 0 ? Of(St) : TFileIdentity();
}

bool TFileIdentity::operator==(const TFileIdentity &Other) const
{
    if (Exists != Other.Exists)
        return false;
    return !Exists || (Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
                       Modified.tv_sec == Other.Modified.tv_sec && Modified.tv_nsec == Other.Modified.tv_nsec);
}
