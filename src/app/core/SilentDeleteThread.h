#pragma once

#include "core/WorkerThread.h"

#include <QStringList>

#include <chrono>

// Deletes files and folder trees (never following links) on a copy engine's delete job, without
// asking; used for the program's temporary folders. Paths may end in "/".

// Starts a deletion and returns at once.
void StartSilentDelete(const QStringList &Paths);
// Starts a deletion and runs a local event loop, without user input, until its thread has
// ended or Limit has passed; returns whether it ended.
bool SilentDeleteAndWait(const QStringList &Paths, std::chrono::milliseconds Limit = TWorkerThread::ExitWait);
