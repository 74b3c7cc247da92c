// A seeded random shift through the real routines: sales by the quick sale
// into tabs, open lines cancelled, tabs received with one to four payment
// forms (cash last, with change), sales deleted from the cash consultation,
// supplies and withdrawals, and the register closed with a tab left open.
// The closing report's "Total em Caixa" must equal the opening float plus
// the payments of the orders that still exist, less their change, plus the
// supplies less the withdrawals; the amount the closing question names must
// be the amount written off; after the closing nothing more is booked.
// The seed is printed; PDV_SEMENTE replays one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/FormatBR.h"
#include "pos/caixa/uAbreCaixa.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/comum/uGradeDados.h"
#include "platform/ui/uModeloDados.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/uComandaAberta.h"
#include "pos/receb/uRecebimento.h"
#include "pos/relatorios/udmrel.h"
#include "pos/vendas/uVendaRapida.h"
#include "tests/pos/caixa/CaixaFixture.h"

namespace {

struct TProduto {
    int codigo;
    const char* cupom;
    const char* preco;  // as SQL text
    double venda;
};
const TProduto Produtos[] = {
    {1, "CHOPE", "9.90", 9.90}, {2, "FRITAS", "32.50", 32.50}, {3, "AGUA", "4.40", 4.40}, {4, "PICANHA", "89.00", 89.00}};
// Plain forms: no discount, no password, no NFC-e question.
const TFormaPagto Formas[] = {
    {1, "DINHEIRO", 0, 0, "", ""}, {2, "DEBITO", 0, 0, "", ""}, {3, "CREDITO", 0, 0, "", ""}, {4, "PIX", 0, 0, "", ""}};

class TurnoAleatorio : public CaixaTeste {
protected:
    void SetUp() override {
        CaixaTeste::SetUp();
        for (const char* t : {"prefechamento", "impressao", "clientes"}) Executa(std::string("delete from ") + t);
        for (int tab = 1; tab <= 6; ++tab)  // the tabs' cards
            Executa("insert into clientes (codigo, nome, tipo) values (" + std::to_string(tab) + ", 'MESA " +
                    std::to_string(tab) + "', 1)");
        for (const TProduto& p : Produtos)
            Executa("insert into produtos (codigo, nome, cupom, venda, ativo, calculoservico) values (" +
                    std::to_string(p.codigo) + ", '" + p.cupom + "', '" + p.cupom + "', " + p.preco +
                    ", 'S', 'N')");
        for (const TFormaPagto& f : Formas)
            Executa("insert into formapagto (codigo, descricao, tipo, senha, nfce) values (" +
                    std::to_string(f.codigo) + ", '" + f.descricao + "', 0, 'N', 'N')");
        Executa("update configuracao set senhamaster = '" + PasswordHash::Hash("4321", 1000) +
                "', cobrarservico = 'N', couvert = 'N', impcaixa = 'X', estoque = 'N'");
        rel_ = std::make_unique<Tdmrel>(*dm_);
    }
    void TearDown() override {
        venda_.reset();
        rel_.reset();
        CaixaTeste::TearDown();
    }

    // The register opened through its form with the float typed.
    int Abre(Currency suprimento) {
        TfAbreCaixa abertura(principal_->vusucod);
        abertura.edtvalor->setText(QString::fromStdString(FormatBR::Numero(suprimento, 2)));
        dialogos_->QueueAnswer(DialogResult::Yes);
        abertura.btnAbreClick();
        if (!abertura.Resultado()) return 0;
        principal_->CaixaAberto(*abertura.Resultado());
        return *abertura.Resultado();
    }

    TfVendaRapida& Venda() {
        if (!venda_) {
            TVendaRapidaPrincipal p;
            p.vtipovenda = [] { return 2; };  // back to the map: no payment at once
            p.btnMapaPedidosClick = [] {};
            p.AbreRecebimento = [](int) {};
            venda_ = std::make_unique<TfVendaRapida>(std::move(p));
            venda_->FormShow();
        }
        return *venda_;
    }

    // Lines typed into the quick sale for the tab, then processed.
    void Vende(int tab, std::mt19937& rnd) {
        TfVendaRapida& v = Venda();
        v.edtCodCli->setText(QString::number(tab));
        const int linhas = 1 + static_cast<int>(rnd() % 3);
        for (int i = 0; i < linhas; ++i) {
            const TProduto& p = Produtos[rnd() % std::size(Produtos)];
            v.IncluiItem(p.codigo, p.cupom, p.venda, 1 + static_cast<double>(rnd() % 3), Currency(), "");
        }
        v.btnProcessarClick();
    }

    // An open line cancelled (deleted without being marked).
    void Cancela() {
        TComandaAberta comanda(dm_->Banco, dm_->transacao);
        const std::string codigo = Texto("select first 1 codigo from pedidotemp order by codigo desc");
        if (codigo.empty()) return;
        comanda.Apaga(TDbValue(std::stoi(codigo)));
        dm_->transacao.CommitRetaining();
    }

    // The tab received with 1 to 4 forms; cash, when chosen, is last and may give change.
    void Recebe(int tab, std::mt19937& rnd) {
        if (Texto("select count(*) from pedidotemp where cliente = " + std::to_string(tab)) == "0") return;
        TRecebimentoPrincipal p;
        p.vrecibo = [] { return std::string("N"); };
        p.DefineRecibo = [](const std::string&) {};
        p.vusucod = [this] { return principal_->vusucod; };
        TfRecebimento r(tab, p);
        r.EsperaFinal = std::chrono::milliseconds(0);
        ASSERT_TRUE(r.FormShow());
        const int formas = 1 + static_cast<int>(rnd() % 4);
        Currency resto = r.vTotalBruto;
        for (int i = formas - 1; i >= 0 && resto > Currency(0); --i) {
            const TFormaPagto& f = Formas[i];
            Currency valor = resto;
            if (i > 0) valor = Currency::FromDouble(resto.ToDouble() * (1 + rnd() % 60) / 100.0).Round(2);
            if (i == 0) valor += Currency(static_cast<int>(rnd() % 3) * 5);  // change in cash
            if (valor <= Currency(0)) continue;
            r.IncluiPagamento(f, valor, false);
            r.AtualizaValores();
            resto = r.vResto;
        }
        if (r.vResto > Currency(0)) {
            r.IncluiPagamento(Formas[0], r.vResto, false);
            r.AtualizaValores();
        }
        r.btnConfirmarClick();
    }

    // A sale deleted from the cash consultation with the supervisor password.
    void ExcluiVenda(int caixa, std::mt19937& rnd) {
        const std::string n = Texto("select count(*) from pedido where caixa = " + std::to_string(caixa));
        if (n == "0") return;
        Tfrel_caixa consulta(*dm_, *rel_);
        consulta.ExibeModal = [](QDialog& d) {
            auto& s = dynamic_cast<TfSenhaMaster&>(d);
            s.edtSenha->setText("4321");
            s.btnConfirmarClick();
        };
        consulta.show();
        QApplication::processEvents();
        TModeloDados& caixas = consulta.gridCaixas->Modelo();
        for (int l = 0; l < caixas.rowCount(); ++l)
            if (caixas.Texto(l, 0) == std::to_string(caixa)) consulta.gridCaixas->SelecionaLinha(l);
        TModeloDados& pedidos = consulta.gridPedidos->Modelo();
        ASSERT_GT(pedidos.rowCount(), 0);
        consulta.gridPedidos->SelecionaLinha(static_cast<int>(rnd() % pedidos.rowCount()));
        consulta.btnExcluirVendaClick();
        consulta.close();
    }

    // A supply ("E") or withdrawal ("S") through the shared dataset's rules.
    void Sangria(int caixa, const char* tipo, Currency valor) {
        TDbDataSet& q = dm_->qSangria;
        q.Close();
        q.ParamByName("caixa").SetInteger(caixa);
        q.Open();
        q.Append();
        q.FieldByName("TIPO").SetString(tipo);
        q.FieldByName("DESCRICAO").SetString("MOVIMENTO");
        q.FieldByName("VALOR").SetCurrency(valor);
        q.Post();
        q.Close();
    }

    static Currency Valor(const std::string& sql) {
        const std::string t = Texto(sql);
        return t.empty() ? Currency() : Currency::FromString(t);
    }

    // The amount after "=" on the report line that starts with the label.
    std::optional<Currency> DoRelatorio(const std::string& rotulo) const {
        for (const auto& arquivo : ArquivosDeCaixa()) {
            std::ifstream in(arquivo, std::ios::binary);
            std::string linha;
            while (std::getline(in, linha))
                if (linha.rfind(rotulo, 0) == 0) {
                    std::string v = linha.substr(linha.rfind('=') + 1);
                    v.erase(0, v.find_first_not_of(' '));
                    if (!v.empty() && v.back() == '\r') v.pop_back();
                    return FormatBR::ParaMoeda(v);
                }
        }
        return std::nullopt;
    }

    std::unique_ptr<Tdmrel> rel_;
    std::unique_ptr<TfVendaRapida> venda_;
};

unsigned Semente(int rodada) {
    if (const char* s = std::getenv("PDV_SEMENTE")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}() + static_cast<unsigned>(rodada);
}

}  // namespace

TEST_F(TurnoAleatorio, TheRegistersMoneyAddsUpWhateverTheCashierDoes) {
    const unsigned semente = Semente(0);
    std::cout << "semente do turno: " << semente << " (PDV_SEMENTE=" << semente << " repete)" << std::endl;
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rnd(semente);
    Entra(1);

    const Currency suprimento = Currency(static_cast<int>(rnd() % 200));
    const int caixa = Abre(suprimento);
    ASSERT_GT(caixa, 0);
    for (int passo = 0; passo < 30; ++passo) {
        const int tab = 1 + static_cast<int>(rnd() % 4);
        switch (rnd() % 7) {
        case 0:
        case 1: Vende(tab, rnd); break;
        case 2: Cancela(); break;
        case 3:
        case 4: Recebe(tab, rnd); break;
        case 5: ExcluiVenda(caixa, rnd); break;
        default: Sangria(caixa, rnd() % 2 ? "E" : "S", Currency(1 + static_cast<int>(rnd() % 50))); break;
        }
        ASSERT_FALSE(HasFatalFailure()) << "passo " << passo;
    }
    Vende(5, rnd);  // a tab left open at the closing
    std::cout << "pedidos " << Texto("select count(*) from pedido") << ", pagamentos "
              << Texto("select count(*) from pagcaixa") << ", cancelados " << Texto("select count(*) from pedidoscanc")
              << ", sangrias " << Texto("select count(*) from sangria") << ", abertas "
              << Texto("select count(*) from pedidotemp") << std::endl;

    // The closing: the amount the question names is the amount written off.
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::Yes);
    principal_->btnCaixaClick();
    ASSERT_FALSE(dialogos_->Shown().empty());
    const std::string pergunta = dialogos_->Shown()[0].text;
    const std::string prefixo = "Existe R$ ";
    ASSERT_EQ(pergunta.rfind(prefixo, 0), 0u) << pergunta;
    const Currency perguntado =
        FormatBR::ParaMoeda(pergunta.substr(prefixo.size(), pergunta.find(" em aberto") - prefixo.size()));
    EXPECT_EQ(Valor("select sum(ptotal) from perdas where caixa = " + std::to_string(caixa)), perguntado);
    EXPECT_EQ(Texto("select sit from caixa where codigo = " + std::to_string(caixa)), "F");

    // The report's total in the drawer: the float, the payments of the
    // orders that still exist less their change, supplies less withdrawals.
    const std::string c = std::to_string(caixa);
    const Currency esperado =
        suprimento +
        Valor("select sum(pc.valor) from pagcaixa pc join pedido p on p.codigo = pc.pedido where p.caixa = " + c) -
        Valor("select sum(troco) from pedido where caixa = " + c) +
        Valor("select sum(valor) from sangria where tipo = 'E' and caixa = " + c) -
        Valor("select sum(valor) from sangria where tipo = 'S' and caixa = " + c);
    EXPECT_EQ(Valor("select count(*) from pagcaixa where pedido not in (select codigo from pedido)"), Currency());
    EXPECT_EQ(DoRelatorio("(=) Total em Caixa"), esperado);

    // Nothing more goes into the closed register: the quick sale refuses,
    // and the database refuses an order, a payment or a withdrawal.
    const std::string antes = Texto("select count(*) from pedidotemp");
    dialogos_->ClearShown();
    Vende(6, rnd);
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Abra o caixa!") || Mostrou(DialogKind::Message, "Abra o caixa!"));
    EXPECT_EQ(Texto("select count(*) from pedidotemp"), antes);
    EXPECT_EQ(Venda().tabItens.RecordCount() > 0, true) << "the lines stay on screen";
    EXPECT_ANY_THROW(Executa("insert into pagcaixa values (1, 10, " + c + ", 1, 1)"));
    dm_->transacao.RollbackRetaining();
    EXPECT_ANY_THROW(Executa("insert into pedido (codigo, caixa, total) values (99999, " + c + ", 10)"));
    dm_->transacao.RollbackRetaining();
    EXPECT_ANY_THROW(Sangria(caixa, "E", Currency(10)));
    dm_->qSangria.Cancel();
    dm_->transacao.RollbackRetaining();
    EXPECT_EQ(Texto("select count(*) from pagcaixa where caixa = " + c + " and pedido not in (select codigo from pedido)"),
              "0");
}
