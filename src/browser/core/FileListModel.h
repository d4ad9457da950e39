#pragma once

#include "EntryIconIndexThread.h"
#include "FileEntryData.h"
#include "FileListSort.h"
#include "folders/core/FileListViewFill.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The items of one file list, shared by its report view and its icon and list views. Texts are
// formatted once, when a row is first shown, never per repaint. User-interface thread only.
class TFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn : int {
        colFile, colFiles, colSubFolders, colSize, colChangedOn, colType, colAttribute, colCreatedOn, colAccessedOn,
        ColumnCount
    };
    enum TRole : int {
        KeyRole = Qt::UserRole + 1, // the item's stable key
        AttributesRole,             // the fa* bits
        IconNameRole,               // theme icon names from the icon thread (empty until then)
        GenericIconNameRole,
    };

    struct TItem {
        quint64 Key = 0; // the item's index in this load; stays with it through sorting
        TFileEntryData Data;
        QDateTime Created, Accessed;
        QString FilesText = QStringLiteral("0"), SubFoldersText = QStringLiteral("0");
        QString TypeName, IconName, GenericIconName;
        bool HasIcon = false;
        bool SizeWaiting = false;          // a folder whose size is still to be counted
        bool Removed = false;              // deleted by a refresh; its key is never reused
        bool ContentDecides = false;       // the name says nothing: the type waits for the row to be shown
        mutable bool ContentAsked = false; // ContentWanted was called for it
        // Formatted on first display, dropped when the item changes (user-interface thread only).
        // Apart, so that the items of a huge folder, most never shown, stay small.
        struct TTexts {
            std::optional<QString> Size, Changed, Attribute, Created, Accessed;
        };
        mutable std::unique_ptr<TTexts> Texts;
    };

    explicit TFileListModel(QObject *Parent = nullptr);

    // Without the base's checks through rowCount and columnCount: a view's layout asks for
    // every row.
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override
    {
        return !Parent.isValid() && Row >= 0 && size_t(Row) < FOrder.size() && Column >= 0 && Column < ColumnCount
                   ? createIndex(Row, Column)
                   : QModelIndex();
    }
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QStringList mimeTypes() const override;
    // A drag carries the list's transfer list as "text/uri-list" (TransferList.h) for other
    // programs and whole, archive lists included, in the program's own form for its windows.
    QMimeData *mimeData(const QModelIndexList &Indexes) const override;
    // Set by the list: the transfer list of its selection.
    std::function<QStringList()> TransferList;

    // One batch, appended in the given order with one insert.
    void AddEntries(std::vector<TFillEntry> &&Entries);
    // Takes a batch in without showing it: its items get their keys and collation keys now, their
    // rows when ShowTaken announces everything taken in since the last call with one insert. A
    // huge folder's load so costs the views a few layouts and paints a second, not one per batch.
    void TakeEntries(std::vector<TFillEntry> &&Entries);
    void ShowTaken();
    quint64 NextKey() const { return FItems.size(); } // the key of the next item taken in
    // The largest size an item had since the last Clear (counted folder sizes included): what
    // the size column must show whole.
    qint64 LargestSize() const { return FLargestSize; }
    void Clear();
    // What a sort by SortType needs; cheap to copy to a worker.
    TSortInput SortInput(TFileSortType SortType) const;
    // The same a part at a time, so that a huge list is gathered over several passes of the event
    // loop: adds what the next items (at most Count) give to Input, whose SortType is set. True
    // once Input holds every item; gathering starts over when Version() changed meanwhile.
    bool AddSortInput(TSortInput &Input, size_t Count) const;
    // Shows the items in Order (item indexes, as SortOrder gives them) with one layout change.
    void ApplyOrder(const std::vector<int> &Order);
    // The same with the rows worked out already (RowLayout over this version's items).
    void ApplyLayout(TRowLayout &&Layout);
    // The sum of the sizes of the items taken in and not removed, kept as they change.
    qint64 TotalSize() const { return FTotalSize; }
    // Changes with every insert and clear, so an order worked out for other items is not applied.
    quint64 Version() const { return FVersion; }
    // One batch of the icon thread's results, with one change over the rows it touches.
    void SetIcons(std::vector<TIconResult> &&Batch);
    // What a refresh found changed on disk. More than BatchFrom changes are applied as one
    // layout change, so a burst costs one pass over the rows, not one per change.
    struct TChanges {
        std::vector<TFillEntry> Added;
        std::vector<std::pair<quint64, TFillEntry>> Updated; // by key; a folder keeps its counted size
        std::vector<quint64> Deleted;                        // keys
    };
    static constexpr size_t BatchFrom = 5;
    void ApplyChanges(TChanges &&Changes);
    // A counted folder size: Waiting shows the "waiting" text instead of the size.
    void SetFolderSize(quint64 Key, qint64 Size, qint64 Files, qint64 Folders, bool Waiting);
    // Items still "waiting" show 0 bytes (the count was cancelled).
    void ClearSizeWaiting();
    // Set by the list: a view drew the row of an item whose content decides its type (once per item).
    std::function<void(quint64 Key)> ContentWanted;
    // The language changed: texts are formatted again, headers re-read.
    void Retranslate();

    const TItem &Item(int Row) const { return FItems[size_t(FOrder[size_t(Row)])]; }
    // Calls Fn(Item, Row) for every listed item in the order added, which is the order they lie
    // in memory: a pass over a huge list that need not follow the rows stays in the cache.
    template <typename F>
    void ForEachItem(F &&Fn) const
    {
        for (size_t Index = 0; Index < FRowOf.size(); ++Index)
            if (FRowOf[Index] >= 0)
                Fn(FItems[Index], FRowOf[Index]);
    }
    int RowOfKey(quint64 Key) const;
    int RowOfCaption(const QString &Caption) const; // exact; -1 when absent
    static bool IsFolderItem(const TItem &Item);

private:
    void AppendItem(TFillEntry &&Entry);
    void MarkRemoved(quint64 Key);
    void RemoveItemsInOneLayoutChange(const std::vector<quint64> &Keys);
    // Rows and persistent indexes after FOrder changed from OldOrder (between the layout signals).
    void FinishLayoutChange(const std::vector<int> &OldOrder);
    void MapPersistentIndexes(const std::vector<int> &OldOrder);
    void SetSize(TItem &Item, qint64 Size);
    QString CellText(const TItem &Item, int Column) const;

    std::deque<TItem> FItems;                // in the order added; a deque never moves them to grow
    // Per item, made as items arrive; a deque, since a key has no move and a vector that grows
    // would copy a million of them at once.
    std::deque<QCollatorSortKey> FNameKeys;
    std::vector<int> FOrder;                 // row -> item
    std::vector<int> FRowOf;                 // item -> row, -1 once removed; items taken, not shown, have none
    QCollator FCollator = ListCollator();
    quint64 FVersion = 0;
    qint64 FLargestSize = 0;
    qint64 FTotalSize = 0; // of the items not removed
};
