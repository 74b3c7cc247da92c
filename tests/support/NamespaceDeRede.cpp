#include "tests/support/NamespaceDeRede.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/Exception.h"

namespace {

// Set in the copy that runs in a namespace of its own.
constexpr const char* NoNamespace = "PDV_TESTE_CORTE_NA_REDE";

} // namespace

bool DentroDoNamespace() { return std::getenv(NoNamespace) != nullptr; }

bool NamespaceDeRedePossivel() {
    if (DentroDoNamespace()) return true;
    return geteuid() == 0 && std::system("unshare --net --pid --fork --kill-child -- ip link set lo up 2>/dev/null") == 0;
}

bool NoNamespaceProprio(const std::string& filtro) {
    if (DentroDoNamespace()) {
        LigaRede(true);
        return true;
    }
    const std::string programa = std::filesystem::read_symlink("/proc/self/exe");
    // The copy's engine gets a lock folder of its own: Firebird knows the
    // processes that share one by their numbers, which mean other processes
    // in a namespace of its own, and a copy killed at the end of its time
    // could leave the folder's shared mutexes held for every other engine
    // of the run.
    char travas[] = "/tmp/pdv-travas-namespace-XXXXXX";
    if (!mkdtemp(travas)) throw Exception("sem pasta de travas para o namespace");
    const std::string comando = std::string("env ") + NoNamespace + "=1 FIREBIRD_LOCK=" + travas +
                                " timeout -s KILL 240 unshare --net --pid --fork --kill-child -- " + programa +
                                " --gtest_filter='" + filtro + "'";
    EXPECT_EQ(std::system(comando.c_str()), 0);
    std::error_code erro;
    std::filesystem::remove_all(travas, erro);
    return false;
}

void LigaRede(bool ligada) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) throw Exception("sem socket para ligar a rede");
    ifreq pedido{};
    std::strncpy(pedido.ifr_name, "lo", IFNAMSIZ - 1);
    const bool lido = ioctl(fd, SIOCGIFFLAGS, &pedido) == 0;
    if (ligada)
        pedido.ifr_flags = static_cast<short>(pedido.ifr_flags | IFF_UP);
    else
        pedido.ifr_flags = static_cast<short>(pedido.ifr_flags & ~IFF_UP);
    const bool feito = lido && ioctl(fd, SIOCSIFFLAGS, &pedido) == 0;
    close(fd);
    if (!feito) throw Exception(ligada ? "a rede não voltou" : "a rede não caiu");
}

void Keepalive(int silencio, int intervalo, int sondas) {
    if (!DentroDoNamespace()) throw Exception("o keepalive só muda no namespace de rede do próprio teste");
    for (const auto& [chave, valor] : {std::pair{"tcp_keepalive_time", silencio},
                                       std::pair{"tcp_keepalive_intvl", intervalo},
                                       std::pair{"tcp_keepalive_probes", sondas}})
        std::ofstream("/proc/sys/net/ipv4/" + std::string(chave)) << valor << "\n";
}
