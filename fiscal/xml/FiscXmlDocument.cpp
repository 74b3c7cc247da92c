/*
 * Keeps a libxml2 document together with the TFiscXmlNode object for its root element, and moves
 * it to and from text. LoadFromFile and LoadFromStream feed LoadFromXml. LoadFromXml loads the
 * library, refuses markup past MarcacaoAlemDosLimites, parses in a context of its own and passes
 * the result to Substituir, which swaps trees only when the new one has a root and no over-long
 * text. Saving writes through a libxml2 save context into a std::string. Wherever the xmlDoc is
 * freed, the root object is released first, because its destructor frees its own node inside that
 * document.
 */
#include "fiscal/xml/FiscXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/FiscLibXml2.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/FiscXmlChar.h"
#include "platform/Utf8.h"

namespace {

// Never XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities stay unexpanded and no
// DTD is fetched. Errors are read from the context, not printed.
constexpr int OpcoesLeitura = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::string Mensagem(const xmlError* erro, const char* padrao) {
    // Falls back to the given text when libxml2 recorded no error, or an error with no message.
    if (!erro || !erro->message) return padrao;
    return fiscstr::Trim(erro->message);
}

struct ParserCtxt {
    // The context is freed on scope exit, including when an exception leaves LoadFromXml after the
    // parse.
    xmlParserCtxtPtr p = xmlNewParserCtxt();
    ~ParserCtxt() { xmlFreeParserCtxt(p); }
};

// Serialisation straight into a string, in the chunks libxml2 writes.
int Escrever(void* destino, const char* bytes, int len) {
    static_cast<std::string*>(destino)->append(bytes, static_cast<size_t>(len));
    return len;
}

template <class Salvar>
std::string Serializar(int opcoes, Salvar salvar) {
    std::string saida;
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(Escrever, nullptr, &saida, "UTF-8", opcoes);
    if (!ctxt) throw EFiscXmlException(Mensagem(xmlGetLastError(), "Erro ao gravar o XML"));
    // Both the tree write's result and the close's result are checked, and the context is closed
    // before either failure raises.
    long r = salvar(ctxt);
    if (xmlSaveClose(ctxt) < 0 || r < 0) throw EFiscXmlException(Mensagem(xmlGetLastError(), "Erro ao gravar o XML"));
    return saida;
}

// Text that is not UTF-8 and declares no encoding is Windows-1252.
const char* CodificacaoDe(const std::string& xml) {
    // A declared encoding is left to libxml2 to apply, whatever the bytes actually are.
    if (fiscstr::Lower(ObterDeclaracaoXML(xml)).find("encoding") != std::string::npos) return nullptr;
    // Without a declaration, a single byte sequence that is not valid UTF-8 makes the whole text
    // read as Windows-1252.
    return utf8::IsValid(xml) ? nullptr : "WINDOWS-1252";
}

// libxml2 refuses a text above XML_MAX_TEXT_LENGTH unless XML_PARSE_HUGE is
// given, but misses a text that arrives in one piece from memory: the same
// limit is checked here over the parsed tree.
bool TextoAcimaDoLimite(xmlNodePtr raiz) {
    // An iterative depth-first walk, so a deep tree cannot exhaust the stack. It enters an
    // element's children first; from a node with no next sibling it climbs to the first parent
    // that has one, and it stops when it climbs back to raiz.
    for (xmlNodePtr n = raiz; n;) {
        bool texto = n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE;
        if (texto && n->content && xmlStrlen(n->content) > XML_MAX_TEXT_LENGTH) return true;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n != raiz && !n->next) n = n->parent;
        n = n == raiz ? nullptr : n->next;
    }
    return false;
}

void ExigirBiblioteca() {
    if (!FiscLibXml2::Inicializar()) throw EFiscXmlException("Não foi possível carregar a biblioteca LibXml2.");
}

} // namespace

TFiscXmlDocument::TFiscXmlDocument(const std::string& AName, const std::string& ANamespace,
                                   const std::string& APrefix) {
    ExigirBiblioteca();
    // The document exists even when no name is given, so Root() stays null until SetRoot or a
    // load.
    xmlDocInternal = xmlNewDoc(X("1.0"));
    if (AName.empty()) return;
    SetRoot(CreateElement(AName));
    if (!ANamespace.empty()) xmlRootElement->SetNamespace(ANamespace, APrefix);
}

TFiscXmlDocument::~TFiscXmlDocument() {
    xmlRootElement.reset();
    xmlFreeDoc(xmlDocInternal);
}

std::unique_ptr<TFiscXmlNode> TFiscXmlDocument::CreateElement(const std::string& AName,
                                                              const std::string& ANamespace,
                                                              const std::string& APrefix) {
    if (AName.empty()) throw EFiscXmlException("O nome do nó não pode ser vazio.");
    auto node = std::make_unique<TFiscXmlNode>(this, xmlNewDocNode(xmlDocInternal, nullptr,
                                                                   X(utf8::FromWin1252(AName)), nullptr));
    // The namespace is declared on the new element itself, not on any parent it gets later.
    if (!ANamespace.empty()) node->SetNamespace(ANamespace, APrefix);
    return node;
}

std::unique_ptr<TFiscXmlNode> TFiscXmlDocument::CreateCDATA(const std::string& text) {
    std::string t = utf8::FromWin1252(text);
    return std::make_unique<TFiscXmlNode>(this,
                                          xmlNewCDataBlock(xmlDocInternal, X(t), static_cast<int>(t.size())));
}

void TFiscXmlDocument::SetRoot(std::unique_ptr<TFiscXmlNode> node) {
    // The old root object is released first, which unlinks and frees its node. This happens even
    // when the new node is null, which leaves the document without a root.
    xmlRootElement.reset();
    if (!node) return;
    xmlDocSetRootElement(xmlDocInternal, node->XmlNode());
    xmlRootElement = std::move(node);
}

// Frees only the root element; the xmlDoc stays, ready for SetRoot.
void TFiscXmlDocument::Clear() { xmlRootElement.reset(); }

std::string TFiscXmlDocument::Name() const {
    return xmlDocInternal->name ? xmlDocInternal->name : "";
}

std::string TFiscXmlDocument::Xml() const {
    return Serializar(FSaveOptions, [this](xmlSaveCtxtPtr c) { return xmlSaveDoc(c, xmlDocInternal); });
}

std::string TFiscXmlDocument::SerializarNo(xmlNodePtr node) const {
    // Only indentation is turned off; the other save options, such as XML_SAVE_NO_EMPTY, still
    // apply.
    return Serializar(FSaveOptions & ~XML_SAVE_FORMAT, [node](xmlSaveCtxtPtr c) { return xmlSaveTree(c, node); });
}

std::string TFiscXmlDocument::SerializarComNamespaces(xmlNodePtr node) const {
    // A copy into a document of its own declares, on the copy, each
    // namespace the element and its descendants use from outside it.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> proprio(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNodePtr copia = proprio ? xmlDocCopyNode(node, proprio.get(), 1) : nullptr;
    if (!copia) throw EFiscXmlException("Erro ao copiar o elemento");
    // As the root of the temporary document, the copy is freed along with it.
    xmlDocSetRootElement(proprio.get(), copia);
    return Serializar(FSaveOptions & ~XML_SAVE_FORMAT, [copia](xmlSaveCtxtPtr c) { return xmlSaveTree(c, copia); });
}

void TFiscXmlDocument::SaveToFile(const std::string& fileName) const {
    // Serialising first means a serialisation error raises before the file is touched; a write
    // failure is raised again with the file name.
    const std::string xml = Xml();
    try {
        arquivo::GravarAtomico(fileName, xml);
    } catch (const Exception& e) {
        throw EFiscXmlException("Erro ao gravar o arquivo: " + fileName + " (" + e.Message() + ")");
    }
}

void TFiscXmlDocument::SaveToStream(std::ostream& stream) const { stream << Xml(); }

void TFiscXmlDocument::LoadFromXml(const std::string& xml) {
    ExigirBiblioteca();
    // Refused before libxml2 sees it: a text it would read in more than a
    // time and memory in proportion to its size.
    if (const std::string motivo = MarcacaoAlemDosLimites(xml); !motivo.empty())
        throw EFiscXmlException("O XML " + motivo);
    ParserCtxt ctxt;
    xmlDocPtr novo = xmlCtxtReadMemory(ctxt.p, xml.data(), static_cast<int>(xml.size()), nullptr,
                                       CodificacaoDe(xml), OpcoesLeitura);
    if (!novo) throw EFiscXmlException(Mensagem(xmlCtxtGetLastError(ctxt.p), "Erro ao ler o XML"));
    // Substituir frees the new document itself when it refuses it, so the old tree stays in place
    // and nothing leaks.
    Substituir(novo);
    // Read from this parse's context; a failed load leaves the previous value unchanged.
    FNamespacesDeclarados = ctxt.p->nsWellFormed != 0;
}

bool TFiscXmlDocument::TryLoadFromXml(const std::string& xml) {
    try {
        LoadFromXml(xml);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TFiscXmlDocument::LoadFromFile(const std::string& fileName) {
    // Opened as binary so the bytes arrive untranslated; LoadFromXml decides the encoding from the
    // bytes themselves.
    std::ifstream f(fileName, std::ios::binary);
    if (!f) throw EFiscXmlException("Não foi possível abrir o arquivo: " + fileName);
    LoadFromStream(f);
}

void TFiscXmlDocument::LoadFromStream(std::istream& stream) {
    std::string xml((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    LoadFromXml(xml);
}

void TFiscXmlDocument::Substituir(xmlDocPtr novo) {
    xmlNodePtr raiz = xmlDocGetRootElement(novo);
    if (!raiz) {
        xmlFreeDoc(novo);
        throw EFiscXmlException(Mensagem(xmlGetLastError(), "Documento XML sem elemento raiz"));
    }
    if (TextoAcimaDoLimite(raiz)) {
        xmlFreeDoc(novo);
        throw EFiscXmlException("Texto de elemento acima do limite de " + std::to_string(XML_MAX_TEXT_LENGTH) +
                                " bytes");
    }
    // Reached only after both checks pass; the old objects are released before the old document is
    // freed.
    xmlRootElement.reset();
    xmlFreeDoc(xmlDocInternal);
    xmlDocInternal = novo;
    xmlRootElement = std::make_unique<TFiscXmlNode>(this, raiz);
}
