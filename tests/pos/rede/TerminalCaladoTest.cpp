// A client terminal cut off (its link down: nothing closed, nothing
// answered), or switched off, in the middle of a payment, the tab's lines
// marked by it, and never back: the other terminals are told in Portuguese
// what holds the tab (the terminal by its address) while the server keeps
// its connection, and once the server drops it (its TCP keepalive, here in
// seconds, in this test's own network namespace) the tab's payment on
// another terminal goes through and the server terminal's register closing
// is not refused; so is it after a supply in progress, the register marked
// by the dead terminal. And a terminal started again with another address ends
// the connection its earlier run left, at its start, while a copy of the
// program in another namespace of processes keeps its own. Every terminal
// is a process of its own that starts as the program does; the one cut off
// is on a machine of its own (TerminalCalado.h).
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/uRegistro.h"
#include "platform/PasswordHash.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/uModeloDados.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/udm.h"
#include "pos/principal/uLogin.h"
#include "pos/principal/uPrincipal.h"
#include "pos/receb/uPagamento.h"
#include "pos/receb/uRecebimento.h"
#include "pos/relatorios/udmrel.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/pos/TerminalCalado.h"

namespace {

using namespace terminais;
using Relogio = std::chrono::steady_clock;

// Words of Firebird's own text that a cashier must never read.
bool Ingles(const std::string& texto) {
    for (const char* palavra : {"deadlock", "conflict", "concurrent", "transaction", "lock time-out"})
        if (texto.find(palavra) != std::string::npos) return true;
    return false;
}

// A bar's database on a server of the test's own: the user ADMIN (1234),
// one product, cash, register 1 open, tab 10 (two beers, R$ 25,00) and tab
// 20 (one beer).
class Bar {
public:
    explicit Bar(const TServidorBanco& servidor)
        : servidor_(servidor), banco_(servidor, TempDatabase::TContents::Schema) {
        banco_.ExecuteAll({
            "insert into usuarios (codigo, login, senha, master) values (1, 'ADMIN', '" +
                PasswordHash::Hash("1234", 1000) + "', 'S')",
            "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (1, '0001', 'CERVEJA LONG NECK', 'CERVEJA', 12.50, 1, 'S')",
            "insert into clientes (codigo, nome, tipo) values (10, 'ANA', 1)",
            "insert into clientes (codigo, nome, tipo) values (20, 'BIA', 1)",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) "
            "values (1, 'DINHEIRO', 0, 0, 'N', 'N')",
            "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (1, current_date, current_time, 1, 'A', 100)",
            "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (10, 1, 1, 1)",
            "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (10, 1, 1, 1)",
            "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (20, 1, 1, 1)",
        });
    }

    // A terminal's program folder with the rota.ini a bar's installer
    // writes, reaching the server at `servidor`:`porta`.
    std::string Terminal(const std::string& pasta, const std::string& modulo, int numero, const std::string& servidor,
                         int porta) const {
        std::filesystem::create_directories(pasta);
        std::ofstream(pasta + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=" << servidor << "\r\nPORTA=" << porta
                                          << "\r\nBANCO=" << banco_.Path() << "\r\nSENHA=" << servidor_.Senha
                                          << "\r\nTEMPO_CONEXAO=60\r\nMODULO=" << modulo << "\r\nTERMINAL=" << numero
                                          << "\r\n[SERVIDORES]\r\nATIVO=N\r\n[GRIDMAPA]\r\nTEMPO=86400\r\n";
        return pasta;
    }

    // Each line of tab `cliente` locked by another transaction.
    bool ComandaPresa(TDbConnection& sonda, int cliente) const {
        const auto linhas = banco_.Rows("select codigo from pedidotemp where cliente = " + std::to_string(cliente));
        for (const std::string& linha : linhas)
            if (!Presa(sonda, "select codigo from pedidotemp where codigo = " + linha + " with lock")) return false;
        return !linhas.empty();
    }

    // The open register marked by a booking of another transaction (its
    // closing would wait for it).
    static bool CaixaPreso(TDbConnection& sonda) { return Presa(sonda, "delete from caixa_aberto where caixa = 1"); }

    const TempDatabase& Banco() const { return banco_; }

private:
    TServidorBanco servidor_;
    TempDatabase banco_;
};

// A bar whose server terminal is this machine, with a client's machine
// `n` on its network whose connections pass the machine's relay.
struct TRedeDoBar {
    explicit TRedeDoBar(int n)
        : maquina(n),
          servidor(maquina.Servidor()),
          bar(servidor.Acesso()),
          porta(std::stoi(servidor.Acesso().Porta)),
          repasse(RepasseNaMaquina(maquina, porta)) {}
    AparelhoNaRede maquina;
    ServidorFirebirdRede servidor;
    Bar bar;
    int porta;
    std::unique_ptr<RepasseTcp> repasse;
};

// "dialogo|text" and "fim|accepted or not|ms" lines of a terminal's report, per round.
struct TRodada {
    std::vector<std::string> Dialogos;
    std::string Fim;
    long long Ms = -1;
};

std::vector<TRodada> LeRelato(const std::string& arquivo) {
    std::vector<TRodada> rodadas(1);
    std::ifstream in(arquivo);
    for (std::string l; std::getline(in, l);) {
        const auto c = Partes(l);
        if (c[0] == "dialogo") rodadas.back().Dialogos.push_back(c[1]);
        if (c[0] == "fim") {
            rodadas.back().Fim = c[1];
            rodadas.back().Ms = std::stoll(c[2]);
            rodadas.emplace_back();
        }
    }
    rodadas.pop_back();
    return rodadas;
}

class TerminalCalado : public ComTerminalCalado {
protected:
    // Client terminal on machine `n` cut off in the middle of its payment of
    // tab 10 (and switched off, with `desligado`), while another client
    // terminal pays the tab and the server terminal closes the register;
    // what was measured.
    std::string Caso(int n, bool desligado) {
        const std::string caso = desligado ? "desligado" : "calado";
        SCOPED_TRACE(caso);
        const std::string pasta = pasta_ + caso + "/";
        std::filesystem::create_directories(pasta);
        TRedeDoBar rede(n);
        const Bar& bar = rede.bar;
        AparelhoNaRede& maquina = rede.maquina;
        const int porta = rede.porta;

        const TSinais sinaisCalado(pasta, "calado"), sinaisCliente(pasta, "cliente"), sinaisServidor(pasta, "servidor");
        const auto calado = TerminalNaMaquina(
            maquina, "TerminalCaladoTerminal.DISABLED_Recebe",
            bar.Terminal(pasta + "calado/", "CLIENTE", 3, "127.0.0.1", rede.repasse->Porta()) + "|" +
                sinaisCalado.Ambiente() + "|10|" + pasta + "relato-calado");
        terminais::TTerminal cliente("TerminalCaladoTerminal.DISABLED_Recebe",
                          bar.Terminal(pasta + "cliente/", "CLIENTE", 2, maquina.Servidor(), porta) + "|" +
                              sinaisCliente.Ambiente() + "|10|" + pasta + "relato-cliente");
        terminais::TTerminal caixa("TerminalCaladoTerminal.DISABLED_FechaOCaixa",
                        bar.Terminal(pasta + "servidor/", "SERVIDOR", 1, maquina.Servidor(), porta) + "|" +
                            sinaisServidor.Ambiente() + "|0|" + pasta + "relato-servidor");
        if (!calado->Iniciou() || !cliente.Iniciou() || !caixa.Iniciou()) {
            ADD_FAILURE() << calado->Erro() << cliente.Erro() << caixa.Erro();
            return {};
        }
        if (!sinaisCalado.Pronto(*calado) || !sinaisCliente.Pronto(cliente) || !sinaisServidor.Pronto(caixa)) {
            ADD_FAILURE() << "um terminal não iniciou";
            return {};
        }

        // Stopped once it has marked every line of the tab; the other's
        // payment and the closing wait on it.
        const auto sonda = rede.bar.Banco().Connect();
        const auto cortado = CortaNaGravacao(
            rede.maquina, *rede.repasse, *calado, sinaisCalado, *sonda, [&] { return rede.bar.ComandaPresa(*sonda, 10); },
            [&] {
                sinaisCliente.Vai();
                sinaisServidor.Vai();
            },
            {{cliente.Pid(), "update pedidotemp"}, {caixa.Pid(), "update pedidotemp"}}, desligado);
        if (!cortado) return {};
        const auto corte = *cortado;

        // Both refused, told what holds the tab.
        EXPECT_TRUE(sinaisCliente.Pronto(cliente) && sinaisServidor.Pronto(caixa));
        const auto limite = Abandono + Folga;
        EXPECT_TRUE(EsperaQue([&] { return ConexoesDe(*sonda, maquina.Endereco()) == 0; }, limite))
            << "o servidor não largou a conexão do terminal";
        const auto largou = Relogio::now() - corte;
        // Once it is dropped, the payment and then the closing go through.
        sinaisCliente.Vai();
        EXPECT_TRUE(sinaisCliente.Pronto(cliente));
        sinaisServidor.Vai();
        EXPECT_TRUE(sinaisServidor.Pronto(caixa));

        const std::string quem = "está preso por uma gravação em andamento no terminal " + maquina.Endereco() + ".";
        const auto pagamentos = LeRelato(pasta + "relato-cliente");
        const auto fechamentos = LeRelato(pasta + "relato-servidor");
        EXPECT_EQ(pagamentos.size(), 2u);
        EXPECT_EQ(fechamentos.size(), 2u);
        if (pagamentos.size() != 2 || fechamentos.size() != 2) return {};
        for (const TRodada* r : {&pagamentos[0], &fechamentos[0]}) {
            EXPECT_EQ(r->Dialogos.size(), 1u);
            for (const std::string& d : r->Dialogos) {
                EXPECT_NE(d.find(quem), std::string::npos) << d;
                EXPECT_FALSE(Ingles(d)) << d;
            }
        }
        EXPECT_EQ(pagamentos[0].Fim, "aberto");
        EXPECT_EQ(fechamentos[0].Fim, "aberto");
        if (!fechamentos[0].Dialogos.empty()) {
            EXPECT_TRUE(fechamentos[0].Dialogos[0].starts_with("Erro ao fechar o caixa: o caixa continua aberto."))
                << fechamentos[0].Dialogos[0];
        }
        EXPECT_EQ(pagamentos[1].Fim, "recebido");
        EXPECT_EQ(pagamentos[1].Dialogos, std::vector<std::string>{});
        EXPECT_EQ(fechamentos[1].Fim, "fechado");
        EXPECT_EQ(fechamentos[1].Dialogos, std::vector<std::string>{"Caixa Fechado com sucesso!"});
        EXPECT_EQ(bar.Banco().Rows("select cliente, apagar, pago, caixa from pedido"),
                  std::vector<std::string>{"10|25.00|100.00|1"});
        EXPECT_EQ(bar.Banco().Value("select sit from caixa where codigo = 1"), "F");
        // The other open tab's line, written off by the closing.
        EXPECT_EQ(bar.Banco().Rows("select cliente from perdas"), std::vector<std::string>{"20"});
        for (const TRodada* r : {&pagamentos[0], &fechamentos[0]})
            for (const std::string& d : r->Dialogos) std::cout << "[          ] " << caso << ": \"" << d << "\"\n";
        return caso + ": o servidor largou o terminal " + std::to_string(Ms(largou)) +
               " ms depois do corte; recebimento recusado em " + std::to_string(pagamentos[0].Ms) +
               " ms e feito em " + std::to_string(pagamentos[1].Ms) + " ms; fechamento recusado em " +
               std::to_string(fechamentos[0].Ms) + " ms e feito em " + std::to_string(fechamentos[1].Ms) + " ms";
    }

    // Client terminal on machine `n` switched off in the middle of a supply
    // typed on the register consultation, the register marked by it, while
    // the server terminal closes the register; what was measured.
    std::string CasoDaEntrada(int n) {
        SCOPED_TRACE("entrada");
        const std::string pasta = pasta_ + "entrada/";
        std::filesystem::create_directories(pasta);
        TRedeDoBar rede(n);
        const Bar& bar = rede.bar;
        AparelhoNaRede& maquina = rede.maquina;
        const int porta = rede.porta;
        const TSinais sinaisCalado(pasta, "calado"), sinaisServidor(pasta, "servidor");
        const auto calado = TerminalNaMaquina(
            maquina, "TerminalCaladoTerminal.DISABLED_Entrada",
            bar.Terminal(pasta + "calado/", "CLIENTE", 3, "127.0.0.1", rede.repasse->Porta()) + "|" +
                sinaisCalado.Ambiente() + "|0|");
        terminais::TTerminal caixa("TerminalCaladoTerminal.DISABLED_FechaOCaixa",
                                   bar.Terminal(pasta + "servidor/", "SERVIDOR", 1, maquina.Servidor(), porta) + "|" +
                                       sinaisServidor.Ambiente() + "|0|" + pasta + "relato-servidor");
        if (!calado->Iniciou() || !caixa.Iniciou()) {
            ADD_FAILURE() << calado->Erro() << caixa.Erro();
            return {};
        }
        if (!sinaisCalado.Pronto(*calado) || !sinaisServidor.Pronto(caixa)) {
            ADD_FAILURE() << "um terminal não iniciou";
            return {};
        }
        const auto sonda = rede.bar.Banco().Connect();
        const auto cortado = CortaNaGravacao(
            rede.maquina, *rede.repasse, *calado, sinaisCalado, *sonda, [&] { return Bar::CaixaPreso(*sonda); },
            [&] { sinaisServidor.Vai(); },
            {{caixa.Pid(), "update caixa"}}, true);
        if (!cortado) return {};
        const auto corte = *cortado;
        EXPECT_TRUE(sinaisServidor.Pronto(caixa));
        EXPECT_TRUE(EsperaQue([&] { return ConexoesDe(*sonda, maquina.Endereco()) == 0; }, Abandono + Folga))
            << "o servidor não largou a conexão do terminal";
        const auto largou = Relogio::now() - corte;
        sinaisServidor.Vai();
        EXPECT_TRUE(sinaisServidor.Pronto(caixa));

        const auto fechamentos = LeRelato(pasta + "relato-servidor");
        EXPECT_EQ(fechamentos.size(), 2u);
        if (fechamentos.size() != 2) return {};
        EXPECT_EQ(fechamentos[0].Fim, "aberto");
        EXPECT_EQ(fechamentos[0].Dialogos,
                  std::vector<std::string>{"Erro ao fechar o caixa: o caixa continua aberto. Não foi possível gravar: o "
                                           "caixa está preso por uma gravação em andamento no terminal " +
                                           maquina.Endereco() +
                                           ". Espere essa gravação terminar e tente de novo; se aquele terminal foi "
                                           "desligado ou perdeu a rede, o servidor desfaz a gravação dele em cerca de "
                                           "2 minutos. Nada foi gravado."});
        EXPECT_EQ(fechamentos[1].Fim, "fechado");
        EXPECT_EQ(fechamentos[1].Dialogos, std::vector<std::string>{"Caixa Fechado com sucesso!"});
        EXPECT_EQ(bar.Banco().Value("select sit from caixa where codigo = 1"), "F");
        EXPECT_EQ(bar.Banco().Value("select count(*) from sangria"), "0") << "the supply of the dead terminal";
        return "entrada: o servidor largou o terminal " + std::to_string(Ms(largou)) +
               " ms depois do corte; fechamento recusado em " + std::to_string(fechamentos[0].Ms) +
               " ms e feito em " + std::to_string(fechamentos[1].Ms) + " ms";
    }
};

// Cut off and switched off inside a payment, and switched off inside a
// supply, side by side (each on a machine, server and bar of its own).
TEST_F(TerminalCalado, APaymentAndTheClosingGoThroughOnceTheServerDropsATerminalDeadInsideAPayment) {
    if (!NoNamespaceProprio("TerminalCalado.APaymentAndTheClosingGoThroughOnceTheServerDropsATerminalDeadInsideAPayment"))
        return;
    Keepalive(Silencio, Intervalo, Sondas);
    std::vector<std::string> medidas(3);
    std::vector<std::thread> casos;
    for (int i = 0; i < 2; ++i) casos.emplace_back([&, i] { medidas[i] = Caso(i, i == 1); });
    casos.emplace_back([&] { medidas[2] = CasoDaEntrada(2); });
    for (std::thread& c : casos) c.join();
    for (const std::string& m : medidas) std::cout << "[          ] " << m << std::endl;
}

// A client terminal switched off in the middle of a payment (its lines of
// tab 10 marked) whose machine comes back with another address, and, on the
// same machine, a copy of the program folder running in a namespace of
// processes of its own (a container), in the middle of its own save (tab
// 20). The terminal started again ends, at its start, the connection its
// earlier run left (the server's keepalive here is the system's two hours:
// nothing else would): its payment of tab 10 goes through at once. The
// copy's connection is left alone: tab 20 stays held by it, and its save
// commits.
TEST_F(TerminalCalado, ATerminalStartedAgainWithAnotherAddressEndsItsOldConnectionAndNotACopyInAContainer) {
    if (!NoNamespaceProprio(
            "TerminalCalado.ATerminalStartedAgainWithAnotherAddressEndsItsOldConnectionAndNotACopyInAContainer"))
        return;
    AparelhoNaRede maquina(0);
    ServidorFirebirdRede servidor(maquina.Servidor());
    const Bar bar(servidor.Acesso());
    const int porta = std::stoi(servidor.Acesso().Porta);
    const std::string pasta = bar.Terminal(pasta_ + "terminal/", "CLIENTE", 2, maquina.Servidor(), porta);
    const std::string copia = pasta_ + "copia/";
    const TSinais sinaisAntes(pasta_, "antes"), sinaisCopia(pasta_, "copia"), sinaisDepois(pasta_, "depois");
    const auto sonda = bar.Banco().Connect();

    // The earlier run, on the machine, in the middle of its payment.
    const auto antes = TerminalNaMaquina(maquina, "TerminalCaladoTerminal.DISABLED_Marca",
                                         pasta + "|" + sinaisAntes.Ambiente() + "|10|");
    ASSERT_TRUE(antes->Iniciou()) << antes->Erro();
    ASSERT_TRUE(sinaisAntes.Pronto(*antes));
    ASSERT_TRUE(bar.ComandaPresa(*sonda, 10));
    ASSERT_TRUE(EsperaQue([&] { return TudoConfirmadoPara(maquina.Endereco()); }));
    maquina.Cai();
    antes->Mata();

    // The copy: same folder (its terminal.id too), in a container.
    std::filesystem::copy(pasta, copia);
    terminais::TTerminal container("TerminalCaladoTerminal.DISABLED_Marca", copia + "|" + sinaisCopia.Ambiente() + "|20|",
                        "", {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child"});
    ASSERT_TRUE(container.Iniciou()) << container.Erro();
    ASSERT_TRUE(sinaisCopia.Pronto(container));
    ASSERT_TRUE(bar.ComandaPresa(*sonda, 20));
    ASSERT_EQ(ConexoesDe(*sonda, maquina.Endereco()), 1) << "the server keeps the earlier run's connection";

    // Started again, from this side of the link: another address.
    const auto inicio = Relogio::now();
    terminais::TTerminal depois("TerminalCaladoTerminal.DISABLED_Recebe",
                     pasta + "|" + sinaisDepois.Ambiente() + "|10|" + pasta_ + "relato-depois");
    ASSERT_TRUE(depois.Iniciou()) << depois.Erro();
    ASSERT_TRUE(sinaisDepois.Pronto(depois));
    const auto partida = Relogio::now() - inicio;
    EXPECT_TRUE(EsperaQue([&] { return ConexoesDe(*sonda, maquina.Endereco()) == 0; }, Folga))
        << "its start did not end the earlier run's connection";
    EXPECT_TRUE(bar.ComandaPresa(*sonda, 20)) << "its start ended the copy's connection";
    sinaisDepois.Vai();
    ASSERT_TRUE(sinaisDepois.Pronto(depois));
    const auto pagamentos = LeRelato(pasta_ + "relato-depois");
    ASSERT_EQ(pagamentos.size(), 1u);
    EXPECT_EQ(pagamentos[0].Fim, "recebido");
    EXPECT_EQ(pagamentos[0].Dialogos, std::vector<std::string>{});
    EXPECT_EQ(bar.Banco().Rows("select cliente from pedido"), std::vector<std::string>{"10"});

    // The copy's save goes on and commits.
    sinaisCopia.Vai();
    const int status = container.Espera();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(bar.ComandaPresa(*sonda, 20));
    std::cout << "[          ] a partida do terminal levou " << Ms(partida) << " ms; o recebimento, "
              << pagamentos[0].Ms << " ms" << std::endl;
}

// ---- the terminals -------------------------------------------------------------

// What a terminal of these tests reads: its program folder, its signals
// ("pronto|vai"), the tab, its report.
struct TAmbiente {
    std::string Pasta, Pronto, Vai, Relato;
    int Comanda = 0;
};

TAmbiente Ambiente() {
    const char* valor = getenv(VariavelDoTerminal);
    if (!valor) return {};
    const auto p = Partes(valor);
    return {p[0], p[1], p[2], p[4], std::stoi(p[3])};
}

// Appends a round to the report: the messages shown (not the questions
// answered) and how it ended.
void Relata(const TAmbiente& a, ScriptedDialogs& dialogos, const std::string& fim, Relogio::duration tempo) {
    std::ofstream relato(a.Relato, std::ios::app);
    for (const auto& d : dialogos.Shown()) {
        if (d.kind == DialogKind::Question) continue;
        std::string texto = d.text;
        for (char& c : texto)
            if (c == '\r' || c == '\n') c = ' ';
        relato << "dialogo|" << texto << "\n";
    }
    relato << "fim|" << fim << "|" << ComTerminalCalado::Ms(tempo) << std::endl;
    dialogos.ClearShown();
}

// The body of a terminal process: `trabalho` runs with its data module up,
// its signals open and the messages it is shown recorded.
void ComoTerminal(
    const std::function<void(const TAmbiente&, const TSinaisDoTerminal&, ScriptedDialogs&)>& trabalho) {
    const TAmbiente a = Ambiente();
    ASSERT_FALSE(a.Pasta.empty());
    const TSinaisDoTerminal sinais(a.Pronto, a.Vai);
    auto gravados = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& dialogos = *gravados;
    auto anteriores = SetDialogs(std::move(gravados));
    {
        TDM dm(a.Pasta);
        EXPECT_FALSE(dm.ConexaoFalhou()) << dialogos.ShownTexts();
        if (!dm.ConexaoFalhou()) trabalho(a, sinais, dialogos);
    }
    SetDialogs(std::move(anteriores));
}

// A client terminal paying its tab in cash (R$ 100,00): once its payment
// form is open it says so and waits; let go, it confirms, reports, and says
// so again, until it is killed or its payment went through.
TEST(TerminalCaladoTerminal, DISABLED_Recebe) {
    ComoTerminal([](const TAmbiente& a, const TSinaisDoTerminal& sinais, ScriptedDialogs& dialogos) {
        TRecebimentoPrincipal principal;
        std::string recibo = "N";
        principal.vrecibo = [&] { return recibo; };
        principal.DefineRecibo = [&](const std::string& v) { recibo = v; };
        principal.vusucod = [] { return 1; };
        TfRecebimento recebimento(a.Comanda, principal);
        recebimento.EsperaFinal = std::chrono::milliseconds(0);
        recebimento.ExibeModal = [](QDialog& d) {
            if (auto* p = dynamic_cast<TfPagamento*>(&d)) {
                p->edtValor->setText("100,00");
                p->pagar(0);
            }
        };
        ASSERT_TRUE(recebimento.FormShow());
        recebimento.gridFPagtoClick(0);
        ASSERT_EQ(recebimento.vrecebido, Currency(100)) << dialogos.ShownTexts();
        while (recebimento.result() != QDialog::Accepted && sinais.Espera()) {
            const auto inicio = Relogio::now();
            recebimento.btnConfirmarClick();
            Relata(a, dialogos, recebimento.result() == QDialog::Accepted ? "recebido" : "aberto",
                   Relogio::now() - inicio);
        }
        sinais.Espera();
    });
}

// The server terminal: logged in as ADMIN, it says so and waits; let go, it
// closes the register ("Sim" to each question), reports, and says so again,
// until it is killed or the register is closed.
TEST(TerminalCaladoTerminal, DISABLED_FechaOCaixa) {
    ComoTerminal([](const TAmbiente& a, const TSinaisDoTerminal& sinais, ScriptedDialogs& dialogos) {
        TfPrincipal principal;
        principal.EsperaFechamento = std::chrono::milliseconds(0);
        RegistraVisoesEFormularios(principal);
        WhenModalShown<TfLogin>([](TfLogin* login) {
            login->edtusu->setText("ADMIN");
            login->edtsenha->setText("1234");
            login->btnacessarClick();
            if (login->isVisible()) login->reject();
        });
        principal.show();
        QCoreApplication::sendPostedEvents(&principal, QEvent::MetaCall);
        ASSERT_EQ(principal.vlogado, "S") << dialogos.ShownTexts();
        ASSERT_EQ(principal.vcaixaaberto, "S") << dialogos.ShownTexts();
        dialogos.ClearShown();
        while (principal.vcaixaaberto == "S" && sinais.Espera()) {
            dialogos.QueueAnswer(DialogResult::Yes);
            const auto inicio = Relogio::now();
            principal.btnCaixaClick();
            Relata(a, dialogos, principal.vcaixaaberto == "S" ? "aberto" : "fechado", Relogio::now() - inicio);
        }
        sinais.Espera();
        principal.hide();
    });
}

// A client terminal typing a supply of R$ 50,00 on the register
// consultation: once it is typed it says so and waits; let go, it saves it.
TEST(TerminalCaladoTerminal, DISABLED_Entrada) {
    ComoTerminal([](const TAmbiente&, const TSinaisDoTerminal& sinais, ScriptedDialogs& dialogos) {
        Tdmrel rel(*DM);
        Tfrel_caixa consulta(*DM, rel);
        consulta.show();
        QApplication::processEvents();
        TModeloDados& caixas = consulta.gridCaixas->Modelo();
        for (int l = 0; l < caixas.rowCount(); ++l)
            if (caixas.Texto(l, 0) == "1") consulta.gridCaixas->SelecionaLinha(l);
        consulta.PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
        consulta.btnNovoClick();
        consulta.rgTipoSangria->button(0)->setChecked(true);
        consulta.edtDescricao->setText("reforço");
        consulta.edtValor->setText("50,00");
        ASSERT_TRUE(consulta.Editando()) << dialogos.ShownTexts();
        ASSERT_TRUE(sinais.Espera());
        consulta.btnNovoClick();
        sinais.Espera();
    });
}

// A terminal in the middle of a save of its own: started as the program
// starts, it marks the lines of its tab as a payment does, on its data
// module's transaction, says so and waits; let go, it commits and ends.
TEST(TerminalCaladoTerminal, DISABLED_Marca) {
    ComoTerminal([](const TAmbiente& a, const TSinaisDoTerminal& sinais, ScriptedDialogs&) {
        TDbQuery marca(DM->Banco, &DM->transacao);
        marca.SetSQL("update pedidotemp set cancelamento = 'N' where cliente = :cliente");
        marca.ParamByName("cliente").SetInteger(a.Comanda);
        marca.ExecSQL();
        ASSERT_TRUE(sinais.Espera());
        DM->transacao.CommitRetaining();
    });
}

}  // namespace
