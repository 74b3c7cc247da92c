// The register consultation's writes with the answer to their commit lost
// on the way back (the terminal reaches the server through a relay that
// cuts the connection once the server has done the work): a supply, a
// withdrawal and a receipt queued for the print server. Whatever became of
// the write, the screen then shows what the server holds and the next click
// stores nothing twice.
#include <functional>
#include <string>
#include <vector>

#include "pos/core/uGuarda.h"
#include "tests/pos/caixa/ConsultaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

class ConsultaNaRede : public ConsultaFixture {
public:
    static void GravaCadastros() {}
};

class GravacaoPerdida : public ComRepasse<ConsultaNaRede>, public ::testing::WithParamInterface<int> {
protected:
    // A writing action of the screen: how it is made ready, the click that
    // writes (the same click the user repeats), the rows it stores and what
    // the cashier is told when it was stored although its answer was lost.
    struct TAcao {
        std::string nome;
        std::function<void(GravacaoPerdida&)> prepara;
        std::function<void(GravacaoPerdida&)> clica;
        std::string linhas;
        std::string gravada;
    };

    static std::vector<TAcao> Acoes() {
        auto sangria = [](const char* tipo) {
            return [tipo](GravacaoPerdida& t) {
                t.Abre();
                t.VaiParaCaixa(8);
                t.form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
                t.form_->btnNovoClick();
                t.form_->rgTipoSangria->button(std::string(tipo) == "E" ? 0 : 1)->setChecked(true);
                t.form_->edtDescricao->setText("reforço");
                t.form_->edtValor->setText("50,00");
            };
        };
        auto grava = [](GravacaoPerdida& t) { t.form_->btnNovoClick(); };
        return {
            {"entrada", sangria("E"), grava, "select count(*) from sangria where descricao = 'REFORÇO'",
             "A entrada de R$ 50,00 foi gravada (a conexão caiu depois da gravação)."},
            {"saída", sangria("S"), grava, "select count(*) from sangria where descricao = 'REFORÇO'",
             "A saída de R$ 50,00 foi gravada (a conexão caiu depois da gravação)."},
            {"comprovante",
             [](GravacaoPerdida& t) {
                 t.Abre();
                 t.VaiParaPedido(501);
             },
             [](GravacaoPerdida& t) { t.form_->btnComprovanteClick(); },
             "select count(*) from prefechamento where pedido = 501",
             "O comprovante da venda 501 já estava na fila de impressão (a conexão caiu depois da gravação): não foi "
             "enviado de novo."},
        };
    }

    // A clean start for the action, made ready, the cut armed by `arma`,
    // then the click, which the relay cut.
    void CortaNa(const TAcao& acao, const std::function<void()>& arma) {
        GravaTodos({"delete from sangria where descricao = 'REFORÇO'", "delete from prefechamento"});
        acao.prepara(*this);
        dialogos_->ClearShown();
        arma();
        Clica(acao);
        ASSERT_TRUE(repasse_->Cortou());
    }
    void Clica(const TAcao& acao) { acao.clica(*this); }
    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }
    std::string Dialogos() const { return dialogos_->ShownTexts(); }
};

// Stored, the answer lost, the server answering the layer's question at
// once: one row, the screen goes on as after a save (a supply listed, the
// form out of editing).
TEST_P(GravacaoPerdida, StoredWithTheAnswerLostIsKeptOnce) {
    {
        const TAcao acao = Acoes()[static_cast<size_t>(GetParam())];
        CortaNa(acao, [&] { CortaQuandoGravado(acao.linhas); });
        EXPECT_EQ(Consulta(acao.linhas), "1") << Dialogos();
        EXPECT_FALSE(form_->Editando());
        if (acao.nome != "comprovante") {
            EXPECT_TRUE(Contou(acao.gravada)) << Dialogos();
            EXPECT_EQ(form_->btnNovo->text(), "Novo");
        }
    }
}

// Stored, the answer lost and the server out of reach: the cashier reads
// that it is not known yet; the same click once the server is back asks it
// first, tells what was stored and stores nothing again.
TEST_P(GravacaoPerdida, InDoubtTheNextClickAsksAndStoresNothingTwice) {
    {
        const TAcao acao = Acoes()[static_cast<size_t>(GetParam())];
        CortaNa(acao, [&] { CortaQuandoGravadoEmDuvida(acao.linhas); });
        EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
        EXPECT_EQ(Consulta(acao.linhas), "1");

        dialogos_->ClearShown();
        Clica(acao);
        EXPECT_EQ(Consulta(acao.linhas), "1") << Dialogos();
        EXPECT_TRUE(Contou(acao.gravada)) << Dialogos();
        EXPECT_FALSE(form_->Editando());
        // The next click acts as usual.
        dialogos_->ClearShown();
        if (acao.nome == "comprovante") {
            Clica(acao);
            EXPECT_EQ(Consulta(acao.linhas), "2") << Dialogos();
        }
    }
}

// Cut after the unit's work and before its commit: nothing stored, the
// cashier told so; what was typed stays, and the same click stores it once.
TEST_P(GravacaoPerdida, CutBeforeTheCommitKeepsWhatWasTypedAndTheNextClickStoresIt) {
    {
        const TAcao acao = Acoes()[static_cast<size_t>(GetParam())];
        CortaNa(acao, [&] { CortaNaIdentidade(); });
        EXPECT_EQ(Consulta(acao.linhas), "0");
        EXPECT_TRUE(Contou("Conexão com o banco de dados perdida")) << Dialogos();
        if (acao.nome != "comprovante") {
            EXPECT_TRUE(Contou("Nada foi gravado")) << Dialogos();
            EXPECT_TRUE(form_->Editando());
            EXPECT_EQ(form_->edtValor->text(), "50,00");
        }

        dialogos_->ClearShown();
        Clica(acao);
        EXPECT_EQ(Consulta(acao.linhas), "1") << Dialogos();
        EXPECT_FALSE(form_->Editando());
    }
}

// A supply in doubt given up (the form closed) and the program started
// again: once the server answers, the first action tells it, once.
// The supply, the withdrawal and the receipt queued.
INSTANTIATE_TEST_SUITE_P(AcoesDaConsulta, GravacaoPerdida, ::testing::Values(0, 1, 2));

using GravacaoPerdidaReinicio = GravacaoPerdida;

TEST_F(GravacaoPerdidaReinicio, ASupplyInDoubtIsToldOnceAfterARestart) {
    const TAcao entrada = Acoes()[0];
    entrada.prepara(*this);
    CortaQuandoGravado(entrada.linhas);
    repasse_->RecusaNovas(true);
    Clica(entrada);
    ASSERT_TRUE(repasse_->Cortou());
    form_->close();
    form_.reset();
    rel_.reset();
    dm_.reset();  // the program ends while the server is away

    ReiniciaEContaUmaVez(entrada.gravada);
    EXPECT_EQ(Consulta(entrada.linhas), "1");
}

} // namespace
