/*
 * Keeps a fixed set of idle connections open against a port. The constructor opens them all, then
 * one thread polls them every 50 ms and replaces any the server closed. A connect that failed is
 * stored as -1 and retried on every pass. Abre counts every attempt in abertas_, failed ones
 * included.
 */
#include "tests/support/InundacaoTcp.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/ConexaoTcp.h"

InundacaoTcp::InundacaoTcp(int porta, size_t quantas, std::string origem)
    : porta_(porta), origem_(std::move(origem)) {
    for (size_t i = 0; i < quantas; ++i) fds_.push_back(Abre());
    thread_ = std::thread([this] { Mantem(); });
}

InundacaoTcp::~InundacaoTcp() {
    fim_ = true;
    thread_.join();
    for (int fd : fds_)
        if (fd >= 0) close(fd);
}

int InundacaoTcp::Abre() {
    ++abertas_;
    return ConectaTcp(porta_, origem_.c_str());
}

void InundacaoTcp::Mantem() {
    std::vector<pollfd> espera(fds_.size());
    char lixo[512];
    while (!fim_) {
        for (size_t i = 0; i < fds_.size(); ++i) espera[i] = {fds_[i], POLLIN, 0};
        poll(espera.data(), espera.size(), 50);
        for (size_t i = 0; i < fds_.size() && !fim_; ++i) {
            const bool falhou = fds_[i] < 0;
            if (!falhou && !(espera[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!falhou) {
                // A nonblocking recv tells readable data, which is discarded, from an end: 0, or
                // an error other than EAGAIN or EINTR, counts as closed.
                const ssize_t n = recv(fds_[i], lixo, sizeof lixo, MSG_DONTWAIT);
                if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) continue;  // not closed
            }
            if (!falhou) close(fds_[i]);
            fds_[i] = Abre();
        }
    }
}

void AumentaLimiteDeArquivos() {
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0) return;
    // Raising the soft limit up to the hard limit needs no privilege.
    limite.rlim_cur = limite.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limite);
}
