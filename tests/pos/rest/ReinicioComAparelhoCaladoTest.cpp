// The server terminal's program stopped (closed, or killed) while a phone's
// Wi-Fi is silent with its order's reply unacknowledged: the order is
// stored, and the program, gone, can no longer tell whether the phone got the
// reply. The reply is still on its way: the system goes on retransmitting
// what a closed socket had left to send. The phone's link comes back while
// its app still waits its minute and the app shows OK; the table orders the
// same round again, byte for byte, from the program started anew. That is a
// second round and must be stored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/IniFile.h"
#include "fiscal/base/FiscBase64.h"
#include "platform/PasswordHash.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/core/udm.h"
#include "pos/rest/uServerComandas.h"
#include "tests/support/AparelhoNaRede.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ClienteTcp.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/FormularioDoApp.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/pos/ComRepasse.h"
#include "tests/support/pos/CommitsSegurados.h"
#include "tests/support/pos/PosFixtures.h"

namespace reinicio_com_aparelho_calado {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr auto MinutoDoApp = std::chrono::duration_cast<std::chrono::milliseconds>(TServerComandas::TempoDoAppPadrao);
constexpr const char* Ok = R"({"resposta":"OK"})";
constexpr int Mesa = 301;
constexpr int Garcom = 31;
constexpr const char* Usuario = "garcons-reinicio";
constexpr const char* Senha = "Par-do-Reinicio-8";

// A round of three drinks for the tab, as the app posts it.
std::string Pedido() {
    std::string script;
    for (const int produto : {10, 11, 10})
        script += "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (" + std::to_string(Mesa) +
                  ", " + std::to_string(Garcom) + ", " + std::to_string(produto) + ", 1, '');";
    const std::string corpo = "sql=" + FormularioDoApp(script);
    return "POST /eventos/confpedido HTTP/1.1\r\nHost: pdv\r\nAuthorization: Basic " +
           CodificarBase64(std::string(Usuario) + ":" + Senha) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(corpo.size()) +
           "\r\n\r\n" + corpo;
}

// The bytes this machine's sockets to `endereco` hold unacknowledged (ss's Send-Q).
long BytesSemConfirmacao(const std::string& endereco) {
    const std::string saida = SaidaComando("ss -Htn dst " + Aspas(endereco) + " 2>/dev/null");
    long total = 0;
    size_t inicio = 0;
    while (inicio < saida.size()) {
        const size_t fim = saida.find('\n', inicio);
        const std::string linha = saida.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        inicio = fim == std::string::npos ? saida.size() : fim + 1;
        char estado[32] = "";
        long recvq = 0, sendq = 0;
        if (std::sscanf(linha.c_str(), "%31s %ld %ld", estado, &recvq, &sendq) == 3) total += sendq;
    }
    return total;
}

// The server's database with the suite's records, the REST server started
// on it, and the phone's means.
class ServidorDoAparelho : public CommitsSegurados {
public:
    static void GravaCadastros() {
        GravaTodos({"update configuracao set tabletpf = 'S', senhamaster = '" + PasswordHash::Hash("1234", 1000) + "'", "insert into grupos (codigo, nome) values (1, 'Bebidas')",
                    "insert into produtos (codigo, nome, venda, grupo) values (10, 'Cerveja', 12.50, 1)",
                    "insert into produtos (codigo, nome, venda, grupo) values (11, 'Água', 3, 1)",
                    "insert into clientes (codigo, nome, tipo) values (" + std::to_string(Mesa) + ", 'Mesa', 1)",
                    "insert into garcon (codigo, nome) values (" + std::to_string(Garcom) + ", 'Garçom')"});
        CriaEsperaDosCommits();
    }

protected:
    void SetUp() override {
        BancoReal::SetUp();
        EscreveRota(LeRota() + "[RDW]\r\nUsuario=" + Usuario + "\r\nSenha=" + Senha + "\r\n");
        dm_ = std::make_unique<TDM>(pasta_);
        Inicia();
        Grava("delete from pedidotemp");
    }
    void TearDown() override {
        servidor_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }
    void Inicia() {
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
    }

    static int Linhas() {
        return std::stoi(Consulta("select count(*) from pedidotemp where cliente = " + std::to_string(Mesa)));
    }

    // The phone sends the round on a new connection, its Wi-Fi goes silent
    // 150 ms later, and the commit goes on into the silent link: returns
    // once the round is stored and its reply waits in this machine's buffer.
    // To the server on `porta` (0: servidor_).
    std::unique_ptr<ClienteTcp> PedidoComOWifiCalado(AparelhoNaRede& aparelho, Relogio::time_point& enviado,
                                                     int porta = 0) {
        ArmaCommits();
        auto conexao =
            std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelho.Conecta(porta ? porta : servidor_->Port())});
        EXPECT_TRUE(conexao->Envia(Pedido()));
        enviado = Relogio::now();
        EXPECT_TRUE(EsperaQue([] { return CommitsEsperando() == 1; })) << "o commit do pedido espera";
        std::this_thread::sleep_until(enviado + 150ms);
        aparelho.Cai();
        SoltaCommits();
        EXPECT_TRUE(EsperaQue([] { return Linhas() == 3; })) << "gravado com o Wi-Fi calado";
        EXPECT_TRUE(EsperaQue([&] { return BytesSemConfirmacao(aparelho.Endereco()) > 0; }))
            << "a resposta escrita no enlace calado";
        return conexao;
    }

    // The phone's link back 5 s after its send: what its app reads on `conexao` within its minute.
    static std::string OAppLe(AparelhoNaRede& aparelho, ClienteTcp& conexao, Relogio::time_point enviado) {
        std::this_thread::sleep_until(enviado + 5s);
        aparelho.Volta();
        const std::string lida = ClienteTcp::Corpo(conexao.Resposta(MinutoDoApp - 5s));
        std::printf("o app leu \"%s\" aos %.2f s\n", lida.c_str(),
                    std::chrono::duration<double>(Relogio::now() - enviado).count());
        return lida;
    }

    // The same round ordered again from the phone: stored again (6 lines) as it must be after an OK.
    void SegundaRodadaGravada(AparelhoNaRede& aparelho) {
        const size_t log = TamanhoArquivo(ArquivoFalhas());
        ClienteTcp segunda(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
        ASSERT_TRUE(segunda.Envia(Pedido()));
        EXPECT_EQ(ClienteTcp::Corpo(segunda.Resposta()), Ok);
        EXPECT_EQ(Linhas(), 6) << "o app mostrou OK: a mesma rodada pedida de novo é outra rodada e deve ser "
                                  "gravada; pdv.log: "
                               << AcrescidoDesde(ArquivoFalhas(), log);
    }

    // What the app read within its minute (`lida`) tells what the same round
    // sent again from the phone is: after an OK a second round, stored (6
    // lines); with no reply the app's resend, answered OK and stored once (3).
    void MesmaRodadaDeNovo(AparelhoNaRede& aparelho, const std::string& lida) {
        if (lida == Ok) return SegundaRodadaGravada(aparelho);
        EXPECT_EQ(lida, "") << "o app leu outra coisa";
        ClienteTcp reenvio(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
        ASSERT_TRUE(reenvio.Envia(Pedido()));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), Ok);
        EXPECT_EQ(Linhas(), 3) << "sem resposta, o app reenvia: gravado uma vez";
    }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TServerComandas> servidor_;
};

class ReinicioComAparelhoCalado : public ServidorDoAparelho {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaCadastros();
    }
};

// The phone sends its round; its Wi-Fi goes silent 150 ms later, and the
// commit goes on into the silent link (the reply's bytes wait in this
// machine's buffer). The program is closed and started again, the phone
// still silent: the program told the reply not received. Its link comes back
// 5 s after the send, and the app waits the rest of its minute. Had the
// system's retransmission brought it the reply, the same round ordered again
// (on a new connection: the old one was ended by the program) would be a
// second round to store (6 lines); with no reply it is the app's resend,
// stored once (3).
TEST_F(ReinicioComAparelhoCalado, OkEntregueDepoisDoReinicioFazDaMesmaRodadaOutra) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede aparelho(0);
    Relogio::time_point enviado;
    auto primeiro = PedidoComOWifiCalado(aparelho, enviado);
    ASSERT_FALSE(HasFailure());

    // The program closed and opened again; the phone is still silent.
    servidor_.reset();
    Inicia();
    std::printf("depois do reinício, %ld bytes ainda a caminho do aparelho\n", BytesSemConfirmacao(aparelho.Endereco()));

    MesmaRodadaDeNovo(aparelho, OAppLe(aparelho, *primeiro, enviado));
}

// Two phones with the same login (a small bar's waiters often share one)
// order the same round for the same tab a moment apart; the first one's
// Wi-Fi goes silent during its commit. The second is answered at once from
// the first one's record, nothing stored (the first one's connection is
// silent, so its reply is judged not received). The first phone's link comes
// back within its app's minute: had the system retransmitted its reply, its
// app would show OK too, and two phones that showed OK need two rounds
// stored; the first phone must not be shown an OK the server counted as not
// received.
TEST_F(ReinicioComAparelhoCalado, DoisAparelhosComOMesmoPedidoEOCaladoLeOOkDepois) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede calado(2), outro(3);
    Relogio::time_point enviado;
    auto primeiro = PedidoComOWifiCalado(calado, enviado);
    ASSERT_FALSE(HasFailure());
    ClienteTcp segundo(ClienteTcp::TConectado{outro.Conecta(servidor_->Port())});
    ASSERT_TRUE(segundo.Envia(Pedido()));
    const std::string doSegundo = ClienteTcp::Corpo(segundo.Resposta(MinutoDoApp));
    std::printf("o outro aparelho leu \"%s\" aos %.2f s\n", doSegundo.c_str(),
                std::chrono::duration<double>(Relogio::now() - enviado).count());
    ASSERT_EQ(doSegundo, Ok);
    const std::string doCalado = OAppLe(calado, *primeiro, enviado);
    EXPECT_EQ(Linhas(), doCalado == Ok ? 6 : 3) << "o aparelho calado leu \"" << doCalado << "\"";
}

// The app's time-out runs from its send; the server's judgement of the
// reply from the request's whole arrival. A request whose upload stalls a
// moment (a Wi-Fi hiccup while posting) arrives whole later than it was sent,
// and the server then judges its reply past the app's time-out. Here, with
// the app waiting 2 s (TempoDoApp=2, as set): the phone sends the head and
// half the body, the rest 1.5 s later; its Wi-Fi goes silent during the
// commit; its app gives up at 2 s from the send, leaving the connection open
// (an HTTP client's time-out that does not close its socket), and the link
// comes back. The phone's system acknowledges the retransmitted reply that
// its app no longer reads, within the server's 2 s from the arrival. The app
// sends the same bytes again, its resend: it must be stored once.
TEST_F(ReinicioComAparelhoCalado, EnvioLentoEsticaOJulgamentoAlemDoTempoDoApp) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    constexpr auto TempoDoApp = 2s;
    servidor_.reset();
    // Into the [RDW] the server reads (the first of that name in the file).
    TIniFile(Rota()).WriteInteger("RDW", "TempoDoApp", 2);
    Inicia();
    AparelhoNaRede aparelho(5);
    const std::string pedido = Pedido();
    const size_t corte = pedido.find("\r\n\r\n") + 4 + (pedido.size() - pedido.find("\r\n\r\n") - 4) / 2;
    ArmaCommits();
    ClienteTcp primeiro(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    const auto enviado = Relogio::now();
    ASSERT_TRUE(primeiro.Envia(pedido.substr(0, corte)));
    std::this_thread::sleep_until(enviado + 1500ms);
    ASSERT_TRUE(primeiro.Envia(pedido.substr(corte)));
    const auto chegou = Relogio::now();
    ASSERT_TRUE(EsperaQue([] { return CommitsEsperando() == 1; })) << "o commit do pedido espera";
    std::this_thread::sleep_until(chegou + 150ms);
    aparelho.Cai();
    SoltaCommits();
    ASSERT_TRUE(EsperaQue([] { return Linhas() == 3; })) << "gravado com o Wi-Fi calado";
    // The app gives up at its time-out from the send; the link comes back after it.
    std::this_thread::sleep_until(enviado + TempoDoApp + 100ms);
    aparelho.Volta();
    ASSERT_TRUE(EsperaQue([&] { return BytesSemConfirmacao(aparelho.Endereco()) == 0; }))
        << "o sistema do aparelho confirma a resposta retransmitida";
    std::printf("resposta confirmada pelo sistema do aparelho aos %.2f s do envio (o app desistiu aos 2 s)\n",
                std::chrono::duration<double>(Relogio::now() - enviado).count());
    ClienteTcp reenvio(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    ASSERT_TRUE(reenvio.Envia(pedido));
    EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), Ok);
    EXPECT_EQ(Linhas(), 3) << "o app desistiu antes da resposta: o mesmo pedido é o reenvio, gravado uma vez";
}

// A supervisor's script as the app posts it (a form field "sql", the
// password "1234"): the body of the reply.
std::string Script(int porta, const std::string& script) {
    const std::string corpo = "sql=" + FormularioDoApp(script) + "&senha=1234";
    ClienteTcp c(porta);
    c.Envia("POST /ExecutarScript HTTP/1.1\r\nHost: pdv\r\nAuthorization: Basic " +
            CodificarBase64(std::string(Usuario) + ":" + Senha) +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(corpo.size()) +
            "\r\n\r\n" + corpo);
    return ClienteTcp::Corpo(c.Resposta(MinutoDoApp));
}

// The record of a supervisor's script keeps the script that ran, byte for
// byte: a long one (a comment of 1 MB), one with a byte that is no UTF-8 in
// a comment, one with a NUL byte. Whatever ran is in gravacoes_app.SCRIPT
// whole; what did not run left nothing.
TEST_F(ReinicioComAparelhoCalado, ScriptDoSupervisorGuardadoComoRodou) {
    const std::string insere = "INSERT INTO prefechamento (cliente, garcon) VALUES (" + std::to_string(Mesa) + ", " +
                               std::to_string(Garcom) + ");";
    const struct {
        const char* nome;
        std::string script;
    } casos[] = {{"1 MB", insere + " /* " + std::string(1024 * 1024, 'x') + " */"},
                 {"byte que não é UTF-8", insere + " /* a\xff\xfe b */"},
                 {"byte nulo", insere + " /* a" + std::string(1, '\0') + "b */ DELETE FROM prefechamento;"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Grava("delete from prefechamento");
        const std::string antes = Consulta("select count(*) from gravacoes_app");
        const std::string resposta = Script(servidor_->Port(), caso.script);
        const std::string rodou = Consulta("select count(*) from prefechamento");
        const std::string gravacoes = Consulta("select count(*) from gravacoes_app");
        std::printf("%s: resposta %s; prefechamento %s; gravacoes_app %s -> %s\n", caso.nome, resposta.c_str(),
                    rodou.c_str(), antes.c_str(), gravacoes.c_str());
        if (rodou == "0") {
            EXPECT_EQ(gravacoes, antes) << "nada rodou, nada registrado";
            continue;
        }
        EXPECT_NE(resposta.find("\"OK\""), std::string::npos) << resposta;
        EXPECT_EQ(std::stoi(gravacoes), std::stoi(antes) + 1);
        EXPECT_EQ(Consulta("select octet_length(script) from gravacoes_app order by codigo desc rows 1"),
                  std::to_string(caso.script.size()));
    }
}

// The same through a relay to the Firebird server of 127.0.0.1, which the
// test takes out of reach for the program.
class ReciboComBancoForaDoAlcance : public ComRepasse<ServidorDoAparelho> {
protected:
    // The phone's round stored into its silent link; the database then goes
    // out of reach for the program (the next answer it sends is lost with
    // its connection, and no new connection reaches it); the phone's link
    // comes back and its app shows OK: returns once the program told it could
    // not write the acknowledgement.
    void OkLidoComOBancoForaDoAlcance(AparelhoNaRede& aparelho) {
        Relogio::time_point enviado;
        auto primeiro = PedidoComOWifiCalado(aparelho, enviado);
        ASSERT_FALSE(HasFailure());
        repasse_->RecusaNovas(true);
        repasse_->CortaQuando([] { return true; });
        const size_t log = TamanhoArquivo(ArquivoFalhas());
        ASSERT_EQ(OAppLe(aparelho, *primeiro, enviado), Ok);
        ASSERT_TRUE(EsperaQue([&] {
            return AcrescidoDesde(ArquivoFalhas(), log).find("recebeu a resposta de 1 gravação") != std::string::npos;
        })) << "o programa diz que não gravou a confirmação";
    }
};

// The phone's link comes back and its app shows OK while the database is out
// of reach for the program (the Firebird server restarting, the cable of
// the server terminal's switch): the acknowledgement cannot be written, and
// is kept in memory and in the program's journal. The program is closed
// before the database is back (its stop tries for 5 s), and opened again
// once it is. The table orders the same round again: it must be stored; the
// acknowledgement is written and the journal gone.
TEST_F(ReciboComBancoForaDoAlcance, OkLidoSemBancoEProgramaReiniciadoFazDaMesmaRodadaOutra) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede aparelho(1);
    OkLidoComOBancoForaDoAlcance(aparelho);
    ASSERT_FALSE(HasFatalFailure());

    servidor_.reset();
    const std::string diario = pasta_ + "recibos-do-app.pendentes";
    EXPECT_TRUE(std::filesystem::exists(diario)) << "a confirmação guardada no diário do programa";
    repasse_->CortaQuando({});
    repasse_->RecusaNovas(false);
    Inicia();
    SegundaRodadaGravada(aparelho);
    EXPECT_TRUE(EsperaQue([&] { return !std::filesystem::exists(diario); })) << "gravada no banco, o diário apagado";
}

// The same acknowledgement kept while the database is out of reach, the
// program left running: once the database is back it is written, and the
// same round ordered again is stored.
TEST_F(ReciboComBancoForaDoAlcance, OkLidoSemBancoEBancoDeVoltaFazDaMesmaRodadaOutra) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede aparelho(1);
    constexpr const char* Recebidas = "select count(*) from respostas_app where recebida = 'S'";
    const std::string antes = Agora(Recebidas);
    OkLidoComOBancoForaDoAlcance(aparelho);
    ASSERT_FALSE(HasFatalFailure());
    repasse_->CortaQuando({});
    repasse_->RecusaNovas(false);
    ASSERT_TRUE(EsperaQue([&] { return std::stoi(Agora(Recebidas)) == std::stoi(antes) + 1; }))
        << "a confirmação gravada quando o banco volta";
    SegundaRodadaGravada(aparelho);
}

// A resend after the program was started again, while the database's
// network blips once: the first connection the program makes to it is
// closed as soon as made (RecusaProximas(1)), the next ones pass. The look-up
// of the resend's record is the request's first query, on that connection.
// The phone whose Wi-Fi went silent during its commit rejoined with another
// address and resends: the look-up failed, it is told to send again in a
// moment, nothing done; its next resend is answered from the record. Never
// stored twice.
TEST_F(ReciboComBancoForaDoAlcance, ReenvioComOBancoPiscandoNaConsultaNaoGravaDuasVezes) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede calado(6), depois(7);
    Relogio::time_point enviado;
    auto primeiro = PedidoComOWifiCalado(calado, enviado);
    ASSERT_FALSE(HasFailure());
    servidor_.reset();
    Inicia();
    repasse_->RecusaProximas(1);
    ClienteTcp reenvio(ClienteTcp::TConectado{depois.Conecta(servidor_->Port())});
    ASSERT_TRUE(reenvio.Envia(Pedido()));
    const std::string resposta = ClienteTcp::Corpo(reenvio.Resposta(MinutoDoApp));
    std::printf("o reenvio leu \"%s\"\n", resposta.c_str());
    EXPECT_EQ(Linhas(), 3) << "o reenvio gravou de novo";
    EXPECT_NE(resposta.find("Envie de novo em instantes"), std::string::npos) << resposta;
    ASSERT_TRUE(reenvio.Envia(Pedido()));
    EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta(MinutoDoApp)), Ok);
    EXPECT_EQ(Linhas(), 3) << "o reenvio seguinte, respondido pelo registro";
}

// The answer that draws the code of an order's record is lost with its
// connection, and the connection made again at once is refused (the
// database's network blips just then); the next one passes: the order is
// refused or stored, never stored without the record of its reply (its
// resend would be stored again after a restart). The same order sent again
// is stored.
TEST_F(ReciboComBancoForaDoAlcance, CodigoDoRegistroPerdidoNuncaGravaSemAResposta) {
    const std::string antes = Agora("select gen_id(gen_gravacoes_app, 0) from rdb$database");
    repasse_->CortaQuando([antes] {
        if (Agora("select gen_id(gen_gravacoes_app, 0) from rdb$database") == antes) return false;
        repasse_->RecusaProximas(1);
        return true;
    });
    ClienteTcp c(servidor_->Port());
    ASSERT_TRUE(c.Envia(Pedido()));
    const std::string resposta = ClienteTcp::Corpo(c.Resposta(MinutoDoApp));
    std::printf("o pedido leu \"%s\"\n", resposta.c_str());
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Agora("select count(*) from gravacoes_app g where g.codigo > " + antes +
                    " and not exists (select 1 from respostas_app r where r.gravacao = g.codigo)"),
              "0")
        << "gravado sem o registro da resposta";
    const int linhas = resposta == Ok ? 3 : 0;
    EXPECT_EQ(Linhas(), linhas);
    ClienteTcp outra(servidor_->Port());
    ASSERT_TRUE(outra.Envia(Pedido()));
    EXPECT_EQ(ClienteTcp::Corpo(outra.Resposta(MinutoDoApp)), Ok);
    EXPECT_EQ(Linhas(), linhas + 3);
}

// The program killed (-9, as a crash or a forced close) instead of closed.
class MortoComAparelhoCalado : public ComRepasse<ServidorDoAparelho> {};

// As OkEntregueDepoisDoReinicioFazDaMesmaRodadaOutra, the REST server in a
// process of its own killed with SIGKILL while the phone is silent (its
// record says the reply is not received), then started again in this one.
TEST_F(MortoComAparelhoCalado, OkEntregueDepoisDoKillFazDaMesmaRodadaOutra) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede aparelho(4);
    servidor_.reset();
    dm_.reset();
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        close(canal[0]);
        try {
            TDM dm(pasta_);
            TServerComandas servidor(dm);
            servidor.Start(0);
            const int porta = servidor.Port();
            if (write(canal[1], &porta, sizeof porta) != sizeof porta) _exit(2);
            for (;;) pause();
        } catch (...) {
            _exit(1);
        }
    }
    close(canal[1]);
    struct TFilho {
        pid_t pid;
        ~TFilho() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } processo{filho};
    pollfd espera{canal[0], POLLIN, 0};
    ASSERT_EQ(poll(&espera, 1, 60'000), 1) << "o servidor do processo filho não iniciou";
    int porta = 0;
    ASSERT_EQ(read(canal[0], &porta, sizeof porta), static_cast<ssize_t>(sizeof porta));
    close(canal[0]);

    Relogio::time_point enviado;
    auto primeiro = PedidoComOWifiCalado(aparelho, enviado, porta);
    ASSERT_FALSE(HasFailure());

    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    processo.pid = -1;
    std::printf("depois do kill -9, %ld bytes ainda a caminho do aparelho\n", BytesSemConfirmacao(aparelho.Endereco()));
    dm_ = std::make_unique<TDM>(pasta_);
    Inicia();

    MesmaRodadaDeNovo(aparelho, OAppLe(aparelho, *primeiro, enviado));
}

} // namespace
} // namespace reinicio_com_aparelho_calado
