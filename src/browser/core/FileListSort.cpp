/*
 * Turns per-item sort values into an order of item indexes, and that order into rows. SortOrder
 * prepares its keys and date numbers first, then sorts plain indexes, so the input vectors are
 * never rearranged. RowLayout walks the finished order and skips removed items. TSortThread chains
 * the two on its worker and passes the result on through Synchronize.
 */
#include "FileListSort.h"

#include <algorithm>
#include <numeric>

namespace {

// Comparing rather than subtracting cannot overflow, which matters because NoDate is the smallest
// qint64.
int CompareDescending(qint64 A, qint64 B)
{
    return A == B ? 0 : (A > B ? -1 : 1);
}

} // namespace

QCollator ListCollator()
{
    const QLocale Collation = QLocale().collation();
    return QCollator(Collation.language() == QLocale::C ? QLocale(QLocale::English) : Collation);
}

std::vector<int> SortOrder(const TSortInput &Input)
{
    // IsFolder gives the item count, so it must be filled for every sort type.
    const size_t Count = Input.IsFolder.size();
    std::vector<QCollatorSortKey> TextKeys;
    if (!Input.Texts.empty()) {
        QCollator Collator = ListCollator(); // one per call: a collator is not shared between threads
        TextKeys.reserve(Count);
        for (const QString &Text : Input.Texts)
            TextKeys.push_back(Collator.sortKey(Text));
    }
    const std::vector<QCollatorSortKey> &Keys = TextKeys.empty() ? Input.Keys : TextKeys;
    // Converted once per item, not twice per comparison.
    std::vector<qint64> DateNumbers;
    DateNumbers.reserve(Input.Dates.size());
    for (const QDateTime &Date : Input.Dates)
        DateNumbers.push_back(Date.isValid() ? Date.toMSecsSinceEpoch() : NoDate);
    const std::vector<qint64> &Numbers = Input.Dates.empty() ? Input.Numbers : DateNumbers;
    auto Compare = [&](size_t A, size_t B) -> int {
        switch (Input.SortType) {
        case fsSubFolderCount:
        case fsSubFileCount:
        case fsFileSize:
        case fsFileDate:
        case fsFileCreated:
        case fsFileAccessed: return CompareDescending(Numbers[A], Numbers[B]);
        default: return Keys[A].compare(Keys[B]);
        }
    };
    // Equal values go by name, unless the names are what was compared.
    const bool TiesByName = Input.SortType != fsFileName && Input.Keys.size() == Count;
    std::vector<int> Order(Count);
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
        const size_t X = size_t(A), Y = size_t(B);
        // Decided before any value is compared, so the descending sorts keep folders on top too.
        if (Input.IsFolder[X] != Input.IsFolder[Y])
            return Input.IsFolder[X] > Input.IsFolder[Y];
        // Two files of 500 bytes give 0 here and are then ordered by their name keys.
        const int Result = Compare(X, Y);
        if (Result == 0 && TiesByName)
            return Input.Keys[X].compare(Input.Keys[Y]) < 0;
        return Result < 0;
    });
    return Order;
}

TRowLayout RowLayout(const std::vector<int> &Order, const std::vector<char> &Removed)
{
    TRowLayout Layout;
    Layout.Rows.reserve(Order.size());
    Layout.RowOf.assign(Order.size(), -1);
    // Order {2, 0, 1} with item 0 removed gives Rows {2, 1} and RowOf {-1, 1, 0}. Removed may be
    // shorter than Order or empty: items beyond its end count as present.
    for (int Index : Order)
        if (size_t(Index) >= Removed.size() || !Removed[size_t(Index)]) {
            Layout.RowOf[size_t(Index)] = int(Layout.Rows.size());
            Layout.Rows.push_back(Index);
        }
    return Layout;
}

TSortThread::TSortThread(TSortInput Input, QObject *Owner)
    : TWorkerThread(Owner)
    , FInput(std::move(Input))
{
}

void TSortThread::Execute()
{
    TRowLayout Layout = RowLayout(SortOrder(FInput), FInput.Removed);
    FInput = {}; // here: freeing a million keys would stall the window
    // Layout is captured by reference, so it has to outlive the call.
    if (!Terminated())
        Synchronize([&] {
            if (OnSorted)
                OnSorted(std::move(Layout));
        });
}
