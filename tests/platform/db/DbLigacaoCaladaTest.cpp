// A link between the terminal and the server that goes silent in the middle
// of a save (a cable cut, a switch rebooted, the terminal switched off): no
// FIN, no RST, the server keeps the terminal's connection and its live
// transaction. The terminal reaches the server through a relay that stops
// passing anything, both ways, at the moment chosen, and takes the network
// down with it (the test runs in a network namespace of its own): the
// terminal notices the silence at its connection time. Once the network is
// back, the layer ends the old connection (this terminal's own, never
// another's), so what became of the save is known within seconds and the
// rows it held are free, rather than in the two hours the system's TCP
// keepalive takes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/AparelhoNaRede.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TempDir.h"

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int Tempo = 2;  // the terminal's connection time, in seconds
// What a loaded machine may take past it to notice a silence or to end a
// connection: a bound, never a wait.
constexpr auto Folga = std::chrono::seconds(20);

const char* const TerminalA = "0123456789abcdef0123456789abcdef";
const char* const TerminalB = "fedcba9876543210fedcba9876543210";

// ---- a terminal switched off: a copy of this program -------------------------

// Set, with what it needs, for the copy of this program that plays a
// terminal switched off in the middle of a save.
constexpr const char* VarTerminal = "PDV_TESTE_TERMINAL_DESLIGADO";

// In that copy, before any test runs: it connects as TerminalA to the port
// it is given, changes row 1 without committing, says so on its standard
// output and waits to be killed.
class TerminalDesligado : public ::testing::Environment {
public:
    void SetUp() override {
        const char* porta = std::getenv(VarTerminal);
        if (!porta) return;
        TDbConnection c;
        c.Params.Server = "127.0.0.1";
        c.Params.Port = porta;
        c.Params.Database = std::getenv("PDV_TESTE_BANCO");
        c.Params.Password = std::getenv("PDV_TESTE_SENHA");
        c.Params.ConnectTimeout = Tempo;
        c.Params.SettlesLostCommits = true;
        c.Params.Terminal = TerminalA;
        TDbTransaction t(c);
        TDbQuery q(c, &t);
        q.SetSQL("update t set n = n + 100 where id = 1");
        q.ExecSQL();
        std::cout << "gravando" << std::endl;
        for (;;) pause();
    }
};

[[maybe_unused]] ::testing::Environment* const terminalDesligado =
    ::testing::AddGlobalTestEnvironment(new TerminalDesligado);

// ---- the fixture -----------------------------------------------------------------

// Waits for `condicao` (asked every 20 ms) at most Folga; whether it held.
bool Espera(const std::function<bool()>& condicao) {
    const auto limite = Relogio::now() + Folga;
    while (!condicao()) {
        if (Relogio::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class DbLigacaoCalada : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        if (!NamespaceDeRedePossivel()) GTEST_SKIP() << "precisa de root e de um namespace de rede próprio";
    }

    // Whether this copy runs the test (in its namespace, with a server).
    bool Prepara() {
        const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!NoNamespaceProprio(std::string(teste->test_suite_name()) + "." + teste->name())) return false;
        servidor_ = std::make_unique<ServidorFirebirdRede>("127.0.0.1");
        db_ = std::make_unique<TempDatabase>(servidor_->Acesso());
        db_->ExecuteAll({"create table t (id integer primary key, n integer)"});
        db_->ExecuteAll({"insert into t values (1, 0)", "insert into t values (2, 0)"});
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(db_->Params().Port));
        duvidas_ = std::make_shared<TDbUnitsInDoubt>(std::filesystem::path(pasta_.Path()) / "duvidas");
        return true;
    }

    // A terminal's connection, through the relay.
    TDbConnectionParams DoTerminal(const std::string& terminal) const {
        TDbConnectionParams p = db_->Params();
        p.Server = "127.0.0.1";
        p.Port = std::to_string(repasse_->Porta());
        p.ConnectTimeout = Tempo;
        p.SettlesLostCommits = true;
        p.UnitsInDoubt = duvidas_;
        p.Terminal = terminal;
        return p;
    }

    std::string Valor(const std::string& sql) const { return db_->Value(sql, "0"); }
    int N(int id) const { return std::stoi(Valor("select n from t where id = " + std::to_string(id))); }

    // Connections the server holds for `terminal`.
    int ConexoesDe(const std::string& terminal) const {
        return std::stoi(Valor("select count(*) from mon$attachments where mon$remote_process containing '" +
                               terminal + "'"));
    }

    // Another terminal (on a connection of the test's own) changes row `id`
    // and commits, waiting at most 1 s for a row another holds: whether it
    // went through.
    bool OutroGrava(int id) const {
        return db_->TryExecute("update t set n = n + 1000 where id = " + std::to_string(id));
    }

    static void Muda(TDbTransaction& t, int id) {
        TDbQuery q(t.Connection(), &t);
        q.SetSQL("update t set n = n + 1 where id = " + std::to_string(id));
        q.ExecSQL();
    }

    // The network goes down when the relay falls silent.
    static std::function<void()> DerrubaARede() {
        return [] { LigaRede(false); };
    }

    // A copy of this program as terminal A (run through `antes`, a command
    // that runs another, when given), connected on `porta` in the middle of a
    // save: its process, once it changed row 1; -1 when it did not.
    pid_t IniciaTerminalA(int porta, const std::vector<std::string>& antes = {}) const {
        int saida[2];
        if (pipe(saida) != 0) return -1;
        const std::string programa = std::filesystem::read_symlink("/proc/self/exe");
        const pid_t filho = fork();
        if (filho == 0) {
            dup2(saida[1], STDOUT_FILENO);
            close(saida[0]);
            setenv(VarTerminal, std::to_string(porta).c_str(), 1);
            setenv("PDV_TESTE_BANCO", db_->Params().Database.c_str(), 1);
            setenv("PDV_TESTE_SENHA", db_->Params().Password.c_str(), 1);
            // Any test, so that the environment is set up: it never returns.
            std::vector<std::string> comando = antes;
            comando.insert(comando.end(), {programa, "--gtest_filter=DbLigacaoCalada.*"});
            std::vector<char*> argv;
            for (auto& parte : comando) argv.push_back(parte.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(saida[1]);
        // What the copy writes, up to its word (gtest writes first).
        std::string lido;
        char letra = 0;
        while (lido.find("gravando\n") == std::string::npos && read(saida[0], &letra, 1) == 1) lido += letra;
        close(saida[0]);
        if (lido.find("gravando\n") != std::string::npos) return filho;
        ADD_FAILURE() << "the terminal did not start its save: " << lido;
        kill(filho, SIGKILL);
        waitpid(filho, nullptr, 0);
        return -1;
    }

    TempDir pasta_;
    std::unique_ptr<ServidorFirebirdRede> servidor_;
    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<RepasseTcp> repasse_;
    std::shared_ptr<TDbUnitsInDoubt> duvidas_;
};

// The link goes silent just after the server committed: the terminal is
// told at its connection time that the save is in doubt (the server out of
// reach). With the network back, the server still holds the old connection;
// the first question ends it and tells the save stored, within seconds; the
// next save stores once, and another terminal writes the same row.
TEST_F(DbLigacaoCalada, SilentJustAfterTheCommitIsToldStoredOnceTheServerAnswers) {
    if (!Prepara()) return;
    TDbConnection c;
    c.Params = DoTerminal(TerminalA);
    TDbTransaction t(c);
    Muda(t, 1);
    t.DescribeUnit("A entrada de R$ 50,00 foi gravada.", "A entrada de R$ 50,00 não foi gravada.");
    repasse_->CalaQuando([this] { return N(1) == 1; }, DerrubaARede());
    const auto inicio = Relogio::now();
    EXPECT_THROW(t.Commit(), EDbCommitInDoubt);
    std::cout << "a dúvida foi dita em "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count() << " ms\n";
    EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(3 * Tempo) + Folga);
    t.Rollback();
    ASSERT_TRUE(duvidas_->Waiting());

    LigaRede(true);
    EXPECT_EQ(ConexoesDe(TerminalA), 1) << "the server still holds the silent connection";
    const auto volta = Relogio::now();
    EXPECT_EQ(duvidas_->Settle(c), std::vector<std::string>{"A entrada de R$ 50,00 foi gravada."});
    EXPECT_LT(Relogio::now() - volta, Folga);
    EXPECT_FALSE(duvidas_->Waiting());
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 1; })) << "only the new one is left";
    EXPECT_TRUE(OutroGrava(1));
    Muda(t, 1);
    t.Commit();
    EXPECT_EQ(N(1), 1 + 1000 + 1);
}

// The link goes silent after all the unit's work and before its commit
// reaches the server: the terminal is told the connection broke (nothing
// was stored). The server still holds the unit's transaction, and its row;
// the terminal's next connection ends it, so the unit asked by its identity
// is "not stored" within seconds, another terminal writes the row, and the
// save done again stores once.
TEST_F(DbLigacaoCalada, SilentJustBeforeTheCommitFreesTheRowsAtTheNextConnection) {
    if (!Prepara()) return;
    TDbConnection c;
    c.Params = DoTerminal(TerminalA);
    TDbTransaction t(c);
    Muda(t, 1);
    const std::string identidade = dbunit::IdentityOf(t);
    Muda(t, 2);
    // The next answer is to what the layer asks before the commit: the
    // unit's two changes are still uncommitted.
    repasse_->CalaQuando(
        [this] {
            return Valor("select count(*) from mon$transactions t join mon$record_stats r on r.mon$stat_id = "
                         "t.mon$stat_id where t.mon$attachment_id <> current_connection and "
                         "r.mon$record_updates = 2") == "1";
        },
        DerrubaARede());
    EXPECT_THROW(t.Commit(), EDbConnectionLost);
    ASSERT_TRUE(repasse_->Cortou());
    t.Rollback();
    EXPECT_FALSE(duvidas_->Waiting());

    LigaRede(true);
    EXPECT_EQ(Valor("select count(*) from mon$transactions t join mon$attachments a on a.mon$attachment_id = "
                    "t.mon$attachment_id where a.mon$remote_process containing '" +
                    std::string(TerminalA) + "'"),
              "1")
        << "the server still runs the unit";
    EXPECT_FALSE(OutroGrava(1)) << "its row is held";
    const auto volta = Relogio::now();
    std::string motivo;
    EXPECT_EQ(dbunit::Ask(c, identidade, motivo), dbunit::TAnswer::NotStored);
    EXPECT_LT(Relogio::now() - volta, Folga);
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 1; }));
    EXPECT_TRUE(OutroGrava(1));
    EXPECT_TRUE(OutroGrava(2));
    Muda(t, 1);
    Muda(t, 2);
    t.Commit();
    EXPECT_EQ(N(1), 1000 + 1);
    EXPECT_EQ(N(2), 1000 + 1);
}

// A terminal switched off in the middle of a save (its program killed while
// its link is silent) leaves its connection and the row it changed on the
// server. Started again, its first connection ends that one: the row is
// free. Never ended: another terminal's connection (another token, on the
// same relay, so from the same address) and a connection of a program of
// this terminal that still runs.
TEST_F(DbLigacaoCalada, ATerminalSwitchedOffMidSaveHasItsConnectionEndedWhenStartedAgain) {
    if (!Prepara()) return;
    // Straight to the server, from the same address as the relay's: they
    // stay out of the silence.
    TDbConnection outro;
    outro.Params = DoTerminal(TerminalB);
    outro.Params.Port = db_->Params().Port;
    TDbTransaction doOutro(outro);
    Muda(doOutro, 2);
    TDbConnection vivo;  // the back office of the same terminal, say
    vivo.Params = DoTerminal(TerminalA);
    vivo.Params.Port = db_->Params().Port;
    vivo.Connect();

    const pid_t filho = IniciaTerminalA(repasse_->Porta());
    ASSERT_GT(filho, 0);

    // Its FIN reaches the relay, which passes nothing any more.
    repasse_->CalaAgora();
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    EXPECT_EQ(ConexoesDe(TerminalA), 2) << "the server still holds the one switched off";
    EXPECT_FALSE(OutroGrava(1));

    TDbConnection deNovo;
    deNovo.Params = DoTerminal(TerminalA);
    deNovo.Connect();
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 2; })) << "the live one and the new one";
    EXPECT_TRUE(OutroGrava(1));
    EXPECT_EQ(N(1), 1000);
    EXPECT_EQ(ConexoesDe(TerminalB), 1);
    EXPECT_TRUE(vivo.Connected());
    doOutro.Commit();  // the other terminal's work went on
    EXPECT_EQ(N(2), 1);
    TDbQuery q(vivo);
    q.SetSQL("select count(*) from t");
    EXPECT_NO_THROW(q.Open()) << "the program still running kept its connection";
}

// A terminal killed in the middle of a save while its link is silent, and
// started again with another address (a new lease from the network's DHCP):
// the server sees its old connection come from an address this machine no
// longer has, but the mark carries this boot of this machine and a process
// that is gone. Its first connection ends it, and the row is free.
TEST_F(DbLigacaoCalada, ATerminalStartedAgainWithAnotherAddressEndsItsOldConnection) {
    if (!Prepara()) return;
    RepasseTcp antes(std::stoi(db_->Params().Port), "127.0.0.3");
    const pid_t filho = IniciaTerminalA(antes.Porta());
    ASSERT_GT(filho, 0);
    ASSERT_EQ(Valor("select count(*) from mon$attachments where mon$remote_address starting with '127.0.0.3/' and "
                    "mon$remote_process containing '" +
                    std::string(TerminalA) + "'"),
              "1");
    antes.CalaAgora();
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    ASSERT_FALSE(OutroGrava(1)) << "the server still holds the row";

    TDbConnection deNovo;
    deNovo.Params = DoTerminal(TerminalA);  // from 127.0.0.1
    deNovo.Connect();
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 1; }));
    EXPECT_TRUE(OutroGrava(1));
    EXPECT_EQ(N(1), 1000) << "its save was not stored";
}

// A copy of the program with the same token, machine name and address, in
// a namespace of processes of its own (a container with a copy of the
// folder): its process numbers mean nothing here, so its live connection
// is left alone by this terminal's start; its save goes on and commits.
TEST_F(DbLigacaoCalada, ACopyInAnotherNamespaceOfProcessesIsLeftAlone) {
    if (!Prepara()) return;
    const pid_t copia =
        IniciaTerminalA(std::stoi(db_->Params().Port), {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child"});
    ASSERT_GT(copia, 0);
    TDbConnection c;
    c.Params = DoTerminal(TerminalA);
    c.Connect();
    EXPECT_EQ(ConexoesDe(TerminalA), 2) << "the copy's connection stays";
    EXPECT_FALSE(OutroGrava(1)) << "its save still holds the row";
    kill(copia, SIGKILL);
    waitpid(copia, nullptr, 0);
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 1; })) << "closed with its program";
}

// A program told that its connection was lost ends, at its end, what the
// server still holds of it (the link silent: the server heard nothing), as
// soon as the server answers: the row is free without a start of the
// terminal, while a connection of another program of the terminal stays.
TEST_F(DbLigacaoCalada, AProgramEndingEndsTheConnectionsItLost) {
    if (!Prepara()) return;
    TDbConnection c;
    c.Params = DoTerminal(TerminalA);
    TDbTransaction t(c);
    Muda(t, 1);
    repasse_->CalaAgora();
    LigaRede(false);
    EXPECT_THROW(Muda(t, 2), EDbConnectionLost);
    t.Rollback();
    LigaRede(true);
    ASSERT_FALSE(OutroGrava(1)) << "the server still holds the lost connection's row";
    // Another program of the terminal, running (its back office, say),
    // connects meanwhile: the connection is not its own, nor of a run that
    // is over.
    TDbConnection vivo;
    vivo.Params = DoTerminal(TerminalA);
    vivo.Params.Port = db_->Params().Port;
    vivo.Connect();
    ASSERT_EQ(ConexoesDe(TerminalA), 2);

    c.EndLostConnections();
    EXPECT_TRUE(Espera([this] { return ConexoesDe(TerminalA) == 1; }));
    EXPECT_TRUE(OutroGrava(1));
    EXPECT_TRUE(vivo.Connected());
    TDbQuery q(vivo);
    q.SetSQL("select count(*) from t");
    EXPECT_NO_THROW(q.Open()) << "the program still running kept its connection";
}

// The system's TCP keepalive of this test's own network (the namespace's:
// the machine's are untouched) set to `silencio` seconds of silence and
// `sondas` probes `intervalo` seconds apart.
void Keepalive(int silencio, int intervalo, int sondas) {
    for (const auto& [chave, valor] : {std::pair{"tcp_keepalive_time", silencio},
                                       std::pair{"tcp_keepalive_intvl", intervalo},
                                       std::pair{"tcp_keepalive_probes", sondas}})
        std::ofstream("/proc/sys/net/ipv4/" + std::string(chave)) << valor << "\n";
}

// A terminal cut off (its link down: nothing closed, nothing answered) in
// the middle of a save, and never back: the server keeps its connection,
// and the row its transaction holds, until the system's TCP gives it up.
// Firebird turns the keepalive on for its connections, so the system's
// keepalive settings bound the wait: scripts/start-firebird brings them to
// a minute of silence and five probes on the server terminal; here the same
// mechanism with seconds. Another terminal's change of the row goes through
// within that time.
TEST_F(DbLigacaoCalada, TheServerDropsATerminalCutOffWithinItsKeepalive) {
    if (!NoNamespaceProprio("DbLigacaoCalada.TheServerDropsATerminalCutOffWithinItsKeepalive")) return;
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "precisa de root e de namespaces de rede";
    constexpr int Silencio = 2, Intervalo = 1, Sondas = 3;
    Keepalive(Silencio, Intervalo, Sondas);
    AparelhoNaRede terminal(0);
    ServidorFirebirdRede servidor(terminal.Servidor());
    TempDatabase db(servidor.Acesso());
    db.ExecuteAll({"create table t (id integer primary key, n integer)"});
    db.ExecuteAll({"insert into t values (1, 0)"});
    TDbConnection c;
    c.Params = db.Params();
    c.Params.ConnectTimeout = Tempo;
    TDbTransaction t(c);
    terminal.NoAparelho([&] { Muda(t, 1); });  // its connection is the terminal's
    ASSERT_FALSE(db.TryExecute("update t set n = n + 1000 where id = 1")) << "the terminal's save holds the row";

    terminal.Cai();
    const auto corte = Relogio::now();
    const auto limite = std::chrono::seconds(Silencio + Intervalo * Sondas) + Folga;
    bool gravou = false;
    while (!gravou && Relogio::now() - corte < limite) gravou = db.TryExecute("update t set n = n + 1000 where id = 1");
    std::cout << "o servidor largou o terminal em "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - corte).count() << " ms\n";
    EXPECT_TRUE(gravou);
    EXPECT_EQ(db.Value("select n from t where id = 1", "0"), "1000") << "the terminal's save was not stored";
    terminal.Volta();
}

// A database put back from a copy of its file keeps its creation stamp: a
// unit left in doubt before, whose transaction the copy never had, would be
// answered later by whatever unit the database gives that number to. Asked
// at the first question after the restore, its number is one the database
// has not given yet: told as one that can no longer be known.
TEST_F(DbLigacaoCalada, AUnitAskedAfterARestoreFromACopyIsNoLongerKnowable) {
    if (!Prepara()) return;
    const std::string copia = db_->Path() + ".copia";
    db_->Release();
    servidor_->Parar();
    std::filesystem::copy_file(db_->Path(), copia);
    servidor_->Iniciar();
    TDbConnection c;
    c.Params = DoTerminal(TerminalA);
    TDbTransaction t(c);
    for (int i = 0; i < 3; ++i) {
        Muda(t, 1);
        t.Commit();
    }
    Muda(t, 1);
    const std::string identidade = dbunit::IdentityOf(t);
    t.Commit();
    duvidas_->Keep({identidade, "gravada", "não gravada"});
    c.Disconnect();

    db_->Release();
    servidor_->Parar();
    std::filesystem::copy_file(copia, db_->Path(), std::filesystem::copy_options::overwrite_existing);
    servidor_->Iniciar();
    ASSERT_EQ(N(1), 0) << "the copy is back";
    const std::vector<std::string> contadas = duvidas_->Settle(c);
    ASSERT_EQ(contadas.size(), 1u);
    EXPECT_EQ(contadas[0].rfind("Não é mais possível saber se a gravação feita em ", 0), 0u) << contadas[0];
    EXPECT_FALSE(duvidas_->Waiting());
}

} // namespace
