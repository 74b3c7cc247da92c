/*
 * Looks up a node's child elements by name, either by the name libxml2 stores (prefix included) or
 * by the part after the first colon. Find and FindAnyNs answer the first match; FindAll and
 * FindAllAnyNs answer every match, in list order.
 */
#include "fiscal/xml/FiscXmlNodeList.h"

#include <cstring>

#include "fiscal/xml/FiscXmlNode.h"

namespace {

// The element's name as libxml2 holds it (a prefix given at creation included).
const char* NomeBruto(const TFiscXmlNode& n) {
    // Only named element nodes can match, so text, comment and other non-element children are
    // skipped by every lookup.
    xmlNodePtr x = n.XmlNode();
    return x && x->type == XML_ELEMENT_NODE && x->name ? reinterpret_cast<const char*>(x->name) : nullptr;
}

bool MesmoNome(const TFiscXmlNode& n, const std::string& name) {
    const char* bruto = NomeBruto(n);
    return bruto && std::strcmp(bruto, name.c_str()) == 0;
}

bool MesmoNomeLocal(const TFiscXmlNode& n, const std::string& name) {
    const char* bruto = NomeBruto(n);
    if (!bruto) return false;
    // strchr finds the first colon, so for "ns:tag" only "tag" is compared; a name without a colon
    // is compared whole.
    const char* doisPontos = std::strchr(bruto, ':');
    return std::strcmp(doisPontos ? doisPontos + 1 : bruto, name.c_str()) == 0;
}

// Lookups are made for every field a reader knows: no allocation, no copy of names.
template <class Match>
TFiscXmlNode* Primeiro(const TFiscXMLNodeList& lista, Match match) {
    // Returns at the first match, so with a duplicated name the earliest child in document order
    // wins.
    for (const auto& item : lista)
        if (match(*item)) return item.get();
    return nullptr;
}

template <class Match>
TFiscXmlNodeArray Todos(const TFiscXMLNodeList& lista, Match match) {
    TFiscXmlNodeArray r;
    for (const auto& item : lista)
        if (match(*item)) r.push_back(item.get());
    return r;
}

} // namespace

TFiscXmlNode* TFiscXMLNodeList::Find(const std::string& name) const {
    return Primeiro(*this, [&](const TFiscXmlNode& n) { return MesmoNome(n, name); });
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAll(const std::string& name) const {
    return Todos(*this, [&](const TFiscXmlNode& n) { return MesmoNome(n, name); });
}

TFiscXmlNode* TFiscXMLNodeList::FindAnyNs(const std::string& name) const {
    return Primeiro(*this, [&](const TFiscXmlNode& n) { return MesmoNomeLocal(n, name); });
}

TFiscXmlNodeArray TFiscXMLNodeList::FindAllAnyNs(const std::string& name) const {
    return Todos(*this, [&](const TFiscXmlNode& n) { return MesmoNomeLocal(n, name); });
}
