#pragma once
// A terminal cut off, or switched off, in the middle of a save, and never
// back, beside the terminals that go on: the terminal is a process of its
// own (ProcessoTerminal.h) on a machine of its own on the bar's network
// (AparelhoNaRede), whose connections to the database server pass a relay
// inside that machine. The relay holds back the answer that finds the save
// where the test wants it (a row the save locks, asked of the server at each
// answer), so the terminal stops exactly there, waiting for that answer;
// then its link goes down (nothing closed, nothing answered) and, for a
// switch-off, the process is killed. The server keeps its connection, and
// what it holds, until the system's TCP keepalive gives it up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ibase.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/AparelhoNaRede.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/pos/ProcessoTerminal.h"

namespace terminais {

// The relay of `maquina` (on its 127.0.0.1) to the database server's `porta`
// on this machine's side of its link.
inline std::unique_ptr<RepasseTcp> RepasseNaMaquina(const AparelhoNaRede& maquina, int porta) {
    std::unique_ptr<RepasseTcp> repasse;
    maquina.NoAparelho([&] { repasse = std::make_unique<RepasseTcp>(porta, maquina.Endereco(), maquina.Servidor()); });
    return repasse;
}

// A terminal process started on `maquina` (its network is that machine's).
inline std::unique_ptr<TTerminal> TerminalNaMaquina(const AparelhoNaRede& maquina, const std::string& filtro,
                                                    const std::string& ambiente) {
    std::unique_ptr<TTerminal> terminal;
    maquina.NoAparelho([&] { terminal = std::make_unique<TTerminal>(filtro, ambiente); });
    return terminal;
}

// Whether `sql` (a select ... with lock, or a change) meets what another
// transaction holds, a row it changed or a key of a row it has not
// committed: asked on `conexao` without waiting, and undone.
inline bool Presa(TDbConnection& conexao, const std::string& sql) {
    TDbTransaction t(conexao);
    t.LockTimeout = 0;
    TDbQuery q(conexao, &t);
    q.SetSQL(sql);
    try {
        if (sql.starts_with("select"))
            q.Open();
        else
            q.ExecSQL();
    } catch (const EDatabaseError& e) {
        if (e.IsLockConflict() || e.HasCode(isc_foreign_key)) return true;
        throw;
    }
    return false;
}

// Whether a statement whose text starts with `inicio` runs on a connection
// of the process `pid` (one waiting on a lock runs), as the server shows it.
inline bool Rodando(TDbConnection& conexao, pid_t pid, const std::string& inicio) {
    TDbTransaction t(conexao);  // the monitoring tables are read once per transaction
    TDbQuery q(conexao, &t);
    q.SetSQL("select count(*) from mon$statements s join mon$attachments a on a.mon$attachment_id = "
             "s.mon$attachment_id where s.mon$state = 1 and a.mon$remote_pid = :pid and "
             "s.mon$sql_text starting with :inicio");
    q.ParamByName("pid").SetInteger(pid);
    q.ParamByName("inicio").SetString(inicio);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// The connections the server holds from `endereco`.
inline int ConexoesDe(TDbConnection& conexao, const std::string& endereco) {
    TDbTransaction t(conexao);
    TDbQuery q(conexao, &t);
    q.SetSQL("select count(*) from mon$attachments where mon$remote_address starting with :endereco");
    q.ParamByName("endereco").SetString(endereco + "/");
    q.Open();
    return q.Fields(0).AsInteger();
}

// Whether everything this machine sent to `endereco` on its established TCP
// connections has been acknowledged (every send queue empty): a peer whose
// link goes down then is given up by the keepalive, not by the
// retransmissions of data it never acknowledged.
inline bool TudoConfirmadoPara(const std::string& endereco) {
    std::istringstream linhas(SaidaComando("ss -tnH state established dst " + endereco));
    std::string recebidos, enviados, resto;
    while (linhas >> recebidos >> enviados && std::getline(linhas, resto))
        if (enviados != "0") return false;
    return true;
}

// The test's side of a terminal process's two signals, fifos in a folder:
// "pronto" (the terminal is ready for its next step) and "vai" (the test
// lets it take it). Both opened read-write here, so neither open waits for
// the terminal.
class TSinais {
public:
    TSinais(const std::string& pasta, const std::string& nome) : pronto_(pasta + nome + ".pronto"), vai_(pasta + nome + ".vai") {
        for (const std::string& fifo : {pronto_, vai_})
            if (mkfifo(fifo.c_str(), 0600) != 0) throw Exception("mkfifo falhou: " + fifo);
        leitura_ = open(pronto_.c_str(), O_RDWR | O_CLOEXEC);
        escrita_ = open(vai_.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~TSinais() {
        close(leitura_);
        close(escrita_);
    }
    TSinais(const TSinais&) = delete;
    TSinais& operator=(const TSinais&) = delete;

    // What the terminal is given: "pronto|vai".
    std::string Ambiente() const { return pronto_ + "|" + vai_; }
    // Waits for the terminal's word, while it runs, `prazo` at most (a hang).
    bool Pronto(const TTerminal& terminal, std::chrono::seconds prazo = std::chrono::seconds(120)) const {
        const auto limite = std::chrono::steady_clock::now() + prazo;
        pollfd p{leitura_, POLLIN, 0};
        char c;
        while (std::chrono::steady_clock::now() < limite && !terminal.Terminou())
            if (poll(&p, 1, 100) == 1) return read(leitura_, &c, 1) == 1;
        return false;
    }
    void Vai() const { (void)!write(escrita_, "v", 1); }

private:
    std::string pronto_, vai_;
    int leitura_ = -1, escrita_ = -1;
};

// The terminal's side: given "pronto|vai" (TSinais::Ambiente).
class TSinaisDoTerminal {
public:
    TSinaisDoTerminal(const std::string& pronto, const std::string& vai)
        : pronto_(open(pronto.c_str(), O_WRONLY | O_CLOEXEC)), vai_(open(vai.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TSinaisDoTerminal() {
        close(pronto_);
        close(vai_);
    }
    TSinaisDoTerminal(const TSinaisDoTerminal&) = delete;
    TSinaisDoTerminal& operator=(const TSinaisDoTerminal&) = delete;

    // Says it is ready and waits to be let go: whether it was.
    bool Espera() const {
        char c;
        return write(pronto_, "p", 1) == 1 && read(vai_, &c, 1) == 1;
    }

private:
    int pronto_, vai_;
};

// The cut of a save in progress: the terminal `calado` (on `maquina`, its
// connections through `repasse`) is let go (`sinais`) and stopped at the
// first answer the server sends it once `presa` holds (asked of the server,
// at each answer); then `soltaOutros` lets the other terminals go, and once
// each of `esperando` (a process and the start of its statement) is seen
// running on the server (asked on `sonda`), waiting for the terminal, and
// everything the server
// sent the terminal is acknowledged, the machine's link goes down and, for a
// switch-off (`desligado`), the terminal is killed. The instant of the cut;
// none, with a failure, when the terminal never got there.
inline std::optional<std::chrono::steady_clock::time_point> CortaNaGravacao(
    AparelhoNaRede& maquina, RepasseTcp& repasse, TTerminal& calado, const TSinais& sinais,
    TDbConnection& sonda, const std::function<bool()>& presa, const std::function<void()>& soltaOutros,
    const std::vector<std::pair<pid_t, std::string>>& esperando, bool desligado) {
    repasse.CalaQuando(presa);
    sinais.Vai();
    if (!EsperaQue([&] { return repasse.Cortou(); })) {
        ADD_FAILURE() << "o terminal não chegou ao ponto da gravação";
        return std::nullopt;
    }
    soltaOutros();
    for (const auto& [pid, comando] : esperando)
        EXPECT_TRUE(EsperaQue([&] { return Rodando(sonda, pid, comando); })) << comando;
    EXPECT_TRUE(EsperaQue([&] { return TudoConfirmadoPara(maquina.Endereco()); }));
    maquina.Cai();
    const auto corte = std::chrono::steady_clock::now();
    if (desligado) calado.Mata();
    return corte;
}

// The fixture of these tests, each run in a network namespace of its own
// (NoNamespaceProprio): skipped where a Firebird server of the test's own or
// network namespaces cannot be had.
class ComTerminalCalado : public PastaPrograma {
public:
    static long long Ms(std::chrono::steady_clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    }

protected:
    // The server's keepalive in the test's namespace (Keepalive): a silent
    // connection probed after 5 s, then 3 probes 10 s apart. A link that goes
    // down is given up 30 to 35 s later (the next probe within 5 s, then
    // three unanswered): longer than a save's lock wait (10 s; a try of the
    // NFC-e draw, 5 s) with room for a loaded machine, so the terminals that
    // wait are told what holds them before it is let go.
    static constexpr int Silencio = 5, Intervalo = 10, Sondas = 3;
    // What a loaded machine may add to a bound: never a wait.
    static constexpr auto Folga = std::chrono::seconds(20);
    // Until the server gives up a terminal whose link went down, at most.
    static constexpr auto Abandono = std::chrono::seconds(Silencio + Intervalo * Sondas);

    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        if (!NamespaceDeRedePossivel() || !AparelhoNaRede::Possivel())
            GTEST_SKIP() << "precisa de root e de namespaces de rede";
        PastaPrograma::SetUp();
    }
};

}  // namespace terminais
