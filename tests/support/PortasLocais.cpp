/*
 * Helpers for the tests' servers on IPv4 loopback: PortaLivre asks the system for an unused TCP
 * port, and Responde checks whether a port accepts connections.
 */
#include "tests/support/PortasLocais.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Exception.h"

namespace {

sockaddr_in Endereco(const std::string& host, int porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

}  // namespace

// Binding port 0 lets the system pick an unused port, and getsockname reads back which one it
// picked; the socket is then closed so the caller's server can bind that port.
int PortaLivre(const std::string& host) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Endereco(host, 0);
    socklen_t n = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (fd >= 0) close(fd);
        throw Exception("Nenhuma porta livre em " + host);
    }
    close(fd);
    return ntohs(a.sin_port);
}

bool Responde(const std::string& host, int porta) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a = Endereco(host, porta);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}
