#include "ArchiveTempFile.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QByteArray FolderOfPath(const QByteArray &Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : Path.left(Slash);
}

int CreateTempFile(const QByteArray &Folder, QByteArray &Path)
{
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        QByteArray Name = QByteArrayLiteral(".ovtmp-");
        for (int Index = 0; Index < 10; ++Index)
            Name += Digits[QRandomGenerator::global()->bounded(36)];
        Path = (Folder.endsWith('/') ? Folder : Folder + '/') + Name;
        const int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd >= 0 || errno != EEXIST)
            return Fd;
    }
    errno = EEXIST;
    return -1;
}

void DiscardTempFile(int Fd, const QByteArray &Path)
{
    const int Error = errno;
    if (Fd >= 0)
        ::close(Fd);
    ::unlink(Path.constData());
    errno = Error;
}

bool RenameTempFile(const QByteArray &Path, const QByteArray &Target)
{
    if (::rename(Path.constData(), Target.constData()) == 0)
        return true;
    DiscardTempFile(-1, Path);
    return false;
}

TPlaced PlaceTempFile(int Fd, const QByteArray &Path, const QByteArray &Target, const TFileIdentity *Expected)
{
    if (::fsync(Fd) != 0) {
        DiscardTempFile(Fd, Path);
        return TPlaced::Failed;
    }
    if (::close(Fd) != 0) {
        DiscardTempFile(-1, Path);
        return TPlaced::Failed;
    }
    if (Expected && !(TFileIdentity::OfPath(Target) == *Expected)) {
        DiscardTempFile(-1, Path);
        return TPlaced::Replaced;
    }
    if (!RenameTempFile(Path, Target))
        return TPlaced::Failed;
    const int Folder = ::open(FolderOfPath(Target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool Synced = Folder >= 0 && ::fsync(Folder) == 0;
    if (Folder >= 0)
        ::close(Folder);
    return Synced ? TPlaced::Done : TPlaced::Failed;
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
