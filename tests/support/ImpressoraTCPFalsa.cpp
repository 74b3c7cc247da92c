/*
 * The constructor listens on a free loopback port and starts Atender on its own thread. Atender
 * polls the listener and every accepted connection every 20 ms, appends what arrives to recebido_
 * and answers matched requests. The destructor sets parar_ and joins before closing the listener.
 * The test thread reads recebido_ and sets answers under m_, and watches the two atomic counts.
 */
#include "tests/support/ImpressoraTCPFalsa.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "tests/support/ConexaoTcp.h"

TImpressoraTCPFalsa::TImpressoraTCPFalsa() {
    const TEscutaTcp escuta = EscutaTcp("127.0.0.1", 0, 4);
    escuta_ = escuta.fd;
    porta_ = escuta.porta;
    t_ = std::thread([this] { Atender(); });
}

TImpressoraTCPFalsa::~TImpressoraTCPFalsa() {
    parar_ = true;
    t_.join();
    ::close(escuta_);
}

void TImpressoraTCPFalsa::DefinirResposta(const std::string& pedido, const std::string& resposta) {
    std::lock_guard g(m_);
    respostas_[pedido] = resposta;
}

void TImpressoraTCPFalsa::DefinirStatus(unsigned char n, unsigned char resposta) {
    DefinirResposta(std::string("\x10\x04", 2) + char(n), std::string(1, char(resposta)));
}

std::string TImpressoraTCPFalsa::Recebido() const {
    std::lock_guard g(m_);
    return recebido_;
}

bool TImpressoraTCPFalsa::Aguardar(size_t n, int ms) const {
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
        if (Recebido().size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Recebido().size() >= n;
}

bool TImpressoraTCPFalsa::AguardarDesconexao(int ms) const {
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A zero aceitas_ keeps it waiting, so it cannot succeed before the program has connected at
    // all.
    while (aceitas_ == 0 || abertas_ > 0) {
        if (std::chrono::steady_clock::now() >= fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void TImpressoraTCPFalsa::Atender() {
    std::vector<pollfd> fds{{escuta_, POLLIN, 0}};
    std::string pendente;  // what may still hold the start of a request
    while (!parar_) {
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            int c = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                fds.push_back({c, POLLIN, 0});
                ++abertas_;
                ++aceitas_;
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            // POLLHUP is included so a hung-up peer is read, gets 0 from read, and is closed and
            // dropped.
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                // The i-- makes the loop look next at the descriptor that moved into slot i.
                fds.erase(fds.begin() + long(i--));
                --abertas_;
                continue;
            }
            std::string respostas;
            {
                std::lock_guard g(m_);
                recebido_.append(buf, size_t(n));
                pendente.append(buf, size_t(n));
                // Answer the requests in the order they arrived.
                for (;;) {
                    // Each pass answers the request starting earliest in pendente, which all
                    // connections share, and drops everything up to its end:
                    // "\x10\x04\x01AB\x10\x04\x02" answers n=1, then n=2.
                    size_t primeiro = std::string::npos;
                    const std::pair<const std::string, std::string>* achado = nullptr;
                    for (const auto& r : respostas_) {
                        size_t p = pendente.find(r.first);
                        if (p < primeiro) primeiro = p, achado = &r;
                    }
                    if (!achado) break;
                    respostas += achado->second;
                    pendente.erase(0, primeiro + achado->first.size());
                }
                // Keeping the last 64 bytes lets a request split across reads still match, as long
                // as no defined request is longer than that.
                if (pendente.size() > 64) pendente.erase(0, pendente.size() - 64);
            }
            // Sent after m_ is released, so the test thread is not held while the send blocks.
            if (!respostas.empty()) EnviaTudo(fds[i].fd, respostas);
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) ::close(fds[i].fd);
}
