// The fault table of the copy engine: each function provokes one kind of fault for real on a
// file system the test makes (a full tmpfs, bind mounts, a FUSE file system, an exFAT image over
// FUSE, a killed child process) and compares the SHA-256 of every file involved, and of a canary
// outside, before and after: not a byte may be lost.

#include "../FaultMounts.h"
#include "JobWait.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "fileops/core/Copy_thread.h"
#include "platform/ProgramFolders.h"
#include "platform/RenameNoReplace.h"
#include "platform/TempJournal.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {


using THashes = QMap<QByteArray, QByteArray>;

QByteArray RandomData(qint64 Size, quint32 Seed)
{
    QByteArray Data(Size, Qt::Uninitialized);
    QRandomGenerator Random(Seed);
    Random.fillRange(reinterpret_cast<quint32 *>(Data.data()), Size / 4);
    return Data;
}

bool WriteFile(const QByteArray &Path, const QByteArray &Data, int Flags = O_TRUNC)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | Flags, 0644);
    if (Fd < 0)
        return false;
    const bool Written = write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    return close(Fd) == 0 && Written;
}

bool Exists(const QByteArray &Path)
{
    struct stat St {};
    return lstat(Path.constData(), &St) == 0;
}

struct stat StatOf(const QByteArray &Path)
{
    struct stat St {};
    lstat(Path.constData(), &St);
    return St;
}

// The file hashes of Before that none of the trees After holds any more.
QList<QByteArray> Lost(const THashes &Before, const QList<THashes> &After)
{
    QSet<QByteArray> Kept;
    for (const THashes &Tree : After)
        for (const QByteArray &Hash : Tree)
            Kept.insert(Hash);
    QList<QByteArray> Missing;
    for (auto It = Before.begin(); It != Before.end(); ++It)
        if (It.value() != "dir" && !Kept.contains(It.value()))
            Missing << It.key();
    return Missing;
}

THashes Merged(const QList<THashes> &Trees)
{
    THashes All;
    int Index = 0;
    for (const THashes &Tree : Trees) {
        for (auto It = Tree.begin(); It != Tree.end(); ++It)
            All.insert(QByteArray::number(Index) + ':' + It.key(), It.value());
        ++Index;
    }
    return All;
}

void UseDataFolder(const QString &Folder)
{
    TProgramFolders F;
    F.LogsFolder = Folder + "/Logs/";
    SetProgramFolders(F);
}

// A job whose events run on this thread; Errors gathers what the window would list.
struct TJob {
    TFileCopyThread *Job;
    QStringList Errors;

    TJob(TCopyKind Kind, const QStringList &List, const QString &Target, bool Ask = false)
        : Job(new TFileCopyThread(8124, Ask))
    {
        Job->Kind = Kind;
        Job->List = List;
        Job->Target = Target;
        Job->OnCopyError = [this](TFileCopyThread *, const QString &Text) { Errors << Text; };
    }
    // Pauses the job at its first block, so that a test can act in the middle of a file.
    void PauseAtFirstBlock()
    {
        Job->OnCopyProgress = [](TFileCopyThread *Sender, const QString &, const QString &, qint64, qint64) {
            Sender->SetPaused(true);
        };
    }
    bool Run(const std::function<void()> &Go = {}) { return WaitForJob(Job, Go); }
};

// Skips the calling _data() function when a tmpfs cannot be mounted here.
#define OV_SKIP_UNLESS_TMPFS()                                                                                         \
    do {                                                                                                               \
        const QTemporaryDir ProbeDir;                                                                                  \
        const TTestMount Probe = TTestMount::Tmpfs(ProbeDir.path() + "/probe", "1m");                                  \
        OV_SKIP_UNLESS_MOUNTED(Probe);                                                                                 \
    } while (false)

// Set in the child run of the kill test: the file it copies, its target and its data folder.
constexpr char ChildSource[] = "OV_FAULT_CHILD_SOURCE";
constexpr char ChildTarget[] = "OV_FAULT_CHILD_TARGET";
constexpr char ChildData[] = "OV_FAULT_CHILD_DATA";

// The data ranges of a file (SEEK_DATA, SEEK_HOLE) and the SHA-256 of their bytes: a sparse
// file's fingerprint, without hashing gigabytes of zeros.
QByteArray SparsePrint(const QByteArray &Path)
{
    const int Fd = open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return "missing";
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    QByteArray Ranges;
    QByteArray Block(1 << 20, Qt::Uninitialized);
    for (off_t Pos = 0;;) {
        const off_t Data = lseek(Fd, Pos, SEEK_DATA);
        if (Data < 0)
            break;
        const off_t Hole = lseek(Fd, Data, SEEK_HOLE);
        Ranges += QByteArray::number(qint64(Data)) + '-' + QByteArray::number(qint64(Hole)) + ' ';
        for (off_t At = Data; At < Hole;) {
            const ssize_t N = pread(Fd, Block.data(), size_t(std::min<off_t>(Block.size(), Hole - At)), At);
            if (N <= 0)
                break;
            Hash.addData(QByteArrayView(Block.constData(), N));
            At += N;
        }
        Pos = Hole;
    }
    struct stat St {};
    fstat(Fd, &St);
    close(Fd);
    return QByteArray::number(qint64(St.st_size)) + ' ' + Ranges + Hash.result().toHex();
}



bool MakeTree(const QByteArray &Root, const QList<QPair<QByteArray, QByteArray>> &Files)
{
    mkdir(Root.constData(), 0755);
    for (const auto &[Name, Data] : Files) {
        const QByteArray Path = Root + '/' + Name;
        for (qsizetype Slash = Path.indexOf('/', Root.size() + 1); Slash > 0; Slash = Path.indexOf('/', Slash + 1))
            mkdir(Path.left(Slash).constData(), 0755);
        if (!Data.isNull() && !WriteFile(Path, Data))
            return false;
    }
    return true;
}


// Runs one job to its end; a clash keeps the existing file. Returns the errors the window got.
QStringList RunJob(TCopyKind Kind, const QStringList &List, const QString &Target = {})
{
    auto *Job = new TFileCopyThread(8124, true);
    Job->Kind = Kind;
    Job->List = List;
    Job->Target = Target;
    Job->AskBeforeDelete = false;
    QStringList Errors;
    Job->OnCopyError = [&](TFileCopyThread *, const QString &Text) { Errors << Text; };
    Job->OnAskOverwrite = [](const TOverwriteQuestion &) { return int(omNotThisFile); };
    QEventLoop Loop;
    QObject::connect(Job, &QThread::finished, &Loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &Loop, &QEventLoop::quit);
    Job->Start();
    Loop.exec();
    QCoreApplication::processEvents();
    return Errors;
}

QString LogText()
{
    QCoreApplication::processEvents();
    return TLog::Instance()->Rows()->SaveText().simplified();
}

QString MountPointText(const QByteArray &Path)
{
    return ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Log_Error_MountPointLeft), {"%SOURCEFILENAME%"},
                               {DecodeFileName(Path)});
}

const QList<QPair<QByteArray, QByteArray>> Guarded = {
    {"kept.txt", "kept"}, {"sub/deeper.bin", QByteArray(70000, 'd')}, {"sub/empty", ""}};

} // namespace

class tst_FaultTable : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Copies and moves
    void fullDiskLeavesNoPartialFile_data();
    void fullDiskLeavesNoPartialFile();
    void stopMidCopyLeavesNoPartialFile_data();
    void stopMidCopyLeavesNoPartialFile();
    void killedCopyIsCleanedUpAtTheNextStart();
    void moveKeepsSourcesThatChanged_data();
    void moveKeepsSourcesThatChanged();
    void modesFollowCpAndMv_data();
    void modesFollowCpAndMv();
    void replacedFileKeepsOwnerAndLinks_data();
    void replacedFileKeepsOwnerAndLinks();
    void caseInsensitiveTargetKeepsBothFiles_data();
    void caseInsensitiveTargetKeepsBothFiles();
    void sparseFileStaysSparse_data();
    void sparseFileStaysSparse();

    // Walks
    void deleteLeavesMountRoots_data();
    void deleteLeavesMountRoots();
    void transferIntoBoundSubFolderIsRefused_data();
    void transferIntoBoundSubFolderIsRefused();
    void moveAndRenameOnFuse_data();
    void moveAndRenameOnFuse();
    void lineBreakNamesSurvive_data();
    void lineBreakNamesSurvive();

  private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FRoot;   // FDir's path as bytes
    QByteArray FSource; // "<root>/src/", made by init()
    THashes FCanary;    // "<root>/canary", checked after every row
};

void tst_FaultTable::initTestCase()
{
    TLog::Create(false);
    if (!qEnvironmentVariableIsSet(ChildSource))
        return;
    // The child of the kill test: copies one file, parks in the middle of it and waits to be
    // killed.
    UseDataFolder(qEnvironmentVariable(ChildData));
    TJob Copy(ckCopy, {qEnvironmentVariable(ChildSource)}, qEnvironmentVariable(ChildTarget));
    Copy.PauseAtFirstBlock();
    Copy.Job->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Copy.Job->Parked(), 30000);
    fputs("parked\n", stdout);
    fflush(stdout);
    QTest::qWait(120000);
    _exit(1);
}

void tst_FaultTable::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FRoot = EncodeFileName(FDir->path());
    FSource = FRoot + "/src/";
    QVERIFY(mkdir(FSource.constData(), 0755) == 0);
    UseDataFolder(FDir->path() + "/data");
    QVERIFY(MakeTree(FRoot + "/canary", {{"bird.txt", "tweet"}}));
    FCanary = TreeHashes(FRoot + "/canary");
}

void tst_FaultTable::cleanup()
{
    QCOMPARE(TreeHashes(FRoot + "/canary"), FCanary);
    FDir.reset();
}

// ---- copies and moves ----

// A full disk under a new file leaves nothing under its name and no temporary file; under a
// replacement, the old file byte for byte.
void tst_FaultTable::fullDiskLeavesNoPartialFile_data()
{
    OV_SKIP_UNLESS_TMPFS();
    QTest::addColumn<bool>("Replace");
    QTest::newRow("new file") << false;
    QTest::newRow("replacement") << true;
}

void tst_FaultTable::fullDiskLeavesNoPartialFile()
{
    QFETCH(bool, Replace);
    const TTestMount Full = TTestMount::Tmpfs(FDir->path() + "/full", "1m");
    OV_SKIP_UNLESS_MOUNTED(Full);
    const QByteArray Target = QFile::encodeName(Full.Path());
    QVERIFY(WriteFile(FSource + "big", RandomData(4 << 20, 1)));
    if (Replace)
        QVERIFY(WriteFile(Target + "/big", RandomData(64 << 10, 2)));
    const THashes Source = TreeHashes(FSource), Before = TreeHashes(Target);

    TJob Copy(ckCopy, {DecodeFileName(FSource + "big")}, Full.Path());
    QVERIFY(Copy.Run());
    QVERIFY(!Copy.Errors.isEmpty());
    QCOMPARE(TreeHashes(Target), Before); // nothing (or the old file) under the final name
    QCOMPARE(LeftTemporaryFiles(Target), QList<QByteArray>());
    QCOMPARE(TreeHashes(FSource), Source);
}

// Cancelled from the window (detached first) or stopped (as at exit), in the middle of a file:
// while it is written the final name holds nothing or the old file, and afterwards neither a
// partial file nor a temporary one is left.
void tst_FaultTable::stopMidCopyLeavesNoPartialFile_data()
{
    QTest::addColumn<bool>("Detach");
    QTest::addColumn<bool>("Replace");
    QTest::newRow("cancel, new file") << true << false;
    QTest::newRow("cancel, replacement") << true << true;
    QTest::newRow("stop, new file") << false << false;
    QTest::newRow("stop, replacement") << false << true;
}

void tst_FaultTable::stopMidCopyLeavesNoPartialFile()
{
    QFETCH(bool, Detach);
    QFETCH(bool, Replace);
    const qint64 Size = 128 << 20;
    const QByteArray Target = FRoot + "/dst";
    QVERIFY(mkdir(Target.constData(), 0755) == 0);
    QVERIFY(WriteFile(FSource + "big", RandomData(Size, 3)));
    if (Replace)
        QVERIFY(WriteFile(Target + "/big", "the old file"));
    const THashes Source = TreeHashes(FSource), Before = TreeHashes(Target);

    TJob Copy(ckCopy, {DecodeFileName(FSource + "big")}, DecodeFileName(Target));
    Copy.PauseAtFirstBlock();
    Copy.Job->Start();
    QTRY_VERIFY(Copy.Job->Parked());
    QVERIFY(Copy.Job->CurrentPos < Size);
    QCOMPARE(TreeHashes(Target).value("big"), Before.value("big"));
    QCOMPARE(LeftTemporaryFiles(Target).size(), 1);
    QVERIFY(Copy.Run([&] {
        if (Detach)
            Copy.Job->Detach();
        Copy.Job->Terminate();
        Copy.Job->SetPaused(false);
    }));
    QCOMPARE(TreeHashes(Target), Before);
    QCOMPARE(LeftTemporaryFiles(Target), QList<QByteArray>());
    QCOMPARE(TreeHashes(FSource), Source);
}

// A child process copies a file and is killed with SIGKILL in the middle of it: the final name
// stays free, and the clean-up of a later start removes exactly the journalled temporary file,
// not a file of the same prefix that no journal lists.
void tst_FaultTable::killedCopyIsCleanedUpAtTheNextStart()
{
    const QByteArray Target = FRoot + "/dst";
    QVERIFY(mkdir(Target.constData(), 0755) == 0);
    QVERIFY(WriteFile(FSource + "big", RandomData(128 << 20, 4)));
    const THashes Source = TreeHashes(FSource);

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(ChildSource, DecodeFileName(FSource + "big"));
    Environment.insert(ChildTarget, DecodeFileName(Target));
    Environment.insert(ChildData, FDir->path() + "/data");
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {"killedCopyIsCleanedUpAtTheNextStart"});
    QVERIFY(Child.waitForStarted());
    QByteArray Output;
    while (!Output.contains("parked\n") && Child.waitForReadyRead(30000))
        Output += Child.readAllStandardOutput();
    QVERIFY2(Output.contains("parked\n"), Output.constData());
    QCOMPARE(kill(pid_t(Child.processId()), SIGKILL), 0);
    QVERIFY(Child.waitForFinished(30000));
    QCOMPARE(Child.exitStatus(), QProcess::CrashExit);

    QVERIFY(!Exists(Target + "/big"));
    const QList<QByteArray> Left = LeftTemporaryFiles(Target);
    QCOMPARE(Left.size(), 1);
    QVERIFY(StatOf(Target + '/' + Left.first()).st_size > 0); // killed with data written
    const QByteArray Decoy = Target + "/.ovtmp-notjournal";
    QVERIFY(WriteFile(Decoy, "not listed in any journal"));

    QCOMPARE(TTempJournal::CleanUpAfterEndedProcesses(), QList<QByteArray>({Target + '/' + Left.first()}));
    QCOMPARE(LeftTemporaryFiles(Target), QList<QByteArray>({".ovtmp-notjournal"}));
    QCOMPARE(QDir(TTempJournal::Folder()).entryList(QDir::Files), QStringList());
    QCOMPARE(TreeHashes(FSource), Source);
}

// A move to another file system holds at a question after its first file is in place; meanwhile
// a second job replaces that copy, or a writer appends to its source. The source stays and the
// job says why.
void tst_FaultTable::moveKeepsSourcesThatChanged_data()
{
    OV_SKIP_UNLESS_TMPFS();
    QTest::addColumn<bool>("Append");
    QTest::newRow("a second job replaces the target") << false;
    QTest::newRow("a writer appends to the source") << true;
}

void tst_FaultTable::moveKeepsSourcesThatChanged()
{
    QFETCH(bool, Append);
    const TTestMount Other = TTestMount::Tmpfs(FDir->path() + "/other", "64m");
    OV_SKIP_UNLESS_MOUNTED(Other);
    const QByteArray Target = QFile::encodeName(Other.Path());
    const QByteArray Second = FRoot + "/second/";
    QVERIFY(mkdir(Second.constData(), 0755) == 0);
    QVERIFY(WriteFile(FSource + "a", RandomData(300 << 10, 5)));
    QVERIFY(WriteFile(FSource + "b", "b, which clashes"));
    QVERIFY(WriteFile(Target + "/b", "b in the target"));
    QVERIFY(WriteFile(Second + "a", "the second job's a"));
    const THashes Before = Merged({TreeHashes(FSource), TreeHashes(Target), TreeHashes(Second)});

    TJob Move(ckMove, {DecodeFileName(FSource + "a"), DecodeFileName(FSource + "b")}, Other.Path(), true);
    Move.Job->OnAskOverwrite = [&](const TOverwriteQuestion &) {
        if (Append) {
            WriteFile(FSource + "a", "a line appended meanwhile\n", O_APPEND);
        } else {
            TJob Replacing(ckCopy, {DecodeFileName(Second + "a")}, Other.Path());
            Replacing.Run();
        }
        return int(omNotThisFile);
    };
    QVERIFY(Move.Run());
    QVERIFY(Exists(FSource + "a"));
    QCOMPARE(Move.Errors.size(), 1);
    QVERIFY2(Move.Errors.first().contains(DisplayFileName(DecodeFileName(FSource + "a"))),
             qPrintable(Move.Errors.first()));
    const THashes AfterTarget = TreeHashes(Target);
    QCOMPARE(AfterTarget.value("a"), Append ? Before.value("0:a") : Before.value("2:a"));
    QCOMPARE(Lost(Before, {TreeHashes(FSource), AfterTarget, TreeHashes(Second)}), QList<QByteArray>());
    QCOMPARE(LeftTemporaryFiles(Target), QList<QByteArray>());
}

// New files and folders get the source's bits masked by the umask (as cp); a move keeps them
// exactly, with owner and nanosecond times (as mv); "ApplySourceAttr" keeps the source's bits.
void tst_FaultTable::modesFollowCpAndMv_data()
{
    OV_SKIP_UNLESS_TMPFS();
    QTest::addColumn<int>("Kind");
    QTest::addColumn<bool>("Folder");
    QTest::addColumn<int>("SourceMode");
    QTest::addColumn<int>("Umask");
    QTest::addColumn<bool>("SourceAttr");
    QTest::addColumn<int>("Expected");
    QTest::newRow("copy of a 0600 key") << int(ckCopy) << false << 0600 << 022 << false << 0600;
    QTest::newRow("copy of a 0755 file, umask 077") << int(ckCopy) << false << 0755 << 077 << false << 0700;
    QTest::newRow("copy of a 0700 folder") << int(ckCopy) << true << 0700 << 022 << false << 0700;
    QTest::newRow("copy of a 0775 folder, umask 027") << int(ckCopy) << true << 0775 << 027 << false << 0750;
    QTest::newRow("copy with the source's bits") << int(ckCopy) << false << 04751 << 077 << true << 04751;
    QTest::newRow("move of a 0640 file, umask 077") << int(ckMove) << false << 0640 << 077 << false << 0640;
    QTest::newRow("move of a 0700 folder") << int(ckMove) << true << 0700 << 022 << false << 0700;
}

void tst_FaultTable::modesFollowCpAndMv()
{
    QFETCH(int, Kind);
    QFETCH(bool, Folder);
    QFETCH(int, SourceMode);
    QFETCH(int, Umask);
    QFETCH(bool, SourceAttr);
    QFETCH(int, Expected);
    // Another file system, so that a move copies.
    const TTestMount Other = TTestMount::Tmpfs(FDir->path() + "/other", "16m");
    OV_SKIP_UNLESS_MOUNTED(Other);
    const QByteArray Target = QFile::encodeName(Other.Path());
    const QByteArray Item = FSource + "item";
    if (Folder) {
        QVERIFY(mkdir(Item.constData(), 0755) == 0);
        QVERIFY(WriteFile(Item + "/inside", "inside"));
    } else {
        QVERIFY(WriteFile(Item, "secret"));
    }
    // The owner first: a change of owner clears the set-id bits.
    const bool Owned = geteuid() == 0 && !Folder;
    if (Owned)
        QVERIFY(chown(Item.constData(), 1234, 5678) == 0);
    QVERIFY(chmod(Item.constData(), mode_t(SourceMode)) == 0);
    const timespec Times[2] = {{1000000000, 111111111}, {1100000000, 123456789}};
    QVERIFY(utimensat(AT_FDCWD, Item.constData(), Times, AT_SYMLINK_NOFOLLOW) == 0);
    const THashes Before = TreeHashes(FSource);

    const mode_t OldUmask = umask(mode_t(Umask));
    const auto RestoreUmask = qScopeGuard([&] { umask(OldUmask); });
    TJob Job(TCopyKind(Kind), {DecodeFileName(Item)}, Other.Path());
    Job.Job->ApplySourceAttr = SourceAttr;
    QVERIFY(Job.Run());
    QCOMPARE(Job.Errors, QStringList());
    const struct stat St = StatOf(Target + "/item");
    QCOMPARE(int(St.st_mode & 07777), Expected);
    if (Kind == ckMove && Owned) {
        QCOMPARE(St.st_uid, uid_t(1234));
        QCOMPARE(St.st_gid, gid_t(5678));
        QCOMPARE(St.st_mtim.tv_sec, time_t(1100000000));
        QCOMPARE(St.st_mtim.tv_nsec, 123456789L);
    }
    QCOMPARE(Lost(Before, {TreeHashes(FSource), TreeHashes(Target)}), QList<QByteArray>());
}

// A file owned by another user, with a second hard link, is replaced: a copy keeps its owner and
// mode (as cp), a move gives it the moved file's (as mv); the other name keeps the old data and
// the log says so.
void tst_FaultTable::replacedFileKeepsOwnerAndLinks_data()
{
    if (geteuid() != 0)
        QSKIP("changing a file's owner needs root");
    OV_SKIP_UNLESS_TMPFS();
    QTest::addColumn<int>("Kind");
    QTest::newRow("copy") << int(ckCopy);
    QTest::newRow("move") << int(ckMove);
}

void tst_FaultTable::replacedFileKeepsOwnerAndLinks()
{
    QFETCH(int, Kind);
    const TTestMount Other = TTestMount::Tmpfs(FDir->path() + "/other", "16m");
    OV_SKIP_UNLESS_MOUNTED(Other);
    const QByteArray Target = QFile::encodeName(Other.Path());
    QVERIFY(WriteFile(FSource + "t", "the new data"));
    QVERIFY(chmod((FSource + "t").constData(), 0604) == 0 && chown((FSource + "t").constData(), 4321, 4321) == 0);
    QVERIFY(WriteFile(Target + "/t", "the old data"));
    QVERIFY(chmod((Target + "/t").constData(), 0640) == 0 && chown((Target + "/t").constData(), 65534, 65534) == 0);
    QVERIFY(link((Target + "/t").constData(), (Target + "/t-link").constData()) == 0);
    const THashes Before = Merged({TreeHashes(FSource), TreeHashes(Target)});

    TJob Job(TCopyKind(Kind), {DecodeFileName(FSource + "t")}, Other.Path());
    QVERIFY(Job.Run());
    QCOMPARE(Job.Errors, QStringList());
    const struct stat St = StatOf(Target + "/t");
    const bool Move = Kind == ckMove;
    QCOMPARE(St.st_uid, uid_t(Move ? 4321 : 65534));
    QCOMPARE(St.st_gid, gid_t(Move ? 4321 : 65534));
    QCOMPARE(int(St.st_mode & 07777), Move ? 0604 : 0640);
    const THashes After = TreeHashes(Target);
    QCOMPARE(After.value("t"), Before.value("0:t"));
    QCOMPARE(After.value("t-link"), Before.value("1:t-link"));
    QCOMPARE(Lost(Before, {TreeHashes(FSource), After}), QList<QByteArray>());
    const QString LogFile = FDir->path() + "/log.txt";
    QVERIFY(TLog::Instance()->SaveLog(LogFile));
    QFile Saved(LogFile);
    QVERIFY(Saved.open(QIODevice::ReadOnly));
    QVERIFY(Saved.readAll().contains("its other hard links still hold the old data"));
}

// On an exFAT stick names ignore letter case: IMG.JPG and img.jpg are one name there. With "ask
// before overwrite" off, the second is refused instead of replacing the first, and its source
// stays.
void tst_FaultTable::caseInsensitiveTargetKeepsBothFiles_data()
{
    {
        const QTemporaryDir ProbeDir;
        const TTestMount Probe = TTestMount::ExFat(ProbeDir.path() + "/probe.img", ProbeDir.path() + "/probe", "8M");
        OV_SKIP_UNLESS_MOUNTED(Probe);
    }
    QTest::addColumn<int>("Kind");
    QTest::newRow("move") << int(ckMove);
    QTest::newRow("copy") << int(ckCopy);
}

void tst_FaultTable::caseInsensitiveTargetKeepsBothFiles()
{
    QFETCH(int, Kind);
    const TTestMount Stick = TTestMount::ExFat(FDir->path() + "/stick.img", FDir->path() + "/stick", "16M");
    OV_SKIP_UNLESS_MOUNTED(Stick);
    const QByteArray Target = QFile::encodeName(Stick.Path());
    QVERIFY(WriteFile(FSource + "IMG.JPG", RandomData(200 << 10, 6)));
    QVERIFY(WriteFile(FSource + "img.jpg", RandomData(300 << 10, 7)));
    const THashes Before = TreeHashes(FSource);

    TJob Job(TCopyKind(Kind), {DecodeFileName(FSource + "IMG.JPG"), DecodeFileName(FSource + "img.jpg")}, Stick.Path());
    QVERIFY(Job.Run());
    QCOMPARE(Job.Errors.size(), 1);
    const THashes OnStick = TreeHashes(Target);
    QCOMPARE(OnStick.size(), 1);
    QCOMPARE(OnStick.first(), Before.value("IMG.JPG"));
    QVERIFY(Exists(FSource + "img.jpg"));
    QCOMPARE(Exists(FSource + "IMG.JPG"), Kind == ckCopy);
    QCOMPARE(Lost(Before, {TreeHashes(FSource), OnStick}), QList<QByteArray>());
}

// A 10 GiB file holding 1 MiB of data goes to a 64 MiB tmpfs: its holes stay holes, so it fits,
// and its data ranges and bytes arrive unchanged.
void tst_FaultTable::sparseFileStaysSparse_data()
{
    OV_SKIP_UNLESS_TMPFS();
    QTest::addColumn<int>("Kind");
    QTest::newRow("copy") << int(ckCopy);
    QTest::newRow("move") << int(ckMove);
}

void tst_FaultTable::sparseFileStaysSparse()
{
    QFETCH(int, Kind);
    const TTestMount Small = TTestMount::Tmpfs(FDir->path() + "/small", "64m");
    OV_SKIP_UNLESS_MOUNTED(Small);
    const QByteArray Image = FSource + "disk.img";
    const qint64 GiB = qint64(1) << 30;
    const int Fd = open(Image.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(Fd >= 0);
    QVERIFY(ftruncate(Fd, 10 * GiB) == 0);
    const qint64 Chunk = 256 << 10;
    for (const qint64 At : {qint64(0), 3 * GiB, 7 * GiB, 10 * GiB - Chunk}) {
        const QByteArray Data = RandomData(Chunk, quint32(At >> 20));
        QCOMPARE(pwrite(Fd, Data.constData(), size_t(Chunk), At), ssize_t(Chunk));
    }
    QVERIFY(close(Fd) == 0);
    const QByteArray Print = SparsePrint(Image);

    TJob Job(TCopyKind(Kind), {DecodeFileName(Image)}, Small.Path());
    QVERIFY(Job.Run());
    QCOMPARE(Job.Errors, QStringList());
    const QByteArray Copy = QFile::encodeName(Small.Path()) + "/disk.img";
    QCOMPARE(SparsePrint(Copy), Print);
    QVERIFY(StatOf(Copy).st_blocks * 512 <= 2 << 20);
    QCOMPARE(Exists(Image), Kind == ckCopy);
    if (Kind == ckCopy)
        QCOMPARE(SparsePrint(Image), Print);
}

// ---- walks ----

void tst_FaultTable::deleteLeavesMountRoots_data()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<QByteArray>("Bound");
    QTest::addColumn<QByteArray>("Selected");
    QTest::newRow("a bind mount inside the deleted tree") << QByteArray("tree/home") << QByteArray("tree");
    QTest::newRow("a bind mount deep inside") << QByteArray("tree/a/b/home") << QByteArray("tree");
    QTest::newRow("the selected folder is a bind mount") << QByteArray("tree/home") << QByteArray("tree/home");
}

// A chroot's bound home: the delete removes the tree around it and leaves every bound file.
void tst_FaultTable::deleteLeavesMountRoots()
{
    QFETCH(QByteArray, Bound);
    QFETCH(QByteArray, Selected);
    QVERIFY(MakeTree(FRoot + "/real-home", Guarded));
    QVERIFY(MakeTree(FRoot + "/tree", {{"other.txt", "other"}, {Bound + "/", {}}}));
    const TTestMount Mount =
        TTestMount::Bind(DecodeFileName(FRoot + "/real-home"), DecodeFileName(FRoot + '/' + Bound));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const auto Before = TreeHashes(FRoot + "/real-home");

    const QStringList Errors = RunJob(ckDelete, {DecodeFileName(FRoot + '/' + Selected)});
    QCOMPARE(TreeHashes(FRoot + "/real-home"), Before);
    QCOMPARE(TreeHashes(FRoot + '/' + Bound), Before);
    QCOMPARE(Errors, QStringList{MountPointText(FRoot + '/' + Bound)});
    QVERIFY(LogText().contains(MountPointText(FRoot + '/' + Bound).simplified()));
    QCOMPARE(Exists(FRoot + "/tree/other.txt"), Selected != "tree");
}

void tst_FaultTable::transferIntoBoundSubFolderIsRefused_data()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<int>("Kind");
    QTest::newRow("copy") << int(ckCopy);
    QTest::newRow("move") << int(ckMove);
}

// The target is the source's own sub-folder under another path: refused before anything changes
// (it used to nest itself hundreds of levels deep).
void tst_FaultTable::transferIntoBoundSubFolderIsRefused()
{
    QFETCH(int, Kind);
    QVERIFY(MakeTree(FRoot + "/src", {{"top.txt", "top"}, {"sub/kept.txt", "kept"}, {"sub/deeper/x.bin", "x"}}));
    const TTestMount Mount = TTestMount::Bind(DecodeFileName(FRoot + "/src/sub"), DecodeFileName(FRoot + "/target"));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const auto Before = TreeHashes(FRoot + "/src");

    const QStringList Errors =
        RunJob(TCopyKind(Kind), {DecodeFileName(FRoot + "/src")}, DecodeFileName(FRoot + "/target"));
    QCOMPARE(TreeHashes(FRoot + "/src"), Before);
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Errors.first(), ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Log_Error_FolderIntoItself),
                                                 {"%SOURCEFILENAME%", "%DESTFILENAME%"},
                                                 {DecodeFileName(FRoot + "/src"), DecodeFileName(FRoot + "/target")}));
}

void tst_FaultTable::moveAndRenameOnFuse_data()
{
    if (!QFileInfo::exists("/dev/fuse"))
        QSKIP("no /dev/fuse on this machine");
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTest::addColumn<bool>("ExFat");
    QTest::addColumn<bool>("Rename");
    QTest::addColumn<QByteArray>("To"); // the new name, or the folder moved into
    QTest::addColumn<bool>("Taken");
    for (const bool ExFat : {false, true}) {
        const char *Fs = ExFat ? "exFAT" : "bindfs";
        QTest::addRow("%s: move", Fs) << ExFat << false << QByteArray("into") << false;
        QTest::addRow("%s: move onto a taken name", Fs) << ExFat << false << QByteArray("full") << true;
        QTest::addRow("%s: rename", Fs) << ExFat << true << QByteArray("c.txt") << false;
        QTest::addRow("%s: rename onto a taken name", Fs) << ExFat << true << QByteArray("b.txt") << true;
    }
    QTest::newRow("exFAT: rename in letter case only") << true << true << QByteArray("A.txt") << false;
    QTest::newRow("exFAT: rename onto a taken name in another case") << true << true << QByteArray("B.TXT") << true;
}

// bindfs refuses RENAME_NOREPLACE but links; exFAT refuses both and ignores case. Moves and
// renames work there, and never replace an existing name.
void tst_FaultTable::moveAndRenameOnFuse()
{
    QFETCH(bool, ExFat);
    QFETCH(bool, Rename);
    QFETCH(QByteArray, To);
    QFETCH(bool, Taken);
    QVERIFY(MakeTree(FRoot + "/back", {}));
    const TTestMount Mount = ExFat
                                 ? TTestMount::ExFat(DecodeFileName(FRoot + "/image"), DecodeFileName(FRoot + "/fuse"))
                                 : TTestMount::Bindfs(DecodeFileName(FRoot + "/back"), DecodeFileName(FRoot + "/fuse"));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const QByteArray Fuse = FRoot + "/fuse";
    QVERIFY(MakeTree(Fuse, {{"a.txt", "first"}, {"b.txt", "second"}, {"into/", {}}, {"full/a.txt", "taken"}}));
    const auto Before = TreeHashes(Fuse);

    const QByteArray Moved = Rename ? To : To + "/a.txt";
    if (Rename) {
        QCOMPARE(RenameNoReplace(DecodeFileName(Fuse + "/a.txt"), DecodeFileName(Fuse + '/' + To)), Taken ? EEXIST : 0);
    } else {
        const QStringList Errors = RunJob(ckMove, {DecodeFileName(Fuse + "/a.txt")}, DecodeFileName(Fuse + '/' + To));
        QCOMPARE(Errors, QStringList());
    }
    auto Expected = Before;
    if (!Taken)
        Expected.insert(Moved, Expected.take("a.txt"));
    QCOMPARE(TreeHashes(Fuse), Expected);
    QCOMPARE(LeftTemporaryFiles(Fuse), QList<QByteArray>());
}

void tst_FaultTable::lineBreakNamesSurvive_data()
{
    QTest::addColumn<int>("Kind");
    QTest::newRow("copy") << int(ckCopy);
    QTest::newRow("move") << int(ckMove);
    QTest::newRow("delete") << int(ckDelete);
}

// A line break is a legal byte of a name: each such entry is one entry, never two.
void tst_FaultTable::lineBreakNamesSurvive()
{
    QFETCH(int, Kind);
    const QList<QPair<QByteArray, QByteArray>> Files = {
        {"folder\nname/in\nside.txt", "inside"}, {"folder\nname/sub\n/x", "x"}, {"folder\nname/plain", "p"}};
    QVERIFY(MakeTree(FRoot + "/src", Files));
    QVERIFY(WriteFile(FRoot + "/src/file\nname", "file"));
    QVERIFY(WriteFile(FRoot + "/src/folder", "a decoy that a split name would hit"));
    QVERIFY(MakeTree(FRoot + "/dst", {}));
    const auto Before = TreeHashes(FRoot + "/src");
    const QStringList List = {DecodeFileName(FRoot + "/src/folder\nname"), DecodeFileName(FRoot + "/src/file\nname")};

    const QStringList Errors =
        RunJob(TCopyKind(Kind), List, Kind == ckDelete ? QString() : DecodeFileName(FRoot + "/dst"));
    QCOMPARE(Errors, QStringList());
    auto Moved = Before;
    Moved.remove("folder");
    auto Left = Before;
    for (const QByteArray &Name : Before.keys())
        if (Name != "folder")
            Left.remove(Name);
    QCOMPARE(TreeHashes(FRoot + "/src"), Kind == ckCopy ? Before : Left);
    QCOMPARE(TreeHashes(FRoot + "/dst"), Kind == ckDelete ? decltype(Before)() : Moved);
}

QTEST_GUILESS_MAIN(tst_FaultTable)
#include "tst_FaultTable.moc"
