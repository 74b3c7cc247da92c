#include "pos/rest/uVigiaRecebimento.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "platform/os/RegistroFalhas.h"

namespace {

// The watch looks at the socket first at once, then after PassoInicial,
// twice as long each time up to PassoMaximo: a phone on the bar's Wi-Fi
// acknowledges within milliseconds, and one that went quiet is looked at a
// few times a second until its time passes.
constexpr std::chrono::milliseconds PassoInicial{1};
constexpr std::chrono::milliseconds PassoMaximo{50};

// The kernel's tcp_info as far as the acknowledged bytes: the C library's
// ends before them, and the kernel only ever appends to it.
struct TInfoTcp {
    tcp_info Base;
    uint64_t Ritmo;
    uint64_t RitmoMaximo;
    uint64_t Acusados;
};
static_assert(offsetof(TInfoTcp, Acusados) == 120, "tcpi_bytes_acked of the kernel's tcp_info");

// A connection is silent once the system's retransmission timer fired
// twice in a row on its oldest unacknowledged byte with nothing acknowledged
// since (the count goes back to zero with each acknowledgement). The timer
// waits longer than any acknowledgement of the connection took so far (its
// smoothed round trip and four times its variation, 200 ms at least); one
// firing is a segment lost now and then, which its retransmission mends
// within a round trip; two mean the retransmission went unanswered too: the
// client has answered nothing for three such times.
constexpr unsigned RetransmissoesDaConexaoCalada = 2;

struct TEstado {
    uint64_t Acusados = 0;
    bool Morta = false;   // reset, or given up after its retransmissions: nothing more will be acknowledged
    bool Calada = false;  // its client answers nothing (above) while bytes wait for it
};

// Nothing when the system does not tell.
std::optional<TEstado> Estado(int descritor) {
    TInfoTcp info{};
    socklen_t tamanho = sizeof info;
    // A kernel too old to tell (before 4.1) gives a shorter struct.
    if (descritor < 0 || getsockopt(descritor, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
        tamanho < sizeof info)
        return std::nullopt;
    return TEstado{info.Acusados, info.Base.tcpi_state == TCP_CLOSE,
                   info.Base.tcpi_retransmits >= RetransmissoesDaConexaoCalada};
}

// Whether the socket's last close resets the connection, dropping what is
// still to be sent or acknowledged, or (the default) ends it with a FIN
// after it.
void ResetaAoFechar(int descritor, bool reseta) {
    const linger modo{reseta ? 1 : 0, 0};
    if (descritor >= 0) setsockopt(descritor, SOL_SOCKET, SO_LINGER, &modo, sizeof modo);
}

} // namespace

std::optional<uint64_t> TVigiaRecebimento::Acusados(int descritor) {
    const auto estado = Estado(descritor);
    if (!estado) return std::nullopt;
    return estado->Acusados;
}

TVigiaRecebimento::TVigiaRecebimento(boost::asio::any_io_executor executor, int descritor, uint64_t base,
                                     std::function<void()> fechaConexao)
    : descritor_(fcntl(descritor, F_DUPFD_CLOEXEC, 0)),
      base_(base),
      fechaConexao_(std::move(fechaConexao)),
      vigia_(std::move(executor)) {
    // Through the connection's own descriptor: this one may be missing.
    ResetaAoFechar(descritor, true);
    if (descritor_ < 0)
        RegistraFalha("Servidor REST", "sem descritor para acompanhar se o aparelho recebeu a resposta: ela conta "
                                       "como não recebida (o reenvio é respondido sem gravar de novo)");
}

TVigiaRecebimento::~TVigiaRecebimento() { Encerra(); }

void TVigiaRecebimento::Vigia(uint64_t fim, std::shared_ptr<TRecebimentoHttp> recebimento) {
    aConfirmar_.emplace_back(fim, std::move(recebimento));
    if (armado_) return;
    passo_ = PassoInicial;
    Confere();
}

void TVigiaRecebimento::Confere() {
    armado_ = false;
    const auto estado = Estado(descritor_);
    const auto agora = TRecebimentoHttp::TRelogio::now();
    std::erase_if(aConfirmar_, [&](auto& vigiada) {
        if (!estado || estado->Acusados - base_ < vigiada.first) return false;
        vigiada.second->Avisa(true);
        return true;
    });
    if (aConfirmar_.empty()) return Encerra();
    // A request of the same bytes from elsewhere while this client answers
    // nothing is this reply's resend: it did not arrive.
    const bool perdida = !estado || estado->Morta || std::any_of(aConfirmar_.begin(), aConfirmar_.end(), [&](auto& v) {
                             return agora >= v.second->Prazo() || (estado->Calada && v.second->ReenvioEspera());
                         });
    if (perdida) return Perde();
    auto proximo = agora + passo_;
    for (const auto& vigiada : aConfirmar_) proximo = std::min(proximo, vigiada.second->Prazo());
    armado_ = true;
    vigia_.expires_at(proximo);
    passo_ = std::min(passo_ * 2, PassoMaximo);
    vigia_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (!ec) self->Confere();
    });
}

void TVigiaRecebimento::Fecha() {
    if (descritor_ >= 0) shutdown(descritor_, SHUT_RDWR);
}

void TVigiaRecebimento::Encerra() {
    const auto estado = Estado(descritor_);
    bool todas = true;
    for (auto& [fim, recebimento] : aConfirmar_) {
        const bool recebida = estado && estado->Acusados - base_ >= fim;
        todas = todas && recebida;
        recebimento->Avisa(recebida);
    }
    aConfirmar_.clear();
    if (todas) ResetaAoFechar(descritor_, false);
    if (descritor_ >= 0) close(descritor_);
    descritor_ = -1;
}

void TVigiaRecebimento::Perde() {
    for (auto& vigiada : aConfirmar_) vigiada.second->Avisa(false);
    aConfirmar_.clear();
    if (descritor_ >= 0) close(descritor_);
    descritor_ = -1;
    if (fechaConexao_) fechaConexao_();
}
