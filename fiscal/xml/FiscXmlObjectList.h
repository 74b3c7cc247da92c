#pragma once
// What the three object lists of a node share: owned items in document order,
// indexed access, removal (which frees the item and its libxml2 part) and
// enumeration.
#include <algorithm>
#include <memory>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/FiscXmlListEnumerator.h"

class TFiscXmlNode;

template <class T>
class TFiscXmlObjectList {
public:
    explicit TFiscXmlObjectList(TFiscXmlNode* parent) : FParent(parent) {}
    TFiscXmlObjectList(const TFiscXmlObjectList&) = delete;
    TFiscXmlObjectList& operator=(const TFiscXmlObjectList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside 0..Count-1.
    T* Items(int index) const {
        if (index < 0 || index >= Count()) throw EListError("Índice fora da lista (" + std::to_string(index) + ")");
        return FItems[index].get();
    }
    // Takes the item out and frees it; the others keep their order.
    void Remove(T* item) {
        auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
        if (it == FItems.end()) throw EFiscXmlException("Item não se encontra na lista.");
        FItems.erase(it);
    }
    std::unique_ptr<TFiscXmlListEnumerator<T>> GetEnumerator() const {
        return std::make_unique<TFiscXmlListEnumerator<T>>(FItems);
    }
    TFiscXmlNode* Parent() const { return FParent; }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Used by the node that owns the list.
    T* Adicionar(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    const std::vector<std::unique_ptr<T>>& Itens() const { return FItems; }
    // Empties the list without touching libxml2 (the subtree is freed as a whole).
    void Desligar() {
        for (auto& item : FItems) item->Desligar();
        FItems.clear();
    }

protected:
    TFiscXmlNode* FParent;
    std::vector<std::unique_ptr<T>> FItems;
};
