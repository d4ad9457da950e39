/*
 * Runs the engine that reads a local folder on real folders, files, links and a FIFO, and checks
 * the entries, attributes, times and error messages it reports. RunFill() sets the callbacks,
 * calls Fill() and gathers all results in a TFillResult; the two tests about stopping drive the
 * engine directly, because they need callbacks of their own. initTestCase() builds one shared
 * folder whose content the expected name lists must match, so a change there means changing those
 * lists too. Other tests add folders beside it or use a temporary folder of their own. The log is
 * created before and shut down after each test row.
 */
#include "../folders/LogText.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileListViewFill_DefaultFolder.h"
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what one run handed over through its callbacks, and the totals read from the engine
// afterwards.
struct TFillResult {
    std::vector<TFillEntry> Entries;
    QStringList Messages;
    QList<int> Codes;
    QSet<QString> FolderNames;
    qint64 EntryCount = 0;

    // Points into Entries, so the pointer is valid only as long as this result lives and is not
    // changed. A name that was not listed gives null, which callers must check.
    const TFillEntry *Find(const QString &Name) const
    {
        for (const TFillEntry &Entry : Entries)
            if (Entry.Name == Name)
                return &Entry;
        return nullptr;
    }
    // The order in which a folder is read is not fixed, so names are sorted before they are
    // compared. The sort is case-sensitive and puts "B.EXE" before "a.exe"; expected lists must be
    // sorted the same way.
    QStringList SortedNames() const
    {
        QStringList Names;
        for (const TFillEntry &Entry : Entries)
            Names << Entry.Name;
        Names.sort();
        return Names;
    }
};

TFillResult RunFill(const QString &Folder, bool ShowHidden = true, const QString &Mask = QStringLiteral("*.*"))
{
    TFillResult Result;
    TFileListViewFill_DefaultFolder Engine(Folder, ShowHidden, QString(), Mask);
    // The callbacks write to the local Result and must be set before Fill(), which calls them
    // while it runs. The cancel flag is left alone, so the run goes on to its end.
    Engine.OnAddEntry = [&](const TFillEntry &Entry, bool &) { Result.Entries.push_back(Entry); };
    Engine.OnMessage = [&](const QString &Text, int Code) {
        Result.Messages << Text;
        Result.Codes << Code;
    };
    Engine.Fill();
    Result.FolderNames = Engine.FolderNames;
    Result.EntryCount = Engine.EntryCount;
    return Result;
}

// True only if all the bytes were written, so a partial write fails the calling test at once.
bool WriteFile(const QString &Path, const QByteArray &Data)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

bool SetTimes(const QString &Path, const QDateTime &Accessed, const QDateTime &Modified)
{
    const auto ToTimespec = [](const QDateTime &Time) {
        const qint64 Ms = Time.toMSecsSinceEpoch();
        // The nanoseconds must not be negative, so the seconds are rounded down. For -1 ms, -((999
        // + 1) / 1000) gives -1 second, and the rest is 999 ms; plain division would give second 0
        // and -1 ms, which utimensat() refuses.
        const qint64 Secs = Ms >= 0 ? Ms / 1000 : -((999 - Ms) / 1000); // rounded down before 1970 too
        return timespec{time_t(Secs), long(Ms - Secs * 1000) * 1000000};
    };
    // utimensat() expects the access time first and the modification time second.
    const timespec Times[2] = {ToTimespec(Accessed), ToTimespec(Modified)};
    // The flag makes the call change a link itself and not the file it points to.
    return utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), Times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Marks the child process that foldersWithoutPermission() starts, so that the child runs the check
// itself and does not start another one.
const char AsUserVariable[] = "OV_TEST_AS_UNPRIVILEGED_USER";

} // namespace

class tst_FileListViewFill_DefaultFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listing_data();
    void listing();
    void entryDetails_data();
    void entryDetails();
    void timesKeepTheirValues_data();
    void timesKeepTheirValues();
    void timesShowAsLocalTimes_data();
    void timesShowAsLocalTimes();
    void invalidMaskIsReportedNotThrown_data();
    void invalidMaskIsReportedNotThrown();
    void unlistableFolders_data();
    void unlistableFolders();
    void foldersWithoutPermission_data();
    void foldersWithoutPermission();
    void relativeFolderIsRefused_data();
    void relativeFolderIsRefused();
    void namesThatAreNotUtf8();
    void terminationIsAskedForEveryEntryRead();
    void cancelStopsAtOnce();

private:
    // Removed with its content when the test object is destroyed. The log file goes here too.
    QTemporaryDir FDir;
    QString FFolder; // the listed fixture, with its trailing "/"
};

void tst_FileListViewFill_DefaultFolder::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFolder = FDir.filePath("list") + QLatin1Char('/');
    // "tools.exe" is a folder whose name looks like a program, and ".cache" is a hidden one: they
    // show that a mask does not filter folders while the hidden setting does.
    for (const char *Folder : {"Sub", "tools.exe", ".cache"})
        QVERIFY(QDir().mkpath(FFolder + Folder));
    // The five bytes written here are the size that entryDetails_data() expects. "B.EXE" is there
    // to show that masks ignore case.
    for (const char *File : {"a.exe", "B.EXE", "readme.txt", ".hidden.exe", "readonly"})
        QVERIFY(WriteFile(FFolder + File, "12345"));
    QVERIFY(chmod(QFile::encodeName(FFolder + "readonly").constData(), 0444) == 0);
    QVERIFY(mkfifo(QFile::encodeName(FFolder + "fifo").constData(), 0644) == 0);
    QVERIFY(QFile::link(FFolder + "Sub", FFolder + "sublink"));
    // The target is not created anywhere, so this link stays dangling.
    QVERIFY(QFile::link(FFolder + "gone.exe", FFolder + "dangling.exe"));
}

// Runs before each data row as well as before each plain test, so a row finds no log lines of an
// earlier one.
void tst_FileListViewFill_DefaultFolder::init()
{
    TLog::Create(false);
}

void tst_FileListViewFill_DefaultFolder::cleanup()
{
    // Written beside the listed folder and not into it, or the log would turn up as an entry in
    // later listings.
    TLog::Shutdown(FDir.filePath("log.txt"));
}

void tst_FileListViewFill_DefaultFolder::listing_data()
{
    QTest::addColumn<bool>("ShowHidden");
    QTest::addColumn<QString>("Mask");
    QTest::addColumn<QStringList>("Names");
    // A link to a folder counts as a folder, so "sublink" belongs here and passes any file mask.
    const QStringList Folders{"Sub", "sublink", "tools.exe"};
    const QStringList Files{"B.EXE", "a.exe", "dangling.exe", "fifo", "readme.txt", "readonly"};
    // "*.*" stands for all names, also those without a dot such as "fifo" and "readonly".
    QTest::newRow("all, hidden shown") << true << "*.*" << Folders + Files + QStringList{".cache", ".hidden.exe"};
    QTest::newRow("all, hidden left out") << false << "*.*" << Folders + Files;
    QTest::newRow("*.exe keeps every folder")
        << true << "*.exe" << Folders + QStringList{".cache", ".hidden.exe", "B.EXE", "a.exe", "dangling.exe"};
    QTest::newRow("*.exe, hidden left out")
        << false << "*.exe" << Folders + QStringList{"B.EXE", "a.exe", "dangling.exe"};
    // Masks are separated by semicolons, and the blanks around them do not count. "readme.txt"
    // fits both masks but must be listed once.
    QTest::newRow("mask list") << false << " *.txt ; read*" << Folders + QStringList{"readme.txt", "readonly"};
    QTest::newRow("mask matching no file") << false << "*.none" << Folders;
}

void tst_FileListViewFill_DefaultFolder::listing()
{
    QFETCH(bool, ShowHidden);
    QFETCH(QString, Mask);
    QFETCH(QStringList, Names);
    const TFillResult Result = RunFill(FFolder, ShowHidden, Mask);
    // Sorted like the result, so only the content counts. An entry reported twice would still show
    // up as a difference.
    Names.sort();
    QCOMPARE(Result.SortedNames(), Names);
    // Counts the entries reported, not those read: what the mask or the hidden setting leaves out
    // is not included.
    QCOMPARE(Result.EntryCount, qint64(Names.size()));
    QVERIFY(Result.Messages.isEmpty());
    // FolderNames must hold exactly the names of the entries flagged as folders, here including
    // the link to a folder.
    QSet<QString> Folders;
    for (const TFillEntry &Entry : Result.Entries)
        if (Entry.Attributes & faDirectory)
            Folders.insert(Entry.Name);
    QCOMPARE(Result.FolderNames, Folders);
}

void tst_FileListViewFill_DefaultFolder::entryDetails_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Attributes");
    QTest::addColumn<qint64>("Size");
    QTest::newRow("file") << "a.exe" << 0 << qint64(5);
    QTest::newRow("folder has size 0") << "Sub" << int(faDirectory) << qint64(0);
    // Links to folders are followed: the entry has the attributes and the size 0 of a folder and
    // nothing that marks it as a link.
    QTest::newRow("link to a folder is a folder") << "sublink" << int(faDirectory) << qint64(0);
    QTest::newRow("hidden folder") << ".cache" << (faHidden | faDirectory) << qint64(0);
    QTest::newRow("hidden file") << ".hidden.exe" << int(faHidden) << qint64(5);
    QTest::newRow("read-only file") << "readonly" << int(faReadOnly) << qint64(5);
    QTest::newRow("FIFO is a system entry") << "fifo" << int(faSysFile) << qint64(0);
    // The target cannot be read, yet the entry is listed. Its size is 0 and not the length of the
    // target path, which lstat() reports for a link.
    QTest::newRow("dangling link is the link") << "dangling.exe" << 0 << qint64(0);
}

void tst_FileListViewFill_DefaultFolder::entryDetails()
{
    QFETCH(QString, Name);
    const TFillResult Result = RunFill(FFolder);
    const TFillEntry *Entry = Result.Find(Name);
    // Find() gives null for a name that is not listed, so this check has to come before the
    // pointer is used.
    QVERIFY(Entry);
    QTEST(int(Entry->Attributes), "Attributes");
    QTEST(Entry->Size, "Size");
    // The same mapping as a single path query.
    QCOMPARE(int(Entry->Attributes), GetPathAttributes(FFolder + Name));
    QVERIFY(Entry->Modified.isValid() && Entry->Created.isValid() && Entry->Accessed.isValid());
    QVERIFY(Entry->ArchiveEntry.isNull());
}

// The rows hold times that a DOS time stamp would lose: it counts in steps of two seconds and
// reaches only from 1980 to 2107. Modified and Accessed differ in each row, so mixing them up
// would show.
void tst_FileListViewFill_DefaultFolder::timesKeepTheirValues_data()
{
    QTest::addColumn<QDateTime>("Modified");
    QTest::addColumn<QDateTime>("Accessed");
    const auto Local = [](int Year, int Month, int Day, int H, int M, int S, int Ms) {
        return QDateTime(QDate(Year, Month, Day), QTime(H, M, S, Ms));
    };
    QTest::newRow("odd seconds, milliseconds") << Local(2001, 2, 3, 4, 5, 7, 250) << Local(2010, 6, 7, 8, 9, 11, 0);
    QTest::newRow("before 1980") << Local(1970, 1, 2, 0, 0, 1, 0) << Local(1975, 3, 4, 5, 6, 7, 0);
    QTest::newRow("after 2107") << Local(2150, 12, 31, 23, 59, 59, 0) << Local(2120, 1, 1, 0, 0, 0, 0);
}

void tst_FileListViewFill_DefaultFolder::timesKeepTheirValues()
{
    QFETCH(QDateTime, Modified);
    QFETCH(QDateTime, Accessed);
    // The name of the row becomes the folder name, so each row lists a fresh folder with a single
    // file in it.
    const QString Folder = FDir.filePath(QTest::currentDataTag()) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(WriteFile(Folder + "f", "x"));
    // Set after the file is written and closed, since writing would change the modification time
    // again.
    QVERIFY(SetTimes(Folder + "f", Accessed, Modified));
    const TFillResult Result = RunFill(Folder);
    QCOMPARE(Result.Entries.size(), size_t(1));
    const TFillEntry &Entry = Result.Entries.front();
    QCOMPARE(Entry.Modified, Modified);
    QCOMPARE(Entry.Accessed, Accessed);
    // The birth time where the file system keeps one (just now), else the modification time.
    QVERIFY(Entry.Created == Modified || qAbs(Entry.Created.secsTo(QDateTime::currentDateTime())) < 60);
}

void tst_FileListViewFill_DefaultFolder::timesShowAsLocalTimes_data()
{
    // Instants in UTC, and their wall-clock time in Berlin (whose clocks change twice a year).
    QTest::addColumn<qint64>("Ms");
    QTest::addColumn<QString>("Wall");
    const auto Utc = [](int Year, int Month, int Day, int H, int M, int S, int Ms = 0) {
        return QDateTime(QDate(Year, Month, Day), QTime(H, M, S, Ms), Qt::UTC).toMSecsSinceEpoch();
    };
    // Berlin is one hour ahead of UTC in winter and two in summer, so 11:00 becomes 12:00 here and
    // 13:00 in the next row. The 999 ms are cut off and not rounded up, so the text ends in 07.
    QTest::newRow("winter") << Utc(2021, 1, 15, 11, 0, 7, 999) << "2021-01-15 12:00:07";
    QTest::newRow("summer") << Utc(2021, 7, 15, 11, 0, 8) << "2021-07-15 13:00:08";
    // One second apart in UTC, these two rows are an hour and a second apart on the clock:
    // 01:59:59 is followed by 03:00:00.
    QTest::newRow("last second before spring forward") << Utc(2021, 3, 28, 0, 59, 59) << "2021-03-28 01:59:59";
    QTest::newRow("first second after spring forward") << Utc(2021, 3, 28, 1, 0, 0) << "2021-03-28 03:00:00";
    // When the clocks go back, 00:30:01 and 01:30:01 UTC both read 02:30:01. The texts of these
    // two rows are equal, so only the comparison in milliseconds tells them apart.
    QTest::newRow("doubled hour, first time") << Utc(2021, 10, 31, 0, 30, 1) << "2021-10-31 02:30:01";
    QTest::newRow("doubled hour, second time") << Utc(2021, 10, 31, 1, 30, 1) << "2021-10-31 02:30:01";
    // An hour before midnight in UTC is already midnight of 1 January 1980 in Berlin, the first
    // moment a DOS time can express.
    QTest::newRow("first DOS second") << Utc(1979, 12, 31, 23, 0, 0) << "1980-01-01 00:00:00";
    QTest::newRow("epoch") << qint64(0) << "1970-01-01 01:00:00";
    QTest::newRow("far past") << Utc(1905, 6, 1, 12, 0, 1) << "1905-06-01 13:00:01";
    QTest::newRow("last DOS year") << Utc(2107, 12, 31, 22, 59, 59) << "2107-12-31 23:59:59";
    QTest::newRow("far future, summer") << Utc(2300, 7, 1, 12, 0, 1) << "2300-07-01 14:00:01";
}

// The texts a list shows are those of the instant converted to local time by Qt, whatever form
// the engine hands the time over in.
void tst_FileListViewFill_DefaultFolder::timesShowAsLocalTimes()
{
    QFETCH(qint64, Ms);
    QFETCH(QString, Wall);
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        QSKIP("no time-zone data for Europe/Berlin (package tzdata)");
    const QByteArray OldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library must be told to read the changed variable again; otherwise its conversions
    // could go on using the old zone.
    tzset();
    // A failed check returns from the middle of the test. The guard runs then as well, so later
    // tests do not keep using Berlin time.
    const auto RestoreZone = qScopeGuard([&] {
        qputenv("TZ", OldZone);
        tzset();
    });
    const QString Folder = FDir.filePath(QStringLiteral("zone-%1/").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(Folder));
    QVERIFY(WriteFile(Folder + "f", "x"));
    const QDateTime Instant = QDateTime::fromMSecsSinceEpoch(Ms); // local, converted by Qt
    QVERIFY(SetTimes(Folder + "f", Instant, Instant));
    const TFillResult Result = RunFill(Folder);
    QCOMPARE(Result.Entries.size(), size_t(1));
    const TFillEntry &Entry = Result.Entries.front();
    // Three things must hold for both times: the instant is exact to the millisecond, the
    // wall-clock text is right, and the program's own conversions give the same for the engine's
    // value as for one made by Qt.
    for (const QDateTime &Time : {Entry.Modified, Entry.Accessed}) {
        QCOMPARE(Time.toMSecsSinceEpoch(), Ms);
        QCOMPARE(Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Wall);
        QCOMPARE(FileDateTimeText(Time), FileDateTimeText(Instant));
        QCOMPARE(FileTimeToDosTime(Time), FileTimeToDosTime(Instant));
    }
}

// The masks are tried from left to right. A file that "*.exe" accepts does not get as far as the
// broken "[a-" and stays; with the broken mask in front, no file gets through. Folders are listed
// either way, since masks do not apply to them.
void tst_FileListViewFill_DefaultFolder::invalidMaskIsReportedNotThrown_data()
{
    QTest::addColumn<QString>("Mask");
    QTest::addColumn<QStringList>("Names");
    const QStringList Folders{"Sub", "sublink", "tools.exe"};
    QTest::newRow("files an earlier mask matches stay")
        << "*.exe;[a-" << Folders + QStringList{"B.EXE", "a.exe", "dangling.exe"};
    QTest::newRow("bad mask first: folders only") << "[a-;*.exe" << Folders;
}

void tst_FileListViewFill_DefaultFolder::invalidMaskIsReportedNotThrown()
{
    QFETCH(QString, Mask);
    TLog::Instance()->SetVerboseLevel(0);
    TFillResult Result;
    // Turns an exception that leaves Fill() into a failure with a clear text.
    try {
        Result = RunFill(FFolder, false, Mask);
    } catch (...) {
        QFAIL("the mask error escaped from Fill()");
    }
    QFETCH(QStringList, Names);
    Names.sort();
    QCOMPARE(Result.SortedNames(), Names);
    // One message for the whole run, although several files such as "readme.txt" and "fifo" fail
    // "*.exe" and get as far as the broken mask.
    QCOMPARE(Result.Messages, QStringList{Tr(TStr::Trans_Search_Error_EmptyFileMask)});
    // The message names only the kind of error, while the log line also has the mask as it was
    // entered.
    QVERIFY(LogText().contains(Tr(TStr::Trans_Search_Error_EmptyFileMask) + ": " + Mask));
}

// The system's text in its own language: the tests must not assume English system messages.
static QString ErrorMessage(int Code)
{
    // Builds the text in the form the engine reports it: the system's message followed by the
    // number, for ENOENT on Linux "(error code: 2)".
    return QString("%1 (error code: %2)").arg(qt_error_string(Code)).arg(Code);
}

// Uses the folders that initTestCase() has set up, which is possible because it runs before the
// rows are asked for.
void tst_FileListViewFill_DefaultFolder::unlistableFolders_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<QString>("Message");
    QTest::addColumn<int>("Code");
    QTest::newRow("missing folder") << FDir.filePath("missing/") << ErrorMessage(ENOENT) << ENOENT;
    // The trailing slash makes the system treat the file as a folder, so opening it fails with
    // ENOTDIR and not ENOENT.
    QTest::newRow("a file as the folder") << FFolder + "a.exe/" << ErrorMessage(ENOTDIR) << ENOTDIR;
}

void tst_FileListViewFill_DefaultFolder::unlistableFolders()
{
    QFETCH(QString, Folder);
    const TFillResult Result = RunFill(Folder);
    QVERIFY(Result.Entries.empty());
    // value(0) gives an empty text if there was no message, so the comparison fails cleanly
    // instead of reading past the end.
    QTEST(Result.Messages.value(0), "Message");
    QCOMPARE(Result.Messages.size(), 1);
    QTEST(Result.Codes.value(0), "Code");
}

void tst_FileListViewFill_DefaultFolder::foldersWithoutPermission_data()
{
    QTest::addColumn<int>("Mode");
    QTest::addColumn<QStringList>("Names");
    QTest::addColumn<QStringList>("Messages");
    // Reading a folder's names takes the read permission, looking at the entries takes the search
    // permission. With neither, the folder cannot be opened and EACCES is reported; with read
    // alone the names are listed and no message appears.
    QTest::newRow("no read, no search") << 0000 << QStringList() << QStringList{ErrorMessage(EACCES)};
    // The names can be read but not their status: listed without details.
    QTest::newRow("read without search") << 0444 << QStringList{"Sub", "f.txt"} << QStringList();
}

// Root ignores permissions, so as root the test runs itself as an unprivileged user.
void tst_FileListViewFill_DefaultFolder::foldersWithoutPermission()
{
    QFETCH(int, Mode);
    QFETCH(QStringList, Names);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet(AsUserVariable)) {
        const QString Setpriv = QStandardPaths::findExecutable("setpriv");
        if (Setpriv.isEmpty())
            QSKIP("setpriv is needed to drop root's permissions");
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(AsUserVariable, "1");
        Child.setProcessEnvironment(Environment);
        Child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program under another user and group, without extra groups. The last
        // argument is the test name and the current row joined by a colon, so the child runs just
        // this row.
        Child.start(Setpriv,
            {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                QStringLiteral("foldersWithoutPermission:") + QTest::currentDataTag()});
        QVERIFY(Child.waitForFinished(60000));
        const QByteArray Output = Child.readAll();
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0, Output.constData());
        // An exit code of 0 is not enough, since a skipped test gives it too. Only the PASS line
        // proves that the child really ran the check.
        QVERIFY2(Output.contains("PASS   : tst_FileListViewFill_DefaultFolder::foldersWithoutPermission("),
            Output.constData());
        return;
    }
    QTemporaryDir Own;
    QVERIFY(Own.isValid());
    const QString Folder = Own.filePath("locked") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(Folder + "Sub"));
    QVERIFY(WriteFile(Folder + "f.txt", "x"));
    const QByteArray Encoded = QFile::encodeName(Folder);
    // Locked only after the content has been made, since nothing could be created in the folder
    // afterwards.
    QVERIFY(chmod(Encoded.constData(), mode_t(Mode)) == 0);
    // Without its permissions back, the folder could not be emptied and removed. The guard is
    // declared after Own and so runs before Own deletes its content.
    const auto Restore = qScopeGuard([&] { chmod(Encoded.constData(), 0700); });
    const TFillResult Result = RunFill(Folder);
    QCOMPARE(Result.SortedNames(), Names);
    QTEST(Result.Messages, "Messages");
    // "Sub" must be known as a folder even though its status cannot be read here, so the engine
    // needs another source for it, such as the type in the directory entry.
    QCOMPARE(Result.FolderNames, QSet<QString>(Names.contains("Sub") ? QSet<QString>{"Sub"} : QSet<QString>()));
}

void tst_FileListViewFill_DefaultFolder::relativeFolderIsRefused_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::newRow("a folder of the working folder") << "rel/";
    QTest::newRow("a network share before its engine") << "smb://server/share/";
    QTest::newRow("empty") << "";
}

// Nothing but an absolute path may reach open(): a relative one would list whatever the
// working folder happens to hold.
void tst_FileListViewFill_DefaultFolder::relativeFolderIsRefused()
{
    QFETCH(QString, Folder);
    QTemporaryDir Work;
    QVERIFY(QDir().mkpath(Work.filePath("rel")) && QDir().mkpath(Work.filePath("smb:/server/share")));
    QVERIFY(WriteFile(Work.filePath("rel/found"), "x") && WriteFile(Work.filePath("smb:/server/share/found"), "x"));
    const QString Before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Work.path()));
    // Goes back before Work is deleted, and also when a check fails, so later tests do not start
    // in a folder that is gone.
    const auto Back = qScopeGuard([&] { QDir::setCurrent(Before); });
    const TFillResult Result = RunFill(Folder);
    QVERIFY(Result.Entries.empty());
    // The refusal looks like a missing folder: one message and the code ENOENT.
    QCOMPARE(Result.Messages,
             QStringList{QStringLiteral("%1 (error code: %2)").arg(qt_error_string(ENOENT)).arg(ENOENT)});
    QCOMPARE(Result.Codes, QList<int>{ENOENT});
}

// Two names that differ only in bytes that are not UTF-8 stay two entries, and each entry's
// path reaches exactly its own file.
void tst_FileListViewFill_DefaultFolder::namesThatAreNotUtf8()
{
    const QString Folder = FDir.filePath("bytes") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(Folder));
    QHash<QByteArray, ino_t> Inodes;
    // The bytes 0xff and 0xfe do not occur in UTF-8. If both were replaced by the same substitute
    // character, the two names would become one.
    for (const QByteArray &Name : {QByteArray("bad-\xff.txt"), QByteArray("bad-\xfe.txt")}) {
        const QByteArray Path = EncodeFileName(Folder) + Name;
        // Opened with the raw bytes, because QFile would encode the name itself. O_EXCL makes the
        // call fail if the file already exists, so two names falling together would be noticed
        // here.
        const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(Fd >= 0);
        struct stat St {
        };
        QCOMPARE(fstat(Fd, &St), 0);
        // Both files have the same size, 9 bytes, so only the inode number shows which of them a
        // path reaches.
        Inodes.insert(Name, St.st_ino);
        QCOMPARE(write(Fd, Name.constData(), size_t(Name.size())), ssize_t(Name.size()));
        close(Fd);
    }
    // Qt cannot name the files, so the temporary folder could not remove them.
    const auto Remove = qScopeGuard([&] {
        for (const QByteArray &Name : Inodes.keys())
            unlink((EncodeFileName(Folder) + Name).constData());
    });
    // The mask has to match these names as well, although part of them is not valid text.
    const TFillResult Result = RunFill(Folder, true, "*.txt");
    QCOMPARE(Result.Entries.size(), size_t(2));
    QSet<QByteArray> Seen;
    for (const TFillEntry &Entry : Result.Entries) {
        // Turns the listed name back into bytes. This must give exactly the name on disk, or the
        // lookup of the inode below finds nothing.
        const QByteArray Raw = EncodeFileName(Entry.Name);
        Seen.insert(Raw);
        struct stat St {
        };
        QCOMPARE(stat(EncodeFileName(Folder + Entry.Name).constData(), &St), 0);
        QCOMPARE(St.st_ino, Inodes.value(Raw));
        QCOMPARE(Entry.Size, qint64(Raw.size()));
        QCOMPARE(GetFileSize64(Folder + Entry.Name), qint64(Raw.size()));
    }
    QCOMPARE(Seen, QSet<QByteArray>({"bad-\xff.txt", "bad-\xfe.txt"}));
}

void tst_FileListViewFill_DefaultFolder::cancelStopsAtOnce()
{
    TFileListViewFill_DefaultFolder Engine(FFolder, true, QString(), "*.*");
    int Reported = 0;
    // Cancels while the second of eleven entries is being reported. No further entry may follow,
    // and the one that was cancelled at still counts in EntryCount.
    Engine.OnAddEntry = [&](const TFillEntry &, bool &Cancel) { Cancel = ++Reported == 2; };
    Engine.Fill();
    QCOMPARE(Reported, 2);
    QCOMPARE(Engine.EntryCount, qint64(2));
}

// A mask that hides nearly everything must not keep a cancelled load reading a huge folder.
void tst_FileListViewFill_DefaultFolder::terminationIsAskedForEveryEntryRead()
{
    // The folder must hold far more files than are read before the stop, so that an engine which
    // reads on would give itself away by asking more often.
    const QString Folder = FDir.filePath("many") + QLatin1Char('/');
    QVERIFY(QDir().mkpath(Folder));
    const QByteArray Raw = EncodeFileName(Folder);
    for (int I = 0; I < 50000; ++I) {
        const int Fd = open((Raw + QByteArray::number(I) + ".txt").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(Fd >= 0);
        close(Fd);
    }
    constexpr int CancelAfter = 1000; // entries read when the user cancels
    TFileListViewFill_DefaultFolder Engine(Folder, true, QString(), "*.none");
    int Asked = 0;
    // Answers true at the 1001st question. An engine that asked only for the entries it shows
    // would not ask at all here, since "*.none" matches no file.
    Engine.Terminated = [&] { return ++Asked > CancelAfter; };
    // QFAIL only leaves the callback, not the test, but the test is still marked as failed.
    Engine.OnAddEntry = [](const TFillEntry &, bool &) { QFAIL("the mask lets nothing through"); };
    Engine.Fill();
    // Exactly one more than CancelAfter: the engine asked until it got the first true and not once
    // after it.
    QCOMPARE(Asked, CancelAfter + 1);
}

// Starts without a graphical application, as nothing here needs a display. The .moc file below
// belongs to the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(tst_FileListViewFill_DefaultFolder)
#include "tst_FileListViewFill_DefaultFolder.moc"
