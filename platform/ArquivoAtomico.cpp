#include "platform/ArquivoAtomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace arquivo {

namespace {

// What mkstemp puts in place of the six X.
constexpr size_t LetrasDoTemporario = 6;
// The files the program writes through a temporary: the fiscal documents
// and exchange files, and the INI settings.
constexpr std::string_view ExtensoesGravadas[] = {".xml", ".ini"};

bool Alfanumerico(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A temporary of the file named `nome`.
bool EhTemporarioDe(std::string_view temporario, std::string_view nome) {
    return temporario.size() == nome.size() + 1 + LetrasDoTemporario && temporario.starts_with(nome) &&
           temporario[nome.size()] == '.' && Alfanumerico(temporario.substr(nome.size() + 1));
}

void RemoverTemporariosDe(const fs::path& arquivo) {
    const fs::path pasta = arquivo.parent_path().empty() ? fs::path(".") : arquivo.parent_path();
    const std::string nome = arquivo.filename().string();
    const auto limite = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code erro;
    for (fs::directory_iterator i(pasta, erro), fim; !erro && i != fim; i.increment(erro)) {
        if (!EhTemporarioDe(i->path().filename().string(), nome)) continue;
        std::error_code falha;
        if (fs::is_regular_file(i->symlink_status(falha)) && i->last_write_time(falha) < limite && !falha)
            fs::remove(i->path(), falha);
    }
}

[[noreturn]] void Falha(const fs::path& arquivo, int erro) {
    throw Exception("Não foi possível gravar o arquivo " + arquivo.string() + ": " + std::strerror(erro));
}

// Writes everything to the descriptor with its permissions and brings it
// to the disk; 0 or the errno of the first failure. The descriptor is closed.
int EscreveEFecha(int fd, std::string_view bytes, mode_t modo) {
    int erro = fchmod(fd, modo) == 0 ? 0 : errno;
    while (erro == 0 && !bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            erro = errno;
        else
            bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (erro == 0 && fsync(fd) != 0) erro = errno;
    if (close(fd) != 0 && erro == 0) erro = errno;
    return erro;
}

} // namespace

void GravarAtomico(const fs::path& arquivo, std::string_view bytes, mode_t modo) {
    RemoverTemporariosDe(arquivo);
    std::string temporario = arquivo.string() + "." + std::string(LetrasDoTemporario, 'X');
    const int fd = mkstemp(temporario.data());
    if (fd < 0) Falha(arquivo, errno);
    int erro = EscreveEFecha(fd, bytes, modo);
    if (erro == 0 && rename(temporario.c_str(), arquivo.c_str()) != 0) erro = errno;
    if (erro != 0) {
        unlink(temporario.c_str());
        Falha(arquivo, erro);
    }
    // The new name itself reaches the disk with its folder.
    const int pasta = open(arquivo.parent_path().empty() ? "." : arquivo.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta >= 0) {
        fsync(pasta);
        close(pasta);
    }
}

bool EhTemporario(std::string_view nome) {
    if (nome.size() <= 1 + LetrasDoTemporario) return false;
    const std::string_view arquivo = nome.substr(0, nome.size() - 1 - LetrasDoTemporario);
    if (!EhTemporarioDe(nome, arquivo)) return false;
    // Only the kinds of file the program writes so: anything else (a
    // "VANTORA.FDB.backup" kept by hand) is not its own.
    for (const std::string_view extensao : ExtensoesGravadas)
        if (arquivo.size() > extensao.size() && arquivo.ends_with(extensao)) return true;
    return false;
}

size_t RemoverTemporarios(const fs::path& pasta) {
    size_t removidos = 0;
    if (pasta.relative_path().empty()) return removidos;  // "" or the root: not a folder of the program
    std::error_code erro;
    fs::recursive_directory_iterator i(pasta, fs::directory_options::skip_permission_denied, erro);
    for (const fs::recursive_directory_iterator fim; !erro && i != fim; i.increment(erro)) {
        std::error_code falha;
        if (!fs::is_regular_file(i->symlink_status(falha)) || !EhTemporario(i->path().filename().string()))
            continue;
        if (fs::remove(i->path(), falha)) ++removidos;
    }
    return removidos;
}

} // namespace arquivo
