// A terminal killed (SIGKILL) between a payment's commit and the end of
// its receipt and NFC-e, at each point in turn: the first step it shows
// after the commit, the NFC-e's data dialog, the NFC-e's send in the
// authority's hands (nothing processed yet), and the authorisation given
// with its answer still on the way. The terminal that dies is this test
// program run again on the disabled test below; it pays a tab of its own
// with a form that issues an NFC-e, the receipt asked for the print server.
// What each kill leaves is printed. Then the program's pieces run again as
// the terminal's next start and the register's closing run them: the
// cashier is told each order left without an NFC-e and issues it there, or
// later from the cash-register consultation, and no order is issued twice
// nor its receipt queued twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/PasswordHash.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uFormularios.h"
#include "pos/nfce/useleDadosNFCe.h"
#include "pos/principal/uLogin.h"
#include "pos/principal/uPrincipal.h"
#include "pos/receb/uDMRest.h"
#include "pos/receb/uPagamento.h"
#include "pos/receb/uRecebimento.h"
#include "pos/relatorios/udmrel.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/nfce/TerminaisNFCe.h"
#include "tests/support/pos/udmFixture.h"

namespace {

using namespace terminais;
using Relogio = std::chrono::steady_clock;
using TModo = TAutoridadeFiscalTeste::TModo;

// Where the terminal paying is killed.
enum TPonto { DepoisDoCommit, NosDadosDaNFCe, NoEnvio, DepoisDaAutorizacao };

const char* const NomeDoPonto[] = {"primeiro passo depois do commit", "tela de dados da NFC-e",
                                   "envio da NFC-e na autoridade", "autorizada, resposta a caminho"};

// The payment form that issues an NFC-e.
constexpr int FormaNFCe = 2;
// The terminal's time-out with the authority: longer than any test waits.
constexpr int TempoAutoridade = 600000;

// Waits for `condicao` (asked every 20 ms), at most two minutes, unless
// the terminal ends first; whether it held.
bool EsperaQue(const TTerminal& terminal, const std::function<bool()>& condicao) {
    const auto limite = Relogio::now() + std::chrono::minutes(2);
    while (!condicao()) {
        if (terminal.Terminou() || Relogio::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string Lido(const std::string& arquivo) {
    std::ifstream in(arquivo);
    std::string linha;
    std::getline(in, linha);
    return linha;
}

class QuedaRecebimento : public TerminaisNFCe {
protected:
    void SetUp() override {
        TerminaisNFCe::SetUp();
        if (IsSkipped()) return;
        Loja().GravaTodos({
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (2, 'DINHEIRO NFCE', 0, 'S', '01')",
            "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)",
            "insert into usuarios (codigo, login, senha, master) values (1, 'CAIXA', '" +
                PasswordHash::Hash("1111", 1000) + "', 'N')",
            "insert into usuarios (codigo, login, senha, master) values (2, 'GERENTE', 'x', 'S')",
        });
        // The receipt goes to the print server; the internet check reaches
        // the authority's port.
        const std::string url = Loja().Autoridade().Url(TAutoridadeFiscalTeste::Autorizacao);
        const size_t host = url.find("://") + 3;
        std::ofstream(Loja().Pasta() + "rota.ini", std::ios::app)
            << "[IMPRESSAO]\r\nCAIXA=Servidor\r\n[FIDELIDADE]\r\nATIVO=N\r\nCKNET=http://"
            << url.substr(host, url.find('/', host) - host) << "/\r\n";
    }

    // The order a tab was paid into ("" when none).
    std::string PedidoDa(int comanda) const {
        return Loja().Consulta("select codigo from pedido where cliente = " + std::to_string(comanda));
    }

    // What the server holds of the tab's payment: "order|payments|receipt
    // requests|NFC-e rows (status)|authorised by the authority".
    std::string Deixado(int comanda) const {
        const std::string pedido = PedidoDa(comanda);
        if (pedido.empty()) return "sem pedido";
        const TLoja& l = Loja();
        std::string nfce;
        for (const std::string& s : l.Linhas("select status from nfce where pedido = " + pedido)) nfce += s;
        const std::string chave = l.Consulta("select chave from nfce where pedido = " + pedido);
        return pedido + "|" + l.Consulta("select count(*) from pagcaixa where pedido = " + pedido) + "|" +
               l.Consulta("select count(*) from prefechamento where tipo = 2 and pedido = " + pedido) + "|" +
               (nfce.empty() ? "-" : nfce) + "|" +
               (!chave.empty() && !l.Autoridade().ProtocoloDe(chave).empty() ? "autorizada" : "-");
    }

    // Pays tab `comanda` on a terminal of its own, killed at `ponto`.
    void MataNoPonto(int comanda, TPonto ponto) {
        TAutoridadeFiscalTeste& autoridade = Loja().Autoridade();
        if (ponto == NoEnvio) autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Segurar});
        if (ponto == DepoisDaAutorizacao) {
            autoridade.Atraso = std::chrono::hours(1);
            autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});
        }
        const size_t envios = autoridade.Pedidos(TAutoridadeFiscalTeste::Autorizacao).size();
        const std::string aviso = Loja().Pasta() + "parado" + std::to_string(comanda);
        TTerminal terminal("QuedaRecebimentoTerminal.DISABLED_Recebe",
                           Loja().AmbienteTerminal(TempoAutoridade, "|" + std::to_string(comanda) + "|" +
                                                                        std::to_string(ponto) + "|" + aviso));
        ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
        const auto chegou = [&] {
            switch (ponto) {
            case DepoisDoCommit:
            case NosDadosDaNFCe: return Lido(aviso) == NomeDoPonto[ponto];
            case NoEnvio: return autoridade.Pedidos(TAutoridadeFiscalTeste::Autorizacao).size() > envios;
            case DepoisDaAutorizacao: {
                const std::string pedido = PedidoDa(comanda);
                const std::string chave =
                    pedido.empty() ? "" : Loja().Consulta("select chave from nfce where pedido = " + pedido);
                return !chave.empty() && !autoridade.ProtocoloDe(chave).empty();
            }
            }
            return false;
        };
        ASSERT_TRUE(EsperaQue(terminal, chegou)) << "o terminal não chegou a: " << NomeDoPonto[ponto];
        const int status = terminal.Mata();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
};

// The cash-register consultation on the open register, as Gerencial ›
// Caixas opens it, with the NFC-e's data confirmed.
class TConsultaCaixa {
public:
    explicit TConsultaCaixa(TDM& dm) : rel_(dm), tela_(dm, rel_) {
        tela_.ExibeModal = [](QDialog& d) {
            if (auto* dados = dynamic_cast<TfseleDadosNFCe*>(&d)) dados->btnConfirmarClick();
        };
        tela_.show();
        QApplication::processEvents();
        Seleciona(*tela_.gridCaixas, "7");
    }
    // "Gerar NFCe" on the order `pedido`.
    void GeraNFCe(const std::string& pedido) {
        Seleciona(*tela_.gridPedidos, pedido);
        tela_.btnGerarNFCeClick();
    }

private:
    static void Seleciona(TGradeDados& grade, const std::string& codigo) {
        TModeloDados& m = grade.Modelo();
        for (int l = 0; l < m.rowCount(); ++l)
            if (m.Texto(l, 0) == codigo) return grade.SelecionaLinha(l);
        FAIL() << codigo << " não listado";
    }
    Tdmrel rel_;
    Tfrel_caixa tela_;
};

// While it lives, every NFC-e data dialog shown modally is confirmed, as
// the cashier confirms it with no CPF; counts them.
class TConfirmaDadosNFCe {
public:
    TConfirmaDadosNFCe() {
        QObject::connect(&olho_, &QTimer::timeout, [this] {
            auto* dados = qobject_cast<TfseleDadosNFCe*>(QApplication::activeModalWidget());
            if (!dados || !dados->isVisible()) return;
            ++confirmados;
            dados->btnConfirmarClick();
        });
        olho_.start(1);
    }
    int confirmados = 0;

private:
    QTimer olho_;
};

std::vector<std::string> Textos(const ScriptedDialogs& d) {
    std::vector<std::string> r;
    for (const auto& s : d.Shown()) r.push_back(s.text);
    return r;
}

// The warning of orders without an NFC-e among what was shown: the orders
// it lists, in its order ("" when it was not shown).
std::string PedidosAvisados(const ScriptedDialogs& d) {
    for (const auto& s : d.Shown()) {
        if (s.text.find("sem NFC-e:") == std::string::npos) continue;
        std::string pedidos;
        for (size_t i = s.text.find("\r  pedido "); i != std::string::npos; i = s.text.find("\r  pedido ", i + 1)) {
            const size_t inicio = i + 10;
            pedidos += (pedidos.empty() ? "" : ",") + s.text.substr(inicio, s.text.find(',', inicio) - inicio);
        }
        return pedidos;
    }
    return "";
}

TEST_F(QuedaRecebimento, AKillBetweenAPaymentAndItsNFCeLeavesNoOrderUntoldNorIssuedTwice) {
    const TLoja& loja = Loja();
    // One tab per point: two beers each.
    const std::map<TPonto, int> comandas{
        {DepoisDoCommit, 11}, {NosDadosDaNFCe, 12}, {NoEnvio, 13}, {DepoisDaAutorizacao, 14}};
    for (const auto& [ponto, comanda] : comandas)
        loja.Grava("insert into pedidotemp (cliente, produto, quantidade, pessoas) values (" +
                   std::to_string(comanda) + ", 1, 2, 1)");
    std::map<TPonto, std::string> pedido;
    std::cout << "[ queda    ] ponto | pedido|pagamentos|recibos na fila|NFC-e|na autoridade" << std::endl;
    for (const auto& [ponto, comanda] : comandas) {
        SCOPED_TRACE(NomeDoPonto[ponto]);
        MataNoPonto(comanda, ponto);
        const std::string deixado = Deixado(comanda);
        std::cout << "[ queda    ] " << NomeDoPonto[ponto] << " | " << deixado << std::endl;
        pedido[ponto] = PedidoDa(comanda);
        ASSERT_FALSE(pedido[ponto].empty());
        // The order, its payment and its receipt request are stored together.
        const std::string pago = pedido[ponto] + "|1|1|";
        EXPECT_EQ(deixado, pago + (ponto == NoEnvio               ? "R|-"
                                   : ponto == DepoisDaAutorizacao ? "R|autorizada"
                                                                  : "-|-"));
    }

    loja.ComoTerminal(TempoAutoridade, [&] {
        TDMRest rede(DM->rota, DM->Banco, DM->transacao);
        DM->DMRest = &rede;
        RegistraVisao("TfVendaRapida", [](QWidget* pai) { return std::make_unique<QWidget>(pai); });
        TfPrincipal principal;
        principal.statusServer->stop();
        principal.tmCaixa->stop();
        // The next start, a cashier without the manager's rights: the orders
        // with no NFC-e row are told, and issued there; those whose NFC-e
        // waits for the authority's answer are not. Each issue the authority
        // answers asks one waiting row too, old enough by now that an
        // unknown key is unknown for good.
        loja.PassaOPrazo();
        WhenModalShown<TfLogin>([](TfLogin* login) {
            login->edtusu->setText("CAIXA");
            login->edtsenha->setText("1111");
            login->btnacessarClick();
        });
        dialogos_->QueueAnswer(DialogResult::Yes);
        {
            TConfirmaDadosNFCe dados;
            principal.FormShow();
            EXPECT_EQ(dados.confirmados, 2);
        }
        EXPECT_EQ(PedidosAvisados(*dialogos_), pedido[DepoisDoCommit] + "," + pedido[NosDadosDaNFCe])
            << ::testing::PrintToString(Textos(*dialogos_));
        for (TPonto p : {DepoisDoCommit, NosDadosDaNFCe})
            EXPECT_EQ(loja.Linhas("select status from nfce where pedido = " + pedido[p]), std::vector<std::string>{"A"});
        EXPECT_EQ(loja.Linhas("select status from nfce where pedido = " + pedido[DepoisDaAutorizacao]),
                  std::vector<std::string>{"A"});
        EXPECT_EQ(loja.Linhas("select status from nfce where pedido = " + pedido[NoEnvio]),
                  std::vector<std::string>{});

        // The manager's closing tells the order whose send never reached the
        // authority; not now: the manager issues it later from the
        // cash-register consultation.
        principal.vusunome = Loga(*DM, 2);
        principal.vusucod = 2;
        dialogos_->ClearShown();
        dialogos_->QueueAnswer(DialogResult::No);
        dialogos_->QueueAnswer(DialogResult::No);
        principal.btnCaixaClick();
        EXPECT_EQ(PedidosAvisados(*dialogos_), pedido[NoEnvio]) << ::testing::PrintToString(Textos(*dialogos_));
        EXPECT_EQ(principal.vcaixaaberto, "S");
        TConsultaCaixa consulta(*DM);
        dialogos_->ClearShown();
        consulta.GeraNFCe(pedido[NoEnvio]);
        EXPECT_EQ(Textos(*dialogos_), std::vector<std::string>{"NFCe gerada com sucesso!"});

        // The order authorised before the kill is not issued again.
        int telasNFCe = 0;
        RegistraFormulario("TfPesqNFCe", [&](QWidget*) {
            ++telasNFCe;
            WhenModalShown<QDialog>([](QDialog* d) { d->reject(); });
            return std::make_unique<QDialog>();
        });
        dialogos_->ClearShown();
        consulta.GeraNFCe(pedido[DepoisDaAutorizacao]);
        RegistraFormulario("TfPesqNFCe", nullptr);
        EXPECT_EQ(Textos(*dialogos_), std::vector<std::string>{
                                          "Já existe NFCe vinculada. Acesse a tela de NFCe para ter acesso aos dados!"});
        EXPECT_EQ(telasNFCe, 1);
        dialogos_->ClearShown();
        principal.btnCaixaClick();
        EXPECT_EQ(PedidosAvisados(*dialogos_), "");
        RegistraVisao("TfVendaRapida", nullptr);
        DM->DMRest = nullptr;
    });

    // Every order once authorised, its DANFC-e and its receipt queued once.
    for (const auto& [ponto, numero] : pedido) {
        SCOPED_TRACE(NomeDoPonto[ponto]);
        EXPECT_EQ(loja.Linhas("select status from nfce where pedido = " + numero), std::vector<std::string>{"A"});
        EXPECT_EQ(loja.Consulta("select count(*) from prefechamento where tipo = 2 and pedido = " + numero), "1");
    }
    EXPECT_EQ(loja.Autoridade().ChavesAutorizadas().size(), comandas.size());
    loja.ConfereInvariantes("quedas no recebimento");
}

// The terminal that is killed: pays its tab in full with the form that
// issues an NFC-e, the receipt asked for, and at its point says so in the
// file given and waits to be killed.
TEST(QuedaRecebimentoTerminal, DISABLED_Recebe) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    const int comanda = std::stoi(partes[3]);
    const auto ponto = static_cast<TPonto>(std::stoi(partes[4]));
    const std::string aviso = partes[5];
    auto gravados = std::make_unique<ScriptedDialogs>();
    const ScriptedDialogs& dialogos = *gravados;
    auto anteriores = SetDialogs(std::move(gravados));
    TDM dm(partes[0]);
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, partes[1], std::stoi(partes[2]));
    const auto para = [&] {
        std::ofstream(aviso) << NomeDoPonto[ponto] << std::endl;
        for (;;) pause();
    };
    TRecebimentoPrincipal principal{[] { return std::string("S"); }, [](const std::string&) {}, [] { return 1; }};
    TfRecebimento r(comanda, principal);
    r.EsperaFinal = std::chrono::milliseconds(0);
    r.ExibeModal = [&](QDialog& d) {
        if (auto* pagamento = dynamic_cast<TfPagamento*>(&d)) {
            pagamento->edtValor->setText(r.edtAPagar->text());
            pagamento->pagar(0);
        } else if (auto* dados = dynamic_cast<TfseleDadosNFCe*>(&d)) {
            if (ponto == NosDadosDaNFCe) para();
            dados->btnConfirmarClick();
        }
    };
    ASSERT_TRUE(r.FormShow());
    // The first step shown once the order is committed, seen from a
    // connection of its own.
    TDbConnection olho;
    olho.Params = dm.Banco.Params;
    olho.Params.Terminal.clear();
    QTimer passos;
    passos.setInterval(0);
    QObject::connect(&passos, &QTimer::timeout, [&] {
        TDbQuery q(olho);
        q.SetSQL("select count(*) from pedido where cliente = :cliente");
        q.ParamByName("cliente").SetInteger(comanda);
        q.Open();
        if (q.Fields(0).AsInteger() > 0) para();
    });
    if (ponto == DepoisDoCommit) passos.start();
    TDbDataSet& formas = DM->qFormasPagto;
    for (int i = 0; i < formas.RecordCount(); ++i)
        if (formas.RowAt(i)[formas.FieldDefs().IndexOf("CODIGO")].AsInteger() == FormaNFCe) r.gridFPagtoClick(i);
    ASSERT_TRUE(r.btnConfirmar->isEnabled()) << dialogos.ShownTexts();
    r.btnConfirmarClick();
    ADD_FAILURE() << "o terminal devia ter sido encerrado em: " << NomeDoPonto[ponto] << "\n"
                  << dialogos.ShownTexts();
    SetDialogs(std::move(anteriores));
}

} // namespace
