// A supply typed on the register consultation whose link to the server goes
// silent (no FIN, no RST: the server keeps the terminal's connection) just
// before its commit and just after it. The terminal reaches its own server
// through a relay that falls silent then and takes the network down with it;
// the test runs in a network namespace of its own. The cashier is told
// within the connection time, every other action acts once the network is
// back, the next "Gravar" stores the supply once, and another terminal's
// write goes through: nothing waits for the system's TCP keepalive.
#include <string>

#include "platform/db/DbTransaction.h"
#include "pos/core/uGuarda.h"
#include "tests/pos/caixa/ConsultaFixture.h"
#include "tests/support/pos/ComLigacaoCalada.h"

namespace {

const char* const Entradas = "select count(*) from sangria where descricao = 'REFORÇO'";

class EntradaCalada : public ComLigacaoCalada<ConsultaFixture> {
protected:
    // A supply of R$ 50,00 typed, not saved.
    void DigitaEntrada() {
        Abre();
        VaiParaCaixa(8);
        form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
        form_->btnNovoClick();
        form_->rgTipoSangria->button(0)->setChecked(true);
        form_->edtDescricao->setText("reforço");
        form_->edtValor->setText("50,00");
    }
    void Grava() { form_->btnNovoClick(); }

    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }
};

TEST_P(EntradaCalada, ToldWithinTheConnectionTimeThenStoredOnceAndNothingElseWaits) {
    if (NaCopia()) return;
    GravaTodos({"delete from sangria where descricao = 'REFORÇO'"});
    DigitaEntrada();
    dialogos_->ClearShown();
    CalaNoCommit(Entradas);
    const auto dito = Cronometra([&] { Grava(); });
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_LT(dito, 2 * TempoConexao + Folga);
    EXPECT_TRUE(Contou(DepoisDoCommit() ? "Não se sabe ainda se a gravação chegou ao servidor" : "Nada foi gravado"))
        << dialogos_->ShownTexts();
    EXPECT_TRUE(form_->Editando());
    EXPECT_EQ(form_->edtValor->text(), "50,00");

    // Any other action acts, with no word of a lost connection; a query of
    // the terminal's own too.
    VoltaEOutraAcaoAge();
    bool agiu = false;
    ExecutaComGuarda([&] {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("select count(*) from caixa");
        q.Open();
        agiu = true;
    });
    EXPECT_TRUE(agiu);
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->ShownTexts();

    // The same "Gravar": stored once, whatever became of the first.
    Grava();
    EXPECT_EQ(Consulta(Entradas), "1") << dialogos_->ShownTexts();
    EXPECT_FALSE(form_->Editando());
    if (DepoisDoCommit()) {
        EXPECT_TRUE(Contou("A entrada de R$ 50,00 foi gravada (a conexão caiu depois da gravação)."))
            << dialogos_->ShownTexts();
    }
    EXPECT_FALSE(Contou("Conexão com o banco de dados perdida")) << dialogos_->ShownTexts();
    // Another terminal changes the supply's row and closes the register.
    EXPECT_TRUE(OutroGrava("update sangria set valor = 60 where descricao = 'REFORÇO'"));
    EXPECT_TRUE(OutroGrava("update caixa set sit = 'F' where codigo = 8"));
}

// Silent just before the commit reached the server, and just after.
INSTANTIATE_TEST_SUITE_P(Consulta, EntradaCalada, ::testing::Values(false, true));

} // namespace
