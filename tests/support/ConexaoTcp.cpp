#include "tests/support/ConexaoTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/Exception.h"

namespace {

// What is sent goes at once, as the terminals and the servers the tests
// stand for send it: without it a peer's small send after another still
// unacknowledged waits for the other side's delayed acknowledgement (40 ms
// on Linux), and a relay in front of the database added that to most of
// its round trips.
void SemEspera(int fd) {
    const int sim = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
}

}  // namespace

int ConectaTcp(int porta, const char* origem, const char* destino) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, origem, &local.sin_addr);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, destino, &para.sin_addr);
    // The port is chosen at connect, so thousands of connections from one
    // address share the ephemeral ports as plain connects do.
    const int sim = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &sim, sizeof sim);
    SemEspera(fd);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEscutaTcp EscutaTcp(const std::string& endereco, int porta, int fila) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sim = 1;  // the port of a server gone may still have its connections closing
    if (fd >= 0 && porta > 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    // The connections accepted take it from the listening socket.
    if (fd >= 0) SemEspera(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    socklen_t n = sizeof a;
    if (fd < 0 || inet_pton(AF_INET, endereco.c_str(), &a.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, fila) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        if (fd >= 0) close(fd);
        throw Exception("Não foi possível escutar em " + endereco + ":" + std::to_string(porta));
    }
    return {fd, ntohs(a.sin_port)};
}

bool EnviaTudo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
