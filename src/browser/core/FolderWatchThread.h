#pragma once

#include "core/WorkerThread.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Watches one plain folder (not its sub-folders) for added, removed and renamed entries and for
// changed attributes and sizes, at the lowest priority. A burst of changes gives one
// OnFolderChanged (user-interface thread, never after a Detach) once the folder has been quiet for
// more than QuietMs, noticed within the next WaitMs. When the folder itself is deleted, renamed or
// unmounted, OnFolderChanged comes at once and the watch ends. A folder that cannot be watched
// (gone, no rights, no more watches to be had) gives one OnFolderChanged and ends, logged.
//
// The list was read before the watch is set up; an entry added or removed in between would go
// unnoticed until the next change. So once the watch is set up, a folder modified since ListedAt
// (the time its listing started) gives one OnFolderChanged at once.
class TFolderWatchThread : public TWorkerThread
{
    Q_OBJECT
  public:
    static constexpr int WaitMs = 500;
    static constexpr int QuietMs = 250;

    TFolderWatchThread(const QString &Folder, const QDateTime &ListedAt, QObject *Owner);

    std::function<void()> OnFolderChanged;

  protected:
    void Execute() override;

  private:
    // Set at construction, read by the worker.
    const QString FFolder;
    const QDateTime FListedAt;
};
