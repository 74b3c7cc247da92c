/*
 * Plays the tax authority's web services for tests, on an HTTPS test server that asks for client
 * certificates from the test PKI. The constructor registers a POST handler for each service under
 * "/ws/" (test environment) and "/wsp/" (production). A request goes from Atender to Responder,
 * which records it, reads its SOAP 1.2 envelope with LerEnvelope and takes the service's next
 * programmed behaviour. It then either acts that behaviour out or goes through ProcessarEmOrdem
 * and Processar to one Responder* function per service, which checks the request against the XSD
 * schemas. Authorised notes, batches, events and CSCs are kept in containers under FTrava;
 * authorisations are serialised by FTravaDocumentos and events by FTravaEventos, and a protocol
 * query waits until none of them is in progress.
 */
#include "tests/support/fiscal/AutoridadeFiscalTeste.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <stdexcept>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscBase64.h"
#include "tests/support/ServidorHttpsTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"
#include "tests/support/fiscal/GzipTeste.h"

namespace {

constexpr const char* kNFe = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* kVerAplic = "SEFAZ_TESTE_1.0";

// The schema files are read from the source tree, in the package folder for this layout version.
std::string Schema(const std::string& nome) {
    return std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/" + nome;
}

// One parsed request, read by XPath over local names.
class TXml {
public:
    // XML_PARSE_NONET keeps the parser off the network. A request that fails to parse leaves FDoc
    // null, and every query then answers "".
    explicit TXml(const std::string& texto)
        : FDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "pedido.xml", nullptr, XML_PARSE_NONET)) {}
    ~TXml() { xmlFreeDoc(FDoc); }
    TXml(const TXml&) = delete;
    TXml& operator=(const TXml&) = delete;
    bool Valido() const { return FDoc != nullptr; }
    // The text of the first element of that local name; "" when absent.
    std::string Valor(const std::string& nome) const { return Consultar("string(//*[local-name()='" + nome + "'])"); }
    std::string Atributo(const std::string& elemento, const std::string& atributo) const {
        // The attribute is matched by its plain name; "" when the element or the attribute is
        // absent.
        return Consultar("string(//*[local-name()='" + elemento + "']/@" + atributo + ")");
    }
    int Quantos(const std::string& nome) const {
        // The "0" prefix keeps stoi working on the "" a null document gives: three matches make
        // "03", which is 3, and no document makes "0".
        return std::stoi("0" + Consultar("string(count(//*[local-name()='" + nome + "']))"));
    }

private:
    // The names are spliced into the expression unquoted, so they must not contain quotes.
    // Wrapping in string() makes every result a string value, and a new context is made and freed
    // on each call.
    std::string Consultar(const std::string& expressao) const {
        if (!FDoc) return {};
        xmlXPathContextPtr ctx = xmlXPathNewContext(FDoc);
        xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx);
        // An expression that fails to evaluate gives a null r and so "".
        std::string valor = r && r->stringval ? reinterpret_cast<const char*>(r->stringval) : "";
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(ctx);
        return valor;
    }
    xmlDocPtr FDoc;
};

std::string Elemento(const std::string& nome, const std::string& valor) {
    // The value goes in unescaped, so it must already be valid XML text.
    return "<" + nome + ">" + valor + "</" + nome + ">";
}

// A moment as Brasília time: "2026-01-02T10:20:30-03:00".
std::string HoraDeBrasilia(std::time_t instante) {
    // A fixed three-hour offset with no daylight saving: the shifted instant is broken down as
    // UTC. For example, 13:20:30 UTC is written as "10:20:30-03:00".
    const std::time_t t = instante - 3 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return texto;
}

std::string Digitos(const std::string& s) {
    // Keeps only the decimal digits, so "NFe3526..." becomes "3526...".
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// The CNPJ of the "NAME:CNPJ" common name of an ICP-Brasil style subject.
std::string CNPJDoSujeito(const std::string& sujeito) {
    // A subject "/O=X/CN=LOJA:11222333000181" gives "11222333000181". A subject without CN=, or a
    // CN without a colon, gives "". The last colon is the one used.
    const size_t cn = sujeito.find("CN=");
    if (cn == std::string::npos) return {};
    const size_t fim = sujeito.find('/', cn);
    const std::string nome = sujeito.substr(cn + 3, fim == std::string::npos ? std::string::npos : fim - cn - 3);
    const size_t dois = nome.rfind(':');
    return dois == std::string::npos ? std::string() : Digitos(nome.substr(dois + 1));
}

// The text of the n-th (from 0) element of that name, whole ("" when absent).
std::string ElementoInteiro(const std::string& texto, const std::string& nome, int n = 0) {
    // An element starts either with "<name " (with attributes) or with "<name>". npos is the
    // largest value, so min picks whichever form is found first.
    const auto inicio = [&](size_t de) {
        return std::min(texto.find("<" + nome + " ", de), texto.find("<" + nome + ">", de));
    };
    size_t ini = inicio(0);
    // Each further start is searched from one past the previous one, so for n=2 it is the third
    // opening tag in the text.
    for (int i = 0; i < n && ini != std::string::npos; ++i) ini = inicio(ini + 1);
    if (ini == std::string::npos) return {};
    const size_t fim = texto.find("</" + nome + ">", ini);
    // The result runs through the first closing tag after the start: fim plus nome.size()+3 covers
    // "</", the name and ">".
    return fim == std::string::npos ? std::string() : texto.substr(ini, fim + nome.size() + 3 - ini);
}

// The "cStat|xMotivo" pair callers split with substr(0, 3) and substr(4), which relies on cStat
// always having three digits.
std::string Rejeicao(int cStat, const std::string& xMotivo) { return std::to_string(cStat) + "|" + xMotivo; }

// The issuer, model, series and number of an NFe element.
std::string NumeroDoDocumento(const TXml& nfe) {
    // The key for the duplicate-number check. Valor takes the first element of each name in
    // document order.
    return nfe.Valor("CNPJ") + "|" + nfe.Valor("mod") + "|" + nfe.Valor("serie") + "|" + nfe.Valor("nNF");
}

// The production environment gets "/wsp/", the test environment "/ws/".
std::string Caminho(const std::string& servico, bool producao) { return (producao ? "/wsp/" : "/ws/") + servico; }

}  // namespace

// The request data is parsed again on each call.
std::string TAutoridadeFiscalTeste::TPedido::Valor(const std::string& nome) const { return TXml(Dados).Valor(nome); }

struct TAutoridadeFiscalTeste::TDocumento {
    std::string protNFe;      // the authorisation protocol element
    std::string nRec;         // the receipt of the batch that brought it
    std::string cUF;
    std::vector<std::string> eventos;  // procEventoNFe elements of registered events
    // tpEvento followed by a sequence padded to two digits, as RegraDoEvento compares them.
    std::vector<std::string> registrados;  // type + sequence of each registered event
    bool cancelado = false;
    std::string protocoloCancelamento;
};

// A batch the authority processed, kept for the receipt query.
struct TAutoridadeFiscalTeste::TLote {
    std::string cUF;
    std::string tpAmb;
    std::string cnpjTransmissor;  // the CNPJ of the certificate that sent it
    std::string dhRecbto;
    std::string protocolos;       // the protNFe elements of its notes
};

struct TAutoridadeFiscalTeste::TResposta {
    std::string Documento;
};

// A send the authority keeps to register late.
struct TAutoridadeFiscalTeste::TRetido {
    bool producao = false;
    std::string dados;
    std::string sujeito;
    std::time_t recebido = 0;
    int faltam217 = 1;  // queries of its key still to be answered 217
    // How long after the last 217 answer the note is registered, on a thread of its own; zero
    // registers it at once.
    std::chrono::milliseconds depois{0};
};

TAutoridadeFiscalTeste::TAutoridadeFiscalTeste(const TPkiTeste& pki) : FPki(pki) {
    FServidor = std::make_unique<TServidorHttpsTeste>(TOpcoesServidorHttps{pki.ServidorCert, pki.ServidorChave, pki.CaCert});
    for (const char* servico : {StatusServico, Autorizacao, ConsultaProtocolo, Inutilizacao, RecepcaoEvento,
                                RetAutorizacao, ConsultaCadastro, AdministrarCSC, DistribuicaoDFe}) {
        const std::string nome = servico;
        // Each of the nine services is registered for both environments: eighteen routes.
        for (const bool producao : {false, true})
            FServidor->Http().Post(Caminho(nome, producao),
                                   [this, nome, producao](const httplib::Request& req, httplib::Response& res) {
                                       // nome is captured by value, because the loop variable
                                       // points into the list of literals.
                                       Atender(nome, producao, req, res);
                                   });
    }
    // Started only after every route is registered.
    FServidor->Iniciar();
}

TAutoridadeFiscalTeste::~TAutoridadeFiscalTeste() {
    // Stopped (its handlers finished) while the server still exists: a
    // handler still running reaches it for its programmed delay, and a late
    // registration waiting for its time gives up.
    FServidor->Parar();
    EsperarRegistrosTardios();
    // The late-registration threads were joined above, so none of them reaches the server after it
    // is destroyed.
    FServidor.reset();
}

std::string TAutoridadeFiscalTeste::Agora() const { return HoraDeBrasilia(Relogio()); }

void TAutoridadeFiscalTeste::EsperarRegistrosTardios() {
    std::vector<std::thread> tardios;
    {
        std::lock_guard<std::mutex> l(FTrava);
        // The threads are swapped out under the lock and joined outside it, because
        // RegistrarRetido takes FTrava and would block on a join made under it.
        tardios.swap(FTardios);
    }
    for (std::thread& t : tardios) t.join();
}

std::string TAutoridadeFiscalTeste::Url(const std::string& servico, bool producao) const {
    return FServidor->Url(Caminho(servico, producao));
}

std::string TAutoridadeFiscalTeste::TabelaServicos(const std::string& tabela, const std::string& secao) const {
    // A section whose name ends in "_P" gets the production paths.
    const bool p = secao.ends_with("_P");
    // Distribution is not in this table; TabelaAmbienteNacional gives its address.
    const std::map<std::string, std::string> enderecos{
        {"NfeStatusServico_4.00", Url(StatusServico, p)}, {"NfeAutorizacao_4.00", Url(Autorizacao, p)},
        {"NfeConsultaProtocolo_4.00", Url(ConsultaProtocolo, p)}, {"NfeInutilizacao_4.00", Url(Inutilizacao, p)},
        {"RecepcaoEvento_1.00", Url(RecepcaoEvento, p)}, {"NfeRetAutorizacao_4.00", Url(RetAutorizacao, p)},
        {"NfeConsultaCadastro_2.00", Url(ConsultaCadastro, p)},
        {"AdministrarCSCNFCe_1.00", Url(AdministrarCSC, p)}};
    std::istringstream linhas(tabela);
    std::string linha, r, atual;
    // Rewrites the INI-like table with CRLF line endings. In the section asked for, every listed
    // key is written, with this server's URL, right after the section header, and its old line is
    // dropped. Every other line and section is copied as it stands.
    while (std::getline(linhas, linha)) {
        // The CR is stripped so that section and key comparisons also work on CRLF input.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.starts_with("[")) {
            atual = linha;
            r += linha + "\r\n";
            if (atual == "[" + secao + "]")
                for (const auto& [chave, url] : enderecos) r += chave + "=" + url + "\r\n";
            continue;
        }
        // A line without '=' gives the whole line as its key.
        const std::string chave = linha.substr(0, linha.find('='));
        if (atual == "[" + secao + "]" && enderecos.count(chave)) continue;
        r += linha + "\r\n";
    }
    return r;
}

std::string TAutoridadeFiscalTeste::TabelaAmbienteNacional() const {
    return "[NFe_AN_H]\r\nNFeDistribuicaoDFe_1.01=" + Url(DistribuicaoDFe, false) +
           "\r\n\r\n[NFe_AN_P]\r\nNFeDistribuicaoDFe_1.01=" + Url(DistribuicaoDFe, true) + "\r\n";
}

void TAutoridadeFiscalTeste::DisponibilizarDFe(const std::string& schema, const std::string& xml) {
    std::lock_guard<std::mutex> l(FTrava);
    // Order gives the NSU: the i-th document added (from 0) is distributed as NSU i+1.
    FDistribuicao.emplace_back(schema, xml);
}

void TAutoridadeFiscalTeste::Programar(const std::string& servico, const TProgramacao& programacao) {
    std::lock_guard<std::mutex> l(FTrava);
    // A FIFO queue per service: each valid request takes one entry from the front.
    FProgramacao[servico].push_back(programacao);
}

std::vector<TAutoridadeFiscalTeste::TPedido> TAutoridadeFiscalTeste::Pedidos() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FPedidos;
}

std::vector<TAutoridadeFiscalTeste::TPedido> TAutoridadeFiscalTeste::Pedidos(const std::string& servico) const {
    std::vector<TPedido> r;
    // A copy taken under the lock, then filtered without it.
    for (TPedido& p : Pedidos())
        if (p.Servico == servico) r.push_back(std::move(p));
    return r;
}

std::vector<std::string> TAutoridadeFiscalTeste::ErrosInternos() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FErros;
}

std::string TAutoridadeFiscalTeste::ProtocoloDe(const std::string& chave) const {
    std::lock_guard<std::mutex> l(FTrava);
    auto it = FDocumentos.find(chave);
    if (it == FDocumentos.end()) return {};
    const size_t p = it->second->protNFe.find("<nProt>");
    // The protocol number is the 15 characters after "<nProt>", which is 7 characters long; "" for
    // a key that is not authorised.
    return p == std::string::npos ? std::string() : it->second->protNFe.substr(p + 7, 15);
}

std::string TAutoridadeFiscalTeste::EsperarProtocoloDe(const std::string& chave,
                                                      std::chrono::milliseconds prazo) const {
    const auto fim = std::chrono::steady_clock::now() + prazo;
    std::string protocolo = ProtocoloDe(chave);
    // Polls every 20 ms until a protocol appears or the deadline passes; "" when it times out.
    while (protocolo.empty() && std::chrono::steady_clock::now() < fim) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        protocolo = ProtocoloDe(chave);
    }
    return protocolo;
}

std::string TAutoridadeFiscalTeste::CancelamentoDe(const std::string& chave) const {
    std::lock_guard<std::mutex> l(FTrava);
    auto it = FDocumentos.find(chave);
    return it == FDocumentos.end() ? std::string() : it->second->protocoloCancelamento;
}

std::vector<std::string> TAutoridadeFiscalTeste::ChavesAutorizadas() const {
    std::vector<std::string> chaves;
    {
        std::lock_guard<std::mutex> l(FTrava);
        for (const auto& [chave, doc] : FDocumentos) chaves.push_back(chave);
    }
    return chaves;
}

std::vector<std::string> TAutoridadeFiscalTeste::Recibos() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FRecibos;
}

std::chrono::nanoseconds TAutoridadeFiscalTeste::TempoProprio() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FTempoProprio;
}

void TAutoridadeFiscalTeste::Atender(const std::string& servico, bool producao, const httplib::Request& req,
                                     httplib::Response& res) {
    // The time counts everything Responder does, programmed delays included, and is summed over
    // requests, even ones running at the same time.
    const auto inicio = std::chrono::steady_clock::now();
    Responder(servico, producao, req, res);
    std::lock_guard<std::mutex> l(FTrava);
    FTempoProprio += std::chrono::steady_clock::now() - inicio;
}

namespace {

constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

std::string Fault(const std::string& codigo, const std::string& motivo) {
    // The code and reason go in unescaped.
    return std::string("<soap:Envelope xmlns:soap=\"") + kSoap12 + "\"><soap:Body><soap:Fault><soap:Code><soap:Value>" +
            codigo + "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">" + motivo +
            "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

bool NoNamespace(const xmlNode* no, const char* nome, const std::string& ns) {
    // True only for an element with that local name and a namespace whose URI equals ns; an
    // element without a namespace gives false.
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome) && no->ns &&
           ns == reinterpret_cast<const char*>(no->ns->href);
}

// The element children of a node (text between them must be blank).
std::vector<xmlNode*> Elementos(const xmlNode* pai, bool& soBrancos) {
    // soBrancos is only ever set to false, never back to true, so one flag set to true by the
    // caller gathers the result of every call made with it.
    std::vector<xmlNode*> r;
    for (xmlNode* c = pai->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) r.push_back(c);
        else if (c->type == XML_TEXT_NODE && !xmlIsBlankNode(c)) soBrancos = false;
    }
    return r;
}

// The element as it stands in the envelope, in UTF-8.
std::string Serializado(xmlNode* elemento) {
    // The element and its subtree, written by libxml's save API into a memory buffer.
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", 0);
    xmlSaveTree(ctxt, elemento);
    xmlSaveClose(ctxt);
    std::string texto(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

}  // namespace

// The request read as the real server reads it: the whole body parsed as
// XML, a SOAP 1.2 envelope whose body holds the service's operation element
// with one request document. Any fault is answered as a SOAP Fault ("" when
// the envelope is sound).
std::string TAutoridadeFiscalTeste::LerEnvelope(const std::string& servico, const std::string& corpo,
                                                std::string& dados) const {
    // NOERROR and NOWARNING keep libxml from printing diagnostics for a broken body; NONET keeps
    // the parser off the network.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), "envelope.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return Fault("soap:Sender", "O envelope SOAP não é um XML bem formado");
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    // The name and the presence of a namespace are checked first, so an Envelope in another
    // namespace gets VersionMismatch rather than a plain refusal.
    if (!raiz || !xmlStrEqual(raiz->name, BAD_CAST "Envelope") || !raiz->ns)
        return Fault("soap:Sender", "O documento recebido não é um envelope SOAP");
    if (!NoNamespace(raiz, "Envelope", kSoap12))
        return Fault("soap:VersionMismatch", "Versão do envelope SOAP não suportada: use SOAP 1.2");
    bool soBrancos = true;
    std::vector<xmlNode*> partes = Elementos(raiz, soBrancos);
    // Only a Header that comes first is allowed, and it is skipped.
    if (!partes.empty() && NoNamespace(partes.front(), "Header", kSoap12)) partes.erase(partes.begin());
    // After the Header, exactly one Body may remain, and any text between the envelope's elements
    // must be blank.
    if (partes.size() != 1 || !NoNamespace(partes.front(), "Body", kSoap12) || !soBrancos)
        return Fault("soap:Sender", "Envelope SOAP sem o corpo (Body) ou com elementos fora dele");
    const std::string wsdl = std::string(kNFe) + "/wsdl/" + servico;
    std::vector<xmlNode*> operacao = Elementos(partes.front(), soBrancos);
    // Distribution wraps nfeDadosMsg in one more element, nfeDistDFeInteresse, which is unwrapped
    // here.
    if (servico == DistribuicaoDFe) {
        if (operacao.size() != 1 || !NoNamespace(operacao.front(), "nfeDistDFeInteresse", wsdl))
            return Fault("soap:Sender", "Operação desconhecida para o serviço " + servico);
        operacao = Elementos(operacao.front(), soBrancos);
    }
    if (operacao.size() != 1 || !NoNamespace(operacao.front(), "nfeDadosMsg", wsdl))
        return Fault("soap:Sender", "Envelope sem nfeDadosMsg do serviço " + servico);
    const std::vector<xmlNode*> documento = Elementos(operacao.front(), soBrancos);
    // soBrancos now covers every level read so far, so stray text at any of them is refused here.
    if (documento.size() != 1 || !soBrancos)
        return Fault("soap:Sender", "nfeDadosMsg deve conter exatamente um documento XML");
    // dados is set only when the envelope is sound.
    dados = Serializado(documento.front());
    return {};
}

void TAutoridadeFiscalTeste::Responder(const std::string& servico, bool producao, const httplib::Request& req,
                                       httplib::Response& res) {
    const std::string tipo = req.get_header_value("Content-Type");
    const size_t acao = tipo.find("action=\"");
    // The action parameter of Content-Type: for `application/soap+xml; action="urn:x"` it gives
    // "urn:x". acao+8 skips the 8 characters of `action="`, and the text runs to the next quote.
    TPedido pedido{servico, acao == std::string::npos ? "" : tipo.substr(acao + 8, tipo.find('"', acao + 8) - acao - 8),
                   req.body, req.get_header_value("Accept-Encoding"), ""};
    const std::string falha = LerEnvelope(servico, req.body, pedido.Dados);
    std::optional<TProgramacao> prog;
    {
        std::lock_guard<std::mutex> l(FTrava);
        // Every request is recorded, broken envelopes included.
        FPedidos.push_back(pedido);
        auto& fila = FProgramacao[servico];
        // A broken envelope is not processed: the programmed answer waits for the next request.
        if (falha.empty() && !fila.empty()) {
            prog = fila.front();
            fila.pop_front();
        }
    }
    if (!falha.empty()) {
        // A broken envelope gets HTTP 400 with the fault, and no programmed behaviour is used up.
        res.status = 400;
        Escrever(res, falha);
        return;
    }
    if (prog && prog->Modo == TModo::Segurar) {
        // Segurar holds the request with no answer; the loop ends only when Esperar returns false.
        while (FServidor->Esperar(std::chrono::hours(1))) {
        }
        return;
    }
    const std::string envelope = std::string("<soap:Envelope xmlns:soap=\"") + kSoap12 + "\"><soap:Body>";
    // A retained note is kept only for the authorisation service. Any other service given
    // RegistrarTarde just receives the 500 below.
    if (prog && prog->Modo == TModo::RegistrarTarde && servico == Autorizacao)
        Reter(producao, pedido.Dados, TServidorHttpsTeste::SujeitoCliente(req), *prog);
    if (prog && (prog->Modo == TModo::Falha500 || prog->Modo == TModo::RegistrarTarde)) {
        // The client sees an internal error even though, with RegistrarTarde, its note is kept for
        // later registration.
        res.status = 500;
        Escrever(res, Fault("soap:Receiver", "Erro interno no servidor"));
        return;
    }
    // CorpoVazio answers with an empty body and the default status.
    if (prog && prog->Modo == TModo::CorpoVazio) return;
    if (prog && prog->Modo == TModo::Corpo) {
        // Corpo sends xMotivo as the whole body, with no envelope and no FormaDaResposta.
        Escrever(res, prog->xMotivo);
        return;
    }
    // Documento uses xMotivo as the response document: it is wrapped in the envelope but neither
    // processed nor checked against a schema.
    const TResposta resposta =
        prog && prog->Modo == TModo::Documento
            ? TResposta{prog->xMotivo}
            : ProcessarEmOrdem(servico, producao, pedido.Dados, TServidorHttpsTeste::SujeitoCliente(req),
                        prog ? &*prog : nullptr);
    // Generated responses are checked against the response schema. Errors are collected for
    // ErrosInternos and do not change the answer.
    if (!prog || prog->Modo != TModo::Documento) ConferirResposta(servico, resposta.Documento);
    const std::string resultado = servico == DistribuicaoDFe
                                      ? "<nfeDistDFeInteresseResponse xmlns=\"" + std::string(kNFe) + "/wsdl/" +
                                            servico + "\"><nfeDistDFeInteresseResult>" + resposta.Documento +
                                            "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>"
                                      : "<nfeResultMsg xmlns=\"" + std::string(kNFe) + "/wsdl/" + servico + "\">" +
                                            resposta.Documento + "</nfeResultMsg>";
    const std::string simples = envelope + resultado + "</soap:Body></soap:Envelope>";
    // FormaDaResposta, when set, may reshape the whole envelope text.
    const std::string corpo = FormaDaResposta ? FormaDaResposta(simples) : simples;
    // Atrasar waits for Atraso before writing the answer.
    if (prog && prog->Modo == TModo::Atrasar) FServidor->Esperar(Atraso);
    if (prog && prog->Modo == TModo::Cortar) {
        // Cortar sends the first half while declaring the full length, so the client gets a cut
        // body: 500 bytes of a 1000-byte answer, announced as 1000.
        TServidorHttpsTeste::CortarResposta(res, corpo.substr(0, corpo.size() / 2), corpo.size());
        return;
    }
    Escrever(res, corpo);
}

void TAutoridadeFiscalTeste::Escrever(httplib::Response& res, const std::string& corpo) const {
    // Without an encoding the body goes out plain.
    if (Codificacao.empty()) {
        res.set_content(corpo, "application/soap+xml; charset=utf-8");
        return;
    }
    res.set_header("Content-Encoding", Codificacao);
    // An encoding other than gzip or deflate is named in the header, but the body is sent
    // unchanged.
    const std::string empacotado = Codificacao == "gzip" ? Gzip(corpo) : Codificacao == "deflate" ? Deflate(corpo) : corpo;
    res.set_content(empacotado, "application/soap+xml; charset=utf-8");
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ProcessarEmOrdem(const std::string& servico, bool producao,
                                                                           const std::string& dados,
                                                                           const std::string& sujeito,
                                                                           const TProgramacao* prog) {
    if (servico == ConsultaProtocolo) {
        std::unique_lock<std::mutex> l(FTrava);
        // A protocol query waits until no authorisation or event batch is in progress, so a query
        // made after a send sees the result of that send.
        FLotesProcessados.wait(l, [this] { return FLotesEmProcesso == 0; });
    }
    if (servico != Autorizacao && servico != RecepcaoEvento)
        return Processar(servico, producao, dados, sujeito, prog);
    {
        std::lock_guard<std::mutex> l(FTrava);
        // Counted before the per-kind lock is taken, so queries also wait for batches still queued
        // on that lock.
        ++FLotesEmProcesso;
    }
    // The counter is decremented and waiters are woken on every exit, exceptions included.
    struct TFim {
        TAutoridadeFiscalTeste& a;
        ~TFim() {
            {
                std::lock_guard<std::mutex> l(a.FTrava);
                --a.FLotesEmProcesso;
            }
            a.FLotesProcessados.notify_all();
        }
    } fim{*this};
    // Authorisations are serialised with each other and with RegistrarRetido, which takes the same
    // lock; events are serialised among themselves.
    std::unique_lock<std::mutex> um(servico == RecepcaoEvento ? FTravaEventos : FTravaDocumentos);
    return Processar(servico, producao, dados, sujeito, prog);
}

void TAutoridadeFiscalTeste::ConferirResposta(const std::string& servico, const std::string& resposta) {
    static const std::map<std::string, std::string> esquemas{
        {StatusServico, "retConsStatServ_v4.00.xsd"}, {Autorizacao, "retEnviNFe_v4.00.xsd"},
        {ConsultaProtocolo, "retConsSitNFe_v4.00.xsd"}, {Inutilizacao, "retInutNFe_v4.00.xsd"},
        {RecepcaoEvento, "retEnvEvento_v1.00.xsd"}, {RetAutorizacao, "retConsReciNFe_v4.00.xsd"},
        {ConsultaCadastro, "retConsCad_v2.00.xsd"},
        {DistribuicaoDFe, "retDistDFeInt_v1.01.xsd"}};
    // The CSC administration's schemas are not in the package: its answers are built by hand.
    if (!esquemas.count(servico)) return;
    // Each schema error is stored with the service name and the full response.
    for (const std::string& erro : ErrosEsquemaXsd(resposta, Schema(esquemas.at(servico)))) {
        std::lock_guard<std::mutex> l(FTrava);
        FErros.push_back(servico + ": " + erro + "\n" + resposta);
    }
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::Processar(const std::string& servico, bool producao,
                                                                      const std::string& dados,
                                                                      const std::string& sujeito,
                                                                      const TProgramacao* prog) {
    if (servico == StatusServico) return ResponderStatus(dados, prog);
    if (servico == Autorizacao) {
        const std::time_t agora = Relogio();
        // A fresh authorisation is received and processed at the same instant.
        return ResponderAutorizacao(producao, dados, sujeito, prog, agora, agora);
    }
    if (servico == ConsultaProtocolo) return ResponderConsulta(dados, prog);
    if (servico == Inutilizacao) return ResponderInutilizacao(dados, sujeito, prog);
    if (servico == RetAutorizacao) return ResponderRecibo(dados, sujeito);
    if (servico == ConsultaCadastro) return ResponderCadastro(dados);
    if (servico == AdministrarCSC) return ResponderCSC(dados, sujeito, prog);
    if (servico == DistribuicaoDFe) return ResponderDistribuicao(dados, sujeito, prog);
    // Of the registered services, only RecepcaoEvento reaches this line.
    return ResponderEvento(dados, sujeito, prog);
}

std::string TAutoridadeFiscalTeste::Verificar(const std::string& servico, const std::string& dados,
                                              const std::string& sujeito, const std::string& cnpjEmitente) {
    std::string esquema = servico == StatusServico       ? "consStatServ_v4.00.xsd"
                          : servico == Autorizacao       ? "enviNFe_v4.00.xsd"
                          : servico == ConsultaProtocolo ? "consSitNFe_v4.00.xsd"
                          : servico == Inutilizacao      ? "inutNFe_v4.00.xsd"
                          : servico == RetAutorizacao    ? "consReciNFe_v4.00.xsd"
                          : servico == ConsultaCadastro  ? "consCad_v2.00.xsd"
                          : servico == DistribuicaoDFe   ? "distDFeInt_v1.01.xsd"
                                                         : "envEvento_v1.00.xsd";
    // Each kind of event answers to its own schema; a kind it does not know
    // fails the generic one's detEvento only if malformed, and is refused below.
    if (servico == RecepcaoEvento && dados.find("<tpEvento>110111</tpEvento>") != std::string::npos)
        esquema = "envEventoCancNFe_v1.00.xsd";
    if (servico == RecepcaoEvento && dados.find("<tpEvento>110110</tpEvento>") != std::string::npos)
        esquema = "envCCe_v1.00.xsd";
    // Any schema error is rejection 215, before the other checks.
    if (!ErrosEsquemaXsd(dados, Schema(esquema)).empty()) return Rejeicao(215, "Rejeição: Falha no schema XML");
    const std::string cnpjCertificado = CNPJDoSujeito(sujeito);
    // Only for a 14-digit issuer CNPJ: the first eight digits (the base) must match the
    // certificate's. A certificate without a CNPJ gives "" here, which never matches. Callers that
    // pass "" for the issuer skip this check.
    if (cnpjEmitente.size() == 14 && cnpjEmitente.substr(0, 8) != cnpjCertificado.substr(0, 8))
        return Rejeicao(213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital");
    const char* elementoId = servico == Autorizacao    ? "infNFe"
                             : servico == Inutilizacao ? "infInut"
                             : servico == RecepcaoEvento ? "infEvento"
                                                         : nullptr;
    // The signature is checked only for the three documents that carry one; "" when it is valid.
    if (elementoId) return AssinaturaInvalida(dados, elementoId);
    return {};
}

std::string TAutoridadeFiscalTeste::AssinaturaInvalida(const std::string& dados, const std::string& elementoId) const {
    // An empty failure text means the signature verified against the test CA.
    if (FalhaAssinaturaXmlsec(dados, FPki.CaCert, elementoId).empty()) return {};
    return Rejeicao(297, "Rejeição: Assinatura difere do calculado");
}

std::string TAutoridadeFiscalTeste::NovoProtocolo() {
    std::lock_guard<std::mutex> l(FTrava);
    const std::string n = std::to_string(++FSequencia);
    // "135260" followed by the sequence padded to nine digits: the 7th number is
    // "135260000000007". FSequencia is shared with NovoRecibo, so protocols and receipts never
    // repeat a number.
    return "135260" + std::string(9 - n.size(), '0') + n;
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderStatus(const std::string& dados,
                                                                           const TProgramacao* prog) {
    const TXml pedido(dados);
    std::string cStat = "107", xMotivo = "Serviço em Operação";
    // An empty subject and issuer leave only the schema check.
    if (const std::string erro = Verificar(StatusServico, dados, "", ""); !erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    }
    // tpAmb defaults to "2" and cUF to "35" when the request does not carry them.
    std::string r = std::string("<retConsStatServ xmlns=\"") + kNFe + "\" versao=\"4.00\">" +
                    Elemento("tpAmb", pedido.Valor("tpAmb").empty() ? "2" : pedido.Valor("tpAmb")) +
                    Elemento("verAplic", kVerAplic) + Elemento("cStat", cStat) + Elemento("xMotivo", xMotivo) +
                    Elemento("cUF", pedido.Valor("cUF").empty() ? "35" : pedido.Valor("cUF")) +
                    Elemento("dhRecbto", Agora()) + Elemento("tMed", "1");
    // xObs is added only when the answer is not 107.
    if (cStat != "107") r += Elemento("xObs", "Servico em manutencao programada");
    return {r + "</retConsStatServ>"};
}

std::string TAutoridadeFiscalTeste::RegraDeNegocio(bool producao, const std::string& dados,
                                                   const std::string& chave, std::time_t agora) {
    const std::string nfe = ElementoInteiro(dados, "NFe");
    const std::string numero = NumeroDoDocumento(TXml(nfe));
    {
        std::lock_guard<std::mutex> l(FTrava);
        auto it = FNumeros.find(numero);
        // The same issuer, model, series and number already authorised under another key gives
        // 539, quoting the earlier key and its batch receipt.
        if (it != FNumeros.end() && it->second != chave)
            return Rejeicao(539, "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: " +
                                     it->second + "][nRec:" + FDocumentos.at(it->second)->nRec + "]");
    }
    // Without AplicarRegras only the duplicate-number check runs.
    if (!AplicarRegras) return {};
    TContextoRegras contexto;
    // The environment comes from the endpoint used, not from the request.
    contexto.tpAmb = producao ? "1" : "2";
    contexto.CSCs = CSCs;
    contexto.Agora = agora;
    return RegraViolada(nfe, contexto);
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderAutorizacao(bool producao,
                                                                                const std::string& dados,
                                                                                const std::string& sujeito,
                                                                                const TProgramacao* prog,
                                                                                std::time_t instante,
                                                                                std::time_t processado) {
    const TXml pedido(dados);
    // The Id "NFe" followed by 44 digits gives the access key.
    const std::string chave = Digitos(pedido.Atributo("infNFe", "Id"));
    const std::string tpAmb = pedido.Valor("tpAmb"), cUF = pedido.Valor("cUF");
    std::string cabecalho = Elemento("tpAmb", tpAmb.empty() ? "2" : tpAmb) + Elemento("verAplic", kVerAplic);
    const std::string recebido = HoraDeBrasilia(instante);
    const std::string erro = Verificar(Autorizacao, dados, sujeito, pedido.Valor("CNPJ"));
    const std::string abre = std::string("<retEnviNFe xmlns=\"") + kNFe + "\" versao=\"4.00\">";
    // A schema failure is refused at batch level, with no protNFe. Every other outcome is a 104
    // batch with the note's result inside protNFe.
    if (erro.starts_with("215"))
        return {abre + cabecalho + Elemento("cStat", "215") + Elemento("xMotivo", erro.substr(4)) +
                Elemento("cUF", cUF.empty() ? "35" : cUF) + Elemento("dhRecbto", recebido) + "</retEnviNFe>"};
    std::string cStat = "100", xMotivo = "Autorizado o uso da NF-e";
    std::string reciboDaChave;  // of the batch that brought the key already registered
    {
        std::lock_guard<std::mutex> l(FTrava);
        // A key already registered makes this send a duplicate (204), quoting the receipt of the
        // batch that brought it.
        if (auto it = FDocumentos.find(chave); it != FDocumentos.end()) reciboDaChave = it->second->nRec;
    }
    const bool duplicada = !reciboDaChave.empty();
    // Business rules run only for a sound request that is not a duplicate. They are given
    // processado as their clock, so a late registration is judged at registration time while
    // dhRecbto keeps the moment of receipt.
    const std::string regra = erro.empty() && !duplicada ? RegraDeNegocio(producao, dados, chave, processado) : "";
    // Precedence: validation error, then duplicate key, then business rule, then programmed
    // rejection, then Autorizar150, and otherwise 100.
    if (!erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else if (duplicada) {
        cStat = "204";
        xMotivo = "Rejeição: Duplicidade de NF-e [nRec:" + reciboDaChave + "]";
    } else if (!regra.empty()) {
        cStat = regra.substr(0, 3);
        xMotivo = regra.substr(4);
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    } else if (prog && prog->Modo == TModo::Autorizar150) {
        cStat = "150";
        xMotivo = "Autorizado o uso da NF-e, autorização fora de prazo";
    }
    const bool autorizada = cStat == "100" || cStat == "150";
    std::string inf = Elemento("tpAmb", tpAmb) + Elemento("verAplic", kVerAplic) + Elemento("chNFe", chave) +
                      Elemento("dhRecbto", recebido);
    // nProt and digVal appear only in an authorised protocol.
    if (autorizada) inf += Elemento("nProt", NovoProtocolo()) + Elemento("digVal", pedido.Valor("DigestValue"));
    inf += Elemento("cStat", cStat) + Elemento("xMotivo", xMotivo);
    const std::string prot = "<protNFe versao=\"4.00\"><infProt>" + inf + "</infProt></protNFe>";
    // Every send gets a receipt, rejected ones included, and each receipt uses up a sequence
    // number.
    const std::string recibo = NovoRecibo(cUF);
    if (autorizada) {
        auto doc = std::make_unique<TDocumento>();
        doc->protNFe = prot;
        doc->nRec = recibo;
        doc->cUF = cUF;
        const TXml nfe(ElementoInteiro(dados, "NFe"));
        std::lock_guard<std::mutex> l(FTrava);
        // A key already present would have been a duplicate (204), so each authorised key is
        // stored once.
        FDocumentos[chave] = std::move(doc);
        FNumeros[NumeroDoDocumento(nfe)] = chave;
    }
    // The batch keeps the CNPJ of the sending certificate, for the transmitter check in
    // ResponderRecibo.
    TLote lote{cUF, tpAmb, CNPJDoSujeito(sujeito), recebido, prot};
    {
        std::lock_guard<std::mutex> l(FTrava);
        FLotes[recibo] = std::move(lote);
        FRecibos.push_back(recibo);
    }
    return {abre + cabecalho + Elemento("cStat", "104") + Elemento("xMotivo", "Lote processado") +
            Elemento("cUF", cUF) + Elemento("dhRecbto", recebido) + prot + "</retEnviNFe>"};
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderConsulta(const std::string& dados,
                                                                             const TProgramacao* prog) {
    const TXml pedido(dados);
    const std::string chave = pedido.Valor("chNFe");
    std::string corpo;
    // 217 unless the key is found.
    std::string cStat = "217", xMotivo = "Rejeição: NF-e não consta na base de dados da SEFAZ";
    if (const std::string erro = Verificar(ConsultaProtocolo, dados, "", ""); !erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else {
        std::lock_guard<std::mutex> l(FTrava);
        auto it = FDocumentos.find(chave);
        if (it != FDocumentos.end()) {
            const TDocumento& doc = *it->second;
            const bool cancelada = doc.cancelado;
            // 101 when cancelled, 150 when the stored protocol has cStat 150, otherwise 100.
            cStat = cancelada ? "101" : doc.protNFe.find("<cStat>150<") != std::string::npos ? "150" : "100";
            xMotivo = cancelada ? "Cancelamento de NF-e homologado" : "Autorizado o uso da NF-e";
            // SemProtocolo leaves out protNFe, but the registered events are still listed.
            if (!prog || prog->Modo != TModo::SemProtocolo) corpo = doc.protNFe;
            for (const std::string& e : doc.eventos) corpo += e;
        }
    }
    // Each 217 answer counts toward releasing a note retained under this key, which then becomes
    // visible to the next query.
    if (cStat == "217") Respondido217(chave);
    return {std::string("<retConsSitNFe xmlns=\"") + kNFe + "\" versao=\"4.00\">" +
            Elemento("tpAmb", pedido.Valor("tpAmb")) + Elemento("verAplic", kVerAplic) + Elemento("cStat", cStat) +
            Elemento("xMotivo", xMotivo) + Elemento("cUF", chave.substr(0, 2)) + Elemento("dhRecbto", Agora()) +
            Elemento("chNFe", chave) + corpo + "</retConsSitNFe>"};
}

void TAutoridadeFiscalTeste::Reter(bool producao, const std::string& dados, const std::string& sujeito,
                                   const TProgramacao& prog) {
    const std::string chave = Digitos(TXml(dados).Atributo("infNFe", "Id"));
    std::lock_guard<std::mutex> l(FTrava);
    // Consultas217 below 1 is raised to 1. The time of receipt is now, so the later protocol shows
    // the original send time. Each key keeps one retained send, and a new one replaces it.
    FRetidos[chave] = TRetido{producao, dados, sujeito, Relogio(), std::max(prog.Consultas217, 1), prog.Depois};
}

void TAutoridadeFiscalTeste::Respondido217(const std::string& chave) {
    TRetido retido;
    {
        std::lock_guard<std::mutex> l(FTrava);
        auto it = FRetidos.find(chave);
        // Returns until the count reaches zero. The entry is then erased, so a note is registered
        // only once.
        if (it == FRetidos.end() || --it->second.faltam217 > 0) return;
        retido = std::move(it->second);
        FRetidos.erase(it);
        if (retido.depois.count() > 0) {
            // The thread gets its own copy of retido. It registers the note only if Esperar
            // returns true. The thread is stored under FTrava so that EsperarRegistrosTardios
            // joins it.
            FTardios.emplace_back([this, retido] {
                if (FServidor->Esperar(retido.depois)) RegistrarRetido(retido);
            });
            return;
        }
    }
    // Without a delay, the note is registered on the query's own thread, before that query's 217
    // answer is returned.
    RegistrarRetido(retido);
}

void TAutoridadeFiscalTeste::RegistrarRetido(const TRetido& retido) {
    // Takes the same lock as the authorisations of ProcessarEmOrdem, but does not count toward
    // FLotesEmProcesso.
    std::lock_guard<std::mutex> um(FTravaDocumentos);
    const std::string resposta =
        ResponderAutorizacao(retido.producao, retido.dados, retido.sujeito, nullptr, retido.recebido, Relogio())
            .Documento;
    ConferirResposta(Autorizacao, resposta);
    // Only notes that came out authorised (with an nProt) are listed.
    if (resposta.find("<nProt>") == std::string::npos) return;
    std::lock_guard<std::mutex> l(FTrava);
    FAutorizadasTarde.push_back(Digitos(TXml(retido.dados).Atributo("infNFe", "Id")));
}

std::vector<std::string> TAutoridadeFiscalTeste::AutorizadasTarde() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FAutorizadasTarde;
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderInutilizacao(const std::string& dados,
                                                                                 const std::string& sujeito,
                                                                                 const TProgramacao* prog) {
    const TXml pedido(dados);
    const std::string cnpj = pedido.Valor("CNPJ");
    std::string cStat = "102", xMotivo = "Inutilização de número homologado";
    // Two-digit year plus 2000: "26" is 2026. The "0" prefix makes an empty year 2000, which then
    // fails with 454.
    const int ano = 2000 + std::stoi("0" + Digitos(pedido.Valor("ano")));
    if (const std::string erro = Verificar(Inutilizacao, dados, sujeito, cnpj); !erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else if (ano > std::stoi(Agora().substr(0, 4))) {
        cStat = "453";
        xMotivo = "Rejeição: Ano de inutilização não pode ser superior ao Ano atual";
    } else if (ano < 2006) {
        cStat = "454";
        xMotivo = "Rejeição: Ano de inutilização não pode ser inferior a 2006";
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    }
    std::string inf = Elemento("tpAmb", pedido.Valor("tpAmb")) + Elemento("verAplic", kVerAplic) +
                      Elemento("cStat", cStat) + Elemento("xMotivo", xMotivo) + Elemento("cUF", pedido.Valor("cUF")) +
                      Elemento("ano", pedido.Valor("ano")) + Elemento("CNPJ", cnpj) +
                      Elemento("mod", pedido.Valor("mod")) + Elemento("serie", pedido.Valor("serie")) +
                      Elemento("nNFIni", pedido.Valor("nNFIni")) + Elemento("nNFFin", pedido.Valor("nNFFin")) +
                      Elemento("dhRecbto", Agora());
    // nProt is given only when the request is accepted (102).
    if (cStat == "102") inf += Elemento("nProt", NovoProtocolo());
    return {std::string("<retInutNFe xmlns=\"") + kNFe + "\" versao=\"4.00\"><infInut>" + inf +
            "</infInut></retInutNFe>"};
}

std::string TAutoridadeFiscalTeste::RegraDoEvento(const std::string& chave, const std::string& tpEvento,
                                                  const std::string& nSeqEvento, const std::string& id) {
    // A one-digit sequence is padded: "1" becomes "01", so the expected Id is "ID" + tpEvento +
    // the 44-digit key + "01".
    const std::string sequencia = (nSeqEvento.size() < 2 ? "0" : "") + nSeqEvento;
    if (id != "ID" + tpEvento + chave + sequencia)
        return Rejeicao(572, "Rejeição: Erro Atributo ID do evento não corresponde a concatenação dos campos "
                             "(\u201cID\u201d + tpEvento + chNFe + nSeqEvento)");
    // The NFC-e takes no correction letter: its event service does not know the type.
    if (tpEvento == "110110" && chave.substr(20, 2) == "65")
        return Rejeicao(491, "Rejeição: O tpEvento informado inválido");
    std::lock_guard<std::mutex> l(FTrava);
    auto it = FDocumentos.find(chave);
    if (it == FDocumentos.end()) return Rejeicao(217, "Rejeição: NF-e não consta na base de dados da SEFAZ");
    const TDocumento& doc = *it->second;
    // A type and sequence already registered for the key is a duplicate.
    for (const std::string& r : doc.registrados)
        if (r == tpEvento + sequencia) return Rejeicao(573, "Rejeição: Duplicidade de Evento");
    // On a cancelled note, a second cancellation is 420 and any other event is 580.
    if (doc.cancelado && tpEvento == "110111") return Rejeicao(420, "Rejeição: Cancelamento para NF-e já cancelada");
    if (doc.cancelado) return Rejeicao(580, "Rejeição: O evento exige uma NF-e autorizada");
    return {};
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderEvento(const std::string& dados,
                                                                          const std::string& sujeito,
                                                                          const TProgramacao* prog) {
    const TXml pedido(dados);
    const std::string tpAmb = pedido.Valor("tpAmb"), cOrgao = pedido.Valor("cOrgao");
    const std::string cabecalho = Elemento("idLote", pedido.Valor("idLote")) + Elemento("tpAmb", tpAmb) +
                                  Elemento("verAplic", kVerAplic) + Elemento("cOrgao", cOrgao);
    const std::string abre = std::string("<retEnvEvento xmlns=\"") + kNFe + "\" versao=\"1.00\">";
    const std::string erro = Verificar(RecepcaoEvento, dados, sujeito, pedido.Valor("CNPJ"));
    // A schema failure is refused for the whole batch, with no retEvento.
    if (erro.starts_with("215"))
        return {abre + cabecalho + Elemento("cStat", "215") + Elemento("xMotivo", erro.substr(4)) + "</retEnvEvento>"};
    std::string resultados;
    // Each evento element gets its own retEvento. A batch-level error such as 213 or 297 is
    // repeated in each of them.
    for (int n = 0; n < pedido.Quantos("evento"); ++n)
        resultados += ResultadoDoEvento(ElementoInteiro(dados, "evento", n), erro, prog);
    return {abre + cabecalho + Elemento("cStat", "128") + Elemento("xMotivo", "Lote de Evento Processado") +
            resultados + "</retEnvEvento>"};
}

std::string TAutoridadeFiscalTeste::ResultadoDoEvento(const std::string& evento, const std::string& erro,
                                                      const TProgramacao* prog) {
    const TXml pedido(evento);
    const std::string chave = pedido.Valor("chNFe"), tpAmb = pedido.Valor("tpAmb");
    const std::string tpEvento = pedido.Valor("tpEvento"), nSeqEvento = pedido.Valor("nSeqEvento");
    const bool cancelamento = tpEvento == "110111", carta = tpEvento == "110110";
    std::string cStat = "135", xMotivo = "Evento registrado e vinculado a NF-e";
    // Precedence: the batch error, then a type other than cancellation or correction letter (491),
    // then the event rules, then a programmed rejection.
    const std::string regra =
        !erro.empty() ? erro
        : !cancelamento && !carta
            ? Rejeicao(491, "Rejeição: O tpEvento informado inválido")
            : RegraDoEvento(chave, tpEvento, nSeqEvento, pedido.Atributo("infEvento", "Id"));
    if (!regra.empty()) {
        cStat = regra.substr(0, 3);
        xMotivo = regra.substr(4);
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    }
    const bool registrado = cStat == "135";
    std::string inf = Elemento("tpAmb", tpAmb) + Elemento("verAplic", kVerAplic) +
                      Elemento("cOrgao", pedido.Valor("cOrgao")) + Elemento("cStat", cStat) +
                      Elemento("xMotivo", xMotivo) + Elemento("chNFe", chave) + Elemento("tpEvento", tpEvento) +
                      Elemento("xEvento", carta ? "Carta de Correção registrada" : "Cancelamento registrado") +
                      Elemento("nSeqEvento", nSeqEvento) + Elemento("dhRegEvento", Agora());
    const std::string protocolo = registrado ? NovoProtocolo() : std::string();
    if (registrado) inf += Elemento("nProt", protocolo);
    const std::string ret = "<retEvento versao=\"1.00\"><infEvento>" + inf + "</infEvento></retEvento>";
    if (registrado) {
        const std::string proc =
            "<procEventoNFe versao=\"1.00\">" + evento + ret + "</procEventoNFe>";
        std::lock_guard<std::mutex> l(FTrava);
        // RegraDoEvento found the document, and documents are never erased, so the entry exists.
        TDocumento& doc = *FDocumentos[chave];
        doc.eventos.push_back(proc);
        doc.registrados.push_back(tpEvento + (nSeqEvento.size() < 2 ? "0" : "") + nSeqEvento);
        // Once cancelled, a note stays cancelled.
        doc.cancelado = doc.cancelado || cancelamento;
        if (cancelamento) doc.protocoloCancelamento = protocolo;
    }
    return ret;
}

std::string TAutoridadeFiscalTeste::NovoRecibo(const std::string& cUF) {
    std::lock_guard<std::mutex> l(FTrava);
    const std::string n = std::to_string(++FSequencia);
    // cUF (when two characters, else "35"), then "1", then the sequence padded to 12 digits: cUF
    // "35" and the 8th number give "351000000000008".
    return (cUF.size() == 2 ? cUF : "35") + "1" + std::string(12 - n.size(), '0') + n;
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderRecibo(const std::string& dados,
                                                                          const std::string& sujeito) {
    const TXml pedido(dados);
    const std::string nRec = pedido.Valor("nRec"), tpAmb = pedido.Valor("tpAmb");
    std::string cStat = "104", xMotivo = "Lote processado", cUF = "35", protocolos;
    if (const std::string erro = Verificar(RetAutorizacao, dados, "", ""); !erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else {
        std::lock_guard<std::mutex> l(FTrava);
        auto it = FLotes.find(nRec);
        // Checked in order: an unknown receipt is 106, a different transmitter CNPJ base is 223, a
        // different environment is 252.
        if (it == FLotes.end()) {
            cStat = "106";
            xMotivo = "Lote não localizado";
        } else if (it->second.cnpjTransmissor.substr(0, 8) != CNPJDoSujeito(sujeito).substr(0, 8)) {
            cStat = "223";
            xMotivo = "Rejeição: CNPJ do transmissor do lote difere do CNPJ do transmissor da consulta";
        } else if (it->second.tpAmb != tpAmb) {
            cStat = "252";
            xMotivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        } else {
            cUF = it->second.cUF;
            protocolos = it->second.protocolos;
        }
    }
    return {std::string("<retConsReciNFe xmlns=\"") + kNFe + "\" versao=\"4.00\">" +
            Elemento("tpAmb", tpAmb == "1" ? "1" : "2") + Elemento("verAplic", kVerAplic) +
            Elemento("nRec", Digitos(nRec).size() == 15 ? nRec : std::string(15, '0')) + Elemento("cStat", cStat) +
            Elemento("xMotivo", xMotivo) + Elemento("cUF", cUF) + Elemento("dhRecbto", Agora()) + protocolos +
            "</retConsReciNFe>"};
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderCadastro(const std::string& dados) {
    const TXml pedido(dados);
    const std::string uf = pedido.Valor("UF"), cnpj = pedido.Valor("CNPJ"), ie = pedido.Valor("IE"),
                      cpf = pedido.Valor("CPF");
    std::string cStat = "111", xMotivo = "Consulta cadastro com uma ocorrência";
    if (const std::string erro = Verificar(ConsultaCadastro, dados, "", ""); !erro.empty()) {
        cStat = erro.substr(0, 3);
        xMotivo = erro.substr(4);
    } else if (uf != "SP") {
        cStat = "265";
        xMotivo = "Rejeição: Sigla da UF da consulta difere da UF do Web Service";
    } else if (!cpf.empty()) {
        cStat = "262";
        xMotivo = "Rejeição: UF não fornece consulta por CPF";
    } else if (!cnpj.empty() && !ValidarCNPJ(cnpj)) {
        cStat = "258";
        xMotivo = "Rejeição: CNPJ da consulta inválido";
    } else if (!cnpj.empty() && cnpj != TPkiTeste::CNPJ) {
        cStat = "259";
        xMotivo = "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF";
    } else if (!ie.empty() && ie != IECadastro) {
        cStat = "261";
        xMotivo = "Rejeição: IE da consulta não cadastrada como contribuinte na UF";
    }
    // The query's own document (the schema wants one even in a refusal).
    const std::string consultado = !cnpj.empty() ? Elemento("CNPJ", cnpj)
                                   : !ie.empty() ? Elemento("IE", ie)
                                   : !cpf.empty() ? Elemento("CPF", cpf)
                                                  : Elemento("CNPJ", "00000000000000");
    std::string inf = Elemento("verAplic", kVerAplic) + Elemento("cStat", cStat) + Elemento("xMotivo", xMotivo) +
                      Elemento("UF", uf.size() == 2 ? uf : "SP") + consultado + Elemento("dhCons", Agora()) +
                      Elemento("cUF", "35");
    // The registration record, with fixed data, is sent only for 111.
    if (cStat == "111")
        inf += "<infCad>" + Elemento("IE", IECadastro) + Elemento("CNPJ", TPkiTeste::CNPJ) + Elemento("UF", "SP") +
               Elemento("cSit", "1") + Elemento("indCredNFe", "1") + Elemento("indCredCTe", "4") +
               Elemento("xNome", NomeCadastro) + Elemento("xRegApur", "NORMAL - REGIME PERIODICO DE APURACAO") +
               Elemento("CNAE", "5611201") + Elemento("dIniAtiv", "2010-03-01") + "<ender>" +
               Elemento("xLgr", "RUA AUGUSTA") + Elemento("nro", "1500") + Elemento("xBairro", "CONSOLACAO") +
               Elemento("cMun", "3550308") + Elemento("xMun", "SAO PAULO") + Elemento("CEP", "01304001") +
               "</ender></infCad>";
    return {std::string("<retConsCad xmlns=\"") + kNFe + "\" versao=\"2.00\"><infCons>" + inf +
            "</infCons></retConsCad>"};
}

namespace {

// The request of the CSC administration, checked by hand: its schema is not
// in the published package. Either order of the two attributes.
bool PedidoCSCValido(const std::string& dados, const std::string& indOp) {
    // The whole document must match exactly, with no whitespace between elements; the two
    // attributes may come in either order.
    static const std::regex forma(
        "<admCscNFCe (xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"|versao=\"1.00\" "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe\")><tpAmb>[12]</tpAmb><indOp>[123]</indOp>"
        "<raizCNPJ>[0-9]{8}</raizCNPJ>(<dadosCsc><idCsc>[0-9]{6}</idCsc><codigoCsc>[0-9A-Za-z]{16,36}</codigoCsc>"
        "</dadosCsc>)?</admCscNFCe>");
    const bool comDados = dados.find("<dadosCsc>") != std::string::npos;
    // dadosCsc must be present exactly when indOp is 3 (revocation).
    return std::regex_match(dados, forma) && comDados == (indOp == "3");
}

std::string NSU15(long long n) {
    // Padded to 15 digits. The callers' substr(9) then keeps the last six: id 3 becomes "000003".
    const std::string s = std::to_string(n);
    return std::string(15 - s.size(), '0') + s;
}

}  // namespace

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderCSC(const std::string& dados,
                                                                       const std::string& sujeito,
                                                                       const TProgramacao* prog) {
    const TXml pedido(dados);
    const std::string indOp = pedido.Valor("indOp"), raiz = pedido.Valor("raizCNPJ");
    std::string cStat, xMotivo, csc;
    // CSCs is read and changed under FTrava for the whole call.
    std::lock_guard<std::mutex> l(FTrava);
    if (!PedidoCSCValido(dados, indOp)) {
        cStat = "215";
        xMotivo = "Rejeição: Falha no schema XML";
    } else if (raiz != CNPJDoSujeito(sujeito).substr(0, 8)) {
        cStat = "213";
        xMotivo = "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital";
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    } else if (indOp == "1") {
        cStat = "150";
        xMotivo = "Consulta CSC realizada com sucesso";
        for (const auto& [id, codigo] : CSCs)
            csc += "<dadosCsc>" + Elemento("idCsc", NSU15(id).substr(9)) + Elemento("codigoCsc", codigo) + "</dadosCsc>";
    } else if (indOp == "2") {
        // The new id is one past the highest, or 1 when there is none.
        const int id = CSCs.empty() ? 1 : CSCs.rbegin()->first + 1;
        // "NOVO", the id padded to 28 digits, then "CSC0": 36 characters, the most the request
        // pattern allows.
        CSCs[id] = "NOVO" + std::string(28 - std::to_string(id).size(), '0') + std::to_string(id) + "CSC0";
        cStat = "151";
        xMotivo = "Solicitação de novo CSC realizada com sucesso";
        csc = "<dadosCsc>" + Elemento("idCsc", NSU15(id).substr(9)) + Elemento("codigoCsc", CSCs[id]) + "</dadosCsc>";
    } else {
        // For indOp 3 the pattern already ensured idCsc is six digits, so stoi succeeds.
        const int id = std::stoi(pedido.Valor("idCsc"));
        auto it = CSCs.find(id);
        // Both the id and its code must match to revoke.
        if (it == CSCs.end() || it->second != pedido.Valor("codigoCsc")) {
            cStat = "460";
            xMotivo = "Rejeição: CSC informado não confere com o CSC ativo do contribuinte";
        } else {
            CSCs.erase(it);
            cStat = "152";
            xMotivo = "Revogação de CSC realizada com sucesso";
        }
    }
    return {std::string("<retAdmCscNFCe xmlns=\"") + kNFe + "\" versao=\"1.00\">" +
            Elemento("tpAmb", pedido.Valor("tpAmb")) + Elemento("indOp", indOp) + Elemento("cStat", cStat) +
            Elemento("xMotivo", xMotivo) + csc + "</retAdmCscNFCe>"};
}

TAutoridadeFiscalTeste::TResposta TAutoridadeFiscalTeste::ResponderDistribuicao(const std::string& dados,
                                                                                 const std::string& sujeito,
                                                                                 const TProgramacao* prog) {
    const TXml pedido(dados);
    const std::string cnpj = pedido.Valor("CNPJ");
    std::string cStat = "137", xMotivo = "Nenhum documento localizado";
    // Pairs each NSU with a pointer into FDistribuicao, valid while the lock below is held.
    std::vector<std::pair<long long, const std::pair<std::string, std::string>*>> lote;
    long long ultimo = 0;
    std::lock_guard<std::mutex> l(FTrava);
    // The number of documents, which is also the highest NSU.
    const long long maximo = static_cast<long long>(FDistribuicao.size());
    if (!ErrosEsquemaXsd(dados, Schema("distDFeInt_v1.01.xsd")).empty()) {
        cStat = "215";
        xMotivo = "Rejeição: Falha no schema XML";
    } else if (!cnpj.empty() && cnpj.substr(0, 8) != CNPJDoSujeito(sujeito).substr(0, 8)) {
        cStat = "593";
        xMotivo = "Rejeição: CNPJ-Base consultado difere do CNPJ-Base do Certificado Digital";
    } else if (prog && prog->Modo == TModo::Rejeitar) {
        cStat = std::to_string(prog->cStat);
        xMotivo = prog->xMotivo;
    } else if (!pedido.Valor("chNFe").empty()) {
        // A query by key returns every document that contains that key, with ultNSU set to the
        // highest NSU.
        for (long long i = 0; i < maximo; ++i)
            if (FDistribuicao[i].second.find("<chNFe>" + pedido.Valor("chNFe") + "</chNFe>") != std::string::npos)
                lote.emplace_back(i + 1, &FDistribuicao[i]);
        ultimo = maximo;
    } else if (!pedido.Valor("NSU").empty()) {
        // A query by NSU returns that one document. NSU 0 returns none, and an NSU above the
        // highest is 589. ultNSU is capped at the highest.
        const long long nsu = std::stoll(pedido.Valor("NSU"));
        if (nsu > maximo) {
            cStat = "589";
            xMotivo = "Rejeição: Número do NSU informado superior ao maior NSU da base de dados do Ambiente Nacional";
        } else if (nsu > 0) {
            lote.emplace_back(nsu, &FDistribuicao[nsu - 1]);
        }
        ultimo = nsu > maximo ? maximo : nsu;
    } else {
        // A query from ultNSU returns up to 50 documents after it, and ultNSU becomes the last one
        // sent, or the highest when none was sent. With 120 documents, ultNSU 0 gives 1 to 50 and
        // answers 50; ultNSU 100 gives 101 to 120.
        ultimo = std::stoll(pedido.Valor("ultNSU"));
        for (long long i = ultimo; i < maximo && lote.size() < 50; ++i) lote.emplace_back(i + 1, &FDistribuicao[i]);
        ultimo = lote.empty() ? maximo : lote.back().first;
    }
    std::string docs;
    // Each document is gzipped, then base64-encoded.
    for (const auto& [nsu, doc] : lote)
        docs += "<docZip NSU=\"" + NSU15(nsu) + "\" schema=\"" + doc->first + "\">" +
                CodificarBase64(Gzip(doc->second)) + "</docZip>";
    // Any document sent makes the answer 138; rejections leave the batch empty, so they keep their
    // own code.
    if (!docs.empty()) {
        cStat = "138";
        xMotivo = "Documento localizado";
    }
    return {std::string("<retDistDFeInt xmlns=\"") + kNFe + "\" versao=\"1.01\">" +
            Elemento("tpAmb", pedido.Valor("tpAmb").empty() ? "2" : pedido.Valor("tpAmb")) +
            Elemento("verAplic", kVerAplic) + Elemento("cStat", cStat) + Elemento("xMotivo", xMotivo) +
            Elemento("dhResp", Agora()) + Elemento("ultNSU", NSU15(ultimo)) + Elemento("maxNSU", NSU15(maximo)) +
            (docs.empty() ? "" : "<loteDistDFeInt>" + docs + "</loteDistDFeInt>") + "</retDistDFeInt>"};
}
