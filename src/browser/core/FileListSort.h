#pragma once

#include "FileEntryData.h"
#include "core/WorkerThread.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QString>

#include <functional>
#include <limits>
#include <vector>

// What a sort needs of every item, copied from the list so that the order can be worked out on
// any thread. Only the vectors the sort type uses are filled, all indexed by item.
struct TSortInput {
    TFileSortType SortType = fsFileName;
    std::vector<char> IsFolder;
    std::vector<QCollatorSortKey> Keys; // the names' collation keys: fsFileName, and equal items
    std::vector<QString> Texts;         // fsFileTypeName, fsFileAttr: collated where sorted
    std::vector<qint64> Numbers;        // counts and sizes, larger first
    std::vector<QDateTime> Dates;       // the date sorts: newest first, a missing one last;
                                        // converted where sorted (costly for local times)
    std::vector<char> Removed;          // items a refresh deleted: they get no row
};

// The rows of a list in a given order: the items row by row, those Removed marks left out, and the
// row of each item (-1 for those).
struct TRowLayout {
    std::vector<int> Rows;
    std::vector<int> RowOf;
};
// Safe on any thread.
TRowLayout RowLayout(const std::vector<int> &Order, const std::vector<char> &Removed);

// A missing date among the dates as numbers: it goes after every real one.
constexpr qint64 NoDate = std::numeric_limits<qint64>::min();

// The collation names and texts sort by: the user's, or English where the user's is the C
// locale, whose plain code-point order would put "B.txt" before "apple".
QCollator ListCollator();

// The items in sorted order (item indexes): folders first, then by the sort type's value, equal
// values by name (Keys), so that rows keep their places when a folder is read again; only
// without Keys do ties keep the items' given order. Safe on any thread.
std::vector<int> SortOrder(const TSortInput &Input);

// Works out the sorted rows of a large list away from the user-interface thread, which then only
// puts them in place. OnSorted runs on the user-interface thread, never after a Detach().
class TSortThread : public TWorkerThread
{
    Q_OBJECT
public:
    TSortThread(TSortInput Input, QObject *Owner);
    std::function<void(TRowLayout &&Layout)> OnSorted;

protected:
    void Execute() override;

private:
    TSortInput FInput; // set at construction; the worker reads it, then frees it itself
};
