/*
 * Assembles one browser window and carries events between its parts. A path typed into the box or
 * picked from its history goes through OpenPath to the list, and the list's FolderChanged signal
 * comes back to ListFolderChanged, which updates the history, the drive details and the box before
 * the window's own signal goes out. FSelected, the list's mask and the edit's focus together
 * decide the path box colours, while FSplitDevider and FTreeVisible decide the tree's width.
 * LoadSettings and SaveSettings share key names and value encodings, so the two must be changed
 * together.
 */
#include "FileView_main.h"

#include "DriveSelectionBar.h"
#include "FileListView_main.h"
#include "FolderInformationBar.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "core/FileNameCodec.h"
#include "core/MemIniFile.h"
#include "folders/ui/FontFamily.h"
#include "folders/ui/PlainText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int PathRole = Qt::UserRole; // the raw path of a history entry

// The comparison is exact: every mask other than these two texts counts as a filter and turns the
// path box text red.
bool IsFilter(const QString &Mask)
{
    return Mask != QLatin1String("*.*") && Mask != QLatin1String("*");
}

// Colours are stored as 0x00BBGGRR integers; negative values name system colours.
qint64 ColorValue(const QColor &Color)
{
    // Red sits in the lowest byte, so QColor(0, 0, 128) becomes 128 << 16 = 8388608. The alpha
    // part is dropped.
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

// The inverse of ColorValue for values from 0 up. Default is returned for a system colour the
// table does not hold.
QColor ColorOf(qint64 Value, const QColor &Default)
{
    if (Value < 0) {
        // Only the low byte of a negative value selects the entry: -16777211 has the low byte 5
        // and gives the palette's Base colour. The colour is looked up in the palette at the time
        // of the call, so a later save writes it as a fixed colour.
        static const std::pair<int, QPalette::ColorRole> System[] = {
            {5, QPalette::Base},       {8, QPalette::Text},
            {13, QPalette::Highlight}, {14, QPalette::HighlightedText},
            {15, QPalette::Button},    {18, QPalette::ButtonText}};
        for (const auto &[Index, Role] : System)
            if ((Value & 0xFF) == Index)
                return QPalette().color(Role);
        return Default;
    }
    // 8388608 splits into red 0, green 0 and blue 128. Bits above the lowest 24 are ignored.
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

// The order is shared with the Colors arrays of SaveSettings and LoadSettings and with the Setters
// array, which are all read with the same index. A key moved here alone would store one colour
// under another's name.
const char *const ColorKeys[6] = {"SystemFileColor",  "FolderFileColor",     "HiddenFileColor",
                                  "DefaultFileColor", "SortHightlightColor", "BackgroundColor"};

} // namespace

TFileView::TFileView(int WindowNumber, QWidget *Parent)
    : QWidget(Parent)
    , FWindowNumber(WindowNumber)
    , FFileList(new TFileListView(WindowNumber, this))
    , FInfoBar(new TFolderInformationBar(this))
    , FPathBox(new QComboBox(this))
    , FDriveBarPlace(new QVBoxLayout)
    , FTreeSplitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("FileView%1").arg(WindowNumber));
    FPathBox->setObjectName(QStringLiteral("PathBox"));
    // Must come before the first use of lineEdit(), which is null for a box that is not editable.
    FPathBox->setEditable(true);
    // Return must not add the typed text as an item by itself: entries need their raw path under
    // PathRole, which AddToHistory supplies.
    FPathBox->setInsertPolicy(QComboBox::NoInsert);
    FPathBox->setMaxVisibleItems(20);
    FPathBox->installEventFilter(this); // the box takes the focus for its edit
    // The history is offered in a drop-down as the user types; the box's own completer would
    // append the first match as selected text, which Enter then opens. Paths are case-sensitive.
    delete FPathBox->completer();
    // The completer reads the box's own model, so history changes reach it without a second list
    // to maintain.
    auto *Completer = new QCompleter(FPathBox->model(), FPathBox);
    Completer->setCaseSensitivity(Qt::CaseSensitive);
    Completer->setCompletionMode(QCompleter::PopupCompletion);
    FPathBox->lineEdit()->setCompleter(Completer);
    FPathBox->lineEdit()->installEventFilter(this);
    FTreeSplitter->setObjectName(QStringLiteral("TreeSplitter"));
    FTreeSplitter->setHandleWidth(3);
    FTreeSplitter->setChildrenCollapsible(false);
    // The list is the splitter's only widget until SetFolderTree inserts a tree before it.
    FTreeSplitter->addWidget(FFileList);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(1);
    FDriveBarPlace->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(FDriveBarPlace);
    Layout->addWidget(FPathBox);
    Layout->addWidget(FTreeSplitter, 1);
    Layout->addWidget(FInfoBar);

    TFileList *List = FFileList->List();
    connect(List, &TFileList::FolderChanged, this, &TFileView::ListFolderChanged);
    connect(List, &TFileList::SelectedFileChanged, this, &TFileView::SelectedFileChanged);
    connect(List, &TFileList::DisplayMaskChanged, this, &TFileView::PaintPathBox);
    connect(List, &TFileList::InformationChanged, FInfoBar,
            [this](qint64 Total, qint64 Selected, qint64 TotalSize, qint64 SelectedSize) {
                FInfoBar->SetCounts(int(Total), int(Selected), TotalSize, SelectedSize);
            });
    // SetAlternativeText only stores the text; without UpdateDisplay it would wait for the next
    // redraw.
    connect(List, &TFileList::InformationMessage, FInfoBar, [this](const QString &Text) {
        FInfoBar->SetAlternativeText(Text);
        FInfoBar->UpdateDisplay();
    });
    // Entries added or removed after a load (a refresh) change the totals; a burst is summed once.
    auto *Recount = new QTimer(this);
    Recount->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, and start() on a waiting
    // timer only restarts it. A hundred row signals in one go therefore end in one recount.
    Recount->setInterval(0);
    // Loading is asked again here because a load may have begun between the row change and the
    // timeout.
    connect(Recount, &QTimer::timeout, this, [this, List] {
        if (List->Loading())
            return;
        List->ReadTotalFolderSize();
        const TFolderInformation &Info = FInfoBar->Information();
        // The selected size is not summed here: the bar's last value is handed back unchanged,
        // while the counts and the total are taken afresh.
        FInfoBar->SetCounts(List->Model()->rowCount(), int(List->Selection()->selectedRows().size()), List->CurrentFolderSize(),
                            Info.SelectedSize);
    });
    // Row changes during a load are ignored, which spares a recount for each batch of a folder
    // being filled.
    auto Changed = [List, Recount] {
        if (!List->Loading())
            Recount->start();
    };
    connect(List->Model(), &QAbstractItemModel::rowsInserted, Recount, Changed);
    connect(List->Model(), &QAbstractItemModel::rowsRemoved, Recount, Changed);
    connect(List->Model(), &QAbstractItemModel::modelReset, Recount, Changed);
    connect(FInfoBar, &TFolderInformationBar::MouseClick, this, &TFileView::InfoBarMouseClick);
    // The box has the focus and hands keys to its edit directly, past any event filter: the
    // edit's own signal is what sees Return.
    connect(FPathBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        const QString Typed = FPathBox->lineEdit()->text();
        // The shown text of a path stands for its exact bytes.
        const int Index = FPathBox->findText(Typed, Qt::MatchExactly);
        // A typed text that matches an entry opens that entry's raw path, since the shown text may
        // differ from it. Anything else is opened as typed.
        OpenPath(Index >= 0 ? FPathBox->itemData(Index, PathRole).toString() : Typed);
    });
    connect(FPathBox, &QComboBox::activated, this,
            [this](int Index) { OpenPath(FPathBox->itemData(Index, PathRole).toString()); });
    // A drag turns the width into a share that later resizes keep: 300 of 1000 pixels is stored as
    // 0.3. The width test prevents a division by zero.
    connect(FTreeSplitter, &QSplitter::splitterMoved, this, [this] {
        if (FFolderTree && width() > 0)
            FSplitDevider = float(FFolderTree->width()) / float(width());
    });
    // These two calls reach into the list, the box and the information bar, so they stay behind
    // the creation of all of them.
    ApplyTranslation();
    SetSelected(false);
}

// The old bar is deleted before the new one is placed, so DriveBar must not be the bar already in
// use. Null just removes the old one.
void TFileView::SetDriveBar(QWidget *DriveBar)
{
    delete FDriveBar;
    FDriveBar = DriveBar;
    if (DriveBar)
        FDriveBarPlace->addWidget(DriveBar);
}

// As with the drive bar, the old tree is deleted first and must not be passed in again. Position 0
// puts the tree to the left of the list.
void TFileView::SetFolderTree(QWidget *FolderTree)
{
    delete FFolderTree;
    FFolderTree = FolderTree;
    if (FolderTree)
        FTreeSplitter->insertWidget(0, FolderTree);
    // Applies the visibility and share set earlier, so both can be chosen before a tree exists.
    UpdateTreePlace();
}

void TFileView::SetTreeVisible(bool Visible)
{
    FTreeVisible = Visible;
    UpdateTreePlace();
}

void TFileView::UpdateTreePlace()
{
    if (!FFolderTree)
        return;
    FFolderTree->setVisible(FTreeVisible);
    ApplyTreeWidth();
}

// Converts the share into pixels. With a width of 1000, a share of 0.3 and a handle of 3, the tree
// gets 300 and the list 697. The lower bound of 0 keeps the list's size from turning negative in a
// window narrower than the tree and handle need.
void TFileView::ApplyTreeWidth()
{
    if (!FFolderTree || !FTreeVisible)
        return;
    const int Tree = int(std::nearbyint(double(width()) * double(FSplitDevider)));
    FTreeSplitter->setSizes({Tree, qMax(0, width() - Tree - FTreeSplitter->handleWidth())});
}

// The share stays as it is and the pixels follow, so the tree grows and shrinks with the window.
void TFileView::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    ApplyTreeWidth();
}

void TFileView::SetSelected(bool Selected)
{
    FSelected = Selected;
    PaintPathBox();
}

// Focus is tested first and outweighs Active, so a box being edited looks alike in every window.
// Without focus, Active picks the background and Filter the text: an active window with the mask
// "*.txt" shows red on dark blue, an inactive one without a filter white on grey.
std::pair<QColor, QColor> TFileView::PathBoxColors(bool Active, bool Filter, bool Focused, const QPalette &Palette)
{
    if (Focused)
        return Filter ? std::pair{QColor(Qt::white), QColor(Qt::red)}
                      : std::pair{Palette.color(QPalette::Base), Palette.color(QPalette::Text)};
    return {Active ? QColor(0, 0, 128) : QColor(128, 128, 128), Filter ? QColor(Qt::red) : QColor(Qt::white)};
}

void TFileView::PaintPathBox()
{
    QLineEdit *Edit = FPathBox->lineEdit();
    // The style's standard palette is used because the edit's own palette already carries the
    // colours of the previous painting. Reading those back would keep the unfocused colours when
    // the focus arrives.
    const auto [Background, Text] = PathBoxColors(FSelected, IsFilter(FFileList->List()->DisplayMask()),
                                                  Edit->hasFocus(), FPathBox->style()->standardPalette());
    QPalette Palette = Edit->palette();
    Palette.setColor(QPalette::Base, Background);
    Palette.setColor(QPalette::Text, Text);
    Edit->setPalette(Palette);
    Edit->deselect();
}

bool TFileView::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FPathBox && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &TFileView::PaintPathBox);
    if (Watched == FPathBox->lineEdit()) {
        switch (Event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Painted after the edit has taken its own focus state.
            QTimer::singleShot(0, this, &TFileView::PaintPathBox);
            break;
        default:
            break;
        }
    }
    // The focus events are only observed; the base filter lets them through, so the box and its
    // edit still handle them.
    return QWidget::eventFilter(Watched, Event);
}

// The trimmed text serves only the blank test. The path itself is passed on untrimmed, because a
// folder name may begin or end with a space.
void TFileView::OpenPath(const QString &Path)
{
    if (!Path.trimmed().isEmpty())
        FFileList->List()->SetCurrentFolder(Path);
}

// The folder is read back from the list, so the history gets the location the list really holds
// and not the text that was asked for. FolderChanged goes out last, when the box already shows the
// new folder.
void TFileView::ListFolderChanged()
{
    const QString Folder = FFileList->List()->CurrentFolder();
    AddToHistory(0, Folder, true);
    FInfoBar->RefreshDriveInformation(Folder);
    PaintPathBox();
    emit FolderChanged();
}

void TFileView::AddToHistory(int Index, const QString &Path, bool SetText)
{
    if (Path.trimmed().isEmpty())
        return;
    // With no current entry, removing or inserting rows below cannot shift the box's selection to
    // a neighbouring path.
    FPathBox->setCurrentIndex(-1);
    // Raw paths are compared, not shown texts, so two names that merely look alike stay separate
    // entries.
    int Found = -1;
    for (int Row = 0; Row < FPathBox->count() && Found < 0; ++Row)
        if (FPathBox->itemData(Row, PathRole).toString() == Path)
            Found = Row;
    if (Found >= 0)
        FPathBox->removeItem(Found);
    // Bounded after the removal, when the box may be one entry shorter. With A, B, C and a call
    // for C at 0, C is taken out, the index stays 0 and the result is C, A, B.
    Index = qBound(0, Index, FPathBox->count());
    FPathBox->insertItem(Index, DisplayFileName(Path), Path);
    // Entries drop off the end: a new path put at the front of 50 makes 51, and the last one goes.
    while (FPathBox->count() > HistoryLength)
        FPathBox->removeItem(FPathBox->count() - 1);
    if (SetText) {
        if (Found >= 0)
            FPathBox->setCurrentIndex(Index);
        else
            FPathBox->setCurrentIndex(-1);
        // Comes after setCurrentIndex, which changes the edit's text itself; in the other order
        // the path would be overwritten.
        FPathBox->setEditText(DisplayFileName(Path));
    }
}

// Gives the raw paths in the box's order, so what SaveSettings writes can be opened again exactly.
QStringList TFileView::History() const
{
    QStringList Paths;
    for (int Row = 0; Row < FPathBox->count(); ++Row)
        Paths << FPathBox->itemData(Row, PathRole).toString();
    return Paths;
}

void TFileView::InfoBarMouseClick(int ButtonIndex, const QPoint &GlobalPos)
{
    // The focus moves here too: a menu's items act on the active window, and the focus that
    // comes back when the menu closes would otherwise make another window the active one.
    FFileList->CurrentView()->setFocus(Qt::MouseFocusReason);
    // Sent explicitly because setFocus brings no focus event when the view already has the focus.
    // It precedes the menu, whose items act on the active window.
    emit FFileList->Entered();
    // Button 0 acts at once, 1 opens the options menu and any other index the drive menu. A menu
    // that was not set opens nothing.
    if (ButtonIndex == 0)
        FFileList->List()->ChangeToParentFolder();
    else if (QMenu *Menu = ButtonIndex == 1 ? OptionsPopup : DrivePopup)
        Menu->popup(GlobalPos);
}

void TFileView::ApplyTranslation()
{
    FFileList->ApplyTranslation();
    FPathBox->setToolTip(PlainToolTip(Tr(TStr::FolderComboBox_Hint)));
    FInfoBar->UpdateDisplay();
    // The cast gives null while no drive bar is placed, as during construction, or when the widget
    // is of another type.
    if (auto *Bar = qobject_cast<TDriveSelectionBar *>(FDriveBar))
        Bar->ApplyTranslation();
}

QString TFileView::SectionName() const
{
    return QStringLiteral("FileView%1").arg(FWindowNumber);
}

void TFileView::SaveSettings(TMemIniFile &Ini) const
{
    const QString Section = SectionName();
    const TFileList *List = FFileList->List();
    auto Key = [](const char *Name) { return QString::fromLatin1(Name); };
    Ini.WriteString(Section, Key("Folder"), List->CurrentFolder());
    Ini.WriteString(Section, Key("DisplayMask"), List->DisplayMask());
    // Stored as a number, so the order of the enumeration's values is part of the file format; the
    // same holds for ViewStyle below.
    Ini.WriteInteger(Section, Key("SortType"), List->SortType());
    Ini.WriteBool(Section, Key("CalcSubFolderSize"), List->CalcSubFolderSize());
    Ini.WriteBool(Section, Key("ShowHiddenFiles"), List->ShowHiddenFiles());
    Ini.WriteBool(Section, Key("EnableColoring"), List->EnableColoring());
    Ini.WriteBool(Section, Key("WatchFolder"), List->WatchFolder());
    const QColor Colors[6] = {FFileList->SystemFileColor(),     FFileList->FolderFileColor(),
                              FFileList->HiddenFileColor(),     FFileList->DefaultFileColor(),
                              FFileList->SortHightlightColor(), FFileList->BackgroundColor()};
    for (int I = 0; I < 6; ++I)
        Ini.WriteInteger(Section, Key(ColorKeys[I]), ColorValue(Colors[I]));
    Ini.WriteInteger(Section, Key("ViewStyle"), FFileList->ViewStyle());
    Ini.WriteBool(Section, Key("GridLines"), FFileList->GridLines());
    const QFont Font = FFileList->font();
    Ini.WriteString(Section, Key("Font.Name"), Font.family());
    // Rounded to whole points, so 9.75 is stored as 10. A font sized in pixels reports -1, which
    // LoadSettings does not apply.
    Ini.WriteInteger(Section, Key("Font.Size"), qRound(Font.pointSizeF()));
    Ini.WriteBool(Section, Key("Font.Style.Bold"), Font.bold());
    Ini.WriteBool(Section, Key("Font.Style.Underline"), Font.underline());
    Ini.WriteBool(Section, Key("Font.Style.StrikeOut"), Font.strikeOut());
    Ini.WriteBool(Section, Key("Font.Style.Italic"), Font.italic());
    Ini.WriteInteger(Section, Key("Font.Charset"), 1); // the default character set: fonts here are Unicode
    // The same colour as under DefaultFileColor. LoadSettings reads this key later, so it decides
    // when the two differ.
    Ini.WriteInteger(Section, Key("Font.Color"), ColorValue(FFileList->DefaultFileColor()));
    Ini.WriteFloat(Section, Key("SplitDevider"), FSplitDevider);
    Ini.WriteBool(Section, Key("TreeVisible"), FTreeVisible);
    const QStringList Paths = History();
    // Only the first 20 of up to 50 entries are kept, with number 0 for the top one.
    for (int I = 0; I < qMin(int(Paths.size()), StoredHistoryLength); ++I)
        Ini.WriteString(Section, QStringLiteral("HistoryEntry%1").arg(I), Paths.at(I));
}

// Most reads pass the current value as the default, so a missing key leaves that setting alone.
// The mask, the sort type and the other list settings are applied before the folder is opened, so
// they are in place when its load begins.
void TFileView::LoadSettings(const TMemIniFile &Ini, const QString &StartFolder)
{
    const QString Section = SectionName();
    TFileList *List = FFileList->List();
    auto Key = [](const char *Name) { return QString::fromLatin1(Name); };
    // An enumeration out of range keeps the current value and says so.
    auto ReadEnum = [&](const char *Name, int Current, int Last) {
        // For ViewStyle the last valid value is vsReport, 3: a stored 7 is logged and the current
        // style stays. A missing key yields Current and passes the test.
        const int Value = Ini.ReadInteger(Section, Key(Name), Current);
        if (Value >= 0 && Value <= Last)
            return Value;
        Log(QStringLiteral("FileView%1:LoadSettings: %2=%3 is out of range, kept %4")
                .arg(FWindowNumber)
                .arg(Key(Name))
                .arg(Value)
                .arg(Current),
            lkError, 1000);
        return Current;
    };
    List->SetDisplayMask(Ini.ReadString(Section, Key("DisplayMask"), List->DisplayMask()));
    List->SetSortType(TFileSortType(ReadEnum("SortType", List->SortType(), fsFileAccessed)));
    List->SetCalcSubFolderSize(Ini.ReadBool(Section, Key("CalcSubFolderSize"), List->CalcSubFolderSize()));
    List->SetShowHiddenFiles(Ini.ReadBool(Section, Key("ShowHiddenFiles"), List->ShowHiddenFiles()));
    List->SetEnableColoring(Ini.ReadBool(Section, Key("EnableColoring"), List->EnableColoring()));
    List->SetWatchFolder(Ini.ReadBool(Section, Key("WatchFolder"), List->WatchFolder()));
    using TSetter = void (TFileListView::*)(const QColor &);
    const TSetter Setters[6] = {&TFileListView::SetSystemFileColor,     &TFileListView::SetFolderFileColor,
                                &TFileListView::SetHiddenFileColor,     &TFileListView::SetDefaultFileColor,
                                &TFileListView::SetSortHightlightColor, &TFileListView::SetBackgroundColor};
    // Taken before any setter runs. Each colour is both the default for a missing key and the
    // fallback for an unknown system colour.
    const QColor Colors[6] = {FFileList->SystemFileColor(),     FFileList->FolderFileColor(),
                              FFileList->HiddenFileColor(),     FFileList->DefaultFileColor(),
                              FFileList->SortHightlightColor(), FFileList->BackgroundColor()};
    for (int I = 0; I < 6; ++I)
        (FFileList->*Setters[I])(ColorOf(Ini.ReadInt64(Section, Key(ColorKeys[I]), ColorValue(Colors[I])), Colors[I]));
    FFileList->SetViewStyle(TViewStyle(ReadEnum("ViewStyle", FFileList->ViewStyle(), vsReport)));
    FFileList->SetGridLines(Ini.ReadBool(Section, Key("GridLines"), FFileList->GridLines()));
    QFont Font = FFileList->font();
    SetFontFamily(Font, Ini.ReadString(Section, Key("Font.Name"), Font.family()));
    const int Size = Ini.ReadInteger(Section, Key("Font.Size"), qRound(Font.pointSizeF()));
    // Zero and negative sizes, including the -1 of a font sized in pixels, leave the current size
    // in place.
    if (Size > 0)
        Font.setPointSize(Size);
    // Unlike the other settings, a missing style key switches the style off instead of keeping the
    // current one.
    Font.setBold(Ini.ReadBool(Section, Key("Font.Style.Bold"), false));
    Font.setUnderline(Ini.ReadBool(Section, Key("Font.Style.Underline"), false));
    Font.setStrikeOut(Ini.ReadBool(Section, Key("Font.Style.StrikeOut"), false));
    Font.setItalic(Ini.ReadBool(Section, Key("Font.Style.Italic"), false));
    // All changes are gathered in a copy and set once, so the list goes through one font change
    // instead of several.
    FFileList->setFont(Font);
    // Read again after the colour loop, so a file without Font.Color keeps the colour just loaded
    // from DefaultFileColor.
    const QColor FontColor = FFileList->DefaultFileColor();
    FFileList->SetDefaultFileColor(
        ColorOf(Ini.ReadInt64(Section, Key("Font.Color"), ColorValue(FontColor)), FontColor));
    const double Devider = Ini.ReadFloat(Section, Key("SplitDevider"), FSplitDevider);
    // The share must lie strictly between 0 and 1, or one side would have no width: 0, 1 and 1.5
    // all become 0.3.
    FSplitDevider = Devider > 0.0 && Devider < 1.0 ? float(Devider) : 0.3f;
    // Follows the share, because it also applies the tree's width.
    SetTreeVisible(Ini.ReadBool(Section, Key("TreeVisible"), FTreeVisible));
    // Each entry goes to the front, so reading from 19 down to 0 leaves number 0 on top. Missing
    // numbers give a blank path, which AddToHistory skips.
    for (int I = StoredHistoryLength - 1; I >= 0; --I)
        AddToHistory(0, Ini.ReadString(Section, QStringLiteral("HistoryEntry%1").arg(I), QString()), false);
    const QString Folder = StartFolder.isEmpty() ? Ini.ReadString(Section, Key("Folder"), QString()) : StartFolder;
    // The loaded history is in place by now, so the opened folder moves to its top and an equal
    // entry is not doubled.
    List->SetCurrentFolder(Folder.trimmed().isEmpty() ? QDir::homePath() + QLatin1Char('/') : Folder);
    ApplyTreeWidth();
}
