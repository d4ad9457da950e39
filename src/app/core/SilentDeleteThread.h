#pragma once

#include "core/WorkerThread.h"

#include <QString>

#include <chrono>

// Deletes a folder tree (never following links) without asking; used for the temporary folder.
class TSilentDeleteThread : public TWorkerThread
{
    Q_OBJECT
public:
    explicit TSilentDeleteThread(const QString &Folder, QObject *Owner = nullptr);

    // Starts a deletion and returns at once.
    static void StartSilentDelete(const QString &Folder);
    // Starts a deletion and runs a local event loop, without user input, until its thread has
    // ended or Limit has passed; returns whether it ended.
    static bool SilentDeleteAndWait(const QString &Folder, std::chrono::milliseconds Limit = ExitWait);

protected:
    void Execute() override;

private:
    const QString FFolder; // set at construction, read by the worker
};
