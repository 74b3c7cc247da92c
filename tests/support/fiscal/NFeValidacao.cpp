/*
 * Checks and signs NF-e XML for tests with libxml2 and xmlsec: schema validation against an XSD,
 * signing from PEM key and certificate files, and verification against a trusted certificate.
 * TValidadorNFe makes its own folder with a fresh self-signed key and certificate, signs with them
 * and verifies against that same certificate. Parsed schemas and keys managers are cached once per
 * process behind a lock, and xmlsec is initialised once. xmlsec's messages pile up in a
 * thread-local string that each entry point clears before its work, so every reported failure
 * carries only that call's messages.
 */
#include "tests/support/fiscal/NFeValidacao.h"

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <stdexcept>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/Signature.h"
#include "tests/support/Arquivos.h"
#include "tests/support/SaidaComando.h"

namespace fs = std::filesystem;

namespace {

std::string Esquema() {
    return std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd";
}

// How each libxml2 and xmlsec object held here is freed.
struct TLibera {
    void operator()(xmlChar* t) const { xmlFree(t); }
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
    void operator()(xmlSecKeysMngrPtr g) const { xmlSecKeysMngrDestroy(g); }
    void operator()(xmlSecDSigCtxPtr c) const { xmlSecDSigCtxDestroy(c); }
    void operator()(xmlSecKeyPtr k) const { xmlSecKeyDestroy(k); }
};

// The object kept under `chave`, made by `faz` the first time (an object it
// fails to make, null, is asked for again next time); one per process,
// shared by every thread, for objects that cost far more to make than to use
// and are only read once made.
template <typename T, typename Faz>
T* UmPorChave(const std::string& chave, Faz faz) {
    // These statics exist once per instantiation, so schemas and keys managers live in separate
    // maps. The lock is held while faz runs, so an object is never built twice, and other lookups
    // of the same type wait until it is done.
    static std::mutex trava;
    static std::map<std::string, std::unique_ptr<T, TLibera>> objetos;
    std::lock_guard<std::mutex> l(trava);
    auto& objeto = objetos[chave];
    if (!objeto) objeto = faz();
    return objeto.get();
}

// Each schema is parsed once per process; parsing it takes longer than a validation.
xmlSchemaPtr SchemaDoArquivo(const std::string& caminho) {
    xmlSchemaPtr schema = UmPorChave<xmlSchema>(caminho, [&] {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.c_str());
        std::unique_ptr<xmlSchema, TLibera> novo(xmlSchemaParse(pc));
        xmlSchemaFreeParserCtxt(pc);
        return novo;
    });
    // A schema that fails to parse stays null in the cache, so it is parsed again on the next call
    // and fails the same way.
    if (!schema) throw std::runtime_error("esquema não carregou: " + caminho);
    return schema;
}

void ColetarErro(void* dados, const xmlError* erro) {
    auto* erros = static_cast<std::vector<std::string>*>(dados);
    // A null error or message becomes "linha 0: erro". Trailing newlines and spaces are trimmed so
    // each entry fits on one line.
    std::string msg = erro && erro->message ? erro->message : "erro";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    erros->push_back("linha " + std::to_string(erro ? erro->line : 0) + ": " + msg);
}

// xmlsec's messages on this thread since the last check.
thread_local std::string ErroXmlsec;

void GuardaErroXmlsec(const char*, int, const char* funcao, const char*, const char* sujeito, int, const char* msg) {
    if (!ErroXmlsec.empty()) ErroXmlsec += "; ";
    // Messages are joined with "; "; the file, line and reason arguments are ignored.
    ErroXmlsec += std::string(funcao ? funcao : "") + ": " + (sujeito ? sujeito : "") + " " + (msg ? msg : "");
}

// The library and its OpenSSL back end, once per process, kept to its end.
void IniciaXmlsec() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        // If any step fails, the exception leaves the once_flag unset, so the next call tries the
        // whole initialisation again.
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw std::runtime_error("a biblioteca xmlsec não iniciou");
        xmlSecErrorsSetCallback(GuardaErroXmlsec);
    });
}

// The Id attribute of every element `nome` of namespace `ns` under `no`
// made an ID, as xmlsec1's --id-attr does; false on an Id given twice.
bool MarcaIds(xmlDocPtr doc, xmlNodePtr no, const std::string& nome, const char* ns) {
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE) continue;
        // Walks the siblings and recurses into their children, so the whole tree is covered depth
        // first.
        if (xmlSecCheckNodeName(no, BAD_CAST nome.c_str(), BAD_CAST ns)) {
            if (xmlAttrPtr atributo = xmlHasProp(no, BAD_CAST "Id")) {
                const std::unique_ptr<xmlChar, TLibera> valor(xmlNodeListGetString(doc, atributo->children, 1));
                if (!valor) return false;
                const xmlAttrPtr outro = xmlGetID(doc, valor.get());
                // An Id value already registered on a different attribute counts as a duplicate.
                // Meeting the same attribute again is accepted and not re-added.
                if (outro && outro != atributo) return false;
                if (!outro) xmlAddID(nullptr, doc, valor.get(), atributo);
            }
        }
        if (!MarcaIds(doc, no->children, nome, ns)) return false;
    }
    return true;
}

// The keys manager that trusts the certificate `ca` (PEM) beside the
// system's authorities, as xmlsec1 sets it up at each start; one per
// certificate (UmPorChave: a keys manager is only read while it verifies),
// since loading the system's authorities costs far more than a verification.
xmlSecKeysMngrPtr GerenteDeChaves(const std::string& ca) {
    return UmPorChave<xmlSecKeysMngr>(ca, [&] {
        std::unique_ptr<xmlSecKeysMngr, TLibera> novo(xmlSecKeysMngrCreate());
        // If either setup step fails, the manager is freed and null is returned, which leaves the
        // cache entry empty for a retry.
        if (novo && (xmlSecCryptoAppDefaultKeysMngrInit(novo.get()) < 0 ||
                     xmlSecCryptoAppKeysMngrCertLoadMemory(novo.get(), reinterpret_cast<const xmlSecByte*>(ca.data()),
                                                           ca.size(), xmlSecKeyDataFormatPem,
                                                           xmlSecKeyDataTypeTrusted) < 0))
            novo.reset();
        return novo;
    });
}

// The document read as xmlsec1 reads it, with the Id attributes of the
// elements `elementoId` made IDs; null (and `erro` told) when it cannot.
std::unique_ptr<xmlDoc, TLibera> DocumentoComIds(const std::string& xml, const std::string& elementoId,
                                                       std::string& erro) {
    // NONET keeps the parser from fetching anything over the network, and NOERROR/NOWARNING stop
    // libxml2 from printing its own messages.
    constexpr int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, TLibera> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr, opcoes));
    if (!doc) erro = "o documento não é XML bem formado";
    else if (!MarcaIds(doc.get(), xmlDocGetRootElement(doc.get()), elementoId, kNamespaceNFe))
        erro = "Id repetido ou ilegível em " + elementoId;
    // A parsed document whose Ids failed to mark is dropped, so callers only need to test for
    // null.
    if (!erro.empty()) doc.reset();
    return doc;
}

xmlNodePtr PrimeiraAssinatura(xmlDocPtr doc) {
    // xmlSecFindNode searches the root and its descendants, so the first Signature found in
    // document order is used wherever it sits.
    return xmlSecFindNode(xmlDocGetRootElement(doc), xmlSecNodeSignature, xmlSecDSigNs);
}

} // namespace

// The document must already hold a Signature template, which xmlsec fills in place; the whole
// document with the filled signature is returned.
std::string AssinaturaXmlsec(const std::string& xml, const std::string& chavePem, const std::string& certificadoPem,
                             const std::string& elementoId) {
    IniciaXmlsec();
    ErroXmlsec.clear();
    std::string erro;
    const auto doc = DocumentoComIds(xml, elementoId, erro);
    if (!doc) throw std::runtime_error("xmlsec não assinou: " + erro);
    const xmlNodePtr modelo = PrimeiraAssinatura(doc.get());
    if (!modelo) throw std::runtime_error("xmlsec não assinou: o documento não tem modelo de Signature");
    std::unique_ptr<xmlSecKey, TLibera> chave(
        xmlSecCryptoAppKeyLoad(chavePem.c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr));
    if (!chave || xmlSecCryptoAppKeyCertLoad(chave.get(), certificadoPem.c_str(), xmlSecKeyDataFormatPem) < 0)
        throw std::runtime_error("xmlsec não carregou a chave " + chavePem + ": " + ErroXmlsec);
    std::unique_ptr<xmlSecDSigCtx, TLibera> contexto(xmlSecDSigCtxCreate(nullptr));
    if (!contexto) throw std::runtime_error("xmlsec não assinou: " + ErroXmlsec);
    // The context takes ownership of the key and destroys it with itself, so the unique_ptr gives
    // it up.
    contexto->signKey = chave.release();
    if (xmlSecDSigCtxSign(contexto.get(), modelo) < 0) throw std::runtime_error("xmlsec não assinou: " + ErroXmlsec);
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemory(doc.get(), &texto, &tamanho);
    // Frees libxml2's buffer once the string copy has been made.
    const std::unique_ptr<xmlChar, TLibera> liberado(texto);
    return std::string(reinterpret_cast<const char*>(texto), static_cast<size_t>(tamanho));
}

// Returns an empty string when the signature verifies, otherwise the reason. A negative return
// means verification could not run, while a completed run can still report that the signature does
// not match.
std::string FalhaAssinaturaXmlsec(const std::string& xml, const std::string& caPem, const std::string& elementoId) {
    IniciaXmlsec();
    ErroXmlsec.clear();
    // The certificate file is read on every call, but the keys manager is cached by its contents.
    const xmlSecKeysMngrPtr gerente = GerenteDeChaves(LerArquivo(caPem));
    if (!gerente) return "o certificado confiável não carregou (" + caPem + "): " + ErroXmlsec;
    std::string erro;
    const auto doc = DocumentoComIds(xml, elementoId, erro);
    if (!doc) return erro;
    const xmlNodePtr assinatura = PrimeiraAssinatura(doc.get());
    if (!assinatura) return "o documento não tem elemento Signature";
    std::unique_ptr<xmlSecDSigCtx, TLibera> contexto(xmlSecDSigCtxCreate(gerente));
    if (!contexto || xmlSecDSigCtxVerify(contexto.get(), assinatura) < 0)
        return "a verificação não se completou: " + ErroXmlsec;
    if (contexto->status != xmlSecDSigStatusSucceeded) return "a assinatura não confere: " + ErroXmlsec;
    return {};
}

TValidadorNFe::TValidadorNFe() {
    static std::atomic<int> seq{0};
    FPasta = fs::temp_directory_path() /
             ("nfe_validacao_" + std::to_string(::getpid()) + "_" + std::to_string(seq++));
    fs::create_directories(FPasta);
    // openssl writes key.pem and cert.pem into the folder; its stderr is discarded.
    SaidaComando("cd " + Aspas(FPasta.string()) +
                 " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
                 "-subj /CN=Teste -days 2 2>/dev/null");
}

TValidadorNFe::~TValidadorNFe() {
    std::error_code ec;
    fs::remove_all(FPasta, ec);
}

std::string TValidadorNFe::Assinar(const std::string& xml) const {
    size_t fim = xml.rfind("</NFe>");
    if (fim == std::string::npos) throw std::runtime_error("documento sem </NFe>");
    // The template goes right before the last "</NFe>", with a reference built from the infNFe Id,
    // and infNFe's Id attributes are marked so the reference resolves.
    const std::string comModelo = xml.substr(0, fim) + SignatureTemplate(ExtrairURI(xml, "infNFe")) + xml.substr(fim);
    return AssinaturaXmlsec(comModelo, (FPasta / "key.pem").string(), (FPasta / "cert.pem").string(), "infNFe");
}

std::vector<std::string> TValidadorNFe::ErrosEsquema(const std::string& xml) const {
    return ErrosEsquemaXsd(xml, Esquema());
}

std::vector<std::string> ErrosEsquemaXsd(const std::string& xml, const std::string& caminhoXsd) {
    xmlSchemaPtr schema = SchemaDoArquivo(caminhoXsd);
    std::vector<std::string> erros;
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr, XML_PARSE_NONET);
    // An unparsable document yields one entry and never reaches validation.
    if (!doc) return {"o documento não é XML bem formado"};
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vc, reinterpret_cast<xmlStructuredErrorFunc>(ColetarErro), &erros);
    int r = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    // A failed validation with no collected message still gets an entry, so an empty list always
    // means the document is valid.
    if (r != 0 && erros.empty()) erros.push_back("inválido (código " + std::to_string(r) + ")");
    return erros;
}

bool TValidadorNFe::Verificar(const std::string& xml) const {
    // Verifies against the folder's own certificate, so only documents signed by this validator's
    // key pass.
    return FalhaAssinaturaXmlsec(xml, (FPasta / "cert.pem").string(), "infNFe").empty();
}

void TValidadorNFe::LerAssinatura(const std::string& assinado, TSignature& signature) {
    auto semQuebras = [](std::string s) {
        // Line breaks inside the base64 values are removed, so each value compares as a single
        // line.
        std::erase_if(s, [](char c) { return c == '\n' || c == '\r'; });
        return s;
    };
    signature.DigestValue = semQuebras(ExtrairConteudoTag(assinado, "DigestValue"));
    signature.SignatureValue = semQuebras(ExtrairConteudoTag(assinado, "SignatureValue"));
    signature.X509Certificate = semQuebras(ExtrairConteudoTag(assinado, "X509Certificate"));
}
