#pragma once

#include <QElapsedTimer>

#include <cstddef>
#include <utility>
#include <vector>

// Results a worker collects for one hand-over to the user-interface thread. A batch is due once
// it holds MaxCount items or its first item is MaxAgeMs old, so a large folder costs a few dozen
// hand-overs and a slow one still shows its first entries at once. Worker thread only.
template <typename T>
class THandOverBatch
{
public:
    static constexpr std::size_t MaxCount = 2000;
    static constexpr qint64 MaxAgeMs = 60;

    THandOverBatch() { FItems.reserve(MaxCount); }

    void Add(T &&Item)
    {
        if (FItems.empty())
            FAge.start();
        FItems.push_back(std::move(Item));
    }
    bool Empty() const { return FItems.empty(); }
    bool Due() const { return FItems.size() >= MaxCount || (!FItems.empty() && FAge.hasExpired(MaxAgeMs)); }
    // Hands the items out and starts an empty batch.
    std::vector<T> Take()
    {
        std::vector<T> Items;
        Items.reserve(MaxCount);
        Items.swap(FItems);
        return Items;
    }

private:
    std::vector<T> FItems;
    QElapsedTimer FAge;
};
