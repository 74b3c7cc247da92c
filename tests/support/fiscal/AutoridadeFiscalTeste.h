#pragma once
// A tax authority for the tests: the NF-e/NFC-e SOAP services of layout 4.00
// (status, authorisation, batch-receipt query, protocol query, disablement,
// events, taxpayer register) on an HTTPS
// server of 127.0.0.1 that asks for a client certificate of the test PKI.
//
// Like the real one it refuses a certificate whose CNPJ root differs from the
// emitter's (213), validates each request against the official schema (215),
// verifies its signature with xmlsec1 (297) and applies the business rules
// of RegraViolada to each document (environment of the address it came in
// on, emission time against its clock, CNPJ/CPF digits, totals, payments and
// change, QR code and CSC hash) and refuses a number already authorised
// under another key (539); it authorises what passes, remembers it for the
// protocol query and registers cancellations and correction letters.
// Documents are processed one at a time, so two keys of one number are never
// both authorised. Every batch it processes is kept under a receipt number
// for the receipt query; its taxpayer register holds the test PKI's company.
// Each service answers on two addresses, one per environment (production and
// homologation).
// Its own answers are validated against the official answer schemas; an
// answer that fails is listed in ErrosInternos (tests assert none).
//
// Every request is read as the real server reads it: the body must parse as
// XML and be a SOAP 1.2 envelope whose Body holds the service's operation
// element with exactly one request document; anything else is answered with
// HTTP 400 and a SOAP Fault, nothing processed.
//
// A test can program the next answers of a service (a rejection, 150, a late
// answer, a cut connection, a SOAP Fault, an empty body, a document of its
// own, a send registered late) and read every request received. Its clock
// (Relogio) can be fixed.
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PkiTeste.h"

class TServidorHttpsTeste;
namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class TAutoridadeFiscalTeste {
public:
    // The services, by the last part of their address.
    static constexpr const char* StatusServico = "NFeStatusServico4";
    static constexpr const char* Autorizacao = "NFeAutorizacao4";
    static constexpr const char* ConsultaProtocolo = "NFeConsultaProtocolo4";
    static constexpr const char* Inutilizacao = "NFeInutilizacao4";
    static constexpr const char* RecepcaoEvento = "NFeRecepcaoEvento4";
    static constexpr const char* RetAutorizacao = "NFeRetAutorizacao4";
    static constexpr const char* ConsultaCadastro = "CadConsultaCadastro4";
    // The registration of the test PKI's company in the register (São Paulo).
    static constexpr const char* IECadastro = "110042490114";
    static constexpr const char* NomeCadastro = "EMPRESA TESTE LTDA";
    // The state's CSC administration of the NFC-e and the national DF-e distribution.
    static constexpr const char* AdministrarCSC = "CscNFCe";
    static constexpr const char* DistribuicaoDFe = "NFeDistribuicaoDFe";

    enum class TModo {
        Rejeitar,      // the document (or, for status and events, the whole request) answers cStat/xMotivo
        Autorizar150,  // authorised late (150)
        Atrasar,       // processed normally, answered after Atraso
        Cortar,        // half of the answer, then the connection closes
        Falha500,      // HTTP 500 with a SOAP Fault, nothing processed
        CorpoVazio,    // HTTP 200 without a body, nothing processed
        SemProtocolo,  // protocol query: the situation and the events, without the protNFe group
        Documento,     // the request is read, and the answer document is xMotivo as given (a damaged answer)
        Corpo,         // the request is read, and the whole HTTP body is xMotivo as given (no SOAP wrapper)
        // Authorisation: answered as Falha500, but the document is kept and
        // processed late (RegistroTardio), its protocol dated when it was
        // received, judged by the rules and the numbers authorised when it
        // is processed: past the window of its emission time (704) it is
        // refused, never registered.
        RegistrarTarde,
        // The request is read and held, nothing processed and nothing
        // answered, until the authority stops: a send still on its way.
        Segurar,
    };
    struct TProgramacao {
        TProgramacao(TModo modo, int stat = 0, std::string motivo = {})
            : Modo(modo), cStat(stat), xMotivo(std::move(motivo)) {}
        // A send registered late, as a slow authority registers it: its
        // document processed `depois` after the `consultas`-th protocol
        // query of its key that the authority answered 217 (with no delay,
        // before that answer leaves).
        static TProgramacao RegistroTardio(int consultas = 1, std::chrono::milliseconds depois = {}) {
            TProgramacao p(TModo::RegistrarTarde);
            p.Consultas217 = consultas;
            p.Depois = depois;
            return p;
        }
        TModo Modo;
        int cStat;
        std::string xMotivo;
        int Consultas217 = 0;
        std::chrono::milliseconds Depois{0};
    };
    struct TPedido {
        std::string Servico;
        std::string SoapAction;  // the action of the Content-Type
        std::string Corpo;       // the SOAP envelope as received
        std::string Codificacoes;  // the content codings it accepts (its Accept-Encoding)
        std::string Dados;       // the request document inside nfeDadosMsg
        // The text of the first element of that local name in Dados as the
        // authority parses it; "" when absent.
        std::string Valor(const std::string& nome) const;
    };

    explicit TAutoridadeFiscalTeste(const TPkiTeste& pki = TPkiTeste::Padrao());
    ~TAutoridadeFiscalTeste();
    TAutoridadeFiscalTeste(const TAutoridadeFiscalTeste&) = delete;
    TAutoridadeFiscalTeste& operator=(const TAutoridadeFiscalTeste&) = delete;

    // The address of the service in homologation, or in production.
    std::string Url(const std::string& servico, bool producao = false) const;
    // The service-address table `tabela` (INI text) with the five services of
    // one section (e.g. "NFCe_SP_H"; a section ending in "_P" is production)
    // sent here, as an installation's override file would send them to its state.
    std::string TabelaServicos(const std::string& tabela, const std::string& secao) const;
    // The national authority's sections ("NFe_AN_H", "NFe_AN_P") with the
    // DF-e distribution sent here.
    std::string TabelaAmbienteNacional() const;
    // A document the distribution hands out from now on, under the next NSU
    // (its schema file name, e.g. "resNFe_v1.01.xsd", and its XML).
    void DisponibilizarDFe(const std::string& schema, const std::string& xml);

    // The next request to the service takes this answer (queued in order).
    void Programar(const std::string& servico, const TProgramacao& programacao);
    std::chrono::milliseconds Atraso{3000};
    // The authority's clock (UTC seconds): the time of its answers and the
    // one the emission times are judged by.
    std::function<std::time_t()> Relogio = [] { return std::time(nullptr); };
    // How the HTTP body of its answers is written, from the plain one it
    // builds (kept as it is when empty): the same envelope in another form a
    // server may write it in.
    std::function<std::string(const std::string&)> FormaDaResposta;
    // How the HTTP body of its answers is packed ("gzip" or "deflate", told
    // in Content-Encoding), as a balancer in front of an authority packs
    // them whatever the request accepts; empty: not packed. Any other
    // coding is only told, over the body as it is.
    std::string Codificacao;
    // The company's CSCs by identifier, for the QR code's hash.
    std::map<int, std::string> CSCs{{1, "0123456789ABCDEF0123456789ABCDEF0123"}};
    // Off for the tests that send the fixed documents of the writer's tests
    // (dated in the past, their parties fictitious).
    bool AplicarRegras = true;

    std::vector<TPedido> Pedidos() const;
    std::vector<TPedido> Pedidos(const std::string& servico) const;
    std::vector<std::string> ErrosInternos() const;
    // The time the authority spent on its own work (reading, checking and
    // answering requests, the programmed delays included) since it started.
    std::chrono::nanoseconds TempoProprio() const;
    // The protocol number the authority gave the key ("" when none).
    std::string ProtocoloDe(const std::string& chave) const;
    // The protocol of a note whose request may still be in the authority's
    // hands (the client gave up first): waits for it up to the given time.
    std::string EsperarProtocoloDe(const std::string& chave,
                                   std::chrono::milliseconds prazo = std::chrono::seconds(20)) const;
    // The protocol of the cancellation the authority registered for the key
    // ("" when none).
    std::string CancelamentoDe(const std::string& chave) const;
    // Every access key the authority authorised, in key order.
    std::vector<std::string> ChavesAutorizadas() const;
    // The receipt numbers of the batches it processed, in order.
    std::vector<std::string> Recibos() const;
    // Waits for the late registrations already due (RegistroTardio whose
    // queries came) to be processed.
    void EsperarRegistrosTardios();
    // The keys it authorised late (RegistroTardio), in order.
    std::vector<std::string> AutorizadasTarde() const;

private:
    struct TDocumento;
    struct TLote;
    struct TResposta;
    struct TRetido;

    void Atender(const std::string& servico, bool producao, const httplib::Request& req, httplib::Response& res);
    void Responder(const std::string& servico, bool producao, const httplib::Request& req, httplib::Response& res);
    std::string LerEnvelope(const std::string& servico, const std::string& corpo, std::string& dados) const;
    // The answer's HTTP body, packed as Codificacao says.
    void Escrever(httplib::Response& res, const std::string& corpo) const;
    TResposta Processar(const std::string& servico, bool producao, const std::string& dados,
                        const std::string& sujeito, const TProgramacao* prog);
    // Processar, with the authority's base consistent as a real one keeps it:
    // a protocol query is answered after every batch (of documents or of
    // events) received before it has been processed (a terminal killed while
    // its batch is processed leaves no window in which the key is unknown or
    // its cancellation missing), and event batches are processed one at a
    // time (an event sent again while the first is being checked meets it
    // registered, never registered twice).
    TResposta ProcessarEmOrdem(const std::string& servico, bool producao, const std::string& dados,
                               const std::string& sujeito, const TProgramacao* prog);
    TResposta ResponderStatus(const std::string& dados, const TProgramacao* prog);
    // The send of `dados` received at `recebido` and processed at `processado`.
    TResposta ResponderAutorizacao(bool producao, const std::string& dados, const std::string& sujeito,
                                   const TProgramacao* prog, std::time_t recebido, std::time_t processado);
    // The business rules (judged at `agora`) and the number's uniqueness:
    // "" or "cStat|xMotivo".
    std::string RegraDeNegocio(bool producao, const std::string& dados, const std::string& chave,
                               std::time_t agora);
    // Keeps a send programmed RegistrarTarde.
    void Reter(bool producao, const std::string& dados, const std::string& sujeito, const TProgramacao& prog);
    // A query of `chave` answered 217: the document kept under that key is
    // registered when its count of such answers is reached.
    void Respondido217(const std::string& chave);
    void RegistrarRetido(const TRetido& retido);
    TResposta ResponderConsulta(const std::string& dados, const TProgramacao* prog);
    TResposta ResponderInutilizacao(const std::string& dados, const std::string& sujeito, const TProgramacao* prog);
    TResposta ResponderEvento(const std::string& dados, const std::string& sujeito, const TProgramacao* prog);
    // The retEvento of one event element of the batch, registering it when it passes.
    std::string ResultadoDoEvento(const std::string& evento, const std::string& erro, const TProgramacao* prog);
    // "" or the rejection (cStat|xMotivo) of an event (type, sequence, Id)
    // for the document of that key.
    std::string RegraDoEvento(const std::string& chave, const std::string& tpEvento, const std::string& nSeqEvento,
                              const std::string& id);
    TResposta ResponderRecibo(const std::string& dados, const std::string& sujeito);
    TResposta ResponderCadastro(const std::string& dados);
    std::string NovoRecibo(const std::string& cUF);
    TResposta ResponderCSC(const std::string& dados, const std::string& sujeito, const TProgramacao* prog);
    TResposta ResponderDistribuicao(const std::string& dados, const std::string& sujeito, const TProgramacao* prog);
    // "" when the request passes its schema and signature; else the rejection (cStat|xMotivo).
    std::string Verificar(const std::string& servico, const std::string& dados, const std::string& sujeito,
                          const std::string& cnpjEmitente);
    std::string AssinaturaInvalida(const std::string& dados, const std::string& elementoId) const;
    std::string NovoProtocolo();
    // Now at the authority, Brasília time: "2026-01-02T10:20:30-03:00".
    std::string Agora() const;
    void ConferirResposta(const std::string& servico, const std::string& resposta);

    const TPkiTeste& FPki;
    std::unique_ptr<TServidorHttpsTeste> FServidor;
    mutable std::mutex FTrava;
    std::map<std::string, std::deque<TProgramacao>> FProgramacao;
    std::vector<TPedido> FPedidos;
    std::vector<std::string> FErros;
    std::map<std::string, std::unique_ptr<TDocumento>> FDocumentos;  // by access key
    std::map<std::string, std::string> FNumeros;  // key authorised by CNPJ|model|series|number
    std::map<std::string, TLote> FLotes;          // by receipt number
    std::vector<std::string> FRecibos;
    std::vector<std::pair<std::string, std::string>> FDistribuicao;  // schema and XML, NSU = index + 1
    long long FSequencia = 0;
    int FLotesEmProcesso = 0;  // authorisation and event batches being processed
    std::condition_variable FLotesProcessados;
    std::mutex FTravaEventos;  // held while an event batch is processed
    std::mutex FTravaDocumentos;  // held while a document is processed
    std::map<std::string, TRetido> FRetidos;  // sends registered late, by key
    std::vector<std::thread> FTardios;        // their registrations under way
    std::vector<std::string> FAutorizadasTarde;
    std::chrono::nanoseconds FTempoProprio{0};
};
