/*
 * Runs a private Firebird server for a test. The constructor makes a temporary root and picks a
 * free port on the address. It links and copies installation files into the root with its own
 * firebird.conf, sets the SYSDBA password with isql-fb, then starts the server and waits until its
 * port answers. Every tool runs through env with FIREBIRD and FIREBIRD_LOCK pointing at the root.
 * TrocarSenha stops the server around the password change; the destructor stops it and deletes the
 * root.
 */
#include "tests/support/ServidorFirebirdRede.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Exception.h"
#include "platform/os/Spawn.h"
#include "tests/support/PortasLocais.h"

namespace fs = std::filesystem;

namespace {

const fs::path kInstalacao = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const fs::path kSeguranca = "/var/lib/firebird/3.0/system/security3.fdb";
const char* const kServidor = "/usr/sbin/firebird";

// The Firebird tools find their configuration through FIREBIRD.
std::vector<std::string> ComAmbiente(const std::string& raiz, std::vector<std::string> comando) {
    std::vector<std::string> argv = {"env", "FIREBIRD=" + raiz, "FIREBIRD_LOCK=" + raiz + "/lock"};
    argv.insert(argv.end(), comando.begin(), comando.end());
    return argv;
}

void Rodar(const std::vector<std::string>& argv) {
    SpawnResult r = SpawnProgram(argv);
    if (!r) throw Exception("Não foi possível executar " + argv.back() + ": " + r.error);
    const int status = WaitProgram(r.pid);
    // argv[3] is the tool's name, the first word after env and its two settings.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Exception("Falhou: " + argv[3]);
}

}  // namespace

bool ServidorFirebirdRede::Disponivel() { return fs::exists(kServidor) && fs::exists(kSeguranca); }

ServidorFirebirdRede::ServidorFirebirdRede(std::string endereco, std::string senha)
    : endereco_(std::move(endereco)), senha_(std::move(senha)) {
    std::string modelo = (fs::temp_directory_path() / "pdv-fbrede-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw Exception("mkdtemp falhou: " + modelo);
    raiz_ = modelo;
    pasta_ = raiz_ + "/dados";
    fs::create_directories(pasta_);
    fs::create_directories(raiz_ + "/lock");
    // The port must be known before Configurar, which writes it into firebird.conf.
    porta_ = PortaLivre(endereco_);
    Configurar();
    DefinirSenha();
    Iniciar();
}

ServidorFirebirdRede::~ServidorFirebirdRede() {
    Parar();
    std::error_code ignorado;
    fs::remove_all(raiz_, ignorado);
}

void ServidorFirebirdRede::Iniciar() {
    // A running server is left alone, so a second Iniciar starts no second process.
    if (pid_ > 0) return;
    SpawnResult r = SpawnProgram(ComAmbiente(raiz_, {kServidor}));
    if (!r) throw Exception("Não foi possível iniciar o servidor Firebird: " + r.error);
    pid_ = r.pid;
    Esperar();
}

void ServidorFirebirdRede::TrocarSenha(const std::string& senha) {
    Parar();
    senha_ = senha;
    DefinirSenha();
    Iniciar();
}

void ServidorFirebirdRede::Parar() {
    if (pid_ > 0) {
        // Killed: its clients see their connections closed as on any stop,
        // and Firebird's own shutdown on SIGTERM may wait for its threads
        // for minutes.
        kill(pid_, SIGKILL);
        // Reaping the killed process keeps it from lingering, and setting pid_ to -1 makes a later
        // Parar do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void ServidorFirebirdRede::Configurar() {
    for (const char* item : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf", "fbtrace.conf"})
        fs::create_symlink(kInstalacao / item, fs::path(raiz_) / item);
    // The character sets' module is loaded from the server's own folder, and
    // only from a file of its own: through a link every character set but
    // the built-in ones is "not installed".
    fs::create_directories(raiz_ + "/intl");
    fs::copy_file(kInstalacao / "intl" / "libfbintl.so", raiz_ + "/intl/libfbintl.so");
    // A copy rather than a link, so password changes stay in this server's own security database.
    fs::copy_file(kSeguranca, raiz_ + "/security3.fdb");
    std::ofstream(raiz_ + "/databases.conf") << "\n";
    std::ofstream(raiz_ + "/firebird.conf") << "RemoteBindAddress = " << endereco_ << "\n"
                                            << "RemoteServicePort = " << porta_ << "\n"
                                            << "WireCrypt = Required\n"
                                            << "AuthServer = Srp\n"
                                            << "UserManager = Srp\n"
                                            << "SecurityDatabase = " << raiz_ << "/security3.fdb\n";
}

void ServidorFirebirdRede::DefinirSenha() {
    std::string aspas;
    // Doubles each quote for the SQL string literal, so O'K becomes 'O''K'.
    for (char c : senha_) aspas += c == '\'' ? std::string("''") : std::string(1, c);
    std::ofstream(raiz_ + "/senha.sql") << "create or alter user SYSDBA password '" << aspas
                                        << "' using plugin Srp;\ncommit;\n";
    // The security database is opened by its file path, not through the server's port.
    Rodar(ComAmbiente(raiz_, {"isql-fb", "-q", "-user", "SYSDBA", "-i", raiz_ + "/senha.sql",
                              raiz_ + "/security3.fdb"}));
    fs::remove(raiz_ + "/senha.sql");
}

void ServidorFirebirdRede::Esperar() {
    // Polls every 50 ms, for up to 20 s, until the address and port accept a TCP connection.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Responde(endereco_, porta_)) {
        if (std::chrono::steady_clock::now() > limite)
            throw Exception("O servidor Firebird não respondeu em " + endereco_ + ":" + std::to_string(porta_));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
