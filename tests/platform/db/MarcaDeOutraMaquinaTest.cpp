// A terminal's start ends its own earlier connections and no one else's:
// connections held on the server whose marks carry this terminal's token and
// host name (a folder copied to another machine of the same default host
// name, a copy in a container) but another machine's id or another namespace
// of processes are left alone, whatever address the server sees them from;
// one of this machine, this boot and a process that is gone is ended. The
// connections are made with the marks such runs write (the client library's
// process name), side by side on the test's server.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ibase.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/db/DbConnection.h"
#include "tests/support/TempDatabase.h"

namespace {

std::string PrimeiraLinha(const std::string& arquivo) {
    std::ifstream in(arquivo);
    std::string linha;
    std::getline(in, linha);
    return linha;
}

void Acrescenta(std::string& dpb, char item, const std::string& valor) {
    dpb += item;
    dpb += static_cast<char>(valor.size());
    dpb += valor;
}

// The client library's calls, as the program loads it.
struct TCliente {
    TCliente() {
        biblioteca = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!biblioteca) return;
        anexa = reinterpret_cast<decltype(anexa)>(dlsym(biblioteca, "isc_attach_database"));
        solta = reinterpret_cast<decltype(solta)>(dlsym(biblioteca, "isc_detach_database"));
    }
    void* biblioteca = nullptr;
    ISC_STATUS (*anexa)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*, short, const ISC_SCHAR*) = nullptr;
    ISC_STATUS (*solta)(ISC_STATUS*, isc_db_handle*) = nullptr;
};

TCliente& Cliente() {
    static TCliente cliente;
    return cliente;
}

// A connection as a run whose mark is `marca` makes it.
class TConexaoMarcada {
public:
    TConexaoMarcada(const TDbConnectionParams& p, const std::string& marca) {
        std::string dpb(1, static_cast<char>(isc_dpb_version1));
        Acrescenta(dpb, isc_dpb_user_name, p.UserName);
        Acrescenta(dpb, isc_dpb_password, p.Password);
        Acrescenta(dpb, isc_dpb_process_name, "/opt/pdv/pdv " + marca);
        const std::string banco = p.Server + "/" + p.Port + ":" + p.Database;
        ISC_STATUS_ARRAY status{};
        Cliente().anexa(status, 0, banco.c_str(), &handle_, static_cast<short>(dpb.size()), dpb.data());
        EXPECT_EQ(status[1], 0) << "conexão marcada não feita";
    }
    ~TConexaoMarcada() {
        ISC_STATUS_ARRAY status{};
        if (handle_) Cliente().solta(status, &handle_);
    }
    TConexaoMarcada(const TConexaoMarcada&) = delete;
    TConexaoMarcada& operator=(const TConexaoMarcada&) = delete;

private:
    isc_db_handle handle_ = 0;
};

TEST(MarcaDeOutraMaquina, AStartEndsOnlyItsOwnMachinesRunsThatAreOver) {
    if (!TempDatabase::ServerListening()) GTEST_SKIP() << "sem servidor Firebird";
    ASSERT_TRUE(Cliente().anexa && Cliente().solta) << "libfbclient.so.2";
    TempDatabase db(TempDatabase::TMode::Server);
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    std::string boot = PrimeiraLinha("/proc/sys/kernel/random/boot_id");
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    const std::string maquina = PrimeiraLinha("/etc/machine-id");
    std::string espaco;
    for (char c : std::filesystem::read_symlink("/proc/self/ns/pid").string())
        if (c >= '0' && c <= '9') espaco += c;
    // A process number no process has now.
    int morto = 4190000;
    while (std::filesystem::exists("/proc/" + std::to_string(morto))) ++morto;
    const std::string token = "quebra-7c41";
    const auto marca = [&](const std::string& b, const std::string& m, const std::string& e) {
        return "[pdv " + token + " " + nome + " " + b + "." + m + "." + e + "." + std::to_string(morto) + ".1234]";
    };
    const std::map<std::string, std::string> casos{
        {"outra máquina (pasta copiada, mesmo nome)", marca("0123456789abcdef0123456789abcdef",
                                                            "fedcba9876543210fedcba9876543210", espaco)},
        {"outra máquina sem machine-id", marca("0123456789abcdef0123456789abcdef", "", espaco)},
        {"contêiner desta máquina", marca(boot, maquina, "4026530000")},
        {"execução encerrada desta máquina", marca(boot, maquina, espaco)},
    };
    std::vector<std::unique_ptr<TConexaoMarcada>> conexoes;
    for (const auto& [caso, m] : casos) conexoes.push_back(std::make_unique<TConexaoMarcada>(db.Params(), m));

    TDbConnection inicio;
    inicio.Params = db.Params();
    inicio.Params.Terminal = token;
    inicio.Connect();

    const std::vector<std::string> restantes =
        db.Rows("select mon$remote_process from mon$attachments where mon$remote_process containing '" + token +
                "' and mon$remote_process not containing '" + boot + "." + maquina + "." + espaco + "." +
                std::to_string(getpid()) + ".'");
    for (const auto& [caso, m] : casos) {
        SCOPED_TRACE(caso);
        const bool ficou = std::any_of(restantes.begin(), restantes.end(),
                                       [&](const std::string& r) { return r.find(m) != std::string::npos; });
        EXPECT_EQ(ficou, caso != "execução encerrada desta máquina");
    }
}

} // namespace
