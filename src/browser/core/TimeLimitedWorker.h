#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class TWorkerThread;

// Starts Worker (its fields and OnTerminate already set) and gives it Limit to end. A worker
// still running then (stuck in a mount that stopped answering) is detached and terminated, so
// nothing it finds later reaches its owner, and OnTimeOut runs instead of its OnTerminate. The
// user-interface thread never waits for it. Dropped when Context is destroyed first.
// User-interface thread only.
void StartWithTimeLimit(TWorkerThread *Worker, QObject *Context, std::chrono::milliseconds Limit,
    std::function<void()> OnTimeOut);
