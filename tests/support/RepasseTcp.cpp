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

// A terminal's connection and the one made for it to the server.
struct TPar {
    int terminal;
    int servidor;
};

}  // namespace

RepasseTcp::RepasseTcp(int portaDestino) : destino_(portaDestino) {
    const TEscutaTcp escuta = EscutaTcp();
    escuta_ = escuta.fd;
    porta_ = escuta.porta;
    if (pipe(aviso_) != 0) {
        close(escuta_);
        throw Exception("O repasse não conseguiu escutar em 127.0.0.1");
    }
    fio_ = std::thread([this] { Repassa(); });
}

RepasseTcp::~RepasseTcp() {
    const char fim = 0;
    (void)!write(aviso_[1], &fim, 1);
    fio_.join();
    close(escuta_);
    close(aviso_[0]);
    close(aviso_[1]);
}

void RepasseTcp::CortaQuando(std::function<bool()> condicao) {
    std::lock_guard<std::mutex> t(trava_);
    condicao_ = std::move(condicao);
    cortou_ = false;
}

bool RepasseTcp::DeveCortar() {
    std::lock_guard<std::mutex> t(trava_);
    if (!condicao_ || !condicao_()) return false;
    condicao_ = nullptr;
    cortou_ = true;
    return true;
}

void RepasseTcp::Repassa() {
    std::vector<TPar> pares;
    auto fecha = [&pares](size_t i) {
        close(pares[i].terminal);
        close(pares[i].servidor);
        pares.erase(pares.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        std::vector<pollfd> fds{{aviso_[0], POLLIN, 0}, {escuta_, POLLIN, 0}};
        for (const TPar& p : pares) {
            fds.push_back({p.terminal, POLLIN, 0});
            fds.push_back({p.servidor, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        // A pair accepted now was not polled: it is read from the next round.
        const size_t vistos = pares.size();
        if (fds[1].revents & POLLIN) {
            const int terminal = accept(escuta_, nullptr, nullptr);
            bool recusa = recusa_;
            if (!recusa && terminal >= 0 && recusaProximas_ > 0) {
                --recusaProximas_;
                recusa = true;
            }
            const int servidor = terminal >= 0 && !recusa ? ConectaTcp(destino_) : -1;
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
                if (n <= 0 || DeveCortar() ||
                    !EnviaTudo(pares[i].terminal, std::string_view(dados, static_cast<size_t>(n))))
                    fecha(i);
            }
        }
    }
    for (size_t i = pares.size(); i-- > 0;) fecha(i);
}
