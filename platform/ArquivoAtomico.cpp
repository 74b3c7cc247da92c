#include "platform/ArquivoAtomico.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace arquivo {

namespace {

// Between the file's name and the writer in a temporary's name.
constexpr std::string_view Marca = "~pdv-gravando~";
constexpr size_t LetrasDoTemporario = 6;
// As the system's own resolution gives up.
constexpr int MaximoDeLinks = 40;
constexpr int TentativasDeNome = 100;

std::mutex mutexAnotacoes;
fs::path pastaAnotacoes;

fs::path PastaDasAnotacoes() {
    std::lock_guard trava(mutexAnotacoes);
    return pastaAnotacoes;
}

bool Alfanumerico(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// This machine's name as it goes into a temporary's name: what could not be
// part of it ("~", "/", blanks) becomes "-".
std::string Maquina() {
    char nome[HOST_NAME_MAX + 1] = {};
    if (gethostname(nome, sizeof nome - 1) != 0 || nome[0] == '\0') return "maquina";
    std::string maquina(nome);
    for (char& c : maquina)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') c = '-';
    return maquina;
}

std::string Letras() {
    static constexpr std::string_view alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 gerador{std::random_device{}()};
    std::uniform_int_distribution<size_t> sorteio(0, alfabeto.size() - 1);
    std::string letras(LetrasDoTemporario, ' ');
    for (char& c : letras) c = alfabeto[sorteio(gerador)];
    return letras;
}

struct TEscritor {
    std::string maquina;
    pid_t pid = 0;
};

// The writer named by the end of a temporary's name ("caixa1~4242~k3Q9xZ"),
// which is also the name of its note.
std::optional<TEscritor> EscritorDe(std::string_view cauda) {
    const size_t primeiro = cauda.find('~');
    const size_t ultimo = cauda.rfind('~');
    if (primeiro == 0 || primeiro == std::string_view::npos || ultimo == primeiro) return std::nullopt;
    const std::string_view numero = cauda.substr(primeiro + 1, ultimo - primeiro - 1);
    const std::string_view letras = cauda.substr(ultimo + 1);
    TEscritor escritor{std::string(cauda.substr(0, primeiro))};
    const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), escritor.pid);
    if (erro != std::errc() || fim != numero.data() + numero.size() || escritor.pid <= 0 ||
        letras.size() != LetrasDoTemporario || !Alfanumerico(letras))
        return std::nullopt;
    return escritor;
}

// The end of a temporary's name after the mark, when `nome` is one.
std::optional<std::string_view> CaudaDe(std::string_view nome) {
    const size_t marca = nome.rfind(Marca);
    // A dot and the file's name before the mark.
    if (!nome.starts_with('.') || marca == std::string_view::npos || marca < 2) return std::nullopt;
    const std::string_view cauda = nome.substr(marca + Marca.size());
    if (!EscritorDe(cauda)) return std::nullopt;
    return cauda;
}

// Whether the writer may still be writing. A process of another machine
// cannot be asked, so it is taken as running.
bool EscritorVivo(const TEscritor& escritor) {
    return escritor.maquina != Maquina() || kill(escritor.pid, 0) == 0 || errno != ESRCH;
}

// The note of a temporary being written, for the write's lifetime: a link
// named after the writer, leading to the temporary. A note that cannot be
// made leaves the write unnoted.
class TAnotacao {
public:
    TAnotacao(const fs::path& pasta, const std::string& cauda, const fs::path& temporario) {
        if (pasta.empty()) return;
        mkdir(pasta.c_str(), 0700);
        const fs::path nota = pasta / cauda;
        if (symlink(temporario.c_str(), nota.c_str()) == 0) nota_ = nota;
    }
    ~TAnotacao() {
        if (!nota_.empty()) unlink(nota_.c_str());
    }
    TAnotacao(const TAnotacao&) = delete;
    TAnotacao& operator=(const TAnotacao&) = delete;

private:
    fs::path nota_;
};

[[noreturn]] void Falha(const fs::path& arquivo, int erro) {
    throw Exception("Não foi possível gravar o arquivo " + arquivo.string() + ": " + std::strerror(erro));
}

// The file a chain of links leads to (itself when it is not a link), even
// where the last one leads to no file yet.
fs::path AtravesDosLinks(const fs::path& arquivo) {
    fs::path caminho = arquivo;
    for (int i = 0; i < MaximoDeLinks; ++i) {
        std::error_code erro;
        if (!fs::is_symlink(fs::symlink_status(caminho, erro))) return caminho;
        const fs::path alvo = fs::read_symlink(caminho, erro);
        if (erro) Falha(arquivo, erro.value());
        caminho = alvo.is_absolute() ? alvo : caminho.parent_path() / alvo;
    }
    Falha(arquivo, ELOOP);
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

// The new name itself reaches the disk with its folder.
void SincronizaPasta(const fs::path& pasta) {
    const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The temporary `fd` at `temporario` written and renamed to `destino`; a
// failure removes it and raises for `arquivo`.
void Substitui(int fd, const fs::path& temporario, const fs::path& destino, std::string_view bytes, mode_t modo,
               const fs::path& arquivo) {
    int erro = EscreveEFecha(fd, bytes, modo);
    if (erro == 0 && rename(temporario.c_str(), destino.c_str()) != 0) erro = errno;
    if (erro != 0) {
        unlink(temporario.c_str());
        Falha(arquivo, erro);
    }
}

} // namespace

void GravarAtomico(const fs::path& arquivo, std::string_view bytes, mode_t modo) {
    const fs::path destino = AtravesDosLinks(arquivo);
    fs::path pasta = destino.parent_path().empty() ? fs::path(".") : destino.parent_path();
    std::error_code erro;
    // The note leads to the temporary from another folder.
    if (fs::path absoluta = fs::absolute(pasta, erro); !erro) pasta = absoluta;
    const std::string escritor = Maquina() + "~" + std::to_string(getpid()) + "~";
    const std::string prefixo = "." + destino.filename().string() + std::string(Marca);
    const fs::path anotacoes = PastaDasAnotacoes();
    for (int tentativa = 0; tentativa < TentativasDeNome; ++tentativa) {
        const std::string cauda = escritor + Letras();
        const fs::path temporario = pasta / (prefixo + cauda);
        // Noted before it exists: a kill at any moment leaves no temporary unnoted.
        const TAnotacao nota(anotacoes, cauda, temporario);
        const int fd = open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) Falha(arquivo, errno);
        Substitui(fd, temporario, destino, bytes, modo, arquivo);
        SincronizaPasta(pasta);
        return;
    }
    Falha(arquivo, EEXIST);
}

bool EhTemporario(std::string_view nome) { return CaudaDe(nome).has_value(); }

void AnotarGravacoesEm(const fs::path& pasta) {
    std::lock_guard trava(mutexAnotacoes);
    pastaAnotacoes = pasta;
}

size_t RemoverTemporarios() {
    const fs::path pasta = PastaDasAnotacoes();
    size_t removidos = 0;
    if (pasta.empty()) return removidos;
    std::error_code erro;
    for (fs::directory_iterator i(pasta, erro), fim; !erro && i != fim; i.increment(erro)) {
        const std::string cauda = i->path().filename().string();
        const std::optional<TEscritor> escritor = EscritorDe(cauda);
        if (!escritor || EscritorVivo(*escritor)) continue;
        std::error_code falha;
        const fs::path temporario = fs::read_symlink(i->path(), falha);
        if (falha) continue;  // not a note
        // Only the temporary the note names, with that writer in its name.
        if (CaudaDe(temporario.filename().string()) == cauda &&
            fs::is_regular_file(fs::symlink_status(temporario, falha)) && fs::remove(temporario, falha))
            ++removidos;
        fs::remove(i->path(), falha);
    }
    return removidos;
}

} // namespace arquivo
