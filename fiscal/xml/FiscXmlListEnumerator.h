#pragma once
// A cursor over one of the object lists of the XML layer (children,
// attributes, namespace declarations). It starts before the first item.
#include <memory>
#include <vector>

template <class T>
class TFiscXmlListEnumerator {
public:
    explicit TFiscXmlListEnumerator(const std::vector<std::unique_ptr<T>>& items) : items_(items) {}
    // Advances; false past the last item.
    bool MoveNext() { return ++pos_ < static_cast<long>(items_.size()); }
    T* Current() const {
        return pos_ >= 0 && pos_ < static_cast<long>(items_.size()) ? items_[pos_].get() : nullptr;
    }
    void Reset() { pos_ = -1; }

private:
    const std::vector<std::unique_ptr<T>>& items_;
    long pos_ = -1;
};

class TFiscXmlNode;
class TFiscXmlAttribute;
class TFiscXmlNamespace;
using TFiscXMLNodeListEnumerator = TFiscXmlListEnumerator<TFiscXmlNode>;
using TFiscXMLAttributeListEnumerator = TFiscXmlListEnumerator<TFiscXmlAttribute>;
using TFiscXMLNamespaceListEnumerator = TFiscXmlListEnumerator<TFiscXmlNamespace>;
