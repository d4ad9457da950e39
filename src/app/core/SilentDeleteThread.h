#pragma once

#include "core/WorkerThread.h"

#include <QString>

// Deletes a folder tree (never following links) without asking; used for the temporary folder.
class TSilentDeleteThread : public TWorkerThread
{
    Q_OBJECT
public:
    explicit TSilentDeleteThread(const QString &Folder, QObject *Owner = nullptr);

    // Starts a deletion and returns at once.
    static void StartSilentDelete(const QString &Folder);
    // Starts a deletion and runs a local event loop until it has ended.
    static void SilentDeleteAndWait(const QString &Folder);

protected:
    void Execute() override;

private:
    const QString FFolder; // set at construction, read by the worker
};
