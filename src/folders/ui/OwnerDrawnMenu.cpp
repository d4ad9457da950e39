#include "OwnerDrawnMenu.h"

#include "MenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QStyleOptionMenuItem>

namespace {

bool GExtended = true;
const char *const ForcedHeading = "ForcedHeading";

} // namespace

TOwnerDrawnMenu::TOwnerDrawnMenu(QWidget *Parent)
    : QMenu(Parent)
{
    auto *Style = new TMenuStyle;
    Style->setParent(this);
    setStyle(Style);
}

void TOwnerDrawnMenu::SetExtended(bool On)
{
    if (GExtended == On)
        return;
    GExtended = On;
    // QMenu measures its items again after a style change.
    for (QWidget *Widget : QApplication::allWidgets())
        if (auto *Menu = qobject_cast<TOwnerDrawnMenu *>(Widget)) {
            QEvent Change(QEvent::StyleChange);
            QCoreApplication::sendEvent(Menu, &Change);
        }
}

bool TOwnerDrawnMenu::Extended()
{
    return GExtended;
}

void TOwnerDrawnMenu::SetForcedHeading(QAction *Separator)
{
    Separator->setProperty(ForcedHeading, true);
}

void TOwnerDrawnMenu::SetHasImageList(bool On)
{
    FHasImageList = On;
    QEvent Change(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &Change);
}

void TOwnerDrawnMenu::initStyleOption(QStyleOptionMenuItem *Option, const QAction *Action) const
{
    // QMenu's own option text already has the shortcut after a tab, also one of QAction::shortcut().
    QMenu::initStyleOption(Option, Action);
    if (Action->isSeparator()) {
        if (!GExtended && !Action->property(ForcedHeading).toBool())
            Option->text.clear();
    } else {
        Option->text =
            MenuItemOptionText(Option->text.section(QLatin1Char('\t'), 0, 0),
                               Option->text.section(QLatin1Char('\t'), 1), GExtended ? Action->statusTip() : QString());
    }
    Option->maxIconWidth = FHasImageList ? 16 : 0;
    Option->reservedShortcutWidth = ReservedShortCutWidth();
}

// What QMenu adds to every item for its shortcut column: the widest text after a tab in the
// menu's font.
int TOwnerDrawnMenu::ReservedShortCutWidth() const
{
    if (FReservedShortCutWidth >= 0)
        return FReservedShortCutWidth;
    int Width = 0;
    for (const QAction *Action : actions()) {
        if (!Action->isVisible() || Action->isSeparator())
            continue;
        QStyleOptionMenuItem Probe;
        QMenu::initStyleOption(&Probe, Action);
        const qsizetype Tab = Probe.text.indexOf(QLatin1Char('\t'));
        if (Tab >= 0)
            Width = std::max(Width, fontMetrics().horizontalAdvance(Probe.text.mid(Tab + 1)));
    }
    return FReservedShortCutWidth = Width;
}

void TOwnerDrawnMenu::actionEvent(QActionEvent *Event)
{
    FReservedShortCutWidth = -1;
    QMenu::actionEvent(Event);
}

void TOwnerDrawnMenu::changeEvent(QEvent *Event)
{
    FReservedShortCutWidth = -1;
    QMenu::changeEvent(Event);
}
