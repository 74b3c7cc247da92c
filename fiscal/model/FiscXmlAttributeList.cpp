/*
 * Looks up an attribute by exact name with a linear scan, giving the first match or null.
 */
#include "fiscal/model/FiscXmlAttributeList.h"

#include "fiscal/model/FiscXmlAttribute.h"

TFiscXmlAttribute* TFiscXMLAttributeList::Items(const std::string& name) const {
    for (const auto& item : FItems)
        if (item->Name() == name) return item.get();
    return nullptr;
}
