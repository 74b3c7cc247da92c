/*
 * Keeps one TCP connection in fd_. Conectar resolves the host from the port text, tries each
 * returned address in turn within the time-out, and keeps the first one that connects. Escrever
 * sends the pieces from EnviarEmPartes, and reads go through a TFiscLeitorFd. Fechar is the one
 * closing path: it runs before reconnecting, on Desconectar and in the destructor.
 */
#include "printing/device/FiscDeviceTCP.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Exception.h"
#include "printing/device/FiscDevice.h"

namespace {

struct LiberaEnderecos {
    void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};

// Connects one address within the time-out; the socket, or -1 with errno set.
int ConectarEndereco(const addrinfo& a, int timeOutMs) {
    // The socket is non-blocking so that poll can bound the connect; close-on-exec keeps child
    // processes from inheriting it.
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int r;
        do r = ::poll(&p, 1, timeOutMs);
        while (r < 0 && errno == EINTR);
        // A poll that times out or fails leaves ETIMEDOUT. Once the socket is writable, SO_ERROR
        // tells whether the connection succeeded.
        int erro = ETIMEDOUT;
        socklen_t tam = sizeof erro;
        if (r > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tam);
        if (erro == 0) return fd;
        errno = erro;
    }
    // close may change errno, so it is saved for the caller.
    int salvo = errno;
    ::close(fd);
    errno = salvo;
    return -1;
}

} // namespace

void TFiscDeviceTCP::Endereco(const std::string& APorta, std::string& host, std::string& porta) {
    // Drops the first four characters and splits at the first colon; e.g. "TCP:prn:9101" gives
    // host prn and port 9101, and "TCP:prn" gives 9100. At most five characters after the colon
    // are kept.
    std::string resto = APorta.size() > 4 ? APorta.substr(4) : std::string();
    size_t p = resto.find(':');
    host = resto.substr(0, p);
    porta = p == std::string::npos ? std::string() : resto.substr(p + 1, 5);
    if (porta.empty()) porta = "9100";
}

TFiscDeviceTCP::~TFiscDeviceTCP() { Fechar(); }

void TFiscDeviceTCP::Fechar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    leitor_.Esvaziar();
}

void TFiscDeviceTCP::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    Fechar();
    FTimeOut = ATimeOutMilissegundos;
    std::string host, porta;
    Endereco(APorta, host, porta);
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    int r = ::getaddrinfo(host.c_str(), porta.c_str(), &dica, &lista);
    if (r != 0) throw Exception("Endereço " + host + ":" + porta + " não encontrado: " + ::gai_strerror(r));
    std::unique_ptr<addrinfo, LiberaEnderecos> guarda(lista);
    int erro = 0;
    // Stops at the first address that connects; erro keeps the last failure's errno for the
    // message.
    for (addrinfo* a = lista; a && fd_ < 0; a = a->ai_next) {
        fd_ = ConectarEndereco(*a, FTimeOut);
        if (fd_ < 0) erro = errno;
    }
    if (fd_ < 0) {
        if (erro == ETIMEDOUT)
            throw Exception("Tempo esgotado ao conectar em " + host + ":" + porta);
        throw Exception("Não foi possível conectar em " + host + ":" + porta + ": " + std::strerror(erro));
    }
}

void TFiscDeviceTCP::Desconectar(bool IgnorarErros) {
    TFiscDeviceClass::Desconectar(IgnorarErros);
    Fechar();
}

int TFiscDeviceTCP::BytesParaLer() {
    int n = 0;
    if (fd_ >= 0) ::ioctl(fd_, FIONREAD, &n);
    return n + int(leitor_.Pendentes());
}

void TFiscDeviceTCP::Escrever(std::string_view parte) {
    while (!parte.empty()) {
        // MSG_NOSIGNAL makes a closed peer return EPIPE instead of raising SIGPIPE, which would
        // end the process.
        ssize_t n = ::send(fd_, parte.data(), parte.size(), MSG_NOSIGNAL);
        if (n > 0) {
            parte.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // When the send buffer is full, waits up to the whole time-out for room, and raises if
        // none appears.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, FTimeOut) > 0) continue;
            throw Exception("Erro ao enviar dados para a porta: " + FPorta + " (tempo esgotado)");
        }
        throw Exception("Erro ao enviar dados para a porta: " + FPorta + " (" + std::strerror(errno) + ")");
    }
}

void TFiscDeviceTCP::EnviaString(const std::string& AString) {
    if (fd_ < 0) throw Exception("Erro ao enviar dados para a porta: " + FPorta);
    EnviarEmPartes(AString, [this](std::string_view parte) { Escrever(parte); });
}

std::string TFiscDeviceTCP::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    if (fd_ < 0) return {};
    return leitor_.Le(fd_, ATimeOutMilissegundos, NumBytes, Terminador);
}

void TFiscDeviceTCP::Limpar() {
    if (fd_ >= 0) leitor_.Descartar(fd_);
}
