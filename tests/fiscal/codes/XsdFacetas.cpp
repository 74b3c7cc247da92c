/*
 * Loads XSD files with libxml2 and answers, for an XPath over their declarations, which
 * enumeration and pattern facets restrict the value. Restricoes evaluates the XPath in every
 * loaded document and resolves each hit's simple type, inline or named in any document. It then
 * collects that type's facets, on which Aceita and Enumeracoes are built. libxml objects sit in
 * unique_ptr with matching deleters, so they are freed even when a query throws.
 */
#include "XsdFacetas.h"

#include <algorithm>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlregexp.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace {

// Every XPath context binds "xs" to this namespace, so queries work whatever prefix the schema
// files use.
const xmlChar* kNsXs = BAD_CAST "http://www.w3.org/2001/XMLSchema";

struct TLiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TLiberaContexto {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct TLiberaResultado {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct TLiberaRegex {
    void operator()(xmlRegexp* r) const { xmlRegFreeRegexp(r); }
};

std::string Atributo(xmlNode* no, const char* nome) {
    // xmlGetProp returns an allocated copy, which is freed once it has been copied into the
    // string. An absent attribute yields the empty string.
    xmlChar* v = xmlGetProp(no, BAD_CAST nome);
    std::string r = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return r;
}

// Nodes selected by an XPath in one document.
std::vector<xmlNode*> Selecionar(xmlDoc* doc, const std::string& xpath) {
    // A fresh context per query. The returned node pointers point into doc's tree, so they outlive
    // the context and result objects as long as doc lives.
    std::unique_ptr<xmlXPathContext, TLiberaContexto> ctx(xmlXPathNewContext(doc));
    xmlXPathRegisterNs(ctx.get(), BAD_CAST "xs", kNsXs);
    std::unique_ptr<xmlXPathObject, TLiberaResultado> r(
        xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx.get()));
    // Only a failed evaluation, such as bad syntax, throws. An expression that matches nothing
    // returns an empty vector.
    if (!r)
        throw std::runtime_error("XPath inválido: " + xpath);
    std::vector<xmlNode*> nos;
    if (r->nodesetval) {
        for (int i = 0; i < r->nodesetval->nodeNr; ++i)
            nos.push_back(r->nodesetval->nodeTab[i]);
    }
    return nos;
}

xmlNode* FilhoXs(xmlNode* no, const char* nome) {
    // Matches direct element children by local name only. Because the namespace is not compared,
    // "restriction" finds xs:restriction under any prefix.
    for (xmlNode* f = no->children; f; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, BAD_CAST nome))
            return f;
    }
    return nullptr;
}

bool CasaPadrao(const std::string& padrao, const std::string& codigo) {
    // xmlRegexp compiles XML Schema regular expressions, which are anchored: the whole code must
    // match, so "[0-9]{2}" accepts "07" but not "071". The pattern is recompiled on every call.
    std::unique_ptr<xmlRegexp, TLiberaRegex> re(xmlRegexpCompile(BAD_CAST padrao.c_str()));
    if (!re)
        throw std::runtime_error("Padrão inválido: " + padrao);
    // Only a result of 1 counts as a match. Both no match and an execution error return false.
    return xmlRegexpExec(re.get(), BAD_CAST codigo.c_str()) == 1;
}

} // namespace

struct TXsdFacetas::TDados {
    std::vector<std::unique_ptr<xmlDoc, TLiberaDoc>> docs;

    // The simple type of a declaration: its own, or the named one it refers to.
    xmlNode* TipoSimples(xmlNode* declaracao) const {
        // No type attribute means the simple type is declared inline.
        std::string tipo = Atributo(declaracao, "type");
        if (tipo.empty())
            return FilhoXs(declaracao, "simpleType");
        // Drops a namespace prefix, so "xs:token" becomes "token". Without a colon, find gives
        // npos, and npos + 1 is 0, which keeps the whole name.
        tipo = tipo.substr(tipo.find(':') + 1);
        // The first document in load order that defines the name wins.
        for (const auto& doc : docs) {
            const auto nos = Selecionar(doc.get(), "//xs:simpleType[@name='" + tipo + "']");
            if (!nos.empty())
                return nos.front();
        }
        return nullptr;
    }
};

TXsdFacetas::TXsdFacetas(const std::vector<std::string>& arquivos) : d_(std::make_unique<TDados>()) {
    for (const auto& arquivo : arquivos) {
        const std::string caminho = Pasta() + "/" + arquivo;
        // XML_PARSE_NONET blocks network fetches while parsing. The first file that fails aborts
        // construction, and the documents already loaded are freed with d_.
        xmlDoc* doc = xmlReadFile(caminho.c_str(), nullptr, XML_PARSE_NONET);
        if (!doc)
            throw std::runtime_error("XSD ilegível: " + caminho);
        d_->docs.emplace_back(doc);
    }
}

// Defaulted here, where TDados is complete, as unique_ptr to it requires.
TXsdFacetas::~TXsdFacetas() = default;

std::string TXsdFacetas::Pasta() { return std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30"; }

std::vector<TXsdFacetas::TRestricao> TXsdFacetas::Restricoes(const std::string& xpath) const {
    std::vector<TRestricao> restricoes;
    for (const auto& doc : d_->docs) {
        // A declaration whose type is not found, has no xs:restriction, or restricts only through
        // other facets ends up with an empty TRestricao and throws below.
        for (xmlNode* declaracao : Selecionar(doc.get(), xpath)) {
            xmlNode* tipo = d_->TipoSimples(declaracao);
            xmlNode* restricao = tipo ? FilhoXs(tipo, "restriction") : nullptr;
            TRestricao r;
            for (xmlNode* f = restricao ? restricao->children : nullptr; f; f = f->next) {
                if (f->type != XML_ELEMENT_NODE)
                    continue;
                if (xmlStrEqual(f->name, BAD_CAST "enumeration"))
                    r.enumeracoes.push_back(Atributo(f, "value"));
                else if (xmlStrEqual(f->name, BAD_CAST "pattern"))
                    r.padroes.push_back(Atributo(f, "value"));
            }
            if (r.enumeracoes.empty() && r.padroes.empty())
                throw std::runtime_error("Declaração sem restrição de valores: " + xpath);
            restricoes.push_back(std::move(r));
        }
    }
    // An XPath that matches nothing in any document throws, so a misspelled path cannot make a
    // test pass vacuously.
    if (restricoes.empty())
        throw std::runtime_error("Nenhuma declaração encontrada: " + xpath);
    return restricoes;
}

bool TXsdFacetas::Aceita(const std::string& xpath, const std::string& codigo) const {
    for (const auto& r : Restricoes(xpath)) {
        // An empty facet list imposes nothing of its kind, and a declaration with both kinds
        // requires both. For example, enumerations {"0","1"} with no pattern accept "1" and reject
        // "2".
        const bool enumerado = r.enumeracoes.empty() ||
                               std::find(r.enumeracoes.begin(), r.enumeracoes.end(), codigo) != r.enumeracoes.end();
        const bool casaPadrao = r.padroes.empty() ||
                                std::any_of(r.padroes.begin(), r.padroes.end(),
                                            [&](const std::string& p) { return CasaPadrao(p, codigo); });
        if (enumerado && casaPadrao)
            return true;
    }
    return false;
}

std::vector<std::string> TXsdFacetas::Enumeracoes(const std::string& xpath) const {
    std::vector<std::string> todas;
    for (const auto& r : Restricoes(xpath))
        todas.insert(todas.end(), r.enumeracoes.begin(), r.enumeracoes.end());
    return todas;
}
