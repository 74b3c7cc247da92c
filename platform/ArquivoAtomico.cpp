#include "platform/ArquivoAtomico.h"

#include <dirent.h>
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
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace arquivo {

namespace {

// Between the file's name and the writer in a temporary's name.
constexpr std::string_view Marca = "~pdv-gravando~";
constexpr size_t LetrasDoTemporario = 6;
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

// Separates a note's name (the temporary's end) from its writer's start.
constexpr char MarcaDoInicio = '@';

// When the process `pid` of this machine started, as no other process of it
// ever will: the boot and the moment since it ("8984b00e….123456"); empty
// when the process is gone or the system does not tell.
std::string Inicio(pid_t pid) {
    std::string boot, stat;
    std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    // The fields after the command's name, which may hold blanks and ')'.
    const size_t fimDoNome = stat.rfind(')');
    if (boot.empty() || fimDoNome == std::string::npos) return {};
    std::string campo;
    size_t inicio = fimDoNome + 2;
    // The start time is the 22nd field; the name was the 2nd.
    for (int i = 3; i <= 22 && inicio <= stat.size(); ++i) {
        const size_t fim = std::min(stat.find(' ', inicio), stat.size());
        campo = stat.substr(inicio, fim - inicio);
        inicio = fim + 1;
    }
    if (campo.empty() || !std::all_of(campo.begin(), campo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    boot.erase(std::remove(boot.begin(), boot.end(), '-'), boot.end());
    return Alfanumerico(boot) ? boot + "." + campo : std::string();
}

// This process's start, read once (again in a child it forks).
std::string MeuInicio() {
    static std::mutex mutex;
    static pid_t pid = 0;
    static std::string inicio;
    std::lock_guard trava(mutex);
    if (pid != getpid()) {
        pid = getpid();
        inicio = Inicio(pid);
    }
    return inicio;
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

// Whether the writer that started at `inicio` may still be writing. A
// process of another machine cannot be asked, so it is taken as running. On
// this one the number alone is not the writer: after a reboot or a long
// run another process has it, this very one too.
bool EscritorVivo(const TEscritor& escritor, std::string_view inicio) {
    if (escritor.maquina != Maquina()) return true;
    if (!inicio.empty()) return Inicio(escritor.pid) == inicio;
    // A note of an earlier version, with the number only: this process has
    // written none such.
    return escritor.pid != getpid() && (kill(escritor.pid, 0) == 0 || errno != ESRCH);
}

// The folder of the notes opened, when it is the program's own: a folder
// (not a link to one), of this user and closed to others; -1 otherwise, and
// nothing is noted in it nor removed through it.
int AbrirAnotacoes(const fs::path& pasta, bool criar) {
    if (pasta.empty() || (criar && mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)) return -1;
    const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 022) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// Removes the temporary of a note: an absolute path walked from the root
// without following any link, to a file of this user that has no other
// name. A note never leads through a linked folder nor to another's file.
bool RemoverTemporario(const fs::path& temporario) {
    if (!temporario.is_absolute() || temporario != temporario.lexically_normal() || !temporario.has_filename())
        return false;
    int pasta = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto parte = std::next(temporario.begin()); pasta >= 0 && parte != temporario.end(); ++parte) {
        if (std::next(parte) == temporario.end()) break;
        const int proxima = openat(pasta, parte->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(pasta);
        pasta = proxima;
    }
    if (pasta < 0) return false;
    struct stat st {};
    const std::string nome = temporario.filename().string();
    const bool removido = fstatat(pasta, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                          st.st_uid == geteuid() && st.st_nlink == 1 && unlinkat(pasta, nome.c_str(), 0) == 0;
    close(pasta);
    return removido;
}

[[noreturn]] void Falha(const fs::path& arquivo, int erro) {
    throw Exception("Não foi possível gravar o arquivo " + arquivo.string() + ": " + std::strerror(erro));
}

// The new name itself reaches the disk with its folder.
void SincronizaPasta(const fs::path& pasta) {
    const int fd = open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

// The note of a temporary being written, for the write's lifetime: a link
// named after the writer, leading to the temporary. A note that cannot be
// made leaves the write unnoted.
class TAnotacao {
public:
    TAnotacao(const fs::path& pasta, const std::string& nome, const fs::path& temporario)
        : pasta_(AbrirAnotacoes(pasta, true)), nome_(nome) {
        if (pasta_ >= 0 && symlinkat(temporario.c_str(), pasta_, nome_.c_str()) != 0) nome_.clear();
    }
    ~TAnotacao() {
        if (pasta_ < 0) return;
        if (!nome_.empty()) unlinkat(pasta_, nome_.c_str(), 0);
        close(pasta_);
    }
    TAnotacao(const TAnotacao&) = delete;
    TAnotacao& operator=(const TAnotacao&) = delete;

private:
    int pasta_;
    std::string nome_;
};

TGravacao::TGravacao(const fs::path& arquivo, std::optional<mode_t> modo)
    : arquivo_(arquivo), destino_(AlvoDaGravacao(arquivo)) {
    // A device, a pipe or a folder is never replaced by a file.
    struct stat st {};
    if (lstat(destino_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw Exception("Não foi possível gravar o arquivo " + arquivo.string() + ": não é um arquivo comum");
    fs::path pasta = destino_.parent_path().empty() ? fs::path(".") : destino_.parent_path();
    std::error_code erro;
    // The note leads to the temporary from another folder, by a path with no
    // link in it (the start follows none).
    if (fs::path real = fs::canonical(pasta, erro); !erro) pasta = real;
    pasta_ = pasta;
    const std::string escritor = Maquina() + "~" + std::to_string(getpid()) + "~";
    const std::string inicio = MeuInicio();
    const std::string prefixo = "." + destino_.filename().string() + std::string(Marca);
    const fs::path anotacoes = PastaDasAnotacoes();
    for (int tentativa = 0; tentativa < TentativasDeNome; ++tentativa) {
        const std::string cauda = escritor + Letras();
        temporario_ = pasta / (prefixo + cauda);
        // Noted before it exists: a kill at any moment leaves no temporary unnoted.
        nota_ = std::make_unique<TAnotacao>(anotacoes, inicio.empty() ? cauda : cauda + MarcaDoInicio + inicio,
                                            temporario_);
        // A name of its own, no link followed: only this new file is written.
        fd_ = open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) Falha(arquivo_, errno);
        if (modo && fchmod(fd_, *modo) != 0) {
            const int causa = errno;
            close(fd_);
            fd_ = -1;
            unlink(temporario_.c_str());
            Falha(arquivo_, causa);
        }
        return;
    }
    Falha(arquivo_, EEXIST);
}

TGravacao::~TGravacao() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(temporario_.c_str());
}

std::string TGravacao::Caminho() const { return "/proc/self/fd/" + std::to_string(fd_); }

void TGravacao::Escreve(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Falha(arquivo_, errno);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void TGravacao::Conclui() {
    int erro = fsync(fd_) == 0 ? 0 : errno;
    if (close(fd_) != 0 && erro == 0) erro = errno;
    fd_ = -1;
    if (erro == 0 && rename(temporario_.c_str(), destino_.c_str()) != 0) erro = errno;
    if (erro != 0) {
        unlink(temporario_.c_str());
        Falha(arquivo_, erro);
    }
    SincronizaPasta(pasta_);
}

void GravarAtomico(const fs::path& arquivo, std::string_view bytes, std::optional<mode_t> modo) {
    TGravacao gravacao(arquivo, modo);
    gravacao.Escreve(bytes);
    gravacao.Conclui();
}

bool EhTemporario(std::string_view nome) { return CaudaDe(nome).has_value(); }

void AnotarGravacoesEm(const fs::path& pasta) {
    std::lock_guard trava(mutexAnotacoes);
    pastaAnotacoes = pasta;
}

size_t RemoverTemporarios() {
    size_t removidos = 0;
    const int pasta = AbrirAnotacoes(PastaDasAnotacoes(), false);
    DIR* notas = pasta < 0 ? nullptr : fdopendir(pasta);
    if (!notas) {
        if (pasta >= 0) close(pasta);
        return removidos;
    }
    while (const dirent* entrada = readdir(notas)) {
        const std::string nota = entrada->d_name;
        const size_t marca = nota.find(MarcaDoInicio);
        const std::string cauda = nota.substr(0, marca);
        const std::string inicio = marca == std::string::npos ? std::string() : nota.substr(marca + 1);
        const std::optional<TEscritor> escritor = EscritorDe(cauda);
        if (!escritor || EscritorVivo(*escritor, inicio)) continue;
        char alvo[PATH_MAX];
        const ssize_t tamanho = readlinkat(pasta, nota.c_str(), alvo, sizeof alvo);
        if (tamanho <= 0 || static_cast<size_t>(tamanho) >= sizeof alvo) continue;  // not a note
        const fs::path temporario(std::string(alvo, static_cast<size_t>(tamanho)));
        // Only the temporary the note names, with that writer in its name.
        if (CaudaDe(temporario.filename().string()) == cauda && RemoverTemporario(temporario)) ++removidos;
        unlinkat(pasta, nota.c_str(), 0);
    }
    closedir(notas);
    return removidos;
}

} // namespace arquivo
