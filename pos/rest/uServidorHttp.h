#pragma once
// The HTTP/1.1 server under the REST server. It is event-driven: a few I/O
// threads read and write every connection, so a connection that is idle or
// slow holds no thread; each complete request runs on one of a pool of
// workers, which may wait on the database without stopping the others, or,
// when the handler waits on nothing, on the I/O thread at once. Each I/O
// thread runs an I/O context of its own, and a connection stays on the one
// it was accepted into: what arrives on it is read, answered at once and
// written by the thread that was woken for it, with no hand-over between
// threads; the connections are dealt to the threads in turn.
//
// Hostile or broken clients are bounded before they cost memory or service:
// - a connection may wait idle for its next request a while (longer than the
//   idle time of the usual HTTP clients, so a kept-alive connection is not
//   closed under a request the client is sending), and only a short while
//   before a request of it has passed the credentials; then the whole
//   request head (request line and header fields) must arrive within a
//   deadline counted from its first bytes, however slowly they come;
// - the head has a size and a field-count limit;
// - a head that leaves the request's end unclear is refused (no Host in
//   HTTP/1.1, or a Host that is not one host; a transfer coding whose last is not chunked, or together with
//   a Content-Length, or in HTTP/1.0), so that no body is read as a request
//   of its own; two Authorization fields are refused too;
// - the head alone is shown to `Admite` (the credentials), which may refuse
//   the request before any of its body is read;
// - the body has a size limit, whatever its transfer encoding (a declared
//   length above it is refused before reading, a chunked one when it passes
//   it);
// - the connections open at once have a cap, and the places of one client
//   address a lower one (TVagasConexao): a connection not yet authenticated
//   gives its place to one of its address that authenticates, and is closed
//   first to make room when the server is full; a newcomer finding only
//   authenticated connections is closed at once.
// A refused request is answered and its connection closed after what the
// client still sends is read and dropped for a short while (so the client
// reads the answer rather than a reset).
//
// Replies go out in one write with TCP no-delay on (a large one, kept in a
// temporary file, a piece at a time as the client takes it), and what a
// client sends is acknowledged at once; requests pipelined on a kept-alive
// connection are answered one after the other, in order. The temporary
// files of the replies take at most a set number of bytes at once, those
// of one client address at most its share of them (TCorpoHttp); a reply
// that finds no room (that limit, its share, or the folder full) is
// answered 503 (and logged for each client it refuses, with its address).
// The large replies `Admite` marks as shared are built apart from the workers,
// by a few builders, once for the requests of the same reply waiting at
// once, and never for a client gone (TConstrucoesCompartilhadas); nor is
// any other request begun on a worker for a client that closed, reset or
// shut its side of the connection while it waited (it reads no reply, and
// the app sends a request it got no reply for again: an order so is stored
// once). A handler that writes asks again right before its commit
// (TRequisicaoHttp::ClienteEspera): for a client gone by then it stores
// nothing, and the request gets no reply (EClienteFoiEmbora); asked again
// once the commit is back, for a client gone meanwhile, what the request did
// stays and it gets no reply either (the REST server remembers it for the
// resend, TGravacoesSemResposta). A reply may ask whether its client
// received it (TRecebimentoHttp): once written, it is watched until the
// client's TCP acknowledged all of it, its time passed or its connection
// ended, without holding the I/O thread (TConexaoHttp). A client that
// shuts its sending side after a whole request is taken for one that left
// (HTTP/1.1 allows it; the app's clients never do it). What the requests
// and the connections freed goes back to the system
// (TDevolucaoMemoria). Stopping drops the requests not begun (they get no
// reply: nothing of them was done) and abandons the shared replies being
// built; the requests running end, and their replies are written before
// their connections close, for a short while at most (a request that
// stored something tells its client so).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "pos/rest/uCamposHttp.h"
#include "pos/rest/uCorpoHttp.h"
#include "pos/rest/uDevolucaoMemoria.h"
#include "pos/rest/uRespostaHttp.h"
#include "pos/rest/uVagasConexao.h"

// What is known of a request before its body.
struct TCabecalhoHttp {
    std::string Metodo;
    std::string Caminho;      // percent escapes decoded once (without scheme, host and query)
    std::string Autorizacao;  // the Authorization field
    std::string Endereco;     // the client's address
};

struct TRequisicaoHttp {
    std::string Metodo;
    std::string Caminho;           // percent escapes decoded once
    TCamposHttp::TCampos Campos;   // query string and form fields
    // Whether the client still waits for the reply (it has neither closed
    // nor reset its connection, nor shut its sending side), for a handler to
    // ask right before it commits; when not, the handler raises
    // EClienteFoiEmbora. Empty for a shared reply (built for many clients).
    std::function<bool()> ClienteEspera;
    std::string Endereco;  // the client's address
    // When the whole request was read.
    std::chrono::steady_clock::time_point Chegada{};
    // When its first byte reached the server, never later (a client's
    // time-out runs from its send, however long the rest takes to come).
    std::chrono::steady_clock::time_point Inicio{};
};

// What `Admite` decides from a request's head.
struct TAdmissao {
    std::optional<TRespostaHttp> Recusa;  // a reply refuses the request and closes the connection
    bool Imediata = false;  // answered on the I/O thread: the handler waits on nothing
    // A large reply that depends on the request alone (its method, path,
    // query and form), built by the few builders of such replies and shared
    // by the requests alike in all of these waiting at once
    // (TConstrucoesCompartilhadas).
    bool Compartilhada = false;
};

struct TLimitesHttp {
    size_t Conexoes = 4096;
    size_t ConexoesPorEndereco = 64;  // places of one client address (see TVagasConexao)
    size_t Cabecalho = 32 * 1024;  // bytes of the request line and header fields
    size_t CamposCabecalho = 100;
    size_t Corpo = 8 * 1024 * 1024;
    std::chrono::milliseconds PrazoOcioso{30'000};
    std::chrono::milliseconds PrazoOciosoAnonima{5'000};  // before a request passed the credentials
    std::chrono::milliseconds PrazoCabecalho{10'000};
    std::chrono::milliseconds PrazoCorpo{30'000};
    std::chrono::milliseconds PrazoResposta{30'000};  // for the client to take a reply
    std::chrono::milliseconds PrazoDescarte{2'000};   // reading what a refused client still sends
    std::chrono::milliseconds PrazoParada{3'000};     // for the replies of the requests that ran, at a stop
    int Trabalhadores = 32;
    int Construtores = 2;  // of shared replies, apart from the workers
    size_t Arquivos = 1024 * 1024 * 1024;  // bytes of the replies kept in temporary files at once
    int ThreadsES = 0;  // 0: one a processor (at least 16)
};

class TConstrucoesCompartilhadas;

class TServidorHttp {
public:
    struct TTratadores {
        // Sees the head alone, on an I/O thread (it must not wait), and
        // refuses the request or lets it go on; a request let go on
        // authenticates its connection.
        std::function<TAdmissao(const TCabecalhoHttp&)> Admite;
        // Answers a whole request, on a worker (or on the I/O thread when
        // admitted as immediate); a failure that escapes it is answered 500
        // with a plain text.
        std::function<TRespostaHttp(const TRequisicaoHttp&)> Atende;
    };

    // Opens the port on all interfaces (0: any free port) and starts serving.
    // Raises std::system_error (boost's) when the port cannot be opened.
    TServidorHttp(int porta, TTratadores tratadores, TLimitesHttp limites = {});
    // Closes the port and every connection, after the requests running on
    // the workers end and their replies are written (within PrazoParada);
    // those not begun are dropped, the shared replies being built abandoned.
    ~TServidorHttp();
    TServidorHttp(const TServidorHttp&) = delete;
    TServidorHttp& operator=(const TServidorHttp&) = delete;

    int Porta() const { return porta_; }
    // Connections open now.
    size_t Conexoes() const { return vagas_.Conexoes(); }

private:
    friend class TConexaoHttp;

    void Aceita();
    void Aceitou(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);
    // A worker began a request; its reply was written or its connection closed.
    void RespostaComecou();
    void RespostaTerminou();
    // Waits (within PrazoParada) for the replies of the requests begun.
    void EsperaRespostas();

    using TContexto = boost::asio::io_context;
    using TGuarda = boost::asio::executor_work_guard<TContexto::executor_type>;

    TDevolucaoMemoria devolucao_;  // first: the heap's limits are set before any thread runs
    const TTratadores tratadores_;
    const TLimitesHttp limites_;
    TVagasConexao vagas_;
    int porta_ = 0;
    // The I/O objects and the workers end before the contexts they use; a
    // connection's handlers are all on its own context, so the contexts may
    // end in any order.
    std::vector<std::unique_ptr<TContexto>> contextos_;  // the first also accepts
    std::vector<TGuarda> guardas_;  // a context without connections waits for them
    size_t proximo_ = 0;            // context of the next connection (accepting thread only)
    boost::asio::ip::tcp::acceptor aceitador_;
    boost::asio::steady_timer espera_;
    boost::asio::thread_pool trabalhadores_;
    std::unique_ptr<TConstrucoesCompartilhadas> construcoes_;
    std::vector<std::thread> threads_;
    std::atomic<bool> parando_{false};  // no request is begun any more
    std::mutex respostasMutex_;
    std::condition_variable respostaTerminou_;
    int respostas_ = 0;  // of requests begun, not yet written
};
