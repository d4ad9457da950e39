/*
 * Shows one file list in two stacked views, a report tree and an icon list, and turns user input
 * into calls on the list. Both views share the list's model, its selection and one delegate, so a
 * change of style keeps rows, selection and colours. Events of the views and their viewports pass
 * through eventFilter, which handles drops, shortcuts, context menus and double-clicks before the
 * views see them. In the other direction the list reports through signals and calls back through
 * VisibleRows and StartCopyJob, which the constructor sets. Column widths follow the model: the
 * size column widens as larger sizes arrive, and the count columns have width only while folder
 * sizes are counted.
 */
#include "FileListView_main.h"

#include "FileListDelegate.h"
#include "FileReportView.h"
#include "app/core/Configuration.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"
#include "core/TransferList.h"
#include "fileops/core/TransferList.h"
#include "fileops/ui/Copy_Form_main.h"
#include "folders/core/helper_functions.h"
#include "platform/DriveList.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTreeView>

namespace {

// Starting widths in pixels, indexed by model column. Date and count columns treat theirs as a
// minimum.
const int ColumnWidths[TFileListModel::ColumnCount] = {200, 60, 70, 70, 120, 130, 50, 120, 120};
// Shown while folder sizes are counted; hidden otherwise, as they would only show zeros.
constexpr TFileListModel::TColumn CountColumns[] = {TFileListModel::colFiles, TFileListModel::colSubFolders};

// Pure blue is stored as (0, 1, 255), so a getter returns that and not the colour that was set;
// other colours pass unchanged.
QColor StoredColor(const QColor &Color)
{
    return Color == QColor(0, 0, 255) ? QColor(0, 1, 255) : Color;
}

void SetUpView(QAbstractItemView *View, TFileList *List, TFileListDelegate *Delegate)
{
    View->setModel(List->Model());
    // Has to follow setModel, which gives the view a fresh selection model of its own. Sharing the
    // list's selection keeps both views in step.
    View->setSelectionModel(List->Selection());
    View->setItemDelegate(Delegate);
    View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setDragEnabled(true);
    // Drops are taken by the list's filter; the view itself never moves rows.
    View->setDragDropMode(QAbstractItemView::DragDrop);
    View->setDropIndicatorShown(false);
    View->setTextElideMode(Qt::ElideRight);
}

} // namespace

TFileListView::TFileListView(int WindowNumber, QWidget *Parent)
    : QWidget(Parent)
    , FList(new TFileList(WindowNumber, this))
    , FDelegate(new TFileListDelegate(FList, this))
    , FReport(new TFileReportView(this))
    , FIcons(new QListView(this))
    , FStack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("FileListView%1").arg(WindowNumber));
    SetUpView(FReport, FList, FDelegate);
    SetUpView(FIcons, FList, FDelegate);
    FReport->setObjectName(QStringLiteral("ReportView"));
    FIcons->setObjectName(QStringLiteral("IconView"));
    FReport->setAllColumnsShowFocus(true);
    // With Qt's sorting enabled the tree would ask the model to sort on a header click; here the
    // click goes to SetSortType instead.
    FReport->setSortingEnabled(false);
    FReport->header()->setSectionsClickable(true);
    FReport->header()->setStretchLastSection(false);
    // Date columns are made wide enough for the locale's date and time in this font.
    const QString Sample = FileDateTimeText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
    // The sample has two digits in day, month and hour, so it is about as long as a date gets. If
    // it measures 140 pixels the column needs 156, which wins over a table width of 120.
    const int DateWidth = FReport->fontMetrics().horizontalAdvance(Sample) + 16;
    for (int Column = 0; Column < TFileListModel::ColumnCount; ++Column) {
        const bool IsDate = Column == TFileListModel::colChangedOn || Column == TFileListModel::colCreatedOn
                            || Column == TFileListModel::colAccessedOn;
        FReport->setColumnWidth(Column, IsDate ? qMax(ColumnWidths[Column], DateWidth) : ColumnWidths[Column]);
    }
    // Comes after the loop, which gave the count columns their table widths; this takes them back
    // to 0 unless sizes are being counted.
    ShowCountColumns();
    // The fit is forced because the text shown during counting may need more room although the
    // largest size is the same.
    connect(FList, &TFileList::CalcSubFolderSizeChanged, this, [this] {
        ShowCountColumns();
        FitSizeColumn(true);
    });
    // Sizes arrive with new rows, with a refresh and with the folder size count.
    const auto Fit = [this] { FitSizeColumn(); };
    connect(FList->Model(), &QAbstractItemModel::rowsInserted, this, Fit);
    connect(FList->Model(), &QAbstractItemModel::layoutChanged, this, Fit);
    connect(FList->Model(), &QAbstractItemModel::dataChanged, this, Fit);
    FIcons->setUniformItemSizes(true);
    FIcons->setResizeMode(QListView::Adjust);
    FStack->setContentsMargins(0, 0, 0, 0);
    FStack->addWidget(FReport);
    FStack->addWidget(FIcons);

    // A click on a column header sorts by that column.
    connect(FReport->header(), &QHeaderView::sectionClicked, FList,
            [this](int Column) { FList->SetSortType(TFileSortType(Column)); });
    // Opening is done by the filter, not by the views' activation, which a desktop may set to
    // a single click.
    for (QAbstractItemView *View : {static_cast<QAbstractItemView *>(FReport), static_cast<QAbstractItemView *>(FIcons)}) {
        // Both are watched because keys and focus arrive at the view, while mouse and drop events
        // arrive at its viewport.
        View->installEventFilter(this);
        View->viewport()->installEventFilter(this);
    }
    connect(FList, &TFileList::ScrollToRow, this,
            [this](int Row) { CurrentView()->scrollTo(FList->Model()->index(Row, 0)); });
    connect(FList, &TFileList::ColorChanged, this, &TFileListView::Repaint);
    // The list reaches the widgets only through these two functions; they capture this view, which
    // is the list's parent.
    FList->VisibleRows = [this] { return VisibleRows(); };
    FList->StartCopyJob = [this](const TFileList::TCopyJob &Job) { StartCopyJob(Job); };
    // These two come last, as they use the delegate, both views and the stack. The first also
    // derives the delegate's row colour from the background.
    SetBackgroundColor(FBackgroundColor);
    SetViewStyle(vsReport);
}

QAbstractItemView *TFileListView::CurrentView() const
{
    // The three icon styles share FIcons and differ only in its settings.
    return FViewStyle == vsReport ? static_cast<QAbstractItemView *>(FReport) : FIcons;
}

void TFileListView::SetViewStyle(TViewStyle Style)
{
    FViewStyle = Style;
    // Tells the shared delegate which way to paint; it has to match the view on top.
    FDelegate->ReportStyle = Style == vsReport;
    switch (Style) {
    case vsLargeIcons:
        FIcons->setViewMode(QListView::IconMode);
        FIcons->setIconSize(QSize(32, 32));
        FIcons->setGridSize(QSize(96, 64));
        FIcons->setWordWrap(true);
        break;
    case vsSmallIcons:
        FIcons->setViewMode(QListView::ListMode);
        // Fills a row before starting the next, while vsList below fills a column first. Wrapping
        // continues in a new row or column at the viewport's edge.
        FIcons->setFlow(QListView::LeftToRight);
        FIcons->setWrapping(true);
        FIcons->setIconSize(QSize(16, 16));
        FIcons->setGridSize(QSize(160, 20));
        break;
    case vsList:
        FIcons->setViewMode(QListView::ListMode);
        FIcons->setFlow(QListView::TopToBottom);
        FIcons->setWrapping(true);
        FIcons->setIconSize(QSize(16, 16));
        FIcons->setGridSize(QSize(200, 20));
        break;
    case vsReport:
        break;
    }
    // Icon mode would otherwise let items be moved to free positions.
    FIcons->setMovement(QListView::Static);
    // Read before the stack switches, since hiding the old view takes its focus away.
    // CurrentView() is already the new view here, so both views are asked.
    const bool HadFocus = CurrentView()->hasFocus() || FReport->hasFocus() || FIcons->hasFocus();
    FStack->setCurrentWidget(CurrentView());
    // A focus given to the list (a script's Focused(1) included) reaches the view that takes keys.
    setFocusProxy(CurrentView());
    if (HadFocus)
        CurrentView()->setFocus();
    Repaint();
}

bool TFileListView::GridLines() const { return FDelegate->GridLines; }

void TFileListView::SetGridLines(bool Show)
{
    // Kept in the delegate, which looks at it only in report style.
    FDelegate->GridLines = Show;
    Repaint();
}

QColor TFileListView::SystemFileColor() const { return FDelegate->SystemFileColor; }
QColor TFileListView::FolderFileColor() const { return FDelegate->FolderFileColor; }
QColor TFileListView::HiddenFileColor() const { return FDelegate->HiddenFileColor; }
QColor TFileListView::DefaultFileColor() const { return FDelegate->DefaultFileColor; }
QColor TFileListView::SortHightlightColor() const { return FDelegate->SortHightlightColor; }
QColor TFileListView::RowColor() const { return FDelegate->RowColor; }

// Field selects which of the delegate's colours is set, so the setters for entry colours share the
// blue adjustment, the repaint and the signal.
void TFileListView::SetColor(QColor TFileListDelegate::*Field, const QColor &Color)
{
    FDelegate->*Field = StoredColor(Color);
    Repaint();
    emit FList->ColorChanged();
}

void TFileListView::SetSystemFileColor(const QColor &Color) { SetColor(&TFileListDelegate::SystemFileColor, Color); }
void TFileListView::SetFolderFileColor(const QColor &Color) { SetColor(&TFileListDelegate::FolderFileColor, Color); }
void TFileListView::SetHiddenFileColor(const QColor &Color) { SetColor(&TFileListDelegate::HiddenFileColor, Color); }
void TFileListView::SetDefaultFileColor(const QColor &Color) { SetColor(&TFileListDelegate::DefaultFileColor, Color); }

void TFileListView::SetSortHightlightColor(const QColor &Color)
{
    // Stored as given, without the adjustment of pure blue that SetColor makes.
    FDelegate->SortHightlightColor = Color;
    Repaint();
    emit FList->ColorChanged();
}

// Takes the control's colour and derives a row colour that differs from it: (10, 20, 30) gives
// rows of (10, 20, 31), and white gives (254, 254, 255).
void TFileListView::SetBackgroundColor(const QColor &Color)
{
    // The limit of 254 leaves room for the step up in blue.
    const int Red = qMin(Color.red(), 254), Green = qMin(Color.green(), 254), Blue = qMin(Color.blue(), 254);
    // Rows differ from the control colour by one step of blue, so the rows are always drawn.
    QColor Row(Red, Green, Blue + 1);
    // Happens only when blue is 255 and neither red nor green is: (254, 254, 255) would give
    // itself, so the rows become (254, 254, 253). Blue is 254 before the step down, so it cannot
    // go below zero.
    if (Row == Color)
        Row = QColor(Red, Green, Blue - 1);
    FDelegate->RowColor = Row;
    FBackgroundColor = Color;
    for (QAbstractItemView *View : {static_cast<QAbstractItemView *>(FReport), static_cast<QAbstractItemView *>(FIcons)}) {
        QPalette Palette = View->palette();
        // Base fills the part of the viewport that no row covers.
        Palette.setColor(QPalette::Base, Color);
        View->setPalette(Palette);
    }
    Repaint();
    emit FList->ColorChanged();
}

void TFileListView::ShowCountColumns()
{
    for (const int Column : CountColumns) {
        const int Shown = qMax(ColumnWidths[Column], FReport->header()->sectionSizeHint(Column));
        // Width 0 hides a column. While counting, a column gets the largest of its table width,
        // the room its heading needs and its present width, so one the user has widened is not
        // narrowed.
        FReport->setColumnWidth(Column, FList->CalcSubFolderSize() ? qMax(Shown, FReport->columnWidth(Column)) : 0);
    }
}

// Widens the size column for the largest size in the model. FFittedSize remembers the size last
// measured: after a fit for 5000 a largest size of 3000 returns at once and 12000 measures again.
// Force skips that test for changes other than the size, such as the font.
void TFileListView::FitSizeColumn(bool Force)
{
    const qint64 Largest = FList->Model()->LargestSize();
    if (!Force && Largest <= FFittedSize)
        return;
    FFittedSize = Largest;
    int Needed = TFileListDelegate::ColumnWidthFor(FReport, FormatSize(0, false, Largest));
    if (FList->CalcSubFolderSize())
        Needed =
            qMax(Needed, TFileListDelegate::ColumnWidthFor(FReport, Tr(TStr::FileListView_Size_FolderSizeCalculating)));
    // Only ever widens, so a width the user has enlarged stays.
    if (FReport->columnWidth(TFileListModel::colSize) < Needed)
        FReport->setColumnWidth(TFileListModel::colSize, Needed);
}

void TFileListView::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // The same text takes another width in the new font, which the size test alone would not
    // notice.
    if (Event->type() == QEvent::FontChange)
        FitSizeColumn(true);
}

void TFileListView::Repaint()
{
    // An update of a scroll area has to go to its viewport, where the rows are painted. Several
    // calls in a row merge into one paint.
    FReport->viewport()->update();
    FIcons->viewport()->update();
}

// Finds the rows by probing near the top and bottom of the left edge. When the bottom probe hits
// no row the end is a guess, so an empty list gives {0, 100}; the end can lie beyond the last row.
std::pair<int, int> TFileListView::VisibleRows() const
{
    QAbstractItemView *View = CurrentView();
    const QModelIndex Top = View->indexAt(QPoint(4, 4));
    const QModelIndex Bottom = View->indexAt(QPoint(4, View->viewport()->height() - 4));
    const int First = Top.isValid() ? Top.row() : 0;
    return {First, Bottom.isValid() ? Bottom.row() : First + 100};
}

void TFileListView::ApplyTranslation()
{
    FList->ApplyTranslation();
}

void TFileListView::RefreshKeepingPosition()
{
    // Taken before the load, which may replace the rows.
    const QModelIndex Top = CurrentView()->indexAt(QPoint(4, 4));
    FList->LoadCurrentFolder();
    if (!Top.isValid())
        return;
    // From here on only the row number counts; the index belongs to the rows before the load.
    const int TopRow = Top.row();
    const quint64 Load = FList->LoadNumber();
    // Waits for the load without a local event loop: the next load-done carries on.
    connect(
        FList, &TFileList::FolderLoadDone, this,
        [this, TopRow, Load] {
            // Another number means that a different load has ended, for which the old position has
            // no meaning. The connection is used up either way, so no scroll follows later.
            if (FList->LoadNumber() != Load || FList->Model()->rowCount() == 0)
                return;
            // The folder may have shrunk: with row 80 on top before and 50 rows now, the last row,
            // 49, is used.
            const int Row = qMin(TopRow, FList->Model()->rowCount() - 1);
            CurrentView()->scrollTo(FList->Model()->index(Row, 0), QAbstractItemView::PositionAtTop);
        },
        Qt::SingleShotConnection);
}

void TFileListView::ChangeToRootFolder()
{
    const QString Root = RootFolderOf(FList->CurrentFolder(), ReadDrives());
    // Does nothing at the root itself, so the folder is not loaded again.
    if (Root != FList->CurrentFolder())
        FList->SetCurrentFolder(Root);
}

// Places a menu opened by key just under the focused row, indented by the row's height: a row at
// left 0, top 40 and height 20 gives (20, 59) in the viewport. The bottom is limited to the
// visible part. Without a focused row, or with it scrolled out of sight, the viewport's top left
// corner is used.
QPoint TFileListView::KeyPopupPos() const
{
    const QAbstractItemView *View = CurrentView();
    const int Row = FList->FocusedRow();
    const QRect Rect = Row >= 0 ? View->visualRect(FList->Model()->index(Row, 0)) : QRect();
    const QRect Shown = View->viewport()->rect();
    if (!Rect.isValid() || !Rect.intersects(Shown))
        return View->viewport()->mapToGlobal(QPoint(0, 0));
    return View->viewport()->mapToGlobal(QPoint(Rect.left() + Rect.height(), qMin(Rect.bottom(), Shown.bottom())));
}

void TFileListView::StartCopyJob(const TFileList::TCopyJob &Job)
{
    auto *Form = new TCopy_Form(window());
    Form->show();
    Form->raise();
    Form->activateWindow();
    // Plain jobs reload no list: the watched folders show their results; a changed archive is
    // read again.
    TFileList *Reload = Job.Reload ? FList : nullptr;
    // A delete passes on whether to ask and has no target; any kind other than delete and move
    // runs as a copy.
    if (Job.Kind == ckDelete)
        Form->StartDelete(Job.List, Job.Ask, Reload);
    else if (Job.Kind == ckMove)
        Form->StartMove(Job.List, Job.Target, Reload);
    else
        Form->StartCopy(Job.List, Job.Target, Reload);
    // Asked for only after the start, and no signal follows when there is no job object. The
    // signal comes when that object is destroyed, so it says the job is over, not that it
    // succeeded. Job is captured by value because it is needed long after this call returns.
    if (QObject *Worker = Form->Job())
        connect(Worker, &QObject::destroyed, this, [this, Job] { emit CopyJobEnded(Job.Kind, Job.List); });
}

bool TFileListView::DragEvent(QObject *Viewport, QEvent *Event)
{
    // Drag enter and drag move events derive from QDropEvent, so one cast serves the three types
    // the filter sends here.
    auto *Drop = static_cast<QDropEvent *>(Event);
    const QMimeData &Data = *Drop->mimeData();
    // A drag from the program's windows carries the whole list, archive entries included; one
    // from another program only its local files. Either names nothing the user could not name.
    QStringList List = ProgramTransferListFromMimeData(Data);
    if (List.isEmpty()) {
        // Returning false leaves data without any file list to the view's own handling.
        if (!Data.hasFormat(QString::fromLatin1(UriListMimeType)))
            return false;
        List = TransferListFromMimeData(Data);
    }
    // A drag from this list may still reach a folder item: its entry only asks for the place.
    const bool FromThisList =
        (Drop->source() == FReport || Drop->source() == FIcons) && Event->type() != QEvent::DragEnter;
    auto *View = Viewport == FReport->viewport() ? static_cast<QAbstractItemView *>(FReport) : FIcons;
    const QModelIndex Under = View->indexAt(Drop->position().toPoint());
    // -1 stands for a drop on empty space, not on an entry.
    const int Row = Under.isValid() ? Under.row() : -1;
    if (!FList->AcceptsDrop(List, FromThisList, Row)) {
        // Refused but still reported as handled, so the view does not go on to judge the drag
        // itself.
        Drop->ignore();
        return true;
    }
    // Always a copy for the drag itself: the job does the move, and the source view must
    // not remove rows on its own.
    Drop->setDropAction(Qt::CopyAction);
    Drop->accept();
    // Enter and move end here, with the drag accepted; only the drop starts work. Below, value(0)
    // gives an empty string for an empty list where an index would be out of range.
    if (Event->type() != QEvent::Drop)
        return true;
    // Entries never leave their archive: a drop of them extracts, whatever the setting.
    if (ProgramSettings().OnDragNDrop == 1 && ArchiveLineType(List.value(0)) == ftFolder)
        FList->MoveFileList(Row, List);
    else
        FList->PasteFileList(Row, List);
    return true;
}

bool TFileListView::KeyEvent(QEvent *Event)
{
    const auto *Key = static_cast<QKeyEvent *>(Event);
    // A shortcut is claimed before Qt looks for its own shortcuts (a menu's Alt+letter), so
    // its key press reaches the list.
    if (Event->type() == QEvent::ShortcutOverride) {
        // ShortCut may be unset. The flag false only asks whether the key is taken; the press that
        // follows calls it with true to carry it out.
        if (!ShortCut || !ShortCut(*Key, false))
            return false;
        Event->accept();
        return true;
    }
    if (ShortCut && ShortCut(*Key, true))
        return true;
    const bool Return = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    // The keypad flag is masked out so that Shift+Enter works there too. Further modifiers do not
    // match, and a plain Return goes on to the view.
    if (Return && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        FList->OpenSelected(true);
        return true;
    }
    return false;
}

bool TFileListView::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (Watched == FReport->viewport() || Watched == FIcons->viewport())
            if (DragEvent(Watched, Event))
                return true;
        break;
    case QEvent::FocusIn:
        // Not consumed, so the view still handles the focus itself.
        emit Entered();
        break;
    case QEvent::ContextMenu:
        // A right click reaches the viewport, the menu key the view itself.
        if (Watched == FReport->viewport() || Watched == FIcons->viewport() || Watched == FReport || Watched == FIcons) {
            const auto *Menu = static_cast<QContextMenuEvent *>(Event);
            // The event's own position is used for the mouse only; a menu key refers to the
            // focused row, wherever the pointer is.
            const bool ByKey = Menu->reason() == QContextMenuEvent::Keyboard;
            emit ContextMenuRequested(ByKey ? KeyPopupPos() : Menu->globalPos(),
                                      Menu->modifiers() & Qt::ControlModifier);
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Limited to the views, as the viewports do not take the keys themselves.
        if ((Watched == FReport || Watched == FIcons) && KeyEvent(Event))
            return true;
        break;
    case QEvent::MouseButtonDblClick: {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Mouse->button() != Qt::LeftButton)
            break;
        // A double-click on empty space goes up a level.
        if (CurrentView()->indexAt(Mouse->position().toPoint()).isValid())
            FList->OpenSelected(Mouse->modifiers() & Qt::ShiftModifier);
        else
            FList->ChangeToParentFolder();
        // Consumed, so the view does not act on the same double-click as well.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}
