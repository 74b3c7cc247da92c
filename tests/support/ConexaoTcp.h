#pragma once
// TCP sockets of the tests on this machine's loopback addresses; what they
// send goes at once (TCP_NODELAY), on the connections a listening socket
// accepts too.
#include <string>
#include <string_view>

// A TCP connection to `destino`:`porta` (127.0.0.1 unless given) from the
// address `origem` (any of 127.0.0.0/8, so a test can play clients of
// different addresses; or one of a network namespace the test made): its
// descriptor, or -1 when it could not connect.
int ConectaTcp(int porta, const char* origem = "127.0.0.1", const char* destino = "127.0.0.1");

// A socket listening on `endereco`:`porta` (0: a free port the system
// picks), with `fila` connections waiting at most: its descriptor and its
// port. Raises when it cannot listen there.
struct TEscutaTcp {
    int fd;
    int porta;
};
TEscutaTcp EscutaTcp(const std::string& endereco = "127.0.0.1", int porta = 0, int fila = 16);

// Sends every byte, never raising SIGPIPE; false when the peer closed or
// reset the connection.
bool EnviaTudo(int fd, std::string_view bytes);
