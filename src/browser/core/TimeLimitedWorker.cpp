#include "TimeLimitedWorker.h"

#include "core/WorkerThread.h"

#include <QPointer>
#include <QTimer>

#include <memory>

void StartWithTimeLimit(TWorkerThread *Worker, QObject *Context, std::chrono::milliseconds Limit,
    std::function<void()> OnTimeOut)
{
    // Both the timer and the end of the worker run on this thread, so a plain flag decides which came first.
    auto Ended = std::make_shared<bool>(false);
    auto Finished = std::move(Worker->OnTerminate);
    Worker->OnTerminate = [Ended, Finished](TWorkerThread *Self) {
        *Ended = true;
        if (Finished)
            Finished(Self);
    };
    QPointer<TWorkerThread> Guard(Worker);
    QTimer::singleShot(Limit, Context, [Ended, Guard, OnTimeOut = std::move(OnTimeOut)] {
        if (*Ended)
            return;
        *Ended = true;
        if (Guard) {
            Guard->Detach();
            Guard->Terminate();
        }
        if (OnTimeOut)
            OnTimeOut();
    });
    Worker->Start();
}
