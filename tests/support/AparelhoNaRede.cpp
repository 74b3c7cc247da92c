#include "tests/support/AparelhoNaRede.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

void Roda(const std::string& comando) {
    if (std::system((comando + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("falhou: " + comando);
}

// This process's number as the machine knows it: in a namespace of
// processes of its own (a test run in one) its own number is another's too,
// while the names of network namespaces are the machine's.
int Processo() {
    std::error_code erro;
    const std::string proprio = std::filesystem::read_symlink("/proc/self", erro).string();
    return erro ? getpid() : std::stoi(proprio);
}

// The n-th /30 of this process in 198.18.0.0/15: its first address.
uint32_t Rede(int n) {
    const uint32_t indice = static_cast<uint32_t>(Processo() % 4096) * 8 + static_cast<uint32_t>(n % 8);
    return (198u << 24 | 18u << 16) + indice * 4;
}

// A locally administered hardware address no link here has.
constexpr const char* Ninguem = "02:00:00:00:00:01";

std::string Texto(uint32_t endereco) {
    return std::to_string(endereco >> 24) + "." + std::to_string(endereco >> 16 & 255) + "." +
           std::to_string(endereco >> 8 & 255) + "." + std::to_string(endereco & 255);
}

} // namespace

bool AparelhoNaRede::Possivel() { return geteuid() == 0 && std::system("ip netns list >/dev/null 2>&1") == 0; }

AparelhoNaRede::AparelhoNaRede(int n) {
    const std::string sufixo = std::to_string(Processo()) + "-" + std::to_string(n);
    namespace_ = "pdv-aparelho-" + sufixo;
    // Link names have 15 bytes at most.
    const std::string curto = std::to_string(Processo() % 1000000) + std::to_string(n % 8);
    nosso_ = "vap" + curto + "a";
    dele_ = "vap" + curto + "b";
    const uint32_t rede = Rede(n);
    servidor_ = Texto(rede + 1);
    endereco_ = Texto(rede + 2);
    // One left by a process of the same number that did not end well.
    std::system(("ip link del " + nosso_ + " >/dev/null 2>&1").c_str());
    std::system(("ip netns del " + namespace_ + " >/dev/null 2>&1").c_str());
    Roda("ip netns add " + namespace_);
    Roda("ip link add " + nosso_ + " type veth peer name " + dele_ + " netns " + namespace_);
    Roda("ip addr add " + servidor_ + "/30 dev " + nosso_);
    Roda("ip link set " + nosso_ + " up");
    Roda("ip -n " + namespace_ + " addr add " + endereco_ + "/30 dev " + dele_);
    Roda("ip -n " + namespace_ + " link set " + dele_ + " up");
    Roda("ip -n " + namespace_ + " link set lo up");
}

AparelhoNaRede::~AparelhoNaRede() {
    // The pair, and the neighbours Cala set on it, go with the namespace.
    std::system(("ip link del " + nosso_ + " >/dev/null 2>&1").c_str());
    std::system(("ip netns del " + namespace_ + " >/dev/null 2>&1").c_str());
}

void AparelhoNaRede::NoAparelho(const std::function<void()>& f) const {
    // A socket belongs to the namespace of the thread that made it.
    std::exception_ptr erro;
    std::thread([&] {
        const int ns = open(("/var/run/netns/" + namespace_).c_str(), O_RDONLY | O_CLOEXEC);
        const bool dentro = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
        if (ns >= 0) close(ns);
        try {
            if (!dentro) throw std::runtime_error("não entrou no namespace " + namespace_);
            f();
        } catch (...) {
            erro = std::current_exception();
        }
    }).join();
    if (erro) std::rethrow_exception(erro);
}

int AparelhoNaRede::Conecta(int porta) const {
    int fd = -1;
    try {
        NoAparelho([&] { fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
    } catch (const std::runtime_error&) {
        return -1;
    }
    if (fd < 0) return -1;
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(porta));
    inet_pton(AF_INET, servidor_.c_str(), &destino.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// This machine's side stays up (its route to the phone stays, and nothing
// for the phone takes another way); the phone's side down drops what either
// side sends.
void AparelhoNaRede::Cai() { Roda("ip -n " + namespace_ + " link set " + dele_ + " down"); }

void AparelhoNaRede::Volta() { Roda("ip -n " + namespace_ + " link set " + dele_ + " up"); }

// Each side's frames to the other go out addressed to a hardware address
// nobody has (a neighbour entry of its own), so the other's link drops them
// on arrival: both systems send as ever, their segments counted as sent and
// retransmitted, and nothing gets through, as in the air of a hung access
// point.
void AparelhoNaRede::Cala() {
    Roda("ip neigh replace " + endereco_ + " lladdr " + Ninguem + " dev " + nosso_ + " nud permanent");
    Roda("ip -n " + namespace_ + " neigh replace " + servidor_ + " lladdr " + Ninguem + " dev " + dele_ +
         " nud permanent");
}

// The entries go: each side asks for the other's address again.
void AparelhoNaRede::Fala() {
    Roda("ip neigh del " + endereco_ + " dev " + nosso_);
    Roda("ip -n " + namespace_ + " neigh del " + servidor_ + " dev " + dele_);
}
