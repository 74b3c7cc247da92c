#include "tests/support/ConexaoTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

int ConectaTcp(int porta, const char* origem) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, origem, &local.sin_addr);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, "127.0.0.1", &destino.sin_addr);
    // The port is chosen at connect, so thousands of connections from one
    // address share the ephemeral ports as plain connects do.
    const int sim = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &sim, sizeof sim);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
