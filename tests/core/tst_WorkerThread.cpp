#include "../TestWorkers.h"

#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A worker that goes on, one item at a time, until it is terminated; its first item always runs.
TLambdaWorker *StartLooping(int ItemMs = 1)
{
    auto *Worker = new TLambdaWorker;
    Worker->Body = [ItemMs](TLambdaWorker *W) {
        do
            QThread::msleep(ItemMs);
        while (W->CheckPause());
    };
    Worker->Start();
    return Worker;
}

// What the exception reporter received; written on worker threads.
std::mutex ReportedLock;
QStringList Reported;

void Report(const QString &Message)
{
    std::lock_guard Guard(ReportedLock);
    Reported << Message;
}

// Whether the OnTerminate closure was still alive after its handler detached the worker;
// kept outside the closure, which the faulty code destroys while it runs.
std::weak_ptr<int> HandlerToken;
bool TokenAliveAfterDetach = false;

} // namespace

class tst_WorkerThread : public QObject
{
    Q_OBJECT
private slots:
    void synchronizeRunsOnUserInterfaceThread();
    void completionHandlerThenSelfDelete();
    void detachReleasesWaitingSynchronize();
    void detachInsideHandlerWaitsForHandler();
    void detachInsideCompletionHandlerKeepsItAlive();
    void queueIsDroppedAfterDetach();
    void exceptionEndsWorkerNormally_data();
    void exceptionEndsWorkerNormally();
    void pauseStopsAtNextGate();
    void priorityLowersNice_data();
    void priorityLowersNice();
    void terminateAllEndsEveryWorker();
    void terminateAllEndsWorkersStartedWhileWaiting();
    void terminateAllGivesUpOnStuckWorker();
    void terminateAllDeletesEndedWorkers();
};

void tst_WorkerThread::synchronizeRunsOnUserInterfaceThread()
{
    QThread *Ui = QThread::currentThread();
    std::atomic<bool> RanOnUi{false};
    std::atomic<bool> Returned{false};
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        Returned = W->Synchronize([&] { RanOnUi = QThread::currentThread() == Ui; });
    };
    Worker->Start();
    QTRY_VERIFY(Returned.load());
    QVERIFY(RanOnUi.load());
    QTRY_VERIFY(Guard.isNull());
}

void tst_WorkerThread::completionHandlerThenSelfDelete()
{
    int Calls = 0;
    QThread *HandlerThread = nullptr;
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [](TLambdaWorker *) {};
    Worker->OnTerminate = [&](TWorkerThread *) {
        ++Calls;
        HandlerThread = QThread::currentThread();
    };
    Worker->Start();
    QTRY_VERIFY(Guard.isNull());
    QCOMPARE(Calls, 1);
    QCOMPARE(HandlerThread, QThread::currentThread());
}

void tst_WorkerThread::detachReleasesWaitingSynchronize()
{
    // The user-interface thread does not process events, so the worker waits in Synchronize
    // until the detach releases it; the posted call must never reach the old owner.
    std::atomic<bool> Waiting{false};
    std::atomic<int> Result{-1};
    bool OwnerReached = false;
    bool Terminated = false;
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        Waiting = true;
        Result = W->Synchronize([&] { OwnerReached = true; }) ? 1 : 0;
    };
    Worker->OnTerminate = [&](TWorkerThread *) { Terminated = true; };
    Worker->Start();
    while (!Waiting.load())
        QThread::msleep(1);
    QThread::msleep(20);
    QCOMPARE(Result.load(), -1);
    Worker->Detach();
    Worker->Terminate();
    QTRY_COMPARE(Result.load(), 0);
    QTRY_VERIFY(Guard.isNull());
    QVERIFY(!OwnerReached);
    QVERIFY(!Terminated);
}

void tst_WorkerThread::detachInsideHandlerWaitsForHandler()
{
    std::atomic<int> Result{-1};
    std::atomic<bool> HandlerDone{false};
    std::atomic<bool> DoneWhenReleased{false};
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        const bool Ok = W->Synchronize([&, W] {
            W->Detach(); // the owner cancels its worker from inside the hand-over
            W->Terminate();
            QThread::msleep(30);
            HandlerDone = true;
        });
        DoneWhenReleased = HandlerDone.load();
        Result = Ok ? 1 : 0;
    };
    Worker->Start();
    QTRY_VERIFY(Result.load() >= 0);
    QCOMPARE(Result.load(), 1);
    QVERIFY(DoneWhenReleased.load()); // released only after the handler returned
    QTRY_VERIFY(Guard.isNull());
}

void tst_WorkerThread::detachInsideCompletionHandlerKeepsItAlive()
{
    auto Token = std::make_shared<int>(0);
    HandlerToken = Token;
    TokenAliveAfterDetach = false;
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [](TLambdaWorker *) {};
    // The closure owns the token alone; it must live until the handler has returned.
    Worker->OnTerminate = [Token = std::move(Token)](TWorkerThread *W) {
        W->Detach();
        TokenAliveAfterDetach = !HandlerToken.expired();
    };
    Worker->Start();
    QTRY_VERIFY(Guard.isNull());
    QVERIFY(TokenAliveAfterDetach);
    QVERIFY(HandlerToken.expired());
}

void tst_WorkerThread::queueIsDroppedAfterDetach()
{
    std::atomic<bool> Queued{false};
    int Delivered = 0;
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        W->Queue([&] { ++Delivered; });
        Queued = true;
    };
    Worker->Start();
    while (!Queued.load())
        QThread::msleep(1);
    Worker->Detach();
    QTRY_VERIFY(Guard.isNull());
    QCOMPARE(Delivered, 0);
}

void tst_WorkerThread::exceptionEndsWorkerNormally_data()
{
    QTest::addColumn<bool>("Standard"); // a std::exception, or anything else thrown
    QTest::addColumn<QString>("Message");
    QTest::newRow("std::exception") << true << "disk on fire";
    QTest::newRow("other") << false << "unknown exception";
}

void tst_WorkerThread::exceptionEndsWorkerNormally()
{
    QFETCH(bool, Standard);
    QFETCH(QString, Message);
    TWorkerThread::SetExceptionReporter(Report);
    Reported.clear();
    bool Terminated = false;
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [Standard](TLambdaWorker *) {
        if (Standard)
            throw std::runtime_error("disk on fire");
        throw 42;
    };
    Worker->OnTerminate = [&](TWorkerThread *) { Terminated = true; };
    Worker->Start();
    QTRY_VERIFY(Guard.isNull());
    QVERIFY(Terminated);
    std::lock_guard Lock(ReportedLock);
    QCOMPARE(Reported, QStringList{Message});
    TWorkerThread::SetExceptionReporter(nullptr);
}

void tst_WorkerThread::pauseStopsAtNextGate()
{
    std::atomic<int> Items{0};
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        while (W->CheckPause()) {
            ++Items;
            QThread::usleep(200);
        }
    };
    Worker->Start();
    QTRY_VERIFY(Items.load() > 5);
    Worker->SetPaused(true);
    QTRY_VERIFY(Worker->Parked());
    const int AtPause = Items.load();
    QThread::msleep(50);
    QCOMPARE(Items.load(), AtPause);
    Worker->SetPaused(false);
    QTRY_VERIFY(Items.load() > AtPause);
    Worker->SetPaused(true);
    Worker->Detach();
    Worker->Terminate(); // a paused worker still sees the flag
    QTRY_VERIFY(Guard.isNull());
}

void tst_WorkerThread::priorityLowersNice_data()
{
    QTest::addColumn<int>("Priority");
    QTest::addColumn<int>("Lower"); // how much nicer than the program itself
    QTest::newRow("normal") << int(tpNormal) << 0;
    QTest::newRow("lower") << int(tpLower) << 5;
    QTest::newRow("lowest") << int(tpLowest) << 10;
}

void tst_WorkerThread::priorityLowersNice()
{
    QFETCH(int, Priority);
    QFETCH(int, Lower);
    std::atomic<int> Nice{-100};
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->SetThreadPriority(TThreadPriority(Priority));
    Worker->Body = [&](TLambdaWorker *) { Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    Worker->Start();
    QTRY_VERIFY(Nice.load() != -100);
    // Relative to the program's own nice, which the tests may run under.
    QCOMPARE(Nice.load(), std::min(19, getpriority(PRIO_PROCESS, 0) + Lower));
    QTRY_VERIFY(Guard.isNull());
}

void tst_WorkerThread::terminateAllEndsEveryWorker()
{
    QCOMPARE(TWorkerThread::LiveCount(), 0);
    bool Reached = false;
    // one waiting in Synchronize, two looping through items, one never started
    auto *Waiting = new TLambdaWorker;
    Waiting->Body = [&](TLambdaWorker *W) { W->Synchronize([&] { Reached = true; }); };
    Waiting->OnTerminate = [&](TWorkerThread *) { Reached = true; };
    for (int I = 0; I < 2; ++I)
        StartLooping();
    StartLooping()->SetPaused(true);
    new TLambdaWorker; // never started
    Waiting->Start();
    QThread::msleep(20);
    QCOMPARE(TWorkerThread::TerminateAll(), 0);
    QCOMPARE(TWorkerThread::LiveCount(), 0);
    QVERIFY(!Reached);
}

void tst_WorkerThread::terminateAllEndsWorkersStartedWhileWaiting()
{
    // A timer that still runs while the program waits for its workers starts another one.
    StartLooping(100);
    QPointer<TLambdaWorker> Late;
    QTimer::singleShot(20, [&] { Late = StartLooping(); });
    QCOMPARE(TWorkerThread::TerminateAll(std::chrono::seconds(5)), 0);
    QVERIFY(Late.isNull());
    QCOMPARE(TWorkerThread::LiveCount(), 0);
}

void tst_WorkerThread::terminateAllGivesUpOnStuckWorker()
{
    std::atomic<bool> Release{false};
    QPointer<TLambdaWorker> Guard(StartStuckWorker(Release));
    QElapsedTimer Waited;
    Waited.start();
    QCOMPARE(TWorkerThread::TerminateAll(std::chrono::milliseconds(200)), 1);
    QVERIFY(Waited.elapsed() >= 200 && Waited.elapsed() < 3000);
    // Given up on: a second call does not wait for it again.
    Waited.restart();
    QCOMPARE(TWorkerThread::TerminateAll(std::chrono::seconds(5)), 1);
    QVERIFY(Waited.elapsed() < 1000);
    Release = true;
    QTRY_VERIFY(Guard.isNull());
}

void tst_WorkerThread::terminateAllDeletesEndedWorkers()
{
    // The worker's end and a posted TerminateAll are handled in one pass of the event loop,
    // so the worker's own deleteLater has not run when TerminateAll starts waiting.
    std::atomic<int> Left{-1};
    auto *Worker = new TLambdaWorker;
    Worker->Body = [](TLambdaWorker *) {};
    Worker->OnTerminate = [&](TWorkerThread *) {
        QMetaObject::invokeMethod(
            qApp, [&] { Left = TWorkerThread::TerminateAll(std::chrono::seconds(3)); }, Qt::QueuedConnection);
    };
    QElapsedTimer Waited;
    Waited.start();
    Worker->Start();
    QTRY_VERIFY(Left.load() >= 0);
    QCOMPARE(Left.load(), 0);
    QVERIFY2(Waited.elapsed() < 2000, qPrintable(QString::number(Waited.elapsed())));
}

QTEST_GUILESS_MAIN(tst_WorkerThread)
#include "tst_WorkerThread.moc"
