#include "EntryIconIndexThread.h"

#include "folders/core/ShellFileType.h"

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
        TShellFileType Type = GetShellFileType(FFolder + Item.Name, FVirtualEntries, Item.IsFolder);
        Type.TypeName.truncate(MaxTypeNameLength);
        FResults.Add({Item.Key, std::move(Type.IconName), std::move(Type.GenericIconName), std::move(Type.TypeName)});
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
