#pragma once
// The namespace declarations of a node.
#include <string>

#include "fiscal/xml/FiscXmlObjectList.h"

#include "fiscal/xml/FiscXmlNamespace.h"

class TFiscXMLNamespaceList : public TFiscXmlObjectList<TFiscXmlNamespace> {
public:
    using TFiscXmlObjectList::TFiscXmlObjectList;
    // Declares the namespace on the node and puts the node itself in it.
    TFiscXmlNamespace* Add(const std::string& uri, const std::string& prefix = "");
};
