/*
 * Declares the namespace through the node's SetNamespace, whose list owns the new wrapper, then
 * moves the node itself into that namespace.
 */
#include "fiscal/xml/FiscXmlNamespaceList.h"

#include "fiscal/xml/FiscXmlNamespace.h"
#include "fiscal/xml/FiscXmlNode.h"

TFiscXmlNamespace* TFiscXMLNamespaceList::Add(const std::string& uri, const std::string& prefix) {
    TFiscXmlNamespace* ns = FParent->SetNamespace(uri, prefix);
    xmlSetNs(FParent->XmlNode(), ns->XmlNs());
    return ns;
}
