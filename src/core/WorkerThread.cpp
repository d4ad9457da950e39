#include "WorkerThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every worker from construction to destruction; user-interface thread only.
std::set<TWorkerThread *> &LiveWorkers()
{
    static std::set<TWorkerThread *> Workers;
    return Workers;
}

} // namespace

TWorkerThread::TWorkerThread(QObject *Owner)
    : FOwner(Owner)
{
    LiveWorkers().insert(this);
    connect(this, &QThread::finished, this, &TWorkerThread::Finish);
}

TWorkerThread::~TWorkerThread()
{
    LiveWorkers().erase(this);
}

bool TWorkerThread::OnMainThread() const
{
    return QThread::currentThread() == thread();
}

void TWorkerThread::Start()
{
    FStarted = true;
    start();
}

void TWorkerThread::Terminate()
{
    FTerminated = true;
    std::lock_guard Guard(FLock);
    FWake.notify_all(); // a paused worker must see the flag
}

void TWorkerThread::Detach()
{
    FOwner = nullptr;
    OnTerminate = nullptr;
    std::lock_guard Guard(FLock);
    FDetached = true;
    FWake.notify_all();
}

bool TWorkerThread::Detached() const
{
    std::lock_guard Guard(FLock);
    return FDetached;
}

void TWorkerThread::SetPaused(bool Paused)
{
    FPaused = Paused;
    std::lock_guard Guard(FLock);
    FWake.notify_all();
}

bool TWorkerThread::CheckPause()
{
    std::unique_lock Guard(FLock);
    FWake.wait(Guard, [this] { return !FPaused.load() || FTerminated.load(); });
    return !FTerminated.load();
}

bool TWorkerThread::Synchronize(const std::function<void()> &Fn)
{
    if (OnMainThread()) {
        if (Detached())
            return false;
        Fn();
        return true;
    }
    CheckPause();
    struct TSyncCall {
        std::function<void()> Fn;
        bool Running = false; // guarded by FLock
        bool Done = false;    // guarded by FLock
    };
    auto Call = std::make_shared<TSyncCall>();
    Call->Fn = Fn;
    std::unique_lock Guard(FLock);
    if (FDetached)
        return false;
    QMetaObject::invokeMethod(
        this,
        [this, Call] {
            {
                std::lock_guard Inner(FLock);
                if (FDetached)
                    return;
                Call->Running = true;
            }
            // Signals the worker even when Fn throws, so it never waits for ever.
            struct TSignalDone {
                TWorkerThread *Self;
                TSyncCall *Call;
                ~TSignalDone()
                {
                    std::lock_guard Inner(Self->FLock);
                    Call->Running = false;
                    Call->Done = true;
                    Self->FWake.notify_all();
                }
            } Done{this, Call.get()};
            Call->Fn();
        },
        Qt::QueuedConnection);
    // A detach during Fn (the handler cancelling its own worker) releases the worker only
    // after Fn has returned.
    FWake.wait(Guard, [&] { return Call->Done || (FDetached && !Call->Running); });
    return Call->Done;
}

void TWorkerThread::Queue(const std::function<void()> &Fn)
{
    if (OnMainThread()) {
        if (!Detached())
            Fn();
        return;
    }
    CheckPause();
    QMetaObject::invokeMethod(
        this,
        [this, Fn] {
            if (!Detached())
                Fn();
        },
        Qt::QueuedConnection);
}

void TWorkerThread::run()
{
    if (FPriority != tpNormal)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), FPriority == tpLower ? 5 : 10);
    Execute();
}

void TWorkerThread::Finish()
{
    wait(); // "finished" comes just before the thread returns; delete only after it has
    if (!Detached() && OnTerminate)
        OnTerminate(this);
    deleteLater();
}

void TWorkerThread::TerminateAll()
{
    std::set<TWorkerThread *> Snapshot = LiveWorkers();
    for (TWorkerThread *Worker : Snapshot) {
        Worker->Detach();
        Worker->Terminate();
        if (!Worker->FStarted)
            delete Worker;
    }
    // Finished workers delete themselves through deleteLater, which a local loop runs only
    // when asked for deferred deletes explicitly.
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&Loop] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (LiveWorkers().empty())
            Loop.quit();
    });
    Poll.start(10);
    if (!LiveWorkers().empty())
        Loop.exec();
}

int TWorkerThread::LiveCount()
{
    return static_cast<int>(LiveWorkers().size());
}
