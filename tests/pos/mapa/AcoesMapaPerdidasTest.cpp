// The writes of the orders map, of its tab dialogs and of the register
// opening with the answer to their commit lost on the way back (the terminal
// reaches the server through a relay that cuts the connection once the
// server has done the work). Whatever became of the write, the effect is
// there once, the cashier reads what the server holds, and the click the
// screen offers next does not do it twice.
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PasswordHash.h"
#include "pos/caixa/uAbreCaixa.h"
#include "pos/mapa/uDadosPedido.h"
#include "pos/mapa/uMudaPessoas.h"
#include "pos/mapa/uUnirConsumo.h"
#include "tests/pos/mapa/MapaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

using MapaCortado = ComRepasse<MapaFixture>;

// What the cashier was shown.
class MapaPerdido : public MapaCortado {
protected:
    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }
    std::string Dialogos() const { return dialogos_->ShownTexts(); }
};

class AcoesMapaPerdidas : public MapaPerdido, public ::testing::WithParamInterface<int> {
protected:
    // A writing action: how it is made ready, the click that writes (the
    // one the cashier repeats), the query counting its effect, that count
    // once done, and what the cashier reads when it was stored although its
    // answer was lost, and when the connection broke before the commit.
    struct TAcao {
        std::string nome;
        std::function<void(AcoesMapaPerdidas&)> prepara;
        std::function<void(AcoesMapaPerdidas&)> clica;
        std::string efeito;
        std::string feito;
        std::string gravada;
        std::string nadaFeito;
    };

public:
    static std::string Nome(int acao) { return Acoes()[static_cast<size_t>(acao)].nome; }

protected:
    static std::function<void(AcoesMapaPerdidas&)> LinhaDasFritas() {
        return [](AcoesMapaPerdidas& t) {
            t.Seleciona(10);
            t.mapa_->DBGrid1->setCurrentCell(1, 0);
        };
    }

    static std::vector<TAcao> Acoes() {
        const std::string depois = " (a conexão caiu depois da gravação).";
        return {
            {"AberturaDoCaixa",
             [](AcoesMapaPerdidas& t) {
                 GravaTodos({"delete from caixa"});
                 t.abertura_ = std::make_unique<TfAbreCaixa>(1);
                 t.abertura_->edtvalor->setText("50,00");
             },
             [](AcoesMapaPerdidas& t) {
                 t.dialogos_->QueueAnswer(DialogResult::Yes);  // "Confirma a abertura do caixa?"
                 t.abertura_->btnAbreClick();
             },
             "select count(*) from caixa where sit = 'A' and suprimento = 50", "1", " foi aberto" + depois,
             "O caixa não foi aberto."},
            {"CancelarItem",
             [](AcoesMapaPerdidas& t) {
                 // Stored hashed already: the check of the password writes nothing.
                 GravaTodos({"update configuracao set senhamaster = '" + PasswordHash::Hash("CHEFE", 1000) + "'"});
                 LinhaDasFritas()(t);
             },
             [](AcoesMapaPerdidas& t) {
                 t.acoes_.push_back(Senha("CHEFE"));
                 t.mapa_->btnCancelarItemClick();
             },
             "select count(*) from pedidoscanc where cliente = 10 and produto = 2", "1",
             "O item PORÇÃO DE FRITAS da comanda 10 foi cancelado" + depois, "Nada foi cancelado."},
            // The tab dialogs stay open after a failure: their "Confirmar"
            // is the next click.
            {"UnirComandas",
             [](AcoesMapaPerdidas& t) {
                 t.unir_ = std::make_unique<TfUnirConsumo>();
                 t.unir_->edtDe->setText("10");
                 t.unir_->edtPara->setText("30");
             },
             [](AcoesMapaPerdidas& t) { t.unir_->btnConfirmarClick(); },
             "select count(*) from pedidotemp where cliente = 30 and mesa = 5 and pessoas = 4", "2",
             "Os itens da comanda 10 passaram para a comanda 30" + depois, "Nada foi unido."},
            // The same count set twice is harmless by nature; the cashier is
            // still told what the server holds.
            {"PessoasNaMesa",
             [](AcoesMapaPerdidas& t) {
                 t.pessoas_ = std::make_unique<TfMudaPessoas>(10, 2, t.mapa_->ExibeModal);
                 t.pessoas_->edtpessoas->setText("3");
             },
             [](AcoesMapaPerdidas& t) { t.pessoas_->btnConfirmarClick(); },
             "select count(*) from pedidotemp where cliente = 10 and pessoas = 3", "2",
             "A comanda 10 passou a ter 3 pessoas" + depois, "Nada foi alterado."},
            {"ReimprimirSelecionados",
             [](AcoesMapaPerdidas& t) {
                 t.Seleciona(10);
                 t.mapa_->DBGrid1->selectRow(0);
                 t.mapa_->DBGrid1->selectRow(1);
             },
             [](AcoesMapaPerdidas& t) { t.mapa_->btnReimprimirSelecionadosClick(); },
             "select count(*) from impressao where cliente = 10", "2",
             "A reimpressão dos itens CERVEJA LONG NECK, PORÇÃO DE FRITAS da comanda 10 foi para a fila de "
             "impressão" + depois,
             "Nenhum pedido foi reimpresso."},
            {"ImprimirPedidoNovamente", LinhaDasFritas(),
             [](AcoesMapaPerdidas& t) { t.mapa_->ImprimirPedidoNovamenteClick(); },
             "select count(*) from impressao where produto = 2", "1",
             "A reimpressão do item PORÇÃO DE FRITAS da comanda 10 foi para a fila de impressão" + depois,
             "Nenhum pedido foi reimpresso."},
            // The line's details, a dialog of the map, reprint the line.
            {"ReimprimirNosDetalhes", LinhaDasFritas(),
             [](AcoesMapaPerdidas& t) {
                 t.acoes_.push_back([](QDialog& d) { dynamic_cast<TfDadosPedido&>(d).btnReimprimirClick(); });
                 t.mapa_->DBGrid1DblClick();
             },
             "select count(*) from impressao where produto = 2", "1",
             "A reimpressão do item PORÇÃO DE FRITAS da comanda 10 foi para a fila de impressão" + depois,
             "Nenhum pedido foi reimpresso."},
            {"PreFechamento",
             [](AcoesMapaPerdidas& t) {
                 t.dm_->rota.vimpcaixa = "Servidor";
                 t.Seleciona(20);
             },
             [](AcoesMapaPerdidas& t) { t.mapa_->btnPreFechamentoClick(); },
             "select count(*) from prefechamento where cliente = 20", "1",
             "A conta da comanda 20 foi para a fila de impressão" + depois, "Nenhuma conta foi impressa."},
        };
    }

    void SetUp() override {
        MapaPerdido::SetUp();
        if (!repasse_) return;
        GravaTodos({"delete from caixa where codigo <> 7",
                    "update or insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
                    "values (7, current_date, current_time, 1, 'A', 0) matching (codigo)"});
        acao_ = Acoes()[static_cast<size_t>(GetParam())];
        acao_.prepara(*this);
        dialogos_->ClearShown();
    }
    void TearDown() override {
        abertura_.reset();
        unir_.reset();
        pessoas_.reset();
        MapaPerdido::TearDown();
    }

    // The click, which the relay armed by `arma` cuts.
    void Cortado(const std::function<void()>& arma) {
        arma();
        Clica();
        ASSERT_TRUE(repasse_->Cortou());
    }
    void Clica() {
        acao_.clica(*this);
        acoes_.clear();  // a dialog the click did not open
    }
    std::string Efeito() const { return Consulta(acao_.efeito); }

    TAcao acao_;
    std::unique_ptr<TfAbreCaixa> abertura_;
    std::unique_ptr<TfUnirConsumo> unir_;
    std::unique_ptr<TfMudaPessoas> pessoas_;
};

// Stored, the answer lost, the server answering the layer's question at
// once: the effect once, the cashier told it was stored.
TEST_P(AcoesMapaPerdidas, StoredWithTheAnswerLostIsDoneOnceAndTold) {
    Cortado([&] { CortaQuandoGravado(acao_.efeito); });
    EXPECT_EQ(Efeito(), acao_.feito) << Dialogos();
    EXPECT_TRUE(Contou(acao_.gravada)) << Dialogos();
    EXPECT_TRUE(!abertura_ || abertura_->Resultado()) << "the main window shows the register open";
}

// Stored, the answer lost and the server out of reach: the cashier reads
// that it is not known yet; the next click asks the server first, tells
// what it stored and does nothing twice.
TEST_P(AcoesMapaPerdidas, InDoubtTheNextClickAsksFirstAndDoesNothingTwice) {
    Cortado([&] { CortaQuandoGravadoEmDuvida(acao_.efeito); });
    EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
    EXPECT_EQ(Efeito(), acao_.feito);
    EXPECT_TRUE(!abertura_ || !abertura_->Resultado());

    dialogos_->ClearShown();
    Clica();
    EXPECT_EQ(Efeito(), acao_.feito) << Dialogos();
    EXPECT_TRUE(Contou(acao_.gravada)) << Dialogos();
    EXPECT_TRUE(!abertura_ || abertura_->Resultado());
    EXPECT_EQ(Consulta("select count(*) from caixa where sit = 'A'"), "1");
}

// Cut after the unit's work and before its commit: nothing stored, the
// cashier told so, and the same click then does it once.
TEST_P(AcoesMapaPerdidas, CutBeforeTheCommitDoesNothingAndTheNextClickDoesItOnce) {
    const std::string antes = Efeito();
    Cortado([&] { CortaNaIdentidade(); });
    EXPECT_EQ(Efeito(), antes);
    EXPECT_TRUE(Contou("Conexão com o banco de dados perdida")) << Dialogos();
    EXPECT_TRUE(Contou(acao_.nadaFeito)) << Dialogos();

    dialogos_->ClearShown();
    Clica();
    EXPECT_EQ(Efeito(), acao_.feito) << Dialogos();
    EXPECT_FALSE(Contou("Conexão com o banco de dados perdida")) << Dialogos();
}

INSTANTIATE_TEST_SUITE_P(Acoes, AcoesMapaPerdidas, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& i) { return AcoesMapaPerdidas::Nome(i.param); });

// The line's details stay open after a reprint in doubt: "Reimprimir" there
// again asks the server first and queues nothing twice.
using DetalhesPerdidos = MapaPerdido;

TEST_F(DetalhesPerdidos, ReprintClickedAgainInTheSameDialogQueuesOnce) {
    const std::string fila = "select count(*) from impressao where produto = 2";
    Seleciona(10);
    mapa_->DBGrid1->setCurrentCell(1, 0);
    acoes_.push_back([&](QDialog& d) {
        auto& detalhes = dynamic_cast<TfDadosPedido&>(d);
        CortaQuandoGravadoEmDuvida(fila);
        detalhes.btnReimprimirClick();
        ASSERT_TRUE(repasse_->Cortou());
        EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
        dialogos_->ClearShown();
        detalhes.btnReimprimirClick();
    });
    mapa_->DBGrid1DblClick();
    EXPECT_EQ(Consulta(fila), "1");
    EXPECT_TRUE(Contou("A reimpressão do item PORÇÃO DE FRITAS da comanda 10 foi para a fila de impressão (a conexão "
                       "caiu depois da gravação)."))
        << Dialogos();
}

} // namespace
