#pragma once

#include "EntryIconIndexThread.h"
#include "HandOverBatch.h"
#include "core/WorkerThread.h"
#include "folders/core/FileListViewFill.h"
#include "folders/core/FolderType.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Loads one location for a file list, at "lower" priority: classifies Folder (GetFolderType),
// runs the folder engine of its type and hands the entries to the user-interface thread.
//
// Handlers, set by the owner before Start(), all run on the user-interface thread, queued
// without the worker waiting for them, and never after a Detach():
// - OnProgress(0) comes first; then OnAddEntries, OnProgress and OnMessage in the order the engine
//   produced them. Every hand-over delivers the entries collected before it, so a message or a
//   count never overtakes an entry reported earlier.
// - OnAddEntries receives the entries in the engine's order, in batches of at most 2000 entries
//   that are handed over at the latest about 60 ms after their first entry, and a final partial
//   batch at the end.
// - OnProgress(EntryCount) about every 300 ms with the entries reported so far.
// - OnMessage(Text, Code) with an engine's status or error text for the folder information bar;
//   a location type without an engine gives one message and no entries.
// The completion handler (OnTerminate) follows the last hand-over and may read FolderType(),
// VirtualEntries() and FolderNames(). A terminated thread stops its engine at the next entry read
// (shown or not); a detached one adds nothing and hands nothing back. An error inside the engine
// ends the fill; the entries handed over so far stay, and the end still runs.
class TFillListViewThread : public TWorkerThread
{
    Q_OBJECT
public:
    TFillListViewThread(const QString &Folder, const QString &SelectName, const QString &DisplayMask,
        bool ShowHidden, QObject *Owner = nullptr);

    std::function<void(std::vector<TFillEntry> &&Batch)> OnAddEntries;
    std::function<void(qint64 EntryCount)> OnProgress;
    std::function<void(const QString &Text, int Code)> OnMessage;

    // Results of the fill, written by the worker. FolderType() and VirtualEntries() are set before
    // the first OnAddEntries or OnMessage and may be read from then on; FolderNames() is complete
    // in the completion handler. A hand-over (or the thread's end) orders each write and read.
    TFolderType FolderType() const { return FFolderType; }
    bool VirtualEntries() const { return FVirtualEntries; }
    const QSet<QString> &FolderNames() const { return FFolderNames; }
    // In the completion handler: an icon request for every entry handed over, keyed by its place
    // among them (the key the list's model gives it), so that a huge list need not gather them.
    std::vector<TIconRequest> TakeIconRequests() { return std::move(FIconRequests); }
    const QString &Folder() const { return FFolder; }
    const QString &SelectName() const { return FSelectName; }

protected:
    void Execute() override;

private:
    std::unique_ptr<TFileListViewFill> CreateEngine(const TFolderLocation &Location);
    void RunEngine(TFileListViewFill &Engine);
    void AddEntry(const TFillEntry &Entry, bool &Cancel);
    void HandOverEntries();
    void HandOverProgress(qint64 EntryCount);
    void HandOverMessage(const QString &Text, int Code);

    // Set at construction, read by the worker.
    const QString FFolder;
    const QString FSelectName;
    const QString FDisplayMask;
    const bool FShowHidden;

    THandOverBatch<TFillEntry> FEntries; // worker only; handed over through Queue
    // Written by the worker, read by the completion handler.
    TFolderType FFolderType = ftFolder;
    bool FVirtualEntries = false;
    QSet<QString> FFolderNames;
    std::vector<TIconRequest> FIconRequests;
};
