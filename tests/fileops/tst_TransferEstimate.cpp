/*
 * Feeds made-up byte and millisecond samples to a fresh TTransferEstimate for each data row, then
 * asks it once for the seconds left. A row expects 0 when nothing remains and -1 when there is no
 * usable speed to go by.
 */
#include "fileops/core/TransferEstimate.h"

#include <QtTest>

using TSamples = QList<QPair<qint64, qint64>>; // bytes, milliseconds

class tst_TransferEstimate : public QObject
{
    Q_OBJECT
  private slots:
    void secondsLeft_data();
    void secondsLeft();
};

void tst_TransferEstimate::secondsLeft_data()
{
    QTest::addColumn<TSamples>("Samples");
    QTest::addColumn<qint64>("Remaining");
    QTest::addColumn<qint64>("RunningMs");
    QTest::addColumn<qint64>("Seconds");
    // Ten samples of 500 ms make 5 s of history. At this speed 10000000 bytes take 10 s, and a
    // single byte more gives 11.
    const TSamples Steady(10, {500000, 500}); // 1 MB/s
    QTest::newRow("steady speed") << Steady << qint64(10000000) << qint64(5000) << qint64(10);
    QTest::newRow("rounded up") << Steady << qint64(10000001) << qint64(5000) << qint64(11);
    // The samples are the same as in the first row, so the short running time alone withholds the
    // estimate.
    QTest::newRow("too early") << Steady << qint64(10000000) << qint64(2999) << qint64(-1);
    QTest::newRow("nothing moved lately") << TSamples(10, {0, 500}) << qint64(1000) << qint64(9000) << qint64(-1);
    QTest::newRow("no samples") << TSamples() << qint64(1000) << qint64(9000) << qint64(-1);
    QTest::newRow("nothing left") << Steady << qint64(0) << qint64(5000) << qint64(0);
    // A fast start five seconds ago no longer counts: only the recent 100 kB/s does.
    TSamples SlowedDown(4, {50000000, 500});
    // These ten samples cover the last 5 s at 100000 bytes a second, so 1000000 bytes take 10 s.
    SlowedDown << TSamples(10, {50000, 500});
    QTest::newRow("recent speed only") << SlowedDown << qint64(1000000) << qint64(7000) << qint64(10);
    // Beyond 64 bits when multiplied in integers.
    QTest::newRow("huge job") << TSamples(10, {qint64(1) << 40, 500}) << (qint64(1) << 60) << qint64(5000)
                              << qint64(524288);
}

void tst_TransferEstimate::secondsLeft()
{
    QFETCH(TSamples, Samples);
    QFETCH(qint64, Remaining);
    QFETCH(qint64, RunningMs);
    TTransferEstimate Estimate;
    for (const auto &[Bytes, Ms] : Samples)
        Estimate.AddSample(Bytes, Ms);
    QTEST(Estimate.SecondsLeft(Remaining, RunningMs), "Seconds");
}

QTEST_APPLESS_MAIN(tst_TransferEstimate)
#include "tst_TransferEstimate.moc"
