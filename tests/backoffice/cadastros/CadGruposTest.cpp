// The groups form: the search page first, the refused deletion of a group in
// use, and the complement editor with its buttons following the group.
#include "backoffice/cadastros/cadGrupos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

// Fixture for the groups form; each test starts with no products, complements or groups.
class CadGrupos : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // Products are cleared before the groups: a leftover product naming a group would make
        // that group count as in use in the deletion test below.
        Grava("delete from produtos");
        Esvazia("complementos");
        Esvazia("grupos");
    }
    // True only when all three complement buttons are enabled; a single disabled one makes it
    // false, so tests that expect them all off check each button on its own.
    static bool BotoesComplementos(const TfcadGrupos& f) {
        return f.btIncluirComp->isEnabled() && f.btAlterarComp->isEnabled() && f.btExcluirComp->isEnabled();
    }
};

TEST_F(CadGrupos, OpensOnTheSearchPageWithTheComplementsOfTheGroup) {
    GravaTodos({"insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
                "insert into grupos (codigo, nome) values (2, 'LANCHES')",
                "insert into complementos (codigo, grupo, descricao, valor, ativo) values (1, 2, 'BACON', 3, 'S')",
                "insert into complementos (codigo, grupo, descricao, valor, ativo) values (2, 2, 'OVO', 2, 'N')"});
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Grupos");
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgConsulta);
    // Of the two groups, the first display loads one record: LANCHES, code 2.
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(f.dbedtNOME->text(), "LANCHES");
    // Both complements of LANCHES are listed, the inactive OVO (ativo 'N') as well as BACON.
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 2);
    EXPECT_TRUE(f.pcadComplemento->isHidden());
    EXPECT_TRUE(BotoesComplementos(f));
    // Searching by option 1 for "beb" moves to BEBIDAS, which has no complements, so the grid must
    // empty.
    Pesquisa(f, 1, "beb");
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0) << "the complements follow the group";
    f.FormClose();
    // Closing the form must leave both the complements query and the groups query inactive.
    EXPECT_FALSE(dm_->qComplementos.Active());
    EXPECT_FALSE(dm_->qGrupos.Active());
}

TEST_F(CadGrupos, GroupInUseIsNotDeletedAndAFreeOneOnlyOnYes) {
    GravaTodos({"insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
                "insert into grupos (codigo, nome) values (2, 'LANCHES')",
                "insert into produtos (codigo, nome, grupo) values (9, 'X-BURGUER', 2)"});
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();  // shows LANCHES, which a product uses
    // LANCHES is in use by product 9, so this delete must stop at a single error dialog and never
    // ask for confirmation.
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u) << "refused without asking";
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(UltimoDialogo(), "Desculpe, você não pode excluir um grupo que tem produtos alocados!");
    EXPECT_EQ(Committed("select count(*) from grupos"), "2");

    dialogos_->ClearShown();
    // Option 0 searches by code: "1" moves to BEBIDAS, which no product uses.
    Pesquisa(f, 0, "1");
    f.acoes(5);
    // No answer is queued, so the confirmation gets the dialog's default, and the count below
    // shows that default is No.
    EXPECT_EQ(UltimoDialogo(), "Confirma a exclusão do registro?");
    EXPECT_EQ(Committed("select count(*) from grupos"), "2") << "No is the default";
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.acoes(5);
    EXPECT_EQ(Committed("select count(*) from grupos"), "1");
}

// A group name names one group, as a bar code names one product: a new group
// or a renamed one that takes another's name (in any case, with or without
// accents, one another terminal saved meanwhile too) is refused naming it;
// the group saved again under its own name is not.
TEST_F(CadGrupos, NomeRepetidoRecusadoComoOCodigoDeBarras) {
    GravaTodos({"insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
                "insert into grupos (codigo, nome) values (2, 'PORÇÕES')"});
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    // This row is written after FormShow, so the refusal of "lanches" shows the check reads the
    // table at save time, not the list the form loaded.
    Grava("insert into grupos (codigo, nome) values (3, 'LANCHES')");  // another terminal
    const struct {
        const char* digitado;
        const char* recusa;
    } casos[] = {
        {"bebidas", "Já existe o grupo 1 - BEBIDAS: escolha outro nome."},
        {"porcoes", "Já existe o grupo 2 - PORÇÕES: escolha outro nome."},
        {"lanches", "Já existe o grupo 3 - LANCHES: escolha outro nome."},
    };
    // Each name is typed lowercase, and "porcoes" without its accents; each must still be refused,
    // naming the stored group's code and name.
    for (const auto& c : casos) GravacaoRecusada(f, 1, f.dbedtNOME, c.digitado, c.recusa);
    Pesquisa(f, 0, "2");
    // Renaming group 2 to another group's name is refused just as a new group is.
    f.acoes(2);
    Digita(f.dbedtNOME, "bebidas");
    EXPECT_EQ(Gravar(f), "Já existe o grupo 1 - BEBIDAS: escolha outro nome.");
    // Saving group 2 under its own name, in another case, passes.
    Digita(f.dbedtNOME, "porções");
    EXPECT_EQ(Gravar(f), "");
    f.acoes(1);
    Digita(f.dbedtNOME, "sobremesas");
    EXPECT_EQ(Gravar(f), "");
    // Listing by code proves that no refused attempt was stored and that PORÇÕES kept its stored
    // spelling, while the new group was saved uppercase as code 4.
    EXPECT_EQ(Committed("select list(nome, ',') from (select nome from grupos order by codigo)"),
              "BEBIDAS,PORÇÕES,LANCHES,SOBREMESAS");
}

TEST_F(CadGrupos, ComplementButtonsRestWhileTheGroupIsEdited) {
    Grava("insert into grupos (codigo, nome) values (1, 'BEBIDAS')");
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    EXPECT_TRUE(BotoesComplementos(f));
    // Editing the group (action 2) turns every complement button off.
    f.acoes(2);
    EXPECT_FALSE(f.btIncluirComp->isEnabled());
    EXPECT_FALSE(f.btAlterarComp->isEnabled());
    EXPECT_FALSE(f.btExcluirComp->isEnabled());
    // Saving (action 4) turns them back on.
    f.acoes(4);
    EXPECT_TRUE(BotoesComplementos(f));
    // A new group (action 1) turns them off as well, and cancelling (action 3) restores them.
    f.acoes(1);
    EXPECT_FALSE(f.btIncluirComp->isEnabled());
    f.acoes(3);
    EXPECT_TRUE(BotoesComplementos(f));
}

TEST_F(CadGrupos, ComplementIsAddedChangedAndDeletedThroughItsPanel) {
    Grava("insert into grupos (codigo, nome) values (1, 'BEBIDAS')");
    // A complement of another group, code 7, makes the new one below take code 8: the code follows
    // the table's largest, not the group's own.
    Grava("insert into complementos (codigo, grupo, descricao) values (7, 99, 'DE OUTRO GRUPO')");
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();

    f.btIncluirComp->click();
    EXPECT_FALSE(f.pcadComplemento->isHidden());
    EXPECT_FALSE(f.pnl1->isEnabled()) << "the group rests while its complement is edited";
    EXPECT_FALSE(f.btIncluirComp->isEnabled());
    // A new complement starts checked as active.
    EXPECT_TRUE(f.chkAtivoComp->isChecked());
    f.btGravaComp->click();  // no description: refused, the panel stays
    EXPECT_EQ(UltimoDialogo(), "O campo \"Descrição\" deve ser preenchido.");
    EXPECT_FALSE(f.pcadComplemento->isHidden());
    Digita(f.edtDescricaoComp, "gelo");
    // The value is typed with a decimal comma: "1,50" is stored as 1.50.
    Digita(f.edtValorComp, "1,50");
    f.btGravaComp->click();
    EXPECT_TRUE(f.pcadComplemento->isHidden());
    EXPECT_TRUE(f.pnl1->isEnabled());
    // The description is stored uppercase, under the group shown (1), with ativo 'S'.
    EXPECT_EQ(Linhas("select codigo, grupo, descricao, valor, ativo from complementos where grupo = 1"),
              std::vector<std::string>{"8|1|GELO|1.50|S"});

    f.btAlterarComp->click();
    // Unchecking the box and saving stores ativo 'N'.
    f.chkAtivoComp->click();
    f.btGravaComp->click();
    EXPECT_EQ(Committed("select ativo from complementos where codigo = 8"), "N");

    f.btAlterarComp->click();
    Digita(f.edtDescricaoComp, "LIMÃO");
    // Cancel discards the typed description, so the row keeps GELO.
    f.btCancelaComp->click();
    EXPECT_TRUE(f.pcadComplemento->isHidden());
    EXPECT_EQ(Committed("select descricao from complementos where codigo = 8"), "GELO");

    // The delete asks first, so the Yes must be queued before the click.
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.btExcluirComp->click();
    EXPECT_EQ(Committed("select count(*) from complementos where grupo = 1"), "0");
}

TEST_F(CadGrupos, ANewGroupShowsNoneOfThePreviousGroupsComplements) {
    GravaTodos({"insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
                "insert into complementos (codigo, grupo, descricao) values (1, 1, 'GELO')"});
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    ASSERT_EQ(f.DBGrid1->model()->rowCount(), 1);
    // A new group clears the grid of the previous group's complements.
    f.acoes(1);
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    Digita(f.dbedtNOME, "PORÇÕES");
    // Once saved, the new group still lists none.
    f.acoes(4);
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 0);
    f.btIncluirComp->click();
    Digita(f.edtDescricaoComp, "BACON");
    f.btGravaComp->click();
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);
    // The complement goes to the new group's code, 2.
    EXPECT_EQ(Linhas("select descricao from complementos where grupo = 2"), std::vector<std::string>{"BACON"});
    f.acoes(1);
    // New then cancel must return to group 2, not to BEBIDAS.
    f.acoes(3);  // cancelled: back on the new group and its one complement
    EXPECT_EQ(f.DBGrid1->model()->rowCount(), 1);
}

TEST_F(CadGrupos, WithoutGroupsNovoSaysTheTableIsEmpty) {
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    // With no group there is nothing to attach a complement to, so the add button is off.
    EXPECT_FALSE(f.btIncluirComp->isEnabled());
    // The handler is called directly, past the disabled button, to show its own guard.
    f.btIncluirCompClick();
    EXPECT_EQ(UltimoDialogo(), "Tabela Vazia!");
    EXPECT_TRUE(f.pcadComplemento->isHidden());
}

// A complement's value is zero or more and fits its column.
TEST_F(CadGrupos, ComplementoComValorForaDaFaixaRecusado) {
    Grava("insert into grupos (codigo, nome) values (1, 'BEBIDAS')");
    TfcadGrupos f(*dm_, nullptr);
    f.FormShow();
    // One value is below zero and one is beyond the column; both must get the same range message.
    for (const char* valor : {"-5,00", "999.999.999.999.999,00"}) {
        f.btIncluirComp->click();
        Digita(f.edtDescricaoComp, "LIMAO");
        Digita(f.edtValorComp, valor);
        f.btGravaComp->click();
        EXPECT_EQ(UltimoDialogo(), "O campo \"Valor\" deve estar entre 0,00 e 999.999.999,99.") << valor;
        EXPECT_EQ(Committed("select count(*) from complementos where grupo = 1"), "0") << valor;
        // A refused save keeps the panel open, and while it is open the add button is off, so it
        // must be cancelled before the next value is tried.
        f.btCancelaComp->click();
    }
}

} // namespace
