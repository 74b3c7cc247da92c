#include "printing/device/FiscDeviceLPT.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "printing/device/FiscCaminhoPorta.h"
#include "printing/device/FiscDevice.h"

namespace {

void EscreverTudo(int fd, std::string_view dados, const std::string& porta) {
    while (!dados.empty()) {
        ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Exception("Erro ao enviar dados para a porta: " + porta + " (" + std::strerror(errno) + ")");
        dados.remove_prefix(size_t(n));
    }
}

} // namespace

bool TFiscDeviceLPT::EhArquivo() const { return FDevice.DeviceType() == TFiscDeviceType::dtFile; }

std::string TFiscDeviceLPT::Caminho() const {
    if (EhArquivo() && FPorta.size() >= 5 && ::strncasecmp(FPorta.c_str(), "FILE:", 5) == 0) return FPorta.substr(5);
    return FPorta;
}

int TFiscDeviceLPT::Abrir(bool truncar) const {
    std::string caminho = Caminho();
    if (!EhArquivo()) return AbrirDispositivo(caminho, O_WRONLY);
    // A file: only a regular one of this user, written on in place (a print
    // job goes out in parts). A device or a folder named by mistake is never
    // written as if it were one, and nothing is ever deleted nor replaced: a
    // link another user put there, or another user's file, is refused, never
    // written through. What is printed (the closings, with their figures) is
    // this user's alone (0600).
    const int fd = AbrirPrivado(caminho, O_WRONLY | (truncar ? O_TRUNC : O_APPEND));
    if (fd >= 0) return fd;
    switch (errno) {
    case EINVAL: throw Exception("Porta " + caminho + " não é um arquivo comum");
    case ELOOP: throw Exception("Porta " + caminho + " é um link de outro usuário; indique o arquivo em si");
    case EPERM: throw Exception("Porta " + caminho + " é um arquivo de outro usuário");
    default: throw Exception("Porta " + caminho + " não acessível: " + std::strerror(errno));
    }
}

void TFiscDeviceLPT::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    ::close(Abrir(EhArquivo()));
}


void TFiscDeviceLPT::EnviaString(const std::string& AString) {
    EnviarEmPartes(AString, [this](std::string_view parte) {
        int fd = Abrir(false);
        try {
            EscreverTudo(fd, parte, FPorta);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    });
}
