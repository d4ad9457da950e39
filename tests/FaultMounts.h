#pragma once

// File systems a fault test makes for itself, and fingerprints of the files it guards.
// Mounting needs root (tests and CI run as root); where the facility is missing the mount
// says why, and the test skips with that reason:
//
//   const TTestMount Full = TTestMount::Tmpfs(Dir + "/full", "64k");
//   OV_SKIP_UNLESS_MOUNTED(Full);
//
// A test function that needs a facility checks it in its _data() function, so that the whole
// function skips (CTest then reports it as not run, never as passed).

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TTestMount
{
public:
    // A tmpfs of Size bytes ("64k", "2m"): a full disk once filled.
    static TTestMount Tmpfs(const QString &Where, const QString &Size)
    {
        TTestMount M(Where);
        M.Run("mount", {"-t", "tmpfs", "-o", "size=" + Size, "tmpfs", Where});
        return M;
    }
    // From bound at Where: a mount root on the same file system.
    static TTestMount Bind(const QString &From, const QString &Where)
    {
        TTestMount M(Where);
        M.Run("mount", {"--bind", From, Where});
        return M;
    }
    // A FUSE file system over From (Debian's bindfs): no RENAME_NOREPLACE (EINVAL).
    static TTestMount Bindfs(const QString &From, const QString &Where, const QStringList &Options = {})
    {
        TTestMount M(Where);
        if (!QFileInfo::exists("/dev/fuse"))
            M.FWhy = "no /dev/fuse on this machine";
        else
            M.Run("bindfs", Options + QStringList{From, Where});
        return M;
    }
    // A fresh exFAT image of Size over FUSE through a loop device: names compare without regard
    // to case, no hard links, no RENAME_NOREPLACE.
    static TTestMount ExFat(const QString &Image, const QString &Where, const QString &Size = "64M")
    {
        TTestMount M(Where);
        if (!QFileInfo::exists("/dev/fuse")) {
            M.FWhy = "no /dev/fuse on this machine";
            return M;
        }
        if (!M.Run("truncate", {"-s", Size, Image}) || !M.Run("mkfs.exfat", {Image}))
            return M;
        QProcess Loop;
        Loop.start("losetup", {"-f", "--show", Image});
        if (!Loop.waitForFinished(30000) || Loop.exitCode() != 0) {
            M.FWhy = "no loop device for an exFAT image: " + QString::fromLocal8Bit(Loop.readAllStandardError());
            return M;
        }
        M.FLoop = QString::fromLocal8Bit(Loop.readAllStandardOutput()).trimmed();
        M.Run("mount.exfat-fuse", {M.FLoop, Where});
        return M;
    }

    // A fresh ext4 image of Size through a loop device: a file system of its own, as a disk the
    // desktop's trash takes. No blocks are reserved for root, so a test fills it for real.
    static TTestMount Ext4(const QString &Image, const QString &Where, const QString &Size = "16M")
    {
        TTestMount M(Where);
        if (M.Run("truncate", {"-s", Size, Image}) && M.Run("mkfs.ext4", {"-q", "-F", "-m", "0", Image}))
            M.Run("mount", {"-o", "loop", Image, Where});
        return M;
    }

    TTestMount(TTestMount &&Other) noexcept
        : FWhere(std::exchange(Other.FWhere, {}))
        , FLoop(std::exchange(Other.FLoop, {}))
        , FWhy(std::move(Other.FWhy))
        , FMounted(std::exchange(Other.FMounted, false))
    {
    }
    TTestMount(const TTestMount &) = delete;
    TTestMount &operator=(const TTestMount &) = delete;
    ~TTestMount()
    {
        if (FMounted)
            QProcess::execute("umount", {"-l", FWhere});
        if (!FLoop.isEmpty())
            QProcess::execute("losetup", {"-d", FLoop});
    }

    bool Mounted() const { return FMounted; }
    // Why the mount is missing (empty when mounted).
    QString Why() const { return FWhy; }
    QString Path() const { return FWhere; }

private:
    explicit TTestMount(const QString &Where)
        : FWhere(Where)
    {
        QDir().mkpath(Where);
    }
    // Runs one step of the set-up; the mount is made when the last step succeeds.
    bool Run(const QString &Program, const QStringList &Arguments)
    {
        if (QStandardPaths::findExecutable(Program).isEmpty()
            && QStandardPaths::findExecutable(Program, {"/usr/sbin", "/sbin"}).isEmpty()) {
            FWhy = Program + " is not installed (scripts/setup-deps installs it)";
            return false;
        }
        if (geteuid() != 0) {
            FWhy = "mounting needs root";
            return false;
        }
        QProcess P;
        P.setProcessChannelMode(QProcess::MergedChannels);
        P.start(Program, Arguments);
        if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
            FWhy = Program + " failed: " + QString::fromLocal8Bit(P.readAll()).trimmed();
            return false;
        }
        FMounted = Program != "truncate" && !Program.startsWith("mkfs.");
        return true;
    }

    QString FWhere;
    QString FLoop;
    QString FWhy;
    bool FMounted = false;
};

#define OV_SKIP_UNLESS_MOUNTED(Mount)                                                                                  \
    do {                                                                                                               \
        if (!(Mount).Mounted())                                                                                        \
            QSKIP(qPrintable((Mount).Why()));                                                                          \
    } while (false)

// Every entry below Root by its path relative to Root: "dir" for a folder, "link:" and the
// target for a link, the SHA-256 of a regular file's bytes, the type letter for anything else.
// Never follows a link and never opens a FIFO or device. Compare two of them to show that no
// byte was lost or changed.
inline QMap<QByteArray, QByteArray> TreeHashes(const QByteArray &Root)
{
    QMap<QByteArray, QByteArray> Result;
    const auto Walk = [&](const auto &Self, const QByteArray &Relative) -> void {
        const QByteArray Path = Relative.isEmpty() ? Root : Root + '/' + Relative;
        struct stat St {};
        if (lstat(Path.constData(), &St) != 0)
            return;
        if (S_ISLNK(St.st_mode)) {
            QByteArray Target(4096, '\0');
            const ssize_t N = readlink(Path.constData(), Target.data(), size_t(Target.size()));
            Result.insert(Relative, "link:" + Target.left(qMax<ssize_t>(N, 0)));
        } else if (S_ISREG(St.st_mode)) {
            QCryptographicHash Hash(QCryptographicHash::Sha256);
            const int Fd = open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            QByteArray Block(1 << 20, Qt::Uninitialized);
            ssize_t N = 0;
            while (Fd >= 0 && (N = read(Fd, Block.data(), size_t(Block.size()))) > 0)
                Hash.addData(QByteArrayView(Block.constData(), N));
            if (Fd >= 0)
                close(Fd);
            Result.insert(Relative, Fd >= 0 && N == 0 ? Hash.result().toHex() : QByteArray("unreadable"));
        } else if (S_ISDIR(St.st_mode)) {
            if (!Relative.isEmpty())
                Result.insert(Relative, "dir");
            DIR *Dir = opendir(Path.constData());
            QList<QByteArray> Names;
            while (const dirent *Ent = Dir ? readdir(Dir) : nullptr)
                if (qstrcmp(Ent->d_name, ".") != 0 && qstrcmp(Ent->d_name, "..") != 0)
                    Names << QByteArray(Ent->d_name);
            if (Dir)
                closedir(Dir);
            for (const QByteArray &Name : Names)
                Self(Self, Relative.isEmpty() ? Name : Relative + '/' + Name);
        } else {
            Result.insert(Relative, S_ISFIFO(St.st_mode) ? "fifo" : "special");
        }
    };
    Walk(Walk, {});
    return Result;
}

// The names below Root that carry the program's temporary prefix: none may stay after a job.
inline QList<QByteArray> LeftTemporaryFiles(const QByteArray &Root)
{
    QList<QByteArray> Left;
    for (const QByteArray &Path : TreeHashes(Root).keys())
        if (Path.mid(Path.lastIndexOf('/') + 1).startsWith(".ovtmp-"))
            Left << Path;
    return Left;
}
