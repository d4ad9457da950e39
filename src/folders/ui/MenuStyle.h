#pragma once

#include <QProxyStyle>
#include <QString>

// The look of the program's own menus. An item shows its caption in bold with its shortcut
// right-aligned on the same line, its description below in normal weight, a picture band at
// the left and a frame with a tick (or a dot for one of exclusive choices) when checked; a
// separator with a heading shows it in bold, without one it is a thin line. The menu decides
// which descriptions and headings show; this style draws what it is given. Other widgets keep
// the base style.
//
// What QMenu hands over in a QStyleOptionMenuItem: text is MenuItemOptionText, a separator's
// text its heading, a non-zero maxIconWidth that the menu has an image list, and
// reservedShortcutWidth what QMenu adds to every item's width for its shortcut column (taken off
// again here: each item's own width holds its shortcut).
class TMenuStyle : public QProxyStyle
{
  public:
    QSize sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                           const QWidget *Widget) const override;
    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget) const override;
    int styleHint(StyleHint Hint, const QStyleOption *Option = nullptr, const QWidget *Widget = nullptr,
                  QStyleHintReturn *Return = nullptr) const override;
};

// An item's texts for the style: caption, shortcut text and description joined by tabs.
QString MenuItemOptionText(const QString &Caption, const QString &ShortCut, const QString &Description);
