/*
 * Drives the log through the free function Log() and reads the result back from the row model or
 * from the written text file. init() creates a log before each case and data row, and cleanup()
 * shuts it down afterwards, so a case that shuts the log down itself has to create another before
 * it returns. The wrapping cases replace font metrics by a fixed width per character, which lets
 * every line break be worked out by hand. The cases share one temporary folder and therefore use
 * different file names in it.
 */
#include "../SmallDisk.h"
#include "base/Log.h"
#include "base/LogRows.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Gives one string per row, so an entry wrapped over five rows yields five strings.
QStringList Texts(const TLogRows *Rows)
{
    QStringList Out;
    for (int R = 0; R < Rows->rowCount(); ++R)
        Out << Rows->index(R, TLogRows::colLog).data().toString();
    return Out;
}

// Every character is 10 pixels wide.
int TenPerChar(const QString &Text)
{
    return int(Text.size()) * 10;
}

} // namespace

class tst_Log : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void verboseLevelAndKinds();
    void wrapping_data();
    void wrapping();
    void rowLimitRemovesSecondEntry();
    void clearKeepsFirstRow();
    void saveJoinsWrappedEntries();
    void workerEntriesAreQueued();
    void nothingAfterShutdown();
    void fullDiskKeepsTheOldLog_data();
    void fullDiskKeepsTheOldLog();

private:
    TLogRows *Rows() { return TLog::Instance()->Rows(); }
    QTemporaryDir FDir;
    // Calls of ShowWindow in the present case; init() sets it back to 0.
    int FShown = 0;
};

void tst_Log::init()
{
    TLog::Create(false);
    FShown = 0;
    TLog::Instance()->ShowWindow = [this] { ++FShown; };
}

void tst_Log::cleanup()
{
    TLog::Shutdown(FDir.filePath("cleanup.txt"));
}

void tst_Log::verboseLevelAndKinds()
{
    QCOMPARE(TLog::Instance()->VerboseLevel(), 50);
    // 40 lies below the level of 50, so the entry adds no row and does not bring up the window.
    // The level itself is enough: "system" below is logged with exactly 50.
    Log("dropped", lkInformation, 40);
    QCOMPARE(Rows()->rowCount(), 0);
    QCOMPARE(FShown, 0);
    Log("shown", lkError, 1000);
    // The kind goes in as a plain number and has to come back from the model as lkSystem.
    Log("system", 7, 50);
    // Each shown line ends in a blank, because wrapping puts one after every word.
    QCOMPARE(Texts(Rows()), QStringList({"shown ", "system "}));
    QCOMPARE(Rows()->index(0, 0).data(TLogRows::ImageIndexRole).toInt(), int(lkError));
    QCOMPARE(Rows()->index(1, 0).data(TLogRows::ImageIndexRole).toInt(), int(lkSystem));
    QVERIFY(!Rows()->index(0, TLogRows::colTime).data().toString().isEmpty());
    QCOMPARE(FShown, 2);
    TLog::Shutdown(FDir.filePath("x.txt"));
    TLog::Create(true);
    // The flag given to Create() decides the level: 50 for false, 30 for true. cleanup() then
    // shuts down this second log.
    QCOMPARE(TLog::Instance()->VerboseLevel(), 30);
}

void tst_Log::wrapping_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("BreakLongWords");
    QTest::addColumn<QStringList>("Lines");
    // Column 100 px: a line must stay below 100, so at most 9 characters with the blank.
    QTest::newRow("fits") << "ab cd" << false << QStringList{"ab cd "};
    QTest::newRow("runs of blanks") << "ab    cd" << false << QStringList{"ab cd "};
    // "aaa bbb " takes 80 pixels; "ccc " would bring it to 120, so a new line starts.
    QTest::newRow("wraps") << "aaa bbb ccc ddd" << false << QStringList{"aaa bbb ", "ccc ddd "};
    // Unbroken, the long word takes 160 pixels with its blank. It stays whole, but neither
    // neighbour may share its line.
    QTest::newRow("long word alone") << "a bbbbbbbbbbbbbbb c" << false << QStringList{"a ", "bbbbbbbbbbbbbbb ", "c "};
    // An empty text still gives one line, the only one without a closing blank.
    QTest::newRow("empty") << "" << false << QStringList{""};
    // Eight letters and the blank make 90 pixels, the most that fits. The other seven make 80, and
    // "c " would bring that line to exactly 100, which is too wide.
    QTest::newRow("long word cut where it no longer fits")
        << "a bbbbbbbbbbbbbbb c" << true << QStringList{"a ", "bbbbbbbb ", "bbbbbbb ", "c "};
    // Cuts fall after a slash. Even "very/long " would be ten characters, 100 pixels, so it is
    // split too, while "long c " fits with 70.
    QTest::newRow("long path cut after its folders")
        << "a /usr/share/very/long c" << true << QStringList{"a ", "/usr/ ", "share/ ", "very/ ", "long c "};
    QTest::newRow("short words stay whole") << "aaa bbb ccc ddd" << true << QStringList{"aaa bbb ", "ccc ddd "};
}

void tst_Log::wrapping()
{
    QFETCH(QString, Text);
    QFETCH(bool, BreakLongWords);
    QTEST(WrapLogText(Text, 100, TenPerChar, BreakLongWords), "Lines");
}

void tst_Log::rowLimitRemovesSecondEntry()
{
    TLog *L = TLog::Instance();
    L->TextWidth = TenPerChar;
    L->WrapWidth = [] { return 100; };
    Log("first", lkInformation, 100);
    // No two neighbours fit on one row: even "over rows " is 100 pixels.
    Log("second entry wraps over rows", lkInformation, 100); // five rows
    for (int I = 0; I < 95; ++I)
        Log(QString::number(I), lkInformation, 100);
    // 1 row of "first", 5 of the second entry and 95 numbers. No entry has been removed up to
    // here; the next one sets off the removal.
    QCOMPARE(Rows()->rowCount(), 101);
    Log("new", lkInformation, 100);
    const QStringList After = Texts(Rows());
    QCOMPARE(After.first(), QString("first "));
    QCOMPARE(After.at(1), QString("0 ")); // the second entry went with its continuation rows
    QCOMPARE(After.last(), QString("new "));
    QCOMPARE(Rows()->rowCount(), 101 - 5 + 1);
}

void tst_Log::clearKeepsFirstRow()
{
    Log("one", lkInformation, 100);
    Log("two", lkInformation, 100);
    // As with the row limit, the first entry is the one that stays.
    Rows()->Clear();
    QCOMPARE(Texts(Rows()), QStringList({"one "}));
}

void tst_Log::saveJoinsWrappedEntries()
{
    TLog *L = TLog::Instance();
    L->TextWidth = TenPerChar;
    L->WrapWidth = [] { return 100; };
    Log("aaa bbb ccc ddd", lkError, 1000);
    Log("ok", lkNotice, 100);
    // The folder "sub" does not exist yet; SaveLog() has to create it.
    const QString Name = FDir.filePath("sub/log.txt");
    QVERIFY(L->SaveLog(Name));
    QFile File(Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // Rows of one entry are joined again behind the number of its kind, and a line feed stands
    // between entries but not after the last. The success message is missing here because it is
    // logged after the writing.
    QCOMPARE(QString::fromUtf8(File.readAll()), QString("<1>:aaa bbb ccc ddd \n<2>:ok "));
    QVERIFY(Texts(Rows()).join("").contains("MainForm:LogWindow:Log successfully saved!"));
    QVERIFY(!L->SaveLog(FDir.path())); // a folder cannot be written as a file
    QVERIFY(Texts(Rows()).join("").contains("MainForm:LogWindow:Could not save log file!"));
}

void tst_Log::workerEntriesAreQueued()
{
    QThread *Worker = QThread::create([] {
        for (int I = 0; I < 50; ++I)
            Log(QStringLiteral("worker %1").arg(I), lkInformation, 100);
    });
    Worker->start();
    QVERIFY(Worker->wait(5000)); // the writer never waits for the user-interface thread
    // wait() does not run this thread's event loop, so the queued entries cannot have become rows
    // yet. QTRY_COMPARE runs it and lets them in.
    QCOMPARE(Rows()->rowCount(), 0);
    QTRY_COMPARE(Rows()->rowCount(), 50);
    QCOMPARE(Texts(Rows()).at(49), QString("worker 49 "));
    delete Worker;
}

void tst_Log::nothingAfterShutdown()
{
    const QString Name = FDir.filePath("Logs/Log.txt");
    Log("kept", lkInformation, 100);
    TLog::Shutdown(Name);
    QVERIFY(!TLog::Instance());
    Log("ignored", lkError, 100000); // must not crash or write
    QFile File(Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(File.readAll());
    QVERIFY(Text.startsWith("<0>:kept "));
    QVERIFY(Text.contains("Operating system name: ")); // the system information is written at exit
    QVERIFY(!Text.contains("ignored"));
    TLog::Create(false); // for cleanup()
}

void tst_Log::fullDiskKeepsTheOldLog_data()
{
    QTest::addColumn<bool>("AtExit");
    QTest::newRow("saved log") << false;
    QTest::newRow("Log.txt at exit") << true;
}

void tst_Log::fullDiskKeepsTheOldLog()
{
    QFETCH(bool, AtExit);
    OV_MOUNT_SMALL_DISK(Disk, FDir.filePath("disk"));
    const QString Name = Disk.FilePath("Log.txt");
    Log("the entry of the last run", lkError, 1000);
    QVERIFY(TLog::Instance()->SaveLog(Name));
    Log("the entry of this run", lkError, 1000);
    QVERIFY(Disk.Fill());
    // Taken after Fill(), which changes the disk itself, so that the comparison at the end shows
    // only what the failed write did.
    const auto Before = Disk.Digests();
    if (AtExit) {
        TLog::Shutdown(Name);
        TLog::Create(false); // for cleanup()
    } else {
        QVERIFY(!TLog::Instance()->SaveLog(Name));
        // A failed save adds two rows: the file name with the system's error text, then the
        // general message.
        const int Last = Rows()->rowCount() - 1;
        QCOMPARE(Rows()->EntryKind(Last - 1), int(lkError));
        QVERIFY(Texts(Rows()).at(Last - 1).contains(Name + ": " + qt_error_string(ENOSPC)));
        QCOMPARE(Texts(Rows()).at(Last), QString("MainForm:LogWindow:Could not save log file! "));
    }
    QCOMPARE(Disk.Digests(), Before);
}

QTEST_GUILESS_MAIN(tst_Log)
#include "tst_Log.moc"
