/*
 * Adding a namespace declares it on the parent node and also makes it that node's own namespace.
 */
#include "fiscal/model/FiscXmlNamespaceList.h"

#include "fiscal/model/FiscXmlNamespace.h"
#include "fiscal/model/FiscXmlNode.h"

TFiscXmlNamespace* TFiscXMLNamespaceList::Add(const std::string& uri, const std::string& prefix) {
    TFiscXmlNamespace* ns = FParent->SetNamespace(uri, prefix);
    xmlSetNs(FParent->XmlNode(), ns->XmlNs());
    return ns;
}
