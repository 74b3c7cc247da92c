// Groups and their complements on a real database: the refused deletion of
// a group in use, the complement editor and its button state.
#include <gtest/gtest.h>

#include "backoffice/cadastros/uGruposComplementos.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/pos/udmFixture.h"

// Fixture on the suite's data module. Each test starts from empty group, product and complement
// tables, and the groups dataset is closed again after every test.
class GruposComplementos : public ModuloDados {
protected:
    void SetUp() override {
        ModuloDados::SetUp();
        // Each test starts from groups and complements of its own.
        Executa("delete from complementos");
        Executa("delete from produtos");
        Executa("delete from grupos");
        // Committing here makes the empty tables the state every test starts from. The retaining
        // commit keeps the transaction open for the test's own statements.
        dm_->transacao.CommitRetaining();
    }
    void TearDown() override {
        // Tests open qGrupos, through AbreGrupos or directly, so it is closed before the base
        // TearDown runs.
        dm_->qGrupos.Close();
        ModuloDados::TearDown();
    }
    // The groups by name, positioned on `codigo`.
    void AbreGrupos(int codigo) {
        // The groups dataset opens with no position of its own, so AbreGrupos locates the wanted
        // code. A failed ASSERT here ends only this helper, not the calling test.
        dm_->qGrupos.Open();
        ASSERT_TRUE(dm_->qGrupos.Locate("CODIGO", codigo));
    }
    // Returns the recorded dialogs by value, so each call sees what was shown up to that moment.
    std::vector<DialogRecord> Mostrados() const { return dialogos_->Shown(); }

    // Each call builds a new rules object over the same data module. What the tests check
    // therefore lives in dm_'s datasets and in the dialogs, not in the rules object.
    TGruposComplementos Regras() { return TGruposComplementos(*dm_); }
};

// Only a group no product uses may be deleted; the refusal closes the
// scratch dataset it used.
TEST_F(GruposComplementos, GroupWithProductsMayNotBeDeleted) {
    Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    Executa("insert into grupos (codigo, nome) values (2, 'Lanches')");
    // Only group 1 gets a product, so group 2 must stay deletable.
    Executa("insert into produtos (codigo, nome, grupo) values (7, 'Suco', 1)");
    dm_->transacao.CommitRetaining();
    AbreGrupos(2);
    EXPECT_TRUE(Regras().PodeExcluirGrupo()) << "a product of another group does not hold it";
    EXPECT_TRUE(Mostrados().empty());

    ASSERT_TRUE(dm_->qGrupos.Locate("CODIGO", 1));
    // The refusal is both a false return and one error dialog. The scratch dataset qmuda is closed
    // again afterwards.
    EXPECT_FALSE(Regras().PodeExcluirGrupo());
    ASSERT_EQ(Mostrados().size(), 1u);
    EXPECT_EQ(Mostrados()[0].kind, DialogKind::Error);
    EXPECT_EQ(Mostrados()[0].text, "Desculpe, você não pode excluir um grupo que tem produtos alocados!");
    EXPECT_FALSE(dm_->qmuda.Active()) << "the scratch dataset is closed again";
}

TEST_F(GruposComplementos, WithoutGroupsTheEditorSaysTheTableIsEmpty) {
    dm_->qGrupos.Open();
    // Three calls on an empty groups table yield only two "Tabela Vazia!" messages, so one of them
    // refuses without a dialog.
    EXPECT_FALSE(Regras().BotoesHabilitados());
    EXPECT_FALSE(Regras().Novo());
    EXPECT_FALSE(Regras().PodeExcluirGrupo());
    ASSERT_EQ(Mostrados().size(), 2u);
    for (const DialogRecord& d : Mostrados()) {
        EXPECT_EQ(d.kind, DialogKind::Error);
        EXPECT_EQ(d.text, "Tabela Vazia!");
    }
    // None of the refused calls leaves the complements dataset in editing.
    EXPECT_EQ(dm_->qComplementos.State(), TDataSetState::Browse);
}

// The complement code counts over the whole table, not per group.
TEST_F(GruposComplementos, ComplementsOfTwoGroupsGetConsecutiveCodesAndAreCommitted) {
    Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    Executa("insert into grupos (codigo, nome) values (2, 'Lanches')");
    // The existing complement has code 30, so the next two codes must be 31 and 32, whatever their
    // group.
    Executa("insert into complementos (codigo, grupo, descricao) values (30, 1, 'Gelo')");
    dm_->transacao.CommitRetaining();

    AbreGrupos(2);
    // Novo puts qComplementos in Insert, taking GRUPO from the current group and ATIVO as "S".
    ASSERT_TRUE(Regras().Novo());
    EXPECT_EQ(dm_->qComplementos.State(), TDataSetState::Insert);
    EXPECT_EQ(dm_->qComplementos.FieldByName("GRUPO").AsInteger(), 2);
    EXPECT_EQ(dm_->qComplementos.FieldByName("ATIVO").AsString(), "S");
    dm_->qComplementos.FieldByName("DESCRICAO").SetString("BACON");
    dm_->qComplementos.FieldByName("VALOR").SetDouble(3.5);
    Regras().Gravar();

    // Moving to group 1 makes the next complement belong to it. Its code still follows the table's
    // highest, 31.
    ASSERT_TRUE(dm_->qGrupos.Locate("CODIGO", 1));
    ASSERT_TRUE(Regras().Novo());
    dm_->qComplementos.FieldByName("DESCRICAO").SetString("LIMÃO");
    Regras().Gravar();

    // LIMÃO is saved without a VALOR, and it reads back as 0.00.
    EXPECT_EQ(Linhas("select codigo, grupo, descricao, valor, ativo from complementos order by codigo"),
              (std::vector<std::string>{"30|1|Gelo|0.00|S", "31|2|BACON|3.50|S", "32|1|LIMÃO|0.00|S"}));
    EXPECT_TRUE(Mostrados().empty());
}

TEST_F(GruposComplementos, EditCancelAndDeleteAComplement) {
    Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    Executa("insert into grupos (codigo, nome) values (2, 'Lanches')");
    Executa("insert into complementos (codigo, grupo, descricao, valor) values (5, 1, 'Gelo', 1)");
    dm_->transacao.CommitRetaining();

    // A group without complements has nothing to change or delete.
    AbreGrupos(2);
    // A group without complements gives false for both Alterar and Excluir, each with its own
    // "Tabela Vazia!".
    EXPECT_FALSE(Regras().Alterar());
    EXPECT_FALSE(Regras().Excluir());
    ASSERT_EQ(Mostrados().size(), 2u);
    EXPECT_EQ(Mostrados()[0].text, "Tabela Vazia!");
    EXPECT_EQ(Mostrados()[1].text, "Tabela Vazia!");
    dialogos_->ClearShown();

    ASSERT_TRUE(dm_->qGrupos.Locate("CODIGO", 1));
    ASSERT_TRUE(Regras().Alterar());
    dm_->qComplementos.FieldByName("DESCRICAO").SetString("GELO E LIMÃO");
    // Cancelar leaves the edit and brings back the stored description.
    Regras().Cancelar();
    EXPECT_EQ(dm_->qComplementos.State(), TDataSetState::Browse);
    EXPECT_EQ(dm_->qComplementos.FieldByName("DESCRICAO").AsString(), "Gelo");

    ASSERT_TRUE(Regras().Alterar());
    dm_->qComplementos.FieldByName("VALOR").SetDouble(2);
    Regras().Gravar();
    EXPECT_EQ(Committed("select valor from complementos where codigo = 5"), "2.00");

    // Answering No to the confirmation keeps the row and makes Excluir return false.
    dialogos_->QueueAnswer(DialogResult::No);
    EXPECT_FALSE(Regras().Excluir());
    EXPECT_EQ(Committed("select count(*) from complementos"), "1");
    dialogos_->QueueAnswer(DialogResult::Yes);
    EXPECT_TRUE(Regras().Excluir());
    EXPECT_EQ(Committed("select count(*) from complementos"), "0");
    // The two dialogs are the No and the Yes confirmations. The second one is checked for its
    // title and text.
    ASSERT_EQ(Mostrados().size(), 2u);
    EXPECT_EQ(Mostrados()[1].title, "Exclusão");
    EXPECT_EQ(Mostrados()[1].text, "Confirma a exclusão do registro?");
}

TEST_F(GruposComplementos, ComplementWithoutDescriptionStaysInEditing) {
    Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    dm_->transacao.CommitRetaining();
    AbreGrupos(1);
    ASSERT_TRUE(Regras().Novo());
    dm_->qComplementos.FieldByName("VALOR").SetDouble(1);
    // A complement with no description makes Gravar throw EDatabaseError. The record stays in
    // Insert with the typed value, so the user can correct it.
    EXPECT_THROW(Regras().Gravar(), EDatabaseError);
    EXPECT_EQ(dm_->qComplementos.State(), TDataSetState::Insert);
    EXPECT_EQ(dm_->qComplementos.FieldByName("VALOR").AsDouble(), 1.0) << "what was typed stays";
    Regras().Cancelar();
    EXPECT_EQ(Committed("select count(*) from complementos"), "0");
}

// The complement buttons follow the group: off while it is edited or
// inserted, on again after it is saved or cancelled.
TEST_F(GruposComplementos, ComplementButtonsFollowTheGroupsState) {
    Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    dm_->transacao.CommitRetaining();
    // With qGrupos closed, the buttons are off.
    EXPECT_FALSE(Regras().BotoesHabilitados()) << "closed";
    AbreGrupos(1);
    EXPECT_TRUE(Regras().BotoesHabilitados());

    // Editing the group disables the complement buttons, and Novo then refuses to start an insert.
    dm_->qGrupos.Edit();
    EXPECT_FALSE(Regras().BotoesHabilitados());
    EXPECT_FALSE(Regras().Novo()) << "no complement for a group being edited";
    EXPECT_FALSE(dm_->qComplementos.State() == TDataSetState::Insert);
    dm_->qGrupos.Post();
    EXPECT_TRUE(Regras().BotoesHabilitados());

    // Appending a group also disables them, and cancelling the append turns them back on.
    dm_->qGrupos.Append();
    EXPECT_FALSE(Regras().BotoesHabilitados());
    dm_->qGrupos.Cancel();
    EXPECT_TRUE(Regras().BotoesHabilitados());
    EXPECT_TRUE(Mostrados().empty());
}
