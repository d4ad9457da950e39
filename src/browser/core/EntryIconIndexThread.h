#pragma once

#include "HandOverBatch.h"
#include "core/WorkerThread.h"
#include "folders/core/ShellFileType.h"

#include <QString>

#include <functional>
#include <vector>

// One list item whose icon and type name are wanted, copied by the list on the user-interface
// thread. Key identifies the item across the pass (it survives sorting and deletions).
struct TIconRequest {
    quint64 Key = 0;
    QString Name; // the item's caption
    bool IsFolder = false;
    // The file itself may be looked at (its row is shown, or it is a device, FIFO or socket);
    // otherwise only its name is.
    bool LookAtFile = false;
};

struct TIconResult {
    quint64 Key = 0;
    QString IconName;        // the most specific theme icon name
    QString GenericIconName; // the theme icon to try when IconName is missing
    QString TypeName;        // the desktop's name of the type, at most 80 characters
    // The name implies no single type, so the content decides once the row is shown; the texts
    // are empty.
    bool ContentDecides = false;
};

// Looks up icons and type names for the items of a loaded list, at "lower" priority: the shown
// items first, then the others in the order given, skipping those already done as shown. With VirtualEntries (archive and network
// locations) a folder gets the folder type and a file the type of its extension, without touching
// anything on disk. Otherwise an item that may be looked at has the path Folder + Name itself
// looked at, and its name when nothing is found there; any other item gets the type its name
// implies, or, when the name implies none or several, a result saying the content decides, so
// that the files of a large folder are opened only as their rows are shown.
//
// OnIcons, set before Start(), runs on the user-interface thread while the worker waits, never
// after a Detach(): the results in the items' order, in batches of at most 2000 handed over at
// the latest about 60 ms after their first result, and a final partial batch. An item whose Key
// the list no longer holds is for the list to skip. The completion handler (OnTerminate) follows
// the last batch. A terminated thread stops at the next item and hands nothing more over.
class TEntryIconIndexThread : public TWorkerThread
{
    Q_OBJECT
public:
    // Folder ends in "/".
    TEntryIconIndexThread(const QString &Folder, bool VirtualEntries, std::vector<TIconRequest> Shown,
        std::vector<TIconRequest> Others = {}, QObject *Owner = nullptr);

    std::function<void(std::vector<TIconResult> &&Batch)> OnIcons;

protected:
    void Execute() override;

private:
    bool LookUp(const TIconRequest &Item); // false once terminated
    void HandOverIcons();

    // Set at construction, read by the worker.
    const QString FFolder;
    const bool FVirtualEntries;
    // Set at construction; the worker reads them, then frees them itself.
    std::vector<TIconRequest> FShown;
    std::vector<TIconRequest> FOthers;

    THandOverBatch<TIconResult> FResults; // worker only; handed over through Synchronize
    TShellFileTypes FTypes;               // worker only
};
