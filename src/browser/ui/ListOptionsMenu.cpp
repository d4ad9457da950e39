/*
 * Ties the named actions of one menu to whichever window is active at the moment of use. The
 * constructor makes the state items checkable and passes a handler for each item to FRegister
 * through On, which wraps it so that the active view and the action's "Tag" are looked up at every
 * run. Handlers change the view or its list and leave the check marks alone; MenuPopup sets those
 * from the view's state at the next opening. The name tables, the tags and the arrays indexed by
 * them have to agree in order.
 */
#include "ListOptionsMenu.h"

#include "FileListView_main.h"
#include "FileView_main.h"
#include "base/Log.h"
#include "browser/core/FileList.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPointer>

namespace {

// The sort items by tag 1 to 9; the second and third are crossed to their columns' values.
constexpr TFileSortType SortOfTag[10] = {fsFileName, fsFileName,     fsSubFileCount, fsSubFolderCount, fsFileSize,
                                         fsFileDate, fsFileTypeName, fsFileAttr,     fsFileCreated,    fsFileAccessed};

// MenuPopup pairs these by position with its Checked array, so a new entry needs its state at the
// same index there and a higher loop limit.
const char *const Toggles[] = {"ListOptions_SubFolderSize", "ListOptions_ShowHiddenFiles",
                               "ListOptions_TreeVisible",   "ListOptions_Coloring_Enabled",
                               "ListOptions_GridCells",     "ListOptions_WatchFolder"};
// The position is the TViewStyle value that MenuPopup compares with, while the click handler uses
// Tag - 1: tag 4 sets value 3, the one that checks Styles[3].
const char *const Styles[] = {"ListOptions_ViewStyle_BigSymbols", "ListOptions_ViewStyle_SmallSymbols",
                              "ListOptions_ViewStyle_List", "ListOptions_ViewStyle_Report"};
// Entry Tag - 1 belongs to SortOfTag[Tag]: for tag 4, Sorts[3] is the size item and SortOfTag[4]
// is fsFileSize.
const char *const Sorts[] = {
    "ListOptions_Sort_FileNames", "ListOptions_Sort_SubFiles",   "ListOptions_Sort_SubFolders",
    "ListOptions_Sort_Size",      "ListOptions_Sort_FileDate",   "ListOptions_Sort_FileType",
    "ListOptions_Sort_FileAttr",  "ListOptions_Sort_CreateDate", "ListOptions_Sort_AccessDate"};

void Trace(const char *Operation)
{
    Log(QLatin1String(Operation), lkInformation, 5);
}

} // namespace

TListOptionsMenu::TListOptionsMenu(QMenu *Menu, std::function<TFileView *()> ActiveView, const TRegister &Register)
    : QObject(Menu)
    , FMenu(Menu)
    , FActiveView(std::move(ActiveView))
    , FRegister(Register)
{
    // The marks that MenuPopup sets are shown on checkable actions only.
    for (const char *Name : Toggles)
        Item(Name)->setCheckable(true);
    for (const char *Name : Styles)
        Item(Name)->setCheckable(true);
    for (const char *Name : Sorts)
        Item(Name)->setCheckable(true);
    connect(Menu, &QMenu::aboutToShow, this, &TListOptionsMenu::MenuPopup);

    // The toggles negate the state held by the list or view, not the action's check mark, which
    // may be out of date when a shortcut key runs the handler without the menu having been opened.
    On("ListOptions_SubFolderSize", [](TFileView &View, int) {
        Trace("MainForm:FileView:SubFolderSizeClick");
        TFileList *List = View.FileList()->List();
        List->SetCalcSubFolderSize(!List->CalcSubFolderSize());
    });
    On("ListOptions_ShowHiddenFiles", [](TFileView &View, int) {
        Trace("MainForm:FileView:ShowHiddenFilesClick");
        TFileList *List = View.FileList()->List();
        List->SetShowHiddenFiles(!List->ShowHiddenFiles());
    });
    On("ListOptions_TreeVisible", [](TFileView &View, int) {
        Trace("MainForm:FileView:TreeVisibleClick");
        View.SetTreeVisible(!View.TreeVisible());
    });
    On("ListOptions_WatchFolder", [](TFileView &View, int) {
        Trace("MainForm:FileView:WatchFolderClick");
        TFileList *List = View.FileList()->List();
        List->SetWatchFolder(!List->WatchFolder());
    });
    On("ListOptions_Coloring_Enabled", [](TFileView &View, int) {
        TFileList *List = View.FileList()->List();
        List->SetEnableColoring(!List->EnableColoring());
    });
    On("ListOptions_GridCells",
       [](TFileView &View, int) { View.FileList()->SetGridLines(!View.FileList()->GridLines()); });
    for (const char *Name : Styles)
        On(Name, [](TFileView &View, int Tag) { View.FileList()->SetViewStyle(TViewStyle(Tag - 1)); });
    // The tag indexes SortOfTag directly and so must lie within 0 to 9.
    for (const char *Name : Sorts)
        On(Name, [](TFileView &View, int Tag) { View.FileList()->List()->SetSortType(SortOfTag[Tag]); });
    for (const char *Name : {"ListOptions_Coloring_Folder", "ListOptions_Coloring_Hidden",
                             "ListOptions_Coloring_System", "ListOptions_Coloring_SortHighlight"})
        On(Name, [this](TFileView &View, int Tag) { ChooseColor(View, Tag); });
}

// Searches the menu's child objects by object name and gives null when none matches. Callers use
// the result unchecked, so the menu must hold every named action before this object is
// constructed.
QAction *TListOptionsMenu::Item(const char *Name) const
{
    return FMenu->findChild<QAction *>(QLatin1String(Name));
}

void TListOptionsMenu::On(const char *Name, const std::function<void(TFileView &, int Tag)> &Handler)
{
    // The action is found once, at registration, but its tag is read at each run; an action
    // without the property counts as tag 0. With no active view the handler does nothing.
    QAction *Action = Item(Name);
    FRegister(QLatin1String(Name), this, [this, Action, Handler] {
        if (TFileView *View = FActiveView())
            Handler(*View, Action->property("Tag").toInt());
    });
}

void TListOptionsMenu::MenuPopup()
{
    Trace("MainForm:OptionsPopup:MenuPopup");
    // Without an active window the marks stay as they were.
    const TFileView *View = FActiveView();
    if (!View)
        return;
    const TFileListView *ListView = View->FileList();
    const TFileList *List = ListView->List();
    // Same order as Toggles.
    const bool Checked[] = {List->CalcSubFolderSize(), List->ShowHiddenFiles(), View->TreeVisible(),
                            List->EnableColoring(),    ListView->GridLines(),   List->WatchFolder()};
    for (int I = 0; I < 6; ++I)
        Item(Toggles[I])->setChecked(Checked[I]);
    // Grid lines can be switched in the report style only; the item keeps its mark while disabled.
    Item("ListOptions_GridCells")->setEnabled(ListView->ViewStyle() == vsReport);
    for (int I = 0; I < 4; ++I)
        Item(Styles[I])->setChecked(ListView->ViewStyle() == I);
    // Comparing every item with the one current sort type also clears the mark of the previous
    // one, so no action group is needed here.
    for (int Tag = 1; Tag <= 9; ++Tag)
        Item(Sorts[Tag - 1])->setChecked(List->SortType() == SortOfTag[Tag]);
}

// Tag must be 1 to 4, as it indexes both arrays, whose entry 0 is a filler. Tag 2 opens the dialog
// with HiddenFileColor and stores the answer through SetHiddenFileColor.
void TListOptionsMenu::ChooseColor(TFileView &View, int Tag)
{
    TFileListView *ListView = View.FileList();
    using TSetter = void (TFileListView::*)(const QColor &);
    const QColor Start[5] = {{},
                             ListView->FolderFileColor(),
                             ListView->HiddenFileColor(),
                             ListView->SystemFileColor(),
                             ListView->SortHightlightColor()};
    const TSetter Setters[5] = {nullptr, &TFileListView::SetFolderFileColor, &TFileListView::SetHiddenFileColor,
                                &TFileListView::SetSystemFileColor, &TFileListView::SetSortHightlightColor};
    // The view owns the dialog, which therefore goes away with its window, or earlier when it is
    // closed.
    auto *Dialog = new QColorDialog(Start[Tag], &View);
    Dialog->setObjectName(QStringLiteral("ListOptionsColorDialog"));
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Opened without a nested loop; the window may be gone when the answer comes.
    QPointer<TFileListView> Target(ListView);
    // The setter is captured by value because the arrays are gone by the time the user answers.
    // colorSelected is emitted when a colour is confirmed, so cancelling changes nothing.
    connect(Dialog, &QColorDialog::colorSelected, ListView, [Target, Setter = Setters[Tag]](const QColor &Color) {
        if (Target)
            (Target.data()->*Setter)(Color);
    });
    Dialog->open();
}
