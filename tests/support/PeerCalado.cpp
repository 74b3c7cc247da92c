#include "tests/support/PeerCalado.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "tests/support/PortasLocais.h"

PeerCalado::PeerCalado(const std::string& endereco, int porta) : porta_(porta > 0 ? porta : PortaLivre(endereco)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int sim = 1;  // the port of a server gone may still have its connections closing
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta_));
    inet_pton(AF_INET, endereco.c_str(), &a.sin_addr);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0) {
        if (fd_ >= 0) close(fd_);
        throw Exception("Não foi possível escutar em " + endereco + ":" + std::to_string(porta_));
    }
}

PeerCalado::~PeerCalado() { close(fd_); }
