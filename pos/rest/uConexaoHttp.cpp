#include "pos/rest/uConexaoHttp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/write.hpp>

#include "platform/os/RegistroFalhas.h"
#include "pos/rest/uClienteFoiEmbora.h"
#include "pos/rest/uConstrucoesCompartilhadas.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::string_view Continue = "HTTP/1.1 100 Continue\r\n\r\n";

// A request the parser could not read (as opposed to a connection that
// ended or timed out).
bool Malformada(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

struct TErroHttp {
    int Status;
    const char* Texto;
};

// The transfer codings of every Transfer-Encoding field, in order ("gzip,
// chunked" -> {"gzip", "chunked"}).
std::vector<beast::string_view> Codificacoes(const TConexaoHttp::TPedido& pedido) {
    std::vector<beast::string_view> codificacoes;
    const auto [primeiro, fim] = pedido.equal_range(http::field::transfer_encoding);
    for (auto campo = primeiro; campo != fim; ++campo)
        for (beast::string_view codificacao : http::token_list(campo->value())) codificacoes.push_back(codificacao);
    return codificacoes;
}

// The bytes of a host, its port and an IP literal in brackets: ASCII letters
// and digits and the signs a host may carry; not a comma or a blank.
constexpr std::array<bool, 256> BytesDeHost = [] {
    std::array<bool, 256> bytes{};
    for (int c = '0'; c <= '9'; ++c) bytes[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) bytes[c] = bytes[c - 'a' + 'A'] = true;
    for (char c : std::string_view("-._~%!$&'()*+;=:[]")) bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
}();

// Whether the Host field is one host, with an optional port (an IP literal
// in brackets too), or empty: a list ("a, b") or a blank is not.
bool HostValido(beast::string_view host) {
    return std::all_of(host.begin(), host.end(), [](char c) { return BytesDeHost[static_cast<unsigned char>(c)]; });
}

// What makes a head unfit to serve, as HTTP/1.1 requires: the request's end
// must be clear, or the rest of its bytes could be read as a request of its
// own: a transfer coding is accepted only when it ends in chunked, applied
// once, in HTTP/1.1 and without a Content-Length; codings under chunked are
// not decoded here. A request names one host once (HTTP/1.1), and its
// credentials once.
std::optional<TErroHttp> ErroDoCabecalho(const TConexaoHttp::TPedido& pedido) {
    const auto quantos = [&pedido](http::field campo) { return pedido.count(campo); };
    if (pedido.version() >= 11 ? quantos(http::field::host) != 1 : quantos(http::field::host) > 1)
        return TErroHttp{400, "Requisição inválida: campo Host ausente ou repetido"};
    if (!HostValido(pedido[http::field::host])) return TErroHttp{400, "Requisição inválida: campo Host inválido"};
    if (quantos(http::field::authorization) > 1)
        return TErroHttp{400, "Requisição inválida: campo Authorization repetido"};
    if (quantos(http::field::transfer_encoding) == 0) return std::nullopt;
    const std::vector<beast::string_view> codificacoes = Codificacoes(pedido);
    if (pedido.version() < 11 || quantos(http::field::content_length) > 0 || codificacoes.empty() ||
        !beast::iequals(codificacoes.back(), "chunked"))
        return TErroHttp{400, "Requisição inválida: fim do corpo incerto"};
    const auto chunked = [](beast::string_view c) { return beast::iequals(c, "chunked"); };
    if (std::any_of(codificacoes.begin(), codificacoes.end() - 1, chunked))
        return TErroHttp{400, "Requisição inválida: fim do corpo incerto"};
    if (codificacoes.size() > 1) return TErroHttp{501, "Codificação de transferência não suportada"};
    return std::nullopt;
}

std::string_view Vista(beast::string_view texto) { return {texto.data(), texto.size()}; }

// The request's target as path and query: a target in absolute form
// ("http://host/eventos/teste?a=1", which a server must accept) loses its
// scheme and host; any other stays as sent.
std::string Alvo(const TConexaoHttp::TPedido& pedido) {
    const std::string_view alvo = Vista(pedido.target());
    const size_t esquema = alvo.find("://");
    const beast::string_view nome = pedido.target().substr(0, esquema);
    if (esquema == std::string_view::npos || !(beast::iequals(nome, "http") || beast::iequals(nome, "https")))
        return std::string(alvo);
    const std::string_view resto = alvo.substr(esquema + 3);
    const size_t caminho = resto.find_first_of("/?");
    if (caminho == std::string_view::npos) return "/";
    return (resto[caminho] == '?' ? "/" : "") + std::string(resto.substr(caminho));
}

// What a shared reply depends on: the request's method, path, query and
// form (each length first, so no two requests that differ give one key).
std::string ChaveCompartilhada(const TConexaoHttp::TPedido& pedido, const TRequisicaoHttp& requisicao,
                               std::string_view consulta) {
    std::string chave;
    for (const std::string_view parte : {std::string_view(requisicao.Metodo), std::string_view(requisicao.Caminho),
                                         consulta, Vista(pedido[http::field::content_type]),
                                         std::string_view(pedido.body().data(), pedido.body().size())}) {
        chave += std::to_string(parte.size()) + ':';
        chave += parte;
    }
    return chave;
}

// When the socket last received bytes, by the kernel's count: in ticks of
// up to 10 ms, whole ones, so one more is taken off to be never later.
std::chrono::steady_clock::time_point UltimosBytesRecebidos(int descritor) {
    const auto agora = std::chrono::steady_clock::now();
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    if (getsockopt(descritor, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0) return agora;
    return agora - std::chrono::milliseconds(info.tcpi_last_data_recv + 10);
}

// Pieces of a reply kept in a file go out this large.
constexpr size_t PedacoDoArquivo = 64 * 1024;

// The request as the server's handler sees it, its method and path taken
// with the head; a malformed form is a 400. Nothing when the handler found
// its client gone before it stored anything (no reply is due).
std::optional<TRespostaHttp> Responde(const TServidorHttp::TTratadores& tratadores,
                                      const TConexaoHttp::TPedido& pedido, TRequisicaoHttp requisicao,
                                      std::string_view consulta) {
    try {
        requisicao.Campos = TCamposHttp::Le(consulta, Vista(pedido[http::field::content_type]),
                                           std::string_view(pedido.body().data(), pedido.body().size()));
    } catch (const std::exception&) {
        return TRespostaHttp::Texto(400, "Formulário inválido");
    }
    try {
        TRespostaHttp resposta = tratadores.Atende(requisicao);
        resposta.Corpo.Conclui();
        return resposta;
    } catch (const EClienteFoiEmbora&) {
        return std::nullopt;
    } catch (const ESemEspacoParaResposta& e) {
        TRespostaHttp recusa =
            TRespostaHttp::Texto(503, "O servidor está sem espaço para montar a resposta; tente de novo em instantes");
        recusa.Registro = "na resposta de " + requisicao.Caminho + ": " + e.what();
        return recusa;
    } catch (...) {
        // The failure's text may name the database: the client gets a plain status.
        return TRespostaHttp::Texto(500, "Erro interno do servidor");
    }
}

} // namespace

TConexaoHttp::TConexaoHttp(TServidorHttp& servidor, asio::ip::tcp::socket socket)
    : servidor_(servidor),
      descritor_(socket.native_handle()),
      stream_(std::move(socket)),
      buffer_(servidor.limites_.Cabecalho + 64 * 1024) {
    beast::error_code ignorado;  // a client gone already is closed with its first read
    vaga_.Endereco = stream_.socket().remote_endpoint(ignorado).address();
}

TConexaoHttp::~TConexaoHttp() {
    servidor_.vagas_.Sai(*this);
    const size_t buffers = buffer_.capacity() + (descarte_ ? descarte_->size() : 0);
    // Freed after this: counted as given back, which it is before the next count.
    buffer_ = TBuffer();
    descarte_.reset();
    servidor_.devolucao_.Liberou(buffers);
}

void TConexaoHttp::Despeja() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Fecha(); });
}

bool TConexaoHttp::TemBytesAChegar() {
    std::lock_guard lock(descritorMutex_);
    int bytes = 0;
    return descritor_ >= 0 && ioctl(descritor_, FIONREAD, &bytes) == 0 && bytes > 0;
}

bool TConexaoHttp::ClienteEspera() {
    std::lock_guard lock(descritorMutex_);
    if (descritor_ < 0) return false;
    pollfd estado{descritor_, POLLRDHUP, 0};
    return poll(&estado, 1, 0) <= 0 || (estado.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

void TConexaoHttp::Inicia() {
    beast::error_code ignorado;
    // A reply is one write: nothing to gain from holding it back.
    stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignorado);
    acusadosAntes_ = TVigiaRecebimento::Acusados(stream_.socket().native_handle()).value_or(0);
    // Bytes sent before the connection was taken wait in the kernel: they
    // came no later than its last ones.
    proximoDesde_ = UltimosBytesRecebidos(stream_.socket().native_handle());
    EsperaPedido();
}

void TConexaoHttp::AcusaLogo() {
    int sim = 1;
    setsockopt(stream_.socket().native_handle(), IPPROTO_TCP, TCP_QUICKACK, &sim, sizeof sim);
}

void TConexaoHttp::PulaLinhasVazias() {
    const auto* dados = static_cast<const char*>(buffer_.data().data());
    size_t n = 0;
    while (linhasVazias_ < LinhasVaziasAntesDoPedido) {
        if (n < buffer_.size() && dados[n] == '\n') {
            n += 1;
        } else if (n + 1 < buffer_.size() && dados[n] == '\r' && dados[n + 1] == '\n') {
            n += 2;
        } else {
            break;
        }
        ++linhasVazias_;
    }
    buffer_.consume(n);
}

void TConexaoHttp::EsperaPedido() {
    PulaLinhasVazias();
    // Sent along with the previous one; a lone CR may still be an empty line.
    const bool soCR = buffer_.size() == 1 && *static_cast<const char*>(buffer_.data().data()) == '\r';
    if (buffer_.size() > 0 && !(soCR && linhasVazias_ < LinhasVaziasAntesDoPedido)) return LeCabecalho();
    AcusaLogo();
    stream_.expires_after(autenticada_ ? servidor_.limites_.PrazoOcioso : servidor_.limites_.PrazoOciosoAnonima);
    // The read ends as the bytes come, unless they wait already (pipelined,
    // or sent while the last reply was made): those came at or after
    // proximoDesde_, and this read's end says nothing of when.
    const bool esperados = !TemBytesAChegar();
    stream_.async_read_some(buffer_.prepare(beast::read_size(buffer_, 64 * 1024)),
                            [self = shared_from_this(), esperados](beast::error_code ec, size_t n) {
                                if (ec) return self->Fecha();  // closed, failed or idle too long
                                if (esperados) self->proximoDesde_ = std::chrono::steady_clock::now();
                                self->buffer_.commit(n);
                                self->EsperaPedido();
                            });
}

bool TConexaoHttp::HaBytesDoProximo() { return buffer_.size() > 0 || TemBytesAChegar(); }

void TConexaoHttp::LeCabecalho() {
    const TLimitesHttp& limites = servidor_.limites_;
    linhasVazias_ = 0;
    // A request pipelined after this one came after this one's first byte.
    chegada_ = proximoDesde_;
    if (!autenticada_) servidor_.vagas_.Falou(*this);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limites.Cabecalho));
    // The body's own limit is set once the head is admitted: a declared
    // length is judged after the credentials.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    cabecaSo_ = false;
    descartar_ = false;
    stream_.expires_after(limites.PrazoCabecalho);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->CabecalhoLido(ec); });
}

void TConexaoHttp::CabecalhoLido(beast::error_code ec) {
    if (ec == http::error::header_limit) return Recusa(431, "Cabeçalho grande demais");
    if (Malformada(ec)) return Recusa(400, "Requisição inválida");
    if (ec) return Fecha();  // closed, failed or past the deadline
    const TLimitesHttp& limites = servidor_.limites_;
    const TPedido& pedido = parser_->get();
    versao_ = pedido.version() == 10 ? 10 : 11;
    cabecaSo_ = pedido.method() == http::verb::head;
    if (static_cast<size_t>(std::distance(pedido.begin(), pedido.end())) > limites.CamposCabecalho)
        return Recusa(431, "Cabeçalho grande demais");
    if (const auto erro = ErroDoCabecalho(pedido)) return Recusa(erro->Status, erro->Texto);

    TCabecalhoHttp cabecalho;
    TAdmissao admissao;
    try {
        cabecalho = {std::string(pedido.method_string()), {}, std::string(pedido[http::field::authorization]),
                     vaga_.Endereco.to_string()};
        const std::string alvo = Alvo(pedido);
        const size_t interrogacao = alvo.find('?');
        cabecalho.Caminho = TCamposHttp::Decodifica(std::string_view(alvo).substr(0, interrogacao), false);
        consulta_ = interrogacao == std::string::npos ? "" : alvo.substr(interrogacao + 1);
        admissao = servidor_.tratadores_.Admite(cabecalho);
    } catch (...) {
        return Recusa(500, "Erro interno do servidor");
    }
    if (admissao.Recusa) return Recusa(std::move(*admissao.Recusa));
    if (!autenticada_) {
        std::shared_ptr<TConexaoHttp> despejada;
        const bool comVaga = servidor_.vagas_.Autenticou(*this, despejada);
        if (despejada) despejada->Despeja();
        if (!comVaga) {
            RegistraFalha("Servidor REST", "503 para " + vaga_.Endereco.to_string() + ": as " +
                                               std::to_string(limites.ConexoesPorEndereco) +
                                               " conexões permitidas ao endereço já passaram das credenciais");
            return Recusa(503, "Conexões demais deste endereço; tente de novo em instantes");
        }
    }
    autenticada_ = true;
    imediata_ = admissao.Imediata;
    compartilhada_ = admissao.Compartilhada;
    requisicao_ = {std::move(cabecalho.Metodo), std::move(cabecalho.Caminho), {}, {}, std::move(cabecalho.Endereco)};
    if (parser_->content_length().value_or(0) > limites.Corpo) return Recusa(413, "Requisição grande demais");
    if (parser_->is_done()) return Atende();
    parser_->body_limit(limites.Corpo);
    // An HTTP/1.0 client knows no interim replies: its expectation is ignored.
    if (versao_ < 11 || !beast::iequals(pedido[http::field::expect], "100-continue")) return LeCorpo();
    stream_.expires_after(limites.PrazoResposta);
    asio::async_write(stream_, asio::buffer(Continue.data(), Continue.size()),
                      [self = shared_from_this()](beast::error_code ec, size_t n) {
                          if (ec) return self->Fecha();
                          self->escritos_ += n;
                          self->LeCorpo();
                      });
}

void TConexaoHttp::LeCorpo() {
    AcusaLogo();
    stream_.expires_after(servidor_.limites_.PrazoCorpo);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->CorpoLido(ec); });
}

void TConexaoHttp::CorpoLido(beast::error_code ec) {
    if (ec == http::error::body_limit) return Recusa(413, "Requisição grande demais");
    if (Malformada(ec)) return Recusa(400, "Requisição inválida");
    if (ec) return Fecha();
    Atende();
}

void TConexaoHttp::Atende() {
    if (servidor_.parando_) return Fecha();  // not begun: no reply, nothing done
    // With nothing of the next request here, it comes from now on.
    if (!HaBytesDoProximo()) proximoDesde_ = std::chrono::steady_clock::now();
    auto pedido = std::make_shared<TPedido>(parser_->release());
    const bool continua = pedido->keep_alive();
    if (compartilhada_) return PedeCompartilhada(std::move(pedido), continua);
    requisicao_.Chegada = std::chrono::steady_clock::now();
    requisicao_.Inicio = chegada_;
    // Asked by the handler on its own thread while this connection lives.
    requisicao_.ClienteEspera = [this] { return ClienteEspera(); };
    // A large body takes a while to decode, and its memory is given back after: a worker does it.
    if (imediata_ && pedido->body().size() < TDevolucaoMemoria::MuitoPorRequisicao) {
        const TCorpoHttp::TConta conta(vaga_.Endereco.to_string());
        auto resposta = Responde(servidor_.tratadores_, *pedido, std::move(requisicao_), consulta_);
        if (!resposta) return Fecha();
        return Envia(std::move(*resposta), continua);
    }
    asio::post(servidor_.trabalhadores_, [self = shared_from_this(), pedido, continua]() mutable {
        if (self->servidor_.parando_) return;  // dropped at a stop before it began
        // A client that closed or reset the connection while the request
        // waited for a worker reads no reply: nothing of it is done (the
        // order it resends is stored once). Asked right before it begins.
        if (!self->ClienteEspera()) return;
        self->servidor_.RespostaComecou();
        self->respostaPendente_ = true;
        std::optional<TRespostaHttp> resposta;
        {
            const TCorpoHttp::TConta conta(self->vaga_.Endereco.to_string());
            resposta = Responde(self->servidor_.tratadores_, *pedido, std::move(self->requisicao_), self->consulta_);
        }
        // What a large request left in the heap is to go back to the system
        // (a reply in memory is small; a large one is in a file by now).
        const size_t movidos = pedido->body().size() + (resposta ? resposta->Corpo.Tamanho() : 0);
        pedido.reset();
        if (movidos >= TDevolucaoMemoria::MuitoPorRequisicao) self->servidor_.devolucao_.Liberou(movidos);
        // The client left before the handler stored anything: nothing was
        // done, and neither it nor a request pipelined after it is answered.
        if (!resposta) return self->Despeja();
        self->Entrega(std::move(*resposta), continua);
    });
}

void TConexaoHttp::PedeCompartilhada(std::shared_ptr<TPedido> pedido, bool continua) {
    auto self = shared_from_this();
    servidor_.construcoes_->Pede(
        ChaveCompartilhada(*pedido, requisicao_, consulta_),
        [self, pedido] {
            // A shared reply asks no client whether it waits (its requisition's
            // ClienteEspera is empty): a reply always comes.
            auto resposta =
                Responde(self->servidor_.tratadores_, *pedido, std::move(self->requisicao_), self->consulta_);
            return resposta ? std::move(*resposta) : TRespostaHttp::Texto(500, "Erro interno do servidor");
        },
        {self->vaga_.Endereco.to_string(), [self] { return self->ClienteEspera(); },
         [self, continua](TRespostaHttp resposta) { self->Entrega(std::move(resposta), continua); }});
}

void TConexaoHttp::Entrega(TRespostaHttp resposta, bool continua) {
    asio::post(stream_.get_executor(), [self = shared_from_this(), resposta = std::move(resposta), continua]() mutable {
        self->Envia(std::move(resposta), continua);
    });
}

void TConexaoHttp::Envia(TRespostaHttp resposta, bool continua) {
    // Written for each client the refusal reaches, shared or not.
    if (!resposta.Registro.empty())
        RegistraFalha("Servidor REST", std::to_string(resposta.Status) + " para " + vaga_.Endereco.to_string() + " " +
                                           resposta.Registro);
    recebimento_ = std::move(resposta.Recebimento);
    resposta_ = {};
    resposta_.version(versao_);
    resposta_.result(static_cast<unsigned>(resposta.Status));
    if (!resposta.Tipo.empty()) resposta_.set(http::field::content_type, resposta.Tipo);
    for (const auto& [nome, valor] : resposta.Cabecalhos) resposta_.set(nome, valor);
    const bool emArquivo = resposta.Corpo.EmArquivo();
    const size_t tamanho = resposta.Corpo.Tamanho();
    if (emArquivo) corpoEmArquivo_ = std::move(resposta.Corpo);
    else resposta_.body() = std::move(resposta.Corpo).Texto();
    resposta_.keep_alive(continua);
    resposta_.prepare_payload();
    if (emArquivo) resposta_.content_length(tamanho);
    if (cabecaSo_) resposta_.body().clear();  // the length stays that of the body
    // A client that waits for this reply sends its next request after it.
    if (!HaBytesDoProximo()) proximoDesde_ = std::chrono::steady_clock::now();
    stream_.expires_after(servidor_.limites_.PrazoResposta);
    if (emArquivo) return EnviaCabecalho(continua);
    http::async_write(stream_, resposta_, [self = shared_from_this(), continua](beast::error_code ec, size_t n) {
        self->escritos_ += n;
        self->Enviada(ec, continua);
    });
}

void TConexaoHttp::EnviaCabecalho(bool continua) {
    serializador_.emplace(resposta_);
    http::async_write_header(stream_, *serializador_,
                             [self = shared_from_this(), continua](beast::error_code ec, size_t n) {
                                 self->escritos_ += n;
                                 self->serializador_.reset();
                                 if (ec || self->cabecaSo_) return self->ArquivoEnviado(ec, continua);
                                 self->enviados_ = 0;
                                 self->pedaco_ = std::make_unique<std::string>(PedacoDoArquivo, '\0');
                                 self->EnviaPedaco(continua);
                             });
}

void TConexaoHttp::EnviaPedaco(bool continua) {
    size_t n = 0;
    try {
        n = corpoEmArquivo_.Le(enviados_, pedaco_->data(), pedaco_->size());
    } catch (const std::exception&) {
        return Fecha();  // the client sees a reply shorter than its length
    }
    if (n == 0) return enviados_ == corpoEmArquivo_.Tamanho() ? ArquivoEnviado({}, continua) : Fecha();
    // Each piece has the whole wait: a slow reader holds one piece, not the reply.
    stream_.expires_after(servidor_.limites_.PrazoResposta);
    asio::async_write(stream_, asio::buffer(pedaco_->data(), n),
                      [self = shared_from_this(), continua](beast::error_code ec, size_t escritos) {
                          self->escritos_ += escritos;
                          if (ec) return self->ArquivoEnviado(ec, continua);
                          self->enviados_ += escritos;
                          if (self->enviados_ == self->corpoEmArquivo_.Tamanho())
                              return self->ArquivoEnviado(ec, continua);
                          self->EnviaPedaco(continua);
                      });
}

void TConexaoHttp::ArquivoEnviado(beast::error_code ec, bool continua) {
    corpoEmArquivo_ = TCorpoHttp();
    if (pedaco_) {
        pedaco_.reset();
        servidor_.devolucao_.Liberou(PedacoDoArquivo);
    }
    Enviada(ec, continua);
}

void TConexaoHttp::Enviada(beast::error_code ec, bool continua) {
    RespostaTerminou();
    if (auto recebimento = std::move(recebimento_); recebimento && !ec) {
        if (!vigia_ || !vigia_->Vigiando())
            vigia_ = std::make_shared<TVigiaRecebimento>(
                Executor(), stream_.socket().native_handle(), acusadosAntes_,
                [conexao = weak_from_this()] {
                    if (auto aberta = conexao.lock()) aberta->Despeja();
                });
        vigia_->Vigia(escritos_, std::move(recebimento));
    }
    if (ec || servidor_.parando_) return Fecha();
    if (continua) return EsperaPedido();
    if (descartar_) return Descarta();
    Fecha();
}

void TConexaoHttp::Recusa(int status, const char* texto) { Recusa(TRespostaHttp::Texto(status, texto)); }

void TConexaoHttp::Recusa(TRespostaHttp resposta) {
    parser_.reset();  // what was read of the request is of no use now
    descartar_ = true;
    Envia(std::move(resposta), false);
}

void TConexaoHttp::Descarta() {
    beast::error_code ignorado;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignorado);
    descarte_ = std::make_unique<std::array<char, 16 * 1024>>();
    stream_.expires_after(servidor_.limites_.PrazoDescarte);
    Drena();
}

void TConexaoHttp::Drena() {
    stream_.async_read_some(asio::buffer(*descarte_), [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return self->Fecha();
        self->Drena();
    });
}

void TConexaoHttp::RespostaTerminou() {
    if (respostaPendente_.exchange(false)) servidor_.RespostaTerminou();
}

void TConexaoHttp::Fecha() {
    RespostaTerminou();
    recebimento_.reset();  // never written
    beast::error_code ignorado;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignorado);
    // A deadline closes the stream's descriptor without a shutdown; a watch
    // still holding the socket would keep it open and unread.
    if (vigia_) vigia_->Fecha();
    std::lock_guard lock(descritorMutex_);
    descritor_ = -1;
    stream_.close();
}
