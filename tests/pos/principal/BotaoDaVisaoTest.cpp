// The button of the view already on screen is off: a click on it delivers no
// action, yet it still tells a unit in doubt once the server answers, as the
// first action of any other button would, and does nothing else.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "pos/core/uFormularios.h"
#include "pos/core/uGuarda.h"
#include "tests/pos/caixa/CaixaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

class CaixaNaRede : public CaixaTeste {
public:
    static void GravaCadastros() {}
};

// The views stand in as empty widgets: nothing of theirs runs on a timer
// that could tell the doubt before the click.
class BotaoDaVisao : public ComRepasse<CaixaNaRede> {
protected:
    void SetUp() override {
        ComRepasse<CaixaNaRede>::SetUp();
        for (const char* visao : Visoes) RegistraVisao(visao, [](QWidget* pai) { return std::make_unique<QWidget>(pai); });
    }
    void TearDown() override {
        // The registry is the program's: the other tests find it as they left it.
        for (const char* visao : Visoes) RegistraVisao(visao, nullptr);
        ComRepasse<CaixaNaRede>::TearDown();
    }
    static constexpr const char* Visoes[] = {"TfVendaRapida", "TfMapaPedidos", "TfDashBoard"};

    // A supply of the open register 5 written by a handler, its commit
    // stored and its answer lost with the server out of reach for the
    // question: in doubt.
    void SuprimentoEmDuvida() {
        const std::string gravado = "select count(*) from sangria where codigo = 90";
        CortaQuandoGravadoEmDuvida(gravado);
        ExecutaComGuarda([this] {
            Executa("insert into sangria (codigo, caixa, tipo, valor, descricao) values (90, 5, 'E', 50, 'REFORÇO')");
        });
        ASSERT_TRUE(repasse_->Cortou());
        ASSERT_TRUE(Mostrou(DialogKind::Error, "Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
        ASSERT_EQ(Numero(gravado), 1);
    }
    void Clica(QPushButton* botao) { QTest::mouseClick(botao, Qt::LeftButton); }
    std::string Dialogos() const {
        std::string todos;
        for (const DialogRecord& r : dialogos_->Shown()) todos += "[" + r.text + "] ";
        return todos;
    }
    bool Mostrou(DialogKind tipo, const std::string& parte) const {
        for (const DialogRecord& r : dialogos_->Shown())
            if (r.kind == tipo && r.text.find(parte) != std::string::npos) return true;
        return false;
    }
};

TEST_F(BotaoDaVisao, AClickOnTheViewOnScreenTellsAUnitInDoubtOnceAndDoesNothingElse) {
    Entra(1);
    AbreCaixa(5);
    QPushButton* naTela = principal_->btnMapaPedidos;
    Clica(naTela);
    ASSERT_FALSE(naTela->isEnabled()) << "the orders map is on screen";
    QWidget* mapa = principal_->Visao("TfMapaPedidos");

    // Nothing in doubt: the click does nothing at all.
    Clica(naTela);
    EXPECT_TRUE(dialogos_->Shown().empty()) << Dialogos();

    SuprimentoEmDuvida();
    dialogos_->ClearShown();
    Clica(naTela);
    ASSERT_EQ(dialogos_->Shown().size(), 1u) << Dialogos();
    EXPECT_TRUE(Mostrou(DialogKind::Message,
                        "chegou ao servidor antes de a conexão com o banco de dados cair: está gravada."))
        << Dialogos();
    // The same view stays, its button off.
    EXPECT_FALSE(naTela->isEnabled());
    EXPECT_FALSE(mapa->isHidden());
    EXPECT_TRUE(principal_->Visao("TfVendaRapida")->isHidden());
    EXPECT_TRUE(principal_->btnVendaRapida->isEnabled());
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa:000005");

    // Told once.
    Clica(naTela);
    EXPECT_EQ(dialogos_->Shown().size(), 1u) << Dialogos();
}

} // namespace
