#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

// The rows of the log list: an entry's first row carries the time and the entry's kind as image
// index; its wrapped continuation rows carry an empty time and image index -1.
// User-interface thread only.
class TLogRows : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { colTime, colLog, ColumnCount };
    static constexpr int KindRole = Qt::UserRole + 1;      // the entry's kind, for every row
    static constexpr int ImageIndexRole = Qt::UserRole + 2; // the row's own image index
    static constexpr int RowLimit = 100;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;

    // Adds one entry of one or more lines. When the list already holds more than RowLimit
    // rows, the entry that starts at row 1 goes first, with its continuation rows.
    void AddEntry(const QString &Time, int Kind, const QStringList &Lines);
    // Removes every row but the first.
    void Clear();
    // "<image index>:text" lines, each wrapped entry joined back into one line.
    QString SaveText() const;
    int EntryKind(int Row) const;

private:
    struct TRow {
        QString Time;
        int ImageIndex;
        QString Text;
    };
    std::vector<TRow> FRows;
};

// Splits Text into lines at runs of blanks; each word is followed by one blank, and words are
// added while the line stays narrower than MaxWidth. A word wider than that takes a line alone,
// or with BreakLongWords is cut into lines that fit: after its last "/" that fits (a long path
// breaks between its folders), else after its last character that fits.
QStringList WrapLogText(const QString &Text, int MaxWidth, const std::function<int(const QString &)> &TextWidth,
                        bool BreakLongWords = false);
