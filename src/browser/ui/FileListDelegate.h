#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QStaticText>
#include <QStyledItemDelegate>

class TFileList;

// Paints the rows of a file list: text colour by the entry's attributes, the sorted column's
// highlight in report style, and the entry's icon.
class TFileListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    TFileListDelegate(const TFileList *List, QObject *Parent);

    QColor SystemFileColor{192, 220, 192};
    QColor FolderFileColor{10, 36, 106};
    QColor HiddenFileColor{128, 128, 128};
    QColor DefaultFileColor{Qt::black};
    QColor SortHightlightColor{255, 255, 230};
    QColor RowColor{254, 254, 255};
    bool ReportStyle = true;
    bool GridLines = false; // cell borders in report style

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    // The width of a report column that shows Text whole in View's font.
    static int ColumnWidthFor(const QWidget *View, const QString &Text);

  protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

  private:
    static int TextMargin(const QWidget *Widget); // on either side of a cell's text
    QIcon IconOf(const QModelIndex &Index) const;
    QColor TextColor(const QModelIndex &Index) const; // by the entry's attributes
    void PaintReportCell(QPainter *Painter, QStyleOptionViewItem &Option, const QColor &Color) const;
    const QStaticText &CellText(const QStyleOptionViewItem &Option, int Width) const;

    const TFileList *FList;
    const QIcon FFolderIcon, FFileIcon;   // where the icon theme has none
    mutable QHash<QString, QIcon> FIcons; // by theme icon name
    // Laid-out cell texts by text and width, in FTextFont; a window shows a few hundred cells.
    mutable QHash<QPair<QString, int>, QStaticText> FTexts;
    mutable QFont FTextFont;
};
