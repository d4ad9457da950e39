#pragma once

#include <QMenu>

class QAction;

// A menu drawn in the program's own style (TMenuStyle): each item's caption is its text before a
// tab, its shortcut the text after it (QMenu's own convention, and what the main menu writes
// there), its description the item's status tip and its picture the item's icon. Descriptions,
// and headings of separators (a separator's text), show only while Extended() is on, except for
// a heading marked with SetForcedHeading. The menu bar and other menus keep the platform look.
class TOwnerDrawnMenu : public QMenu
{
    Q_OBJECT
  public:
    explicit TOwnerDrawnMenu(QWidget *Parent = nullptr);

    // The "Extended menus" setting; changing it measures every owner-drawn menu anew.
    static void SetExtended(bool On);
    static bool Extended();
    // This separator's text shows as its heading even while Extended() is off.
    static void SetForcedHeading(QAction *Separator);
    // A menu with an image list continues the picture band over its plain separators and
    // indents its headings.
    void SetHasImageList(bool On);

  protected:
    void initStyleOption(QStyleOptionMenuItem *Option, const QAction *Action) const override;
    void actionEvent(QActionEvent *Event) override;
    void changeEvent(QEvent *Event) override;

  private:
    int ReservedShortCutWidth() const;

    bool FHasImageList = false;
    mutable int FReservedShortCutWidth = -1;
};
