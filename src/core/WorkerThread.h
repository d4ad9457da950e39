#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Scheduling classes of a worker; "lower" and "lowest" are nice 5 and 10 for the thread.
enum TThreadPriority : std::uint8_t { tpNormal, tpLower, tpLowest };

// The one worker pattern of the program.
//
// Life: the owner constructs the worker (suspended), sets its fields and OnTerminate, then
// calls Start(). Execute() runs on the worker thread. When it returns, OnTerminate runs on the
// user-interface thread (never after a Detach) and the object deletes itself (deleteLater).
//
// Cancelling: the owner calls Detach() and then Terminate(), both on the user-interface thread.
// Detach releases a worker waiting in Synchronize and guarantees that no later Synchronize,
// Queue or OnTerminate call reaches the owner. Execute checks Terminated() between items.
//
// Pausing is a gate: SetPaused(true) makes the worker wait at its next CheckPause(), which
// Synchronize and Queue also pass; the worker is never stopped at an arbitrary point.
//
// An exception that escapes Execute() goes to the exception reporter; the worker then ends as
// if Execute had returned (OnTerminate still runs).
class TWorkerThread : public QThread
{
    Q_OBJECT
public:
    explicit TWorkerThread(QObject *Owner = nullptr);
    ~TWorkerThread() override;

    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    void Detach();
    bool Detached() const;
    void SetPaused(bool Paused);
    bool Paused() const { return FPaused.load(); }
    // True while the worker waits at its pause gate, so a pause can be shown as reached.
    bool Parked() const { return FParked.load(); }
    void SetThreadPriority(TThreadPriority Priority) { FPriority = Priority; }

    // Set by the owner before Start(); cleared by Detach(). User-interface thread only.
    QObject *Owner() const { return FOwner; }
    std::function<void(TWorkerThread *)> OnTerminate;

    // Detaches, terminates and awaits every live worker with a local event loop that takes no
    // user input; workers never started are deleted at once, and workers started while it
    // waits are ended as well. A worker still running after Limit (stuck in a dead mount) is
    // given up on and never waited for again. Returns the number of workers still running.
    // Called at program exit, before windows are destroyed and again after the event loop.
    static constexpr std::chrono::milliseconds ExitWait{10000};
    static int TerminateAll(std::chrono::milliseconds Limit = ExitWait);
    static int LiveCount();

    // Receives an exception that escaped Execute(), on the worker thread; set at start-up.
    using TExceptionReporter = void (*)(const QString &Message);
    static void SetExceptionReporter(TExceptionReporter Reporter);

    // True while a hand-over (a Synchronize or Queue call, or OnTerminate) runs on the
    // user-interface thread. Waiting for workers there never ends: one of them waits for it.
    static bool InHandOver();
    // Runs Fn through the event loop once no hand-over runs any more; dropped when Context is
    // destroyed first. User-interface thread only.
    static void AfterHandOvers(QObject *Context, std::function<void()> Fn);

protected:
    virtual void Execute() = 0;

    // Runs Fn on the user-interface thread and waits until it has run there. Returns false,
    // without running Fn, when the worker is (or becomes) detached first.
    bool Synchronize(const std::function<void()> &Fn);
    // Posts Fn to the user-interface thread without waiting; dropped after a Detach. The posted
    // copy of Fn, with what it captured, is released on the user-interface thread.
    void Queue(const std::function<void()> &Fn);
    // The pause gate; returns !Terminated().
    bool CheckPause();
    // Called by Terminate() once the flag is set, on the terminating thread: a worker that sleeps
    // in a system call until something happens wakes itself here.
    virtual void WakeToTerminate() {}

    bool event(QEvent *Event) override;

private:
    // Hands Fn to the user-interface thread, where it runs and is destroyed (see event()).
    void Post(std::function<void()> Fn);
    void run() override;
    void Finish();
    bool OnMainThread() const;

    QObject *FOwner; // written and read on the user-interface thread only
    TThreadPriority FPriority = tpNormal; // written before Start(), read by run()
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FPaused{false};
    bool FStarted = false;   // user-interface thread only
    bool FAbandoned = false; // user-interface thread only: TerminateAll gave up on it
    bool FEnded = false;     // user-interface thread only: Finish is done, deleteLater pending
    std::atomic<bool> FParked{false}; // written by the worker, read anywhere

    // Guards FDetached and the hand-over state of Synchronize and the pause gate.
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FDetached = false;
};
