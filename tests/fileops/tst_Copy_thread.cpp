/*
 * Runs real TFileCopyThread jobs on temporary folders and archives and checks what is left on
 * disk, what the job reported and what it asked. Before each test, init makes a fresh source and
 * target folder; the test fills them, and a TJobRunner builds the job with callbacks that record
 * into its TRun. When the job has ended, its counters are copied there too, so a test reads TRun
 * afterwards and compares it with the folders. Tests that pause, stop or answer a running job
 * themselves use Create and Wait in place of Start.
 */
#include "../Unprivileged.h"
#include "../archives/ArchiveFixtures.h"
#include "JobWait.h"
#include "archives/core/ArchiveBusy.h"
#include "core/FileNameCodec.h"
#include "fileops/core/Copy_thread.h"
#include "fileops/core/TransferList.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files are made and read through their raw bytes, so names that are not UTF-8 work.
bool WriteRaw(const QString &Path, const QByteArray &Data)
{
    // O_TRUNC empties a file that is already there. The mode 0644 is cut by the umask and counts
    // just for a new file, so a test that needs exact rights calls chmod afterwards.
    const int Fd = open(EncodeFileName(Path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
        return false;
    // One write call has to take the whole array. A short write, as on a disk that fills up, is
    // not continued but counts as a failure.
    const bool Ok = write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    // The close stands first in the condition, so the descriptor is given back even when the write
    // failed. An error from close makes the result false as well.
    return close(Fd) == 0 && Ok;
}

// Returns the whole content, or the text "<missing>" when the file cannot be opened. That keeps a
// missing file apart from an empty one, which gives an empty array, and lets a test compare
// against "<missing>" directly.
QByteArray ReadRaw(const QString &Path)
{
    const int Fd = open(EncodeFileName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return "<missing>";
    QByteArray Data;
    char Chunk[65536];
    for (ssize_t N; (N = read(Fd, Chunk, sizeof Chunk)) > 0;)
        Data.append(Chunk, N);
    close(Fd);
    return Data;
}

// Uses lstat, so a link counts as existing even when what it points to is gone.
bool Exists(const QString &Path)
{
    struct stat St {};
    return lstat(EncodeFileName(Path).constData(), &St) == 0;
}

// QTemporaryDir cannot remove names that are not UTF-8.
struct TRawTempDir {
    QTemporaryDir Dir;
    explicit TRawTempDir(const QString &Template = {})
        : Dir(Template.isEmpty() ? QDir::tempPath() + "/ov-copy-XXXXXX" : Template)
    {
    }
    // The body runs before the member Dir is destroyed, so rm has already taken the tree away when
    // QTemporaryDir does its own removal. rm deletes links as links, and "--" ends its options.
    // Nothing is run for a folder that could not be made.
    ~TRawTempDir()
    {
        if (Dir.isValid())
            QProcess::execute("rm", {"-rf", "--", Dir.path()});
    }
    bool isValid() const { return Dir.isValid(); }
    QString path() const { return Dir.path(); }
    // Name has to be relative: QTemporaryDir answers an absolute path with an empty string.
    QString filePath(const QString &Name) const { return Dir.filePath(Name); }
};

// Makes one level and fails when the folder exists or its parent does not. Callers therefore chain
// the calls with && from the outermost folder inwards.
bool MakeFolder(const QString &Path)
{
    return mkdir(EncodeFileName(Path).constData(), 0755) == 0;
}

// The names in a folder, sorted; "." and ".." left out.
QStringList Names(const QString &Folder)
{
    QStringList Result;
    DIR *Dir = opendir(EncodeFileName(Folder).constData());
    // An entry no test expects, so a folder that cannot be opened fails a comparison and does not
    // pass for an empty one.
    if (!Dir)
        return {"<unreadable>"};
    while (const dirent *Ent = readdir(Dir))
        if (strcmp(Ent->d_name, ".") != 0 && strcmp(Ent->d_name, "..") != 0)
            Result << DecodeFileName(Ent->d_name);
    closedir(Dir);
    Result.sort();
    return Result;
}

// The seed is fixed, so two calls with the same size, a multiple of four, give the same bytes.
// Whole 32-bit words are filled: with any other size up to three bytes at the end stay unset, so
// compare with the returned array and not with a second call.
QByteArray RandomData(qint64 Size)
{
    QByteArray Data(Size, Qt::Uninitialized);
    QRandomGenerator Random(42);
    Random.fillRange(reinterpret_cast<quint32 *>(Data.data()), Size / 4);
    return Data;
}

// What a job reported, gathered on the user-interface thread.
struct TRun {
    // The states in the order in which the job reported them, which is how a test checks the
    // course of a job.
    QList<int> States;
    QStringList Errors;
    QList<TOverwriteQuestion> Questions;
    QStringList Confirmations;
    // Filled by TJobRunner::Wait at the end of the job. They are still zero while it runs, so a
    // callback that needs a number has to read it from the job.
    qint64 TotalFiles = 0, FilesDone = 0, TotalSize = 0, DoneSize = 0;
    int OverwriteMode = 0;
};

// Starts a job and waits for its end. Answers is what the overwrite dialog returns, in turn
// (the last answer repeats).
class TJobRunner
{
public:
    TRun Run;
    // Must hold at least one answer, because the last one is what gets repeated.
    QList<int> Answers{omNotThisFile};
    bool ConfirmDelete = true;
    // Runs at the end of Create, after the recording callbacks are set. It can change settings of
    // the job and also replace a callback, in which case the matching list in Run stays empty.
    std::function<void(TFileCopyThread *)> Setup;

    // Builds a job without starting it. The callbacks hold a pointer to this runner, so the runner
    // has to live until the job has ended.
    TFileCopyThread *Create(TCopyKind Kind, const QStringList &List, const QString &Target = {})
    {
        // The 8124 is the block size that copiesTreeExactly matches with its file of exactly one
        // block. Change both together.
        auto *Job = new TFileCopyThread(8124, true);
        Job->Kind = Kind;
        Job->List = List;
        Job->Target = Target;
        Job->OnCopyStateChanged = [this](TFileCopyThread *, int State) { Run.States << State; };
        Job->OnCopyError = [this](TFileCopyThread *, const QString &Text) { Run.Errors << Text; };
        Job->OnAskOverwrite = [this](const TOverwriteQuestion &Question) {
            Run.Questions << Question;
            // The question was counted just above, so the first one takes index 0. With two
            // answers the third question gives min(3, 2) - 1 = 1, the last answer again.
            return Answers.at(std::min<qsizetype>(Run.Questions.size(), Answers.size()) - 1);
        };
        Job->OnConfirmDelete = [this](const QString &Message) {
            Run.Confirmations << Message;
            return ConfirmDelete;
        };
        if (Setup)
            Setup(Job);
        return Job;
    }

    // Starts the job (or runs Go, which lets a started one go on) and waits for its end; the
    // numbers are read when it has ended.
    bool Wait(TFileCopyThread *Job, const std::function<void()> &Go = {})
    {
        // The numbers are taken inside the callback, while the job is at hand. After Wait returns,
        // the tests read Run and do not touch the Job pointer again.
        return WaitForJob(Job, Go, [&] {
            Run.TotalFiles = Job->TotalFiles;
            Run.FilesDone = Job->FilesDone;
            Run.TotalSize = Job->TotalSize;
            Run.DoneSize = Job->DoneSize;
            Run.OverwriteMode = Job->OverwriteMode();
        });
    }

    // Returns a reference to the runner's own Run, valid as long as the runner lives. Lists are
    // appended to and not cleared, so a second job on the same runner would add to the results of
    // the first; tests with several jobs use a runner for each.
    TRun &Start(TCopyKind Kind, const QStringList &List, const QString &Target = {})
    {
        Wait(Create(Kind, List, Target));
        return Run;
    }
};

// A small tmpfs of its own (root only); unmounted when the guard ends.
struct TSmallDisk {
    QString Path;
    // Stays false when the folder could not be made or the mount was refused, as it is for an
    // ordinary user. The tests then skip themselves.
    bool Mounted = false;
    explicit TSmallDisk(const QString &Where, const char *Size)
        : Path(Where)
    {
        // The mount point has to exist first; && leaves the mount out when the folder fails. Size
        // goes into the mount options as it is, so "1m" becomes "size=1m", one mebibyte.
        Mounted = MakeFolder(Where)
            && mount("tmpfs", EncodeFileName(Where).constData(), "tmpfs", 0, (QByteArray("size=") + Size).constData())
                == 0;
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // on it. The disk is a local of the test, so it is gone before FDir is removed, and rm then
    // meets a plain folder.
    ~TSmallDisk()
    {
        if (Mounted)
            umount2(EncodeFileName(Path).constData(), MNT_DETACH);
    }
};

// An archive transfer list: the two header lines, then one line per entry.
QStringList ArchiveList(TFolderType Type, const QString &Archive, const QString &Root, const QStringList &Entries)
{
    return ArchiveTransferList(Type, 2, Archive, Root, Entries);
}

// The standard test archive: a file at the top, a folder with an explicit entry and one without.
const QList<TTestEntry> Tree = {
    {"a.txt", "top"}, {"docs/", "", 'd'}, {"docs/b.txt", "bee"}, {"docs/sub/c.txt", "sea"}};

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added. Every other slot here is a test of its own, except init, which runs before each
// test and each row.
class tst_Copy_thread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void emptyListDoesNothing_data();
    void emptyListDoesNothing();
    void copiesTreeExactly();
    void fileEventsAreCoalesced();
    void movesTreeAcrossFileSystems();
    void sameFileIsRefused_data();
    void sameFileIsRefused();
    void clashFollowsTheOverwriteAnswer_data();
    void clashFollowsTheOverwriteAnswer();
    void renameNeverReplacesUnasked_data();
    void renameNeverReplacesUnasked();
    void fullDiskKeepsTheOldTarget();
    void moveFailingMidwayKeepsUncopiedSources();
    void unreadableSourcesAreReportedAndKept();
    void deleteStopsAtLinks();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteQuestionShowsEachNameOnOneLine();
    void pauseHoldsTheWorker();
    void cancelMidFileKeepsTheOldTarget();
    void silentDeleteRemovesTree();
    void extractsArchiveEntries_data();
    void extractsArchiveEntries();
    void emptyFoldersAreCreated_data();
    void emptyFoldersAreCreated();
    void extractionClashFollowsTheAnswer_data();
    void extractionClashFollowsTheAnswer();
    void hostileEntriesStayInTheTarget_data();
    void hostileEntriesStayInTheTarget();
    void addsToArchives_data();
    void addsToArchives();
    void entryClashFollowsTheAnswer_data();
    void entryClashFollowsTheAnswer();
    void moveIntoReadOnlyArchiveKeepsSources();
    void moveOfTheArchiveIntoItselfIsRefused();
    void deletesZipEntries_data();
    void deletesZipEntries();
    void busyArchiveRefusesSecondJob_data();
    void busyArchiveRefusesSecondJob();

private:
    // Held by pointer so that init can drop the old folder and make another. The last one goes
    // with the test object.
    std::unique_ptr<TRawTempDir> FDir;
    QString FSource, FTarget; // two folders of a fresh temporary folder, ending in "/"
};

// Gives each test and each data row empty folders, so no result depends on an earlier one. Both
// paths keep their final slash: a test appends a name directly, or uses chopped(1) to name the
// folder itself.
void tst_Copy_thread::init()
{
    FDir.reset(); // before the next one is made
    FDir = std::make_unique<TRawTempDir>();
    QVERIFY(FDir->isValid());
    FSource = FDir->filePath("src") + '/';
    FTarget = FDir->filePath("dst") + '/';
    QVERIFY(MakeFolder(FSource) && MakeFolder(FTarget));
}

void tst_Copy_thread::emptyListDoesNothing_data()
{
    QTest::addColumn<int>("Kind");
    QTest::newRow("copy") << int(ckCopy);
    QTest::newRow("move") << int(ckMove);
    QTest::newRow("delete") << int(ckDelete);
}

void tst_Copy_thread::emptyListDoesNothing()
{
    QFETCH(int, Kind);
    TJobRunner Runner;
    // With the answer set to no, the delete row must still go through csDeleting to csDone like
    // the other two kinds.
    Runner.ConfirmDelete = false;
    const TRun &Run = Runner.Start(TCopyKind(Kind), {}, FTarget);
    // Each kind reports its own state between counting and the end.
    const int Pass = Kind == ckCopy ? csCopying : Kind == ckMove ? csMoving : csDeleting;
    QCOMPARE(Run.States, QList<int>({csCounting, Pass, csDone}));
    QCOMPARE(Run.TotalFiles, 0);
    QCOMPARE(Run.Errors, QStringList());
    QCOMPARE(Names(FTarget), QStringList());
}

// Names that are not UTF-8 or hold a line break, a link, nested folders, dates and rights.
void tst_Copy_thread::copiesTreeExactly()
{
    // The byte e9 followed by a line break is not valid UTF-8. The name has to come through
    // DecodeFileName and EncodeFileName as the same bytes, or the copy would get another name.
    const QString Odd = DecodeFileName("caf\xe9\nname");
    const QString Twin = DecodeFileName("caf\xc3\xa9\nname"); // the UTF-8 spelling: another file
    // Hides the archive fixture of the same name within this function.
    const QString Tree = FSource + "tree/";
    QVERIFY(MakeFolder(Tree) && MakeFolder(Tree + Odd));
    QVERIFY(WriteRaw(Tree + Odd + '/' + Odd, "latin-1"));
    QVERIFY(WriteRaw(Tree + Odd + '/' + Twin, "utf-8"));
    // 5242897 bytes, which is 645 blocks of 8124 and 2917 bytes over, so the copy has to deal with
    // a short last block. The file after it covers the opposite case, with nothing over.
    const QByteArray Big = RandomData(5 * 1024 * 1024 + 17);
    QVERIFY(WriteRaw(Tree + "big.bin", Big));
    QVERIFY(WriteRaw(Tree + "block.bin", QByteArray(8124, 'b'))); // exactly one block of the setting
    // From src/tree the link leads to a name that this test does not create. A copy that followed
    // it would find nothing; a copy of the link itself carries the text over unchanged.
    QVERIFY(symlink("../../outside", EncodeFileName(Tree + "link").constData()) == 0);
    QVERIFY(chmod(EncodeFileName(Tree + "big.bin").constData(), 0751) == 0);
    // The first pair is the access time, the second the modification time. The nanoseconds show
    // whether more than whole seconds is kept. The times are set after the data is written, since
    // writing would move them again.
    const timespec Old[2] = {{1000000000, 0}, {1000000000, 123456789}};
    QVERIFY(utimensat(AT_FDCWD, EncodeFileName(Tree + "big.bin").constData(), Old, 0) == 0);

    TJobRunner Runner;
    // The checks of rights and dates below depend on this setting.
    Runner.Setup = [](TFileCopyThread *Job) { Job->ApplySourceAttr = true; };
    const TRun &Run = Runner.Start(ckCopy, {Tree.chopped(1)}, FTarget.chopped(1));
    QCOMPARE(Run.Errors, QStringList());
    // Two files with odd names, big.bin, block.bin and the link make five; the folders are not
    // counted.
    QCOMPARE(Run.TotalFiles, 5);
    // The 7 and 5 are the lengths of "latin-1" and "utf-8", which gives 5251033 in total. The link
    // counts as a file but adds no bytes.
    QCOMPARE(Run.TotalSize, Big.size() + 8124 + 7 + 5);
    QCOMPARE(Run.FilesDone, 5);
    QCOMPARE(Run.DoneSize, Run.TotalSize);
    const QString Copy = FTarget + "tree/";
    QCOMPARE(Names(Copy), QStringList({"big.bin", "block.bin", Odd, "link"}));
    // Sorted here because the order of the two names depends on how DecodeFileName spells the byte
    // that is not UTF-8.
    QStringList Both{Odd, Twin};
    Both.sort();
    QCOMPARE(Names(Copy + Odd), Both);
    QCOMPARE(ReadRaw(Copy + Odd + '/' + Odd), QByteArray("latin-1"));
    QCOMPARE(ReadRaw(Copy + Odd + '/' + Twin), QByteArray("utf-8"));
    QVERIFY(ReadRaw(Copy + "big.bin") == Big);
    QCOMPARE(ReadRaw(Copy + "block.bin"), QByteArray(8124, 'b'));
    char Link[64] = {};
    // readlink does not end the text with a zero. The array starts zeroed and one byte is held
    // back, so the QByteArray made from it stops in the right place. The 13 is the length of
    // "../../outside".
    QCOMPARE(readlink(EncodeFileName(Copy + "link").constData(), Link, sizeof Link - 1), 13);
    QCOMPARE(QByteArray(Link), QByteArray("../../outside"));
    struct stat St {};
    QVERIFY(stat(EncodeFileName(Copy + "big.bin").constData(), &St) == 0);
    // The mask leaves out the file type, which st_mode holds in its higher bits.
    QCOMPARE(St.st_mode & 07777, mode_t(0751));
    QCOMPARE(St.st_mtim.tv_sec, time_t(1000000000));
    QCOMPARE(St.st_mtim.tv_nsec, 123456789L);
    // The source is untouched.
    QCOMPARE(Names(Tree), QStringList({"big.bin", "block.bin", Odd, "link"}));
}

// Many small files: the per-file events share few hand-overs, and the last one, before the end,
// names the file done last with every file counted.
void tst_Copy_thread::fileEventsAreCoalesced()
{
    const QString Tree = FSource + "many/";
    QVERIFY(MakeFolder(Tree));
    const int Files = 2000;
    for (int I = 0; I < Files; ++I)
        QVERIFY(WriteRaw(Tree + QString::asprintf("f%04d", I), "x"));
    TJobRunner Runner;
    QStringList Done;
    qint64 DoneAtLast = 0;
    int HandOvers = 0;
    // Setup replaces the recording OnCopyStateChanged, so Run.States stays empty in this test.
    Runner.Setup = [&](TFileCopyThread *Job) {
        Job->OnFileDone = [&](TFileCopyThread *Sender, const QString &File) {
            Done << File;
            // Read at the moment of the event and overwritten each time, so it ends up as the
            // count that came with the last event.
            DoneAtLast = Sender->FilesDone;
        };
        Job->OnCurrentFileChanged = [&](TFileCopyThread *, const QString &) { ++HandOvers; };
        Job->OnCopyStateChanged = [&](TFileCopyThread *, int State) {
            // If the last file event came after csDone, DoneAtLast would still be short of 2000
            // here.
            if (State == csDone)
                QCOMPARE(DoneAtLast, Files); // reported before the end
        };
    };
    const TRun &Run = Runner.Start(ckCopy, {Tree.chopped(1)}, FTarget.chopped(1));
    QCOMPARE(Run.FilesDone, Files);
    QVERIFY(!Done.isEmpty());
    // For 2000 files, fewer than 1000 events of each sort are accepted. The bound is loose because
    // how many files share an event depends on timing.
    QVERIFY2(Done.size() < Files / 2 && HandOvers < Files / 2, qPrintable(QString::number(Done.size())));
    // The copy goes in the folder's own order.
    QByteArray Last;
    // Reads the folder unsorted to learn which name comes last. The test's own names begin with
    // "f", so skipping a leading dot drops just "." and "..".
    DIR *Dir = opendir(EncodeFileName(Tree).constData());
    while (const dirent *Ent = Dir ? readdir(Dir) : nullptr)
        if (Ent->d_name[0] != '.')
            Last = Ent->d_name;
    closedir(Dir);
    // The event names the source path, not the path of the copy.
    QCOMPARE(Done.last(), Tree + DecodeFileName(Last));
}

// /dev/shm is another file system: every file is copied, then its source deleted.
void tst_Copy_thread::movesTreeAcrossFileSystems()
{
    const TRawTempDir Shm("/dev/shm/ov-copy-XXXXXX");
    if (!Shm.isValid())
        QSKIP("/dev/shm is needed as a second file system");
    // The byte ff does not occur in UTF-8, so this name too must be carried as raw bytes from one
    // file system to the other.
    const QString Odd = DecodeFileName("a\xff\nb");
    const QString Tree = FSource + "tree/";
    QVERIFY(MakeFolder(Tree) && MakeFolder(Tree + "sub"));
    QVERIFY(WriteRaw(Tree + "sub/" + Odd, "odd"));
    QVERIFY(WriteRaw(Tree + "one", "1"));
    QVERIFY(WriteRaw(FSource + "single", "s"));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckMove, {Tree.chopped(1), FSource + "single"}, Shm.path());
    QCOMPARE(Run.Errors, QStringList());
    // Empty means that the folders tree and sub are gone as well, not just the files in them.
    QCOMPARE(Names(FSource), QStringList());
    QCOMPARE(ReadRaw(Shm.path() + "/tree/sub/" + Odd), QByteArray("odd"));
    QCOMPARE(ReadRaw(Shm.path() + "/tree/one"), QByteArray("1"));
    QCOMPARE(ReadRaw(Shm.path() + "/single"), QByteArray("s"));
}

// The fault table: a source is never opened for writing through any other name of itself, and
// a folder never goes into itself; the source stays as it was.
void tst_Copy_thread::sameFileIsRefused_data()
{
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QString>("Case");
    // Two kinds with seven cases each make fourteen rows. The case text is also what the test
    // compares to build its paths, so a renamed case has to be changed in both places.
    for (const int Kind : {int(ckCopy), int(ckMove)}) {
        const char *K = Kind == ckCopy ? "copy" : "move";
        for (const char *Case : {"file into its own folder", "file through a folder link", "file onto its hard link",
                 "folder into itself", "folder below itself", "folder into its parent", "folder through a link"})
            QTest::newRow(qPrintable(QString("%1 %2").arg(K, Case))) << Kind << QString(Case);
    }
}

void tst_Copy_thread::sameFileIsRefused()
{
    QFETCH(int, Kind);
    QFETCH(QString, Case);
    const QByteArray Data = RandomData(100000);
    QVERIFY(WriteRaw(FSource + "f", Data));
    QVERIFY(MakeFolder(FSource + "folder") && MakeFolder(FSource + "folder/below"));
    QVERIFY(WriteRaw(FSource + "folder/inner", Data));
    // From here dst/via is a second way into the source folder, which a comparison of path texts
    // would not notice.
    QVERIFY(symlink(EncodeFileName(FSource).constData(), EncodeFileName(FTarget + "via").constData()) == 0);
    // The defaults already are the case "file into its own folder". "folder into its parent"
    // changes just Line further down and keeps FSource as the target.
    QString Line = FSource + "f", Target = FSource;
    if (Case == "file through a folder link")
        Target = FTarget + "via";
    if (Case == "file onto its hard link") {
        // Both names belong to one inode. The paths share no link, so opening dst/f for writing
        // would cut off src/f.
        QVERIFY(link(EncodeFileName(FSource + "f").constData(), EncodeFileName(FTarget + "f").constData()) == 0);
        Target = FTarget;
    }
    if (Case.startsWith("folder"))
        Line = FSource + "folder";
    if (Case == "folder into itself")
        Target = FSource + "folder";
    if (Case == "folder below itself")
        Target = FSource + "folder/below/new";
    if (Case == "folder through a link")
        Target = FTarget + "via/folder/below";

    TJobRunner Runner;
    Runner.Answers = {omEveryFile}; // even a user who says "overwrite" loses nothing
    const TRun &Run = Runner.Start(TCopyKind(Kind), {Line}, Target);
    // One error and no question: the refusal comes before the overwrite dialog, so no answer can
    // get past it.
    QCOMPARE(Run.Errors.size(), 1);
    QVERIFY2(Run.Errors[0].contains("same file") || Run.Errors[0].contains("lies inside it"), qPrintable(Run.Errors[0]));
    QCOMPARE(Run.Questions.size(), 0);
    QCOMPARE(ReadRaw(FSource + "f"), Data);
    QCOMPARE(ReadRaw(FSource + "folder/inner"), Data);
    QCOMPARE(Names(FSource), QStringList({"f", "folder"}));
    QCOMPARE(Names(FSource + "folder"), QStringList({"below", "inner"}));
    QCOMPARE(Names(FSource + "folder/below"), QStringList());
}

// Copies of a and b onto existing a and b, the dialog answering in turn.
void tst_Copy_thread::clashFollowsTheOverwriteAnswer_data()
{
    QTest::addColumn<QList<int>>("Answers");
    QTest::addColumn<int>("Questions");
    QTest::addColumn<QByteArray>("A");
    QTest::addColumn<QByteArray>("B");
    QTest::addColumn<int>("ModeAfter");
    // Here a is asked and replaced, then b is asked again and kept, so two questions are counted.
    // The last answer, omNotThisFile, is the mode that remains.
    QTest::newRow("this file, then not this file")
        << QList<int>{omThisFile, omNotThisFile} << 2 << QByteArray("new a") << QByteArray("old b") << int(omNotThisFile);
    QTest::newRow("every file: asked once") << QList<int>{omEveryFile} << 1 << QByteArray("new a")
                                            << QByteArray("new b") << int(omEveryFile);
    QTest::newRow("no file: asked once") << QList<int>{omNotEveryFile} << 1 << QByteArray("old a")
                                         << QByteArray("old b") << int(omNotEveryFile);
    // The existing b is newer than the incoming one; a is older.
    QTest::newRow("only older files: remembered") << QList<int>{omOlder} << 1 << QByteArray("new a")
                                                  << QByteArray("old b") << int(omOlder);
    QTest::newRow("cancel: nothing more is copied") << QList<int>{omCancel} << 1 << QByteArray("old a")
                                                     << QByteArray("old b") << int(omCancel);
}

void tst_Copy_thread::clashFollowsTheOverwriteAnswer()
{
    QFETCH(QList<int>, Answers);
    // Three times that put the sources in the middle. The existing a, at 1000, is older than the
    // incoming one at 2000, and the existing b, at 3000, is newer, so "only older files" replaces
    // a and keeps b.
    const timespec Old[2] = {{1000, 0}, {1000, 0}}, Middle[2] = {{2000, 0}, {2000, 0}}, New[2] = {{3000, 0}, {3000, 0}};
    for (const char *Name : {"a", "b"}) {
        QVERIFY(WriteRaw(FSource + Name, QByteArray("new ") + Name));
        QVERIFY(WriteRaw(FTarget + Name, QByteArray("old ") + Name));
        QVERIFY(utimensat(AT_FDCWD, EncodeFileName(FSource + Name).constData(), Middle, 0) == 0);
    }
    QVERIFY(utimensat(AT_FDCWD, EncodeFileName(FTarget + "a").constData(), Old, 0) == 0);
    QVERIFY(utimensat(AT_FDCWD, EncodeFileName(FTarget + "b").constData(), New, 0) == 0);
    // This file has no namesake in the target. It shows whether the job goes on after the clashes,
    // which it must do for all answers but cancel.
    QVERIFY(WriteRaw(FSource + "c", "new c"));
    TJobRunner Runner;
    Runner.Answers = Answers;
    const TRun &Run = Runner.Start(ckCopy, {FSource + "a", FSource + "b", FSource + "c"}, FTarget);
    // QTEST compares with the named column of the current row, so those columns need no QFETCH.
    QTEST(int(Run.Questions.size()), "Questions");
    QCOMPARE(Run.Questions[0].ExistingPath, FTarget + "a");
    QCOMPARE(Run.Questions[0].SourcePath, FSource + "a");
    // For a plain file the question carries no source size, just -1. An entry from an archive does
    // carry one, as extractionClashFollowsTheAnswer checks.
    QCOMPARE(Run.Questions[0].SourceSize, -1);
    QTEST(ReadRaw(FTarget + "a"), "A");
    QTEST(ReadRaw(FTarget + "b"), "B");
    QTEST(Run.OverwriteMode, "ModeAfter");
    QCOMPARE(ReadRaw(FTarget + "c"), Run.OverwriteMode == omCancel ? QByteArray("<missing>") : QByteArray("new c"));
    // No temporary file is left behind.
    QCOMPARE(Names(FTarget), Run.OverwriteMode == omCancel ? QStringList({"a", "b"}) : QStringList({"a", "b", "c"}));
    QCOMPARE(Run.Errors, QStringList());
}

// A move inside one file system onto an existing name asks; only "overwrite" replaces.
void tst_Copy_thread::renameNeverReplacesUnasked_data()
{
    QTest::addColumn<int>("Answer");
    QTest::addColumn<QByteArray>("Target");
    QTest::addColumn<bool>("SourceKept");
    QTest::newRow("keep") << int(omNotThisFile) << QByteArray("old") << true;
    QTest::newRow("overwrite") << int(omThisFile) << QByteArray("new") << false;
}

void tst_Copy_thread::renameNeverReplacesUnasked()
{
    QFETCH(int, Answer);
    QVERIFY(WriteRaw(FSource + "f", "new"));
    QVERIFY(WriteRaw(FTarget + "f", "old"));
    TJobRunner Runner;
    Runner.Answers = {Answer};
    // Both folders lie in the same temporary folder, so the move needs no copying of data and
    // could replace the target in one step. The question has to come before that.
    const TRun &Run = Runner.Start(ckMove, {FSource + "f"}, FTarget);
    QCOMPARE(Run.Questions.size(), 1);
    QTEST(ReadRaw(FTarget + "f"), "Target");
    QTEST(Exists(FSource + "f"), "SourceKept");
    QCOMPARE(Run.Errors, QStringList());
}

void tst_Copy_thread::fullDiskKeepsTheOldTarget()
{
    const TSmallDisk Disk(FDir->filePath("small"), "1m");
    if (!Disk.Mounted)
        QSKIP("mounting a test tmpfs is not permitted here");
    // The 300 KiB file fits on the 1 MiB disk; the 2 MiB one would not fit even if the old file
    // were removed first. The write is therefore sure to fail after the user agreed to overwrite.
    const QByteArray Old = RandomData(300 * 1024);
    QVERIFY(WriteRaw(Disk.Path + "/f", Old));
    QVERIFY(WriteRaw(FSource + "f", RandomData(2 * 1024 * 1024)));
    TJobRunner Runner;
    Runner.Answers = {omThisFile};
    const TRun &Run = Runner.Start(ckCopy, {FSource + "f"}, Disk.Path);
    QCOMPARE(Run.Questions.size(), 1);
    QVERIFY(!Run.Errors.isEmpty());
    QVERIFY(Run.Errors[0].startsWith("Could not write data to"));
    QVERIFY(ReadRaw(Disk.Path + "/f") == Old);
    // The partial new file must be gone too, under whatever name it was written.
    QCOMPARE(Names(Disk.Path), QStringList({"f"}));
}

// A move onto a small file system: what fits is moved, what does not stays in the source.
void tst_Copy_thread::moveFailingMidwayKeepsUncopiedSources()
{
    const TSmallDisk Disk(FDir->filePath("small"), "1m");
    if (!Disk.Mounted)
        QSKIP("mounting a test tmpfs is not permitted here");
    const QString Tree = FSource + "tree/";
    QVERIFY(MakeFolder(Tree) && MakeFolder(Tree + "sub"));
    QMap<QString, QByteArray> Files;
    // Four files of 400 KiB need 1600 KiB, while the disk has 1024. Two fit with 800, and a third
    // would need 1200.
    for (const char *Name : {"a", "b", "sub/c", "sub/d"})
        Files[Name] = RandomData(400 * 1024);
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
        QVERIFY(WriteRaw(Tree + It.key(), It.value()));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckMove, {Tree.chopped(1)}, Disk.Path);
    QVERIFY(!Run.Errors.isEmpty());
    int Moved = 0;
    for (auto It = Files.cbegin(); It != Files.cend(); ++It) {
        const bool Kept = Exists(Tree + It.key());
        // For a file that did not arrive, ReadRaw gives "<missing>", which differs from the
        // content. A partly written file differs as well, so neither counts as arrived.
        const bool Arrived = ReadRaw(Disk.Path + "/tree/" + It.key()) == It.value();
        QVERIFY2(Kept != Arrived, qPrintable(It.key())); // never lost, never both
        if (Kept)
            QCOMPARE(ReadRaw(Tree + It.key()), It.value());
        Moved += Arrived;
    }
    // At least one file must have moved and at least one must have stayed, or the failure did not
    // come midway.
    QVERIFY(Moved >= 1 && Moved < 4);
}

// Root reads everything, so the test runs itself as an unprivileged user.
void tst_Copy_thread::unreadableSourcesAreReportedAndKept()
{
    // The first run as root just starts the test again and returns. The checks below are carried
    // out in the run without privileges.
    if (!RunsUnprivileged()) {
        OV_RERUN_UNPRIVILEGED(tst_Copy_thread, unreadableSourcesAreReportedAndKept);
        return;
    }
    // The target is another file system, so the files are read, not renamed.
    const TRawTempDir Own, Shm("/dev/shm/ov-copy-XXXXXX");
    if (!Shm.isValid())
        QSKIP("/dev/shm is needed as a second file system");
    const QString Tree = Own.filePath("tree/"), Target = Shm.filePath("target/");
    QVERIFY(MakeFolder(Tree) && MakeFolder(Target) && MakeFolder(Tree + "locked"));
    QVERIFY(WriteRaw(Tree + "locked/inside", "inside"));
    QVERIFY(WriteRaw(Tree + "secret", "secret"));
    QVERIFY(WriteRaw(Tree + "plain", "plain"));
    // The rights go last, because nothing could be written into the folder once they are gone.
    QVERIFY(chmod(EncodeFileName(Tree + "locked").constData(), 0) == 0);
    QVERIFY(chmod(EncodeFileName(Tree + "secret").constData(), 0) == 0);
    // Gives the rights back at the end of the scope, also when a check returns early. It was
    // declared after Own and so runs before Own is removed; without it rm could not empty the
    // folder.
    const auto Restore = qScopeGuard([&] { chmod(EncodeFileName(Tree + "locked").constData(), 0700); });
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckMove, {Tree.chopped(1)}, Target);
    // One error for the locked folder and one for the secret file. The file inside the folder is
    // not reported separately, as its name is not seen.
    QCOMPARE(Run.Errors.size(), 2);
    QVERIFY(Run.Errors.filter("Could not read the folder").size() == 1);
    QVERIFY(Run.Errors.filter("Could not open").size() == 1);
    // Only the readable file moved; the rest, and the folders holding it, stay.
    QCOMPARE(Names(Tree), QStringList({"locked", "secret"}));
    QCOMPARE(ReadRaw(Target + "tree/plain"), QByteArray("plain"));
    QVERIFY(!Exists(Target + "tree/secret"));
    // Needed before the next check, which has to enter the folder. The guard above runs later and
    // does no harm.
    QVERIFY(chmod(EncodeFileName(Tree + "locked").constData(), 0700) == 0);
    QCOMPARE(ReadRaw(Tree + "locked/inside"), QByteArray("inside"));
}

// A link to a folder outside the deleted tree is removed as a link; what it points to stays.
void tst_Copy_thread::deleteStopsAtLinks()
{
    const QString Outside = FDir->filePath("outside/");
    QVERIFY(MakeFolder(Outside) && WriteRaw(Outside + "keep", "keep"));
    const QString Tree = FSource + "tree/";
    QVERIFY(MakeFolder(Tree) && MakeFolder(Tree + "sub"));
    QVERIFY(symlink(EncodeFileName(Outside).constData(), EncodeFileName(Tree + "sub/link").constData()) == 0);
    // This link is given in the list itself, while the one above is met inside the tree. Both ways
    // have to remove just the link.
    QVERIFY(symlink(EncodeFileName(Outside + "keep").constData(), EncodeFileName(FSource + "filelink").constData()) == 0);
    QVERIFY(WriteRaw(Tree + "sub/" + DecodeFileName("x\x80\ny"), "x"));
    TJobRunner Runner;
    Runner.Setup = [](TFileCopyThread *Job) { Job->AskBeforeDelete = false; };
    const TRun &Run = Runner.Start(ckDelete, {Tree.chopped(1), FSource + "filelink"});
    QCOMPARE(Run.Errors, QStringList());
    QCOMPARE(Names(FSource), QStringList());
    QCOMPARE(Names(Outside), QStringList({"keep"}));
    QCOMPARE(ReadRaw(Outside + "keep"), QByteArray("keep"));
    // The two links and the file with the odd name. The folders tree and sub are removed but not
    // counted.
    QCOMPARE(Run.FilesDone, 3);
}

void tst_Copy_thread::deleteAsksFirst_data()
{
    QTest::addColumn<int>("Count");
    QTest::addColumn<bool>("Yes");
    QTest::addColumn<bool>("Listed");
    // Four and five stand on either side of the limit up to which the question lists the names.
    QTest::newRow("four files: listed") << 4 << true << true;
    QTest::newRow("five files: counted only") << 5 << true << false;
    QTest::newRow("no: nothing deleted") << 2 << false << true;
}

void tst_Copy_thread::deleteAsksFirst()
{
    QFETCH(int, Count);
    QFETCH(bool, Yes);
    QFETCH(bool, Listed);
    QStringList List;
    for (int I = 0; I < Count; ++I) {
        List << FSource + QString("file%1").arg(I);
        QVERIFY(WriteRaw(List.last(), "x"));
    }
    TJobRunner Runner;
    Runner.ConfirmDelete = Yes;
    const TRun &Run = Runner.Start(ckDelete, List);
    QCOMPARE(Run.Confirmations.size(), 1);
    QVERIFY(Run.Confirmations[0].startsWith(QString("Do you want to delete these %1 file(s)?\n").arg(Count)));
    // The name stands alone on its line, without its folder. The line breaks in the pattern keep a
    // path that ends in file0 from matching.
    QCOMPARE(Run.Confirmations[0].contains("\nfile0\n"), Listed);
    QCOMPARE(Names(FSource).size(), Yes ? 0 : Count);
    // A refused delete still ends with csDone, so whoever waits for that state is not left
    // waiting.
    QCOMPARE(Run.States.last(), int(csDone));
}

// A name holding a line break is one line of the question, never two names.
void tst_Copy_thread::deleteQuestionShowsEachNameOnOneLine()
{
    const QStringList List{FSource + "two\nlines", FSource + "plain"};
    for (const QString &Path : List)
        QVERIFY(WriteRaw(Path, "x"));
    TJobRunner Runner;
    Runner.ConfirmDelete = false;
    const TRun &Run = Runner.Start(ckDelete, List);
    QCOMPARE(Run.Confirmations.size(), 1);
    // The line break in the name is shown as a backslash and an "n". endsWith also fixes the
    // order, which is that of the list, and that nothing follows the last name.
    QVERIFY2(Run.Confirmations[0].endsWith("\n\ntwo\\nlines\nplain\n"), qPrintable(Run.Confirmations[0]));
    QCOMPARE(Names(FSource).size(), 2);
}

// Paused before it starts, the worker waits at its gate and touches nothing; resumed, it
// finishes.
void tst_Copy_thread::pauseHoldsTheWorker()
{
    QVERIFY(WriteRaw(FSource + "f", "data"));
    TJobRunner Runner;
    TFileCopyThread *Job = Runner.Create(ckCopy, {FSource + "f"}, FTarget);
    // Set before Start, so the worker cannot get past its gate before the pause is seen.
    Job->SetPaused(true);
    Job->Start();
    QTRY_VERIFY(Job->Parked());
    // Time for a worker that did not really stop to create the file, which the next line would
    // find.
    QTest::qWait(100);
    QVERIFY(!Exists(FTarget + "f"));
    // Here the job is already started, so Wait gets a function that resumes it.
    QVERIFY(Runner.Wait(Job, [&] { Job->SetPaused(false); }));
    QCOMPARE(ReadRaw(FTarget + "f"), QByteArray("data"));
    QCOMPARE(Runner.Run.States.last(), int(csDone));
}

// Paused in the middle of a file that replaces another, then cancelled: the position holds
// while paused, the old file stays, the partial one goes, and no later file is touched.
void tst_Copy_thread::cancelMidFileKeepsTheOldTarget()
{
    // Big enough that the first progress report comes long before the file is complete, so the
    // pause falls in the middle of it.
    const qint64 Size = 256 * 1024 * 1024;
    QVERIFY(WriteRaw(FSource + "big", RandomData(Size)));
    QVERIFY(WriteRaw(FSource + "later", "later"));
    QVERIFY(WriteRaw(FTarget + "big", "old"));
    TJobRunner Runner;
    Runner.Answers = {omEveryFile};
    TFileCopyThread *Job = Runner.Create(ckCopy, {FSource + "big", FSource + "later"}, FTarget);
    // Pauses at the first progress report. Without it the test would have to hit the middle of the
    // file by timing.
    Job->OnCopyProgress = [](TFileCopyThread *Sender, const QString &, const QString &, qint64, qint64) {
        Sender->SetPaused(true);
    };
    Job->Start();
    QTRY_VERIFY(Job->Parked());
    const qint64 Position = Job->CurrentPos;
    QVERIFY(Position > 0 && Position < Size);
    QTest::qWait(100);
    QCOMPARE(Job->CurrentPos.load(), Position);
    // Remembered to show that the stopped job adds no state, not even csDone.
    const int StatesBefore = Runner.Run.States.size();
    QVERIFY(Runner.Wait(Job, [&] {
        Job->Detach();
        // The stop has to be set while the worker is still parked. If the pause were lifted first,
        // the worker could copy on, finish the file and replace the old one.
        Job->Terminate();
        Job->SetPaused(false);
    }));
    QCOMPARE(ReadRaw(FTarget + "big"), QByteArray("old"));
    // Neither a partial file nor "later" is there.
    QCOMPARE(Names(FTarget), QStringList({"big"}));
    QCOMPARE(Runner.Run.States.size(), StatesBefore); // no event after the stop, no "done"
}

void tst_Copy_thread::silentDeleteRemovesTree()
{
    QVERIFY(MakeFolder(FSource + "a") && WriteRaw(FSource + "a/f", "f"));
    TJobRunner Runner;
    // This job does not come from Create, so none of the runner's callbacks are attached and
    // nobody could answer a question. The whole source folder has to go all the same.
    QVERIFY(Runner.Wait(TFileCopyThread::NewSilentDelete({FSource.chopped(1)})));
    QVERIFY(!Exists(FSource));
    QCOMPARE(Runner.Run.Confirmations, QStringList());
}

// Makes a main function with a QCoreApplication, so no display is needed. The slots are found
// through the class declaration, so it does not matter that more test bodies follow below.
QTEST_GUILESS_MAIN(tst_Copy_thread)
#include "tst_Copy_thread.moc"

void tst_Copy_thread::extractsArchiveEntries_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Root");
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QStringList>("Written"); // path in the target, "=", content
    QTest::addColumn<int>("NotFound");        // entries reported as not found
    const QStringList Whole = {"a.txt", "docs/b.txt", "docs/sub/c.txt"};
    const QStringList WholeWritten = {"a.txt=top", "docs/b.txt=bee", "docs/sub/c.txt=sea"};
    QTest::newRow("zip, top") << int(ftZIP) << "" << Whole << WholeWritten << 0;
    QTest::newRow("7z, top") << int(ft7zip) << "" << Whole << WholeWritten << 0;
    // Root is cut from the front of each entry: "docs/b.txt" is written as "b.txt", and
    // "docs/sub/c.txt" as "sub/c.txt".
    QTest::newRow("zip, inside docs") << int(ftZIP) << "docs/" << QStringList{"docs/b.txt", "docs/sub/c.txt"}
                                      << QStringList{"b.txt=bee", "sub/c.txt=sea"} << 0;
    QTest::newRow("7z, inside docs/sub") << int(ft7zip) << "docs/sub/" << QStringList{"docs/sub/c.txt"}
                                         << QStringList{"c.txt=sea"} << 0;
    QTest::newRow("zip, other case is another entry") << int(ftZIP) << "" << QStringList{"A.TXT"} << QStringList{} << 1;
    // The missing entry comes first in the list, so the row also shows that the job goes on after
    // reporting it.
    QTest::newRow("zip, missing entry") << int(ftZIP) << "" << QStringList{"gone.txt", "a.txt"}
                                        << QStringList{"a.txt=top"} << 1;
    QTest::newRow("rar") << int(ftRAR) << "" << QStringList{"test.txt", "testdir/test.txt"}
                         << QStringList{"test.txt=test text document\\r\\n", "testdir/test.txt=test text document\\r\\n"} << 0;
}

// Entries land below the target at their paths below the window's folder; the counts follow.
void tst_Copy_thread::extractsArchiveEntries()
{
    QFETCH(int, Type);
    QFETCH(QString, Root);
    QFETCH(QStringList, Entries);
    QFETCH(QStringList, Written);
    QFETCH(int, NotFound);
    QString Archive = FDir->filePath(Type == ft7zip ? "t.7z" : "t.zip");
    // The RAR rows read a ready-made archive from the source tree, found through OV_SOURCE_DIR;
    // for the other types one is built from Tree.
    if (Type == ftRAR)
        Archive = qEnvironmentVariable("OV_SOURCE_DIR") + "/tests/archives/data/rar/rar.rar";
    else
        QVERIFY(MakeArchive(Archive, TFolderType(Type), Tree));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckCopy, ArchiveList(TFolderType(Type), Archive, Root, Entries), FTarget);
    QCOMPARE(Run.Errors.size(), NotFound);
    QCOMPARE(Run.TotalFiles, qint64(Entries.size()));
    // A missing entry is in the total but not among those done: with "gone.txt" and "a.txt" the
    // total is 2 and one is done.
    QCOMPARE(Run.FilesDone, qint64(Entries.size() - NotFound));
    QStringList Found;
    qint64 WrittenBytes = 0;
    QDirIterator It(FTarget, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        // Turns real line ends into the visible text that the Written column uses, so each file
        // becomes one string of the form path=content.
        Found << Path.mid(FTarget.size()) + "=" + QString::fromUtf8(ReadRaw(Path)).replace("\r\n", "\\r\\n");
        WrittenBytes += ReadRaw(Path).size();
    }
    // The iterator gives no fixed order. The Written column has to be in sorted order to match.
    Found.sort();
    QCOMPARE(Found, Written);
    // The sizes of the entries found are the job's total, and all of it is done.
    QCOMPARE(Run.TotalSize, WrittenBytes);
    QCOMPARE(Run.DoneSize, WrittenBytes);
    QVERIFY(!ArchiveBusy(Archive));
}

void tst_Copy_thread::emptyFoldersAreCreated_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Root");
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QString>("Folder"); // the empty folder the copy must create, below the target
    QTest::newRow("zip, top") << int(ftZIP) << "" << QStringList{"empty"} << "empty";
    // With "docs/" cut off, the folder is "sub/none", so its parent "sub" has to be created on the
    // way.
    QTest::newRow("zip, nested, inside docs") << int(ftZIP) << "docs/" << QStringList{"docs/sub/none"} << "sub/none";
    QTest::newRow("7z") << int(ft7zip) << "" << QStringList{"empty"} << "empty";
    QTest::newRow("rar") << int(ftRAR) << "" << QStringList{"testemptydir"} << "testemptydir";
}

// A folder entry in the list is created even when nothing is below it.
void tst_Copy_thread::emptyFoldersAreCreated()
{
    QFETCH(int, Type);
    QFETCH(QString, Root);
    QFETCH(QStringList, Entries);
    QFETCH(QString, Folder);
    QString Archive = FDir->filePath(Type == ft7zip ? "t.7z" : "t.zip");
    if (Type == ftRAR)
        Archive = qEnvironmentVariable("OV_SOURCE_DIR") + "/tests/archives/data/rar/rar.rar";
    else
        QVERIFY(MakeArchive(Archive, TFolderType(Type),
                            Tree + QList<TTestEntry>{{"empty/", "", 'd'}, {"docs/sub/none/", "", 'd'}}));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckCopy, ArchiveList(TFolderType(Type), Archive, Root, Entries), FTarget);
    QCOMPARE(Run.Errors, QStringList());
    QCOMPARE(Run.FilesDone, Run.TotalFiles);
    QVERIFY(QFileInfo(FTarget + Folder).isDir());
    // The folder must be empty as well as present, so nothing else may have been extracted into
    // it.
    QCOMPARE(QDir(FTarget + Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_Copy_thread::extractionClashFollowsTheAnswer_data()
{
    QTest::addColumn<int>("Answer");
    QTest::addColumn<QByteArray>("Content");
    QTest::newRow("overwrite") << int(omEveryFile) << QByteArray("top");
    QTest::newRow("keep") << int(omNotEveryFile) << QByteArray("mine");
}

// A clash with an existing file asks as for plain files, with the entry's size.
void tst_Copy_thread::extractionClashFollowsTheAnswer()
{
    QFETCH(int, Answer);
    QFETCH(QByteArray, Content);
    const QString Archive = FDir->filePath("t.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    QVERIFY(WriteRaw(FTarget + "a.txt", "mine"));
    TJobRunner Runner;
    Runner.Answers = {Answer};
    const TRun &Run = Runner.Start(ckCopy, ArchiveList(ftZIP, Archive, "", {"a.txt", "docs/b.txt"}), FTarget);
    // Just a.txt has a namesake in the target. docs/b.txt is extracted without a question,
    // whatever the answer was.
    QCOMPARE(Run.Questions.size(), 1);
    QCOMPARE(Run.Questions[0].ExistingPath, FTarget + "a.txt");
    // The length of "top", the entry in the archive. The existing "mine" has four bytes, so a
    // mix-up of the two would show.
    QCOMPARE(Run.Questions[0].SourceSize, qint64(3));
    QCOMPARE(ReadRaw(FTarget + "a.txt"), Content);
    QCOMPARE(ReadRaw(FTarget + "docs/b.txt"), QByteArray("bee"));
}

void tst_Copy_thread::hostileEntriesStayInTheTarget_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<QByteArray>("Link"); // a link entry "l" to this path first, or none
    QTest::addColumn<QByteArray>("Name");
    // The canary is the file "x" beside the target folder.
    for (const int Type : {int(ftZIP), int(ft7zip)}) {
        const QByteArray Kind = Type == ftZIP ? "zip: " : "7z: ";
        QTest::newRow(Kind + "../x") << Type << QByteArray() << QByteArray("../x");
        QTest::newRow(Kind + "a/../../x") << Type << QByteArray() << QByteArray("a/../../x");
        QTest::newRow(Kind + "absolute") << Type << QByteArray() << QByteArray("<abs>");
        QTest::newRow(Kind + "link, then below it") << Type << QByteArray("<dir>") << QByteArray("l/x");
    }
}

// An entry that would be written outside the target fails; the canary stays, the rest goes on.
void tst_Copy_thread::hostileEntriesStayInTheTarget()
{
    QFETCH(int, Type);
    QFETCH(QByteArray, Link);
    QFETCH(QByteArray, Name);
    const QString Canary = FDir->filePath("x");
    QVERIFY(WriteRaw(Canary, "canary"));
    const QByteArray Outside = QFile::encodeName(FDir->path());
    // The rows are set up before init makes the folder of the run, so they hold marks in place of
    // paths that are not known yet. The real folder is filled in here.
    Name.replace("<abs>", Outside + "/x");
    Link.replace("<dir>", Outside);
    QList<TTestEntry> Entries;
    QStringList Lines;
    if (!Link.isEmpty()) {
        // The link is packed and listed first, so that it could already be on disk when "l/x" is
        // written. Followed, it would lead straight to the canary.
        Entries << TTestEntry{"l", Link, 'l'};
        Lines << "l";
    }
    Entries << TTestEntry{Name, "evil"} << TTestEntry{"good.txt", "good"};
    const QString Archive = FDir->filePath(Type == ftZIP ? "h.zip" : "h.7z");
    QVERIFY(MakeArchive(Archive, TFolderType(Type), Entries));
    // The lines name the entries as the listing shows them.
    Lines << QString::fromUtf8(Name).remove(QRegularExpression("^/+")) << "good.txt";
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckCopy, ArchiveList(TFolderType(Type), Archive, "", Lines), FTarget);
    QCOMPARE(ReadRaw(Canary), QByteArray("canary"));
    QCOMPARE(ReadRaw(FTarget + "good.txt"), QByteArray("good"));
    QVERIFY2(!Run.Errors.isEmpty(), "the hostile entry is reported");
    // Looks at the last error, since in the link rows the link itself may be reported before the
    // entry below it.
    QVERIFY(Run.Errors.last().contains("outside the target folder"));
}

void tst_Copy_thread::addsToArchives_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<int>("Kind");
    for (const int Type : {int(ftZIP), int(ft7zip)})
        for (const int Kind : {int(ckCopy), int(ckMove)})
            QTest::newRow(QByteArray(Type == ftZIP ? "zip, " : "7z, ") + (Kind == ckCopy ? "copy" : "move")) << Type << Kind;
}

// Files and folders go below the target's folder at their relative paths; the archive is read
// back by libarchive, and a move deletes the sources once the archive is in place.
void tst_Copy_thread::addsToArchives()
{
    QFETCH(int, Type);
    QFETCH(int, Kind);
    const QString Archive = FDir->filePath(Type == ftZIP ? "t.zip" : "t.7z");
    QVERIFY(MakeArchive(Archive, TFolderType(Type), Tree));
    QVERIFY(WriteRaw(FSource + "f.txt", "eff"));
    QVERIFY(MakeFolder(FSource + "dir") && MakeFolder(FSource + "dir/sub"));
    QVERIFY(WriteRaw(FSource + "dir/g.txt", "gee"));
    QVERIFY(WriteRaw(FSource + "dir/sub/h.txt", "aitch"));
    TJobRunner Runner;
    // The target is a line prefix for the archive type, the path of the archive and a folder
    // inside it, ending in a slash.
    const QString Target = ArchiveLinePrefix(TFolderType(Type)) + Archive + "/docs/";
    const TRun &Run = Runner.Start(TCopyKind(Kind), {FSource + "f.txt", FSource + "dir"}, Target);
    QCOMPARE(Run.Errors, QStringList());
    // f.txt, g.txt and h.txt; the folders dir and sub become entries but are not counted.
    QCOMPARE(Run.FilesDone, qint64(3));
    // This local hides the helper function Names, which is why the check further down writes
    // ::Names.
    QStringList Names = ArchiveNames(Archive);
    for (QString &Name : Names)
        if (Name.endsWith('/'))
            Name.chop(1);
    for (const char *Expected : {"a.txt", "docs/b.txt", "docs/sub/c.txt", "docs/f.txt", "docs/dir", "docs/dir/g.txt",
                                    "docs/dir/sub", "docs/dir/sub/h.txt"})
        QVERIFY2(Names.contains(Expected), qPrintable(QString(Expected) + " in " + Names.join(", ")));
    QCOMPARE(ArchiveData(Archive, "docs/dir/sub/h.txt"), QByteArray("aitch"));
    QCOMPARE(ArchiveData(Archive, "docs/b.txt"), QByteArray("bee"));
    QCOMPARE(::Names(FSource), Kind == ckMove ? QStringList() : QStringList({"dir", "f.txt"}));
    QVERIFY(!ArchiveBusy(Archive));
}

void tst_Copy_thread::entryClashFollowsTheAnswer_data()
{
    QTest::addColumn<int>("Kind");
    QTest::addColumn<int>("Answer");
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<bool>("SourceKept");
    QTest::newRow("copy, overwrite") << int(ckCopy) << int(omEveryFile) << QByteArray("new") << true;
    QTest::newRow("copy, keep") << int(ckCopy) << int(omNotEveryFile) << QByteArray("bee") << true;
    QTest::newRow("move, overwrite") << int(ckMove) << int(omEveryFile) << QByteArray("new") << false;
    QTest::newRow("move, keep") << int(ckMove) << int(omNotEveryFile) << QByteArray("bee") << true;
}

// An entry of exactly the same name asks as a file would; a kept entry keeps its source.
void tst_Copy_thread::entryClashFollowsTheAnswer()
{
    QFETCH(int, Kind);
    QFETCH(int, Answer);
    QFETCH(QByteArray, Content);
    QFETCH(bool, SourceKept);
    const QString Archive = FDir->filePath("t.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    QVERIFY(WriteRaw(FSource + "b.txt", "new"));
    TJobRunner Runner;
    Runner.Answers = {Answer};
    const TRun &Run = Runner.Start(TCopyKind(Kind), {FSource + "b.txt"}, "ZIP://" + Archive + "/docs/");
    QCOMPARE(Run.Questions.size(), 1);
    QCOMPARE(Run.Questions[0].ExistingPath, Archive + "/docs/b.txt");
    QCOMPARE(Run.Questions[0].ExistingSize, qint64(3)); // the entry's own size, for the dialog
    QVERIFY(Run.Questions[0].ExistingDate.isValid());
    QCOMPARE(ArchiveData(Archive, "docs/b.txt"), Content);
    QCOMPARE(Exists(FSource + "b.txt"), SourceKept);
    // An overwrite has to replace the entry and not add a second one of the same name. The filter
    // ignores case so that another spelling would be counted too.
    QCOMPARE(ArchiveNames(Archive).filter("b.txt", Qt::CaseInsensitive).size(), 1);
}

// A read-only archive refuses the move with its text; the archive and the sources stay as they were.
void tst_Copy_thread::moveIntoReadOnlyArchiveKeepsSources()
{
    const QString Archive = FDir->filePath("t.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    // Root may write to such a file in spite of its rights, and the refusal is expected in that
    // case as well.
    QVERIFY(QFile::setPermissions(Archive, QFileDevice::ReadOwner));
    const QByteArray Before = ReadRaw(Archive);
    QVERIFY(WriteRaw(FSource + "f.txt", "eff"));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckMove, {FSource + "f.txt"}, "ZIP://" + Archive + "/");
    QCOMPARE(Run.Errors, QStringList({"Can not paste files into the target ZIP file. ZIP file is read only!"}));
    QCOMPARE(ReadRaw(FSource + "f.txt"), QByteArray("eff"));
    QVERIFY(ReadRaw(Archive) == Before);
}

// Moving the archive, or a folder that holds it, into the archive would delete it.
void tst_Copy_thread::moveOfTheArchiveIntoItselfIsRefused()
{
    const QString Archive = FSource + "t.zip";
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    const QByteArray Before = ReadRaw(Archive);
    TJobRunner Runner;
    // The first line is the archive itself, the second the folder that holds it. Each has to be
    // refused with an error of its own.
    const TRun &Run = Runner.Start(ckMove, {Archive, FDir->filePath("src")}, "ZIP://" + Archive + "/");
    QCOMPARE(Run.Errors.size(), 2);
    QVERIFY(ReadRaw(Archive) == Before);
}

void tst_Copy_thread::deletesZipEntries_data()
{
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QStringList>("Left");
    QTest::addColumn<int>("Errors");
    // "docs" takes its own entry "docs/" along with docs/b.txt and docs/sub/c.txt.
    QTest::newRow("a folder with its entry and everything below") << QStringList{"docs"} << QStringList{"a.txt"} << 0;
    // No entry is named "docs/sub/", so the folder exists just as the front part of
    // docs/sub/c.txt. Deleting it removes that file and leaves docs/ alone.
    QTest::newRow("a folder without an entry") << QStringList{"docs/sub"} << QStringList{"a.txt", "docs/", "docs/b.txt"} << 0;
    // "A.TXT" does not match "a.txt" and gives the one error; docs/b.txt from the same list is
    // still deleted.
    QTest::newRow("another case is another entry") << QStringList{"A.TXT", "docs/b.txt"}
                                                   << QStringList{"a.txt", "docs/", "docs/sub/c.txt"} << 1;
    QTest::newRow("a missing entry is reported") << QStringList{"gone.txt", "a.txt"}
                                                 << QStringList{"docs/", "docs/b.txt", "docs/sub/c.txt"} << 1;
}

// One change of the archive; the confirmation names the entries, not the header lines.
void tst_Copy_thread::deletesZipEntries()
{
    QFETCH(QStringList, Entries);
    QFETCH(QStringList, Left);
    QFETCH(int, Errors);
    const QString Archive = FDir->filePath("t.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    TJobRunner Runner;
    const TRun &Run = Runner.Start(ckDelete, ArchiveList(ftZIP, Archive, "", Entries));
    QCOMPARE(Run.Confirmations.size(), 1);
    // The number is that of the entries alone. Counting the two header lines of the list would
    // make it too high by two.
    QVERIFY(Run.Confirmations[0].contains(QString("these %1 file(s)").arg(Entries.size())));
    QVERIFY(!Run.Confirmations[0].contains("FROMFILE"));
    QVERIFY(Run.Confirmations[0].contains("deleted from the archive"));
    QVERIFY(!Run.Confirmations[0].contains("hard disc"));
    QCOMPARE(Run.Errors.size(), Errors);
    // Compared in the order of the archive, so the entries that are left must also keep their
    // places.
    QCOMPARE(ArchiveNames(Archive), Left);
    QVERIFY(!ArchiveBusy(Archive));
}

void tst_Copy_thread::busyArchiveRefusesSecondJob_data()
{
    QTest::addColumn<bool>("Stop");
    QTest::newRow("answered") << false;
    QTest::newRow("stopped") << true;
}

// While a job waits for an answer, it holds its archive: a second job on it is refused. The
// hold ends with the job, also when it was stopped.
void tst_Copy_thread::busyArchiveRefusesSecondJob()
{
    QFETCH(bool, Stop);
    const QString Archive = FDir->filePath("t.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    QVERIFY(WriteRaw(FTarget + "a.txt", "mine"));
    const QStringList List = ArchiveList(ftZIP, Archive, "", {"a.txt"});
    TJobRunner First;
    TJobRunner Second;
    bool BusyWhileAsked = false;
    TFileCopyThread *Job = First.Create(ckCopy, List, FTarget);
    // Replaces the callback that Create set, so First uses neither its Answers nor its list of
    // questions.
    Job->OnAskOverwrite = [&](const TOverwriteQuestion &) {
        BusyWhileAsked = ArchiveBusy(Archive);
        // Runs a complete second job, start to end, while the first still waits for this function
        // to return. That is the moment at which the archive must be held.
        Second.Start(ckDelete, List);
        if (Stop) {
            // Stops the first job from inside its own question. The answer is still returned
            // below, and the job must end and give up the archive all the same.
            Job->Detach();
            Job->Terminate();
        }
        return int(omEveryFile);
    };
    QVERIFY(First.Wait(Job));
    QVERIFY(BusyWhileAsked);
    QCOMPARE(Second.Run.Errors,
             QStringList({"You can not run any operation which uses ZIP while a ZIP copy process is running!"}));
    QCOMPARE(ArchiveNames(Archive).size(), Tree.size()); // the refused delete changed nothing
    QVERIFY(!ArchiveBusy(Archive));
    // Free again: a later job runs.
    TJobRunner Third;
    // The same list that was refused before now deletes a.txt, so the earlier refusal came from
    // the hold and not from the request.
    QCOMPARE(Third.Start(ckDelete, List).Errors, QStringList());
    QVERIFY(!ArchiveNames(Archive).contains("a.txt"));
}
