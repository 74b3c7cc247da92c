/*
 * Mirrors a libxml2 node as an object whose child, attribute and namespace lists own their
 * wrappers; Espelhado builds these lists lazily, once, on first need. Edits go to libxml2 first
 * and then to lists that are already built. Methods that add an object build the lists beforehand,
 * so the new item is not mirrored twice. Destroying a node object frees its libxml2 subtree once
 * Desligar has called Desligar on its three lists and cleared its pointer. The As readers convert
 * the trimmed text content and raise EConvertError on bad text.
 */
#include "fiscal/xml/FiscXmlNode.h"

#include <libxml/parser.h>

#include <charconv>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlChar.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlNamespace.h"
#include "platform/Utf8.h"

namespace {

struct DocTemporario {
    xmlDocPtr d;
    ~DocTemporario() { xmlFreeDoc(d); }
};

} // namespace

TFiscXmlNode::TFiscXmlNode(TFiscXmlDocument* doc, xmlNodePtr node) : FXmlNode(node), FXmlDoc(doc) {
    if (!doc) throw EFiscXmlException("XmlDocument não pode ser nulo.");
    if (!node) throw EFiscXmlException("XmlNode não pode ser nulo.");
}

TFiscXmlNode::~TFiscXmlNode() {
    if (!FXmlNode) return;
    xmlNodePtr node = FXmlNode;
    // The pointer is kept in a local because Desligar clears FXmlNode. Unlinking before freeing
    // keeps the parent's child chain from pointing at freed memory.
    Desligar();
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void TFiscXmlNode::Desligar() {
    FNamespaceList.Desligar();
    FAttributeList.Desligar();
    FNodeList.Desligar();
    // The cursors are dropped too, since they hold references into these lists.
    FChildEnumerator.reset();
    FAttributeEnumerator.reset();
    FNamespaceEnumerator.reset();
    FXmlNode = nullptr;
}

// Mirrors one level of the libxml2 tree as objects, on first use, so a large
// parsed document costs no objects until it is read. Only elements carry
// children, attributes and declarations (the children of an entity reference
// belong to the entity and are not ours).
const TFiscXmlNode& TFiscXmlNode::Espelhado() const {
    if (FEspelhado || !FXmlNode) return *this;
    FEspelhado = true;
    // Text, CDATA and other non-element nodes are marked as mirrored, with their lists left empty.
    if (FXmlNode->type != XML_ELEMENT_NODE) return *this;
    // The lists are filled lazily from const readers, while the wrappers take a non-const parent.
    auto* self = const_cast<TFiscXmlNode*>(this);
    for (xmlNsPtr ns = FXmlNode->nsDef; ns; ns = ns->next)
        FNamespaceList.Adicionar(std::make_unique<TFiscXmlNamespace>(self, ns));
    for (xmlAttrPtr a = FXmlNode->properties; a; a = a->next)
        FAttributeList.Adicionar(std::make_unique<TFiscXmlAttribute>(self, a));
    for (xmlNodePtr c = FXmlNode->children; c; c = c->next)
        FNodeList.Adicionar(std::make_unique<TFiscXmlNode>(FXmlDoc, c));
    return *this;
}

std::string TFiscXmlNode::Name() const {
    return FXmlNode && FXmlNode->name ? reinterpret_cast<const char*>(FXmlNode->name) : "";
}

void TFiscXmlNode::SetName(const std::string& name) {
    if (name.empty()) throw EFiscXmlException("O nome do nó não pode ser vazio.");
    xmlNodeSetName(FXmlNode, X(utf8::FromWin1252(name)));
}

std::string TFiscXmlNode::LocalName() const {
    std::string n = Name();
    size_t p = n.find(':');
    // The prefix is cut by text: "nfe:infNFe" gives "infNFe", and a name without a colon comes
    // back whole.
    return p == std::string::npos ? n : n.substr(p + 1);
}

std::string TFiscXmlNode::Content() const {
    xmlChar* c = xmlNodeGetContent(FXmlNode);
    std::string r = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return utf8::FromWin1252(r);
}

void TFiscXmlNode::SetContent(const std::string& text) {
    // Text holding the CDATA start marker becomes one CDATA child holding only what lies between
    // the first start marker and the next end marker. Anything around the markers is dropped, and
    // a missing end marker gives an empty CDATA.
    size_t ini = text.find(CDataInicio);
    if (ini != std::string::npos) {
        size_t b = ini + CDataInicio.size();
        size_t fim = text.find(CDataFim, b);
        AppendChild(FXmlDoc->CreateCDATA(fim == std::string::npos ? "" : text.substr(b, fim - b)));
        return;
    }
    AppendText(text);
}

void TFiscXmlNode::AppendText(const std::string& text) {
    std::string t = utf8::FromWin1252(text);
    // libxml2 either appends a new text child or merges the text into a final text child;
    // EspelharUltimoFilho tells the two cases apart.
    xmlNodeAddContentLen(FXmlNode, X(t), static_cast<int>(t.size()));
    // Lists not built yet pick the new text up when they are built.
    if (FEspelhado && FXmlNode->type == XML_ELEMENT_NODE) EspelharUltimoFilho();
}

// After libxml2 added a child (or merged text into the last one).
TFiscXmlNode* TFiscXmlNode::EspelharUltimoFilho() {
    xmlNodePtr last = FXmlNode->last;
    const auto& itens = FNodeList.Itens();
    // When the last libxml2 child is already the last object, because text was merged into it,
    // that object is returned instead of a duplicate; with no children the result is null.
    if (!last || (!itens.empty() && itens.back()->XmlNode() == last)) return itens.empty() ? nullptr : itens.back().get();
    return FNodeList.Adicionar(std::make_unique<TFiscXmlNode>(FXmlDoc, last));
}

std::string TFiscXmlNode::InnerXml() const {
    std::string r;
    for (xmlNodePtr c = FXmlNode->children; c; c = c->next) r += FXmlDoc->SerializarNo(c);
    return r;
}

std::string TFiscXmlNode::OuterXml() const { return FXmlDoc->SerializarNo(FXmlNode); }

std::string TFiscXmlNode::OuterXmlComNamespaces() const { return FXmlDoc->SerializarComNamespaces(FXmlNode); }

TFiscXmlNodeType TFiscXmlNode::NodeType() const { return FiscXmlNodeTypeDe(FXmlNode->type); }

TFiscXmlNode* TFiscXmlNode::AddChild(const std::string& AName, const std::string& ANamespace,
                                     const std::string& APrefix) {
    return AppendChild(FXmlDoc->CreateElement(AName, ANamespace, APrefix));
}

TFiscXmlNode* TFiscXmlNode::AppendChild(std::unique_ptr<TFiscXmlNode> node) {
    // A null wrapper, or one with no node, adds nothing.
    if (!node || !node->XmlNode()) return nullptr;
    // The lists are built before linking. If they were built afterwards, they would pick the new
    // child up from libxml2, and the Adicionar below would list it a second time.
    Espelhado();
    xmlNodePtr n = node->XmlNode();
    // A node made by another document is moved into this one's document.
    if (n->doc != FXmlNode->doc) xmlSetTreeDoc(n, FXmlNode->doc);
    node->AdotarDocumento(FXmlDoc);
    xmlAddChild(FXmlNode, n);
    return FNodeList.Adicionar(std::move(node));
}

// A subtree always shares its root's document, so one that already belongs
// to `doc` is not walked again (a writer appends each group to its parent).
void TFiscXmlNode::AdotarDocumento(TFiscXmlDocument* doc) {
    if (FXmlDoc == doc) return;
    FXmlDoc = doc;
    for (const auto& c : FNodeList) c->AdotarDocumento(doc);  // objects not built yet take it when built
}

void TFiscXmlNode::ImportXml(const std::string& xml) {
    if (xml.empty()) return;
    Espelhado();
    // The temporary root lets a fragment with several top-level elements parse as one document.
    std::string texto = "<a>" + utf8::FromWin1252(xml) + "</a>";
    DocTemporario temp{xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)};
    // Text that does not parse is silently ignored.
    if (!temp.d) return;
    for (xmlNodePtr c = xmlDocGetRootElement(temp.d)->children; c; c = c->next) {
        // Only elements are kept; text and comments between them are dropped.
        if (c->type != XML_ELEMENT_NODE) continue;
        // Copied into this document; the temporary document is freed when temp leaves scope.
        xmlNodePtr copia = xmlDocCopyNode(c, FXmlNode->doc, 1);
        xmlAddChild(FXmlNode, copia);
        FNodeList.Adicionar(std::make_unique<TFiscXmlNode>(FXmlDoc, copia));
    }
}

TFiscXmlAttribute* TFiscXmlNode::SetAttribute(const std::string& AName, const std::string& AContent) {
    // Mirrored first, so the search below sees the existing attributes.
    Espelhado();
    xmlAttrPtr a = xmlSetProp(FXmlNode, X(utf8::FromWin1252(AName)), X(utf8::FromWin1252(AContent)));
    if (!a) throw EFiscXmlException("Erro ao adicionar atributo");
    // xmlSetProp returns the existing attribute when the name is already set, so its wrapper is
    // reused instead of duplicated.
    for (const auto& item : FAttributeList)
        if (item->XmlAttr() == a) return item.get();
    return FAttributeList.Adicionar(std::make_unique<TFiscXmlAttribute>(this, a));
}

TFiscXmlNamespace* TFiscXmlNode::SetNamespace(const std::string& AHref, const std::string& APrefix) {
    std::string href = fiscstr::Trim(AHref);
    if (href.empty()) throw EFiscXmlException("Erro Namespace não pode ser vazio ou nulo");
    Espelhado();
    std::string prefixo = fiscstr::Trim(APrefix);
    // xmlNewNs refuses a prefix that is already declared on this node, and that refusal raises
    // below.
    xmlNsPtr ns = xmlNewNs(FXmlNode, X(utf8::FromWin1252(href)),
                           prefixo.empty() ? nullptr : X(utf8::FromWin1252(prefixo)));
    if (!ns) throw EFiscXmlException("Erro ao adicionar namespace");
    return FNamespaceList.Adicionar(std::make_unique<TFiscXmlNamespace>(this, ns));
}

template <class T, class List>
bool TFiscXmlNode::Proximo(std::unique_ptr<TFiscXmlListEnumerator<T>>& cursor, const List& list, T*& out) {
    // The cursor lives in the node between calls.
    if (!cursor) cursor = list.GetEnumerator();
    if (cursor->MoveNext()) {
        out = cursor->Current();
        return true;
    }
    // At the end the cursor resets, so the next call starts over. With two children, the calls
    // return true, true, false, and then true again with the first child.
    cursor->Reset();
    out = nullptr;
    return false;
}

bool TFiscXmlNode::GetNextChild(TFiscXmlNode*& child) { return Proximo(FChildEnumerator, Childrens(), child); }

bool TFiscXmlNode::GetNextAttribute(TFiscXmlAttribute*& attribute) {
    return Proximo(FAttributeEnumerator, Attributes(), attribute);
}

bool TFiscXmlNode::GetNextNamespace(TFiscXmlNamespace*& ns) {
    return Proximo(FNamespaceEnumerator, Namespaces(), ns);
}

int TFiscXmlNode::AsInteger() const {
    std::string t = fiscstr::Trim(Content());
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The trimmed text must be all digits with an optional leading minus. "12a" fails because p
    // stops short, a plus sign fails, and a value beyond int fails with result_out_of_range.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw EConvertError("'" + t + "' não é um valor inteiro válido");
    return v;
}

double TFiscXmlNode::AsDouble() const {
    std::string t = fiscstr::Trim(Content());
    double v = 0;
    // Parsed with "." as the separator regardless of locale, with exponents accepted; "1,5" raises
    // because parsing stops at the comma.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw EConvertError("'" + t + "' não é um valor numérico válido");
    return v;
}

TDateTime TFiscXmlNode::AsDateTime(const std::string& format) const { return TextoParaDataHora(Content(), format); }

TDateTime TFiscXmlNode::AsDate(const std::string& format) const { return DateOf(AsDateTime(format)); }

TDateTime TFiscXmlNode::AsTime(const std::string& format) const { return TimeOf(AsDateTime(format)); }
