#include "pos/rest/uServidorHttp.h"

#include <sys/resource.h>

#include <algorithm>

#include <boost/asio/post.hpp>

#include "pos/rest/uConexaoHttp.h"
#include "pos/rest/uConstrucoesCompartilhadas.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Descriptors kept for everything else of the program (database, files).
constexpr rlim_t ReservaDeArquivos = 256;

// Raises the process's limit of open descriptors towards what `conexoes`
// need (up to the system's hard limit) and gives the connections it allows.
// Each takes two: its own, and that of the watch of its replies
// (TVigiaRecebimento), which may outlive it for the app's time-out.
size_t ConexoesPermitidas(size_t conexoes) {
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0) return conexoes;
    const rlim_t desejado = 2 * conexoes + ReservaDeArquivos;
    if (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < desejado) {
        limite.rlim_cur = limite.rlim_max == RLIM_INFINITY ? desejado : std::min(desejado, limite.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limite);
        getrlimit(RLIMIT_NOFILE, &limite);
    }
    if (limite.rlim_cur == RLIM_INFINITY || limite.rlim_cur >= desejado) return conexoes;
    return limite.rlim_cur > 2 * ReservaDeArquivos ? (limite.rlim_cur - ReservaDeArquivos) / 2 : limite.rlim_cur / 4;
}

// I/O threads when none are asked for: one a processor, and no fewer than
// the tablets a busy floor keeps talking at once. The system shares a loaded
// machine (Firebird, the terminal's screens, other programs) by thread, so a
// server with fewer threads than busy clients gets less than its share then.
constexpr int ThreadsESMinimas = 16;

int ThreadsES(int pedidas) {
    if (pedidas > 0) return pedidas;
    return std::max(ThreadsESMinimas, static_cast<int>(std::thread::hardware_concurrency()));
}

// Contexts each run by one thread (told so, none wakes another thread for
// its work).
std::vector<std::unique_ptr<boost::asio::io_context>> Contextos(int quantos) {
    std::vector<std::unique_ptr<boost::asio::io_context>> contextos;
    for (int i = 0; i < quantos; ++i) contextos.push_back(std::make_unique<boost::asio::io_context>(1));
    return contextos;
}

} // namespace

TServidorHttp::TServidorHttp(int porta, TTratadores tratadores, TLimitesHttp limites)
    : tratadores_(std::move(tratadores)),
      limites_(limites),
      vagas_(ConexoesPermitidas(limites.Conexoes), limites.ConexoesPorEndereco),
      contextos_(Contextos(ThreadsES(limites.ThreadsES))),
      aceitador_(*contextos_.front()),
      espera_(*contextos_.front()),
      trabalhadores_(static_cast<size_t>(limites.Trabalhadores)),
      construcoes_(std::make_unique<TConstrucoesCompartilhadas>(limites.Construtores)) {
    TCorpoHttp::LimitaArquivos(limites.Arquivos);
    for (const auto& contexto : contextos_) guardas_.emplace_back(contexto->get_executor());
    const tcp::endpoint local(tcp::v4(), static_cast<unsigned short>(porta));
    aceitador_.open(local.protocol());
    // A quick restart may take the port again; a port that something listens
    // on is still refused (no SO_REUSEPORT).
    aceitador_.set_option(tcp::acceptor::reuse_address(true));
    aceitador_.bind(local);
    aceitador_.listen(asio::socket_base::max_listen_connections);
    porta_ = aceitador_.local_endpoint().port();
    Aceita();
    for (const auto& contexto : contextos_) threads_.emplace_back([&contexto = *contexto] { contexto.run(); });
}

TServidorHttp::~TServidorHttp() {
    // No connection comes in and no request begins any more; the shared
    // replies being built are abandoned and the requests not begun dropped.
    parando_ = true;
    asio::post(*contextos_.front(), [this] {
        boost::system::error_code ignorado;
        aceitador_.close(ignorado);
        espera_.cancel();
    });
    construcoes_->Encerra();
    trabalhadores_.stop();
    trabalhadores_.join();
    // The requests that ran end: their replies go out (a waiter whose order
    // was stored is told so), then the connections close with the contexts.
    EsperaRespostas();
    for (const auto& contexto : contextos_) contexto->stop();
    for (std::thread& t : threads_) t.join();
}

void TServidorHttp::RespostaComecou() {
    std::lock_guard lock(respostasMutex_);
    ++respostas_;
}

void TServidorHttp::RespostaTerminou() {
    {
        std::lock_guard lock(respostasMutex_);
        --respostas_;
    }
    respostaTerminou_.notify_all();
}

void TServidorHttp::EsperaRespostas() {
    std::unique_lock lock(respostasMutex_);
    respostaTerminou_.wait_for(lock, limites_.PrazoParada, [this] { return respostas_ == 0; });
}

void TServidorHttp::Aceita() {
    TContexto& contexto = *contextos_[proximo_];
    proximo_ = (proximo_ + 1) % contextos_.size();
    aceitador_.async_accept(contexto, [this](const boost::system::error_code& ec, tcp::socket socket) {
        Aceitou(ec, std::move(socket));
    });
}

void TServidorHttp::Aceitou(const boost::system::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || parando_) return;
    if (ec) {
        // Out of descriptors or memory: wait a little rather than spin.
        espera_.expires_after(std::chrono::milliseconds(50));
        espera_.async_wait([this](const boost::system::error_code& e) {
            if (!e) Aceita();
        });
        return;
    }
    auto conexao = std::make_shared<TConexaoHttp>(*this, std::move(socket));
    std::shared_ptr<TConexaoHttp> despejada;
    // The connection starts on its own thread, where all its work runs.
    if (vagas_.Entra(*conexao, despejada)) asio::post(conexao->Executor(), [conexao] { conexao->Inicia(); });
    // otherwise the socket closes here: every place is held by authenticated connections
    if (despejada) despejada->Despeja();
    Aceita();
}
