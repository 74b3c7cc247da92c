#pragma once
// One client connection of TServidorHttp, from accept to close: waits for
// each request (idle at most a while, shorter until a request passed the
// credentials), reads its head within the deadline, refuses a head that
// leaves the request's end unclear, lets the server's `Admite` refuse it
// before the body, reads the body within its limit, has the request answered
// on a worker (or at once) and writes the reply; then the next request (kept
// alive and pipelined ones in order) or the close. It lives as long as an
// operation of its own is pending (shared ownership by the handlers); all of
// its work runs on the one thread of its socket's I/O context.
//
// A reply that asks whether its client received it (TRecebimentoHttp) is
// watched once written by its own last byte (TVigiaRecebimento), whatever the
// connection does next: the next request is read meanwhile, and the
// connection closes when it would (the watch keeps the socket until it ends);
// a reply told not received closes it with a reset, so it never arrives.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>

#include "pos/rest/uAlocadorMapeado.h"
#include "pos/rest/uServidorHttp.h"
#include "pos/rest/uVigiaRecebimento.h"

class TConexaoHttp : public std::enable_shared_from_this<TConexaoHttp> {
public:
    // The socket's I/O context is run by one thread.
    TConexaoHttp(TServidorHttp& servidor, boost::asio::ip::tcp::socket socket);
    ~TConexaoHttp();
    TConexaoHttp(const TConexaoHttp&) = delete;
    TConexaoHttp& operator=(const TConexaoHttp&) = delete;

    // Starts serving; on the connection's thread (Executor).
    void Inicia();
    boost::asio::any_io_executor Executor() { return stream_.get_executor(); }
    // Closes the connection, to make room for another or without a reply
    // (from any thread).
    void Despeja();
    TVagasConexao::TVaga& Vaga() { return vaga_; }
    // Whether the client sent bytes not read yet (from any thread).
    bool TemBytesAChegar();
    // Whether the client still waits for the reply: it has neither closed
    // nor reset the connection, nor shut its sending side (the app's clients
    // never do while they wait) (from any thread).
    bool ClienteEspera();

    // A request's body: a text whose megabytes go back to the system once dropped.
    using TCorpo = boost::beast::http::basic_string_body<char, std::char_traits<char>, TAlocadorMapeado<char>>;
    using TPedido = boost::beast::http::request<TCorpo>;

private:
    // Acknowledges what arrives at once, not after the delayed-ACK wait: a
    // client that writes a request's head and body apart (Nagle on) would
    // otherwise hold the body back for that wait on a kept-alive connection.
    // The kernel takes it for the next reads only, so it is set before each.
    void AcusaLogo();
    // Drops the empty lines before a request line (a client may end a body
    // with one more CRLF), a few of them a request.
    void PulaLinhasVazias();
    // Waits for the first bytes of the next request, unless they are here.
    void EsperaPedido();
    // Whether bytes arrived that no read took yet, or of the next request are
    // in the buffer already (on the connection's thread).
    bool HaBytesDoProximo();
    void LeCabecalho();
    void CabecalhoLido(boost::beast::error_code ec);
    void LeCorpo();
    void CorpoLido(boost::beast::error_code ec);
    void Atende();
    // The request's reply comes from the shared builders.
    void PedeCompartilhada(std::shared_ptr<TPedido> pedido, bool continua);
    // Has the reply sent on the connection's thread (from any thread).
    void Entrega(TRespostaHttp resposta, bool continua);
    void Envia(TRespostaHttp resposta, bool continua);
    // A reply whose body is in a file: its head, then the body a piece at a
    // time, each written before the next is read.
    void EnviaCabecalho(bool continua);
    void EnviaPedaco(bool continua);
    void ArquivoEnviado(boost::beast::error_code ec, bool continua);
    void Enviada(boost::beast::error_code ec, bool continua);
    // The reply of a request a worker began was written, or will never be.
    void RespostaTerminou();
    // Answers an error and closes without reading the rest of the request.
    void Recusa(int status, const char* texto);
    void Recusa(TRespostaHttp resposta);
    // Closes the sending side and reads and drops what still arrives, until
    // the client closes or the short deadline passes.
    void Descarta();
    void Drena();
    void Fecha();

    TServidorHttp& servidor_;
    TVagasConexao::TVaga vaga_;
    // The socket's descriptor, for other threads to ask about it while it is
    // open (-1 once closed: its number may be another socket's by then).
    std::mutex descritorMutex_;
    int descritor_;
    boost::beast::tcp_stream stream_;
    // What arrives: grown past a small head (a head of kilobytes, requests
    // pipelined), it is a mapping of its own, given back whole when the
    // connection closes; in the heap, the small objects made among the
    // buffers of thousands of such connections would keep their pages.
    using TBuffer = boost::beast::basic_flat_buffer<TAlocadorMapeado<char, 16 * 1024>>;
    TBuffer buffer_;
    std::optional<boost::beast::http::request_parser<TCorpo>> parser_;
    boost::beast::http::response<boost::beast::http::string_body> resposta_;
    std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializador_;
    TCorpoHttp corpoEmArquivo_;  // of the reply being sent, when in a file
    size_t enviados_ = 0;        // of its bytes
    std::unique_ptr<std::string> pedaco_;
    unsigned versao_ = 11;   // of the request being answered
    bool cabecaSo_ = false;  // a HEAD request: the reply goes without its body
    bool descartar_ = false;  // the request's rest is unread: drop it after the reply
    bool autenticada_ = false;  // a request passed the credentials
    bool imediata_ = false;     // the request is answered on the I/O thread
    std::atomic<bool> respostaPendente_{false};  // a worker began the request; its reply is not written yet
    bool compartilhada_ = false;  // a shared reply (see TAdmissao)
    // The request's method and path, and its query as sent, taken with the
    // head; read by the thread that answers it.
    TRequisicaoHttp requisicao_;
    std::string consulta_;
    // When the first byte of the request being read reached the server (the
    // app's time-out runs from its send, not from the request's end): the
    // instant the wait for it ended, or for one found here already, the
    // earliest it can have come. Never later than it came: a reply judged
    // not received too soon is only sent again, one judged too late is
    // stored twice.
    std::chrono::steady_clock::time_point chegada_{};
    // The next request's first byte came at or after this instant.
    std::chrono::steady_clock::time_point proximoDesde_{};
    static constexpr int LinhasVaziasAntesDoPedido = 4;
    int linhasVazias_ = 0;      // dropped before the request line being awaited
    std::unique_ptr<std::array<char, 16 * 1024>> descarte_;
    // Bytes written on the connection, and those its client had acknowledged
    // before (the handshake's), for the watch of each reply's end.
    uint64_t escritos_ = 0;
    uint64_t acusadosAntes_ = 0;
    // The reply being written, and the watch of those written.
    std::shared_ptr<TRecebimentoHttp> recebimento_;
    std::shared_ptr<TVigiaRecebimento> vigia_;
};
