#pragma once
// The child nodes of a node, in document order.
#include <string>
#include <vector>

#include "fiscal/xml/FiscXmlObjectList.h"

class TFiscXmlNode;
using TFiscXmlNodeArray = std::vector<TFiscXmlNode*>;

class TFiscXMLNodeList : public TFiscXmlObjectList<TFiscXmlNode> {
public:
    using TFiscXmlObjectList::TFiscXmlObjectList;

    // The first child element whose name equals `name` exactly (a prefix
    // given at creation included), or nullptr.
    TFiscXmlNode* Find(const std::string& name) const;
    TFiscXmlNodeArray FindAll(const std::string& name) const;
    // The same by local name (the part after the colon), whatever the prefix.
    TFiscXmlNode* FindAnyNs(const std::string& name) const;
    TFiscXmlNodeArray FindAllAnyNs(const std::string& name) const;
};
