#include "platform/ArquivoAtomico.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "tests/support/Arquivos.h"
#include "tests/support/Plantio.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The copies a technician keeps beside the files, named as people name
// them, some with six letters or digits after the file's name.
const std::vector<std::string> CopiasDoTecnico = {"rota.ini.backup", "rota.ini.antigo", "rota.ini.200526",
                                                  "config.ini.BACKUP", "vendas.xml.backup", "NFe.xml.copia1"};

class ArquivoAtomicoTest : public ::testing::Test {
protected:
    void SetUp() override { arquivo::AnotarGravacoesEm(dir_ / ".gravacoes"); }
    void TearDown() override { arquivo::AnotarGravacoesEm({}); }

    // Written two minutes ago: nothing young that might be in flight.
    void Cria(const fs::path& relativo, const std::string& bytes = "") const {
        fs::create_directories((dir_ / relativo).parent_path());
        std::ofstream(dir_ / relativo, std::ios::binary) << bytes;
        fs::last_write_time(dir_ / relativo, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    void CriaCopiasDoTecnico(const fs::path& pasta) const {
        for (const std::string& nome : CopiasDoTecnico) Cria(pasta / nome, "copia");
        Cria(pasta / "rota.ini.Ab12Cd", "copia");  // as earlier versions named their temporaries
    }
    std::vector<std::string> Arquivos(const fs::path& relativo = {}) const { return ArquivosSob(dir_ / relativo); }
    std::vector<std::string> Notas() const { return Arquivos(".gravacoes"); }

    TempDir pasta_;
    const fs::path& dir_ = pasta_.Path();
};

TEST(ArquivoAtomico, TellsTheProgramsTemporariesFromOtherFiles) {
    const struct {
        const char* nome;
        bool temporario;
    } casos[] = {
        {".rota.ini~pdv-gravando~caixa1~4242~k3Q9xZ", true},
        {".35261211222333000181650010000000421000000427-nfe.xml~pdv-gravando~caixa-2.bar~17~x9Y8z7", true},
        {".tabela.csv~pdv-gravando~caixa1~1~abcdef", true},
        {"rota.ini", false},
        {"rota.ini.Ab12Cd", false},  // earlier versions' name: a person may have given it
        {"rota.ini~pdv-gravando~caixa1~4242~k3Q9xZ", false},    // no leading dot
        {".~pdv-gravando~caixa1~4242~k3Q9xZ", false},           // no file's name
        {".rota.ini~pdv-gravando~~4242~k3Q9xZ", false},         // no machine
        {".rota.ini~pdv-gravando~caixa1~42a~k3Q9xZ", false},    // no process number
        {".rota.ini~pdv-gravando~caixa1~0~k3Q9xZ", false},
        {".rota.ini~pdv-gravando~caixa1~4242~k3Q9x", false},    // five letters
        {".rota.ini~pdv-gravando~caixa1~4242~k3Q-xZ", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(arquivo::EhTemporario(c.nome), c.temporario) << c.nome;
    for (const std::string& nome : CopiasDoTecnico) EXPECT_FALSE(arquivo::EhTemporario(nome)) << nome;
}

// The file is replaced with its permissions, no temporary nor note stays,
// and a write that fails leaves the old content and no temporary either.
// The technician's copies beside it are not touched.
TEST_F(ArquivoAtomicoTest, ReplacesTheFileWholeOrLeavesItAsItWas) {
    CriaCopiasDoTecnico("nfe");
    const fs::path arquivo = dir_ / "nfe" / "1-nfe.xml";
    Cria("nfe/1-nfe.xml", "antigo");
    const std::vector<std::string> antes = Arquivos("nfe");
    struct stat velho {};
    ASSERT_EQ(::stat(arquivo.c_str(), &velho), 0);
    arquivo::GravarAtomico(arquivo, "novo", 0600);
    EXPECT_EQ(LerArquivo(arquivo), "novo");
    struct stat novo {};
    ASSERT_EQ(::stat(arquivo.c_str(), &novo), 0);
    EXPECT_EQ(novo.st_mode & 0777, 0600u);
    EXPECT_NE(novo.st_ino, velho.st_ino);  // a new file took the name
    EXPECT_EQ(Arquivos("nfe"), antes);
    EXPECT_EQ(Notas(), std::vector<std::string>{});

    fs::create_directory(dir_ / "nfe" / "pasta.xml");  // a folder cannot be replaced by a file
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "nfe" / "pasta.xml", "x"), Exception);
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "falta" / "a.xml", "x"), Exception);
    EXPECT_EQ(Arquivos("nfe"), antes);
    EXPECT_EQ(Notas(), std::vector<std::string>{});
    EXPECT_EQ(arquivo::RemoverTemporarios(), 0u);
    EXPECT_EQ(Arquivos("nfe"), antes);
}

// A link of this user (a technician's, to settings kept elsewhere) is
// followed: the file at the end is replaced whole, closed to others, and
// every link stays a link. A link that leads to no file yet gets it; links
// in a loop are refused and nothing changes.
TEST_F(ArquivoAtomicoTest, AWriteThroughThisUsersLinksReplacesTheirTargetAndKeepsThem) {
    Cria("conf/rota-real.ini", "[CONEXAO]\r\n");
    ASSERT_EQ(::chmod((dir_ / "conf/rota-real.ini").c_str(), 0644), 0);
    fs::create_symlink("rota-real.ini", dir_ / "conf" / "meio.ini");
    fs::create_symlink("conf/meio.ini", dir_ / "rota.ini");
    arquivo::GravarAtomico(dir_ / "rota.ini", "[CONEXAO]\r\nTERMINAL=2\r\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "rota.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "conf" / "meio.ini"));
    EXPECT_EQ(LerArquivo(dir_ / "conf" / "rota-real.ini"), "[CONEXAO]\r\nTERMINAL=2\r\n");
    EXPECT_EQ(fs::status(dir_ / "conf" / "rota-real.ini").permissions() & fs::perms::all, fs::perms::owner_read |
                                                                                       fs::perms::owner_write);

    fs::create_symlink(dir_ / "conf" / "ainda-nao.xml", dir_ / "nota.xml");
    arquivo::GravarAtomico(dir_ / "nota.xml", "<a/>");
    EXPECT_TRUE(fs::is_symlink(dir_ / "nota.xml"));
    EXPECT_EQ(LerArquivo(dir_ / "conf" / "ainda-nao.xml"), "<a/>");

    fs::create_symlink("b.ini", dir_ / "a.ini");
    fs::create_symlink("a.ini", dir_ / "b.ini");
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "a.ini", "x"), Exception);
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"a.ini", "b.ini", "conf/ainda-nao.xml", "conf/meio.ini",
                                                    "conf/rota-real.ini", "nota.xml", "rota.ini"}));
}

// A child process writing `bytes` as `arquivo` that stops in the middle of
// the write, alive, as a slow disk or a stopped program leaves it: the file
// size limit stops its write half-way and its handler waits there. Returns
// once the write has stopped.
pid_t EscritorParado(const fs::path& arquivo, const std::string& bytes) {
    int pronto[2];
    if (pipe(pronto) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
        close(pronto[1]);
        char c;
        const bool parou = read(pronto[0], &c, 1) == 1;
        close(pronto[0]);
        if (!parou) return -1;
        return pid;
    }
    static int avisa;
    avisa = pronto[1];
    struct sigaction acao {};
    acao.sa_handler = [](int) {
        (void)!write(avisa, "p", 1);
        for (;;) pause();
    };
    sigaction(SIGXFSZ, &acao, nullptr);
    const rlimit limite{16, 16};
    setrlimit(RLIMIT_FSIZE, &limite);
    try {
        arquivo::GravarAtomico(arquivo, bytes);
    } catch (...) {
    }
    _exit(0);
}

// A child process killed and reaped when the test is done with it, however
// the test ends.
class TFilho {
public:
    explicit TFilho(pid_t pid) : pid_(pid) {}
    ~TFilho() { Mata(); }
    TFilho(const TFilho&) = delete;
    TFilho& operator=(const TFilho&) = delete;
    pid_t Pid() const { return pid_; }
    void Mata() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_;
};

// A terminal killed while writing leaves a temporary; the next start
// removes it. A write still in flight (its process alive) is left to finish,
// and so is what a write of another machine left (a shared NFC-e folder: it
// cannot be told from one in flight there). The folders themselves are not
// gone over: the technician's copies and earlier versions' names stay.
TEST_F(ArquivoAtomicoTest, TheStartRemovesOnlyTheTemporariesOfWritersThatAreGone) {
    CriaCopiasDoTecnico("NFCe/202612");
    CriaCopiasDoTecnico("");
    Cria("NFCe/202612/1-nfe.xml", "<NFe>autorizada</NFe>");
    const std::vector<std::string> doTecnico = Arquivos();

    TFilho emVoo(EscritorParado(dir_ / "NFCe/202612/1-nfe.xml", std::string(4096, 'x')));
    ASSERT_GT(emVoo.Pid(), 0);
    const std::vector<std::string> comTemporario = Arquivos();
    ASSERT_EQ(comTemporario.size(), doTecnico.size() + 2);  // its temporary and its note

    EXPECT_EQ(arquivo::RemoverTemporarios(), 0u);
    EXPECT_EQ(Arquivos(), comTemporario);

    emVoo.Mata();
    EXPECT_EQ(arquivo::RemoverTemporarios(), 1u);
    EXPECT_EQ(Arquivos(), doTecnico);
    EXPECT_EQ(LerArquivo(dir_ / "NFCe/202612/1-nfe.xml"), "<NFe>autorizada</NFe>");

    // Another machine: a process in a namespace of its own name, killed by
    // the size limit while writing.
    const pid_t outra = fork();
    if (outra == 0) {
        const char nome[] = "outro-caixa";
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(nome, sizeof nome - 1) != 0) _exit(77);
        const rlimit limite{16, 16};
        setrlimit(RLIMIT_FSIZE, &limite);
        arquivo::GravarAtomico(dir_ / "NFCe/202612/2-nfe.xml", std::string(4096, 'y'));
        _exit(0);
    }
    int estado = 0;
    waitpid(outra, &estado, 0);
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 77) GTEST_SKIP() << "sem namespace UTS próprio";
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGXFSZ) << estado;
    const std::vector<std::string> daOutra = Arquivos();
    ASSERT_EQ(daOutra.size(), doTecnico.size() + 2);
    EXPECT_EQ(arquivo::RemoverTemporarios(), 0u);
    EXPECT_EQ(Arquivos(), daOutra);
}

// The one note a killed writer left, and its temporary, moved to the folder
// `para`: what a planted note or a writer of an earlier boot would leave.
// `numero` replaces the writer's number in both names.
void Replanta(const fs::path& notas, const fs::path& para, const std::string& numero = {}) {
    ASSERT_EQ(std::distance(fs::directory_iterator(notas), fs::directory_iterator()), 1);
    const fs::path nota = fs::directory_iterator(notas)->path();
    const fs::path de = fs::read_symlink(nota);
    std::string nome = nota.filename().string(), destino = (para / de.filename()).string();
    if (!numero.empty()) {
        const size_t inicio = nome.find('~') + 1, fim = nome.find('~', inicio);
        const std::string antigo = "~" + nome.substr(inicio, fim - inicio) + "~";
        nome.replace(inicio - 1, antigo.size(), "~" + numero + "~");
        destino.replace(destino.rfind(antigo), antigo.size(), "~" + numero + "~");
    }
    fs::create_directories(fs::path(destino).parent_path());
    fs::rename(de, destino);
    fs::remove(nota);
    fs::create_symlink(destino, notas / nome);
}

// A note acts on the temporary it names only: not through a linked folder,
// not through a notes folder that is a link. A writer's number alone is not
// the writer: one that this very process has now (after a reboot) is gone.
TEST_F(ArquivoAtomicoTest, TheStartFollowsNoLinkAndKnowsAWriterByMoreThanItsNumber) {
    fs::create_directories(dir_ / "NFCe");
    fs::create_directories(dir_ / "documentos");
    fs::create_directory_symlink(dir_ / "documentos", dir_ / "ligada");
    {
        TFilho morto(EscritorParado(dir_ / "NFCe" / "1-nfe.xml", std::string(4096, 'x')));
        ASSERT_GT(morto.Pid(), 0);
    }
    Replanta(dir_ / ".gravacoes", dir_ / "ligada");
    const std::vector<std::string> plantada = Arquivos();
    EXPECT_EQ(arquivo::RemoverTemporarios(), 0u);
    EXPECT_EQ(Arquivos().size(), plantada.size() - 1);  // the note goes, the file stays
    EXPECT_EQ(ArquivosSob(dir_ / "documentos").size(), 1u);
    fs::remove_all(dir_ / "documentos");
    fs::remove(dir_ / "ligada");

    // This process's own number, from a writer that was not this process.
    {
        TFilho morto(EscritorParado(dir_ / "NFCe" / "2-nfe.xml", std::string(4096, 'x')));
        ASSERT_GT(morto.Pid(), 0);
    }
    Replanta(dir_ / ".gravacoes", dir_ / "NFCe", std::to_string(getpid()));
    EXPECT_EQ(arquivo::RemoverTemporarios(), 1u);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{});

    // A notes folder that is a link: nothing is noted there nor removed through it.
    fs::remove(dir_ / ".gravacoes");
    fs::create_directories(dir_ / "alheia");
    fs::create_directory_symlink(dir_ / "alheia", dir_ / ".gravacoes");
    {
        TFilho morto(EscritorParado(dir_ / "NFCe" / "3-nfe.xml", std::string(4096, 'x')));
        ASSERT_GT(morto.Pid(), 0);
    }
    EXPECT_EQ(ArquivosSob(dir_ / "alheia"), std::vector<std::string>{});
    EXPECT_EQ(ArquivosSob(dir_ / "NFCe").size(), 1u);  // the temporary, unnoted
}

// Whatever another user put at the name (a link to this user's file, a
// file of their own open to all), the file written is a new one of this
// user, 0600 under any umask, and nothing is written through; also when a
// library writes it by its name. A pipe at the name is refused and stays.
TEST_F(ArquivoAtomicoTest, TheFileWrittenIsAlwaysANewPrivateOne) {
    const auto conteudo = [](const std::string& esperado) {
        return [esperado](const fs::path& p) { EXPECT_EQ(LerArquivo(p), esperado); };
    };
    ConfereGravacaoPrivada(dir_ / "nota.xml", [&] { arquivo::GravarAtomico(dir_ / "nota.xml", "<a/>"); },
                           conteudo("<a/>"));
    ConfereGravacaoPrivada(
        dir_ / "lib.bin",
        [&] {
            arquivo::TGravacao gravacao(dir_ / "lib.bin");
            std::ofstream(gravacao.Caminho(), std::ios::binary | std::ios::trunc) << "por nome";
            gravacao.Conclui();
        },
        conteudo("por nome"));
    ASSERT_EQ(::mkfifo((dir_ / "fila").c_str(), 0600), 0);
    EXPECT_THROW(arquivo::GravarAtomico(dir_ / "fila", "x"), Exception);
    struct stat st {};
    ASSERT_EQ(::lstat((dir_ / "fila").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Notas(), std::vector<std::string>{});
}

// A write given up (a failure, or never concluded) leaves the file as it
// was and no temporary.
TEST_F(ArquivoAtomicoTest, AWriteNotConcludedLeavesNoTrace) {
    Cria("tabela.csv", "antiga");
    {
        arquivo::TGravacao gravacao(dir_ / "tabela.csv");
        gravacao.Escreve("metade");
    }
    EXPECT_EQ(LerArquivo(dir_ / "tabela.csv"), "antiga");
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"tabela.csv"});
}

// What is written on in place (a log, a printer port's file) is opened only
// when it is this user's regular file, closed to others; another user's
// link or file is refused with its cause and left as it was, and what is no
// regular file is never opened.
TEST_F(ArquivoAtomicoTest, AFileWrittenInPlaceIsOpenedOnlyWhenItIsThisUsers) {
    const fs::path log = dir_ / "pdv.log";
    ConfereAberturaPrivada(log, [&] {
        const int fd = AbrirPrivado(log, O_WRONLY | O_APPEND);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "linha\n", 6), 6);
            ::close(fd);
        }
    });
    ASSERT_EQ(::mkfifo((dir_ / "fila").c_str(), 0600), 0);
    const struct {
        const char* nome;
        fs::path caminho;
        int erro;
    } casos[] = {
        {"a pipe", dir_ / "fila", EINVAL},
        {"a folder", dir_, EINVAL},
        {"a missing folder", dir_ / "falta" / "a.log", ENOENT},
    };
    for (const auto& c : casos) {
        errno = 0;
        EXPECT_EQ(AbrirPrivado(c.caminho, O_WRONLY | O_APPEND), -1) << c.nome;
        EXPECT_EQ(errno, c.erro) << c.nome;
    }
    if (geteuid() != 0) return;
    std::ofstream(dir_ / "alheio.log") << "x";
    ASSERT_EQ(::chown((dir_ / "alheio.log").c_str(), 65534, 65534), 0);
    fs::create_symlink(dir_ / "pdv.log", dir_ / "link.log");
    ASSERT_EQ(::lchown((dir_ / "link.log").c_str(), 65534, 65534), 0);
    for (const auto& [nome, erro] : {std::pair{"alheio.log", EPERM}, std::pair{"link.log", ELOOP}}) {
        errno = 0;
        EXPECT_EQ(AbrirPrivado(dir_ / nome, O_WRONLY | O_TRUNC), -1) << nome;
        EXPECT_EQ(errno, erro) << nome;
    }
    EXPECT_EQ(LerArquivo(dir_ / "alheio.log"), "x") << "not emptied";
}

// The folders the program makes (Caixas/, the NFC-e months) are its user's
// alone under any umask, so no other user can put a link or a file in
// them; a folder that exists keeps its permissions, and a file on the way
// is an error.
TEST_F(ArquivoAtomicoTest, FoldersMadeAreThisUsersAlone) {
    fs::create_directory(dir_ / "existe");
    fs::permissions(dir_ / "existe", fs::perms(0755));
    const mode_t anterior = ::umask(0);
    CriarPastas(dir_ / "existe" / "Caixas" / "2026");
    ::umask(anterior);
    const auto modo = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(modo(dir_ / "existe"), fs::perms(0755));
    EXPECT_EQ(modo(dir_ / "existe" / "Caixas"), fs::perms::owner_all);
    EXPECT_EQ(modo(dir_ / "existe" / "Caixas" / "2026"), fs::perms::owner_all);
    CriarPastas(dir_ / "existe" / "Caixas");  // already there: no error

    Cria("arquivo", "x");
    std::error_code erro;
    CriarPastas(dir_ / "arquivo" / "sub", erro);
    EXPECT_EQ(erro, std::make_error_code(std::errc::not_a_directory));
    CriarPastas(dir_ / "arquivo", erro);
    EXPECT_EQ(erro, std::make_error_code(std::errc::not_a_directory));
    EXPECT_THROW(CriarPastas(dir_ / "arquivo" / "sub"), fs::filesystem_error);
}

// Two terminals writing into one folder, one starting over and over while
// the other writes: every write of the other ends with its file whole.
TEST_F(ArquivoAtomicoTest, AStartLosesNoWriteOfAnotherTerminalInFlight) {
    constexpr int Gravacoes = 200;
    fs::create_directories(dir_ / "NFCe");
    const pid_t outro = fork();
    if (outro == 0) {
        int falhas = 0;
        for (int i = 0; i < Gravacoes; ++i) {
            try {
                arquivo::GravarAtomico(dir_ / "NFCe" / "lote.xml", "<lote>" + std::to_string(i) + "</lote>");
            } catch (const std::exception&) {
                ++falhas;
            }
        }
        _exit(falhas);
    }
    int estado = 0;
    while (waitpid(outro, &estado, WNOHANG) == 0) arquivo::RemoverTemporarios();
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "gravações do outro terminal que falharam";
    EXPECT_EQ(LerArquivo(dir_ / "NFCe" / "lote.xml"), "<lote>" + std::to_string(Gravacoes - 1) + "</lote>");
}

} // namespace
