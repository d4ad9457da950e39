#include "MenuStyle.h"

#include "DrawGradient.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace {

const QColor ItemBackground(250, 250, 250);
const QColor PictureBand(233, 238, 238);
const QColor FrameGrey(197, 197, 197);
const QColor HighlightLight(228, 232, 239);
const QColor HighlightDark(184, 197, 222);
const QColor HighlightLowerStart(171, 186, 216);
const QColor EnabledText(0, 21, 110);
const QColor DisabledText(216, 197, 222);
const QColor SeparatorBackground(221, 231, 238);

constexpr int BandWidth = 26;
// Room for the arrow of an item that opens a submenu.
constexpr int ArrowWidth = 12;

struct TItemTexts {
    QString Caption, ShortCut, Description;
};

TItemTexts Split(const QString &Text)
{
    return {Text.section(QLatin1Char('\t'), 0, 0), Text.section(QLatin1Char('\t'), 1, 1),
            Text.section(QLatin1Char('\t'), 2)};
}

QFont NormalFont()
{
    return QApplication::font("QMenu");
}

QFont BoldFont()
{
    QFont Font = NormalFont();
    Font.setBold(true);
    return Font;
}

// An empty text measures nothing, so an item without a description is one line high.
QSize TextSize(const QFont &Font, const QString &Text, int Flags = 0)
{
    if (Text.isEmpty())
        return {0, 0};
    const QFontMetrics Metrics(Font);
    return {Metrics.size(Qt::TextSingleLine | Flags, Text).width(), Metrics.lineSpacing()};
}

QSize ItemSize(const QStyleOptionMenuItem &Item)
{
    if (Item.menuItemType == QStyleOptionMenuItem::Separator) {
        if (Item.text.isEmpty())
            return {10, 4};
        const QSize Heading = TextSize(BoldFont(), Item.text);
        return {Heading.width() + 14, Heading.height() + 8};
    }
    const TItemTexts Texts = Split(Item.text);
    QSize Caption = TextSize(BoldFont(), Texts.Caption, Qt::TextShowMnemonic);
    if (!Texts.ShortCut.isEmpty())
        Caption.rwidth() += TextSize(BoldFont(), Texts.ShortCut).width() + 8;
    const QSize Description = TextSize(NormalFont(), Texts.Description);
    const int Arrow = Item.menuItemType == QStyleOptionMenuItem::SubMenu ? ArrowWidth : 0;
    return {std::max(Caption.width(), Description.width()) + 8 + BandWidth + Arrow,
            Caption.height() + Description.height() + 8};
}

void DrawBand(QPainter &P, const QRect &R)
{
    P.fillRect(QRect(R.left(), R.top(), BandWidth, R.height()), PictureBand);
    P.setPen(FrameGrey);
    P.drawLine(R.left() + BandWidth, R.top(), R.left() + BandWidth, R.bottom());
}

void DrawSeparator(QPainter &P, const QStyleOptionMenuItem &Item)
{
    const QRect &R = Item.rect;
    P.fillRect(R, SeparatorBackground);
    P.setPen(FrameGrey);
    P.drawLine(R.left(), R.bottom() - 1, R.right(), R.bottom() - 1);
    P.setPen(ItemBackground);
    P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
    if (!Item.text.isEmpty()) {
        P.setFont(BoldFont());
        P.setPen(EnabledText);
        const int Left = R.left() + (Item.maxIconWidth > 0 ? 10 : 4);
        P.drawText(QRect(Left, R.top(), R.right() - 3 - Left, R.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Item.text);
    } else if (Item.maxIconWidth > 0) {
        DrawBand(P, R);
    }
}

void DrawHighlight(QPainter &P, const QRect &R, int CaptionHeight, bool HasDescription)
{
    QPainterPath Round;
    Round.addRoundedRect(QRectF(R), 1.5, 1.5);
    P.save();
    P.setClipPath(Round);
    if (HasDescription) {
        const int Split = R.top() + CaptionHeight + 4;
        DrawGradient(P, QRect(R.left(), R.top(), R.width(), Split - R.top()), false, 1,
                     {HighlightLight, HighlightDark});
        DrawGradient(P, QRect(R.left(), Split, R.width(), R.bottom() + 1 - Split), false, 1,
                     {HighlightLowerStart, HighlightLight});
    } else {
        DrawGradient(P, R, false, 1, {HighlightLight, HighlightDark});
    }
    P.restore();
    P.setPen(FrameGrey);
    P.setBrush(Qt::NoBrush);
    P.drawRoundedRect(QRectF(R).adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
}

void DrawCheck(QPainter &P, const QRect &R, bool Exclusive)
{
    const int X0 = R.left(), Y0 = R.top();
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    P.drawRect(X0 + 3, Y0 + 1, 17, 17);
    if (Exclusive) {
        P.save();
        P.setRenderHint(QPainter::Antialiasing);
        P.setBrush(Qt::black);
        P.drawEllipse(QRect(X0 + 9, Y0 + 7, 6, 6));
        P.restore();
        return;
    }
    const int Starts[7] = {6, 7, 8, 7, 6, 5, 4};
    for (int I = 0; I < 7; ++I)
        P.drawLine(X0 + 6 + I, Y0 + Starts[I], X0 + 6 + I, Y0 + Starts[I] + 2);
}

} // namespace

QString MenuItemOptionText(const QString &Caption, const QString &ShortCut, const QString &Description)
{
    return Caption + QLatin1Char('\t') + ShortCut + QLatin1Char('\t') + Description;
}

QSize TMenuStyle::sizeFromContents(ContentsType Type, const QStyleOption *Option, const QSize &Size,
                                   const QWidget *Widget) const
{
    const auto *Item = qstyleoption_cast<const QStyleOptionMenuItem *>(Option);
    if (Type != CT_MenuItem || !Item || Item->menuItemType > QStyleOptionMenuItem::SubMenu)
        return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    const QSize Measured = ItemSize(*Item);
    // Never empty: QMenu hides an item of no size.
    return {std::max(1, Measured.width() - Item->reservedShortcutWidth), Measured.height()};
}

void TMenuStyle::drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                             const QWidget *Widget) const
{
    const auto *Item = qstyleoption_cast<const QStyleOptionMenuItem *>(Option);
    if (Element != CE_MenuItem || !Item || Item->menuItemType > QStyleOptionMenuItem::SubMenu) {
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
        return;
    }
    QPainter &P = *Painter;
    P.save();
    if (Item->menuItemType == QStyleOptionMenuItem::Separator) {
        DrawSeparator(P, *Item);
        P.restore();
        return;
    }
    const QRect &R = Item->rect;
    const TItemTexts Texts = Split(Item->text);
    const int CaptionHeight = TextSize(BoldFont(), Texts.Caption, Qt::TextShowMnemonic).height();
    const bool Enabled = Item->state & State_Enabled;
    P.fillRect(R, ItemBackground);
    DrawBand(P, R);
    if (Item->state & State_Selected)
        DrawHighlight(P, R, CaptionHeight, !Texts.Description.isEmpty());

    P.setPen(Enabled ? EnabledText : DisabledText);
    const QRect TextRect(QPoint(R.left() + 30, R.top() + 2), QPoint(R.right() - 4, R.bottom()));
    P.setFont(BoldFont());
    P.drawText(TextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, Texts.Caption);
    if (!Texts.ShortCut.isEmpty())
        P.drawText(TextRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, Texts.ShortCut);
    P.setFont(NormalFont());
    P.drawText(TextRect.adjusted(0, CaptionHeight + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               Texts.Description);

    // The picture fills its 16 x 16 place, stretched if smaller.
    if (!Item->icon.isNull())
        P.drawPixmap(QRect(R.left() + 4, R.top() + 2, 16, 16),
                     Item->icon.pixmap(QSize(16, 16), P.device()->devicePixelRatioF(),
                                       Enabled ? QIcon::Normal : QIcon::Disabled));
    if (Item->checkType != QStyleOptionMenuItem::NotCheckable && Item->checked)
        DrawCheck(P, R, Item->checkType == QStyleOptionMenuItem::Exclusive);
    if (Item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption Arrow = *Item;
        Arrow.rect = QRect(R.right() - ArrowWidth, R.top() + 2, ArrowWidth - 4, std::max(CaptionHeight, 8));
        Arrow.palette.setColor(QPalette::ButtonText, Enabled ? EnabledText : DisabledText);
        Arrow.palette.setColor(QPalette::WindowText, Enabled ? EnabledText : DisabledText);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &Arrow, &P, Widget);
    }
    P.restore();
}

int TMenuStyle::styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                          QStyleHintReturn *Return) const
{
    // A separator with a heading is a section: a heading at the top of a menu is kept.
    if (Hint == SH_Menu_SupportsSections)
        return 1;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
}
