// Phones whose Wi-Fi goes silent while their order is being stored, the app
// waiting for its reply as installed (a minute: rota.ini without
// TempoDoApp). Each phone is in a network namespace of its own, on a tab and
// with a waiter of its own; what the phone showed decides what the same
// order sent next must do: a phone that read its OK and orders the same
// round again gets it stored again; one whose app gave up gets its resend
// answered as stored, with nothing stored twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fiscal/base/FiscBase64.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/core/udm.h"
#include "pos/rest/uServerComandas.h"
#include "tests/support/AparelhoNaRede.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ClienteTcp.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/FormularioDoApp.h"
#include "tests/support/pos/CommitsSegurados.h"
#include "tests/support/pos/PosFixtures.h"

namespace silencio_do_app {
namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

constexpr auto MinutoDoApp = std::chrono::duration_cast<std::chrono::milliseconds>(TServerComandas::TempoDoAppPadrao);
constexpr const char* Ok = R"({"resposta":"OK"})";
// How long after its last byte the phone's Wi-Fi goes silent.
constexpr auto SilencioDepoisDoEnvio = 150ms;
// Phones of a test (the most one process can make) and their lines an order.
constexpr int Aparelhos = 8;
constexpr int LinhasDoPedido = 10;

// The installation's pair in rota.ini [RDW], as the server's first start makes one.
constexpr const char* Usuario = "garcons-silencio";
constexpr const char* Senha = "Par-do-Silencio-3";

// Phone i orders for tab 201 + i, its waiter 11 + i: the failures' log is
// shared with the tests running at once, and theirs is told apart.
int Mesa(int aparelho) { return 201 + aparelho; }
int Garcom(int aparelho) { return 11 + aparelho; }

std::string Autorizacao() {
    return "Authorization: Basic " + CodificarBase64(std::string(Usuario) + ":" + Senha) + "\r\n";
}

// The order of phone `aparelho` as the app posts it: ten lines of beer and water.
std::string Pedido(int aparelho) {
    std::string script;
    for (int l = 0; l < LinhasDoPedido; ++l)
        script += "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (" +
                  std::to_string(Mesa(aparelho)) + ", " + std::to_string(Garcom(aparelho)) + ", " +
                  (l % 2 ? "11" : "10") + ", 1, '');";
    const std::string corpo = "sql=" + FormularioDoApp(script);
    return "POST /eventos/confpedido HTTP/1.1\r\nHost: pdv\r\n" + Autorizacao() +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(corpo.size()) +
           "\r\n\r\n" + corpo;
}

// The line pdv.log gets when a request is taken for the resend of phone `aparelho`'s order.
std::string ReenvioNoLog(int aparelho) {
    return "reenvio de confpedido (garçom " + std::to_string(Garcom(aparelho)) + ", comanda " +
           std::to_string(Mesa(aparelho)) + ")";
}

size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
}

double Segundos(Relogio::duration d) { return std::chrono::duration<double>(d).count(); }

class SilencioDoApp : public CommitsSegurados {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        std::vector<std::string> cadastros = {
            "update configuracao set tabletpf = 'S'",
            "insert into grupos (codigo, nome) values (1, 'Bebidas')",
            "insert into produtos (codigo, nome, venda, grupo) values (10, 'Cerveja', 12.50, 1)",
            "insert into produtos (codigo, nome, venda, grupo) values (11, 'Água', 3, 1)"};
        for (int i = 0; i <= Aparelhos; ++i) {
            const std::string n = std::to_string(i);
            cadastros.push_back("insert into clientes (codigo, nome, tipo) values (" + std::to_string(Mesa(i)) +
                                ", 'Mesa " + std::to_string(Mesa(i)) + "', 1)");
            cadastros.push_back("insert into garcon (codigo, nome) values (" + std::to_string(Garcom(i)) +
                                ", 'Garçom " + n + "')");
        }
        GravaTodos(cadastros);
        CriaEsperaDosCommits();
    }

    void SetUp() override {
        BancoReal::SetUp();
        EscreveRota(LeRota() + "[RDW]\r\nUsuario=" + Usuario + "\r\nSenha=" + Senha + "\r\n");
        dm_ = std::make_unique<TDM>(pasta_);
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        Grava("delete from pedidotemp");
    }
    void TearDown() override {
        servidor_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }


    static int LinhasDaMesa(int mesa) {
        return std::stoi(Consulta("select count(*) from pedidotemp where cliente = " + std::to_string(mesa)));
    }
    std::unique_ptr<ClienteTcp> Conexao(const AparelhoNaRede& aparelho) const {
        return std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TServerComandas> servidor_;
};

// A phone of the test below, and what it saw.
struct TAparelho {
    TAparelho(int s, bool c) : silencio(s), cai(c) {}
    int silencio;  // seconds
    bool cai;      // the link goes down; otherwise it stays up and loses everything
    std::unique_ptr<AparelhoNaRede> rede;
    std::unique_ptr<ClienteTcp> conexao;
    bool enviou = false;
    Relogio::time_point enviado, calou;
    std::optional<double> leu;  // seconds from the send to the OK on the phone's screen
    std::string segunda;        // the reply to the same bytes sent next
    const char* como = "";      // where they went
    double segundaEm = 0;       // seconds they took to be answered

    std::string Nome() const {
        return std::to_string(silencio) + " s de silêncio, " + (cai ? "enlace caído" : "enlace mudo");
    }
};

// The app of phone `a` from the moment its link comes back: it waits for its
// reply until its minute (from the send) passes. Read, the table orders the
// same round again, on the kept-alive connection (on a new one if the server
// closed that one meanwhile, as the app's HTTP client does with a connection
// found closed). Not read, the app gives up on it (closing it) and sends the
// same bytes again on a new connection.
void AppDoAparelho(TAparelho& a, const std::string& pedido, const std::function<std::unique_ptr<ClienteTcp>()>& nova) {
    const auto minuto = a.enviado + MinutoDoApp;
    std::string resposta = a.conexao->Resposta(
        std::max(std::chrono::duration_cast<std::chrono::milliseconds>(minuto - Relogio::now()), 1ms));
    // A reply arrived as the minute ended is on the phone (its system
    // acknowledged it): the app's last look before closing sees it.
    if (resposta.empty()) resposta = a.conexao->Resposta(1ms);
    if (ClienteTcp::Corpo(resposta) == Ok) {
        a.leu = Segundos(Relogio::now() - a.enviado);
        const auto inicio = Relogio::now();
        a.como = "na mesma conexão";
        if (a.conexao->Envia(pedido)) a.segunda = a.conexao->Resposta(MinutoDoApp);
        if (a.segunda.empty() && Relogio::now() < inicio + MinutoDoApp) {
            a.como = "em conexão nova (a mantida fechada pelo servidor)";
            a.conexao = nova();
            if (a.conexao->Envia(pedido)) a.segunda = a.conexao->Resposta(MinutoDoApp);
        }
        a.segundaEm = Segundos(Relogio::now() - inicio);
    } else {
        a.conexao.reset();
        const auto inicio = Relogio::now();
        a.como = "reenvio em conexão nova";
        a.conexao = nova();
        if (a.conexao->Envia(pedido)) a.segunda = a.conexao->Resposta(MinutoDoApp);
        a.segundaEm = Segundos(Relogio::now() - inicio);
    }
    a.segunda = ClienteTcp::Corpo(a.segunda);
}

// Eight phones, at once, each send an order of ten lines whose commit waits
// a moment; 150 ms after each one's send its Wi-Fi goes silent (four with the
// link down, four with it up and losing everything both ways), and the
// commits go on into the silent links. Each link comes back 10, 35, 45 or
// 55 s later, while the app still waits. A phone that read its OK orders the
// same round again: stored (20 lines); one whose app gave up resends: stored
// once (10 lines, one line in pdv.log). A link silent 10 s gets its reply
// with the next retransmission, within the minute.
TEST_F(SilencioDoApp, OAppDecideSeOMesmoPedidoEOutraRodadaOuReenvio) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    std::vector<TAparelho> aparelhos;
    for (const bool cai : {true, false})
        for (const int silencio : {10, 35, 45, 55}) aparelhos.emplace_back(silencio, cai);
    for (size_t i = 0; i < aparelhos.size(); ++i)
        aparelhos[i].rede = std::make_unique<AparelhoNaRede>(static_cast<int>(i));
    const size_t log = TamanhoArquivo(ArquivoFalhas());

    ArmaCommits();
    std::atomic<int> calados{0};
    // Each phone on a thread of its own from its send on; joined however the test ends.
    std::vector<std::jthread> apps;
    for (size_t i = 0; i < aparelhos.size(); ++i) {
        apps.emplace_back([&, i] {
            auto& a = aparelhos[i];
            const std::string pedido = Pedido(static_cast<int>(i));
            try {
                a.conexao = Conexao(*a.rede);
                a.enviou = a.conexao->Envia(pedido);
                a.enviado = Relogio::now();
                std::this_thread::sleep_until(a.enviado + SilencioDepoisDoEnvio);
                a.cai ? a.rede->Cai() : a.rede->Cala();
                a.calou = Relogio::now();
                ++calados;
                std::this_thread::sleep_until(a.calou + std::chrono::seconds(a.silencio));
                a.cai ? a.rede->Volta() : a.rede->Fala();
            } catch (const std::exception& e) {
                ADD_FAILURE() << a.Nome() << ": " << e.what();
                return;
            }
            AppDoAparelho(a, pedido, [&] { return Conexao(*a.rede); });
        });
    }
    ASSERT_TRUE(EsperaQue([&] { return calados == Aparelhos; })) << "os aparelhos calados";
    ASSERT_TRUE(EsperaQue([&] { return CommitsEsperando() == Aparelhos; })) << "os commits dos pedidos esperam";
    ASSERT_EQ(Consulta("select count(*) from pedidotemp"), "0") << "nada gravado antes do silêncio";
    SoltaCommits();
    const auto solto = Relogio::now();
    ASSERT_TRUE(EsperaQue([] {
        return std::stoi(Consulta("select count(*) from pedidotemp")) == Aparelhos * LinhasDoPedido;
    })) << "os pedidos gravados com o Wi-Fi calado";
    for (auto& app : apps) app.join();

    const std::string registrado = AcrescidoDesde(ArquivoFalhas(), log);
    for (size_t i = 0; i < aparelhos.size(); ++i) {
        const auto& a = aparelhos[i];
        const int mesa = Mesa(static_cast<int>(i));
        const int linhas = LinhasDaMesa(mesa);
        char leu[32] = "o app desistiu";
        if (a.leu) std::snprintf(leu, sizeof leu, "OK lido em %.2f s", *a.leu);
        std::printf("%-34s calado aos %.2f s, commit solto aos %.2f s; %-20s mesmo pedido %s: %s em %.2f s; "
                    "comanda %d: %d linhas\n",
                    a.Nome().c_str(), Segundos(a.calou - a.enviado), Segundos(solto - a.enviado), leu, a.como,
                    a.segunda.c_str(), a.segundaEm, mesa, linhas);
        SCOPED_TRACE(a.Nome() + (a.leu ? ": o app mostrou OK" : ": o app desistiu"));
        EXPECT_TRUE(a.enviou);
        EXPECT_EQ(a.segunda, Ok);
        EXPECT_EQ(linhas, a.leu ? 2 * LinhasDoPedido : LinhasDoPedido)
            << (a.leu ? "a segunda rodada gravada" : "o reenvio gravado uma vez");
        EXPECT_EQ(Ocorrencias(registrado, ReenvioNoLog(static_cast<int>(i))), a.leu ? 0u : 1u) << registrado;
        if (a.silencio == 10) {
            EXPECT_TRUE(a.leu) << "a resposta chega com a retransmissão seguinte";
        }
    }
    servidor_->Stop();  // nothing of it left on the connections
}

// A reply acknowledged counts as received whatever the connection carries
// after it: a phone reads its OK (retransmitted after a short silence, so
// its reply is watched until then) and asks at once, on the same kept-alive
// connection, for the catalogue of 13.7 MB (100 products with a photo of
// 100 KB), which it does not read; once the server gave that connection up
// with the catalogue's bytes unacknowledged, the same order sent on another
// connection is a second round, stored.
TEST_F(SilencioDoApp, CatalogoNaMesmaConexaoNaoEscondeOPedidoRecebido) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    constexpr int Fone = Aparelhos;  // a tab and waiter of its own
    {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("insert into produtos (codigo, nome, venda, grupo, foto) values (:c, :n, 1, 1, :f)");
        for (int i = 0; i < 100; ++i) {
            q.ParamByName("c").SetInteger(1000 + i);
            q.ParamByName("n").SetString("Foto " + std::to_string(i));
            q.ParamByName("f").SetBlob(std::string(100 * 1024, static_cast<char>(i)));
            q.ExecSQL();
        }
        t.Commit();
    }
    const std::string catalogo = "GET /eventos/sincronizardados HTTP/1.1\r\nHost: pdv\r\n" + Autorizacao() + "\r\n";
    AparelhoNaRede rede(0);
    const size_t log = TamanhoArquivo(ArquivoFalhas());
    {
        // Read once whole: its build is ready when the phone asks for it.
        auto leitor = Conexao(rede);
        ASSERT_TRUE(leitor->Envia(catalogo));
        size_t corpo = 0;
        ASSERT_EQ(ClienteTcp::Status(leitor->RespostaDescartada(corpo, MinutoDoApp)), 200);
        ASSERT_GT(corpo, 13'000'000u);
    }

    ArmaCommits();
    auto mantida = Conexao(rede);
    ASSERT_TRUE(mantida->Envia(Pedido(Fone)));
    const auto enviado = Relogio::now();
    ASSERT_TRUE(EsperaQue([] { return CommitsEsperando() == 1; })) << "o commit do pedido espera";
    std::this_thread::sleep_until(enviado + SilencioDepoisDoEnvio);
    rede.Cala();
    SoltaCommits();
    ASSERT_TRUE(EsperaQue([] { return LinhasDaMesa(Mesa(Fone)) == LinhasDoPedido; })) << "gravado com o Wi-Fi calado";
    std::this_thread::sleep_until(enviado + 2s);
    rede.Fala();
    ASSERT_EQ(ClienteTcp::Corpo(mantida->Resposta(MinutoDoApp)), Ok) << "retransmitida, a resposta chega";
    const double leu = Segundos(Relogio::now() - enviado);
    ASSERT_TRUE(mantida->Envia(catalogo));
    const auto pediu = Relogio::now();
    ASSERT_EQ(ClienteTcp::Status(mantida->Resposta(MinutoDoApp, true)), 200) << "o catálogo a caminho";
    // The phone reads no more of it: the server gives up on the connection
    // (its time for a client to take a reply), the catalogue's bytes still
    // unacknowledged behind the order's reply.
    ASSERT_TRUE(EsperaQue([&] { return servidor_->Conexoes() == 0; })) << "o servidor desiste da conexão";
    const double fechou = Segundos(Relogio::now() - pediu);

    const auto inicio = Relogio::now();
    auto outra = Conexao(rede);
    ASSERT_TRUE(outra->Envia(Pedido(Fone)));
    EXPECT_EQ(ClienteTcp::Corpo(outra->Resposta(MinutoDoApp)), Ok);
    const double respondida = Segundos(Relogio::now() - inicio);
    std::printf("OK lido em %.2f s; a conexão com o catálogo por ler fechada pelo servidor %.2f s depois de pedido; "
                "mesmo pedido em outra conexão respondido em %.2f s; comanda %d: %d linhas\n",
                leu, fechou, respondida, Mesa(Fone), LinhasDaMesa(Mesa(Fone)));
    EXPECT_EQ(LinhasDaMesa(Mesa(Fone)), 2 * LinhasDoPedido) << "a segunda rodada gravada";
    EXPECT_EQ(Ocorrencias(AcrescidoDesde(ArquivoFalhas(), log), ReenvioNoLog(Fone)), 0u);
    servidor_->Stop();
    Grava("delete from produtos where codigo >= 1000");
}

} // namespace
} // namespace silencio_do_app
