/*
 * Runs a folder watch thread on real folders and counts how often it reports a change and whether
 * it ends. TWatch starts a thread and collects its callbacks in two members that the tests poll
 * while the event loop runs. The tests cover joined bursts, folders that vanish or never existed,
 * changes made before the watch was armed, prompt termination and an idle thread that uses no
 * processor time.
 */
#include "FileListTests.h"

#include "base/Log.h"
#include "browser/core/FolderWatchThread.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A started watch with its notifications counted.
struct TWatch {
    // By default the folder was listed after every change the test made before.
    explicit TWatch(const QString &Folder, const QDateTime &ListedAt = QDateTime::currentDateTimeUtc().addSecs(10))
        : Thread(new TFolderWatchThread(Folder, ListedAt, &Owner))
    {
        // Both callbacks are set before Start, so a thread that reports or ends at once is still
        // counted.
        Thread->OnFolderChanged = [this] { ++Notifications; };
        Thread->OnTerminate = [this](TWorkerThread *) { Ended = true; };
        Thread->Start();
        QTest::qWait(200); // armed: the watch is set up first thing
    }
    // The thread may have ended and been deleted already, in which case the guarded pointer is
    // null. Detach comes before Terminate because the callbacks point into this object, which is
    // about to go.
    ~TWatch()
    {
        if (Thread) {
            Thread->Detach();
            Thread->Terminate();
        }
    }
    // Declared before Thread because members are built in this order and the thread takes Owner's
    // address as its parent.
    QObject Owner;
    QPointer<TFolderWatchThread> Thread;
    int Notifications = 0;
    bool Ended = false;
};

} // namespace

class tst_FolderWatchThread : public QObject
{
    Q_OBJECT
  private slots:
    // Runs once, before the first test, so the log exists while the threads run.
    void initTestCase() { TLog::Create(false); }
    void burstGivesOneNotification_data();
    void burstGivesOneNotification();
    void quietBurstsGiveOneEach();
    void goneFolderNotifiesAndEnds_data();
    void goneFolderNotifiesAndEnds();
    void changeBeforeWatchIsCaught_data();
    void changeBeforeWatchIsCaught();
    void unwatchableFolderEnds();
    void terminateEndsAtOnce();
    void idleWatchNeverWakes();

  private:
    QTemporaryDir FDir;
    int FFolders = 0;
    // Each call makes another folder, w1/, w2/ and so on, so one test's changes cannot reach a
    // watch of another test.
    QString NewFolder()
    {
        const QString Folder = FDir.filePath(QStringLiteral("w%1/").arg(++FFolders));
        QDir().mkpath(Folder);
        return Folder;
    }
};

void tst_FolderWatchThread::burstGivesOneNotification_data()
{
    QTest::addColumn<QString>("Change");
    QTest::newRow("created files") << "create";
    QTest::newRow("grown file") << "write";
    QTest::newRow("renamed file") << "rename";
    QTest::newRow("changed rights") << "chmod";
    QTest::newRow("removed files") << "remove";
}

void tst_FolderWatchThread::burstGivesOneNotification()
{
    QFETCH(QString, Change);
    const QString Folder = NewFolder();
    // Made before the watch starts, so that renaming, changing rights and removing have existing
    // files to work on and these 20 creations are not part of the burst.
    for (int I = 0; I < 20; ++I)
        MakeFile(Folder + QString::number(I));
    TWatch Watch(Folder);
    QElapsedTimer Burst;
    Burst.start();
    for (int I = 0; I < 20; ++I) { // about 400 ms, never quiet for 250 ms
        const QString Path = Folder + QString::number(I);
        if (Change == "create")
            MakeFile(Path + ".new");
        else if (Change == "write") {
            // This case appends one byte to the same file in each turn, so it tests repeated
            // writes and not writes to many files.
            QFile File(Folder + "0");
            QVERIFY(File.open(QIODevice::Append));
            File.write("x");
        } else if (Change == "rename")
            QVERIFY(QFile::rename(Path, Path + ".renamed"));
        else if (Change == "chmod")
            QVERIFY(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        else
            QVERIFY(QFile::remove(Path));
        QTest::qWait(20);
    }
    // The burst has only just stopped, so nothing may have been reported. The report follows after
    // the quiet time, and one more second shows that no second one comes.
    QCOMPARE(Watch.Notifications, 0);
    QTRY_COMPARE_WITH_TIMEOUT(Watch.Notifications, 1, 2000);
    QTest::qWait(1000);
    QCOMPARE(Watch.Notifications, 1);
    QVERIFY(!Watch.Ended);
}

void tst_FolderWatchThread::quietBurstsGiveOneEach()
{
    const QString Folder = NewFolder();
    TWatch Watch(Folder);
    MakeFile(Folder + "a");
    // Waiting for the report before the next change is what separates the bursts; without it the
    // two files could be joined into one notification.
    QTRY_COMPARE_WITH_TIMEOUT(Watch.Notifications, 1, 2000);
    MakeFile(Folder + "b");
    QTRY_COMPARE_WITH_TIMEOUT(Watch.Notifications, 2, 2000);
    // Something inside a sub-folder is no change of this folder.
    QVERIFY(QDir().mkdir(Folder + "sub"));
    QTRY_COMPARE_WITH_TIMEOUT(Watch.Notifications, 3, 2000);
    MakeFile(Folder + "sub/inner");
    QTest::qWait(1200);
    QCOMPARE(Watch.Notifications, 3);
}

void tst_FolderWatchThread::goneFolderNotifiesAndEnds_data()
{
    QTest::addColumn<bool>("Renamed");
    QTest::newRow("deleted") << false;
    QTest::newRow("renamed") << true;
}

void tst_FolderWatchThread::goneFolderNotifiesAndEnds()
{
    QFETCH(bool, Renamed);
    const QString Folder = NewFolder();
    TWatch Watch(Folder);
    if (Renamed)
        QVERIFY(QDir().rename(Folder, FDir.filePath("moved")));
    else
        QVERIFY(QDir().rmdir(Folder));
    QTRY_VERIFY_WITH_TIMEOUT(Watch.Ended, 2000);
    // The loss of the folder is reported once, although the thread also ends because of it.
    QCOMPARE(Watch.Notifications, 1);
}

void tst_FolderWatchThread::changeBeforeWatchIsCaught_data()
{
    QTest::addColumn<int>("ListedAfterChangeSecs");
    QTest::addColumn<int>("Notifications");
    // The number is added to the present time. With -2 the listing is two seconds older than the
    // file just made, so the list may lack it and one notification is due; with 2 the listing is
    // newer and none is.
    QTest::newRow("changed after the listing started") << -2 << 1;
    QTest::newRow("listed after the change") << 2 << 0;
}

void tst_FolderWatchThread::changeBeforeWatchIsCaught()
{
    QFETCH(int, ListedAfterChangeSecs);
    const QString Folder = NewFolder();
    MakeFile(Folder + "a");
    TWatch Watch(Folder, QDateTime::currentDateTimeUtc().addSecs(ListedAfterChangeSecs));
    // Nothing is changed after the watch starts, so a notification can only come from comparing
    // the folder with the listing time.
    QTest::qWait(300);
    QTEST(Watch.Notifications, "Notifications");
    QVERIFY(!Watch.Ended);
}

void tst_FolderWatchThread::unwatchableFolderEnds()
{
    // The folder was never made, so the watch cannot be set up at all.
    TWatch Watch(FDir.filePath("missing/"));
    QTRY_VERIFY_WITH_TIMEOUT(Watch.Ended, 1000);
    QCOMPARE(Watch.Notifications, 1); // the list then reads it once more and shows why it cannot
}

void tst_FolderWatchThread::terminateEndsAtOnce()
{
    const QString Folder = NewFolder();
    TWatch Watch(Folder);
    QElapsedTimer Clock;
    Clock.start();
    Watch.Thread->Terminate();
    QTRY_VERIFY_WITH_TIMEOUT(Watch.Ended, 2000);
    // 150 ms is shorter than the quiet time of a burst, so the thread has to be woken by Terminate
    // and cannot just finish a wait.
    QVERIFY2(Clock.elapsed() < 150, qPrintable(QString::number(Clock.elapsed()) + " ms"));
    QCOMPARE(Watch.Notifications, 0);
}

namespace {

// The context switches of the watch thread so far (each one a wake-up), found by its name: a
// thread is named after its class. -1 unless exactly one such thread runs.
qint64 WatchThreadSwitches()
{
    qint64 Found = -1;
    int Threads = 0;
    for (const QString &Task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Linux cuts a thread's name to 15 characters, so the full class name would never match
        // and only its beginning is compared. A thread can also end between the directory listing
        // and this open; it is then skipped.
        QFile Comm(QStringLiteral("/proc/self/task/%1/comm").arg(Task));
        if (!Comm.open(QIODevice::ReadOnly) || !Comm.readAll().startsWith("TFolderWatch"))
            continue;
        ++Threads;
        QFile Status(QStringLiteral("/proc/self/task/%1/status").arg(Task));
        if (!Status.open(QIODevice::ReadOnly))
            return -1;
        Found = 0;
        // Two lines of the status file contain this text, the voluntary and the nonvoluntary
        // switches, and both are added up.
        for (const QByteArray &Line : Status.readAll().split('\n'))
            if (Line.contains("ctxt_switches:"))
                Found += Line.mid(Line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return Threads == 1 ? Found : -1;
}

} // namespace

void tst_FolderWatchThread::idleWatchNeverWakes()
{
    // -1 also stands for more than one thread, so this waits until the count is no longer exactly
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(WatchThreadSwitches(), qint64(-1), 2000); // the earlier tests' watches ended
    const QString Folder = NewFolder();
    TWatch Watch(Folder);
    const qint64 Before = WatchThreadSwitches();
    QVERIFY(Before >= 0);
    QTest::qWait(2000);
    // Reading the counters does not wake the watched thread, so the difference over two seconds is
    // its own activity. One periodic check in that time would make it at least 1.
    QCOMPARE(WatchThreadSwitches() - Before, qint64(0));
    // Still watching: a change wakes it.
    MakeFile(Folder + "a");
    QTRY_COMPARE_WITH_TIMEOUT(Watch.Notifications, 1, 2000);
}

QTEST_MAIN(tst_FolderWatchThread)
#include "tst_FolderWatchThread.moc"
