/*
 * Relays TCP between terminals and a server. The constructor listens on a free port, opens a pipe
 * and starts Repassa on a thread of its own; Repassa polls the pipe, the listening socket and both
 * sockets of each pair, and copies bytes across. CortaQuando and CalaQuando store a condition
 * under trava_, and AcaoNaResposta consumes it on the relay thread before each server answer is
 * forwarded. CalaAgora and the destructor reach the thread only through one byte on the pipe; the
 * atomics let tests read results and set refusals without the lock.
 */
#include "tests/support/RepasseTcp.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/ConexaoTcp.h"

namespace {

// A terminal's connection and the one made for it to the server; a silent
// one is neither read nor closed until the relay stops.
struct TPar {
    int terminal;
    int servidor;
    bool calado = false;
};

// What the relay's pipe says.
constexpr char Parar = 0;
// Any byte other than Parar silences every pair; a failed read of the pipe counts as Parar.
constexpr char Calar = 1;

}  // namespace

RepasseTcp::RepasseTcp(int portaDestino, std::string origem) : destino_(portaDestino), origem_(std::move(origem)) {
    const TEscutaTcp escuta = EscutaTcp();
    escuta_ = escuta.fd;
    porta_ = escuta.porta;
    if (pipe(aviso_) != 0) {
        close(escuta_);
        throw Exception("O repasse não conseguiu escutar em 127.0.0.1");
    }
    // Started last, once escuta_ and aviso_ hold valid descriptors, because Repassa polls both
    // from its first round.
    fio_ = std::thread([this] { Repassa(); });
}

RepasseTcp::~RepasseTcp() {
    (void)!write(aviso_[1], &Parar, 1);
    fio_.join();
    close(escuta_);
    close(aviso_[0]);
    close(aviso_[1]);
}

void RepasseTcp::CortaQuando(std::function<bool()> condicao) {
    std::lock_guard<std::mutex> t(trava_);
    condicao_ = std::move(condicao);
    aoCalar_ = nullptr;
    calaNaCondicao_ = false;
    cortou_ = false;
}

void RepasseTcp::CalaQuando(std::function<bool()> condicao, std::function<void()> aoCalar) {
    std::lock_guard<std::mutex> t(trava_);
    condicao_ = std::move(condicao);
    aoCalar_ = std::move(aoCalar);
    calaNaCondicao_ = true;
    cortou_ = false;
}

// Spins until the relay thread's cala increments caladas_, so on return every pair open at that
// moment is marked silent.
void RepasseTcp::CalaAgora() {
    const int antes = caladas_;
    (void)!write(aviso_[1], &Calar, 1);
    while (caladas_ == antes) std::this_thread::yield();
}

RepasseTcp::TAcao RepasseTcp::AcaoNaResposta() {
    std::lock_guard<std::mutex> t(trava_);
    // The condition fires only once: it is cleared here, so later answers pass until a test arms
    // it again.
    if (!condicao_ || !condicao_()) return TAcao::Passa;
    condicao_ = nullptr;
    cortou_ = true;
    if (!calaNaCondicao_) return TAcao::Corta;
    if (aoCalar_) aoCalar_();
    aoCalar_ = nullptr;
    return TAcao::Cala;
}

void RepasseTcp::Repassa() {
    std::vector<TPar> pares;
    auto fecha = [&pares](size_t i) {
        close(pares[i].terminal);
        close(pares[i].servidor);
        pares.erase(pares.begin() + static_cast<std::ptrdiff_t>(i));
    };
    auto cala = [&pares, this] {
        for (TPar& p : pares) p.calado = true;
        ++caladas_;
    };
    for (;;) {
        // Rebuilt each round: slot 0 is the pipe, slot 1 the listening socket, and pair i takes
        // slots 2+2i for the terminal and 3+2i for the server.
        std::vector<pollfd> fds{{aviso_[0], POLLIN, 0}, {escuta_, POLLIN, 0}};
        // A silent pair is polled for nothing: its place kept, its events none.
        for (const TPar& p : pares) {
            fds.push_back({p.calado ? -1 : p.terminal, POLLIN, 0});
            fds.push_back({p.calado ? -1 : p.servidor, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char aviso = Parar;
            if (read(aviso_[0], &aviso, 1) != 1 || aviso == Parar) break;
            cala();
            continue;
        }
        // A pair accepted now was not polled: it is read from the next round.
        const size_t vistos = pares.size();
        if (fds[1].revents & POLLIN) {
            const int terminal = accept(escuta_, nullptr, nullptr);
            bool recusa = recusa_;
            // A refused terminal is closed right after accept and gets no server connection;
            // recusaProximas_ is spent only when recusa_ is off and accept succeeded.
            if (!recusa && terminal >= 0 && recusaProximas_ > 0) {
                --recusaProximas_;
                recusa = true;
            }
            const int servidor = terminal >= 0 && !recusa ? ConectaTcp(destino_, origem_.c_str()) : -1;
            if (servidor >= 0)
                pares.push_back({terminal, servidor});
            else if (terminal >= 0)
                close(terminal);
        }
        // From the last pair down, so closing one keeps the others' places.
        for (size_t i = vistos; i-- > 0;) {
            const pollfd& doTerminal = fds[2 + 2 * i];
            const pollfd& doServidor = fds[3 + 2 * i];
            char dados[65536];
            if (doTerminal.revents) {
                const ssize_t n = recv(pares[i].terminal, dados, sizeof dados, 0);
                if (n <= 0 || !EnviaTudo(pares[i].servidor, std::string_view(dados, static_cast<size_t>(n)))) {
                    fecha(i);
                    continue;
                }
            }
            if (doServidor.revents) {
                const ssize_t n = recv(pares[i].servidor, dados, sizeof dados, 0);
                // A server side that closed or failed counts as Corta without asking the
                // condition; on Cala or Corta, the bytes just read never reach the terminal.
                const TAcao acao = n <= 0 ? TAcao::Corta : AcaoNaResposta();
                if (acao == TAcao::Cala) {
                    cala();
                    break;  // every pair is silent now
                }
                if (acao == TAcao::Corta ||
                    !EnviaTudo(pares[i].terminal, std::string_view(dados, static_cast<size_t>(n))))
                    fecha(i);
            }
        }
    }
    for (size_t i = pares.size(); i-- > 0;) fecha(i);
}
