/*
 * Wraps one namespace declaration on an element's nsDef chain. The setters swap the prefix or URI
 * string in place, freeing the old one. Destruction unlinks the declaration from the chain,
 * rebinds each node and attribute of the subtree that used it, and only then frees it. After
 * Desligar, destruction does nothing.
 */
#include "fiscal/xml/FiscXmlNamespace.h"

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "platform/Utf8.h"

namespace {

xmlChar* Dup(const std::string& s) {
    // An empty text gives a null pointer, which for a prefix means the default namespace.
    return s.empty() ? nullptr : xmlStrdup(reinterpret_cast<const xmlChar*>(s.c_str()));
}

// Nodes of the subtree that used the removed declaration take the one now in
// scope for the same prefix (or none), so no node points at freed memory.
void Religar(xmlNodePtr n, xmlNsPtr velho) {
    if (n->type != XML_ELEMENT_NODE) return;
    // The declaration is already off the chain, so this lookup finds an outer declaration of the
    // same prefix, or null.
    if (n->ns == velho) n->ns = xmlSearchNs(n->doc, n, velho->prefix);
    for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (a->ns == velho) a->ns = xmlSearchNs(n->doc, n, velho->prefix);
    for (xmlNodePtr c = n->children; c; c = c->next) Religar(c, velho);
}

} // namespace

TFiscXmlNamespace::TFiscXmlNamespace(TFiscXmlNode* parent, xmlNsPtr ns) : FParentNode(parent), xmlNsInternal(ns) {
    if (!parent) throw EFiscXmlException("XmlNode não pode ser nulo.");
}

TFiscXmlNamespace::~TFiscXmlNamespace() {
    if (!xmlNsInternal) return;
    xmlNodePtr node = FParentNode->XmlNode();
    // Walking pointers to the links lets the first declaration be unlinked the same way as the
    // later ones.
    for (xmlNsPtr* p = &node->nsDef; *p; p = &(*p)->next) {
        if (*p == xmlNsInternal) {
            *p = xmlNsInternal->next;
            break;
        }
    }
    xmlNsInternal->next = nullptr;
    Religar(node, xmlNsInternal);
    // Freed last, because Religar still reads its prefix.
    xmlFreeNs(xmlNsInternal);
}

std::string TFiscXmlNamespace::Prefixo() const {
    return xmlNsInternal && xmlNsInternal->prefix ? reinterpret_cast<const char*>(xmlNsInternal->prefix) : "";
}

void TFiscXmlNamespace::SetPrefixo(const std::string& prefixo) {
    xmlFree(const_cast<xmlChar*>(xmlNsInternal->prefix));
    xmlNsInternal->prefix = Dup(fiscstr::Trim(utf8::FromWin1252(prefixo)));
}

std::string TFiscXmlNamespace::Content() const {
    return xmlNsInternal && xmlNsInternal->href ? reinterpret_cast<const char*>(xmlNsInternal->href) : "";
}

void TFiscXmlNamespace::SetContent(const std::string& uri) {
    // The check trims, so a blank URI raises, but the URI is stored untrimmed, unlike the prefix.
    if (fiscstr::Trim(uri).empty()) throw EFiscXmlException("Erro Namespace não pode ser vazio ou nulo");
    xmlFree(const_cast<xmlChar*>(xmlNsInternal->href));
    xmlNsInternal->href = Dup(utf8::FromWin1252(uri));
}
