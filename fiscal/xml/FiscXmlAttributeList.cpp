/*
 * Finds an attribute by exact name with a linear scan, returning the first match.
 */
#include "fiscal/xml/FiscXmlAttributeList.h"

#include "fiscal/xml/FiscXmlAttribute.h"

TFiscXmlAttribute* TFiscXMLAttributeList::Items(const std::string& name) const {
    for (const auto& item : FItems)
        if (item->Name() == name) return item.get();
    return nullptr;
}
