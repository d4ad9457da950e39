/*
 * Holds the rows of one file list for Qt views and keeps a stable item apart from its movable row.
 * Items lie in the order they arrived and are found by key, which is their index; FOrder maps rows
 * to items and FRowOf maps back, so sorting and deleting rewrite these two maps and leave the
 * items in place. Entries are first taken in without a row, then shown with one insert. Sorting
 * gathers its input here, is worked out by other code, and returns as an order or a finished
 * layout. Changes to items drop their cached texts and signal the touched rows.
 */
#include "FileListModel.h"

#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/TransferList.h"
#include "folders/core/helper_functions.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace {

// Indexed by TColumn, so the captions must stand in the order of that enum. Only ids are kept;
// headerData translates them on each request, so a language change needs no update here.
const TStr ColumnCaptions[TFileListModel::ColumnCount] = {
    TStr::FileListView_Column_FileName,      TStr::FileListView_Column_SubFiles,
    TStr::FileListView_Column_SubFolders,    TStr::FileListView_Column_FileSize,
    TStr::FileListView_Column_FileChangedOn, TStr::FileListView_Column_FileType,
    TStr::FileListView_Column_FileAttr,      TStr::FileListView_Column_FileCreatedOn,
    TStr::FileListView_Column_FileAccessedOn};

// An empty optional means "not made yet", so a text that comes out empty is still kept and not
// made again. The reference points into the slot and ends when the item's Texts are reset.
const QString &Cached(std::optional<QString> &Slot, const std::function<QString()> &Make)
{
    if (!Slot)
        Slot = Make();
    return *Slot;
}

// Works on a const item because Texts is mutable, which lets the const data() fill the cache while
// a view paints.
TFileListModel::TItem::TTexts &TextsOf(const TFileListModel::TItem &Item)
{
    if (!Item.Texts)
        Item.Texts = std::make_unique<TFileListModel::TItem::TTexts>();
    return *Item.Texts;
}

} // namespace

TFileListModel::TFileListModel(QObject *Parent)
    : QAbstractTableModel(Parent)
{
}

int TFileListModel::rowCount(const QModelIndex &Parent) const
{
    // Counts the rows shown, not FItems, which also holds removed items and items still waiting
    // for ShowTaken. A valid parent gives 0, since rows of a table have no children.
    return Parent.isValid() ? 0 : static_cast<int>(FOrder.size());
}

int TFileListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QString TFileListModel::CellText(const TItem &Item, int Column) const
{
    switch (Column) {
    case colFile: return DisplayFileName(Item.Data.Name);
    case colFiles: return Item.FilesText;
    case colSubFolders: return Item.SubFoldersText;
    case colSize:
        // The "calculating" text is cached like a real size, so whoever changes SizeWaiting or the
        // size must also reset Texts, or the old text stays on screen.
        return Cached(TextsOf(Item).Size, [&] {
            return Item.SizeWaiting ? Tr(TStr::FileListView_Size_FolderSizeCalculating)
                                    : FormatSize(0, false, Item.Data.Size);
        });
    case colChangedOn: return Cached(TextsOf(Item).Changed, [&] { return FileDateTimeText(Item.Data.Modified); });
    case colType: return Item.TypeName;
    case colAttribute:
        return Cached(TextsOf(Item).Attribute, [&] { return AttributeLetters(int(Item.Data.Attributes), true); });
    case colCreatedOn: return Cached(TextsOf(Item).Created, [&] { return FileDateTimeText(Item.Created); });
    case colAccessedOn: return Cached(TextsOf(Item).Accessed, [&] { return FileDateTimeText(Item.Accessed); });
    default: return QString();
    }
}

QVariant TFileListModel::data(const QModelIndex &Index, int Role) const
{
    // Item() looks up FOrder without a check of its own, so an index that outlived its row has to
    // be stopped here.
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TItem &It = Item(Index.row());
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(It, Index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (Index.column() == colFile || Index.column() == colType ? Qt::AlignLeft : Qt::AlignRight));
    case KeyRole: return It.Key;
    case AttributesRole: return It.Data.Attributes;
    case IconNameRole:
        // Only drawn rows are asked for their icon, so this is where a shown row is noticed.
        if (It.ContentDecides && !It.ContentAsked && ContentWanted) {
            // Set before the call, so that a request for the same icon made while ContentWanted
            // runs does not ask a second time.
            It.ContentAsked = true;
            ContentWanted(It.Key);
        }
        return It.IconName;
    case GenericIconNameRole: return It.GenericIconName;
    default: return {};
    }
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ColumnCount)
        return {};
    // Only captions and alignment are answered; the alignment repeats the rule in data(), so a
    // header lines up with its cells.
    if (Role == Qt::DisplayRole)
        return Tr(ColumnCaptions[Section]);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (Section == colFile || Section == colType ? Qt::AlignLeft : Qt::AlignRight));
    return {};
}

// Items never have children: a tree view that knows it lays a huge list out without looking up
// each row among the expanded ones.
Qt::ItemFlags TFileListModel::flags(const QModelIndex &Index) const
{
    // The invalid index stands for the space outside the items, which accepts drops too.
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
                                 | Qt::ItemNeverHasChildren
                           : Qt::ItemIsDropEnabled;
}

QStringList TFileListModel::mimeTypes() const
{
    return {QString::fromLatin1(UriListMimeType), QString::fromLatin1(ProgramTransferListMimeType)};
}

QMimeData *TFileListModel::mimeData(const QModelIndexList &) const
{
    // The indexes passed in are ignored: the list's own callback names what is dragged. Without a
    // callback, or with nothing to transfer, the null result means no drag starts. Otherwise the
    // caller owns the returned object.
    const QStringList Paths = TransferList ? TransferList() : QStringList();
    if (Paths.isEmpty())
        return nullptr;
    auto *Data = new QMimeData;
    SetTransferList(*Data, Paths);
    return Data;
}

// Also shows whatever earlier TakeEntries calls left waiting, because ShowTaken covers all items
// without a row.
void TFileListModel::AddEntries(std::vector<TFillEntry> &&Entries)
{
    TakeEntries(std::move(Entries));
    ShowTaken();
}

void TFileListModel::TakeEntries(std::vector<TFillEntry> &&Entries)
{
    for (TFillEntry &Entry : Entries)
        AppendItem(std::move(Entry));
}

void TFileListModel::ShowTaken()
{
    // FRowOf has one slot for each item shown so far, removed ones included, so its length marks
    // where the waiting items begin. With 5 items, 3 of them shown and 1 of those removed,
    // rowCount() is 2: items 3 and 4 get rows 2 and 3.
    const size_t Shown = FRowOf.size();
    if (Shown == FItems.size())
        return;
    const int First = rowCount();
    beginInsertRows({}, First, First + int(FItems.size() - Shown) - 1);
    for (size_t Index = Shown; Index < FItems.size(); ++Index) {
        FRowOf.push_back(int(FOrder.size()));
        FOrder.push_back(int(Index));
    }
    ++FVersion;
    endInsertRows();
}

void TFileListModel::AppendItem(TFillEntry &&Entry)
{
    // The key is the index the item is about to get, so items may only be appended, never erased
    // singly. FRowOf is left alone here, which is what marks the item as not yet shown.
    const int Index = int(FItems.size());
    TItem Item;
    Item.Key = quint64(Index);
    Item.Data.Name = std::move(Entry.Name);
    Item.Data.Size = Entry.Size;
    FLargestSize = std::max(FLargestSize, Entry.Size);
    FTotalSize += Entry.Size;
    Item.Data.Attributes = Entry.Attributes;
    Item.Data.Modified = Entry.Modified;
    Item.Data.ZipEntry = std::move(Entry.ArchiveEntry);
    Item.Created = Entry.Created;
    Item.Accessed = Entry.Accessed;
    // Collation keys are made batch by batch, so sorting a huge folder only compares.
    FNameKeys.push_back(FCollator.sortKey(Item.Data.Name));
    FItems.push_back(std::move(Item));
}

void TFileListModel::Clear()
{
    beginResetModel();
    FItems.clear();
    FNameKeys.clear();
    FOrder.clear();
    FRowOf.clear();
    FLargestSize = 0;
    FTotalSize = 0;
    // Counted on rather than set to 0: keys start again from 0 after a clear, and only a new
    // version tells an old order from one for the new items.
    ++FVersion;
    endResetModel();
}

TSortInput TFileListModel::SortInput(TFileSortType SortType) const
{
    // Asking for as many items as there are completes the input in a single call.
    TSortInput Input;
    Input.SortType = SortType;
    AddSortInput(Input, FItems.size());
    return Input;
}

bool TFileListModel::AddSortInput(TSortInput &Input, size_t Count) const
{
    Q_ASSERT(FRowOf.size() == FItems.size()); // a sort waits until its load has shown all it took in
    const TFileSortType SortType = Input.SortType;
    // Input itself records the progress: the length of IsFolder is the next item to gather. With
    // 2500 items and a Count of 1000, the calls start at 0, 1000 and 2000, and the third returns
    // true. SortType must stay the same between calls.
    const size_t From = Input.IsFolder.size();
    const size_t To = std::min(FItems.size(), From + Count);
    if (From == 0) { // a vector of keys that grows would copy every key so far, at once
        Input.IsFolder.reserve(FItems.size());
        Input.Removed.reserve(FItems.size());
        Input.Keys.reserve(FItems.size()); // every sort orders equal items by name
        switch (SortType) {
        case fsFileName:
            break;
        case fsFileTypeName:
        case fsFileAttr:
            Input.Texts.reserve(FItems.size());
            break;
        case fsFileDate:
        case fsFileCreated:
        case fsFileAccessed:
            Input.Dates.reserve(FItems.size());
            break;
        default:
            Input.Numbers.reserve(FItems.size());
            break;
        }
    }
    for (size_t I = From; I < To; ++I) {
        const TItem &It = FItems[I];
        Input.IsFolder.push_back(IsFolderItem(It));
        // Removed items are gathered as well, so that a position in Input equals the item index;
        // the flag lets them be left out of the rows later.
        Input.Removed.push_back(It.Removed);
        Input.Keys.push_back(FNameKeys[I]);
        switch (SortType) {
        case fsFileName:
            break;
        case fsFileTypeName:
        case fsFileAttr: {
            // CellText gives the text the view would show, so sorting by attributes also fills
            // that cache for each item it passes.
            QString Text = CellText(It, SortType == fsFileTypeName ? colType : colAttribute);
            // blank texts go after all others, grouped by extension
            if (Text.trimmed().isEmpty())
                Text = QString(6, QChar(0xFFFF)) + QFileInfo(It.Data.Name).suffix();
            Input.Texts.push_back(Text);
            break;
        }
        case fsSubFolderCount:
        case fsSubFileCount:
        case fsFileSize:
            Input.Numbers.push_back(SortType == fsFileSize ? It.Data.Size
                                    : (SortType == fsSubFolderCount ? It.FilesText : It.SubFoldersText).toLongLong());
            break;
        case fsFileDate:
        case fsFileCreated:
        case fsFileAccessed:
            Input.Dates.push_back(
                SortType == fsFileDate ? It.Data.Modified : (SortType == fsFileCreated ? It.Created : It.Accessed));
            break;
        }
    }
    return To == FItems.size();
}

void TFileListModel::ApplyOrder(const std::vector<int> &Order)
{
    // Order must name every item, removed ones too. One worked out before more items were taken in
    // is shorter and is dropped.
    if (Order.size() != FItems.size())
        return;
    std::vector<char> Removed(FItems.size());
    for (size_t I = 0; I < FItems.size(); ++I)
        Removed[I] = FItems[I].Removed;
    ApplyLayout(RowLayout(Order, Removed));
}

// The rows come worked out, so that a huge list's new order costs the window no pass over them.
void TFileListModel::ApplyLayout(TRowLayout &&Layout)
{
    // The length only reveals items taken in or cleared. A deletion keeps it the same, so callers
    // need Version() to notice that.
    if (Layout.RowOf.size() != FItems.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old order has to be saved, because persistent indexes still hold old rows and can only
    // be traced to their items through it.
    const std::vector<int> OldOrder = std::exchange(FOrder, std::move(Layout.Rows));
    FRowOf = std::move(Layout.RowOf);
    MapPersistentIndexes(OldOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::FinishLayoutChange(const std::vector<int> &OldOrder)
{
    // Only items still in FOrder get a row written; removed ones keep the -1 that MarkRemoved gave
    // them.
    for (size_t Row = 0; Row < FOrder.size(); ++Row)
        FRowOf[size_t(FOrder[Row])] = int(Row);
    MapPersistentIndexes(OldOrder);
}

void TFileListModel::MapPersistentIndexes(const std::vector<int> &OldOrder)
{
    const QModelIndexList From = persistentIndexList();
    QModelIndexList To;
    To.reserve(From.size());
    for (const QModelIndex &Old : From) {
        // Goes from old row to item to new row. With an old order of 2, 0, 1 and item 0 removed,
        // the new order is 2, 1: old row 2 was item 1 and becomes row 1, while old row 1 was item
        // 0 and its index turns invalid.
        const int Row = FRowOf[size_t(OldOrder[size_t(Old.row())])];
        To << (Row < 0 ? QModelIndex() : index(Row, Old.column()));
    }
    changePersistentIndexList(From, To);
}

void TFileListModel::ApplyChanges(TChanges &&Changes)
{
    // Starts as an empty range: the first row touched sets both ends, and Last stays -1 if every
    // updated key has gone.
    int First = rowCount(), Last = -1;
    for (auto &[Key, Entry] : Changes.Updated) {
        const int Row = RowOfKey(Key);
        if (Row < 0)
            continue;
        TItem &It = FItems[size_t(Key)];
        // Tested before the attributes are overwritten, since it compares the old kind with the
        // new. An item that was and remains a folder keeps its counted size and its waiting state;
        // anything else takes the size from the entry.
        const bool StaysFolder = IsFolderItem(It) && (Entry.Attributes & faDirectory);
        if (!StaysFolder) {
            SetSize(It, Entry.Size);
            It.SizeWaiting = false;
        }
        It.Data.Attributes = Entry.Attributes;
        It.Data.Modified = Entry.Modified;
        It.Created = Entry.Created;
        It.Accessed = Entry.Accessed;
        It.Texts.reset();
        First = std::min(First, Row);
        Last = std::max(Last, Row);
    }
    // Sent before the deletions below, which would shift the rows that First and Last refer to.
    if (Last >= 0)
        emit dataChanged(index(First, 0), index(Last, ColumnCount - 1));
    // All three kinds count towards the limit, so 1 deletion along with 4 additions already takes
    // the batch path.
    const size_t Count = Changes.Added.size() + Changes.Updated.size() + Changes.Deleted.size();
    if (Count >= BatchFrom) {
        RemoveItemsInOneLayoutChange(Changes.Deleted);
    } else {
        for (quint64 Key : Changes.Deleted) {
            const int Row = RowOfKey(Key);
            if (Row < 0)
                continue;
            beginRemoveRows({}, Row, Row);
            FOrder.erase(FOrder.begin() + Row);
            // Rows after the deleted one move up by one, so each single deletion costs a pass over
            // the rest of the list; this is what the batch path avoids.
            for (size_t Later = size_t(Row); Later < FOrder.size(); ++Later)
                FRowOf[size_t(FOrder[Later])] = int(Later);
            MarkRemoved(Key);
            ++FVersion;
            endRemoveRows();
        }
    }
    AddEntries(std::move(Changes.Added));
}

void TFileListModel::MarkRemoved(quint64 Key)
{
    TItem &It = FItems[size_t(Key)];
    It.Removed = true;
    // Must come before Data is replaced, which discards the size to subtract. The largest size is
    // not lowered.
    FTotalSize -= It.Data.Size;
    It.Data = TFileEntryData(); // the key stays taken; only its memory goes
    FRowOf[size_t(Key)] = -1;
}

void TFileListModel::RemoveItemsInOneLayoutChange(const std::vector<quint64> &Keys)
{
    if (Keys.empty())
        return;
    emit layoutAboutToBeChanged();
    for (quint64 Key : Keys)
        if (RowOfKey(Key) >= 0)
            MarkRemoved(Key);
    // Copied before the erase, while the rows that persistent indexes refer to are still in it.
    const std::vector<int> OldOrder = FOrder;
    std::erase_if(FOrder, [this](int Index) { return FItems[size_t(Index)].Removed; });
    FinishLayoutChange(OldOrder);
    ++FVersion;
    emit layoutChanged();
}

void TFileListModel::SetFolderSize(quint64 Key, qint64 Size, qint64 Files, qint64 Folders, bool Waiting)
{
    // A count can finish after its folder was deleted; the key then has no row and the result is
    // dropped.
    const int Row = RowOfKey(Key);
    if (Row < 0)
        return;
    TItem &It = FItems[size_t(Key)];
    SetSize(It, Size);
    It.FilesText = QString::number(Files);
    It.SubFoldersText = QString::number(Folders);
    It.SizeWaiting = Waiting;
    It.Texts.reset();
    // One range covers the two counts and the size because these columns are neighbours in
    // TColumn.
    emit dataChanged(index(Row, colFiles), index(Row, colSize));
}

void TFileListModel::SetSize(TItem &Item, qint64 Size)
{
    // The exchange stores the new size and yields the old one, so the total moves by the
    // difference: going from 100 to 250 adds 150. The largest size only grows until Clear.
    FTotalSize += Size - std::exchange(Item.Data.Size, Size);
    FLargestSize = std::max(FLargestSize, Size);
}

void TFileListModel::ClearSizeWaiting()
{
    bool Changed = false;
    // The exchange clears the flag and tells whether it was set, so sizes already counted are left
    // as they are.
    for (TItem &It : FItems)
        if (std::exchange(It.SizeWaiting, false)) {
            SetSize(It, 0);
            It.Texts.reset();
            Changed = true;
        }
    if (Changed)
        emit dataChanged(index(0, colSize), index(rowCount() - 1, colSize));
}

void TFileListModel::SetIcons(std::vector<TIconResult> &&Batch)
{
    int First = rowCount(), Last = -1;
    for (TIconResult &Result : Batch) {
        const int Row = RowOfKey(Result.Key);
        if (Row < 0)
            continue; // the item went away meanwhile
        TItem &It = FItems[size_t(Result.Key)];
        It.IconName = std::move(Result.IconName);
        It.GenericIconName = std::move(Result.GenericIconName);
        It.TypeName = std::move(Result.TypeName);
        It.HasIcon = !Result.ContentDecides;
        It.ContentDecides = Result.ContentDecides;
        // Allows a new request: if this result still says that the content decides, the next time
        // the row's icon is asked for calls ContentWanted again.
        It.ContentAsked = false;
        First = std::min(First, Row);
        Last = std::max(Last, Row);
    }
    // Waiting items change too: the repaint asks for the shown ones.
    if (Last >= 0)
        emit dataChanged(index(First, colFile), index(Last, colType));
}

void TFileListModel::Retranslate()
{
    // Sizes, dates and attribute letters are made again on their next display. Type names are
    // stored as the icon results gave them and do not change here.
    for (TItem &It : FItems)
        It.Texts.reset();
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!FItems.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TFileListModel::RowOfKey(quint64 Key) const
{
    // The key is the item index. Unknown keys and items taken in but not yet shown lie past the
    // end and give -1, the same as removed ones.
    return Key < FRowOf.size() ? FRowOf[size_t(Key)] : -1;
}

int TFileListModel::RowOfCaption(const QString &Caption) const
{
    // Searches in the order added, so of several equal names the earliest added wins, whatever its
    // row. It compares the stored name, not the display form that CellText returns.
    for (size_t I = 0; I < FRowOf.size(); ++I)
        if (!FItems[I].Removed && FItems[I].Data.Name == Caption)
            return FRowOf[I];
    return -1;
}

bool TFileListModel::IsFolderItem(const TItem &Item)
{
    return Item.Data.Attributes & faDirectory;
}
