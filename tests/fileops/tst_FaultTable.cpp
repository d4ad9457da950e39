// Faults provoked for real against the copy engine, on file systems each test makes for itself.
// Every row fingerprints each file involved, and a canary outside, before and after: no byte lost.
#include "../FaultMounts.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "fileops/core/Copy_thread.h"
#include "platform/RenameNoReplace.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteFile(const QByteArray &Path, const QByteArray &Data)
{
    const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool Ok = Fd >= 0 && write(Fd, Data.constData(), size_t(Data.size())) == Data.size();
    return Fd >= 0 && close(Fd) == 0 && Ok;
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

bool Exists(const QByteArray &Path)
{
    struct stat St {
    };
    return lstat(Path.constData(), &St) == 0;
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
    QByteArray FBase;
    QMap<QByteArray, QByteArray> FCanary;
};

void tst_FaultTable::initTestCase()
{
    TLog::Create(false);
}

void tst_FaultTable::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FBase = EncodeFileName(FDir->path());
    QVERIFY(MakeTree(FBase + "/canary", {{"bird.txt", "tweet"}}));
    FCanary = TreeHashes(FBase + "/canary");
}

void tst_FaultTable::cleanup()
{
    QCOMPARE(TreeHashes(FBase + "/canary"), FCanary);
}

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
    QVERIFY(MakeTree(FBase + "/real-home", Guarded));
    QVERIFY(MakeTree(FBase + "/tree", {{"other.txt", "other"}, {Bound + "/", {}}}));
    const TTestMount Mount =
        TTestMount::Bind(DecodeFileName(FBase + "/real-home"), DecodeFileName(FBase + '/' + Bound));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const auto Before = TreeHashes(FBase + "/real-home");

    const QStringList Errors = RunJob(ckDelete, {DecodeFileName(FBase + '/' + Selected)});
    QCOMPARE(TreeHashes(FBase + "/real-home"), Before);
    QCOMPARE(TreeHashes(FBase + '/' + Bound), Before);
    QCOMPARE(Errors, QStringList{MountPointText(FBase + '/' + Bound)});
    QVERIFY(LogText().contains(MountPointText(FBase + '/' + Bound).simplified()));
    QCOMPARE(Exists(FBase + "/tree/other.txt"), Selected != "tree");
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
    QVERIFY(MakeTree(FBase + "/src", {{"top.txt", "top"}, {"sub/kept.txt", "kept"}, {"sub/deeper/x.bin", "x"}}));
    const TTestMount Mount = TTestMount::Bind(DecodeFileName(FBase + "/src/sub"), DecodeFileName(FBase + "/target"));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const auto Before = TreeHashes(FBase + "/src");

    const QStringList Errors =
        RunJob(TCopyKind(Kind), {DecodeFileName(FBase + "/src")}, DecodeFileName(FBase + "/target"));
    QCOMPARE(TreeHashes(FBase + "/src"), Before);
    QCOMPARE(Errors.size(), 1);
    QCOMPARE(Errors.first(), ReplacePlaceholders(Tr(TStr::Trans_CopyForm_Log_Error_FolderIntoItself),
                                                 {"%SOURCEFILENAME%", "%DESTFILENAME%"},
                                                 {DecodeFileName(FBase + "/src"), DecodeFileName(FBase + "/target")}));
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
    QVERIFY(MakeTree(FBase + "/back", {}));
    const TTestMount Mount = ExFat
                                 ? TTestMount::ExFat(DecodeFileName(FBase + "/image"), DecodeFileName(FBase + "/fuse"))
                                 : TTestMount::Bindfs(DecodeFileName(FBase + "/back"), DecodeFileName(FBase + "/fuse"));
    OV_SKIP_UNLESS_MOUNTED(Mount);
    const QByteArray Fuse = FBase + "/fuse";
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
    QVERIFY(MakeTree(FBase + "/src", Files));
    QVERIFY(WriteFile(FBase + "/src/file\nname", "file"));
    QVERIFY(WriteFile(FBase + "/src/folder", "a decoy that a split name would hit"));
    QVERIFY(MakeTree(FBase + "/dst", {}));
    const auto Before = TreeHashes(FBase + "/src");
    const QStringList List = {DecodeFileName(FBase + "/src/folder\nname"), DecodeFileName(FBase + "/src/file\nname")};

    const QStringList Errors =
        RunJob(TCopyKind(Kind), List, Kind == ckDelete ? QString() : DecodeFileName(FBase + "/dst"));
    QCOMPARE(Errors, QStringList());
    auto Moved = Before;
    Moved.remove("folder");
    auto Left = Before;
    for (const QByteArray &Name : Before.keys())
        if (Name != "folder")
            Left.remove(Name);
    QCOMPARE(TreeHashes(FBase + "/src"), Kind == ckCopy ? Before : Left);
    QCOMPARE(TreeHashes(FBase + "/dst"), Kind == ckDelete ? decltype(Before)() : Moved);
}

QTEST_GUILESS_MAIN(tst_FaultTable)
#include "tst_FaultTable.moc"
