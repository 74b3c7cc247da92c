#pragma once
// Building blocks of the fiscal records: the owning object list every list of
// the document and event models is made of, and the deep copy shared by all
// plain records.
//
// Items live on the heap, one allocation each, so a reference returned by New
// stays valid while more items are added. Copying a list copies every item;
// no item is ever shared between two lists.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"

// A plain record whose Assign makes it an independent deep copy of another:
// every field, every owned group and every owned list (lists copy item by item).
// Every record declares its own defaulted operator==, so two records are equal
// when all their fields, groups and lists are; comparing a record that forgot
// it does not compile.
template <class T>
class TFiscRecord {
public:
    void Assign(const T& Source) { static_cast<T&>(*this) = Source; }

    friend bool operator==(const TFiscRecord&, const TFiscRecord&) {
        static_assert(requires { &T::operator==; }, "the record must declare its own operator==");
        return true;
    }
};

template <class T>
class TFiscObjectList {
    using Storage = std::vector<std::unique_ptr<T>>;

    // Walks the items as T& rather than as their owning pointers.
    template <class Base, class Ref>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<Ref>*;
        using reference = Ref;

        Iterator() = default;
        explicit Iterator(Base it) : FIt(it) {}
        Ref operator*() const { return **FIt; }
        pointer operator->() const { return FIt->get(); }
        Iterator& operator++() { ++FIt; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++FIt; return old; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.FIt == b.FIt; }

    private:
        Base FIt{};
    };

public:
    using iterator = Iterator<typename Storage::iterator, T&>;
    using const_iterator = Iterator<typename Storage::const_iterator, const T&>;

    TFiscObjectList() = default;
    TFiscObjectList(const TFiscObjectList& Source) { Assign(Source); }
    TFiscObjectList& operator=(const TFiscObjectList& Source) {
        Assign(Source);
        return *this;
    }
    TFiscObjectList(TFiscObjectList&&) noexcept = default;
    TFiscObjectList& operator=(TFiscObjectList&&) noexcept = default;

    // A new item with its defaults, appended at the end.
    T& New() {
        FItems.push_back(std::make_unique<T>());
        return *FItems.back();
    }
    T& Add() { return New(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }

    // Zero-based; an index outside 0..Count-1 raises EListError.
    T& Items(int Index) { return *FItems[Checked(Index)]; }
    const T& Items(int Index) const { return *FItems[Checked(Index)]; }
    T& operator[](int Index) { return Items(Index); }
    const T& operator[](int Index) const { return Items(Index); }

    // Frees the item; the ones after it move up by one.
    void Delete(int Index) { FItems.erase(FItems.begin() + Checked(Index)); }
    // Frees every item.
    void Clear() { FItems.clear(); }

    // Replaces the content by copies of the source's items, in order. The copy
    // is built aside first, so a failure leaves the list as it was.
    void Assign(const TFiscObjectList& Source) {
        if (&Source == this)
            return;
        Storage copia;
        copia.reserve(Source.FItems.size());
        for (const auto& item : Source.FItems)
            copia.push_back(std::make_unique<T>(*item));
        FItems.swap(copia);
    }

    // Same items in the same order. A list that adds fields of its own
    // declares its own operator== over them and this one.
    friend bool operator==(const TFiscObjectList& a, const TFiscObjectList& b) {
        return std::equal(a.FItems.begin(), a.FItems.end(), b.FItems.begin(), b.FItems.end(),
                          [](const auto& x, const auto& y) { return *x == *y; });
    }

    iterator begin() { return iterator(FItems.begin()); }
    iterator end() { return iterator(FItems.end()); }
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

private:
    std::size_t Checked(int Index) const {
        if (Index < 0 || Index >= Count())
            throw EListError("Índice fora da lista (" + std::to_string(Index) + "); a lista tem " +
                             std::to_string(Count()) + " itens");
        return static_cast<std::size_t>(Index);
    }

    Storage FItems;
};
