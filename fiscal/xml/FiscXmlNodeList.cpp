#include "fiscal/xml/FiscXmlNodeList.h"

#include "fiscal/xml/FiscXmlNode.h"

namespace {

template <class Match>
TFiscXmlNodeArray Filtrar(const TFiscXMLNodeList& lista, Match match, bool soPrimeiro) {
    TFiscXmlNodeArray r;
    for (const auto& item : lista) {
        if (item->NodeType() == ntElement && match(*item)) {
            r.push_back(item.get());
            if (soPrimeiro) break;
        }
    }
    return r;
}

TFiscXmlNode* Primeiro(const TFiscXmlNodeArray& a) { return a.empty() ? nullptr : a.front(); }

} // namespace

TFiscXmlNode* TFiscXMLNodeList::Find(const std::string& name) const {
    return Primeiro(Filtrar(*this, [&](const TFiscXmlNode& n) { return n.Name() == name; }, true));
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAll(const std::string& name) const {
    return Filtrar(*this, [&](const TFiscXmlNode& n) { return n.Name() == name; }, false);
}

TFiscXmlNode* TFiscXMLNodeList::FindAnyNs(const std::string& name) const {
    return Primeiro(Filtrar(*this, [&](const TFiscXmlNode& n) { return n.LocalName() == name; }, true));
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAllAnyNs(const std::string& name) const {
    return Filtrar(*this, [&](const TFiscXmlNode& n) { return n.LocalName() == name; }, false);
}
