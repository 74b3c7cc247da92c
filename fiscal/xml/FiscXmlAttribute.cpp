/*
 * Wraps one libxml2 attribute for the TFiscXmlNode that owns it, converting names and values from
 * Windows-1252 to UTF-8 on the way in. Destroying the object removes the attribute from its
 * element.
 */
#include "fiscal/xml/FiscXmlAttribute.h"

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/FiscXmlChar.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "platform/Utf8.h"

TFiscXmlAttribute::TFiscXmlAttribute(TFiscXmlNode* parent, xmlAttrPtr attr)
    : FParentNode(parent), xmlAttInternal(attr) {
    if (!parent) throw EFiscXmlException("XmlNode não pode ser nulo.");
}

TFiscXmlAttribute::~TFiscXmlAttribute() {
    // This is skipped after Desligar, when the element is freed as a whole and takes its
    // attributes with it.
    if (xmlAttInternal) xmlRemoveProp(xmlAttInternal);
}

std::string TFiscXmlAttribute::Name() const {
    return xmlAttInternal ? reinterpret_cast<const char*>(xmlAttInternal->name) : std::string();
}

void TFiscXmlAttribute::SetName(const std::string& name) {
    if (name.empty()) throw EFiscXmlException("O nome do atributo não pode ser vazio.");
    xmlNodeSetName(reinterpret_cast<xmlNodePtr>(xmlAttInternal), X(utf8::FromWin1252(name)));
}

std::string TFiscXmlAttribute::Content() const {
    if (!xmlAttInternal) return {};
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(xmlAttInternal));
    std::string r = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return utf8::FromWin1252(r);
}

void TFiscXmlAttribute::SetContent(const std::string& value) {
    // Passing the attribute's own namespace and name makes libxml2 update this same attribute on
    // the element instead of adding another one.
    xmlSetNsProp(FParentNode->XmlNode(), xmlAttInternal->ns, xmlAttInternal->name, X(utf8::FromWin1252(value)));
}
