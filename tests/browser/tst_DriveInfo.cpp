/*
 * Checks the figures behind the drive list without any window: the free share and its warning
 * colour, the order of the rows for each column and the summed status line. Sorting and status
 * line use the same constant set of five drives, so a changed drive there affects both. The last
 * two tests run real worker threads, one reading the size of the root and one proving what a time
 * limit does to a worker that is stuck and to one that is quick.
 */
#include "browser/core/DriveInfo.h"
#include "browser/core/DriveCheckThread.h"
#include "browser/core/TimeLimitedWorker.h"
#include "../TestWorkers.h"
#include "folders/core/helper_functions.h"

#include <QtTest>

#include <algorithm>

class tst_DriveInfo : public QObject
{
    Q_OBJECT
private slots:
    // Expected texts such as "50.0%" need the decimal point of the C locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void freeShare_data();
    void freeShare();
    void sortOrder_data();
    void sortOrder();
    void statusLine();
    void sizeThread();
    void timeLimit();
};

void tst_DriveInfo::freeShare_data()
{
    QTest::addColumn<qint64>("Total");
    QTest::addColumn<qint64>("Free");
    QTest::addColumn<QString>("Percent");
    QTest::addColumn<int>("Red");
    QTest::newRow("half free") << qint64(1000) << qint64(500) << "50.0%" << 0;
    QTest::newRow("a tenth free is still black") << qint64(1000) << qint64(100) << "10.0%" << 0;
    // The expected values follow 255 * (1 - share / 10%): a share of 5% gives 127.5 and so 128,
    // 2.5% gives 191.25 and so 191, and from 10% upwards the red stays 0.
    QTest::newRow("5% free, 127.5 rounds to even") << qint64(1000) << qint64(50) << "5.0%" << 128;
    QTest::newRow("2.5% free") << qint64(1000) << qint64(25) << "2.5%" << 191;
    QTest::newRow("full") << qint64(1000) << qint64(0) << "0.0%" << 255;
    // A share would mean dividing by zero here, so the text stays empty although both sizes are
    // known.
    QTest::newRow("size 0: no share, no warning") << qint64(0) << qint64(0) << "" << 0;
    QTest::newRow("no disc") << qint64(-1) << qint64(-1) << "" << 0;
}

void tst_DriveInfo::freeShare()
{
    QFETCH(qint64, Total);
    QFETCH(qint64, Free);
    QTEST(FreePercentText({Total, Free}), "Percent");
    QTEST(WarningRed({Total, Free}), "Red");
}

namespace {

TDriveInfoRecord Record(const QString &Id, const QString &Caption, qint64 Total, qint64 Free, const QString &FileSystem)
{
    TDriveInfoRecord R;
    R.Drive.Id = Id;
    R.Drive.Caption = Caption;
    R.Drive.FileSystem = FileSystem;
    R.Size = {Total, Free};
    return R;
}

// Takes the rows by value, so the shared constant set stays unsorted. The stable sort leaves rows
// that compare equal in the order given, which lets sortOrder() find ties: if DriveInfoLess left
// two rows undecided, the set and its reverse would give different results.
QStringList SortedIds(std::vector<TDriveInfoRecord> Rows, int Column)
{
    std::stable_sort(Rows.begin(), Rows.end(), [&](const auto &A, const auto &B) { return DriveInfoLess(A, B, Column); });
    QStringList Ids;
    for (const TDriveInfoRecord &Row : Rows)
        Ids << Row.Drive.Id;
    return Ids;
}

const std::vector<TDriveInfoRecord> Rows = {
    Record("/media/cd/", "", -1, -1, ""),                 // no disc
    Record("/", "root", 1000, 100, "ext4"),               // 10% free, 900 used
    Record("/data/", "data", 4000, 3000, "xfs"),          // 75% free, 1000 used
    Record("/boot/", "boot", 200, 140, "vfat"),           // 70% free, 60 used
    Record("/zero/", "zero", 0, 0, "tmpfs"),
};

} // namespace

void tst_DriveInfo::sortOrder_data()
{
    QTest::addColumn<int>("Column");
    QTest::addColumn<QStringList>("Ids");
    QTest::newRow("drive: no disc sorts by name too") << 0 << QStringList{"/", "/boot/", "/data/", "/media/cd/", "/zero/"};
    // Sorted by the captions boot, data, root and zero. The drive without a disc has an empty
    // caption, which plain text order would put first, but it goes last in every column except the
    // drive column.
    QTest::newRow("volume name") << 1 << QStringList{"/boot/", "/data/", "/", "/zero/", "/media/cd/"};
    QTest::newRow("total, largest first") << 2 << QStringList{"/data/", "/", "/boot/", "/zero/", "/media/cd/"};
    QTest::newRow("free") << 3 << QStringList{"/data/", "/boot/", "/", "/zero/", "/media/cd/"};
    // Used is total minus free: 1000, 900, 60 and 0.
    QTest::newRow("used") << 4 << QStringList{"/data/", "/", "/boot/", "/zero/", "/media/cd/"};
    // The shares are 75%, 70% and 10%. The drive of size 0 has no share and follows them, still
    // ahead of the one without a disc.
    QTest::newRow("free share") << 5 << QStringList{"/data/", "/boot/", "/", "/zero/", "/media/cd/"};
    QTest::newRow("file system") << 6 << QStringList{"/", "/zero/", "/boot/", "/data/", "/media/cd/"};
}

void tst_DriveInfo::sortOrder()
{
    QFETCH(int, Column);
    QFETCH(QStringList, Ids);
    QCOMPARE(SortedIds(Rows, Column), Ids);
    // The order does not depend on the order the rows arrived in.
    QCOMPARE(SortedIds({Rows.rbegin(), Rows.rend()}, Column), Ids);
}

void tst_DriveInfo::statusLine()
{
    // The sums are 1000 + 4000 + 200 + 0 = 5200 in total and 100 + 3000 + 140 + 0 = 3240 free,
    // which leaves 1960 used.
    std::vector<const TDriveInfoRecord *> All;
    for (const TDriveInfoRecord &Row : Rows)
        All.push_back(&Row);
    // Sizes that could not be read (-1) add nothing.
    QCOMPARE(DriveListStatus(All), "Total space: " + FormatSize(2, true, 5200) + " Free space: " + FormatSize(2, true, 3240)
                                       + " Used space: " + FormatSize(2, true, 1960));
    QCOMPARE(DriveListStatus({&Rows[0]}), "Total space: 0 B Free space: 0 B Used space: 0 B");
}

void tst_DriveInfo::sizeThread()
{
    TDriveSize Read;
    bool Ended = false;
    auto *Thread = new TDriveSizeThread("/", this);
    Thread->OnSize = [&](const TDriveSize &Size) { Read = Size; };
    Thread->OnTerminate = [&](TWorkerThread *) { Ended = true; };
    StartWithTimeLimit(Thread, this, std::chrono::seconds(30), [] { QFAIL("the root does not answer"); });
    QTRY_VERIFY(Ended);
    // Read is looked at as soon as the thread has ended, so OnSize has to come before OnTerminate.
    QVERIFY(Read.Total > 0);
}

void tst_DriveInfo::timeLimit()
{
    // A worker stuck as in a dead mount: after the limit the owner hears of it once and never
    // gets its result.
    std::atomic<bool> Release{false};
    auto *Stuck = new TLambdaWorker;
    bool Delivered = false, Ended = false;
    int TimeOuts = 0;
    // The body holds on until Release is set, so the limit of 50 ms is sure to pass first. What it
    // then tries to deliver must be dropped.
    Stuck->Body = [&](TLambdaWorker *Self) {
        while (!Release.load())
            QThread::msleep(1);
        Self->Synchronize([&] { Delivered = true; });
    };
    Stuck->OnTerminate = [&](TWorkerThread *) { Ended = true; };
    QPointer<TWorkerThread> Guard(Stuck);
    StartWithTimeLimit(Stuck, this, std::chrono::milliseconds(50), [&] { ++TimeOuts; });
    QTRY_COMPARE(TimeOuts, 1);
    Release = true;
    // Waits until the worker object is deleted. After that it can deliver nothing more, which
    // makes the checks below final, and it no longer uses the local variables its body refers to.
    QTRY_VERIFY(Guard.isNull());
    QVERIFY(!Delivered);
    QVERIFY(!Ended);
    QCOMPARE(TimeOuts, 1);

    // A worker that ends in time runs its own end, never the time-out.
    auto *Quick = new TLambdaWorker;
    Quick->Body = [](TLambdaWorker *) {};
    Quick->OnTerminate = [&](TWorkerThread *) { Ended = true; };
    StartWithTimeLimit(Quick, this, std::chrono::milliseconds(200), [&] { ++TimeOuts; });
    QTRY_VERIFY(Ended);
    // Waits longer than the limit of 200 ms, so a time-out still armed after the worker's end
    // would fire now and raise the count above the 1 left by the stuck worker.
    QTest::qWait(300);
    QCOMPARE(TimeOuts, 1);
}

QTEST_GUILESS_MAIN(tst_DriveInfo)
#include "tst_DriveInfo.moc"
