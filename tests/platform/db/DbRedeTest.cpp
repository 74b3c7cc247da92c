// A terminal reaching the server terminal's database over the network: the
// connection is encrypted, the usual failures are explained without the
// password, and a connection that breaks is made again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "platform/db/DbEspera.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/PeerCalado.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/TempDatabase.h"

namespace {

// What connecting with `p` fails with: the whole message the user reads and
// the reason alone ("conectou" in both when it connects).
struct TFalha {
    std::string mensagem = "conectou";
    std::string motivo = "conectou";
};

TFalha FalhaAoConectar(TDbConnectionParams p) {
    TDbConnection c;
    c.Params = std::move(p);
    TFalha falha;
    try {
        c.Connect();
    } catch (const EDatabaseError& e) {
        falha = {e.what(), e.Reason};
    }
    return falha;
}

// The settings of a server at `endereco`:`porta` that cannot be reached,
// with a connection time of 1 s.
TDbConnectionParams Inalcancavel(const std::string& endereco, const std::string& porta) {
    TDbConnectionParams p;
    p.Server = endereco;
    p.Port = porta;
    p.Database = "/qualquer/VANTORA.FDB";
    p.ConnectTimeout = 1;
    return p;
}

}  // namespace

TEST(DbRede, EncryptedConnectionAndExplainedFailures) {
    if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
    ServidorFirebirdRede servidor;
    TempDatabase banco(servidor.Acesso());
    {
        auto c = banco.Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') as CRIPTO from rdb$database");
        q.Open();
        EXPECT_EQ(q.FieldByName("CRIPTO").AsString(), "TRUE");
    }

    TDbConnectionParams errada = banco.Params();
    errada.Password = "senha-errada-123";
    const std::string recusada = FalhaAoConectar(errada).mensagem;
    EXPECT_NE(recusada.find("Usuário ou senha recusados pelo servidor 127.0.0.2:"), std::string::npos) << recusada;
    EXPECT_EQ(recusada.find("senha-errada-123"), std::string::npos);

    RepasseTcp fechado(std::stoi(banco.Params().Port));
    fechado.RecusaNovas(true);  // accepts and closes at once
    TDbConnectionParams fechada = banco.Params();
    fechada.Server = "127.0.0.1";
    fechada.Port = std::to_string(fechado.Porta());
    const std::string cortada = FalhaAoConectar(fechada).mensagem;
    EXPECT_NE(cortada.find("O servidor 127.0.0.1:" + fechada.Port + " fechou a conexão assim que foi contatado"),
              std::string::npos)
        << cortada;

    TDbConnectionParams semServidor = banco.Params();
    semServidor.Port = "1";  // nothing listens there
    const std::string calado = FalhaAoConectar(semServidor).mensagem;
    EXPECT_NE(calado.find("O servidor 127.0.0.2:1 não respondeu"), std::string::npos) << calado;
    EXPECT_EQ(calado.find(servidor.Acesso().Senha), std::string::npos);
}

namespace {

// Threads of this process now.
int Threads() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("Threads:", 0) == 0) return std::stoi(linha.substr(8));
    return -1;
}

// Threads of this process once the client library has started its own,
// which it does at its first use and keeps for the process: an attempt
// refused on `endereco` starts them.
int ThreadsComAsDaBiblioteca(const std::string& endereco) {
    TDbConnection recusada;
    recusada.Params = Inalcancavel(endereco, "1");
    EXPECT_THROW(recusada.Connect(), EDatabaseError);
    return Threads();
}

// What the reason of a server that cannot be reached ends with.
const std::string Confira =
    " Verifique se o terminal servidor está ligado, se o Firebird está em execução nele e se SERVIDOR e PORTA em "
    "[CONEXAO] do rota.ini estão corretos.";

std::string Texto(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "sem erro";
}

// A connection to a database of the server, with the given connection time,
// that has read once: its statement is prepared and its work committed, so
// the next read is the first to meet what happened to the network since.
struct TConexaoEmUso {
    TConexaoEmUso(const TServidorBanco& acesso, int tempo) : banco(acesso) {
        c.Params = banco.Params();
        c.Params.ConnectTimeout = tempo;
        q.SetSQL("select count(*) from rdb$relations");
        q.Open();
        q.Close();
        t.CommitRetaining();
    }
    TempDatabase banco;
    TDbConnection c;
    TDbTransaction t{c};
    TDbQuery q{c, &t};
};

}  // namespace

// The attempt given up ends too, soon after (no thread nor socket left
// behind for the client library's own limit of minutes, which would also
// hold the program's exit).
TEST(DbRede, ServerThatNeverAnswersIsGivenUpAfterTheTimeOut) {
    PeerCalado calado("127.0.0.3");
    const int threads = ThreadsComAsDaBiblioteca("127.0.0.3");
    TDbConnection c;
    c.Params = Inalcancavel("127.0.0.3", std::to_string(calado.Porta()));
    c.Params.Password = "segredo-do-bar";
    try {
        c.Connect();
        FAIL() << "conectou";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Reason.rfind("O servidor 127.0.0.3:" + c.Params.Port + " não respondeu em 1 s.", 0), 0u)
            << e.Reason;
        EXPECT_EQ(std::string(e.what()).find("segredo-do-bar"), std::string::npos);
    }
    EXPECT_FALSE(c.Connected());
    for (int i = 0; i < 50 && Threads() > threads; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(Threads(), threads) << "a tentativa abandonada continua";
}

// One thread tries a server beyond a network that drops everything (the
// address's queue full, so its first packet goes unanswered) on the port of
// the real server, while another thread connects to the real server and
// writes rows, two per transaction, on a connection with the same time: the
// attempt is given up at its own deadline, and the other connection (the
// REST server's workers connect so) is never taken for part of it.
TEST(DbRede, AttemptGivenUpTouchesNoOtherThreadsConnection) {
    if (!TempDatabase::ServerListening()) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
    PeerCalado fora("127.64.0.1", 3050);
    fora.EnchaFila();
    TempDatabase banco(TempDatabase::TMode::Server);
    banco.ExecuteAll({"create table t (n integer)"});

    std::atomic<bool> desistiu{false};
    std::string motivo;
    std::chrono::steady_clock::duration levou{};
    std::thread a([&] {
        const auto inicio = std::chrono::steady_clock::now();
        TDbConnectionParams p = Inalcancavel("127.64.0.1", "3050");
        p.ConnectTimeout = 2;
        motivo = FalhaAoConectar(p).motivo;
        levou = std::chrono::steady_clock::now() - inicio;
        desistiu = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int transacoes = 0;
    int perdas = -1;
    const std::string erroB = Texto([&] {
        TDbConnection c;
        c.Params = banco.Params();
        c.Params.ConnectTimeout = 2;
        TDbTransaction t(c);
        TDbQuery insere(c, &t);
        insere.SetSQL("insert into t (n) values (:n)");
        auto inclui = [&](int n) {
            insere.ParamByName("n").SetInteger(n);
            insere.ExecSQL();
        };
        // On past the attempt's end, when a cut of its sockets would land,
        // mostly between the two rows of a transaction.
        const auto desistencia = std::chrono::seconds(1);
        auto ate = std::chrono::steady_clock::time_point::max();
        while (std::chrono::steady_clock::now() < ate) {
            inclui(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            inclui(2);
            t.Commit();
            ++transacoes;
            if (desistiu && ate == std::chrono::steady_clock::time_point::max())
                ate = std::chrono::steady_clock::now() + desistencia;
        }
        perdas = c.Losses();
    });
    a.join();
    EXPECT_EQ(erroB, "sem erro");
    EXPECT_EQ(perdas, 0);
    EXPECT_EQ(banco.Value("select count(*) from t"), std::to_string(2 * transacoes));
    EXPECT_EQ(motivo.rfind("O servidor 127.64.0.1:3050 não respondeu em 2 s.", 0), 0u) << motivo;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(levou).count();
    std::cout << "a tentativa desistiu em " << ms << " ms; " << transacoes << " transações ao lado\n";
    EXPECT_GE(levou, std::chrono::seconds(2));
    // A server that answered would be heard out 10 s more: well below that,
    // with room for a loaded machine's timers.
    EXPECT_LT(levou, std::chrono::seconds(2 + 4));
}

// A machine too busy to wake the waiting thread at its deadline hears the
// client library's own time-out first, which the library words as a refusal
// of the server: it is still told as the server not answering.
TEST(DbRede, ServerThatNeverAnswersIsToldSoWhenTheLibraryGivesUpFirst) {
    PeerCalado calado("127.0.0.3");
    // Runs the calls of this thread late (the attempt's own thread on time).
    class TAtrasada : public TDbEspera {
    public:
        void Executa(const TChamada& chamada) override {
            if (std::this_thread::get_id() == atrasada_) std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            chamada();
        }

    private:
        std::thread::id atrasada_ = std::this_thread::get_id();
    } atrasada;
    TDbEspera* antes = TDbEspera::Instalada();
    TDbEspera::Instala(&atrasada);
    const std::string porta = std::to_string(calado.Porta());
    const std::string motivo = FalhaAoConectar(Inalcancavel("127.0.0.3", porta)).motivo;
    TDbEspera::Instala(antes);
    EXPECT_EQ(motivo.rfind("O servidor 127.0.0.3:" + porta + " não respondeu em 1 s.", 0), 0u) << motivo;
}

// The server terminal's Firebird stops and starts again under a connection
// in use: what was read stays, what was written but not committed is undone
// and refused until rolled back (so no later statement commits half of it),
// a unit that only read carries on by itself, and every message is ours.
TEST(DbRede, BrokenConnectionIsMadeAgainAndUnfinishedWorkIsUndone) {
    if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
    ServidorFirebirdRede servidor("127.0.0.3");
    TempDatabase banco(servidor.Acesso());
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("create table t (n integer)");
    q.ExecSQL();
    t.Commit();
    TDbQuery conta(*c, &t);
    conta.SetSQL("select count(*), coalesce(sum(n), 0) from t");
    auto soma = [&] {
        conta.Close();
        conta.Open();
        return conta.Fields(0).AsString() + "|" + conta.Fields(1).AsString();
    };
    TDbQuery insere(*c, &t);
    insere.SetSQL("insert into t (n) values (:n)");
    auto inclui = [&](int n) {
        insere.ParamByName("n").SetInteger(n);
        insere.ExecSQL();
    };
    const std::string perdida = "Conexão com o banco de dados perdida; tentando novamente…";

    // A unit with a write in it when the server goes and comes back.
    inclui(1);
    EXPECT_EQ(soma(), "1|1");
    servidor.Parar();
    servidor.Iniciar();
    EXPECT_EQ(Texto([&] { inclui(2); }), perdida);
    EXPECT_TRUE(conta.Active()) << "the rows read stay";
    EXPECT_EQ(conta.Fields(0).AsString(), "1");
    EXPECT_EQ(Texto([&] { inclui(3); }), perdida) << "refused until rolled back";
    EXPECT_EQ(Texto([&] { t.CommitRetaining(); }), perdida);
    t.RollbackRetaining();
    inclui(4);
    t.CommitRetaining();
    EXPECT_EQ(soma(), "1|4") << "the undone insert is not there, nothing is doubled";
    EXPECT_EQ(c->Losses(), 1);

    // A unit that only read: the next statement connects again by itself; a
    // statement the connection keeps is prepared again on the new one.
    const std::string dobro = "select cast(? as integer) * 2 from rdb$database";
    auto executaMantida = [&] {
        TDbStatement& s = c->KeptStatement(t, dobro);
        s.Execute(t, {TDbValue(21)});
        std::vector<TDbValue> linha;
        while (s.Fetch(linha)) {
        }
        return linha.at(0).AsInt64();
    };
    EXPECT_EQ(executaMantida(), 42);
    t.CommitRetaining();
    servidor.Parar();
    servidor.Iniciar();
    EXPECT_EQ(soma(), "1|4");
    EXPECT_EQ(c->Losses(), 2);
    EXPECT_EQ(executaMantida(), 42);

    // While the server is down every try says the same, in Portuguese, with
    // the reason connecting again fails (never the connection string), and
    // counts as one break.
    servidor.Parar();
    const std::string fora = Texto([&] { soma(); });
    EXPECT_EQ(fora.rfind(perdida + "\nO servidor 127.0.0.3:", 0), 0u) << fora;
    EXPECT_EQ(fora.find(":/"), std::string::npos) << fora;
    EXPECT_EQ(Texto([&] { soma(); }), fora);
    EXPECT_TRUE(c->Lost());
    EXPECT_EQ(c->Losses(), 3);
    servidor.Iniciar();
    inclui(5);
    t.CommitRetaining();
    EXPECT_EQ(soma(), "2|9");
    EXPECT_FALSE(c->Lost());
}


// The network is cut (the link goes down) under an open connection: the
// next statement fails as a lost connection within the connection time plus
// a few seconds, instead of waiting as long as the socket lives. It runs in
// a copy of this program inside a network namespace of its own, so the cut
// touches nothing else of the machine.
TEST(DbRede, NetworkCutBreaksTheConnectionWithinItsTime) {
    if (!ServidorFirebirdRede::Disponivel() || geteuid() != 0)
        GTEST_SKIP() << "precisa de root e do servidor Firebird";
    if (!NamespaceDeRedePossivel()) GTEST_SKIP() << "este sistema não permite um namespace de rede próprio";
    if (!NoNamespaceProprio("DbRede.NetworkCutBreaksTheConnectionWithinItsTime")) return;
    ASSERT_EQ(std::system("ip addr add 10.77.0.1/32 dev lo"), 0);
    // Two cuts: the only link of the namespace goes down (what is sent is
    // dropped), or the server's address goes out of reach (what is sent
    // goes out and nowhere, the system meeting "unreachable" on the way).
    const struct {
        const char* caso;
        const char* endereco;
        const char* corta;
        const char* religa;
    } cortes[] = {
        {"link down", "127.0.0.2", "ip link set lo down", "ip link set lo up"},
        {"address gone", "10.77.0.1", "ip addr del 10.77.0.1/32 dev lo && ip route add 10.77.0.0/24 dev lo",
         "ip route del 10.77.0.0/24 dev lo && ip addr add 10.77.0.1/32 dev lo"},
    };
    for (const auto& corte : cortes) {
        ServidorFirebirdRede servidor(corte.endereco);
        TConexaoEmUso uso(servidor.Acesso(), 2);
        TDbConnection& c = uso.c;
        TDbQuery& q = uso.q;
        ASSERT_EQ(std::system(corte.corta), 0) << corte.caso;
        const auto inicio = std::chrono::steady_clock::now();
        const std::string texto = Texto([&] { q.Open(); });
        const auto passou = std::chrono::steady_clock::now() - inicio;
        EXPECT_EQ(texto, "Conexão com o banco de dados perdida; tentando novamente…\nO servidor " +
                             std::string(corte.endereco) + ":" + c.Params.Port + " não respondeu em 2 s." + Confira)
            << corte.caso;
        EXPECT_EQ(std::system(corte.religa), 0) << corte.caso;
        // Without the deadline the socket would wait out the system's
        // retries (about 15 minutes); the system notices it at the deadline,
        // and no second attempt waits as long again. The bound leaves room
        // for a loaded machine's timers.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(passou).count();
        std::cout << corte.caso << ": o corte foi notado em " << ms << " ms\n";
        EXPECT_LT(passou, std::chrono::seconds(2 + 20)) << corte.caso;
    }
}

// The server terminal's Firebird goes and something on its port takes
// connections and never answers (a hung server, a firewall swallowing the
// packets): the statement that finds the connection broken gives up
// connecting again within the connection time, saying why.
TEST(DbRede, ServerThatStopsAnsweringIsGivenUpWithinTheTimeWithTheReason) {
    if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
    ServidorFirebirdRede servidor("127.0.0.3");
    TConexaoEmUso uso(servidor.Acesso(), 1);
    TDbConnection& c = uso.c;
    TDbQuery& q = uso.q;
    servidor.Parar();
    PeerCalado calado("127.0.0.3", std::stoi(c.Params.Port));
    const auto inicio = std::chrono::steady_clock::now();
    const std::string texto = Texto([&] { q.Open(); });
    const auto passou = std::chrono::steady_clock::now() - inicio;
    EXPECT_EQ(texto.rfind("Conexão com o banco de dados perdida; tentando novamente…\nO servidor 127.0.0.3:" +
                              c.Params.Port + " não respondeu em 1 s.",
                          0),
              0u)
        << texto;
    std::cout << "desistiu em " << std::chrono::duration_cast<std::chrono::milliseconds>(passou).count() << " ms\n";
    EXPECT_LT(passou, std::chrono::seconds(1 + 10)) << "o tempo de conexão, com folga para uma máquina carregada";
}

namespace {

// Sockets of this network namespace still connecting (the system's list).
int SocketsConectando() {
    int n = 0;
    for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(tabela);
        std::string linha, sl, local, remoto, estado;
        std::getline(in, linha);
        while (in >> sl >> local >> remoto >> estado) {
            if (estado == "02") ++n;  // SYN-SENT
            std::getline(in, linha);
        }
    }
    return n;
}

}  // namespace

// The network drops every packet beyond the terminal (a cable pulled further
// on, a router gone): a connect() there waits out the system's retries, two
// minutes, and the client library's own time limit does not bound it. Each
// attempt is told at its deadline and leaves neither a thread nor a socket
// behind it, however many are made (a terminal retrying through a long cut).
TEST(DbRede, AttemptsBeyondANetworkThatDropsEverythingLeaveNothingBehind) {
    if (!NamespaceDeRedePossivel()) GTEST_SKIP() << "precisa de root e de um namespace de rede próprio";
    if (!NoNamespaceProprio("DbRede.AttemptsBeyondANetworkThatDropsEverythingLeaveNothingBehind")) return;
    // Addresses routed out of the namespace's only link, where nothing answers.
    ASSERT_EQ(std::system("ip route add 10.77.0.0/24 dev lo"), 0);
    const int threads = ThreadsComAsDaBiblioteca("127.0.0.1");
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        SCOPED_TRACE("tentativa " + std::to_string(tentativa));
        const auto inicio = std::chrono::steady_clock::now();
        const std::string motivo = FalhaAoConectar(Inalcancavel("10.77.0.2", "3050")).motivo;
        const auto dito = std::chrono::steady_clock::now() - inicio;
        EXPECT_EQ(motivo.rfind("O servidor 10.77.0.2:3050 não respondeu em 1 s.", 0), 0u) << motivo;
        EXPECT_LT(dito, std::chrono::seconds(1 + 2));
        EXPECT_EQ(SocketsConectando(), 0) << "o socket da tentativa ficou esperando";
        // The thread's own end follows its last word at once.
        while (Threads() > threads && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(1 + 2))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_LE(Threads(), threads) << "a thread da tentativa continua";
    }
}

// The server restarts with a new SYSDBA password (scripts/start-firebird
// senha) under a connection in use: every try after says the connection was
// lost because the password is refused, also when the server holds the
// refusal past the connection time (Firebird does so with every few refused
// logins of an address): a server that answered is heard out, never told as
// one that did not answer.
TEST(DbRede, PasswordChangedByARestartIsToldAsRefusedAtEveryTry) {
    if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
    ServidorFirebirdRede servidor("127.0.0.3");
    TConexaoEmUso uso(servidor.Acesso(), 2);
    servidor.TrocarSenha("Outra-Senha-2025");
    const std::string perdida = "Conexão com o banco de dados perdida; tentando novamente…";
    const std::string recusada = perdida + "\nUsuário ou senha recusados pelo servidor 127.0.0.3:" + uso.c.Params.Port + ".";
    bool segurada = false;
    for (int tentativa = 1; tentativa <= 6; ++tentativa) {
        const auto inicio = std::chrono::steady_clock::now();
        const std::string texto = Texto([&] {
            uso.q.Close();
            uso.q.Open();
        });
        segurada = segurada || std::chrono::steady_clock::now() - inicio > std::chrono::seconds(2);
        EXPECT_EQ(texto.rfind(recusada, 0), 0u) << "tentativa " << tentativa << ": " << texto;
    }
    EXPECT_TRUE(segurada) << "o servidor não segurou nenhuma recusa: o caso não foi visto";
}

// The server ends the connection (an administrator deletes its attachment,
// as a monitoring tool or a supervisor may) while a read's cursor is open.
// Reading again, whose cursor the engine closed with the attachment though
// the client library still takes it as open, meets the loss: a unit that
// only read goes on by itself on a new connection; one that wrote is told
// the connection was lost, as is its commit, and serves again once undone.
TEST(DbRede, ConnectionEndedByTheServerIsALostConnection) {
    if (!TempDatabase::ServerListening()) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
    TempDatabase banco(TempDatabase::TMode::Server);
    banco.ExecuteAll({"create table t (n integer)"});
    const std::string perdida = "Conexão com o banco de dados perdida; tentando novamente…";
    const struct {
        const char* caso;
        bool escreveu;
        std::function<void(TDbQuery&, TDbTransaction&)> acao;
        std::string erro;
    } casos[] = {
        {"leitura de novo numa unidade que só leu", false, [](TDbQuery& q, TDbTransaction&) {
             q.Close();
             q.Open();
         }, "sem erro"},
        {"leitura de novo numa unidade que gravou", true, [](TDbQuery& q, TDbTransaction&) {
             q.Close();
             q.Open();
         }, perdida},
        {"confirmação de uma unidade que gravou", true, [](TDbQuery&, TDbTransaction& t) { t.CommitRetaining(); },
         perdida},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        auto c = banco.Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("select current_connection from rdb$database union all select n from t");
        q.Open();
        const std::string anexacao = q.Fields(0).AsString();
        if (caso.escreveu) {
            TDbQuery w(*c, &t);
            w.SetSQL("insert into t (n) values (1)");
            w.ExecSQL();
        }
        banco.ExecuteAll({"delete from mon$attachments where mon$attachment_id = " + anexacao});
        EXPECT_EQ(Texto([&] { caso.acao(q, t); }), caso.erro);
        EXPECT_EQ(c->Losses(), 1);
        EXPECT_EQ(Texto([&] {
                      t.RollbackRetaining();
                      q.Close();
                      q.Open();
                  }),
                  "sem erro");
        EXPECT_NE(q.Fields(0).AsString(), anexacao) << "a new connection";
        EXPECT_EQ(banco.Value("select count(*) from t"), "0") << "nothing of the unit is kept";
    }
}

// A read-only snapshot whose connection the server ended: its first read is
// made again on a new connection, a later one is not (it would read another
// moment than the rows read before) and is told the connection was lost.
TEST(DbRede, SnapshotThatReadIsNotReadAgainOnANewConnection) {
    if (!TempDatabase::ServerListening()) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
    TempDatabase banco(TempDatabase::TMode::Server);
    auto c = banco.Connect();
    TDbTransaction t(*c);
    t.ReadOnlySnapshot = true;
    TDbQuery q(*c, &t);
    q.SetSQL("select current_connection from rdb$database");
    for (const bool jaLeu : {true, false}) {
        SCOPED_TRACE(jaLeu ? "uma leitura depois da primeira" : "a primeira leitura");
        q.Open();
        const std::string anexacao = q.Fields(0).AsString();
        q.Close();
        if (!jaLeu) t.Commit();
        banco.ExecuteAll({"delete from mon$attachments where mon$attachment_id = " + anexacao});
        EXPECT_EQ(Texto([&] { q.Open(); }),
                  jaLeu ? "Conexão com o banco de dados perdida; tentando novamente…" : "sem erro");
        q.Close();
        t.Rollback();
    }
}
