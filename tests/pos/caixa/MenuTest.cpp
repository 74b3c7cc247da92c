// The management menu: the right each entry checks, the forms opened through
// the registry, the about box and the way out.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <set>

#include "pos/core/uFormularios.h"
#include "pos/principal/uMenuGerencial.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/uServidorRest.h"
#include "pos/principal/uSobre.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/caixa/CaixaFixture.h"

namespace {

// The refusal text that the no-rights test counts, once for each entry the user may not open.
const char* const SemDireito = "Você não tem acesso a essa operação";

// SetUp registers a factory for each entry's form class that records the class and rejects the
// dialog as soon as it is shown, so clicks never block. TearDown clears every entry's registration
// before the base fixture tears down.
class MenuTeste : public CaixaTeste {
protected:
    void SetUp() override {
        CaixaTeste::SetUp();
        for (const TEntradaMenu& e : TfMenuGerencial::Entradas()) {
            // Entries with no class are the way out. The about box is not registered here;
            // ClicaTudo watches the real TfSobre instead.
            if (e.classe.empty() || e.classe == "TfSobre") continue;
            // Copied so the lambda owns its class name instead of referring to the loop element.
            std::string classe = e.classe;
            RegistraFormulario(classe, [this, classe](QWidget* dono) {
                formularios_.insert(classe);
                // Armed before the dialog is returned, so its modal run ends at once rather than
                // waiting for input.
                WhenModalShown<QDialog>([](QDialog* d) { d->reject(); });
                return std::make_unique<QDialog>(dono);
            });
        }
    }
    void TearDown() override {
        // Passing nullptr unregisters each class, so later tests see no leftover factories.
        for (const TEntradaMenu& e : TfMenuGerencial::Entradas()) RegistraFormulario(e.classe, nullptr);
        CaixaTeste::TearDown();
    }
    // Clicks every entry but the way out; the captions of those that opened a form.
    std::set<std::string> ClicaTudo() {
        TfMenuGerencial menu;
        std::set<std::string> abriram;
        for (const TEntradaMenu& e : TfMenuGerencial::Entradas()) {
            if (e.classe.empty()) continue;
            // Cleared for each entry, so the check below reflects only this click.
            formularios_.clear();
            bool sobre = false;
            // The about box counts as opened when the watcher sees it; the watcher then closes it
            // with its own button.
            if (e.classe == "TfSobre")
                WhenModalShown<TfSobre>([&](TfSobre* s) {
                    sobre = true;
                    s->btnSair->click();
                });
            menu.Botao(e.legenda)->click();
            // A form entry counts as opened only if its factory recorded this entry's class during
            // the click.
            if (e.classe == "TfSobre" ? sobre : formularios_.count(e.classe) == 1) abriram.insert(e.legenda);
        }
        return abriram;
    }
    std::set<std::string> formularios_;  // classes opened
};

// Entries that open whatever rights the user has.
const std::set<std::string> Livres = {"Sobre a Aplicação"};

} // namespace

TEST_F(MenuTeste, UserWithoutRightsOpensOnlyTheFreeEntries) {
    Entra(2);
    EXPECT_EQ(ClicaTudo(), Livres);
    // Every entry but the way out and the free ones must refuse; with one free entry, 26 - 1 - 1 =
    // 24 refusal messages.
    EXPECT_EQ(Conta(DialogKind::Message, SemDireito), 26 - 1 - static_cast<int>(Livres.size()));
}

TEST_F(MenuTeste, EachRightOpensItsEntriesAndMasterOpensTheRest) {
    struct Caso {
        const char* direitos;  // flags set to 'S'
        std::set<std::string> alem;
    } casos[] = {
        {"produtos = 'S', grupos = 'S', fpagamentos = 'S', clientes = 'S'",
         {"Produtos", "Grupos", "Forma de Pagamento", "Clientes"}},
        {"usuarios = 'S', garcon = 'S', acabamento = 'S', convenios = 'S'",
         {"Usuários", "Garçon", "Acabamentos", "Convênios"}},
        {"estoque = 'S', configuracao = 'S', impressoras = 'S'",
         {"Entrada de Produtos", "Ficha do Produto", "Fornecedores", "Empresa", "Impressoras"}},
        {"vendas = 'S', operacional = 'S', pedidos = 'S', cancpedidos = 'S', pedidorapido = 'S', "
         "entrasaicaixa = 'S'",
         {}},
        {"master = 'S'",
         {"Caixas", "Perdas", "Cancelamentos", "Mais Vendidos", "Sugestão de Compras", "Comissão Garçons",
          "Tabela Fiscal", "Contas a Pagar", "NFCe", "Envio de NFCe's por email", "Tabela NCM", "Produtos",
          "Grupos", "Forma de Pagamento", "Clientes", "Usuários", "Garçon", "Acabamentos", "Convênios",
          "Entrada de Produtos", "Ficha do Produto", "Fornecedores", "Empresa", "Impressoras"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.direitos);
        // Master is cleared first, so only the case's flags grant access; the update after the
        // check resets those flags so cases do not add up.
        Executa("update usuarios set master = 'N' where codigo = 2");
        Executa(std::string("update usuarios set ") + c.direitos + " where codigo = 2");
        Entra(2);
        // Expected entries are the free ones plus those the flags grant. The fourth case's flags
        // grant no menu entry.
        std::set<std::string> esperado = Livres;
        esperado.insert(c.alem.begin(), c.alem.end());
        EXPECT_EQ(ClicaTudo(), esperado);
        Executa("update usuarios set produtos = 'N', grupos = 'N', fpagamentos = 'N', clientes = 'N', usuarios = 'N', "
                "garcon = 'N', acabamento = 'N', convenios = 'N', estoque = 'N', configuracao = 'N', "
                "impressoras = 'N', vendas = 'N', operacional = 'N', pedidos = 'N', cancpedidos = 'N', "
                "pedidorapido = 'N', entrasaicaixa = 'N' where codigo = 2");
    }
}

TEST_F(MenuTeste, AFormNotBuiltYetIsReportedNotSkipped) {
    // With no factory for this class, the click must show the not-available error rather than do
    // nothing.
    RegistraFormulario("TfcadFornecedores", nullptr);
    Entra(1);
    TfMenuGerencial menu;
    menu.Botao("Fornecedores")->click();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Fornecedores ainda não disponível nesta versão"));
}

TEST_F(MenuTeste, LeavingStopsTheRestServerWithoutTheExitQuestion) {
    TServerComandas servidor(*dm_);
    DefineServidorRest(&servidor);
    servidor.Start(0);
    Entra(2);
    TfMenuGerencial menu;
    menu.Botao("Sair da Aplicação")->click();
    // The way out stops the running server and rejects the menu without asking the exit question.
    EXPECT_FALSE(servidor.Active());
    EXPECT_EQ(menu.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogos_->Shown().empty());  // no "Deseja sair do sistema?"
    // Unregistered before the local server is destroyed.
    DefineServidorRest(nullptr);
}

TEST_F(MenuTeste, AboutBoxShowsTheCompanyOrAsksForIt) {
    TfSobre sobre;
    // The expected text shows leading spaces trimmed and trailing ones kept before the ":" and the
    // CNPJ.
    Executa("update configuracao set empresa = '  Bar do Zé  ', cnpj = '12.345.678/0001-95'");
    sobre.FormShow();
    EXPECT_EQ(sobre.pnlEmpresa->text(), "Bar do Zé  :12.345.678/0001-95");
    // Moving the configuration row off code 1 leaves the box no company to show.
    Executa("update configuracao set codigo = 2");
    sobre.FormShow();
    EXPECT_EQ(sobre.pnlEmpresa->text(), "CADASTRE A EMPRESA");
    Executa("update configuracao set codigo = 1");
    // The link click is recorded in abertos_, which must then hold exactly one address.
    sobre.lblLinkClick();
    ASSERT_EQ(abertos_.size(), 1u);
    EXPECT_EQ(abertos_.back(), "https://www.vantora.com.br");
}
