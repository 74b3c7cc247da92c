#pragma once
// ServerComandas: the REST server of the waiters' app on the server terminal.
// It listens on all interfaces on the port given at every start (the main
// window gives TDM.vPortaRDW) through TServidorHttp (event-driven, requests
// on a pool of workers, hostile clients bounded), checks HTTP Basic
// authentication on every request before its body is read (the
// installation's own pair, TParDoApp, generated at the first start; the
// factory pair is refused with a 401 and one line of pdv.log per address),
// slows down and then refuses for a while the clients that answer it or the
// passwords the events check wrong, never the phones that answered right
// (TTentativasSenha; the right pair, when as strong as a generated one, is
// served from any address at any time), refuses paths
// with "..", and hands the request to its event on a TDMRestServer made for
// that request (with a connection of its own while it lasts, kept open
// between requests) (paths: "/<event>" for DWEventos, "/eventos/<event>" for
// DWEventosFlutter). Parameters come from the query string and the form
// fields, decoded once.
//
// Only the methods the app uses are served (GET and POST; 405 otherwise). A
// client address holds at most rota.ini [RDW] ConexoesPorEndereco places
// (default 64; a connection that authenticates takes one from an anonymous
// one of its address). Events that touch no table are answered at once, never
// behind requests waiting on the database; at most EsperasPorBloqueio
// requests wait on rows other terminals hold locked at once, so the other
// events keep workers to run on. The large lists (the catalogue and the
// clients, with their photos) are built apart from the workers, at most
// ListasSimultaneas at once, and the requests for one list waiting at once
// share one build: however many clients read them, and however slowly, the
// other requests find their workers free.
//
// Start and Stop belong to the main thread; TDM is read only there (at
// Start), never by the request threads.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pos/rest/uEsperasPorBloqueio.h"
#include "pos/rest/uGarconsDosAparelhos.h"
#include "pos/rest/uGravacoesSemResposta.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uPoolConexoes.h"
#include "pos/rest/uRecibosApp.h"
#include "pos/rest/uTabelaLimitada.h"
#include "pos/rest/uTentativasSenha.h"
#include "pos/core/uServidorRest.h"

class TCorpoHttp;
class TDM;
class TServidorHttp;
struct TClienteRest;
struct TEventoRest;
struct TAdmissao;
struct TCabecalhoHttp;
struct TRequisicaoHttp;
struct TRespostaHttp;

class TServerComandas : public TServidorRest {
public:
    // `relogio` times the waits of wrong passwords (TTentativasSenha), whose
    // tables hold `entradas` each.
    explicit TServerComandas(const TDM& dm, TTentativasSenha::TRelogio relogio = std::chrono::steady_clock::now,
                             size_t entradas = TTentativasSenha::Entradas);
    ~TServerComandas() override;  // stops the server
    TServerComandas(const TServerComandas&) = delete;
    TServerComandas& operator=(const TServerComandas&) = delete;

    // Takes the connection settings and the credentials (generating the
    // installation's pair when it has none of its own), opens the port and
    // starts listening. A port that cannot be opened (in use), or a pair that
    // cannot be written, raises Exception and leaves the server stopped.
    // Port 0 takes any free port. Nothing when running.
    void Start(int port) override;
    // Closes the port and every connection, after the requests running end;
    // those waiting for their turn behind a request of the same bytes are
    // dropped unanswered, as the requests not begun are.
    void Stop() override;
    bool Active() const override { return servidor_ != nullptr; }
    // The port of the last start (the one taken when 0 was given).
    int Port() const override { return porta_; }
    // Client connections open now (none while stopped).
    size_t Conexoes() const;
    // While the running server's pair, generated for this installation, was
    // not yet seen on the settings screen: where to see it, and what to do.
    std::string Aviso() const override;

    // Requests served at the same time (workers, and database connections kept).
    static constexpr int ConexoesSimultaneas = 32;
    // Large lists built at the same time, apart from those.
    static constexpr int ListasSimultaneas = 2;
    // Of the workers, requests that may wait on a locked row at the same time.
    static constexpr int EsperasPorBloqueio = ConexoesSimultaneas / 4;
    // How long the app waits for a reply before it gives up (its HTTP client
    // gives up within a minute), unless rota.ini [RDW] TempoDoApp says
    // otherwise: a write whose reply its phone's TCP did not acknowledge by
    // then never reached the waiter, and the same request is its resend.
    static constexpr std::chrono::seconds TempoDoAppPadrao{60};

private:
    // The credentials and the method, from the head alone: 401 when the
    // credentials do not match, 405 for a method the app does not use.
    TAdmissao Admite(const TCabecalhoHttp& cabecalho) const;
    // The credentials checked, with the wrong answers of the client's
    // address counted: nothing when they pass, or the refusal (401; 429 while
    // the address must wait). A request without a password is refused
    // uncounted.
    std::optional<TRespostaHttp> RecusaCredenciais(const TCabecalhoHttp& cabecalho) const;
    // The factory pair from `endereco`: one line of pdv.log for the address
    // (at most LinhasDeFabrica new addresses a minute; those left out are
    // counted in the next).
    void RegistraParDeFabrica(const std::string& endereco) const;
    // The request's client, as the events see it.
    TClienteRest Cliente(const TRequisicaoHttp& req) const;
    // The event's reply; a failure that escapes it becomes the HTTP layer's 500.
    TRespostaHttp Responde(const TRequisicaoHttp& req) const;
    // The reply of an event that writes: a resend of a unit stored for a
    // client that left before its reply is answered as that one would have
    // been, with nothing done again; a unit stored for a client gone by the
    // time its commit is back is remembered for its resend
    // (TGravacoesSemResposta), as is one whose reply its phone's TCP did
    // not acknowledge within the app's time-out (a client past that time is
    // gone, whatever its connection shows). A unit whose commit stayed in
    // doubt is answered so, and its resend asks the database before
    // anything is done. A request the database cannot be asked about (out
    // of reach) is answered as in doubt, with nothing done.
    TRespostaHttp RespondeGravacao(const TEventoRest& evento, const TRequisicaoHttp& req) const;
    // The event's text as its reply (in the envelope, as JSON or plain text).
    static TRespostaHttp Resposta(const TEventoRest& evento, TCorpoHttp corpo);

    const TDM& dm_;
    std::unique_ptr<TPoolConexoes> conexoes_;
    // Writes what the phones acknowledged; shared with the watches of the
    // replies, which may tell it while the server stops.
    std::shared_ptr<TRecibosApp> recibos_;
    mutable TEsperasPorBloqueio esperas_{EsperasPorBloqueio};  // taken by the requests
    mutable TGravacoesSemResposta gravacoes_;  // kept across stops: a resend may follow a restart
    std::atomic<bool> parando_{false};  // the requests waiting for their turn give it up
    std::string credenciais_;  // "usuario:senha" in Base64, a secret: never logged nor sent
    bool parForte_ = false;  // as strong as a generated one (TParDoApp::Forte)
    mutable TTentativasSenha tentativas_;  // of the Basic pair and of the passwords the events check
    std::chrono::seconds tempoDoApp_ = TempoDoAppPadrao;
    mutable TGarconsDosAparelhos garcons_;  // logged in from each phone, for the record of its writes
    const TTentativasSenha::TRelogio relogio_;
    // The addresses told in pdv.log to have sent the factory pair, and this minute's lines.
    struct TParesDeFabrica {
        std::mutex Mutex;
        TTabelaLimitada<bool> Enderecos{TTentativasSenha::Entradas};
        std::chrono::steady_clock::time_point Minuto{};
        int Linhas = 0;
        long long Calados = 0;
    };
    static constexpr int LinhasDeFabrica = 10;
    mutable TParesDeFabrica fabrica_;
    std::string rota_;  // rota.ini of the last start
    int terminal_ = 0;  // this terminal's number (rota.ini [CONEXAO] TERMINAL), read at start
    int porta_ = 0;
    std::unique_ptr<TServidorHttp> servidor_;  // after the connections its requests use
};

// Whether the first showing of the main window, with a register open, starts
// the REST server: on the server terminal (MODULO "SERVIDOR") with RDW Abre "S".
bool IniciaServidorRDWNaAbertura(const TDM& dm);
