/*
 * Shows the drives in a sortable table and fills it from background workers. RefreshDrives starts
 * one worker for the drive list, whose result goes to FillDrives; that starts one size worker per
 * drive, and SizeRead turns each answer or time-out into a row. FPending counts the drives still
 * awaited, and FGeneration tells results of the current fill from those of an abandoned one. When
 * the count reaches zero, the model is sorted and FillDone is emitted. Row and selection changes
 * also update the status line and the enabled menu items.
 */
#include "DriveList_main.h"

#include "DriveIcons.h"
#include "base/TranslationStrings.h"
#include "browser/core/DriveCheckThread.h"
#include "browser/core/TimeLimitedWorker.h"
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"
#include "folders/ui/OwnerDrawnMenu.h"
#include "folders/ui/PlainText.h"
#include "folders/ui/PropertiesDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by column number, so the order must match the cases in TDriveListModel::Text.
const TStr ColumnCaptions[TDriveListModel::ColumnCount] = {
    TStr::Trans_DriveList_List_Drive,     TStr::Trans_DriveList_List_VolumeName, TStr::Trans_DriveList_List_TotalSpace,
    TStr::Trans_DriveList_List_FreeSpace, TStr::Trans_DriveList_List_UsedSpace,  TStr::Trans_DriveList_List_FreePercent,
    TStr::Trans_DriveList_List_FileSystem};

} // namespace

void TDriveListModel::Clear()
{
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TDriveListModel::AddRow(const TDriveInfoRecord &Record)
{
    const int Row = int(FRows.size());
    beginInsertRows({}, Row, Row);
    FRows.push_back(Record);
    endInsertRows();
}

// Sorts a list of row numbers first and then builds the new rows from it, so that persistent
// indexes, such as those of the selection, can be moved to where their records went.
void TDriveListModel::SortBy(int Column)
{
    FSortColumn = Column;
    emit layoutAboutToBeChanged();
    const QModelIndexList Before = persistentIndexList();
    std::vector<int> Order(FRows.size());
    for (int Row = 0; Row < int(Order.size()); ++Row)
        Order[Row] = Row;
    // Order[new row] is the old row. Drives C, A, B sorted by name give Order 1, 2, 0. The sort is
    // stable, so rows equal in this column keep their previous order.
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return DriveInfoLess(FRows[A], FRows[B], Column); });
    std::vector<TDriveInfoRecord> Sorted;
    std::vector<int> NewRow(FRows.size());
    for (int Row = 0; Row < int(Order.size()); ++Row) {
        Sorted.push_back(FRows[Order[Row]]);
        // The inverse of Order: in the same example old row 0 (C) maps to new row 2.
        NewRow[Order[Row]] = Row;
    }
    FRows = std::move(Sorted);
    QModelIndexList After;
    // The two lists must correspond entry by entry, because the model swaps each old index for the
    // new one at the same position.
    for (const QModelIndex &Index : Before)
        After << index(NewRow[Index.row()], Index.column());
    changePersistentIndexList(Before, After);
    emit layoutChanged();
}

void TDriveListModel::ApplyTranslation()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows there is no valid index to name as a changed range.
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, ColumnCount - 1));
}

int TDriveListModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TDriveListModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

// The cell text of one column, also used for the tooltips. The cases follow the order of
// ColumnCaptions.
QString TDriveListModel::Text(const TDriveInfoRecord &Record, int Column) const
{
    if (Column == 0)
        return DisplayFileName(DriveInfoName(Record.Drive));
    // Without a disc the drive name above is still shown, the volume name column gives the reason,
    // and the columns after it stay empty.
    if (Record.NoDisc())
        return Column == 1 ? Tr(Record.Answered ? TStr::Trans_DriveList_NoDiscInDrive : TStr::Trans_DriveList_NotAnswering)
                           : QString();
    switch (Column) {
    case 1:
        return DisplayFileName(Record.Drive.Caption);
    case 2:
        return FormatSize(2, true, Record.Size.Total);
    case 3:
        return FormatSize(2, true, Record.Size.Free);
    case 4:
        return FormatSize(2, true, Record.Size.Total - Record.Size.Free);
    case 5:
        return FreePercentText(Record.Size);
    default:
        return Record.Drive.FileSystem;
    }
}

QVariant TDriveListModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= int(FRows.size()))
        return {};
    const TDriveInfoRecord &Record = FRows[Index.row()];
    switch (Role) {
    case Qt::DisplayRole:
        return Text(Record, Index.column());
    case Qt::ToolTipRole:
        // The full texts of the columns that may be cut short.
        return Index.column() <= 1 ? QVariant(PlainToolTip(Text(Record, Index.column()))) : QVariant();
    case Qt::DecorationRole:
        return Index.column() == 0 ? QVariant(DriveIcon(Record.Drive.Type)) : QVariant();
    // The three sizes and the free percentage (columns 2 to 5) are right-aligned, as are their
    // headings in headerData.
    case Qt::TextAlignmentRole:
        return Index.column() >= 2 && Index.column() <= 5 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Tints the whole column the rows are sorted by; SortBy sets FSortColumn before it
        // announces the new layout.
        return Index.column() == FSortColumn ? QColor(255, 255, 230) : QColor(Qt::white);
    case Qt::ForegroundRole:
        // Checked before the drive type, so an optical drive without a disc is grey and not green.
        if (Record.NoDisc())
            return QColor(128, 128, 128);
        if (Record.Drive.Type == dtCDROM)
            return QColor(0, 128, 0);
        // Green and blue are 0, so the text runs from black to red with the value WarningRed
        // returns.
        return QColor(WarningRed(Record.Size), 0, 0);
    default:
        return {};
    }
}

QVariant TDriveListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ColumnCount)
        return {};
    if (Role == Qt::DisplayRole)
        return Tr(ColumnCaptions[Section]);
    if (Role == Qt::TextAlignmentRole)
        return Section >= 2 && Section <= 5 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

TDriveList_Form::TDriveList_Form(QWidget *Parent)
    : QWidget(Parent, Qt::Window)
    , FModel(new TDriveListModel(this))
    , FTitle(new QLabel(this))
    , FView(new QTreeView(this))
    , FStatus(new QLabel(this))
    , FPopup(new TOwnerDrawnMenu(this))
{
    setObjectName(QStringLiteral("DriveList_Form"));
    // Wider than the designed 621 pixels, which cannot hold the designed columns (730 pixels).
    resize(760, 423);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FTitle->setTextFormat(Qt::PlainText);
    FTitle->setContentsMargins(8, 6, 8, 6);
    QFont TitleFont = FTitle->font();
    TitleFont.setBold(true);
    FTitle->setFont(TitleFont);
    auto *BlueLine = new QLabel(this);
    BlueLine->setFixedHeight(3);
    BlueLine->setStyleSheet(QStringLiteral("background: navy"));
    FStatus->setTextFormat(Qt::PlainText);
    FStatus->setFixedHeight(17);
    FStatus->setContentsMargins(4, 0, 4, 0);
    Layout->addWidget(FTitle);
    Layout->addWidget(BlueLine);
    Layout->addWidget(FView, 1);
    Layout->addWidget(FStatus);

    // The model has to be set before the header and selection code below: the header gets its
    // sections from it, and setModel creates the selection model that is connected to
    // UpdateStatus.
    FView->setModel(FModel);
    FView->setRootIsDecorated(false);
    FView->setUniformRowHeights(true);
    FView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The columns fit the window: the sizes and the file system as wide as their texts, the volume
    // name a fixed share, the drive the rest; long texts shortened in the middle.
    FView->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *Header = FView->header();
    Header->setStretchLastSection(false);
    Header->setMinimumSectionSize(40);
    for (int Column = 2; Column < TDriveListModel::ColumnCount; ++Column)
        Header->setSectionResizeMode(Column, QHeaderView::ResizeToContents);
    Header->setSectionResizeMode(0, QHeaderView::Stretch);
    FView->setColumnWidth(1, 150);
    FView->header()->setSectionsClickable(true);
    connect(FView->header(), &QHeaderView::sectionClicked, FModel, &TDriveListModel::SortBy);
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDriveList_Form::UpdateStatus);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TDriveList_Form::UpdateStatus);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TDriveList_Form::UpdateStatus);
    // The position arrives in viewport coordinates, so it is the viewport that maps it to the
    // screen.
    connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        UpdatePopup();
        FPopup->popup(FView->viewport()->mapToGlobal(At));
    });

    FRefresh = FPopup->addAction(QString(), this, &TDriveList_Form::RefreshDrives);
    FRefresh->setShortcut(Qt::Key_F5);
    FProperties = FPopup->addAction(QString(), this, [this] {
        if (const TDriveInfoRecord *Record = SelectedRecord())
            ShowPropertiesDialog(Record->Drive.Id, this);
    });
    FProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    FPopup->addSeparator();
    FEject = FPopup->addAction(QString(), this, [this] {
        const TDriveInfoRecord *Record = SelectedRecord();
        // Calling an empty std::function throws, so OnEject is tested here as well as in
        // UpdatePopup.
        if (Record && Record->Drive.Type == dtCDROM && OnEject)
            OnEject(Record->Drive);
    });
    FEject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    for (QAction *Action : {FRefresh, FProperties, FEject}) {
        Action->setShortcutContext(Qt::WindowShortcut);
        addAction(Action); // the short cuts work without opening the menu
    }
    // Checked again at each opening because OnEject can be set after construction, when the eject
    // item has already been disabled.
    connect(FPopup, &QMenu::aboutToShow, this, &TDriveList_Form::UpdatePopup);
    // Both calls use the three actions, so they come after the menu is built.
    ApplyTranslation();
    UpdatePopup();
}

TDriveList_Form::~TDriveList_Form()
{
    // The workers' handlers capture this window, so the workers are detached before it goes.
    Abandon();
}

void TDriveList_Form::ApplyTranslation()
{
    setWindowTitle(PlainWindowTitle(Tr(TStr::Trans_DriveList_Caption)));
    FTitle->setText(Tr(TStr::Trans_DriveList_TitleCaption));
    FRefresh->setText(Tr(TStr::Trans_DriveList_Popup_Refresh));
    FRefresh->setStatusTip(Tr(TStr::Trans_DriveList_Popup_Refresh_Hint));
    FProperties->setText(Tr(TStr::Trans_DriveList_Popup_DriveProperties));
    FProperties->setStatusTip(Tr(TStr::Trans_DriveList_Popup_DriveProperties_Hint));
    FEject->setText(Tr(TStr::Trans_DriveList_Popup_Eject));
    FEject->setStatusTip(Tr(TStr::Trans_DriveList_Popup_Eject_Hint));
    FModel->ApplyTranslation();
}

void TDriveList_Form::showEvent(QShowEvent *Event)
{
    // Opened first centred over the main window; afterwards where the user left it.
    if (!FPlaced && parentWidget()) {
        FPlaced = true;
        QRect Frame = frameGeometry();
        // With the main window's centre at (500, 400), a frame of 760 x 423 gets its top left
        // corner at (121, 189).
        Frame.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(Frame.topLeft());
    }
    QWidget::showEvent(Event);
    // Each show event reads the drives anew, so rows from an earlier showing are replaced.
    RefreshDrives();
}

// Lets go of the running fill without waiting for it. Can be called when nothing runs.
void TDriveList_Form::Abandon()
{
    // From here on, SizeRead ignores calls that carry an earlier number.
    ++FGeneration;
    FPending = 0;
    std::vector<QPointer<TWorkerThread>> Workers = std::move(FSizeThreads);
    Workers.push_back(FListThread);
    // A QPointer is null once its worker has been deleted; such workers need no stopping.
    for (const QPointer<TWorkerThread> &Worker : Workers)
        if (Worker) {
            // Detached first, so that nothing the worker still delivers reaches this window while
            // it winds down.
            Worker->Detach();
            Worker->Terminate();
        }
    FListThread = nullptr;
    FSizeThreads.clear();
}

void TDriveList_Form::RefreshDrives()
{
    Abandon();
    FModel->Clear();
    auto *Thread = new TDriveCheckThread(this);
    // The handlers are set before StartWithTimeLimit, which wraps OnTerminate and starts the
    // worker.
    Thread->OnChecked = [this](std::vector<TDrive> &&Drives) { FillDrives(Drives); };
    Thread->OnTerminate = [this](TWorkerThread *) { FListThread = nullptr; };
    FListThread = Thread;
    StartWithTimeLimit(Thread, this, SizeLimit, [this] { FListThread = nullptr; });
}

void TDriveList_Form::FillDrives(const std::vector<TDrive> &Drives)
{
    // Reached from the list worker's OnChecked or by a direct call. In the first case this also
    // releases the list worker, whose task is done.
    Abandon();
    FModel->Clear();
    // Read after Abandon, which has just raised it; the value taken earlier would make SizeRead
    // drop the results of this fill.
    const quint64 Generation = FGeneration;
    FPending = int(Drives.size());
    for (const TDrive &Drive : Drives) {
        auto *Thread = new TDriveSizeThread(Drive.Id, this);
        // Drive is captured by value, as the handlers run after this function has returned and the
        // caller's vector may be gone.
        Thread->OnSize = [this, Generation, Drive](const TDriveSize &Size) { SizeRead(Generation, Drive, Size, true); };
        FSizeThreads.push_back(Thread);
        // A drive that exceeds the limit still gets a row, with an empty size and Answered false,
        // so the fill can finish.
        StartWithTimeLimit(Thread, this, SizeLimit, [this, Generation, Drive] { SizeRead(Generation, Drive, {}, false); });
    }
    // Without drives no SizeRead call would follow to announce the end.
    if (Drives.empty())
        emit FillDone();
}

void TDriveList_Form::SizeRead(quint64 Generation, const TDrive &Drive, const TDriveSize &Size, bool Answered)
{
    // Abandon does not cancel the time limits it leaves behind, so a call from an earlier fill can
    // still arrive; it must neither add a row nor lower the count.
    if (Generation != FGeneration)
        return;
    FModel->AddRow({Drive, Size, Answered});
    // With three drives the count goes 2, 1, 0, and only the last result goes on to sort. Until
    // then the rows stand in the order the drives answered.
    if (--FPending > 0)
        return;
    FSizeThreads.clear();
    FModel->SortBy(FModel->SortColumn());
    emit FillDone();
}

// Gives the topmost selected row, or null without a selection. The pointer leads into the model's
// rows, so it must be used before they change.
const TDriveInfoRecord *TDriveList_Form::SelectedRecord() const
{
    const QModelIndexList Rows = FView->selectionModel()->selectedRows();
    if (Rows.isEmpty())
        return nullptr;
    // The selection need not be in row order: with rows 4 and 1 selected, row 1 is taken.
    const QModelIndex First = *std::min_element(Rows.begin(), Rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    return &FModel->Record(First.row());
}

void TDriveList_Form::UpdatePopup()
{
    const TDriveInfoRecord *Record = SelectedRecord();
    FProperties->setEnabled(Record != nullptr);
    FEject->setEnabled(Record && Record->Drive.Type == dtCDROM && OnEject);
}

// Runs after each inserted row too, so the totals grow while a fill is under way.
void TDriveList_Form::UpdateStatus()
{
    std::vector<const TDriveInfoRecord *> Rows;
    for (const QModelIndex &Index : FView->selectionModel()->selectedRows())
        Rows.push_back(&FModel->Record(Index.row()));
    // No selection means that the line covers all the drives listed so far.
    if (Rows.empty())
        for (int Row = 0; Row < FModel->rowCount(); ++Row)
            Rows.push_back(&FModel->Record(Row));
    FStatus->setText(DriveListStatus(Rows));
    UpdatePopup();
}
