/*
 * Works out what differs between a list's rows and a fresh read of their folder. Execute fetches a
 * snapshot of the rows through a synchronized call, reads the folder on the worker into Scan, and
 * lets CompareRefresh turn the two into added, updated and deleted entries. The same comparison
 * fills FChangeFlags, which decides whether the differences are handed over at all.
 * UpdateFolderNames is a separate step for the owner of the list, to be run while the model still
 * holds its old rows.
 */
#include "RefreshFileListViewThread.h"

#include "FileListViewFill_DefaultFolder.h"
#include "folders/core/helper_functions.h"

#include <QHash>

std::vector<TRefreshFileListViewItem> RefreshSnapshot(const TFileListModel &Model)
{
    std::vector<TRefreshFileListViewItem> Items;
    Items.reserve(size_t(Model.rowCount()));
    for (int Row = 0; Row < Model.rowCount(); ++Row) {
        const TFileListModel::TItem &It = Model.Item(Row);
        Items.push_back(
            {It.Key, It.Data.Name, It.Data.Size, It.Data.Attributes, It.Data.Modified, It.Created, It.Accessed});
    }
    return Items;
}

TFileListModel::TChanges CompareRefresh(const std::vector<TRefreshFileListViewItem> &Snapshot,
                                        std::vector<TFillEntry> &&Scan, unsigned &Flags)
{
    // Where two rows share a name, the first one is indexed. With rows a, b, a the name a leads to
    // row 0, and row 2 stays unmatched and ends up in Deleted.
    QHash<QString, size_t> ByName;
    ByName.reserve(qsizetype(Snapshot.size()));
    for (size_t I = 0; I < Snapshot.size(); ++I)
        if (!ByName.contains(Snapshot[I].Name))
            ByName.insert(Snapshot[I].Name, I);
    std::vector<char> Matched(Snapshot.size(), 0);
    TFileListModel::TChanges Changes;
    for (TFillEntry &Entry : Scan) {
        const auto Found = ByName.constFind(Entry.Name);
        // A name scanned a second time finds its row already taken and counts as added.
        if (Found == ByName.cend() || Matched[*Found]) {
            Changes.Added.push_back(std::move(Entry));
            Flags |= rcAdded;
            continue;
        }
        Matched[*Found] = 1;
        const TRefreshFileListViewItem &Was = Snapshot[*Found];
        unsigned Differs = 0;
        // The old attributes decide whether the size counts. A file grown from 10 to 20 bytes with
        // a new modification time gives rcSize | rcModified = 3 and one Updated pair.
        if (!(Was.Attributes & faDirectory) && Was.Size != Entry.Size)
            Differs |= rcSize;
        if (Was.Attributes != Entry.Attributes)
            Differs |= rcAttributes;
        if (Was.Modified != Entry.Modified)
            Differs |= rcModified;
        if (Was.Created != Entry.Created)
            Differs |= rcCreated;
        if (Was.Accessed != Entry.Accessed)
            Differs |= rcAccessed;
        if (Differs) {
            // The row's existing key goes with the new data. Entry is moved from here, so the
            // comparisons have to come first.
            Changes.Updated.emplace_back(Was.Key, std::move(Entry));
            Flags |= Differs;
        }
    }
    for (size_t I = 0; I < Snapshot.size(); ++I)
        if (!Matched[I]) {
            Changes.Deleted.push_back(Snapshot[I].Key);
            Flags |= rcDeleted;
        }
    return Changes;
}

void UpdateFolderNames(QSet<QString> &FolderNames, const TFileListModel &Model, const TFileListModel::TChanges &Changes)
{
    // Deleted carries keys only, so the names are looked up in the model's rows; a key without a
    // row is skipped.
    for (quint64 Key : Changes.Deleted)
        if (const int Row = Model.RowOfKey(Key); Row >= 0)
            FolderNames.remove(Model.Item(Row).Data.Name);
    // An entry can turn from file to folder, or back, under the same name, hence both directions.
    for (const auto &[Key, Entry] : Changes.Updated) {
        if (Entry.Attributes & faDirectory)
            FolderNames.insert(Entry.Name);
        else
            FolderNames.remove(Entry.Name);
    }
    for (const TFillEntry &Entry : Changes.Added)
        if (Entry.Attributes & faDirectory)
            FolderNames.insert(Entry.Name);
}

TRefreshFileListViewThread::TRefreshFileListViewThread(const QString &Folder, const QString &DisplayMask,
                                                       bool ShowHidden, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FDisplayMask(DisplayMask)
    , FShowHidden(ShowHidden)
{
    SetThreadPriority(tpLower);
}

void TRefreshFileListViewThread::Execute()
{
    std::vector<TRefreshFileListViewItem> Snapshot;
    // A false result ends the run before the folder is read.
    if (!Synchronize([&] {
            if (OnSnapshot)
                Snapshot = OnSnapshot();
        }))
        return;
    // The same engine as the load, so a refresh shows exactly what a reload would.
    TFileListViewFill_DefaultFolder Engine(FFolder, FShowHidden, QString(), FDisplayMask);
    std::vector<TFillEntry> Scan;
    QString Failure;
    Engine.OnAddEntry = [&](const TFillEntry &Entry, bool &) { Scan.push_back(Entry); };
    // A mask that does not compile (code 0) was said by the load already; the folder was read.
    Engine.OnMessage = [&](const QString &Text, int Code) {
        if (Code != 0)
            Failure = Text;
    };
    Engine.Terminated = [this] { return Terminated(); };
    Engine.Fill();
    // A fill cut short leaves Scan incomplete, and comparing it would report the unread entries as
    // deleted.
    if (Terminated())
        return;
    // A folder that cannot be read any more (it is gone, say) lists nothing under its error.
    if (!Failure.isEmpty())
        Scan.clear();
    // After a failure Scan is empty, so each row of the snapshot becomes a deletion. If the list
    // was empty too, the flags stay 0 and just the message is delivered.
    TFileListModel::TChanges Changes = CompareRefresh(Snapshot, std::move(Scan), FChangeFlags);
    if (!Failure.isEmpty()) {
        Synchronize([&] {
            if (OnChanges && FChangeFlags)
                OnChanges(std::move(Changes));
            if (OnMessage)
                OnMessage(Failure);
        });
        return;
    }
    if (FChangeFlags && !Terminated())
        Synchronize([&] {
            if (OnChanges)
                OnChanges(std::move(Changes));
        });
}
