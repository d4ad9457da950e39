/*
 * Lets console scripts read and change a widget, its font, a memo, a list or a menu item. Each
 * class has a command table in which Dispatch looks up the name; what is not found there goes on
 * to the base class, and memos and lists bring in the font object they hold through
 * DispatchWithFont. Commands that read or set a value hand a getter and a setter to shared
 * property helpers. Settings that are not applied to a Qt widget here are kept as dynamic
 * properties on it, so a script can read back what it set.
 */
#include "ControlBindings.h"

#include "console/core/ConsoleValues.h"
#include "folders/ui/FontFamily.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>

namespace {

// The position of a name is its value in these four lists, so the order must not change. In
// ScrollBarList it also serves as a pair of bits: ssHorizontal 1, ssVertical 2, ssBoth 3.
const QString AlignList = QStringLiteral("(alNone, alTop, alBottom, alLeft, alRight, alClient)");
// The first four names match the flags in Style. fsNone has to stay last, because IndexOfName
// gives the last index for an unknown word and Style ignores index 4.
const QString StyleList = QStringLiteral("(fsBold, fsItalic, fsUnderline, fsStrikeOut, fsNone)");
const QString ScrollBarList = QStringLiteral("(ssNone, ssHorizontal, ssVertical, ssBoth)");
const QString ViewStyleList = QStringLiteral("(vsIcon, vsSmallIcon, vsList, vsReport)");

const struct {
    const char *Name;
    int Value;
} Charsets[] = {{"ANSI_CHARSET", 0},     {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
                {"MAC_CHARSET", 77},     {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
                {"JOHAB_CHARSET", 130},  {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
                {"GREEK_CHARSET", 161},  {"TURKISH_CHARSET", 162},    {"HEBREW_CHARSET", 177},
                {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},     {"RUSSIAN_CHARSET", 204},
                {"THAI_CHARSET", 222},   {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};

QString CharsetName(int Value)
{
    for (const auto &Charset : Charsets)
        if (Charset.Value == Value)
            return QLatin1String(Charset.Name);
    return QString();
}

// Lets a script write a blank inside one argument, which SplitArguments would otherwise cut:
// "Courier_New" becomes "Courier New". An underscore itself can't be passed this way.
QString Underscores(QString Text)
{
    return Text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// "-1" and "0", as Visible and Focused have always replied.
QString MinusOne(bool Value)
{
    return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString Number(int Value)
{
    return QString::number(Value);
}

} // namespace

// Red goes to the low byte, as scripts write colours: QColor(255, 128, 0) gives 255 + 128 * 256 =
// 0x000080FF. Alpha is dropped.
std::uint32_t ConsoleColor(const QColor &Color)
{
    return std::uint32_t(Color.red()) | std::uint32_t(Color.green()) << 8 | std::uint32_t(Color.blue()) << 16;
}

// The reverse of ConsoleColor: 0x000080FF gives red 255, green 128 and blue 0. The top byte is
// ignored and the result is opaque.
QColor QtColor(std::uint32_t Color)
{
    return QColor(int(Color & 0xFF), int(Color >> 8 & 0xFF), int(Color >> 16 & 0xFF));
}

// ---- TFontComponent

TFontComponent::TFontComponent(TConsole *Console, QWidget *Target)
    : TMainComponent(Console)
    , FTarget(Target)
{
}

// Without a target the command counts as handled and gives no reply, so the command methods below
// can use FTarget unchecked. Otherwise the class's own table is tried first and the base class
// gets what is left.
bool TFontComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TFontComponent> Commands[] = {
        {"Charset", &TFontComponent::Charset}, {"Color", &TFontComponent::Color}, {"Name", &TFontComponent::Name},
        {"Style", &TFontComponent::Style},     {"Size", &TFontComponent::Size},
    };
    if (!FTarget)
        return true;
    return RunCommand(this, Commands, Name, Args) || TMainComponent::Dispatch(Name, Args);
}

void TFontComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    TMainComponent::ListCommands(Lines, Prefix, Suffix);
    AddHelp(Lines, Prefix, Suffix,
            {"Charset(<s>)", "Color(<c>)", "Name(<FontName>)", "Style(<FontStyles: TFontSyles>)", "Size(<y>)"});
}

// The character set is only stored on the widget and does not change its font. While none is
// stored it reads 1, DEFAULT_CHARSET. More than one argument is ignored without a reply.
void TFontComponent::Charset(QString &Args)
{
    const QStringList List = SplitArguments(Args);
    const int Current = FTarget->property("Charset").isValid() ? FTarget->property("Charset").toInt() : 1;
    if (List.isEmpty()) {
        const QString Name = CharsetName(Current);
        return Reply(QStringLiteral("Charset"), false, Name.isEmpty() ? Number(Current) : Name);
    }
    if (List.size() != 1)
        return;
    int Value = Current; // a name not in the table leaves the character set as it is
    // An integer is taken even if the table doesn't list it, while names must match in case: 204
    // and RUSSIAN_CHARSET store the same value, russian_charset stores the old one again.
    if (IsInteger(List.first()))
        Value = StrToIntDef(List.first(), Current);
    else
        for (const auto &Charset : Charsets)
            if (List.first() == QLatin1String(Charset.Name)) {
                Value = Charset.Value;
                break;
            }
    FTarget->setProperty("Charset", Value);
    Reply(QStringLiteral("Charset"), true, CharsetName(Value));
}

void TFontComponent::Color(QString &Args)
{
    ColorProperty(
        QStringLiteral("Color"), Args, [this] { return ConsoleColor(FTarget->palette().color(QPalette::Text)); },
        [this](std::uint32_t Color) {
            QPalette Palette = FTarget->palette();
            Palette.setColor(QPalette::Text, QtColor(Color));
            Palette.setColor(QPalette::WindowText, QtColor(Color));
            FTarget->setPalette(Palette);
        });
}

void TFontComponent::Name(QString &Args)
{
    Property<QString>(
        QStringLiteral("Name"), Args, acAny, [this] { return FTarget->font().family(); },
        [this](QString Family) {
            QFont Font = FTarget->font();
            SetFontFamily(Font, Family);
            FTarget->setFont(Font);
        },
        Underscores, [](QString Family) { return Family; });
}

// Replaces the whole set of styles rather than adding to it: "fsBold fsItalic" on an underlined
// font leaves it bold and italic without the underline.
void TFontComponent::Style(QString &Args)
{
    const auto Styles = [this] {
        const QFont Font = FTarget->font();
        QStringList Set;
        const bool On[] = {Font.bold(), Font.italic(), Font.underline(), Font.strikeOut()};
        for (int I = 0; I < 4; ++I)
            if (On[I])
                Set << NameOfIndex(I, StyleList);
        return QLatin1Char('[') + Set.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const QStringList List = SplitArguments(Args);
    if (List.isEmpty())
        return Reply(QStringLiteral("Style"), false, Styles());
    bool On[4] = {};
    for (const QString &Argument : List) {
        // Wipes what came before and ends the list, so "fsBold fsNone fsItalic" leaves no style
        // set.
        if (Argument.toUpper() == QLatin1String("FSNONE")) {
            std::fill(std::begin(On), std::end(On), false);
            break;
        }
        // IndexOfName accepts a shortened name, so "fsIt" gives 1. An unknown word gives 4, the
        // index of fsNone, and is skipped.
        const int Index = IndexOfName(Argument, StyleList);
        if (Index < 4)
            On[Index] = true;
    }
    QFont Font = FTarget->font();
    Font.setBold(On[0]);
    Font.setItalic(On[1]);
    Font.setUnderline(On[2]);
    Font.setStrikeOut(On[3]);
    FTarget->setFont(Font);
    Reply(QStringLiteral("Style"), true, Styles());
}

// Works in points only. A font set in pixels, like that of the console's memo, reads -1 until a
// size is given; a word that is no number then parses to -1 as well, which the setter's check
// turns away.
void TFontComponent::Size(QString &Args)
{
    Property<int>(
        QStringLiteral("Size"), Args, acOne, [this] { return FTarget->font().pointSize(); },
        [this](int Size) {
            if (Size <= 0)
                return;
            QFont Font = FTarget->font();
            Font.setPointSize(Size);
            FTarget->setFont(Font);
        },
        [this](const QString &Text) { return StrToIntDef(Text, FTarget->font().pointSize()); }, Number);
}

// ---- TWinControlComponent

TWinControlComponent::TWinControlComponent(TConsole *Console, QWidget *Control)
    : TMainComponent(Console)
    , FControl(Control)
{
}

bool TWinControlComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TWinControlComponent> Commands[] = {
        {"Align", &TWinControlComponent::Align},     {"Refresh", &TWinControlComponent::Refresh},
        {"Top", &TWinControlComponent::Top},         {"Left", &TWinControlComponent::Left},
        {"Width", &TWinControlComponent::Width},     {"Height", &TWinControlComponent::Height},
        {"Visible", &TWinControlComponent::Visible}, {"Enabled", &TWinControlComponent::Enabled},
        {"Focused", &TWinControlComponent::Focused},
    };
    if (!FControl)
        return true;
    return RunCommand(this, Commands, Name, Args) || TMainComponent::Dispatch(Name, Args);
}

void TWinControlComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    TMainComponent::ListCommands(Lines, Prefix, Suffix);
    AddHelp(Lines, Prefix, Suffix,
            {"Align(<align: TAlign>)", "Refresh", "Top(<y>)", "Left(<x>)", "Width(<x>)", "Height(<y>)", "Visible(<b>)",
             "Enabled(<b>)", "Focused(<b>)"});
}

// Names TWinControlComponent explicitly: a virtual call would reach the derived ListCommands,
// which calls this method again, and never end. The lines come as control, then font with "Font."
// before each, then the caller's own.
void TWinControlComponent::ListWithFont(const TFontComponent &Font, QStringList &Lines, const QString &Prefix,
                                        const QString &Suffix, std::initializer_list<const char *> Texts) const
{
    TWinControlComponent::ListCommands(Lines, Prefix, Suffix);
    Font.ListCommands(Lines, Prefix + QStringLiteral("Font."), Suffix);
    AddHelp(Lines, Prefix, Suffix, Texts);
}

// Layouts place Qt's controls, so the alignment is kept for the scripts that read it back.
void TWinControlComponent::Align(QString &Args)
{
    EnumProperty(
        QStringLiteral("Align"), Args, acAny, AlignList, [this] { return FControl->property("Align").toInt(); },
        [this](int Align) { FControl->setProperty("Align", Align); });
}

void TWinControlComponent::Refresh(QString &)
{
    FControl->repaint();
    Output(QStringLiteral("-- Refreshed"));
}

// Shared by Top, Left, Width and Height. Get is a member pointer of QWidget and Set a plain
// function, which a lambda without captures converts to. Text that is not a number parses to the
// current value, so such a call leaves the geometry as it is.
void TWinControlComponent::Geometry(const char *Name, QString &Args, int (QWidget::*Get)() const,
                                    void (*Set)(QWidget &, int))
{
    Property<int>(
        QLatin1String(Name), Args, acAny, [this, Get] { return (FControl->*Get)(); },
        [this, Set](int Value) { Set(*FControl, Value); },
        [this, Get](const QString &Text) { return StrToIntDef(Text, (FControl->*Get)()); }, Number);
}

void TWinControlComponent::Top(QString &Args)
{
    Geometry("Top", Args, &QWidget::y, [](QWidget &W, int V) { W.move(W.x(), V); });
}

void TWinControlComponent::Left(QString &Args)
{
    Geometry("Left", Args, &QWidget::x, [](QWidget &W, int V) { W.move(V, W.y()); });
}

// Keeps the other dimension: Width(400) on a 300 by 200 control asks for 400 by 200. Qt holds the
// result within the control's minimum and maximum size.
void TWinControlComponent::Width(QString &Args)
{
    Geometry("Width", Args, &QWidget::width, [](QWidget &W, int V) { W.resize(V, W.height()); });
}

void TWinControlComponent::Height(QString &Args)
{
    Geometry("Height", Args, &QWidget::height, [](QWidget &W, int V) { W.resize(W.width(), V); });
}

// Reads the control's own hidden flag. isVisible() would also be false while a parent is hidden,
// for instance with the window closed, and a script would read a state that it never set.
void TWinControlComponent::Visible(QString &Args)
{
    Property<bool>(
        QStringLiteral("Visible"), Args, acAny, [this] { return !FControl->isHidden(); },
        [this](bool Show) { FControl->setVisible(Show); }, ParseBoolean, MinusOne);
}

void TWinControlComponent::Enabled(QString &Args)
{
    BooleanProperty(
        QStringLiteral("Enabled"), Args, acAny, [this] { return FControl->isEnabled(); },
        [this](bool Enable) { FControl->setEnabled(Enable); });
}

// Only True acts, and only on a control that is visible and enabled; False does not take the focus
// away.
void TWinControlComponent::Focused(QString &Args)
{
    Property<bool>(
        QStringLiteral("Focused"), Args, acAny, [this] { return FControl->hasFocus(); },
        [this](bool Focus) {
            if (Focus && FControl->isVisible() && FControl->isEnabled())
                FControl->setFocus();
        },
        ParseBoolean, MinusOne);
}

// ---- TMemoComponent

TMemoComponent::TMemoComponent(TConsole *Console, QPlainTextEdit *Memo)
    : TWinControlComponent(Console, Memo)
    , FFont(Console, Memo)
{
}

QPlainTextEdit *TMemoComponent::Memo() const
{
    return static_cast<QPlainTextEdit *>(FControl.data());
}

bool TMemoComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TMemoComponent> Commands[] = {
        {"BorderStyle", &TMemoComponent::BorderStyle},
        {"Color", &TMemoComponent::Color},
        {"ReadOnly", &TMemoComponent::ReadOnly},
        {"ScrollBars", &TMemoComponent::ScrollBars},
        {"Wordwrap", &TMemoComponent::Wordwrap},
        {"Text", &TMemoComponent::Text},
        {"Clear", &TMemoComponent::Clear},
    };
    return DispatchWithFont(this, FFont, Commands, Name, Args);
}

void TMemoComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    ListWithFont(FFont, Lines, Prefix, Suffix,
                 {"BorderStyle(<borderStyle: TBorderStyle>)", "Color(<c>)", "ReadOnly(<b>)",
                  "ScrollBars(<ScrollBars: TScrollStyle>)", "Wordwrap(<b>)", "Text(<s>)", "Clear"});
}

void TMemoComponent::BorderStyle(QString &)
{
    Output(QStringLiteral("-- NOT IMPLEMENTATED YET --"));
}

void TMemoComponent::Color(QString &Args)
{
    ColorProperty(
        QStringLiteral("Color"), Args, [this] { return ConsoleColor(Memo()->palette().color(QPalette::Base)); },
        [this](std::uint32_t Color) {
            QPalette Palette = Memo()->palette();
            Palette.setColor(QPalette::Base, QtColor(Color));
            Memo()->setPalette(Palette);
        });
}

void TMemoComponent::ReadOnly(QString &Args)
{
    BooleanProperty(
        QStringLiteral("Readonly"), Args, acAny, [this] { return Memo()->isReadOnly(); },
        [this](bool On) { Memo()->setReadOnly(On); });
}

// A bar reads as present unless it is always off, so one that is always on counts too. Setting
// makes a present bar appear as needed: ssVertical is 2, which has bit 2 but not bit 1, so the
// horizontal bar is hidden and the vertical one allowed.
void TMemoComponent::ScrollBars(QString &Args)
{
    EnumProperty(
        QStringLiteral("ScrollBars"), Args, acOne, ScrollBarList,
        [this] {
            return (Memo()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 1 : 0) |
                   (Memo()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 2 : 0);
        },
        [this](int Bars) {
            Memo()->setHorizontalScrollBarPolicy(Bars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            Memo()->setVerticalScrollBarPolicy(Bars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        });
}

void TMemoComponent::Wordwrap(QString &Args)
{
    BooleanProperty(
        QStringLiteral("Wordwrap"), Args, acAny, [this] { return Memo()->lineWrapMode() != QPlainTextEdit::NoWrap; },
        [this](bool On) { Memo()->setLineWrapMode(On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); });
}

// Takes the whole new text as one argument, so blanks are written as underscores:
// Text(Hello_world) shows "Hello world". The old text is replaced and its undo history goes with
// it.
void TMemoComponent::Text(QString &Args)
{
    Property<QString>(
        QStringLiteral("Text"), Args, acOne, [this] { return Memo()->toPlainText(); },
        [this](QString Text) { Memo()->setPlainText(Text); }, Underscores, [](QString Text) { return Text; });
}

void TMemoComponent::Clear(QString &)
{
    Memo()->clear();
    Output(QStringLiteral("Memo cleared"));
}

// ---- TMenuComponent

TMenuComponent::TMenuComponent(TConsole *Console, QAction *Item)
    : TMainComponent(Console)
    , FItem(Item)
{
}

bool TMenuComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TMenuComponent> Commands[] = {
        {"Caption", &TMenuComponent::Caption},
        {"Press", &TMenuComponent::Press},
    };
    if (!FItem)
        return true;
    return RunCommand(this, Commands, Name, Args) || TMainComponent::Dispatch(Name, Args);
}

void TMenuComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    TMainComponent::ListCommands(Lines, Prefix, Suffix);
    AddHelp(Lines, Prefix, Suffix, {"Caption(<[x..x]>)", "Press(<[x..x]>)"});
}

// Follows child indexes from FItem downwards and counts in Used how many arguments led to a step.
// "2 0" takes the third entry, then the first entry of its submenu, and gives Used 2. Separators
// count as entries. The walk stops at a word, at an item without a submenu or at an index out of
// range and returns the item reached so far, so Args.at(Used) is the first argument left over, if
// there is one.
QAction *TMenuComponent::Walk(const QStringList &Args, int &Used) const
{
    QAction *Item = FItem;
    Used = 0;
    // A negative index ends the walk like one past the end.
    while (Used < Args.size() && IsInteger(Args.at(Used)) && Item->menu()) {
        const int Index = StrToIntDef(Args.at(Used), -1);
        const QList<QAction *> Children = Item->menu()->actions();
        if (Index < 0 || Index >= Children.size())
            break;
        Item = Children.at(Index);
        ++Used;
    }
    return Item;
}

// If Walk uses up all arguments the caption is read, otherwise the first one left over becomes the
// new caption. "0 1 Save_all" walks two steps and names that entry "Save all", with the reply
// "Caption(2) := Save all". The number in the reply is the depth reached, not an index.
void TMenuComponent::Caption(QString &Args)
{
    const QStringList List = SplitArguments(Args);
    if (List.isEmpty())
        return Output(QStringLiteral("Caption(-1)  = ") + FItem->text());
    int Used = 0;
    QAction *Item = Walk(List, Used);
    if (Used == List.size())
        return Output(QStringLiteral("Caption(%1)  = ").arg(Used) + Item->text());
    Item->setText(Underscores(List.at(Used)));
    Output(QStringLiteral("Caption(%1) := ").arg(Used) + Item->text());
}

// Arguments that Walk does not use are ignored, so the deepest item reached is the one triggered;
// without arguments that is the menu's own item, shown as -1.
void TMenuComponent::Press(QString &Args)
{
    const QStringList List = SplitArguments(Args);
    int Used = 0;
    QAction *Item = Walk(List, Used);
    Output(QStringLiteral("Menu(%1)  = Clicked").arg(List.isEmpty() ? -1 : Used));
    Item->trigger(); // last: the item may open a window or end a script's target
}

// ---- TListViewComponent

TListViewComponent::TListViewComponent(TConsole *Console, QWidget *List)
    : TWinControlComponent(Console, List)
    , FFont(Console, List)
{
}

// The control may be a view itself or a panel around several, so callers treat the result as a
// list that can be empty. It is searched anew on each call, which picks up views added later.
QList<QAbstractItemView *> TListViewComponent::Views() const
{
    if (auto *View = qobject_cast<QAbstractItemView *>(FControl.data()))
        return {View};
    return FControl->findChildren<QAbstractItemView *>();
}

// The first tree view found, or null. On null, ColumnClick and ShowColumnHeaders fall back to a
// stored flag, since they otherwise work on the tree's header.
QTreeView *TListViewComponent::ReportView() const
{
    for (QAbstractItemView *View : Views())
        if (auto *Tree = qobject_cast<QTreeView *>(View))
            return Tree;
    return nullptr;
}

bool TListViewComponent::Dispatch(const QString &Name, QString &Args)
{
    static const TCommand<TListViewComponent> Commands[] = {
        {"CheckBoxes", &TListViewComponent::CheckBoxes},
        {"Color", &TListViewComponent::Color},
        {"ColumnClick", &TListViewComponent::ColumnClick},
        {"FlatScrollBars", &TListViewComponent::FlatScrollBars},
        {"GridLines", &TListViewComponent::GridLinesCommand},
        {"HideSelection", &TListViewComponent::HideSelection},
        {"HotTrack", &TListViewComponent::HotTrack},
        {"HoverTime", &TListViewComponent::HoverTime},
        {"MultiSelect", &TListViewComponent::MultiSelect},
        {"ReadOnly", &TListViewComponent::ReadOnly},
        {"RowSelect", &TListViewComponent::RowSelect},
        {"ShowColumnHeaders", &TListViewComponent::ShowColumnHeaders},
        {"ViewStyle", &TListViewComponent::ViewStyleCommand},
        {"BeginUpdate", &TListViewComponent::BeginUpdate},
        {"EndUpdate", &TListViewComponent::EndUpdate},
    };
    return DispatchWithFont(this, FFont, Commands, Name, Args);
}

void TListViewComponent::ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const
{
    ListWithFont(FFont, Lines, Prefix, Suffix,
                 {"CheckBoxes(<b>)", "Color(<c>)", "ColumnClick(<b>)", "FlatScrollBars(<b>)", "GridLines(<b>)",
                  "HideSelection(<b>)", "HotTrack(<b>)", "HoverTime(<i>)", "MultiSelect(<b>)", "ReadOnly(<b>)",
                  "RowSelect(<b>)", "ShowColumnHeaders(<b>)", "ViewStyle(<viewstyle: TViewStyle>)", "BeginUpdate",
                  "EndUpdate"});
}

bool TListViewComponent::GridLines() const
{
    return FControl->property("GridLines").toBool();
}

void TListViewComponent::SetGridLines(bool Show)
{
    FControl->setProperty("GridLines", Show);
}

// Unset must read 3, vsReport; toInt() on the missing property alone would give 0, vsIcon.
int TListViewComponent::ViewStyle() const
{
    const QVariant Style = FControl->property("ViewStyle");
    return Style.isValid() ? Style.toInt() : 3;
}

void TListViewComponent::SetViewStyle(int Style)
{
    FControl->setProperty("ViewStyle", Style);
}

// For settings this class does not act on: the flag is stored as a property under the command's
// own name and reads False until set.
void TListViewComponent::StoredFlag(const char *Name, QString &Args)
{
    BooleanProperty(
        QLatin1String(Name), Args, acOne, [this, Name] { return FControl->property(Name).toBool(); },
        [this, Name](bool On) { FControl->setProperty(Name, On); });
}

// Written out instead of using StoredFlag because the reply says "Checkboxes" while the property
// is "CheckBoxes", and Qt tells property names apart by case.
void TListViewComponent::CheckBoxes(QString &Args)
{
    BooleanProperty(
        QStringLiteral("Checkboxes"), Args, acOne, [this] { return FControl->property("CheckBoxes").toBool(); },
        [this](bool On) { FControl->setProperty("CheckBoxes", On); });
}

void TListViewComponent::Color(QString &Args)
{
    ColorProperty(
        QStringLiteral("Color"), Args, [this] { return ConsoleColor(FControl->palette().color(QPalette::Base)); },
        [this](std::uint32_t Color) {
            QPalette Palette = FControl->palette();
            Palette.setColor(QPalette::Base, QtColor(Color));
            FControl->setPalette(Palette);
        });
}

void TListViewComponent::ColumnClick(QString &Args)
{
    QTreeView *Tree = ReportView();
    if (!Tree)
        return StoredFlag("ColumnClick", Args);
    BooleanProperty(
        QStringLiteral("ColumnClick"), Args, acOne, [Tree] { return Tree->header()->sectionsClickable(); },
        [Tree](bool On) { Tree->header()->setSectionsClickable(On); });
}

void TListViewComponent::FlatScrollBars(QString &Args)
{
    StoredFlag("FlatScrollBars", Args);
}

void TListViewComponent::GridLinesCommand(QString &Args)
{
    BooleanProperty(
        QStringLiteral("GridLines"), Args, acOne, [this] { return GridLines(); },
        [this](bool On) { SetGridLines(On); });
}

void TListViewComponent::HideSelection(QString &Args)
{
    StoredFlag("HideSelection", Args);
}

void TListViewComponent::HotTrack(QString &Args)
{
    StoredFlag("HotTrack", Args);
}

// -1 stands for no value: it is read while nothing is stored and is stored for text that is not a
// number.
void TListViewComponent::HoverTime(QString &Args)
{
    Property<int>(
        QStringLiteral("HoverTime"), Args, acOne,
        [this] { return FControl->property("HoverTime").isValid() ? FControl->property("HoverTime").toInt() : -1; },
        [this](int Ms) { FControl->setProperty("HoverTime", Ms); },
        [](const QString &Text) { return StrToIntDef(Text, -1); }, Number);
}

// Reads the first view but writes to all. value(0) gives null for an empty list, so a control
// without views reads False. Extended selection is the mode that uses Ctrl and Shift.
void TListViewComponent::MultiSelect(QString &Args)
{
    BooleanProperty(
        QStringLiteral("MultiSelect"), Args, acOne,
        [this] { return Views().value(0) && Views().value(0)->selectionMode() != QAbstractItemView::SingleSelection; },
        [this](bool On) {
            for (QAbstractItemView *View : Views())
                View->setSelectionMode(On ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        });
}

// Off allows editing by the platform's edit key or by a click on an item already selected. Any
// trigger at all on the first view reads as False.
void TListViewComponent::ReadOnly(QString &Args)
{
    BooleanProperty(
        QStringLiteral("ReadOnly"), Args, acOne,
        [this] { return Views().value(0) && Views().value(0)->editTriggers() == QAbstractItemView::NoEditTriggers; },
        [this](bool On) {
            for (QAbstractItemView *View : Views())
                View->setEditTriggers(On ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        });
}

void TListViewComponent::RowSelect(QString &Args)
{
    BooleanProperty(
        QStringLiteral("RowSelect"), Args, acOne,
        [this] { return Views().value(0) && Views().value(0)->selectionBehavior() == QAbstractItemView::SelectRows; },
        [this](bool On) {
            for (QAbstractItemView *View : Views())
                View->setSelectionBehavior(On ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        });
}

void TListViewComponent::ShowColumnHeaders(QString &Args)
{
    QTreeView *Tree = ReportView();
    if (!Tree)
        return StoredFlag("ShowColumnHeaders", Args);
    BooleanProperty(
        QStringLiteral("ShowColumnHeaders"), Args, acOne, [Tree] { return !Tree->isHeaderHidden(); },
        [Tree](bool On) { Tree->setHeaderHidden(!On); });
}

void TListViewComponent::ViewStyleCommand(QString &Args)
{
    EnumProperty(
        QStringLiteral("ViewStyle"), Args, acOne, ViewStyleList, [this] { return ViewStyle(); },
        [this](int Style) { SetViewStyle(Style); });
}

// Calls may be nested: the depth goes 0, 1, 2 and only the step from 0 stops painting, so an inner
// pair doesn't end the outer one. A script needs one EndUpdate for each BeginUpdate, or the
// control stays frozen.
void TListViewComponent::BeginUpdate(QString &)
{
    if (FUpdateDepth++ == 0)
        FControl->setUpdatesEnabled(false);
}

// Painting resumes when the depth comes back to 0, and Qt then redraws the control. The test for >
// 0 ignores a surplus EndUpdate; otherwise the depth would fall to -1 and the next BeginUpdate
// would not stop painting.
void TListViewComponent::EndUpdate(QString &)
{
    if (FUpdateDepth > 0 && --FUpdateDepth == 0)
        FControl->setUpdatesEnabled(true);
}
