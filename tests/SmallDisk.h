#pragma once

// A full disk for real: a small tmpfs that the test mounts (root only) on a folder of its own,
// filled on request so that the next block written fails with ENOSPC. Unmounted when the guard
// ends, also when the test fails. A test without it skips and says why (OV_MOUNT_SMALL_DISK).

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TSmallDisk
{
  public:
    explicit TSmallDisk(const QString &Where, const char *Size = "512k")
        : FPath(Where)
    {
        QDir().mkpath(Where);
        FMounted = mount("tmpfs", QFile::encodeName(Where).constData(), "tmpfs", 0,
                         (QByteArray("size=") + Size).constData()) == 0;
        if (!FMounted)
            FWhyNot = QStringLiteral("mounting a test tmpfs failed (%1, uid %2)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)))
                          .arg(geteuid());
    }
    ~TSmallDisk()
    {
        if (FMounted && umount2(QFile::encodeName(FPath).constData(), 0) != 0)
            umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    bool Mounted() const { return FMounted; }
    const QString &WhyNot() const { return FWhyNot; }
    const QString &Path() const { return FPath; }
    QString FilePath(const QString &Name) const { return FPath + QLatin1Char('/') + Name; }

    // Takes every free block with one file, FillName; true once a one-byte write fails with ENOSPC.
    bool Fill() const { return FillFileSystem(FilePath(FillName)); }

    // Takes every free block of the file system with the one file Filler; true once a one-byte
    // write fails with ENOSPC.
    static bool FillFileSystem(const QString &Filler)
    {
        const int File = open(QFile::encodeName(Filler).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (File < 0)
            return false;
        static const QByteArray Block(64 * 1024, 'f');
        for (qsizetype Size = Block.size(); Size > 0; Size /= 4)
            while (write(File, Block.constData(), size_t(Size)) == Size) {
            }
        const bool Full = write(File, "f", 1) < 0 && errno == ENOSPC;
        close(File);
        return Full;
    }

    // Name -> SHA-256 of every file on the disk but the filler, temporary files included: equal
    // before and after a failed save means no byte changed and nothing was left behind.
    QMap<QString, QByteArray> Digests() const
    {
        QMap<QString, QByteArray> Result;
        QDir Folder(FPath);
        const QStringList Names = Folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &Name : Names) {
            if (Name == FillName)
                continue;
            QFile File(Folder.filePath(Name));
            Result[Name] = File.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(File.readAll(), QCryptographicHash::Sha256).toHex()
                               : QByteArray("unreadable");
        }
        return Result;
    }

    static constexpr char FillName[] = "fill";

  private:
    QString FPath;
    QString FWhyNot;
    bool FMounted = false;
};

// Mounts Disk on Where, or skips the test with the reason.
#define OV_MOUNT_SMALL_DISK(Disk, Where)                                                                               \
    TSmallDisk Disk(Where);                                                                                            \
    if (!Disk.Mounted())                                                                                               \
        QSKIP(qPrintable(Disk.WhyNot()));
