#include "platform/ArquivoPrivado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// As the system's own resolution gives up.
constexpr int MaximoDeLinks = 40;

// A link whoever set the program up made: this user's or the administrator's.
bool LinkDeConfianca(const struct stat& st) {
    return S_ISLNK(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

} // namespace

fs::path AlvoDaGravacao(const fs::path& caminho) {
    fs::path atual = caminho;
    for (int i = 0; i < MaximoDeLinks; ++i) {
        struct stat st {};
        if (::lstat(atual.c_str(), &st) != 0 || !LinkDeConfianca(st)) return atual;
        std::error_code erro;
        const fs::path alvo = fs::read_symlink(atual, erro);
        if (erro) return atual;
        atual = alvo.is_absolute() ? alvo : atual.parent_path() / alvo;
    }
    throw Exception("Não foi possível gravar o arquivo " + caminho.string() + ": " + std::strerror(ELOOP));
}

int AbrirPrivado(const fs::path& caminho, int flags) {
    fs::path alvo;
    try {
        alvo = AlvoDaGravacao(caminho);
    } catch (const Exception&) {
        errno = ELOOP;
        return -1;
    }
    // What is no regular file is not even opened: opening a device may act on it.
    struct stat st {};
    if (::lstat(alvo.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Not emptied before it is known to be this user's; O_NONBLOCK so that a
    // pipe put there meanwhile does not hold the open.
    const int fd = ::open(alvo.c_str(), (flags & ~O_TRUNC) | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                          0600);
    if (fd < 0) return -1;
    int erro = 0;
    if (::fstat(fd, &st) != 0)
        erro = errno;
    else if (!S_ISREG(st.st_mode))
        erro = EINVAL;
    else if (st.st_uid != ::geteuid())
        erro = EPERM;
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 07700) != 0)
        erro = errno;
    else if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)
        erro = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        erro = errno;
    if (erro != 0) {
        ::close(fd);
        errno = erro;
        return -1;
    }
    return fd;
}

void CriarPastas(const fs::path& pasta, std::error_code& erro) {
    erro.clear();
    fs::path atual;
    for (const fs::path& parte : pasta) {
        atual /= parte;
        if (::mkdir(atual.c_str(), 0700) == 0 || errno == EEXIST) continue;
        erro.assign(errno, std::generic_category());
        return;
    }
    if (!pasta.empty() && !fs::is_directory(pasta, erro) && !erro) erro = std::make_error_code(std::errc::not_a_directory);
}

void CriarPastas(const fs::path& pasta) {
    std::error_code erro;
    CriarPastas(pasta, erro);
    if (erro) throw fs::filesystem_error("Não foi possível criar a pasta", pasta, erro);
}
