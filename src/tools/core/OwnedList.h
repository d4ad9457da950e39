#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

// An ordered list that owns its objects, as the tool tree keeps its folders and tools. Copying
// copies every object (deep, through T's own copy); indices out of range give nullptr or are
// ignored.
template <typename T> class TOwnedList
{
  public:
    TOwnedList() = default;
    TOwnedList(const TOwnedList &Other)
    {
        FItems.reserve(Other.FItems.size());
        for (const auto &Item : Other.FItems)
            FItems.push_back(std::make_unique<T>(*Item));
    }
    TOwnedList(TOwnedList &&) noexcept = default;
    TOwnedList &operator=(const TOwnedList &Other)
    {
        TOwnedList Copy(Other); // Other may live inside one of our own objects
        FItems = std::move(Copy.FItems);
        return *this;
    }
    TOwnedList &operator=(TOwnedList &&) noexcept = default;

    // A new empty object at the end.
    T *Add()
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    int Count() const { return int(FItems.size()); }
    T *At(int Index) const { return InRange(Index) ? FItems[size_t(Index)].get() : nullptr; }
    int IndexOf(const T *Item) const
    {
        for (size_t I = 0; I < FItems.size(); ++I)
            if (FItems[I].get() == Item)
                return int(I);
        return -1;
    }
    // Frees the object.
    void Delete(int Index)
    {
        if (InRange(Index))
            FItems.erase(FItems.begin() + Index);
    }
    void Delete(const T *Item) { Delete(IndexOf(Item)); }
    // Ignored when either index is out of range.
    void Move(int From, int To)
    {
        if (!InRange(From) || !InRange(To) || From == To)
            return;
        std::unique_ptr<T> Item = std::move(FItems[size_t(From)]);
        FItems.erase(FItems.begin() + From);
        FItems.insert(FItems.begin() + To, std::move(Item));
    }
    void Move(const T *Item, int Offset)
    {
        const int From = IndexOf(Item);
        if (From >= 0)
            Move(From, From + Offset);
    }
    void Clear() { FItems.clear(); }

    bool operator==(const TOwnedList &Other) const
    {
        if (FItems.size() != Other.FItems.size())
            return false;
        for (size_t I = 0; I < FItems.size(); ++I)
            if (!(*FItems[I] == *Other.FItems[I]))
                return false;
        return true;
    }

  private:
    bool InRange(int Index) const { return Index >= 0 && size_t(Index) < FItems.size(); }

    std::vector<std::unique_ptr<T>> FItems;
};
