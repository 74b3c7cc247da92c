/*
 * Signs, schema-validates and verifies DFe XML with libxml2. Signing parses the text, or takes a
 * tree that passes the read-back checks, and strips line breaks and drops any earlier Signature.
 * It then digests the inclusive C14N 1.0 form of the signed element, appends a Signature template
 * to the target element, and fills DigestValue, SignatureValue and the certificate through the
 * facade's hash and certificate calls. Verification finds the Signature near the signed element,
 * rebuilds the canonical form that Reference URI names, and checks both the digest and the RSA
 * value. Every public entry calls Inicializar first.
 */
#include "fiscal/ssl/FiscDFeXsLibXml2.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/ssl/FiscCacheSchemas.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/FiscErroLibXml2.h"
#include "fiscal/xml/FiscLibXml2.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/Signature.h"

namespace {

// Put in front of text that does not declare UTF-8, so the parser reads it as UTF-8.
const char* const DeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const ErroParse = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";
const char* const ErroRaiz = "Erro: Falha ao localizar o nó Raiz";
const char* const ErroAssinatura = "Erro: Falha ao localizar o nó de Assinatura";

std::string SemPrefixo(const std::string& nome) {
    size_t p = nome.find(':');
    // "ns:infNFe" gives "infNFe"; a name without a colon is only trimmed.
    return fiscstr::Trim(p == std::string::npos ? nome : nome.substr(p + 1));
}

std::string Texto(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

bool Combina(xmlNodePtr no, const std::string& nome, const std::string& ns) {
    if (no->type != XML_ELEMENT_NODE || Texto(no->name) != nome) return false;
    // An empty namespace matches an element in any namespace or in none. Otherwise the element
    // must carry a namespace with exactly that URI.
    return ns.empty() || (no->ns && Texto(no->ns->href) == ns);
}

// Depth first, in document order, from `inicio` itself; an empty name gives `inicio`.
xmlNodePtr Procurar(xmlNodePtr inicio, const std::string& nome, const std::string& ns = "") {
    const std::string n = fiscstr::Trim(nome);
    // Callers rely on this: an empty infElement or docElement resolves to the root.
    if (!inicio || n.empty()) return inicio;
    if (Combina(inicio, n, ns)) return inicio;
    // The start node is compared before any child, and only element children are descended.
    for (xmlNodePtr c = inicio->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            if (xmlNodePtr achado = Procurar(c, n, ns)) return achado;
    return nullptr;
}

// The first element, in document order, whose attribute `atributo` has the value.
xmlNodePtr ProcurarPorId(xmlNodePtr no, const std::string& atributo, const std::string& valor) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        // xmlGetProp returns an owned copy, which is freed on every path. A missing attribute
        // gives null and never matches.
        xmlChar* v = xmlGetProp(no, reinterpret_cast<const xmlChar*>(atributo.c_str()));
        const bool igual = v && Texto(v) == valor;
        xmlFree(v);
        if (igual) return no;
        // Children are searched before the next sibling, so the match is the first in document
        // order.
        if (xmlNodePtr achado = ProcurarPorId(no->children, atributo, valor)) return achado;
    }
    return nullptr;
}

std::string Atributo(xmlNodePtr no, const std::string& nome) {
    xmlChar* v = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome.c_str()));
    std::string r = Texto(v);
    xmlFree(v);
    return r;
}

std::string Conteudo(xmlNodePtr no) {
    xmlChar* v = xmlNodeGetContent(no);
    std::string r = Texto(v);
    xmlFree(v);
    return r;
}

// Line breaks out of every text, CDATA and attribute value of the tree.
void RemoverQuebras(xmlNodePtr no) {
    for (; no; no = no->next) {
        if ((no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) && no->content &&
            std::strpbrk(reinterpret_cast<const char*>(no->content), "\r\n")) {
            // Only nodes that really hold a CR or LF are rewritten.
            std::string t = Texto(no->content);
            std::erase_if(t, [](char c) { return c == '\r' || c == '\n'; });
            xmlNodeSetContent(no, reinterpret_cast<const xmlChar*>(t.c_str()));
        }
        if (no->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr a = no->properties; a; a = a->next) RemoverQuebras(a->children);
        RemoverQuebras(no->children);
    }
}

// ---- canonical form (inclusive C14N 1.0, no comments)

// The subset of a document subtree: the element, its descendants, their
// attributes and the namespace nodes in scope of them.
int NaSubarvore(void* raiz, xmlNodePtr no, xmlNodePtr pai) {
    // A namespace declaration node is judged by the element passed as its parent.
    xmlNodePtr n = no->type == XML_NAMESPACE_DECL ? pai : no;
    // A node is in the subset when the subtree's root is the node itself or any of its ancestors.
    for (; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// Outside a subtree its canonical form reads only what its ancestors
// declare (namespaces, xml: attributes). While it is made, each ancestor
// keeps only the child on the way down, so the rest of the document is not
// walked; every link is put back as it was.
class TSoCaminho {
public:
    explicit TSoCaminho(xmlNodePtr no) {
        // The walk climbs only while the parent is an element, so the document node is never
        // changed. Each link records the child, its parent's first and last children, and the
        // child's own siblings.
        for (xmlNodePtr filho = no; filho->parent && filho->parent->type == XML_ELEMENT_NODE; filho = filho->parent)
            FElos.push_back({filho, filho->parent->children, filho->parent->last, filho->prev, filho->next});
        // All links are recorded before any is cut, so every saved value is the original one.
        for (const TElo& e : FElos) {
            e.filho->parent->children = e.filho->parent->last = e.filho;
            e.filho->prev = e.filho->next = nullptr;
        }
    }
    ~TSoCaminho() {
        // The links are restored in the destructor, so the tree is whole again even when
        // canonicalization fails or raises.
        for (const TElo& e : FElos) {
            e.filho->parent->children = e.primeiro;
            e.filho->parent->last = e.ultimo;
            e.filho->prev = e.anterior;
            e.filho->next = e.seguinte;
        }
    }
    TSoCaminho(const TSoCaminho&) = delete;
    TSoCaminho& operator=(const TSoCaminho&) = delete;

private:
    struct TElo {
        xmlNodePtr filho, primeiro, ultimo, anterior, seguinte;
    };
    std::vector<TElo> FElos;
};

std::string Canonizar(xmlDocPtr doc, xmlNodePtr no) {
    if (!xmlDocGetRootElement(doc)) throw EFiscDFeException(ErroRaiz);
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (!buf) throw EFiscDFeException("Erro ao selecionar os elementos do XML.");
    // A null node or the root means the whole document, which needs neither the filter nor the
    // trimmed path.
    const bool inteiro = !no || no == xmlDocGetRootElement(doc);
    int r = 0;
    if (inteiro) {
        r = xmlC14NExecute(doc, nullptr, no, XML_C14N_1_0, nullptr, 0, buf);
    } else {
        TSoCaminho caminho(no);
        // The callback gets the subtree root as its user data, and the trimmed path keeps the
        // ancestors' declarations in reach of C14N.
        r = xmlC14NExecute(doc, NaSubarvore, no, XML_C14N_1_0, nullptr, 0, buf);
    }
    std::string saida;
    // A negative result and an empty output both end in the exception below.
    if (r >= 0 && xmlOutputBufferGetSize(buf) > 0)
        saida.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
    // The buffer is closed before any throw on empty output, so it is freed either way.
    xmlOutputBufferClose(buf);
    if (saida.empty()) throw EFiscDFeException("Erro ao aplicar transformação C14N");
    return saida;
}

// ---- the signature element

// The Signature next to the signed element: among its parent's last
// children, then among its following siblings, else the root's last child.
xmlNodePtr ProcurarAssinatura(xmlDocPtr doc, const std::string& infElement, const std::string& nome,
                              const std::string& ns) {
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    if (!raiz) return nullptr;
    const std::string inf = SemPrefixo(infElement);
    xmlNodePtr assinado = inf.empty() ? nullptr : Procurar(raiz, inf);
    if (assinado && assinado->parent && assinado->parent->type == XML_ELEMENT_NODE) {
        // Scanning from the parent's last child back to the signed element takes the last matching
        // sibling that follows it.
        for (xmlNodePtr c = assinado->parent->last; c && c != assinado; c = c->prev)
            if (Combina(c, nome, ns)) return c;
    }
    // This is reached also when the parent is not an element, for example when the signed element
    // is the root, whose siblings are then searched.
    if (assinado)
        for (xmlNodePtr c = assinado->next; c; c = c->next)
            if (Combina(c, nome, ns)) return c;
    // The last fallback is a Signature as the root's final child. No root, or nothing matching,
    // gives null.
    return raiz->last && Combina(raiz->last, nome, ns) ? raiz->last : nullptr;
}

xmlNodePtr Exigir(xmlNodePtr assinatura, const std::string& nome) {
    // Only elements in the XML-DSig namespace count, searched depth first inside the Signature.
    xmlNodePtr no = Procurar(assinatura, nome, CXmlDSigNamespace);
    if (!no) throw EFiscDFeException("Node " + nome + " não encontrado");
    return no;
}

void Definir(xmlNodePtr no, const std::string& valor) {
    xmlNodeSetContent(no, reinterpret_cast<const xmlChar*>(valor.c_str()));
}

// The template's elements appended as the last children of `destino`; the Signature element.
xmlNodePtr InserirModelo(xmlDocPtr doc, xmlNodePtr destino, const std::string& modelo) {
    // The template may hold several top-level nodes, so it is wrapped in a dummy root to parse as
    // one document.
    const std::string texto = "<a>" + modelo + "</a>";
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> temp(
        xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNodePtr raiz = temp ? xmlDocGetRootElement(temp.get()) : nullptr;
    if (!raiz) throw EFiscDFeException(ComErroLibXml2("Erro ao inserir o modelo de assinatura"));
    xmlNodePtr assinatura = nullptr;
    for (xmlNodePtr c = raiz->children; c; c = c->next) {
        // Each top-level node is deep-copied into the target document before unique_ptr frees the
        // temporary one. The first element copied is taken as the Signature.
        xmlNodePtr copia = xmlDocCopyNode(c, doc, 1);
        xmlAddChild(destino, copia);
        if (!assinatura && copia->type == XML_ELEMENT_NODE) assinatura = copia;
    }
    // The result is null when the template holds no element.
    return assinatura;
}

void Carregar(TFiscXmlDocument& doc, const std::string& xml) {
    try {
        doc.LoadFromXml(xml);
    } catch (const EFiscXmlException&) {
        // A parse failure in the XML layer is raised again as a DFe error built from ErroParse.
        throw EFiscDFeException(ComErroLibXml2(ErroParse));
    }
}

// ---- a tree built in memory, as the reader would give it

// The code point at `p`, which moves past it; -1 for a malformed sequence.
long ProximoCaractere(const unsigned char*& p) {
    const unsigned char c = *p++;
    // Beyond ASCII, the lead byte fixes the count of continuation bytes and the smallest code
    // point that length may hold, which rejects overlong forms. Example: C0 80 decodes to 0, which
    // is below 0x80, so the result is -1.
    if (c < 0x80) return c;
    int seguintes = 0;
    long ponto = 0, menor = 0;
    if ((c & 0xE0) == 0xC0) {
        seguintes = 1, ponto = c & 0x1F, menor = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        seguintes = 2, ponto = c & 0x0F, menor = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        seguintes = 3, ponto = c & 0x07, menor = 0x10000;
    } else {
        return -1;
    }
    for (; seguintes > 0; --seguintes, ++p) {
        // A NUL or any other non-continuation byte ends the decode before p moves past it, so the
        // text's terminator is never passed.
        if ((*p & 0xC0) != 0x80) return -1;
        ponto = (ponto << 6) | (*p & 0x3F);
    }
    return ponto < menor ? -1 : ponto;
}

// A character of XML 1.0.
bool CaractereXml(long c) {
    // This fails for surrogates, for U+FFFE and U+FFFF, for controls other than tab, LF and CR,
    // for values above 0x10FFFF, and for -1.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Text the reader takes: UTF-8 of XML characters, within its length limit.
bool TextoLegivel(const xmlChar* texto) {
    if (!texto) return true;
    const unsigned char* p = texto;
    while (*p)
        if (*p >= 0x20 && *p < 0x80)
            ++p;
        else if (!CaractereXml(ProximoCaractere(p)))
            return false;
    // The limit counts bytes, not characters.
    return static_cast<size_t>(p - texto) <= XML_MAX_TEXT_LENGTH;
}

// The name must have no colon, so no prefix can appear.
bool NomeSimples(const xmlChar* nome) { return nome && xmlValidateNCName(nome, 0) == 0; }

bool AtributosLegiveis(xmlAttrPtr a) {
    for (; a; a = a->next) {
        // Namespaced attributes, prefixed names and an xmlns written as a plain attribute all fail
        // the check.
        if (a->ns || !NomeSimples(a->name) || xmlStrEqual(a->name, BAD_CAST "xmlns")) return false;
        for (xmlNodePtr t = a->children; t; t = t->next)
            if (t->type != XML_TEXT_NODE || !TextoLegivel(t->content)) return false;
    }
    return true;
}

// Binds each unprefixed element of the siblings from `no` to `padrao`, the
// default namespace in scope, or to the one it declares itself, as the reader
// does; false when the text of a node would not read back as that node (the
// binding changes nothing of the text, which is what is signed then).
bool LigarComoLido(xmlNodePtr no, xmlNsPtr padrao) {
    for (; no; no = no->next) {
        if (no->type == XML_TEXT_NODE || no->type == XML_CDATA_SECTION_NODE) {
            if (!TextoLegivel(no->content)) return false;
            continue;
        }
        // Anything other than text, CDATA or an unbound element with a colon-free name fails,
        // including comments, processing instructions and entity references.
        if (no->type != XML_ELEMENT_NODE || no->ns || !NomeSimples(no->name) || !AtributosLegiveis(no->properties))
            return false;
        xmlNsPtr proprio = padrao;
        for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next) {
            if (ns->prefix || !TextoLegivel(ns->href)) return false;
            // A declaration with an empty URI leaves the element in no namespace. When an element
            // has several declarations, the last one counts.
            proprio = ns->href && *ns->href ? ns : nullptr;
        }
        // The binding is set before the children are checked, so a false result can come after
        // some elements were already bound.
        no->ns = proprio;
        if (!LigarComoLido(no->children, proprio)) return false;
    }
    return true;
}

// The document holds its root element alone and is written without indentation.
bool ComoLido(TFiscXmlDocument& documento) {
    xmlDocPtr d = documento.XmlDoc();
    xmlNodePtr raiz = xmlDocGetRootElement(d);
    // The root must be the document's only child. Formatted output would also add indentation text
    // that the tree does not hold.
    return raiz && d->children == raiz && !raiz->next && !(documento.SaveOptions() & XML_SAVE_FORMAT) &&
           LigarComoLido(raiz, nullptr);
}

// The signed document's text, with the UTF-8 declaration or none, in one line.
std::string Escrever(TFiscXmlDocument& documento, bool declarado) {
    // These options replace any the document had. NO_EMPTY writes empty elements as a start tag
    // and an end tag.
    documento.SetSaveOptions(XML_SAVE_NO_EMPTY | XML_SAVE_AS_XML);
    std::string r = documento.Xml();
    if (!declarado) r = RemoverDeclaracaoXML(r);
    // Any CR or LF that the serializer adds between nodes is dropped, which gives one line.
    std::erase_if(r, [](char c) { return c == '\r' || c == '\n'; });
    return r;
}
} // namespace

void TDFeSSLXmlSignLibXml2::Inicializar() {
    // libxml2 is set up once per object, and the error state is reset on each call so that a later
    // message comes from this call.
    if (!FLibXml2Inicializada && !FiscLibXml2::Inicializar())
        throw EFiscDFeException("Erro ao inicializar a Biblioteca LibXML2");
    FLibXml2Inicializada = true;
    xmlResetLastError();
}

void TDFeSSLXmlSignLibXml2::AjustarNomesAssinatura(std::string& SignatureNode, std::string& SelectionNamespaces) {
    // The caller's names are ignored: this back-end always looks for the XML-DSig Signature
    // element.
    SignatureNode = "Signature";
    SelectionNamespaces = CXmlDSigNamespace;
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, std::unique_ptr<TFiscXmlDocument>& Assinado,
                                           const std::string& docElement, const std::string& infElement,
                                           const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                           const std::string& IdSignature, const std::string& IdAttr,
                                           const std::string& IdSignatureValue) {
    Inicializar();
    // Text without a UTF-8 declaration gets one for parsing and is returned without any
    // declaration.
    const bool declaradoUTF8 = XmlEhUTF8(ConteudoXML);
    auto doc = std::make_unique<TFiscXmlDocument>();
    Carregar(*doc, declaradoUTF8 ? ConteudoXML : DeclaracaoUTF8 + RemoverDeclaracaoXML(ConteudoXML));
    AssinarDocumento(*doc, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr,
                     IdSignatureValue);
    std::string r = Escrever(*doc, declaradoUTF8);
    // Assinado is set only after signing has succeeded; on any exception it keeps what it held.
    Assinado = std::move(doc);
    return r;
}

std::optional<std::string> TDFeSSLXmlSignLibXml2::AssinarArvore(TFiscXmlDocument& Documento,
                                                                const std::string& docElement,
                                                                const std::string& infElement,
                                                                const std::string& SignatureNode,
                                                                const std::string& SelectionNamespaces,
                                                                const std::string& IdSignature,
                                                                const std::string& IdAttr,
                                                                const std::string& IdSignatureValue) {
    Inicializar();
    // The read-back check runs before signing makes any change to the document.
    if (!ComoLido(Documento)) return std::nullopt;
    AssinarDocumento(Documento, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr,
                     IdSignatureValue);
    // The tree is always written with the UTF-8 declaration.
    return Escrever(Documento, true);
}

void TDFeSSLXmlSignLibXml2::AssinarDocumento(TFiscXmlDocument& Documento, const std::string& docElement,
                                             const std::string& infElement, const std::string& SignatureNode,
                                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                                             const std::string& IdAttr, const std::string& IdSignatureValue) {
    std::string noAssinatura = SignatureNode, nsAssinatura = SelectionNamespaces;
    // Local copies are used, so the overriding names do not reach the caller.
    AjustarNomesAssinatura(noAssinatura, nsAssinatura);
    xmlDocPtr d = Documento.XmlDoc();
    xmlNodePtr raiz = xmlDocGetRootElement(d);
    // Line breaks are removed before any digest, so the one-line text that is written matches what
    // was hashed.
    RemoverQuebras(raiz);

    // A Signature that is already there is dropped first, so re-signing replaces it instead of
    // adding a second one inside the digested content.
    if (xmlNodePtr antiga = ProcurarAssinatura(d, infElement, noAssinatura, nsAssinatura)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    // The Reference URI is the Id of the element that is signed.
    const std::string inf = SemPrefixo(infElement);
    xmlNodePtr assinado = Procurar(raiz, inf);
    if (!assinado) throw EFiscDFeException(ErroAssinatura);
    // With no infElement, or with an element lacking the Id attribute, the id is empty and the
    // whole document is digested.
    const std::string id = inf.empty() ? std::string() : Atributo(assinado, IdAttr.empty() ? "Id" : IdAttr);
    // The digest is taken before the template goes in, so the new Signature is not part of what it
    // covers.
    const std::string canonico = id.empty() ? Canonizar(d, nullptr) : Canonizar(d, assinado);

    xmlNodePtr destino = Procurar(raiz, SemPrefixo(docElement));
    if (!destino) throw EFiscDFeException("Nenhum elemento encontrado");
    xmlNodePtr assinatura =
        InserirModelo(d, destino, SignatureTemplate(id, true, IdSignature, FpDFeSSL.SSLDgst, IdSignatureValue));

    // DigestValue is filled before SignedInfo is canonicalized, because SignedInfo holds it and
    // SignatureValue is computed over that form.
    Definir(Exigir(assinatura, "DigestValue"), FpDFeSSL.CalcHash(canonico, FpDFeSSL.SSLDgst, outBase64, false));
    const std::string signedInfo = Canonizar(d, Exigir(assinatura, "SignedInfo"));
    // The same digest algorithm is used, but the last CalcHash argument is true rather than false,
    // over SignedInfo's canonical text. The result is base64.
    Definir(Exigir(assinatura, "SignatureValue"), FpDFeSSL.CalcHash(signedInfo, FpDFeSSL.SSLDgst, outBase64, true));
    Definir(Exigir(assinatura, "X509Certificate"), FpDFeSSL.DadosCertificado().DERBase64);
}

namespace {

struct ValidCtxt {
    xmlSchemaValidCtxtPtr p;
    // The validation context is freed on every return after it is made.
    ~ValidCtxt() { xmlSchemaFreeValidCtxt(p); }
};

// The violation to tell: the first one of a field's own value, else the
// first of all. An attribute made from a field (the Id from the access key)
// fails with it, and the field is what the user typed.
struct TViolacao {
    std::string Primeira, DeCampo;
};

void Guardar(void* destino, xmlErrorPtr erro) {
    auto& v = *static_cast<TViolacao*>(destino);
    // Messages without text are ignored.
    if (!erro || !erro->message) return;
    const std::string texto = erro->message;
    if (v.Primeira.empty()) v.Primeira = texto;
    // Messages about attributes contain "', attribute '", so the first message without it is kept
    // as the field's. Example: an Id pattern failure followed by a field failure tells the field's
    // message.
    if (v.DeCampo.empty() && texto.find("', attribute '") == std::string::npos) v.DeCampo = texto;
}

} // namespace

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
    Inicializar();
    MsgErro.clear();
    TFiscXmlDocument doc;
    try {
        // A parse error is returned in MsgErro instead of being raised.
        Carregar(doc, ConteudoXML);
    } catch (const EFiscDFeException& e) {
        MsgErro = e.what();
        return false;
    }
    return Validar(doc, ArqSchema, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::Validar(const TFiscXmlDocument& Documento, const std::string& ArqSchema,
                                    std::string& MsgErro) {
    Inicializar();
    MsgErro.clear();
    xmlSchemaPtr schema = nullptr;
    try {
        // Errors from loading the cached schema come back in MsgErro as well.
        schema = TCacheSchemas::Obter(ArqSchema);
    } catch (const EFiscDFeException& e) {
        MsgErro = e.what();
        return false;
    }
    // The error state is cleared so that a context failure reports this call's error.
    xmlResetLastError();
    ValidCtxt v{xmlSchemaNewValidCtxt(schema)};
    if (!v.p) {
        MsgErro = ComErroLibXml2("Erro: Não foi possivel criar um contexto para o Schema");
        return false;
    }
    TViolacao violacao;
    xmlSchemaSetValidStructuredErrors(v.p, Guardar, &violacao);
    // Zero means valid. A positive count and a negative internal failure both go on to build the
    // message.
    if (xmlSchemaValidateDoc(v.p, Documento.XmlDoc()) == 0) return true;
    const std::string& contada = violacao.DeCampo.empty() ? violacao.Primeira : violacao.DeCampo;
    // When no message was captured, the generic text is used; otherwise the chosen message is
    // translated.
    MsgErro = contada.empty() ? "Erro indefinido, ao validar o Documento com o Schema" : ErroEsquemaEmPortugues(contada);
    return false;
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const std::string& infElement, const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces, const std::string&,
                                                const std::string& IdAttr) {
    Inicializar();
    MsgErro.clear();
    std::string noAssinatura = SignatureNode, nsAssinatura = SelectionNamespaces;
    AjustarNomesAssinatura(noAssinatura, nsAssinatura);
    // The facade's certificate is unloaded on every exit from here on, since
    // CarregarCertificadoPublico below loads the one held in the signature.
    struct Descarregar {
        TDFeSSL& ssl;
        ~Descarregar() { ssl.DescarregarCertificado(); }
    } descarregar{FpDFeSSL};
    TFiscXmlDocument doc;
    try {
        Carregar(doc, ConteudoXML);
    } catch (const EFiscDFeException& e) {
        MsgErro = e.what();
        return false;
    }
    xmlDocPtr d = doc.XmlDoc();
    xmlNodePtr raiz = xmlDocGetRootElement(d);
    xmlNodePtr assinatura = ProcurarAssinatura(d, infElement, noAssinatura, nsAssinatura);
    if (!assinatura) {
        MsgErro = ErroAssinatura;
        return false;
    }
    // This call is outside the try, so an absent or unsupported SignatureMethod raises to the
    // caller instead of filling MsgErro.
    const TSSLDgst dgst = ObterDigestAlgoritmo(doc.SerializarNo(assinatura));
    try {
        xmlNodePtr referencia = Exigir(assinatura, "Reference");
        const std::string uri = Atributo(referencia, "URI");
        const std::string digest = DecodificarBase64(Conteudo(Exigir(assinatura, "DigestValue")));
        std::string canonico;
        // With an empty URI the whole document is canonicalized with the Signature taken out, and
        // the Signature is then put back as the root's last child.
        if (uri.empty()) {
            xmlUnlinkNode(assinatura);
            canonico = Canonizar(d, nullptr);
            xmlAddChild(raiz, assinatura);
        } else {
            // The reference must point at the element that is checked.
            const std::string inf = SemPrefixo(infElement);
            const std::string atributoId = IdAttr.empty() ? "Id" : IdAttr;
            // Without infElement, the element is the one whose Id attribute equals the URI minus
            // its leading '#'. With infElement, it is the named element, whose Id must then match.
            // Example: URI "#NFe123" needs Id "NFe123".
            xmlNodePtr assinado = inf.empty() ? ProcurarPorId(raiz, atributoId, uri.substr(1)) : Procurar(raiz, inf);
            if (!assinado) throw EFiscDFeException(ErroAssinatura);
            if ("#" + Atributo(assinado, atributoId) != uri) {
                MsgErro = "Reference URI \"" + uri + "\" não corresponde ao Id de \"" + infElement + "\"";
                return false;
            }
            canonico = Canonizar(d, assinado);
        }
        // An empty decoded digest fails the same way as a digest that does not match.
        if (digest.empty() || !FpDFeSSL.ValidarHash(canonico, dgst, digest, false)) {
            MsgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
            return false;
        }
        const std::string assinaturaRSA = DecodificarBase64(Conteudo(Exigir(assinatura, "SignatureValue")));
        // A certificate that fails to load ends with false and may leave MsgErro empty.
        if (assinaturaRSA.empty() ||
            !FpDFeSSL.CarregarCertificadoPublico(Conteudo(Exigir(assinatura, "X509Certificate"))))
            return false;
        // The RSA value is checked over the canonical SignedInfo as found in the document, using
        // the certificate just loaded.
        return FpDFeSSL.ValidarHash(Canonizar(d, Exigir(assinatura, "SignedInfo")), dgst, assinaturaRSA, true);
    } catch (const EFiscDFeException& e) {
        // Missing signature children, a failed C14N or a signed element that cannot be found all
        // end here with their messages.
        MsgErro = e.what();
        return false;
    }
}
