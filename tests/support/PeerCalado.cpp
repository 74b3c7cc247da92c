#include "tests/support/PeerCalado.h"

#include <unistd.h>

#include "tests/support/ConexaoTcp.h"
#include "tests/support/PortasLocais.h"

PeerCalado::PeerCalado(const std::string& endereco, int porta)
    : porta_(porta > 0 ? porta : PortaLivre(endereco)), fd_(EscutaTcp(endereco, porta_, 8).fd) {}

PeerCalado::~PeerCalado() { close(fd_); }
