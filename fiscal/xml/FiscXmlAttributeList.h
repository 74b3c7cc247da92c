#pragma once
// The attributes of a node, in document order.
#include <string>

#include "fiscal/xml/FiscXmlObjectList.h"

#include "fiscal/xml/FiscXmlAttribute.h"

class TFiscXMLAttributeList : public TFiscXmlObjectList<TFiscXmlAttribute> {
public:
    using TFiscXmlObjectList::TFiscXmlObjectList;
    using TFiscXmlObjectList::Items;
    // The attribute of that name, or nullptr.
    TFiscXmlAttribute* Items(const std::string& name) const;
};
