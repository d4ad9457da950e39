#include "core/WorkerThread.h"

#include <QPointer>
#include <QtTest>

#include <atomic>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A worker whose Execute is a lambda, so each test states its own behaviour.
class TLambdaWorker : public TWorkerThread
{
public:
    std::function<void(TLambdaWorker *)> Body;
    using TWorkerThread::CheckPause;
    using TWorkerThread::Queue;
    using TWorkerThread::Synchronize;

protected:
    void Execute() override { Body(this); }
};

} // namespace

class tst_WorkerThread : public QObject
{
    Q_OBJECT
private slots:
    void synchronizeRunsOnUserInterfaceThread();
    void completionHandlerThenSelfDelete();
    void detachReleasesWaitingSynchronize();
    void detachInsideHandlerWaitsForHandler();
    void queueIsDroppedAfterDetach();
    void pauseStopsAtNextGate();
    void priorityLowersNice();
    void terminateAllEndsEveryWorker();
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
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->Body = [&](TLambdaWorker *W) {
        const bool Ok = W->Synchronize([&, W] {
            W->Detach(); // the owner cancels its worker from inside the hand-over
            W->Terminate();
            QThread::msleep(30);
            HandlerDone = true;
        });
        QVERIFY(HandlerDone.load()); // released only after the handler returned
        Result = Ok ? 1 : 0;
    };
    Worker->Start();
    QTRY_VERIFY(Result.load() >= 0);
    QCOMPARE(Result.load(), 1);
    QTRY_VERIFY(Guard.isNull());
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
    QThread::msleep(20); // the worker reaches its gate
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

void tst_WorkerThread::priorityLowersNice()
{
    std::atomic<int> Nice{-100};
    auto *Worker = new TLambdaWorker;
    QPointer<TLambdaWorker> Guard(Worker);
    Worker->SetThreadPriority(tpLowest);
    Worker->Body = [&](TLambdaWorker *) { Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    Worker->Start();
    QTRY_VERIFY(Nice.load() != -100);
    QCOMPARE(Nice.load(), getpriority(PRIO_PROCESS, 0) + 10);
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
    for (int I = 0; I < 2; ++I) {
        auto *Looping = new TLambdaWorker;
        Looping->Body = [](TLambdaWorker *W) {
            while (W->CheckPause())
                QThread::usleep(500);
        };
        Looping->Start();
    }
    auto *Paused = new TLambdaWorker;
    Paused->Body = [](TLambdaWorker *W) {
        while (W->CheckPause())
            QThread::usleep(500);
    };
    Paused->Start();
    Paused->SetPaused(true);
    new TLambdaWorker; // never started
    Waiting->Start();
    QThread::msleep(20);
    TWorkerThread::TerminateAll();
    QCOMPARE(TWorkerThread::LiveCount(), 0);
    QVERIFY(!Reached);
}

QTEST_GUILESS_MAIN(tst_WorkerThread)
#include "tst_WorkerThread.moc"
