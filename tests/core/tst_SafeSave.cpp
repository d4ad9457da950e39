/*
 * Saves files through TSafeSave and SaveFileWhole and then inspects the disk: contents, mode,
 * owner, links and leftover temporaries. Failures arrive through the Record callback, which is
 * installed once and appends to Reports; init() empties that list, so a test can compare it whole.
 * SaveInChunks drives the open, write, commit sequence piece by piece. Several tests share the
 * folder FDir, so a test that needs a fresh name removes the old file first.
 */
#include "../SmallDisk.h"
#include "../Unprivileged.h"
#include "core/SafeSave.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

QStringList Reports; // "<file>: <error>", one per failure the save reported

void Record(const QString &FileName, const QString &ErrorText)
{
    Reports << FileName + QStringLiteral(": ") + ErrorText;
}

QByteArray Random(qsizetype Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    // The upper bound is exclusive, so the bytes run from 0 to 255 and include zeros and line
    // breaks, which text handling would alter.
    for (char &C : Data)
        C = char(QRandomGenerator::global()->bounded(256));
    return Data;
}

bool WriteRaw(const QString &Name, const QByteArray &Data)
{
    QFile File(Name);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

QByteArray ReadRaw(const QString &Name)
{
    QFile File(Name);
    // The marker keeps a missing or unreadable file apart from an empty one; without it the "empty
    // file" row would pass with no file there.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

mode_t ModeOf(const QString &Name)
{
    struct stat Info = {};
    // lstat looks at the link itself, so callers pass the real file. The mask drops the file type
    // and keeps the permission, setuid, setgid and sticky bits: 0100640 becomes 0640. A failed
    // lstat gives 0.
    return lstat(QFile::encodeName(Name).constData(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

QStringList TemporaryFiles(const QString &Folder)
{
    // The names begin with a dot, so without QDir::Hidden the list would be empty whatever was
    // left behind.
    return QDir(Folder).entryList({QStringLiteral(".ovtmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Writes Data through TSafeSave in pieces of Chunk bytes.
bool SaveInChunks(const QString &Name, const QByteArray &Data, qsizetype Chunk, const TSaveOptions &Options = {})
{
    TSafeSave Save(Name, Options);
    // Empty data never enters the loop, so Commit alone has to produce the empty file. A failed
    // Write returns without Commit and the destructor ends the save. Chunk must be above zero, or
    // the loop would not advance.
    for (qsizetype At = 0; At < Data.size(); At += Chunk)
        if (!Save.Write(QByteArrayView(Data).sliced(At, qMin(Chunk, Data.size() - At))))
            return false;
    return Save.Commit();
}

} // namespace

class tst_SafeSave : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase()
    {
        umask(022); // before the first save, which reads it once
        TSafeSave::SetFailureReporter(Record);
    }
    // QtTest calls this before each data row too, not just once per test function.
    void init() { Reports.clear(); }
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void savesWhole_data();
    void savesWhole();
    void linkStaysALink_data();
    void linkStaysALink();
    void modes_data();
    void modes();
    void ownerKept();
    void refusesWhatIsNotAFile();
    void abandonedSaveLeavesNoTrace();
    void unwritableFolderKeepsTheOldFile();

  private:
    QTemporaryDir FDir;
};

// The old file is byte-identical, nothing is left behind, the failure is reported once, and
// the save says false: whether the disk is full before the save or fills during it.
void tst_SafeSave::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("OldSize"); // -1: no old file
    QTest::addColumn<bool>("FillFirst");
    QTest::addColumn<int>("NewSize");
    QTest::addColumn<int>("Chunk");
    QTest::newRow("config-sized file on a full disk") << 3116 << true << 3200 << 3200;
    QTest::newRow("one byte on a full disk") << 3116 << true << 1 << 1;
    QTest::newRow("new file on a full disk") << -1 << true << 3200 << 3200;
    // 2 MiB in pieces of 64 KiB makes up to 32 writes, so the failure can come after earlier
    // pieces went through.
    QTest::newRow("disk fills during a chunked save") << 100000 << false << 2 * 1024 * 1024 << 65536;
    QTest::newRow("disk fills during one large write") << 100000 << false << 2 * 1024 * 1024 << 2 * 1024 * 1024;
}

void tst_SafeSave::fullDiskKeepsTheOldFile()
{
    QFETCH(int, OldSize);
    QFETCH(bool, FillFirst);
    QFETCH(int, NewSize);
    QFETCH(int, Chunk);
    OV_MOUNT_SMALL_DISK(Disk, FDir.filePath("disk"));
    const QString Name = Disk.FilePath("config.ini");
    if (OldSize >= 0)
        QVERIFY(WriteRaw(Name, Random(OldSize)));
    // The old file has to be written before this, while there is still room for it.
    if (FillFirst)
        QVERIFY(Disk.Fill());
    // Taken after the fill, so it describes exactly the state the save meets.
    const auto Before = Disk.Digests();
    QVERIFY(!SaveInChunks(Name, Random(NewSize), Chunk));
    QCOMPARE(Disk.Digests(), Before);
    // One entry exactly, and it names the file the caller asked for, not a temporary.
    QCOMPARE(Reports, QStringList{Name + ": " + qt_error_string(ENOSPC)});
}

void tst_SafeSave::savesWhole_data()
{
    QTest::addColumn<int>("Size");
    QTest::addColumn<int>("Chunk");
    QTest::addColumn<bool>("OldFile");
    QTest::newRow("empty file") << 0 << 1 << true;
    QTest::newRow("new file") << 5000 << 5000 << false;
    // 33554432 bytes make 33 full pieces of 1000003 and a last one of 554333, so the final Write
    // is shorter than the others.
    QTest::newRow("32 MiB in uneven chunks") << 32 * 1024 * 1024 << 1000003 << true;
}

void tst_SafeSave::savesWhole()
{
    QFETCH(int, Size);
    QFETCH(int, Chunk);
    QFETCH(bool, OldFile);
    const QString Name = FDir.filePath("whole.bin");
    // The rows share one name; without this the "new file" row would find the file of the row
    // before.
    QFile::remove(Name);
    if (OldFile)
        QVERIFY(WriteRaw(Name, "old contents"));
    const QByteArray Data = Random(Size);
    QVERIFY(SaveInChunks(Name, Data, Chunk));
    QVERIFY(ReadRaw(Name) == Data);
    QCOMPARE(TemporaryFiles(FDir.path()), QStringList());
    QCOMPARE(Reports, QStringList());
}

void tst_SafeSave::linkStaysALink_data()
{
    QTest::addColumn<QStringList>("Chain"); // link names, each pointing at the next; the last at "real"
    QTest::addColumn<bool>("Absolute");
    QTest::addColumn<bool>("RealExists");
    QTest::newRow("relative link") << QStringList{"link"} << false << true;
    QTest::newRow("absolute link") << QStringList{"link"} << true << true;
    QTest::newRow("chain through a sub-folder") << QStringList{"link", "sub/link2"} << false << true;
    QTest::newRow("dangling link") << QStringList{"link"} << false << false;
}

void tst_SafeSave::linkStaysALink()
{
    QFETCH(QStringList, Chain);
    QFETCH(bool, Absolute);
    QFETCH(bool, RealExists);
    // A fresh folder for each row, since creating a link fails where the name is already taken.
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("sub/real-folder"));
    const QString Real = Dir.filePath("sub/real-folder/real");
    if (RealExists) {
        QVERIFY(WriteRaw(Real, "old"));
        // 0640 differs from the 0644 a new file gets here, so the check below can tell a kept mode
        // from a default one.
        QVERIFY(chmod(QFile::encodeName(Real).constData(), 0640) == 0);
    }
    // With the real file as last entry, each link's target is simply the next entry, and the loops
    // stop one short of the end.
    Chain << "sub/real-folder/real";
    for (int I = 0; I + 1 < Chain.size(); ++I) {
        // A relative target is taken from the link's own folder.
        const QString LinkFolder = QFileInfo(Dir.filePath(Chain[I])).absolutePath();
        // In the chain row "link" gets the target "sub/link2", but "sub/link2" gets
        // "real-folder/real", because its own folder is already "sub".
        const QString Target =
            Absolute ? Dir.filePath(Chain[I + 1]) : QDir(LinkFolder).relativeFilePath(Dir.filePath(Chain[I + 1]));
        QVERIFY(QFile::link(Target, Dir.filePath(Chain[I])));
    }
    QVERIFY(SaveFileWhole(Dir.filePath(Chain[0]), "new"));
    QCOMPARE(ReadRaw(Real), QByteArray("new"));
    for (int I = 0; I + 1 < Chain.size(); ++I)
        QVERIFY(QFileInfo(Dir.filePath(Chain[I])).isSymLink());
    // In the dangling row the save creates the file the link points at, with the mode of a new
    // file: 0666 under umask 022 is 0644.
    QCOMPARE(ModeOf(Real), RealExists ? mode_t(0640) : mode_t(0644));
    // Neither the real file's folder nor the folder of the first link may keep a temporary.
    QCOMPARE(TemporaryFiles(Dir.filePath("sub/real-folder")), QStringList());
    QCOMPARE(TemporaryFiles(Dir.path()), QStringList());
}

void tst_SafeSave::modes_data()
{
    QTest::addColumn<int>("OldMode"); // -1: a new file
    QTest::addColumn<int>("NewFileMode");
    QTest::addColumn<int>("ModeMask");
    QTest::addColumn<int>("Expected");
    // With an old file its own mode counts and NewFileMode is ignored; ModeMask then cuts it, as
    // in the last row, where 0644 & 0600 gives 0600.
    QTest::newRow("old file's mode kept") << 0640 << 0666 << 07777 << 0640;
    QTest::newRow("old private file stays private") << 0600 << 0666 << 07777 << 0600;
    QTest::newRow("old executable stays executable") << 0755 << 0666 << 07777 << 0755;
    // 0666 without the umask bits 022 is 0644; the full ModeMask takes nothing more away.
    QTest::newRow("new file: given mode under the umask") << -1 << 0666 << 07777 << 0644;
    QTest::newRow("new file: owner only") << -1 << 0600 << 0600 << 0600;
    QTest::newRow("owner only narrows an old file") << 0644 << 0600 << 0600 << 0600;
}

void tst_SafeSave::modes()
{
    QFETCH(int, OldMode);
    QFETCH(int, NewFileMode);
    QFETCH(int, ModeMask);
    QFETCH(int, Expected);
    const QString Name = FDir.filePath("mode.txt");
    QFile::remove(Name);
    if (OldMode >= 0) {
        QVERIFY(WriteRaw(Name, "old"));
        // chmod is not subject to the umask, so the old file has exactly the mode of the row.
        QVERIFY(chmod(QFile::encodeName(Name).constData(), mode_t(OldMode)) == 0);
    }
    QVERIFY(SaveFileWhole(Name, "new", {.NewFileMode = mode_t(NewFileMode), .ModeMask = mode_t(ModeMask)}));
    QCOMPARE(int(ModeOf(Name)), Expected);
}

// Root saving another user's file gives it back to that user.
void tst_SafeSave::ownerKept()
{
    if (geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString Name = FDir.filePath("theirs.txt");
    QVERIFY(WriteRaw(Name, "old"));
    // A file newly created by root belongs to root, so finding these ids after the save shows that
    // the replacement did not keep root's.
    QVERIFY(chown(QFile::encodeName(Name).constData(), 65534, 65534) == 0);
    QVERIFY(SaveFileWhole(Name, "new"));
    struct stat Info = {};
    QVERIFY(stat(QFile::encodeName(Name).constData(), &Info) == 0);
    QCOMPARE(Info.st_uid, uid_t(65534));
    QCOMPARE(Info.st_gid, gid_t(65534));
}

// A folder, a FIFO or a device at the path is never replaced by a file.
void tst_SafeSave::refusesWhatIsNotAFile()
{
    const QString Fifo = FDir.filePath("fifo");
    QVERIFY(mkfifo(QFile::encodeName(Fifo).constData(), 0600) == 0);
    // A plain blocking open of a FIFO for writing waits for a reader, so a save that tried it
    // would hang here; the type has to be checked first.
    QVERIFY(!SaveFileWhole(Fifo, "data"));
    QVERIFY(!SaveFileWhole(FDir.path(), "data"));
    // The entries stand in the order of the two calls, and each kind of target has its own error.
    QCOMPARE(Reports,
             QStringList({Fifo + ": " + qt_error_string(ENOTSUP), FDir.path() + ": " + qt_error_string(EISDIR)}));
    QFileInfo Info(Fifo);
    QVERIFY(!Info.isFile() && Info.exists());
    QCOMPARE(TemporaryFiles(FDir.path()), QStringList());
}

// A cancelled job drops its save: the old file stays and no failure is reported.
void tst_SafeSave::abandonedSaveLeavesNoTrace()
{
    const QString Name = FDir.filePath("kept.txt");
    QVERIFY(WriteRaw(Name, "old"));
    {
        // The block ends without Commit, so the destructor has to remove what was written.
        TSafeSave Save(Name);
        QVERIFY(Save.Write("half of the new"));
        // While the save is open its data sits in one temporary beside the target. The count also
        // relies on earlier tests having left none in the shared folder.
        QCOMPARE(TemporaryFiles(FDir.path()).size(), 1);
    }
    QCOMPARE(ReadRaw(Name), QByteArray("old"));
    QCOMPARE(TemporaryFiles(FDir.path()), QStringList());
    QCOMPARE(Reports, QStringList());
}

// Root writes everywhere, so the test runs itself as an unprivileged user.
void tst_SafeSave::unwritableFolderKeepsTheOldFile()
{
    // The run started as an unprivileged user enters this function again, passes this check and
    // does the real test below.
    if (!RunsUnprivileged()) {
        OV_RERUN_UNPRIVILEGED(tst_SafeSave, unwritableFolderKeepsTheOldFile);
        return;
    }
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("config.ini");
    QVERIFY(WriteRaw(Name, "old"));
    // The file is writable by everyone but its folder is not, so overwriting in place would
    // succeed. The expected failure shows that the save does not fall back to that and risk the
    // old contents.
    QVERIFY(chmod(QFile::encodeName(Name).constData(), 0666) == 0);
    QVERIFY(chmod(QFile::encodeName(Dir.path()).constData(), 0555) == 0);
    // Declared after Dir, so it runs before Dir's destructor, which needs a writable folder to
    // delete the file. It also runs when a failed QVERIFY returns early.
    const auto Restore = qScopeGuard([&] { chmod(QFile::encodeName(Dir.path()).constData(), 0700); });
    QVERIFY(!SaveFileWhole(Name, "new"));
    QCOMPARE(ReadRaw(Name), QByteArray("old"));
    QCOMPARE(Reports, QStringList{Name + ": " + qt_error_string(EACCES)});
}

QTEST_GUILESS_MAIN(tst_SafeSave)
#include "tst_SafeSave.moc"
