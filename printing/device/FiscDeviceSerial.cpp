/*
 * Drives a serial line through a descriptor. Conectar opens the node non-blocking and applies the
 * device's settings through Termios. Reads, pending counts and clearing go through a
 * TFiscLeitorFd, and writes go through Escrever in the pieces EnviarEmPartes makes. An fd_ of -1
 * means closed: reads then return nothing and writes raise.
 */
#include "printing/device/FiscDeviceSerial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "printing/device/FiscCaminhoPorta.h"
#include "printing/device/FiscDevice.h"

namespace {

// Only the listed rates are accepted; any other value raises instead of falling back to a nearby
// rate.
speed_t Velocidade(int baud) {
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: throw Exception("Velocidade " + std::to_string(baud) + " não suportada pela porta serial");
    }
}

tcflag_t BitsDeDados(int bits) {
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: throw Exception("Bits de dados " + std::to_string(bits) + " não suportados pela porta serial");
    }
}

// The termios form of the device's serial settings.
termios Termios(const TFiscDevice& d, termios t) {
    // Starts from the port's current settings but makes them raw: no echo, no line editing, no
    // character translation.
    cfmakeraw(&t);
    speed_t v = Velocidade(d.Baud);
    cfsetispeed(&t, v);
    cfsetospeed(&t, v);
    // Clears every size, parity, stop and hardware-flow bit first, so nothing left over from
    // earlier settings survives.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= BitsDeDados(d.Data) | CLOCAL | CREAD;
    switch (d.Parity) {
    case TFiscSerialParity::pNone: break;
    case TFiscSerialParity::pOdd: t.c_cflag |= PARENB | PARODD; break;
    case TFiscSerialParity::pEven: t.c_cflag |= PARENB; break;
    // With CMSPAR the parity bit is fixed: 1 with PARODD (mark), 0 without it (space).
    case TFiscSerialParity::pMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case TFiscSerialParity::pSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (d.Stop == TFiscSerialStop::s1eMeio)
        throw Exception("1,5 bits de parada não é suportado pela porta serial");
    if (d.Stop == TFiscSerialStop::s2) t.c_cflag |= CSTOPB;
    if (d.HandShake == TFiscHandShake::hsDTR_DSR)
        throw Exception("Controle de fluxo DTR/DSR não é suportado pela porta serial");
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Either the handshake choice or the HardFlow flag turns on RTS/CTS. Likewise XON/XOFF or
    // SoftFlow turns on software flow, so both kinds can be active at once.
    if (d.HandShake == TFiscHandShake::hsRTS_CTS || d.HardFlow) t.c_cflag |= CRTSCTS;
    if (d.HandShake == TFiscHandShake::hsXON_XOFF || d.SoftFlow) t.c_iflag |= IXON | IXOFF;
    // With VMIN and VTIME at 0, read returns at once with whatever has arrived; any waiting has to
    // be done by the caller.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return t;
}

} // namespace

TFiscDeviceSerial::~TFiscDeviceSerial() {
    if (fd_ >= 0) ::close(fd_);
}

void TFiscDeviceSerial::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Reconnecting closes the earlier descriptor first, draining its output.
    if (fd_ >= 0) Desconectar(true);
    FTimeOut = ATimeOutMilissegundos;
    fd_ = AbrirDispositivo(APorta, O_RDWR | O_NONBLOCK);
    // A node that is not a serial port, or that rejects the settings, is closed and fd_ is reset,
    // so the driver stays closed.
    try {
        Configurar();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    leitor_.Esvaziar();
}

void TFiscDeviceSerial::Configurar() {
    termios atual{};
    if (::tcgetattr(fd_, &atual) != 0)
        throw Exception("Porta " + FPorta + " não é uma porta serial: " + std::strerror(errno));
    termios novo = Termios(FDevice, atual);
    if (::tcsetattr(fd_, TCSANOW, &novo) != 0)
        throw Exception("Porta " + FPorta + " não aceitou a configuração: " + std::strerror(errno));
}

void TFiscDeviceSerial::Desconectar(bool IgnorarErros) {
    TFiscDeviceClass::Desconectar(IgnorarErros);
    // Closing a port that is already closed only logs. Otherwise tcdrain waits until the written
    // output is sent before the descriptor closes.
    if (fd_ < 0) return;
    ::tcdrain(fd_);
    ::close(fd_);
    fd_ = -1;
}

bool TFiscDeviceSerial::EmLinha(int ATimeOutMilissegundos) {
    if (fd_ < 0) return false;
    int linhas = 0;
    // When the modem signals cannot be read, the line counts as online; otherwise a raised DSR or
    // CTS is enough.
    if (::ioctl(fd_, TIOCMGET, &linhas) != 0) return true;  // a line without modem signals
    return (linhas & (TIOCM_DSR | TIOCM_CTS)) != 0;
}

int TFiscDeviceSerial::BytesParaLer() {
    int n = 0;
    if (fd_ >= 0) ::ioctl(fd_, FIONREAD, &n);
    return n + int(leitor_.Pendentes());
}

void TFiscDeviceSerial::Escrever(std::string_view parte) {
    int falhas = 0;
    while (!parte.empty()) {
        ssize_t n = ::write(fd_, parte.data(), parte.size());
        if (n > 0) {
            parte.remove_prefix(size_t(n));
            falhas = 0;
            continue;
        }
        // A real error (not EAGAIN or EINTR) fails at once. Otherwise 10 attempts in a row without
        // progress are allowed, each waiting up to FTimeOut/10+1 ms (301 ms for 3000), which is
        // about the whole time-out.
        if (n < 0 && errno != EAGAIN && errno != EINTR) falhas = 10;
        if (++falhas >= 10) throw Exception("Erro ao enviar dados para a porta: " + FPorta);
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, FTimeOut / 10 + 1);
    }
}

void TFiscDeviceSerial::EnviaString(const std::string& AString) {
    if (fd_ < 0) throw Exception("Erro ao enviar dados para a porta: " + FPorta);
    EnviarEmPartes(AString, [this](std::string_view parte) { Escrever(parte); });
}

std::string TFiscDeviceSerial::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    if (fd_ < 0) return {};
    return leitor_.Le(fd_, ATimeOutMilissegundos, NumBytes, Terminador);
}

void TFiscDeviceSerial::Limpar() {
    if (fd_ < 0) return;
    ::tcflush(fd_, TCIOFLUSH);
    leitor_.Descartar(fd_);
}
