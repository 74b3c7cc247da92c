/*
 * Helpers that plant one of three things where a writer will write: nothing, a symlink owned by
 * nobody leading to a file of this user, or a 0666 file owned by nobody kept under a second hard
 * link. They then run the writer under umask 0 and use gtest to check what became of the target,
 * of the link's victim and of the other user's file. Planta sets up each case, and Plantios picks
 * the cases the effective user can make. The two public functions check, respectively, a writer
 * that replaces the file and one that writes in place.
 */
#include "tests/support/Plantio.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Arquivos.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Alheio = "conteudo do outro usuario\n";
constexpr const char* DaVitima = "arquivo que o link alcanca\n";

// Falls back to 65534 when the passwd database has no nobody entry.
uid_t Outro() {
    const passwd* p = getpwnam("nobody");
    return p ? p->pw_uid : 65534;
}

// Sets umask 0 and restores the previous mask when it goes, so a writer's file mode comes only
// from what the writer asks for.
class TUmaskZero {
public:
    TUmaskZero() : anterior_(::umask(0)) {}
    ~TUmaskZero() { ::umask(anterior_); }
    TUmaskZero(const TUmaskZero&) = delete;
    TUmaskZero& operator=(const TUmaskZero&) = delete;

private:
    mode_t anterior_;
};

// Uses lstat, so a planted link is reported as itself and not as the file it leads to.
struct stat Estado(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

// The chmod after the write sets the exact mode, whatever the umask gave a new file; an existing
// file keeps its inode.
void Escreve(const fs::path& p, const std::string& bytes, mode_t modo) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(p.c_str(), modo);
}

enum class TPlantio { Nada, LinkDeOutro, ArquivoDeOutro };

// What is planted at `alvo`; the file of this user a link leads to is
// `vitima`, and the other user's file keeps a second name, `original`, to
// be read after the write.
void Planta(TPlantio plantio, const fs::path& alvo, const fs::path& vitima, const fs::path& original) {
    // `alvo` is removed first so each case starts clean, and the victim is rewritten 0600 every
    // time. A failing ASSERT here returns only from Planta; the caller's checks still run.
    std::error_code erro;
    fs::remove(alvo, erro);
    Escreve(vitima, DaVitima, 0600);
    if (plantio == TPlantio::LinkDeOutro) {
        fs::create_symlink(vitima, alvo);
        // lchown gives the link itself to the other user and leaves the victim owned by this user.
        ASSERT_EQ(::lchown(alvo.c_str(), Outro(), Outro()), 0);
    } else if (plantio == TPlantio::ArquivoDeOutro) {
        Escreve(alvo, Alheio, 0666);
        ASSERT_EQ(::chown(alvo.c_str(), Outro(), Outro()), 0);
        ASSERT_EQ(::chmod(alvo.c_str(), 0666), 0);
        fs::remove(original, erro);
        // The hard link keeps the other user's inode reachable after a writer replaces `alvo`, so
        // its content can still be checked.
        fs::create_hard_link(alvo, original);
    }
}

const char* Nome(TPlantio p) {
    switch (p) {
    case TPlantio::Nada: return "nada no lugar";
    case TPlantio::LinkDeOutro: return "link de outro usuário";
    case TPlantio::ArquivoDeOutro: return "arquivo 0666 de outro usuário";
    }
    return "";
}

std::vector<TPlantio> Plantios() {
    // Giving files to another user needs root; without it, only the empty case runs.
    if (::geteuid() != 0) return {TPlantio::Nada};
    return {TPlantio::Nada, TPlantio::LinkDeOutro, TPlantio::ArquivoDeOutro};
}

void ConfereVitima(const fs::path& vitima) {
    EXPECT_EQ(LerArquivo(vitima), DaVitima) << "escrito através do link";
    EXPECT_EQ(Estado(vitima).st_mode & 07777, 0600u);
}

} // namespace

void ConfereGravacaoPrivada(const fs::path& alvo, const std::function<void()>& escreve,
                            const std::function<void(const fs::path&)>& confere) {
    const fs::path vitima = alvo.parent_path() / "vitima-do-link";
    const fs::path original = alvo.parent_path() / "arquivo-do-outro";
    for (TPlantio plantio : Plantios()) {
        SCOPED_TRACE(Nome(plantio));
        Planta(plantio, alvo, vitima, original);
        {
            const TUmaskZero semMascara;
            escreve();
        }
        // Checked after the umask is restored. `alvo` must be a regular file rather than the link,
        // owned by this user and exactly 0600; since umask 0 restricts nothing, that mode has to
        // come from the writer.
        const struct stat st = Estado(alvo);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "o que estava no lugar foi substituído";
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        confere(alvo);
        ConfereVitima(vitima);
        // The second name must still hold the other user's text, which shows the writer replaced
        // the name instead of writing into that file.
        if (plantio == TPlantio::ArquivoDeOutro) {
            EXPECT_EQ(LerArquivo(original), Alheio) << "escrito no do outro";
        }
    }
    // `alvo` is not removed here.
    std::error_code erro;
    fs::remove(vitima, erro);
    fs::remove(original, erro);
}

void ConfereAberturaPrivada(const fs::path& alvo, const std::function<void()>& escreve) {
    const fs::path vitima = alvo.parent_path() / "vitima-do-link";
    const fs::path original = alvo.parent_path() / "arquivo-do-outro";
    // umask 0 holds for every case of this function, including the checks.
    const TUmaskZero semMascara;
    std::error_code erro;
    fs::remove(alvo, erro);
    {
        SCOPED_TRACE("nada no lugar");
        escreve();
        EXPECT_TRUE(S_ISREG(Estado(alvo).st_mode));
        EXPECT_EQ(Estado(alvo).st_mode & 07777, 0600u);
    }
    {
        SCOPED_TRACE("arquivo deste usuário aberto a todos");
        Escreve(alvo, "antes\n", 0644);
        escreve();
        EXPECT_EQ(Estado(alvo).st_mode & 07777, 0600u);
        EXPECT_GT(LerArquivo(alvo).size(), 0u);
    }
    for (TPlantio plantio : Plantios()) {
        if (plantio == TPlantio::Nada) continue;
        SCOPED_TRACE(Nome(plantio));
        Planta(plantio, alvo, vitima, original);
        // For a link, lstat gives the link's own inode and mode. Both must be unchanged after the
        // write, and the owner must still be the other user.
        const struct stat antes = Estado(alvo);
        escreve();
        const struct stat depois = Estado(alvo);
        EXPECT_EQ(depois.st_ino, antes.st_ino) << "nada é substituído";
        EXPECT_EQ(depois.st_uid, Outro());
        EXPECT_EQ(depois.st_mode, antes.st_mode);
        if (plantio == TPlantio::ArquivoDeOutro) {
            EXPECT_EQ(LerArquivo(alvo), Alheio);
        }
        ConfereVitima(vitima);
    }
    fs::remove(alvo, erro);
    fs::remove(vitima, erro);
    fs::remove(original, erro);
}
