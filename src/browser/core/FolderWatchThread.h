#pragma once

#include "core/WorkerThread.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Watches one plain folder (not its sub-folders) for added, removed and renamed entries and for
// changed attributes and sizes, at the lowest priority. A burst of changes gives one
// OnFolderChanged (user-interface thread, never after a Detach) once the folder has been quiet for
// more than QuietMs (WaitMs after the last change, moved back by QuietMs). When the folder itself
// is deleted, renamed or unmounted, OnFolderChanged comes at once and the watch ends. A folder
// that cannot be watched (gone, no rights, no more watches or descriptors to be had) gives one
// OnFolderChanged and ends, logged. Between changes the thread sleeps until the next change or
// Terminate(), which wakes it at once: an idle watch costs no wake-ups.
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
    ~TFolderWatchThread() override;

    std::function<void()> OnFolderChanged;

  protected:
    void Execute() override;
    void WakeToTerminate() override;

  private:
    // Set at construction, read by the worker.
    const QString FFolder;
    const QDateTime FListedAt;
    // An event counter, open for the object's whole life: Terminate() (any thread) adds to it, the
    // worker waits on it beside the folder's notifications. -1 when none could be had.
    const int FWakeFd;
    const int FWakeError; // errno of a failed FWakeFd
};
