/*
 * Keeps the log list as flat rows, where a row with image index -1 belongs to the nearest row
 * above it that has a kind. AddEntry writes that grouping, and EntryKind and SaveText read it
 * back. WrapLogText does not touch the model; it produces the lines that AddEntry takes.
 */
#include "LogRows.h"

int TLogRows::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TLogRows::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TLogRows::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TRow &Row = FRows[static_cast<size_t>(Index.row())];
    switch (Role) {
    case Qt::DisplayRole:
        return Index.column() == colTime ? Row.Time : Row.Text;
    case KindRole:
        return EntryKind(Index.row());
    case ImageIndexRole:
        return Row.ImageIndex;
    default:
        return {};
    }
}

int TLogRows::EntryKind(int Row) const
{
    // Climbs from a continuation row to its entry's first row. Row must lie within the list,
    // except that row 0 of an empty list gives 0.
    while (Row > 0 && FRows[static_cast<size_t>(Row)].ImageIndex < 0)
        --Row;
    return Row < rowCount() ? FRows[static_cast<size_t>(Row)].ImageIndex : 0;
}

void TLogRows::AddEntry(const QString &Time, int Kind, const QStringList &Lines)
{
    // Checked before the new rows are added, and one entry goes per call, so the list can exceed
    // the limit: 100 rows plus an entry of 3 lines makes 103.
    if (rowCount() > RowLimit) {
        // When row 1 continues the first entry, First moves back to 0 and that whole entry goes,
        // so that no continuation row loses its start.
        int First = 1;
        while (First > 0 && FRows[static_cast<size_t>(First)].ImageIndex < 0)
            --First;
        int Last = First + 1;
        while (Last < rowCount() && FRows[static_cast<size_t>(Last)].ImageIndex < 0)
            ++Last;
        // The model call takes the last row inclusively, erase takes the end exclusively.
        beginRemoveRows({}, First, Last - 1);
        FRows.erase(FRows.begin() + First, FRows.begin() + Last);
        endRemoveRows();
    }
    // An entry without lines still gets one empty row; otherwise the insert range would end before
    // it starts.
    const QStringList Rows = Lines.isEmpty() ? QStringList{QString()} : Lines;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(Rows.size()) - 1);
    for (qsizetype I = 0; I < Rows.size(); ++I)
        FRows.push_back(I == 0 ? TRow{Time, Kind, Rows[I]} : TRow{QString(), -1, Rows[I]});
    endInsertRows();
}

void TLogRows::Clear()
{
    // Without this check an empty list would gain a row from resize(1), and a single row would
    // give an inverted remove range.
    if (rowCount() <= 1)
        return;
    beginRemoveRows({}, 1, rowCount() - 1);
    FRows.resize(1);
    endRemoveRows();
}

QString TLogRows::SaveText() const
{
    QStringList Lines;
    for (const TRow &Row : FRows)
        Lines << QLatin1Char('<') + QString::number(Row.ImageIndex) + QLatin1String(">:") + Row.Text;
    // "<0>:Using ZIP " followed by "<-1>:engine " becomes "<0>:Using ZIP engine "; the blank that
    // WrapLogText leaves at each line's end keeps the words apart.
    return Lines.join(QLatin1Char('\n')).remove(QStringLiteral("\n<-1>:"));
}

namespace {

// The longest start of Word that fits MaxWidth with its blank: up to its last "/" that fits, else
// as many characters as fit, at least one.
qsizetype FittingPart(const QString &Word, int MaxWidth, const std::function<int(const QString &)> &TextWidth)
{
    // Starting at 1 guarantees progress for the caller's loop even when not one character fits.
    qsizetype Fits = 1;
    while (Fits < Word.size() && TextWidth(Word.left(Fits + 1) + QLatin1Char(' ')) < MaxWidth)
        ++Fits;
    // If 8 characters of "/data/logs" fit, the last slash among them is at 5 and the part is
    // "/data/".
    const qsizetype Slash = Word.lastIndexOf(QLatin1Char('/'), Fits - 1);
    return Slash >= 0 && Slash + 1 < Fits ? Slash + 1 : Fits;
}

} // namespace

QStringList WrapLogText(const QString &Text, int MaxWidth, const std::function<int(const QString &)> &TextWidth,
                        bool BreakLongWords)
{
    const QStringList Words = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!TextWidth || Words.isEmpty())
        return {Words.isEmpty() ? QString() : Words.join(QLatin1Char(' ')) + QLatin1Char(' ')};
    QStringList Lines;
    QString Line;
    for (QString Word : Words) {
        const QString Candidate = Line + Word + QLatin1Char(' ');
        // An empty line takes the word whatever its width, so no empty line is ever put out before
        // a wide word.
        if (Line.isEmpty() || TextWidth(Candidate) < MaxWidth) {
            Line = Candidate;
        } else {
            Lines << Line;
            Line = Word + QLatin1Char(' ');
        }
        // Cuts only a line that holds nothing but this word. The rest of the word stays in Line,
        // so the next words can still join it.
        while (BreakLongWords && Line.size() > 2 && TextWidth(Line) >= MaxWidth && Line == Word + QLatin1Char(' ')) {
            const qsizetype Part = FittingPart(Word, MaxWidth, TextWidth);
            if (Part >= Word.size())
                break;
            Lines << Word.left(Part) + QLatin1Char(' ');
            Word = Word.mid(Part);
            Line = Word + QLatin1Char(' ');
        }
    }
    Lines << Line;
    return Lines;
}
