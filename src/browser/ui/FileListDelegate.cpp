/*
 * Draws the cells of a file list, choosing icon, text colour and background for each index. In
 * report style paint fills the option through initStyleOption and hands it to PaintReportCell,
 * which draws the cell itself; in the other styles the base class paints and calls initStyleOption
 * on its way. Icons and laid-out texts are kept in mutable caches filled during painting, so
 * drawing the same rows again needs little lookup or layout. Colours and style flags are plain
 * fields: changing one repaints nothing, so the owner has to update the views afterwards.
 */
#include "FileListDelegate.h"

#include "browser/core/FileList.h"
#include "folders/core/helper_functions.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

// List is kept as a plain pointer and read while painting, so it has to live as long as the
// delegate paints.
TFileListDelegate::TFileListDelegate(const TFileList *List, QObject *Parent)
    : QStyledItemDelegate(Parent)
    , FList(List)
    // Made with the window: the first icon the provider makes loads the image plugins, which
    // would otherwise hold up the first paint of a folder.
    , FFolderIcon(QFileIconProvider().icon(QFileIconProvider::Folder))
    , FFileIcon(QFileIconProvider().icon(QFileIconProvider::File))
{
}

QIcon TFileListDelegate::IconOf(const QModelIndex &Index) const
{
    const bool Folder = Index.data(TFileListModel::AttributesRole).toUInt() & faDirectory;
    QString Name = Index.data(TFileListModel::IconNameRole).toString();
    const QString Generic = Index.data(TFileListModel::GenericIconNameRole).toString();
    // An entry without an icon name gets a standard theme name by its kind, so a file with neither
    // name is cached under "text-x-generic|".
    if (Name.isEmpty())
        Name = Folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    const QString Key = Name + QLatin1Char('|') + Generic;
    auto Found = FIcons.constFind(Key);
    if (Found != FIcons.constEnd())
        return *Found;
    // The exact theme icon wins, then the generic one, then the provider's icon. The outcome is
    // cached whichever step supplied it, so a name the theme lacks is not searched again at each
    // paint.
    QIcon Icon = QIcon::fromTheme(Name);
    if (Icon.isNull() && !Generic.isEmpty())
        Icon = QIcon::fromTheme(Generic);
    if (Icon.isNull())
        Icon = Folder ? FFolderIcon : FFileIcon;
    FIcons.insert(Key, Icon);
    return Icon;
}

QColor TFileListDelegate::TextColor(const QModelIndex &Index) const
{
    if (!FList->EnableColoring())
        return DefaultFileColor;
    const quint32 Attributes = Index.data(TFileListModel::AttributesRole).toUInt();
    // The order decides for entries with several attributes: a hidden folder takes the hidden
    // colour, a system folder the folder colour.
    if (Attributes & faHidden)
        return HiddenFileColor;
    if (Attributes & faDirectory)
        return FolderFileColor;
    if (Attributes & faSysFile)
        return SystemFileColor;
    return DefaultFileColor;
}

void TFileListDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (Index.column() == 0) {
        Option->icon = IconOf(Index);
        Option->features |= QStyleOptionViewItem::HasDecoration;
    }
    // A report cell takes its colour when drawn: a palette changed per cell is a palette copied
    // per cell.
    if (!ReportStyle)
        Option->palette.setColor(QPalette::Text, TextColor(Index));
    // The sort type doubles as a column number here, as it does for header clicks in the view.
    const bool Highlighted = FList->EnableColoring() && ReportStyle && Index.column() == int(FList->SortType());
    Option->backgroundBrush = Highlighted ? SortHightlightColor : RowColor;
}

// The reference points into FTexts and holds only until the next call, which may clear the hash or
// insert into it.
const QStaticText &TFileListDelegate::CellText(const QStyleOptionViewItem &Option, int Width) const
{
    // The texts were laid out for one font, so another font empties the cache. The size limit does
    // the same, which bounds the texts left behind by scrolling and by resizing columns.
    if (Option.font != FTextFont || FTexts.size() > 4096) {
        FTexts.clear();
        FTextFont = Option.font;
    }
    const QPair<QString, int> Key(Option.text, Width);
    auto Found = FTexts.find(Key);
    if (Found == FTexts.end()) {
        QStaticText Text(Option.fontMetrics.elidedText(Option.text, Option.textElideMode, Width));
        Text.setTextFormat(Qt::PlainText); // names are never markup
        // Laying out with the cell's font now also makes Text.size() right for PaintReportCell,
        // which reads it before drawing.
        Text.prepare(QTransform(), Option.font);
        Found = FTexts.insert(Key, Text);
    }
    return *Found;
}

int TFileListDelegate::TextMargin(const QWidget *Widget)
{
    const QStyle *Style = Widget ? Widget->style() : QApplication::style();
    return Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Widget) + 1;
}

int TFileListDelegate::ColumnWidthFor(const QWidget *View, const QString &Text)
{
    // The cell draws with fractional advances, which can exceed the rounded integer width by a
    // pixel or two, and elides the text then: one average character of room keeps it whole.
    const QFontMetrics Metrics = View->fontMetrics();
    // With a text of 50 pixels, an average character of 6 and a margin of 3 this gives 50 + 6 + 6
    // = 62.
    return Metrics.horizontalAdvance(Text) + Metrics.averageCharWidth() + 2 * TextMargin(View);
}

// Draws a report cell as the style would, but lays its text out once and keeps it: the style
// lays every cell's text out twice per paint, which was most of the time a window of many rows
// spent painting while a huge folder loads.
void TFileListDelegate::PaintReportCell(QPainter *Painter, QStyleOptionViewItem &Option, const QColor &Color) const
{
    const QWidget *Widget = Option.widget;
    const QStyle *Style = Widget ? Widget->style() : QApplication::style();
    // The panel carries the background and the selection, so it has to be drawn before icon and
    // text.
    Style->drawPrimitive(QStyle::PE_PanelItemViewItem, &Option, Painter, Widget);

    const int Margin = TextMargin(Widget);
    QRect Rect = Option.rect.adjusted(Margin, 0, -Margin, 0);
    const bool Selected = Option.state & QStyle::State_Selected;
    const bool Enabled = Option.state & QStyle::State_Enabled;
    if (Option.features & QStyleOptionViewItem::HasDecoration) {
        const QSize Size = Option.decorationSize;
        const QRect IconRect(QPoint(Rect.left(), Rect.top() + (Rect.height() - Size.height()) / 2), Size);
        const QIcon::Mode Mode = !Enabled ? QIcon::Disabled : (Selected ? QIcon::Selected : QIcon::Normal);
        Option.icon.paint(Painter, IconRect, Qt::AlignCenter, Mode);
        // QRect::right() is the last pixel inside, hence the + 1. With the cell at 0, a margin of
        // 3 and a 16 pixel icon, the icon covers 3 to 18 and the text starts at 25.
        Rect.setLeft(IconRect.right() + 1 + 2 * Margin);
    }
    // A column narrower than its margins and icon leaves no width, and the text is skipped.
    if (!Option.text.isEmpty() && Rect.width() > 0) {
        const QStaticText &Text = CellText(Option, Rect.width());
        // Mirrors the alignment for right-to-left layouts; whatever does not end up right-aligned
        // starts at the left.
        const Qt::Alignment Align = QStyle::visualAlignment(Option.direction, Option.displayAlignment);
        const qreal Width = Text.size().width();
        const qreal X = Align & Qt::AlignRight ? Rect.right() + 1 - Width : Rect.left();
        const qreal Y = Rect.top() + (Rect.height() - Option.fontMetrics.height()) / 2.0;
        const QPalette::ColorGroup Group = !Enabled                              ? QPalette::Disabled
                                           : Option.state & QStyle::State_Active ? QPalette::Active
                                                                                 : QPalette::Inactive;
        Painter->save();
        Painter->setFont(Option.font);
        Painter->setPen(Selected ? Option.palette.color(Group, QPalette::HighlightedText) : Color);
        Painter->drawStaticText(QPointF(X, Y), Text);
        Painter->restore();
    }
    if (Option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect Focus;
        Focus.QStyleOption::operator=(Option);
        // Some styles draw the focus frame only when this flag is set.
        Focus.state |= QStyle::State_KeyboardFocusChange;
        Focus.backgroundColor = Option.palette.color(Selected ? QPalette::Highlight : QPalette::Window);
        Style->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, Painter, Widget);
    }
}

void TFileListDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    if (!ReportStyle) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    // The option passed in is const, so a copy takes the index's text, icon and background.
    QStyleOptionViewItem Cell = Option;
    initStyleOption(&Cell, Index);
    PaintReportCell(Painter, Cell, TextColor(Index));
    if (!GridLines)
        return;
    Painter->save();
    Painter->setPen(QColor(192, 192, 192));
    // Only the right and bottom edges are drawn, so neighbouring cells share one line instead of
    // doubling it.
    Painter->drawLine(Option.rect.topRight(), Option.rect.bottomRight());
    Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
    Painter->restore();
}
