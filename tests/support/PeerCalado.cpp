/*
 * Holds a listening socket that nothing ever accepts from. EnchaFila then opens non-blocking
 * connections to it until one stays unanswered. The destructor closes those connections before the
 * listener.
 */
#include "tests/support/PeerCalado.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "platform/Exception.h"

#include "tests/support/ConexaoTcp.h"
#include "tests/support/PortasLocais.h"

PeerCalado::PeerCalado(const std::string& endereco, int porta)
    : endereco_(endereco), porta_(porta > 0 ? porta : PortaLivre(endereco)), fd_(EscutaTcp(endereco, porta_, 8).fd) {}

PeerCalado::~PeerCalado() {
    for (const int fd : naFila_) close(fd);
    close(fd_);
}

void PeerCalado::EnchaFila() {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(porta_));
    inet_pton(AF_INET, endereco_.c_str(), &peer.sin_addr);
    // Connects until one is not answered: the queue is full.
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        naFila_.push_back(fd);
        connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
        pollfd conectado{fd, POLLOUT, 0};
        if (poll(&conectado, 1, 300) == 0) return;
    }
    // Reached after 64 answered connections, or when no socket can be made.
    throw Exception("A fila de " + endereco_ + ":" + std::to_string(porta_) + " não encheu");
}
