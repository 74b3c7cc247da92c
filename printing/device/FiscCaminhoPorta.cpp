/*
 * Maps "COMn" and "LPTn" port names to Linux device nodes and opens them without creating files,
 * rejecting regular files and directories.
 */
#include "printing/device/FiscCaminhoPorta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace {

// The n of "COMn"/"LPTn", or 0 when the rest is not a number from 1.
int NumeroPorta(const std::string& porta) {
    // Accepts three prefix letters plus one to three digits; "COM1" gives 1, and "COM0" gives 0,
    // so it is not treated as a port.
    if (porta.size() < 4 || porta.size() > 6) return 0;
    int n = 0;
    for (size_t i = 3; i < porta.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(porta[i]))) return 0;
        n = n * 10 + (porta[i] - '0');
    }
    return n;
}

} // namespace

std::string CaminhoDispositivo(const std::string& porta) {
    int n = NumeroPorta(porta);
    // COM1 becomes /dev/ttyS0 and LPT2 becomes /dev/lp1.
    if (n > 0 && porta.starts_with("COM")) return "/dev/ttyS" + std::to_string(n - 1);
    if (n > 0 && porta.starts_with("LPT")) return "/dev/lp" + std::to_string(n - 1);
    return porta;
}

int AbrirDispositivo(const std::string& porta, int flags) {
    std::string caminho = CaminhoDispositivo(porta);
    // Create and truncate flags are stripped; O_NOCTTY keeps a serial line from becoming the
    // controlling terminal.
    int fd = ::open(caminho.c_str(), (flags & ~(O_CREAT | O_TRUNC)) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT) throw Exception("Porta " + porta + " não encontrada");
        throw Exception("Porta " + porta + " não acessível: " + std::strerror(err));
    }
    struct stat st {};
    // On failure the descriptor is closed before the exception is thrown.
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Exception("Porta " + porta + " não é um dispositivo");
    }
    return fd;
}
