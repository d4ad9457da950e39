#pragma once

#include "core/WorkerThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Starts Job (or runs Go, which lets a started one go on) and runs this thread's events until
// it has ended; AtEnd runs as it ends, while the job still exists. False when it did not end
// within a minute.
inline bool WaitForJob(TWorkerThread *Job, const std::function<void()> &Go = {},
                       const std::function<void()> &AtEnd = {})
{
    QEventLoop Loop;
    bool Ended = false;
    QObject::connect(Job, &QThread::finished, &Loop, [&] {
        if (AtEnd)
            AtEnd();
        Ended = true;
        Loop.quit();
    });
    if (Go)
        Go();
    else
        Job->Start();
    QTimer::singleShot(60000, &Loop, &QEventLoop::quit);
    Loop.exec();
    QCoreApplication::processEvents(); // the events queued before the end
    return Ended;
}
