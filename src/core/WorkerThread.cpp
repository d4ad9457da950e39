#include "WorkerThread.h"

#include "HandOverEvent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Every worker from construction to destruction; user-interface thread only.
std::set<TWorkerThread *> &LiveWorkers()
{
    static std::set<TWorkerThread *> Workers;
    return Workers;
}

std::atomic<TWorkerThread::TExceptionReporter> ExceptionReporter{nullptr};

// The hand-overs running on the user-interface thread (nested through local event loops) and
// what waits for them to end; user-interface thread only.
int HandOverDepth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> &AfterHandOverCalls()
{
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> Calls;
    return Calls;
}

void PostAfterHandOverCalls()
{
    for (auto &[Context, Fn] : std::exchange(AfterHandOverCalls(), {}))
        if (Context)
            QMetaObject::invokeMethod(Context.data(), std::move(Fn), Qt::QueuedConnection);
}

// Marks a hand-over for its whole run, also when its handler throws.
struct THandOverScope {
    THandOverScope() { ++HandOverDepth; }
    ~THandOverScope()
    {
        if (--HandOverDepth == 0)
            PostAfterHandOverCalls();
    }
    THandOverScope(const THandOverScope &) = delete;
    THandOverScope &operator=(const THandOverScope &) = delete;
};

void ReportException(const QString &Message)
{
    if (const TWorkerThread::TExceptionReporter Reporter = ExceptionReporter.load())
        Reporter(Message);
    else
        qWarning("Worker exception: %s", qUtf8Printable(Message));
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
    WakeToTerminate();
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
    const auto Open = [this] { return !FPaused.load() || FTerminated.load(); };
    if (!Open()) {
        FParked = true;
        FWake.wait(Guard, Open);
        FParked = false;
    }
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
    Post([this, Call] {
        {
            std::lock_guard Inner(FLock);
            if (FDetached)
                return;
            Call->Running = true;
        }
        const THandOverScope HandOver;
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
    });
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
    Post([this, Fn] {
        if (Detached())
            return;
        const THandOverScope HandOver;
        Fn();
    });
}

void TWorkerThread::Post(std::function<void()> Fn)
{
    PostHandOver(this, std::move(Fn));
}

bool TWorkerThread::event(QEvent *Event)
{
    return RunHandOver(Event) || QThread::event(Event);
}

void TWorkerThread::run()
{
    if (FPriority != tpNormal) {
        // Relative to the nice the thread started with: a program run niced stays in order.
        const auto Thread = static_cast<id_t>(gettid());
        const int Lower = FPriority == tpLower ? 5 : 10;
        setpriority(PRIO_PROCESS, Thread, std::min(19, getpriority(PRIO_PROCESS, Thread) + Lower));
    }
    try {
        Execute();
    } catch (const std::exception &Error) {
        ReportException(QString::fromLocal8Bit(Error.what()));
    } catch (...) {
        ReportException(QStringLiteral("unknown exception"));
    }
    SanitizerRelease(this);
}

void TWorkerThread::Finish()
{
    wait(); // "finished" comes just before the thread returns; delete only after it has
    SanitizerAcquire(this);
    // Also when the handler throws: a worker never deleted would hold up the exit.
    struct TDeleteLater {
        TWorkerThread *Self;
        ~TDeleteLater()
        {
            Self->FEnded = true;
            Self->deleteLater();
        }
    } Delete{this};
    if (Detached() || !OnTerminate)
        return;
    // Moved out first: a Detach from inside the handler must not destroy the running closure.
    const std::function<void(TWorkerThread *)> Handler = std::exchange(OnTerminate, nullptr);
    const THandOverScope HandOver;
    Handler(this);
}

int TWorkerThread::TerminateAll(std::chrono::milliseconds Limit)
{
    const QDeadlineTimer Deadline(Limit);
    // Also those started while we wait, by a timer or a posted call that still ran. Ended
    // workers are deleted here: their deleteLater may belong to an outer event loop, which
    // does not run meanwhile.
    const auto EndLive = [] {
        for (TWorkerThread *Worker : std::set<TWorkerThread *>(LiveWorkers())) {
            if (Worker->FEnded || !Worker->FStarted) {
                delete Worker;
                continue;
            }
            Worker->Detach();
            Worker->Terminate();
        }
    };
    const auto Awaited = [] {
        return std::any_of(LiveWorkers().begin(), LiveWorkers().end(),
                           [](const TWorkerThread *Worker) { return !Worker->FAbandoned; });
    };
    EndLive();
    if (Awaited()) {
        QEventLoop Loop;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
            EndLive();
            if (!Awaited() || Deadline.hasExpired())
                Loop.quit();
        });
        Poll.start(10);
        // No user input meanwhile: a key press could start a worker nobody awaits.
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    for (TWorkerThread *Worker : LiveWorkers())
        Worker->FAbandoned = true;
    return LiveCount();
}

int TWorkerThread::LiveCount()
{
    return static_cast<int>(LiveWorkers().size());
}

void TWorkerThread::SetExceptionReporter(TExceptionReporter Reporter)
{
    ExceptionReporter = Reporter;
}

bool TWorkerThread::InHandOver()
{
    return HandOverDepth > 0;
}

void TWorkerThread::AfterHandOvers(QObject *Context, std::function<void()> Fn)
{
    AfterHandOverCalls().emplace_back(Context, std::move(Fn));
    if (HandOverDepth == 0)
        PostAfterHandOverCalls();
}
