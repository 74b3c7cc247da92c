#include "tests/support/fiscal/NFeValidacao.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/Signature.h"
#include "tests/support/SaidaComando.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

std::string Esquema() {
    return std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd";
}

std::string IdAttr() { return std::string("--id-attr:Id ") + kNamespaceNFe + ":infNFe"; }

struct TSchemaFree {
    void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
};

// Each schema is parsed once per process; parsing it takes longer than a validation.
xmlSchemaPtr SchemaDoArquivo(const std::string& caminho) {
    static std::mutex trava;
    static std::map<std::string, std::unique_ptr<xmlSchema, TSchemaFree>> schemas;
    std::lock_guard<std::mutex> l(trava);
    auto& schema = schemas[caminho];
    if (!schema) {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.c_str());
        schema.reset(xmlSchemaParse(pc));
        xmlSchemaFreeParserCtxt(pc);
        if (!schema) throw std::runtime_error("esquema não carregou: " + caminho);
    }
    return schema.get();
}

void ColetarErro(void* dados, const xmlError* erro) {
    auto* erros = static_cast<std::vector<std::string>*>(dados);
    std::string msg = erro && erro->message ? erro->message : "erro";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    erros->push_back("linha " + std::to_string(erro ? erro->line : 0) + ": " + msg);
}

} // namespace

TValidadorNFe::TValidadorNFe() {
    static std::atomic<int> seq{0};
    FPasta = fs::temp_directory_path() /
             ("nfe_validacao_" + std::to_string(::getpid()) + "_" + std::to_string(seq++));
    fs::create_directories(FPasta);
    SaidaComando("cd " + Aspas(FPasta.string()) +
                 " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem "
                 "-subj /CN=Teste -days 2 2>/dev/null");
}

TValidadorNFe::~TValidadorNFe() {
    std::error_code ec;
    fs::remove_all(FPasta, ec);
}

fs::path TValidadorNFe::Gravar(const std::string& nome, const std::string& texto) const {
    fs::path p = FPasta / nome;
    std::ofstream(p, std::ios::binary) << texto;
    return p;
}

std::string TValidadorNFe::Assinar(const std::string& xml) const {
    size_t fim = xml.rfind("</NFe>");
    if (fim == std::string::npos) throw std::runtime_error("documento sem </NFe>");
    std::string comModelo = xml.substr(0, fim) + SignatureTemplate(ExtrairURI(xml, "infNFe")) + xml.substr(fim);
    fs::path entrada = Gravar("nfe.xml", comModelo);
    fs::path saida = FPasta / "assinado.xml";
    SaidaComando("xmlsec1 --sign --privkey-pem " + Aspas((FPasta / "key.pem").string() + "," +
                                                         (FPasta / "cert.pem").string()) +
                 " " + IdAttr() + " --output " + Aspas(saida.string()) + " " + Aspas(entrada.string()) +
                 " 2>&1");
    std::ifstream f(saida, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> TValidadorNFe::ErrosEsquema(const std::string& xml) const {
    return ErrosEsquemaXsd(xml, Esquema());
}

std::vector<std::string> ErrosEsquemaXsd(const std::string& xml, const std::string& caminhoXsd) {
    xmlSchemaPtr schema = SchemaDoArquivo(caminhoXsd);
    std::vector<std::string> erros;
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "documento.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return {"o documento não é XML bem formado"};
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vc, reinterpret_cast<xmlStructuredErrorFunc>(ColetarErro), &erros);
    int r = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (r != 0 && erros.empty()) erros.push_back("inválido (código " + std::to_string(r) + ")");
    return erros;
}

bool TValidadorNFe::Verificar(const std::string& xml) const {
    fs::path p = Gravar("verificar.xml", xml);
    try {
        SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas((FPasta / "cert.pem").string()) + " " + IdAttr() +
                     " " + Aspas(p.string()) + " 2>&1");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void TValidadorNFe::LerAssinatura(const std::string& assinado, TSignature& signature) {
    auto semQuebras = [](std::string s) {
        std::erase_if(s, [](char c) { return c == '\n' || c == '\r'; });
        return s;
    };
    signature.DigestValue = semQuebras(ExtrairConteudoTag(assinado, "DigestValue"));
    signature.SignatureValue = semQuebras(ExtrairConteudoTag(assinado, "SignatureValue"));
    signature.X509Certificate = semQuebras(ExtrairConteudoTag(assinado, "X509Certificate"));
}
