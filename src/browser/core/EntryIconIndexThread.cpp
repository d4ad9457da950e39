/*
 * Finds icon and type names for list items on a worker. Execute looks up the shown items, then the
 * others; LookUp adds each result to FResults and calls HandOverIcons when a batch is due, which
 * passes it to OnIcons. A false from LookUp means the thread was terminated and ends the pass
 * without a last batch.
 */
#include "EntryIconIndexThread.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

constexpr qsizetype MaxTypeNameLength = 80;

} // namespace

TEntryIconIndexThread::TEntryIconIndexThread(const QString &Folder, bool VirtualEntries,
    std::vector<TIconRequest> Shown, std::vector<TIconRequest> Others, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FVirtualEntries(VirtualEntries)
    , FShown(std::move(Shown))
    , FOthers(std::move(Others))
{
    SetThreadPriority(tpLower);
}

void TEntryIconIndexThread::Execute()
{
    // Here, whichever way it ends: freeing a huge folder's requests would stall the window.
    const auto FreeRequests = qScopeGuard([this] {
        FShown = {};
        FOthers = {};
    });
    std::vector<quint64> ShownKeys;
    ShownKeys.reserve(FShown.size());
    for (const TIconRequest &Item : FShown) {
        if (!LookUp(Item))
            return;
        ShownKeys.push_back(Item.Key);
    }
    // Sorted for the binary search below: an item may stand in both lists, and its key tells that
    // it was already done as shown.
    std::sort(ShownKeys.begin(), ShownKeys.end());
    for (const TIconRequest &Item : FOthers)
        if (!std::binary_search(ShownKeys.begin(), ShownKeys.end(), Item.Key) && !LookUp(Item))
            return;
    HandOverIcons();
}

bool TEntryIconIndexThread::LookUp(const TIconRequest &Item)
{
    if (Terminated())
        return false;
    std::optional<TShellFileType> Type;
    if (FVirtualEntries)
        Type = FTypes.OfExtension(Item.Name, Item.IsFolder);
    else if (Item.LookAtFile)
        Type = FTypes.OfPath(FFolder + Item.Name, Item.IsFolder);
    else
        Type = FTypes.OfName(Item.Name, Item.IsFolder);
    if (Type) {
        Type->TypeName.truncate(MaxTypeNameLength); // a no-op for the shared text of a short name
        FResults.Add(
            {Item.Key, std::move(Type->IconName), std::move(Type->GenericIconName), std::move(Type->TypeName)});
    } else {
        // No type was found, so the result carries only the key and ContentDecides set to true.
        FResults.Add({Item.Key, {}, {}, {}, true});
    }
    if (FResults.Due())
        HandOverIcons();
    return true;
}

void TEntryIconIndexThread::HandOverIcons()
{
    if (FResults.Empty() || Terminated())
        return;
    // Take empties FResults, so the batch belongs to the handler, which may move from it.
    std::vector<TIconResult> Batch = FResults.Take();
    Synchronize([&] {
        if (OnIcons)
            OnIcons(std::move(Batch));
    });
}
