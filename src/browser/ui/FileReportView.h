#pragma once

#include <QTreeView>

// The report view of a file list: a flat list whose rows all have one height.
class TFileReportView : public QTreeView
{
  public:
    explicit TFileReportView(QWidget *Parent)
        : QTreeView(Parent)
    {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
    }

  protected:
    // Only the rows on screen are passed on. Qt measures every row of a changed range (and the
    // tree view refreshes its row heights and child marks for each, which cannot change in a flat
    // list of uniform rows), and the icon updates of a huge folder span most of its rows.
    void dataChanged(const QModelIndex &TopLeft, const QModelIndex &BottomRight, const QList<int> &Roles) override
    {
        const QModelIndex Top = indexAt(QPoint(0, 0));
        if (!Top.isValid())
            return; // no row on screen
        const QModelIndex Bottom = indexAt(QPoint(0, viewport()->height() - 1));
        const int First = std::max(TopLeft.row(), Top.row());
        const int Last = std::min(BottomRight.row(), Bottom.isValid() ? Bottom.row() : model()->rowCount() - 1);
        if (First <= Last)
            QAbstractItemView::dataChanged(TopLeft.siblingAtRow(First), BottomRight.siblingAtRow(Last), Roles);
    }
};
