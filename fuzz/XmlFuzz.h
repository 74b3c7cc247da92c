#pragma once
// libxml2 as the harnesses use it to read an input apart from the reader
// they check: the document, its elements by name and their text.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

struct LiberarXmlDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, LiberarXmlDoc>;

// The text as a document, with no network access and no entity expanded;
// null when it does not read. libxml2's complaints are not printed.
inline XmlDoc LeXml(const std::string& texto) {
    return XmlDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// A string libxml2 handed over, freed ("" for none).
inline std::string Texto(xmlChar* t) {
    std::string r = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return r;
}

// The text of the node and of all it holds ("" for no node).
inline std::string Conteudo(xmlNodePtr no) { return Texto(no ? xmlNodeGetContent(no) : nullptr); }

// The first child element of the node with the name.
inline xmlNodePtr Filho(xmlNodePtr no, const char* nome) {
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, BAD_CAST nome)) return f;
    return nullptr;
}

// Whether the element is in the NF-e's namespace.
inline bool NoNamespaceNFe(xmlNodePtr no) {
    return no && no->ns && xmlStrEqual(no->ns->href, BAD_CAST "http://www.portalfiscal.inf.br/nfe");
}

// The elements of the name (local, any namespace) among the node, the
// siblings after it and everything they hold, in document order.
inline void Procura(xmlNodePtr no, const char* nome, std::vector<xmlNodePtr>& achados) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(no->name, BAD_CAST nome)) achados.push_back(no);
        Procura(no->children, nome, achados);
    }
}
