#pragma once

// Workers for tests: each test states its worker's behaviour as a lambda.

#include "core/WorkerThread.h"

#include <QThread>

#include <atomic>
#include <functional>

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

// A started worker stuck as in a dead mount: it never looks at its flag until Release is set.
inline TLambdaWorker *StartStuckWorker(std::atomic<bool> &Release)
{
    auto *Stuck = new TLambdaWorker;
    Stuck->Body = [&Release](TLambdaWorker *) {
        while (!Release.load())
            QThread::msleep(1);
    };
    Stuck->Start();
    return Stuck;
}
