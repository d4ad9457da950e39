#include "EntryIconIndexThread.h"

namespace {

constexpr qsizetype MaxTypeNameLength = 80;

} // namespace

TEntryIconIndexThread::TEntryIconIndexThread(const QString &Folder, bool VirtualEntries,
    std::vector<TIconRequest> Items, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FVirtualEntries(VirtualEntries)
    , FItems(std::move(Items))
{
    SetThreadPriority(tpLower);
}

void TEntryIconIndexThread::Execute()
{
    for (const TIconRequest &Item : FItems) {
        if (Terminated())
            return;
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
            FResults.Add({Item.Key, {}, {}, {}, true});
        }
        if (FResults.Due())
            HandOverIcons();
    }
    HandOverIcons();
}

void TEntryIconIndexThread::HandOverIcons()
{
    if (FResults.Empty() || Terminated())
        return;
    std::vector<TIconResult> Batch = FResults.Take();
    Synchronize([&] {
        if (OnIcons)
            OnIcons(std::move(Batch));
    });
}
