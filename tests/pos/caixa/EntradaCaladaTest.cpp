// A supply typed on the register consultation whose link to the server goes
// silent (no FIN, no RST: the server keeps the terminal's connection) just
// before its commit and just after it. The terminal reaches its own server
// through a relay that falls silent then and takes the network down with it;
// the test runs in a network namespace of its own. The cashier is told
// within the connection time, every other action acts once the network is
// back, the next "Gravar" stores the supply once, and another terminal's
// write goes through: nothing waits for the system's TCP keepalive.
#include <chrono>
#include <memory>
#include <string>

#include "platform/db/DbTransaction.h"
#include "pos/core/uGuarda.h"
#include "tests/pos/caixa/ConsultaFixture.h"
#include "tests/support/CorteAntesDoCommit.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/RepasseTcp.h"
#include "tests/support/ServidorFirebirdRede.h"

namespace {

using Relogio = std::chrono::steady_clock;

// The program's connection time (its default) and what a loaded machine
// may take past it: a bound, never a wait.
constexpr auto TempoConexao = std::chrono::seconds(5);
constexpr auto Folga = std::chrono::seconds(20);

const char* const Entradas = "select count(*) from sangria where descricao = 'REFORÇO'";

class EntradaCalada : public ConsultaFixture, public ::testing::WithParamInterface<bool> {
protected:
    static void SetUpTestSuite() {
        if (!DentroDoNamespace()) return;
        LigaRede(true);
        servidor_ = std::make_unique<ServidorFirebirdRede>("127.0.0.1");
        CriaBanco(std::make_unique<TempDatabase>(servidor_->Acesso(), TempDatabase::TContents::Schema));
        repasse_ = std::make_unique<RepasseTcp>(std::stoi(db_->Params().Port));
        portaTerminal_ = repasse_->Porta();
    }
    static void TearDownTestSuite() {
        portaTerminal_ = 0;
        repasse_.reset();
        BancoReal::TearDownTestSuite();
        servidor_.reset();
    }
    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        if (!NamespaceDeRedePossivel()) GTEST_SKIP() << "precisa de root e de um namespace de rede próprio";
        if (!DentroDoNamespace()) {
            const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
            NoNamespaceProprio(std::string(teste->test_suite_name()) + "." + teste->name());
            naCopia_ = true;
            return;
        }
        ConsultaFixture::SetUp();
    }
    void TearDown() override {
        if (!naCopia_) ConsultaFixture::TearDown();
    }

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

    // Another terminal's write, waiting at most 1 s for a row held.
    static bool OutroGrava(const std::string& sql) {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        t.LockTimeout = 1;
        TDbQuery q(*c, &t);
        q.SetSQL(sql);
        try {
            q.ExecSQL();
            t.Commit();
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    }

    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }

    bool naCopia_ = false;  // the test ran in the copy in its namespace
    inline static std::unique_ptr<ServidorFirebirdRede> servidor_;
    inline static std::unique_ptr<RepasseTcp> repasse_;
};

TEST_P(EntradaCalada, ToldWithinTheConnectionTimeThenStoredOnceAndNothingElseWaits) {
    if (naCopia_) return;
    const bool depoisDoCommit = GetParam();
    GravaTodos({"delete from sangria where descricao = 'REFORÇO'"});
    DigitaEntrada();
    dialogos_->ClearShown();
    if (depoisDoCommit)
        repasse_->CalaQuando([] { return Consulta(Entradas, "0") != "0"; }, [] { LigaRede(false); });
    else
        repasse_->CalaQuando(DepoisDaUltimaGravacao([](const std::string& sql) { return Consulta(sql, "0"); }),
                             [] { LigaRede(false); });
    const auto inicio = Relogio::now();
    Grava();
    const auto dito = Relogio::now() - inicio;
    ASSERT_TRUE(repasse_->Cortou());
    std::cout << "dito em " << std::chrono::duration_cast<std::chrono::milliseconds>(dito).count() << " ms\n";
    EXPECT_LT(dito, 2 * TempoConexao + Folga);
    EXPECT_TRUE(Contou(depoisDoCommit ? "Não se sabe ainda se a gravação chegou ao servidor" : "Nada foi gravado"))
        << dialogos_->ShownTexts();
    EXPECT_TRUE(form_->Editando());
    EXPECT_EQ(form_->edtValor->text(), "50,00");

    LigaRede(true);
    // Any other action acts, with no word of a lost connection.
    dialogos_->ClearShown();
    bool agiu = false;
    const auto volta = Relogio::now();
    ExecutaComGuarda([&] {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("select count(*) from caixa");
        q.Open();
        agiu = true;
    });
    EXPECT_TRUE(agiu);
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->ShownTexts();
    EXPECT_LT(Relogio::now() - volta, Folga);

    // The same "Gravar": stored once, whatever became of the first.
    Grava();
    EXPECT_EQ(Consulta(Entradas), "1") << dialogos_->ShownTexts();
    EXPECT_FALSE(form_->Editando());
    if (depoisDoCommit) {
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
