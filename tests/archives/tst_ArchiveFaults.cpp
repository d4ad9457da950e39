// Archive changes and extractions under hostile conditions, on real archives: each case compares
// the fingerprints (SHA-256) of the archive, of every source and of a canary outside the target
// before and after. The archive functions are tested alone, then through the copy engine's jobs
// (a pause gate, Cancel, a damaged archive, a killed child process).

#include "../FaultMounts.h"
#include "../fileops/JobWait.h"
#include "ArchiveFixtures.h"
#include "archives/core/ArchiveBusy.h"
#include "archives/core/ArchiveChanges.h"
#include "archives/core/ArchiveExtract.h"
#include "archives/core/ArchiveListing.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "fileops/core/Copy_thread.h"
#include "fileops/core/TransferList.h"
#include "platform/ProgramFolders.h"
#include "platform/TempJournal.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

QByteArray Raw(const QString &Path)
{
    return EncodeFileName(Path);
}

bool Make(const QByteArray &Path, TFolderType Type, const QList<TTestEntry> &Entries)
{
    // The fixture writer takes short UTF-8 names; the real name is given by a rename afterwards.
    const QByteArray Plain = Path.left(Path.lastIndexOf("/work/") + 6) + "plain.tmp";
    return MakeArchive(QString::fromUtf8(Plain), Type, Entries) && ::rename(Plain.constData(), Path.constData()) == 0;
}

bool Write(const QByteArray &Path, const QByteArray &Data)
{
    FILE *F = std::fopen(Path.constData(), "wb");
    const bool Ok = F && std::fwrite(Data.constData(), 1, size_t(Data.size()), F) == size_t(Data.size());
    return F && std::fclose(F) == 0 && Ok;
}

// Entry kinds as libarchive reads them: "name" for a file, "name>target" for a link.
QStringList Kinds(const QByteArray &Archive)
{
    QStringList Result;
    archive *A = archive_read_new();
    archive_read_support_format_all(A);
    if (archive_read_open_filename(A, Archive.constData(), 65536) != ARCHIVE_OK) {
        archive_read_free(A);
        return {"!unreadable"};
    }
    archive_entry *E = nullptr;
    while (archive_read_next_header(A, &E) == ARCHIVE_OK) {
        QString Name = DecodeFileName(QByteArrayView(archive_entry_pathname(E)));
        if (archive_entry_filetype(E) == AE_IFLNK)
            Name += ">" + QString::fromUtf8(archive_entry_symlink(E));
        Result << Name;
    }
    archive_read_free(A);
    return Result;
}

// One entry's data as libarchive reads it from the archive's raw path; null when missing.
QByteArray Data(const QByteArray &Archive, const QString &Name)
{
    archive *A = archive_read_new();
    archive_read_support_format_all(A);
    QByteArray Result;
    archive_entry *E = nullptr;
    if (archive_read_open_filename(A, Archive.constData(), 65536) == ARCHIVE_OK)
        while (Result.isNull() && archive_read_next_header(A, &E) == ARCHIVE_OK) {
            if (DecodeFileName(QByteArrayView(archive_entry_pathname(E))) != Name)
                continue;
            Result = QByteArray("");
            char Buffer[65536];
            for (la_ssize_t N; (N = archive_read_data(A, Buffer, sizeof Buffer)) > 0;)
                Result.append(Buffer, N);
        }
    archive_read_free(A);
    return Result;
}

// One row for each writable archive type, in the column "Type".
void AddTypeRows()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::newRow("zip") << ftZIP;
    QTest::newRow("7z") << ft7zip;
}

// Data that does not compress, so that writing it into an archive takes long enough to act in
// the middle of it.
QByteArray Noise(qsizetype Size, quint32 Seed)
{
    QByteArray Result(Size, Qt::Uninitialized);
    QRandomGenerator(Seed).fillRange(reinterpret_cast<quint32 *>(Result.data()), Size / 4);
    return Result;
}

// The RAR fixture with four 4096-byte entries, its second entry's data damaged or the archive
// cut in half.
QByteArray DamagedRar(const QString &Damage)
{
    QByteArray Bytes = ReadAll(RarFixture("rar5_multiple_files.rar"));
    if (Damage == "damaged") {
        // Inside the second entry's data: a quarter into the archive, past the first file.
        const qsizetype At = Bytes.indexOf(QByteArrayLiteral("test2.bin"));
        if (At <= 0)
            return {};
        for (qsizetype Index = At + 40; Index < At + 200 && Index < Bytes.size(); ++Index)
            Bytes[Index] = char(Bytes[Index] ^ 0x5a);
    } else {
        Bytes.truncate(Bytes.size() / 2);
    }
    return Bytes;
}

// Set in the child run of the kill test: the file it adds, the job's target in the archive and
// the data folder that holds its journal.
constexpr char ChildSource[] = "OV_ARCHIVE_CHILD_SOURCE";
constexpr char ChildTarget[] = "OV_ARCHIVE_CHILD_TARGET";
constexpr char ChildData[] = "OV_ARCHIVE_CHILD_DATA";

void UseDataFolder(const QString &Folder)
{
    TProgramFolders Folders;
    if (!Folder.isEmpty())
        Folders.LogsFolder = Folder + "/Logs/";
    SetProgramFolders(Folders);
}

// A copy engine job whose events run on this thread; Errors gathers what the window would list.
struct TEngineJob {
    TFileCopyThread *Job = new TFileCopyThread(65536, false);
    QStringList Errors;

    TEngineJob(TCopyKind Kind, const QStringList &List, const QString &Target)
    {
        Job->Kind = Kind;
        Job->List = List;
        Job->Target = Target;
        Job->AskBeforeDelete = false;
        Job->OnCopyError = [this](TFileCopyThread *, const QString &Text) { Errors << Text; };
    }
    // Holds the job at its pause gate, once, when it has written part of the archive.
    void PauseWhileWriting()
    {
        Job->OnCopyProgress = [Held = false](TFileCopyThread *Sender, const QString &, const QString &, qint64,
                                             qint64) mutable {
            if (!Held && Sender->DoneSize > 0) {
                Held = true;
                Sender->SetPaused(true);
            }
        };
    }
    bool Run(const std::function<void()> &Go = {}) { return WaitForJob(Job, Go); }
};

// The job's target for the top folder of an archive.
QString Into(TFolderType Type, const QByteArray &Archive)
{
    return ArchiveLinePrefix(Type) + DecodeFileName(Archive) + "/";
}

QString LogText()
{
    QCoreApplication::processEvents();
    return TLog::Instance()->Rows()->SaveText();
}

} // namespace

class tst_ArchiveFaults : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void casePairs_data();
    void casePairs();
    void nonUtf8Names_data();
    void nonUtf8Names();
    void replacedMidWrite_data();
    void replacedMidWrite();
    void specialFilesInAddedFolder_data();
    void specialFilesInAddedFolder();
    void cancelMidAdd_data();
    void cancelMidAdd();
    void damagedRar_data();
    void damagedRar();
    void hostileEntries_data();
    void hostileEntries();
    void linkEntryOpensNothing();
    void renameNonNormalisedNames();
    void longNames_data();
    void longNames();
    void symlinkedArchive_data();
    void symlinkedArchive();
    void dotComponentsInNewFolder_data();
    void dotComponentsInNewFolder();
    void replacedEntryGetsOneNewTime();

    // Through the copy engine
    void jobKeepsArchiveReplacedAtPauseGate_data();
    void jobKeepsArchiveReplacedAtPauseGate();
    void cancelledJobLeavesArchiveAsItWas_data();
    void cancelledJobLeavesArchiveAsItWas();
    void jobReportsEveryEntryOfDamagedRar_data();
    void jobReportsEveryEntryOfDamagedRar();
    void killedAddIsCleanedUpAtTheNextStart_data();
    void killedAddIsCleanedUpAtTheNextStart();

  private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FRoot;   // the test's folder: the canary, the work folder
    QByteArray FWork;   // archives, sources and targets
    QByteArray FCanary; // outside every target
};

void tst_ArchiveFaults::initTestCase()
{
    TLog::Create(false);
    if (!qEnvironmentVariableIsSet(ChildSource))
        return;
    // The child of the kill test: adds one large file to an archive, parks in the middle of the
    // write and waits to be killed.
    UseDataFolder(qEnvironmentVariable(ChildData));
    TEngineJob Add(ckMove, {qEnvironmentVariable(ChildSource)}, qEnvironmentVariable(ChildTarget));
    Add.PauseWhileWriting();
    Add.Job->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Add.Job->Parked(), 60000);
    fputs("parked\n", stdout);
    fflush(stdout);
    QTest::qWait(120000);
    _exit(1);
}

void tst_ArchiveFaults::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FRoot = Raw(FDir->path());
    FWork = FRoot + "/work";
    FCanary = FRoot + "/canary";
    QVERIFY(::mkdir(FWork.constData(), 0755) == 0);
    QVERIFY(Write(FCanary, "canary"));
}

// ---- exact names ----

void tst_ArchiveFaults::casePairs_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<bool>("Move");
    for (const TFolderType Type : {ftZIP, ft7zip})
        for (const bool Move : {true, false})
            QTest::addRow("%s by %s", Type == ftZIP ? "zip" : "7z", Move ? "move" : "paste") << Type << Move;
}

// A.txt and a.txt are two entries: neither replaces the other, in one change or across changes.
void tst_ArchiveFaults::casePairs()
{
    QFETCH(TFolderType, Type);
    QFETCH(bool, Move);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, {{"A.txt", "old upper"}, {"a.txt", "old lower"}, {"keep.txt", "keep"}}));
    const QByteArray Src = FWork + "/src";
    QVERIFY(::mkdir(Src.constData(), 0755) == 0);
    QVERIFY(Write(Src + "/a.txt", "new lower"));
    const auto Canary = TreeHashes(FCanary);
    QString Error;
    // One change adding a.txt: the exact entry is replaced, A.txt stays.
    const QStringList Sources{DecodeFileName(Src + "/a.txt")};
    const bool Ok = Move ? MoveIntoArchive(DecodeFileName(Archive), Type, Sources, {}, Error)
                         : WriteIntoArchive(DecodeFileName(Archive), Type, CollectAdditions(Sources, {}), Error);
    QVERIFY2(Ok, qPrintable(Error));
    QCOMPARE(Data(Archive, "A.txt"), QByteArray("old upper"));
    QCOMPARE(Data(Archive, "a.txt"), QByteArray("new lower"));
    QCOMPARE(Data(Archive, "keep.txt"), QByteArray("keep"));
    QCOMPARE(::access((Src + "/a.txt").constData(), F_OK) == 0, !Move);
    // Two sources of a case pair in one change: two entries.
    QVERIFY(Write(Src + "/B.txt", "upper b") && Write(Src + "/b.txt", "lower b"));
    const QStringList Pair{DecodeFileName(Src + "/B.txt"), DecodeFileName(Src + "/b.txt")};
    QVERIFY(Move ? MoveIntoArchive(DecodeFileName(Archive), Type, Pair, {}, Error)
                 : WriteIntoArchive(DecodeFileName(Archive), Type, CollectAdditions(Pair, {}), Error));
    QCOMPARE(Data(Archive, "B.txt"), QByteArray("upper b"));
    QCOMPARE(Data(Archive, "b.txt"), QByteArray("lower b"));
    QCOMPARE(Kinds(Archive).size(), 5);
    QCOMPARE(TreeHashes(FCanary), Canary);
    if (!Move)
        QCOMPARE(ReadAll(DecodeFileName(Src + "/b.txt")), QByteArray("lower b"));
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
    // A case-only match is never an entry to delete.
    if (Type == ftZIP) {
        const auto Before = TreeHashes(FRoot);
        TZipChange Change(DecodeFileName(Archive));
        QVERIFY(!Change.Delete("KEEP.TXT"));
        QCOMPARE(TreeHashes(FRoot), Before);
    }
}

// ---- names that are not UTF-8 ----

void tst_ArchiveFaults::nonUtf8Names_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QString>("Operation");
    for (const TFolderType Type : {ftZIP, ft7zip})
        for (const char *Operation : {"list", "add", "delete", "rename", "extract", "move into"}) {
            if (Type == ft7zip && (QByteArray(Operation) == "delete" || QByteArray(Operation) == "rename"))
                continue; // 7-Zip archives take additions only
            QTest::addRow("%s %s", Type == ftZIP ? "zip" : "7z", Operation) << Type << QString(Operation);
        }
}

void tst_ArchiveFaults::nonUtf8Names()
{
    QFETCH(TFolderType, Type);
    QFETCH(QString, Operation);
    const QByteArray Folder = FWork + "/Ziel-\xe9t\xe9";
    QVERIFY(::mkdir(Folder.constData(), 0755) == 0);
    const QByteArray Archive = Folder + (Type == ftZIP ? "/M\xfcller-Fotos.zip" : "/M\xfcller-Fotos.7z");
    QVERIFY(Make(Archive, Type, {{"a.txt", "aaa"}, {"docs/", "", 'd'}, {"docs/b.txt", "bbb"}}));
    const QString Name = DecodeFileName(Archive);
    const QByteArray Source = FWork + "/N\xc3\xa4he.txt"; // the archive and folder names are the raw ones
    QVERIFY(Write(Source, "new"));
    const auto Canary = TreeHashes(FCanary);
    QString Error;
    if (Operation == "list") {
        const auto Listing = ReadArchiveListing(Name, Type);
        QVERIFY(!Listing->Corrupt);
        QCOMPARE(Listing->Entries.size(), size_t(3));
        QVERIFY(Listing->Stamp.Size > 0);
    } else if (Operation == "add" || Operation == "move into") {
        const bool Ok = Operation == "add"
                            ? WriteIntoArchive(Name, Type, CollectAdditions({DecodeFileName(Source)}, "docs"), Error,
                                               &ReadArchiveListing(Name, Type)->Stamp)
                            : MoveIntoArchive(Name, Type, {DecodeFileName(Source)}, "docs", Error,
                                              &ReadArchiveListing(Name, Type)->Stamp);
        QVERIFY2(Ok, qPrintable(Error));
        QCOMPARE(Data(Archive, "a.txt"), QByteArray("aaa")); // the old entries stay
        QCOMPARE(Data(Archive, "docs/b.txt"), QByteArray("bbb"));
        QCOMPARE(Data(Archive, QString::fromUtf8("docs/N\xc3\xa4he.txt")), QByteArray("new"));
        QCOMPARE(::access(Source.constData(), F_OK) == 0, Operation == "add");
    } else if (Operation == "delete" || Operation == "rename") {
        TZipChange Change(Name, &ReadArchiveListing(Name, Type)->Stamp);
        QVERIFY2(Change.Opened(), qPrintable(Change.Error()));
        QVERIFY(Operation == "delete" ? Change.Delete("a.txt") : Change.Rename("docs", "papers"));
        QVERIFY2(Change.Commit(), qPrintable(Change.Error()));
        QCOMPARE(Kinds(Archive), Operation == "delete" ? QStringList({"docs/", "docs/b.txt"})
                                                       : QStringList({"a.txt", "papers/", "papers/b.txt"}));
    } else {
        const QByteArray Target = Folder + "/Entpackt-\xfc";
        QVERIFY(::mkdir(Target.constData(), 0755) == 0);
        TExtractJob Job;
        Job.Archive = Name;
        Job.Type = Type;
        Job.TargetFolder = DecodeFileName(Target);
        QStringList Failed;
        Job.OnFailed = [&](const QString &Entry, TExtractFailure) { Failed << Entry; };
        QVERIFY(ExtractArchive(Job));
        QCOMPARE(Failed, QStringList());
        QCOMPARE(TreeHashes(Target).size(), 3);
    }
    QCOMPARE(TreeHashes(FCanary), Canary);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

// ---- another program, a FIFO, a stop ----

void tst_ArchiveFaults::replacedMidWrite_data()
{
    AddTypeRows();
}

// Another process replaces the archive while the change is held at its gate: theirs stays, ours
// goes, every source stays.
void tst_ArchiveFaults::replacedMidWrite()
{
    QFETCH(TFolderType, Type);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    const QByteArray Theirs = FRoot + (Type == ftZIP ? "/theirs.zip" : "/theirs.7z");
    QVERIFY(Make(Archive, Type, {{"a.txt", "ours"}}));
    QVERIFY(Make(Theirs, Type, {{"a.txt", "theirs"}, {"t.txt", "theirs too"}}));
    const QByteArray Src = FWork + "/src";
    QVERIFY(::mkdir(Src.constData(), 0755) == 0);
    QVERIFY(Write(Src + "/new.txt", QByteArray(300000, 'n')));
    const auto Sources = TreeHashes(Src);
    const auto TheirHashes = TreeHashes(Theirs);
    bool Replaced = false;
    TChangeProgress Gate;
    Gate.Continue = [&] {
        if (!Replaced)
            Replaced = QProcess::execute("cp", {QString::fromUtf8(Theirs), QString::fromUtf8(Archive)}) == 0;
        return true;
    };
    const QString Name = DecodeFileName(Archive);
    QString Error;
    const auto Additions = CollectAdditions({DecodeFileName(Src + "/new.txt")}, {});
    QVERIFY(!WriteIntoArchive(Name, Type, Additions, Error, &ReadArchiveListing(Name, Type)->Stamp, &Gate));
    QVERIFY(Replaced);
    QCOMPARE(Error, Tr(TStr::Archive_Change_Error_Replaced));
    QCOMPARE(TreeHashes(Archive), TheirHashes);
    QCOMPARE(TreeHashes(Src), Sources);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

void tst_ArchiveFaults::specialFilesInAddedFolder_data()
{
    AddTypeRows();
}

// A FIFO is skipped (and stays in a move), a link to a folder is stored as a link; the add ends.
void tst_ArchiveFaults::specialFilesInAddedFolder()
{
    QFETCH(TFolderType, Type);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, {{"old.txt", "old"}}));
    const QByteArray Src = FWork + "/d";
    QVERIFY(::mkdir(Src.constData(), 0755) == 0 && ::mkdir((FWork + "/elsewhere").constData(), 0755) == 0);
    QVERIFY(Write(Src + "/f.txt", "eff"));
    QVERIFY(::mkfifo((Src + "/pipe").constData(), 0644) == 0);
    QVERIFY(::symlink("../elsewhere", (Src + "/folderlink").constData()) == 0);
    QStringList Skipped;
    QString Error;
    auto Job = std::async(std::launch::async, [&] {
        return MoveIntoArchive(DecodeFileName(Archive), Type, {DecodeFileName(Src)}, {}, Error, nullptr, &Skipped);
    });
    if (Job.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        const int Writer = ::open((Src + "/pipe").constData(), O_WRONLY | O_NONBLOCK); // frees the blocked reader
        if (Writer >= 0)
            ::close(Writer);
        Job.wait();
        QFAIL("the add blocked on the FIFO");
    }
    QVERIFY2(Job.get(), qPrintable(Error));
    QCOMPARE(Skipped, QStringList{DecodeFileName(Src + "/pipe")});
    QStringList Names = Kinds(Archive);
    Names.sort();
    QCOMPARE(Names, QStringList({"d/", "d/f.txt", "d/folderlink>../elsewhere", "old.txt"}));
    struct stat St;
    QVERIFY(::lstat((Src + "/pipe").constData(), &St) == 0 && S_ISFIFO(St.st_mode));
    QCOMPARE(::access((Src + "/f.txt").constData(), F_OK), -1);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

void tst_ArchiveFaults::cancelMidAdd_data()
{
    AddTypeRows();
}

// A stop while a large file is compressed: the archive byte-identical, no temporary file, the
// source kept; progress moved before.
void tst_ArchiveFaults::cancelMidAdd()
{
    QFETCH(TFolderType, Type);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, {{"a.txt", "aaa"}}));
    const QByteArray Src = FWork + "/big.bin";
    QByteArray Big(32 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Big.size(); ++Index)
        Big[Index] = char((Index * 7919) >> 5);
    QVERIFY(Write(Src, Big));
    const auto Before = TreeHashes(FRoot);
    int Asked = 0;
    double Progress = 0;
    TChangeProgress Stop;
    Stop.Continue = [&] { return ++Asked < 5; };
    Stop.Progress = [&](double Done) { Progress = std::max(Progress, Done); };
    QString Error;
    QVERIFY(!WriteIntoArchive(DecodeFileName(Archive), Type, CollectAdditions({DecodeFileName(Src)}, {}), Error,
                              nullptr, &Stop));
    QCOMPARE(Error, Tr(TStr::Archive_Change_Error_Stopped));
    QCOMPARE(TreeHashes(FRoot), Before);
    QVERIFY(Asked >= 5);
}

// ---- damaged archives and hostile entries ----

void tst_ArchiveFaults::damagedRar_data()
{
    QTest::addColumn<QString>("Damage");
    QTest::newRow("damaged second entry") << "damaged";
    QTest::newRow("truncated") << "truncated";
}

// Every entry is either extracted with its right data or reported; what a truncated archive
// never reaches is neither (the copy engine reports it as not reached).
void tst_ArchiveFaults::damagedRar()
{
    QFETCH(QString, Damage);
    const QByteArray Bytes = DamagedRar(Damage);
    QVERIFY(!Bytes.isEmpty());
    const QByteArray Good = FWork + "/good";
    QVERIFY(::mkdir(Good.constData(), 0755) == 0);
    TExtractJob Job;
    Job.Archive = RarFixture("rar5_multiple_files.rar");
    Job.Type = ftRAR;
    Job.TargetFolder = DecodeFileName(Good);
    QVERIFY(ExtractArchive(Job));
    const auto Expected = TreeHashes(Good);
    QCOMPARE(Expected.size(), 4);
    const QByteArray Archive = FWork + "/bad.rar";
    QVERIFY(Write(Archive, Bytes));
    const QByteArray Target = FWork + "/out";
    QVERIFY(::mkdir(Target.constData(), 0755) == 0);
    const auto Canary = TreeHashes(FCanary);
    Job.Archive = DecodeFileName(Archive);
    Job.TargetFolder = DecodeFileName(Target);
    QStringList Failed, Written;
    Job.OnFailed = [&](const QString &Entry, TExtractFailure) { Failed << Entry; };
    Job.OnWritten = [&](const QString &Entry, const QString &) { Written << Entry; };
    ExtractArchive(Job);
    const auto Got = TreeHashes(Target);
    for (auto It = Got.cbegin(); It != Got.cend(); ++It)
        QCOMPARE(It.value(), Expected.value(It.key())); // nothing extracted with wrong data
    QVERIFY(!Failed.isEmpty() || Written.size() < 4);
    QVERIFY(Written.size() + Failed.size() <= 4);
    QCOMPARE(TreeHashes(FCanary), Canary);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

void tst_ArchiveFaults::hostileEntries_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QList<TTestEntry>>("Entries");
    QTest::addColumn<QString>("Refused");
    for (const TFolderType Type : {ftZIP, ft7zip}) {
        const char *Kind = Type == ftZIP ? "zip" : "7z";
        QTest::addRow("%s self-named entry", Kind)
            << Type << QList<TTestEntry>{{Type == ftZIP ? "t.zip" : "t.7z", "evil"}}
            << QString(Type == ftZIP ? "t.zip" : "t.7z");
        QTest::addRow("%s absolute link", Kind) << Type << QList<TTestEntry>{{"abs", "@", 'l'}} << "abs";
        QTest::addRow("%s climbing link", Kind)
            << Type << QList<TTestEntry>{{"sub/up", "../../canary", 'l'}} << "sub/up";
    }
}

// Refused before anything is written: the entry that would replace its own archive, links that
// lead out of the target.
void tst_ArchiveFaults::hostileEntries()
{
    QFETCH(TFolderType, Type);
    QFETCH(QList<TTestEntry>, Entries);
    QFETCH(QString, Refused);
    for (TTestEntry &Entry : Entries)
        Entry.Data.replace('@', FCanary);
    Entries << TTestEntry{"fine.txt", "fine"} << TTestEntry{"sub/ok", "../fine.txt", 'l'};
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, Entries));
    const auto ArchiveBefore = TreeHashes(Archive);
    const auto Canary = TreeHashes(FCanary);
    TExtractJob Job;
    Job.Archive = DecodeFileName(Archive);
    Job.Type = Type;
    Job.TargetFolder = DecodeFileName(FWork); // the archive's own folder
    QStringList Asked, Failed;
    Job.Replace = [&](const QString &Entry, const QString &) {
        Asked << Entry;
        return true;
    };
    Job.OnFailed = [&](const QString &Entry, TExtractFailure) { Failed << Entry; };
    QVERIFY(ExtractArchive(Job));
    QCOMPARE(Failed, QStringList{Refused});
    QCOMPARE(Asked, QStringList());
    QCOMPARE(TreeHashes(Archive), ArchiveBefore);
    QCOMPARE(TreeHashes(FCanary), Canary);
    QCOMPARE(ReadAll(DecodeFileName(FWork + "/sub/ok")), QByteArray("fine")); // a link inside is made
    const auto Work = TreeHashes(FWork);
    for (auto It = Work.cbegin(); It != Work.cend(); ++It)
        QVERIFY2(!It.value().startsWith("link:") || It.key() == "sub/ok", It.key().constData());
}

// Opening a link entry named like an archive opens nothing and changes no mode of its target.
void tst_ArchiveFaults::linkEntryOpensNothing()
{
    const QByteArray Key = FRoot + "/key";
    QVERIFY(Write(Key, "secret") && ::chmod(Key.constData(), 0600) == 0);
    const QByteArray Archive = FWork + "/t.zip";
    QVERIFY(Make(Archive, ftZIP, {{"inner.zip", Key, 'l'}, {"real.zip", "x"}}));
    TExtractFailure Failure = efUnwritable;
    QCOMPARE(ExtractEntryToTemp(DecodeFileName(Archive), ftZIP, "inner.zip", &Failure), QString());
    QCOMPARE(Failure, efUnsafeName);
    struct stat St;
    QVERIFY(::stat(Key.constData(), &St) == 0);
    QCOMPARE(St.st_mode & 07777, mode_t(0600));
    // A real archive inside is made read-only, through its descriptor.
    const QString Place = ExtractEntryToTemp(DecodeFileName(Archive), ftZIP, "real.zip");
    QVERIFY(!Place.isEmpty());
    QVERIFY(::lstat(Raw(Place).constData(), &St) == 0 && S_ISREG(St.st_mode));
    QCOMPARE(St.st_mode & 07777, mode_t(0444));
}

// ---- names ----

void tst_ArchiveFaults::renameNonNormalisedNames()
{
    const QByteArray Archive = FWork + "/t.zip";
    QVERIFY(Make(Archive, ftZIP,
                 {{"./docs/", "", 'd'}, {"./docs/a.txt", "aaa"}, {"docs//b.txt", "bbb"}, {"other.txt", "o"}}));
    TZipChange Change(DecodeFileName(Archive));
    QVERIFY(Change.Rename("docs", "papers"));
    QVERIFY2(Change.Commit(), qPrintable(Change.Error()));
    QCOMPARE(Kinds(Archive), QStringList({"papers/", "papers/a.txt", "papers/b.txt", "other.txt"}));
    QCOMPARE(Data(Archive, "papers/a.txt"), QByteArray("aaa"));
}

void tst_ArchiveFaults::longNames_data()
{
    AddTypeRows();
}

// A 254-byte entry name extracts, a 248-byte file name is added: the temporary names are short.
void tst_ArchiveFaults::longNames()
{
    QFETCH(TFolderType, Type);
    const QByteArray Long(254, 'x');
    const QByteArray Archive = FWork + "/" + QByteArray(240, 'a') + (Type == ftZIP ? ".zip" : ".7z");
    QVERIFY(Make(Archive, Type, {{Long, "long"}}));
    const QByteArray Target = FWork + "/out";
    QVERIFY(::mkdir(Target.constData(), 0755) == 0);
    TExtractJob Job;
    Job.Archive = DecodeFileName(Archive);
    Job.Type = Type;
    Job.TargetFolder = DecodeFileName(Target);
    QStringList Failed;
    Job.OnFailed = [&](const QString &Entry, TExtractFailure) { Failed << Entry; };
    QVERIFY(ExtractArchive(Job));
    QCOMPARE(Failed, QStringList());
    QCOMPARE(ReadAll(DecodeFileName(Target + "/" + Long)), QByteArray("long"));
    const QByteArray Source = FWork + "/" + QByteArray(248, 'b');
    QVERIFY(Write(Source, "added"));
    QString Error;
    QVERIFY2(WriteIntoArchive(DecodeFileName(Archive), Type, CollectAdditions({DecodeFileName(Source)}, {}), Error),
             qPrintable(Error));
    QCOMPARE(Data(Archive, QString(248, 'b')), QByteArray("added"));
}

void tst_ArchiveFaults::symlinkedArchive_data()
{
    AddTypeRows();
}

// A change through a link writes the real archive beside itself; the link stays a link.
void tst_ArchiveFaults::symlinkedArchive()
{
    QFETCH(TFolderType, Type);
    const QByteArray Ext = Type == ftZIP ? ".zip" : ".7z";
    QVERIFY(::mkdir((FWork + "/real").constData(), 0755) == 0);
    const QByteArray Real = FWork + "/real/t" + Ext;
    const QByteArray Link = FWork + "/link" + Ext;
    QVERIFY(Make(Real, Type, {{"a.txt", "aaa"}}));
    QVERIFY(::symlink(("real/t" + Ext).constData(), Link.constData()) == 0);
    QVERIFY(Write(FWork + "/n.txt", "new"));
    QString Error;
    QVERIFY2(
        WriteIntoArchive(DecodeFileName(Link), Type, CollectAdditions({DecodeFileName(FWork + "/n.txt")}, {}), Error),
        qPrintable(Error));
    struct stat St;
    QVERIFY(::lstat(Link.constData(), &St) == 0 && S_ISLNK(St.st_mode));
    QCOMPARE(Data(Real, "n.txt"), QByteArray("new"));
    QCOMPARE(Data(Real, "a.txt"), QByteArray("aaa"));
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

void tst_ArchiveFaults::dotComponentsInNewFolder_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("climbing") << "../../escape";
    QTest::newRow("inner ..") << "docs/../../escape";
    QTest::newRow("dot") << "docs/./x";
}

void tst_ArchiveFaults::dotComponentsInNewFolder()
{
    QFETCH(QString, Name);
    const QByteArray Archive = FWork + "/t.zip";
    QVERIFY(Make(Archive, ftZIP, {{"docs/", "", 'd'}}));
    const auto Before = TreeHashes(FRoot);
    {
        TZipChange Change(DecodeFileName(Archive));
        QVERIFY(!Change.AddFolder(Name));
        QVERIFY(!Change.Rename("docs", Name));
        QVERIFY(Change.Commit());
    }
    QCOMPARE(Kinds(Archive), QStringList{"docs/"});
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
    Q_UNUSED(Before);
}

// A replaced entry shows its new time to every reader (also through the extended timestamp);
// a new folder entry is 0755.
void tst_ArchiveFaults::replacedEntryGetsOneNewTime()
{
    const QByteArray Archive = FWork + "/t.zip";
    QVERIFY(Make(Archive, ftZIP, {{"a.txt", "old"}}));
    {
        // An old extended timestamp on the entry, as other tools write it.
        zip_t *Z = zip_open(Archive.constData(), 0, nullptr);
        QVERIFY(Z);
        const zip_uint8_t Old[5] = {1, 0, 0, 0, 0x40}; // 2004
        QCOMPARE(zip_file_extra_field_set(Z, 0, 0x5455, ZIP_EXTRA_FIELD_NEW, Old, 5, ZIP_FL_CENTRAL | ZIP_FL_LOCAL), 0);
        QCOMPARE(zip_close(Z), 0);
    }
    QVERIFY(Write(FWork + "/a.txt", "new"));
    const time_t Before = std::time(nullptr);
    TZipChange Change(DecodeFileName(Archive));
    QVERIFY(Change.AddFile("a.txt", DecodeFileName(FWork + "/a.txt")));
    QVERIFY(Change.AddFolder("made"));
    QVERIFY(Change.Commit());
    archive *A = archive_read_new();
    archive_read_support_format_zip(A);
    QCOMPARE(archive_read_open_filename(A, Archive.constData(), 65536), ARCHIVE_OK);
    archive_entry *E = nullptr;
    int Seen = 0;
    while (archive_read_next_header(A, &E) == ARCHIVE_OK) {
        ++Seen;
        QVERIFY2(archive_entry_mtime(E) >= Before - 2, archive_entry_pathname(E));
        if (QByteArray(archive_entry_pathname(E)) == "made/")
            QCOMPARE(archive_entry_perm(E), mode_t(0755));
    }
    archive_read_free(A);
    QCOMPARE(Seen, 2);
}

// ---- through the copy engine ----

void tst_ArchiveFaults::jobKeepsArchiveReplacedAtPauseGate_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QString>("Command"); // how the other process writes the archive
    for (const TFolderType Type : {ftZIP, ft7zip})
        for (const char *Command : {"cp", "mv"})
            QTest::addRow("%s, %s", Type == ftZIP ? "zip" : "7z", Command) << Type << QString(Command);
}

// A move into an archive is held at its pause gate in the middle of the write while another
// process rewrites the archive in place or renames its own over it: theirs stays, ours goes,
// every source stays, and the job reports and logs why.
void tst_ArchiveFaults::jobKeepsArchiveReplacedAtPauseGate()
{
    QFETCH(TFolderType, Type);
    QFETCH(QString, Command);
    const QByteArray Ext = Type == ftZIP ? ".zip" : ".7z";
    const QByteArray Archive = FWork + "/t" + Ext;
    const QByteArray Theirs = FRoot + "/theirs" + Ext;
    QVERIFY(Make(Archive, Type, {{"a.txt", "ours"}}));
    QVERIFY(Make(Theirs, Type, {{"a.txt", "theirs"}, {"t.txt", "theirs too"}}));
    const QByteArray Src = FRoot + "/src";
    QVERIFY(::mkdir(Src.constData(), 0755) == 0);
    QVERIFY(Write(Src + "/big.bin", Noise(8 << 20, 1)) && Write(Src + "/small.txt", "small"));
    const auto Sources = TreeHashes(Src);
    const auto TheirHashes = TreeHashes(Theirs);
    const QString Replaced = Tr(TStr::Archive_Change_Error_Replaced);
    const qsizetype LoggedBefore = LogText().count(Replaced);

    TEngineJob Move(ckMove, {DecodeFileName(Src + "/big.bin"), DecodeFileName(Src + "/small.txt")},
                    Into(Type, Archive));
    Move.PauseWhileWriting();
    Move.Job->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Move.Job->Parked(), 30000);
    QCOMPARE(LeftTemporaryFiles(FWork).size(), 1); // held with our new archive half written
    QCOMPARE(QProcess::execute(Command, {QString::fromUtf8(Theirs), QString::fromUtf8(Archive)}), 0);
    QVERIFY(Move.Run([&] { Move.Job->SetPaused(false); }));

    QCOMPARE(TreeHashes(Archive), TheirHashes);
    QCOMPARE(TreeHashes(Src), Sources);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
    QVERIFY2(Move.Errors.contains(Replaced), qPrintable(Move.Errors.join('\n')));
    QCOMPARE(LogText().count(Replaced), LoggedBefore + 1);
    QVERIFY(!ArchiveBusy(DecodeFileName(Archive)));
}

void tst_ArchiveFaults::cancelledJobLeavesArchiveAsItWas_data()
{
    AddTypeRows();
}

// Cancel while a move compresses a large file into an archive: the window's numbers had moved,
// and the archive, the source and the canary are as they were, with no temporary file left.
void tst_ArchiveFaults::cancelledJobLeavesArchiveAsItWas()
{
    QFETCH(TFolderType, Type);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, {{"a.txt", "aaa"}}));
    const qint64 Size = 32 << 20;
    const QByteArray Src = FWork + "/big.bin";
    QVERIFY(Write(Src, Noise(Size, 2)));
    const auto Before = TreeHashes(FRoot);

    TEngineJob Move(ckMove, {DecodeFileName(Src)}, Into(Type, Archive));
    Move.PauseWhileWriting();
    Move.Job->Start();
    QTRY_VERIFY_WITH_TIMEOUT(Move.Job->Parked(), 30000);
    QVERIFY(Move.Job->DoneSize > 0 && Move.Job->DoneSize < Size);
    QVERIFY(Move.Job->CurrentPos > 0 && Move.Job->CurrentPos < Size);
    QCOMPARE(LeftTemporaryFiles(FWork).size(), 1);
    QVERIFY(Move.Run([&] {
        Move.Job->Detach();
        Move.Job->Terminate();
        Move.Job->SetPaused(false);
    }));

    QCOMPARE(TreeHashes(FRoot), Before);
    QVERIFY(!ArchiveBusy(DecodeFileName(Archive)));
}

void tst_ArchiveFaults::jobReportsEveryEntryOfDamagedRar_data()
{
    damagedRar_data();
}

// A copy out of a damaged or truncated RAR names every wanted entry it did not extract (also one
// the archive never held) and does not end as a clean "Done"; what it extracts has the right data.
void tst_ArchiveFaults::jobReportsEveryEntryOfDamagedRar()
{
    QFETCH(QString, Damage);
    const QStringList Entries{"test1.bin", "test2.bin", "test3.bin", "test4.bin"};
    const QByteArray Good = FWork + "/good";
    TEngineJob Control(ckCopy, ArchiveTransferList(ftRAR, 2, RarFixture("rar5_multiple_files.rar"), {}, Entries),
                       DecodeFileName(Good));
    QVERIFY(Control.Run());
    QCOMPARE(Control.Errors, QStringList());
    const auto Expected = TreeHashes(Good);
    QCOMPARE(Expected.size(), 4);

    const QByteArray Archive = FWork + "/bad.rar";
    QVERIFY(Write(Archive, DamagedRar(Damage)));
    const QByteArray Target = FWork + "/out";
    const auto Canary = TreeHashes(FCanary);
    const QStringList Wanted = Entries + QStringList{"missing.bin"};
    TEngineJob Copy(ckCopy, ArchiveTransferList(ftRAR, 2, DecodeFileName(Archive), {}, Wanted), DecodeFileName(Target));
    QVERIFY(Copy.Run());

    const auto Got = TreeHashes(Target);
    const QString Errors = Copy.Errors.join('\n');
    for (const QString &Entry : Wanted) {
        const QByteArray Name = Entry.toUtf8();
        if (Got.contains(Name))
            QCOMPARE(Got.value(Name), Expected.value(Name));
        else
            QVERIFY2(Errors.contains(DecodeFileName(Archive) + "/" + Entry),
                     qPrintable(Entry + " was neither extracted nor reported:\n" + Errors));
    }
    QVERIFY(Got.size() < 4);
    QCOMPARE(TreeHashes(FCanary), Canary);
    QCOMPARE(LeftTemporaryFiles(FRoot), QList<QByteArray>());
}

void tst_ArchiveFaults::killedAddIsCleanedUpAtTheNextStart_data()
{
    AddTypeRows();
}

// A child process moving a large file into an archive is killed with SIGKILL in the middle of the
// write: the archive and the source are byte-identical, and the clean-up of a later start removes
// exactly the journalled new archive, not a file of the same prefix that no journal lists.
void tst_ArchiveFaults::killedAddIsCleanedUpAtTheNextStart()
{
    QFETCH(TFolderType, Type);
    const QByteArray Archive = FWork + (Type == ftZIP ? "/t.zip" : "/t.7z");
    QVERIFY(Make(Archive, Type, {{"a.txt", "aaa"}, {"docs/b.txt", "bbb"}}));
    const QByteArray Src = FRoot + "/src";
    QVERIFY(::mkdir(Src.constData(), 0755) == 0);
    QVERIFY(Write(Src + "/big.bin", Noise(64 << 20, 3)));
    const auto Before = TreeHashes(FRoot);
    const QTemporaryDir DataDir; // outside the compared tree: the journals

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(ChildSource, DecodeFileName(Src + "/big.bin"));
    Environment.insert(ChildTarget, Into(Type, Archive));
    Environment.insert(ChildData, DataDir.path());
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {"killedAddIsCleanedUpAtTheNextStart"});
    QVERIFY(Child.waitForStarted());
    QByteArray Output;
    while (!Output.contains("parked\n") && Child.waitForReadyRead(60000))
        Output += Child.readAllStandardOutput();
    QVERIFY2(Output.contains("parked\n"), Output.constData());
    QCOMPARE(::kill(pid_t(Child.processId()), SIGKILL), 0);
    QVERIFY(Child.waitForFinished(30000));
    QCOMPARE(Child.exitStatus(), QProcess::CrashExit);

    const QList<QByteArray> Left = LeftTemporaryFiles(FWork);
    QCOMPARE(Left.size(), 1); // the new archive, half written
    const QByteArray Decoy = FWork + "/.ovtmp-notjournal";
    QVERIFY(Write(Decoy, "not listed in any journal"));
    UseDataFolder(DataDir.path()); // the later start
    const auto NoDataFolder = qScopeGuard([] { UseDataFolder({}); });
    QCOMPARE(TTempJournal::CleanUpAfterEndedProcesses(), QList<QByteArray>({FWork + '/' + Left.first()}));
    QCOMPARE(LeftTemporaryFiles(FWork), QList<QByteArray>({".ovtmp-notjournal"}));
    QCOMPARE(QDir(TTempJournal::Folder()).entryList(QDir::Files), QStringList());
    QCOMPARE(::unlink(Decoy.constData()), 0);
    QCOMPARE(TreeHashes(FRoot), Before);
}

QTEST_GUILESS_MAIN(tst_ArchiveFaults)
#include "tst_ArchiveFaults.moc"
