/*
 * Moves entries to the trash and then reads the trash folders directly, without asking the code
 * under test. After a success the contents must lie under "files" and the decoded "Path=" line
 * under "info" must give the original path; after a refusal the entry must still hold its contents
 * and an error text must be set. The tests share a home and a work folder, and initTestCase must
 * point the environment at that home before the first move. File systems with their own trash or a
 * fault are mounted inside the work folder.
 */
#include "../FaultMounts.h"
#include "../SmallDisk.h"
#include "../Unprivileged.h"
#include "core/FileNameCodec.h"
#include "platform/Trash.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat does not follow links, so a dangling link still counts as existing.
bool Exists(const QByteArray &Path)
{
    struct stat St {
    };
    return lstat(Path.constData(), &St) == 0;
}

bool WriteRaw(const QByteArray &Path, const QByteArray &Data)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    const bool Written = write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    return close(Fd) == 0 && Written;
}

// One read of at most 4096 bytes, enough for the short files here. A failure gives the same empty
// result as an empty file, so the tests compare against contents that are not empty.
QByteArray ReadRaw(const QByteArray &Path)
{
    QByteArray Data(4096, '\0');
    const int Fd = open(Path.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t N = Fd < 0 ? -1 : read(Fd, Data.data(), size_t(Data.size()));
    if (Fd >= 0)
        close(Fd);
    return N < 0 ? QByteArray() : Data.left(N);
}

// The names in Folder, as their bytes.
QList<QByteArray> Names(const QByteArray &Folder)
{
    // A folder that cannot be opened gives an empty list, so a trash that was never created reads
    // as empty.
    QList<QByteArray> Result;
    DIR *Dir = opendir(Folder.constData());
    while (const dirent *Entry = Dir ? readdir(Dir) : nullptr)
        if (qstrcmp(Entry->d_name, ".") != 0 && qstrcmp(Entry->d_name, "..") != 0)
            Result << QByteArray(Entry->d_name);
    if (Dir)
        closedir(Dir);
    return Result;
}

// The original paths the trash folder Trash would restore, by the "Path=" of each of its
// information files (relative paths count from Top, the file system's top folder).
QList<QByteArray> RestorePaths(const QByteArray &Trash, const QByteArray &Top)
{
    QList<QByteArray> Paths;
    for (const QByteArray &Name : Names(Trash + "/info"))
        for (const QByteArray &Line : ReadRaw(Trash + "/info/" + Name).split('\n'))
            if (Line.startsWith("Path=")) {
                // The 5 skips "Path=". The value is percent-encoded, so "a%20b" becomes "a b", and
                // bytes that are not UTF-8 come back unchanged.
                const QByteArray Path = QByteArray::fromPercentEncoding(Line.mid(5));
                // With Top "/mnt", the value "docs/report.txt" becomes "/mnt/docs/report.txt"; an
                // absolute path is kept as it is.
                Paths << (Path.startsWith('/') ? Path : Top + '/' + Path);
            }
    return Paths;
}

// Counts the entries under "files" only; an information file without its entry does not show here.
int TrashedCount(const QByteArray &Trash)
{
    return int(Names(Trash + "/files").size());
}

// True only if mount could be started and exited with 0.
bool Remount(const QString &Where, const QString &Options)
{
    return QProcess::execute("mount", {"-o", "remount," + Options, Where}) == 0;
}

} // namespace

// The desktop's trash, in a home of the test's own and on file systems the test mounts: an entry
// either goes into a trash with what restores it, or stays where it was; nothing is deleted.
class tst_Trash : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void homeFileIsRestorable();
    void mountedFileIsRestorable();
    void sameNameTwice();
    void onlyTheExactBytesGo();
    void refusedEntriesStay_data();
    void refusedEntriesStay();
    void unwritableFolderKeepsTheEntry();

  private:
    // Follows XDG_DATA_HOME as initTestCase sets it; the two must change together.
    QByteArray HomeTrash() const { return QFile::encodeName(FHome.filePath("data/Trash")); }

    QTemporaryDir FHome;
    QTemporaryDir FDir;
};

void tst_Trash::initTestCase()
{
    // GLib reads these once; a home the current user owns also for the unprivileged rerun.
    qputenv("HOME", FHome.path().toUtf8());
    qputenv("XDG_DATA_HOME", FHome.filePath("data").toUtf8());
    QVERIFY(QDir().mkpath(FHome.filePath("data")));
}

void tst_Trash::homeFileIsRestorable()
{
    // The space, "%" and "#" would be changed by percent-encoding or decoding once too often. The
    // entry under "files" must keep the plain name, and the decoded path must match it byte for
    // byte.
    const QByteArray Path = QFile::encodeName(FDir.filePath("a b%#.txt"));
    QVERIFY(WriteRaw(Path, "home"));
    QString Error;
    QVERIFY2(MoveToTrash(DecodeFileName(Path), Error), qPrintable(Error));
    QVERIFY(!Exists(Path));
    QCOMPARE(ReadRaw(HomeTrash() + "/files/a b%#.txt"), QByteArray("home"));
    // Only asks that the path is among the others, because other tests put entries into this home
    // trash too.
    QVERIFY(RestorePaths(HomeTrash(), {}).contains(Path));
}

void tst_Trash::mountedFileIsRestorable()
{
    const TTestMount Disk = TTestMount::Ext4(FDir.filePath("disk.img"), FDir.filePath("disk"));
    OV_SKIP_UNLESS_MOUNTED(Disk);
    const QByteArray Top = QFile::encodeName(Disk.Path());
    QVERIFY(QDir().mkpath(Disk.Path() + "/docs"));
    const QByteArray Path = Top + "/docs/report.txt";
    QVERIFY(WriteRaw(Path, "mounted"));
    QString Error;
    QVERIFY2(MoveToTrash(DecodeFileName(Path), Error), qPrintable(Error));
    QVERIFY(!Exists(Path));
    // The file system's own trash, so nothing was copied across file systems.
    const QByteArray Trash = Top + "/.Trash-" + QByteArray::number(getuid());
    QCOMPARE(ReadRaw(Trash + "/files/report.txt"), QByteArray("mounted"));
    // The file system is new, so its trash must list exactly this one path.
    QCOMPARE(RestorePaths(Trash, Top), QList<QByteArray>{Path});
}

// Both files are called same.txt and land in the same trash, so the second must get another name
// there without replacing the first, and both original paths must stay known.
void tst_Trash::sameNameTwice()
{
    const TTestMount Disk = TTestMount::Ext4(FDir.filePath("twice.img"), FDir.filePath("twice"));
    OV_SKIP_UNLESS_MOUNTED(Disk);
    const QByteArray Top = QFile::encodeName(Disk.Path());
    QList<QByteArray> Paths;
    for (const char *Folder : {"one", "two"}) {
        QVERIFY(QDir().mkpath(Disk.Path() + "/" + Folder));
        Paths << Top + '/' + Folder + "/same.txt";
        // The folder's name serves as the contents, "one" or "two".
        QVERIFY(WriteRaw(Paths.back(), Folder));
        QString Error;
        QVERIFY2(MoveToTrash(DecodeFileName(Paths.back()), Error), qPrintable(Error));
        QVERIFY(!Exists(Paths.back()));
    }
    const QByteArray Trash = Top + "/.Trash-" + QByteArray::number(getuid());
    QCOMPARE(TrashedCount(Trash), 2);
    // Directory order is not fixed, so the result is sorted; Paths is in order already, as "one"
    // sorts before "two".
    QList<QByteArray> Restored = RestorePaths(Trash, Top);
    std::sort(Restored.begin(), Restored.end());
    QCOMPARE(Restored, Paths);
}

// Qt's trash turns the byte 0xff into U+FFFD, whose UTF-8 is the twin's name: only the named
// entry may go.
void tst_Trash::onlyTheExactBytesGo()
{
    const QByteArray Folder = QFile::encodeName(FDir.filePath("twins"));
    QVERIFY(QDir().mkpath(FDir.filePath("twins")));
    const QByteArray Raw = Folder + "/bad-\xff", Twin = Folder + "/bad-\xef\xbf\xbd";
    QVERIFY(WriteRaw(Raw, "raw") && WriteRaw(Twin, "twin"));
    QString Error;
    QVERIFY2(MoveToTrash(DecodeFileName(Raw), Error), qPrintable(Error));
    QVERIFY(!Exists(Raw));
    QCOMPARE(ReadRaw(Twin), QByteArray("twin"));
    QVERIFY(RestorePaths(HomeTrash(), {}).contains(Raw));
}

void tst_Trash::refusedEntriesStay_data()
{
    // The value selects the fault and also names the mount folder and the image file, so the rows
    // do not share a mount point.
    QTest::addColumn<QString>("Fault");
    QTest::newRow("read-only file system") << "read-only";
    QTest::newRow("full file system") << "full";
    QTest::newRow("tmpfs, a system mount") << "tmpfs";
}

void tst_Trash::refusedEntriesStay()
{
    QFETCH(QString, Fault);
    const QString Where = FDir.filePath(Fault);
    const TTestMount Disk = Fault == "tmpfs" ? TTestMount::Tmpfs(Where, "1m")
                                             : TTestMount::Ext4(FDir.filePath(Fault + ".img"), Where, "8M");
    OV_SKIP_UNLESS_MOUNTED(Disk);
    const QByteArray Top = QFile::encodeName(Where);
    const QByteArray Path = Top + "/kept.txt";
    // Written before the fault is set up, since a read-only or full file system would refuse it.
    QVERIFY(WriteRaw(Path, "kept"));
    const QByteArray Trash = Top + "/.Trash-" + QByteArray::number(getuid());
    if (Fault == "read-only")
        QVERIFY(Remount(Where, "ro"));
    if (Fault == "full") {
        // The trash folders exist, so the fault is the information file that no block takes.
        QVERIFY(QDir().mkpath(QString::fromUtf8(Trash + "/files")) &&
                QDir().mkpath(QString::fromUtf8(Trash + "/info")));
        QVERIFY(TSmallDisk::FillFileSystem(Where + "/filler"));
    }
    QString Error;
    QVERIFY(!MoveToTrash(DecodeFileName(Path), Error));
    QVERIFY(!Error.isEmpty());
    qInfo().noquote() << "refused:" << Error;
    QCOMPARE(ReadRaw(Path), QByteArray("kept"));
    // Holds for a trash folder that was never made as well as for the empty one prepared in the
    // "full" row.
    QCOMPARE(TrashedCount(Trash), 0);
    QCOMPARE(TrashedCount(HomeTrash()), 0);
}

// Root moves anything, so the test runs itself as an unprivileged user.
void tst_Trash::unwritableFolderKeepsTheEntry()
{
    if (!RunsUnprivileged()) {
        OV_RERUN_UNPRIVILEGED(tst_Trash, unwritableFolderKeepsTheEntry);
        return;
    }
    const QString Folder = FDir.filePath("locked");
    QVERIFY(QDir().mkpath(Folder));
    const QByteArray Path = QFile::encodeName(Folder + "/kept.txt");
    QVERIFY(WriteRaw(Path, "kept"));
    // Moving an entry out needs write permission on its folder, not on the file, so 0555 on the
    // folder is enough to refuse it.
    QVERIFY(chmod(QFile::encodeName(Folder).constData(), 0555) == 0);
    // Runs on a failed check too, so that FDir can remove the folder's contents at the end.
    const auto Restore = qScopeGuard([&] { chmod(QFile::encodeName(Folder).constData(), 0755); });
    QString Error;
    QVERIFY(!MoveToTrash(DecodeFileName(Path), Error));
    // The text must carry the system's own reason, not just be some message.
    QVERIFY2(Error.contains(qt_error_string(EACCES)), qPrintable(Error));
    QCOMPARE(ReadRaw(Path), QByteArray("kept"));
    QCOMPARE(TrashedCount(HomeTrash()), 0);
}

QTEST_GUILESS_MAIN(tst_Trash)
#include "tst_Trash.moc"
