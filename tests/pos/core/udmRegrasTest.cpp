// Record rules of the registration datasets of TDM.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/pos/udmFixture.h"

namespace {

using TValores = std::vector<std::pair<const char*, TDbValue>>;

// One registration dataset as the shared test drives it. The test seeds rows directly with codes
// 40 and 50 and checks the dataset's own code, defaults, delete and restored statement.
struct CasoCadastro {
    const char* dataset;
    // The dataset inside TDM, reached as (*dm_).*membro.
    TDbDataSet TDM::*membro;
    const char* tabela;
    // Each name must be a field of the dataset and a column of the table, because it is used both
    // in Preenche and as a parameter of the seeding insert.
    TValores obrigatorios;  // what a new row needs besides its code
    TValores padroes;       // what a new row starts with
    // If null, the dataset keeps whatever statement it had when closed, and the test restores the
    // saved one by hand.
    const char* sqlProjetado;  // statement brought back after a close; nullptr: none
    // Whether Delete reads the rows again, so that a row written after Open becomes visible.
    bool releAposExcluir;
};

// Today's date as a date value, compared against defaults such as CADASTRO and DATACAD that a new
// record starts with.
TDbValue Hoje() { return TDbValue::DateValue(Date()); }

// qApagar is the one case with no statement brought back and no re-read after a delete.
std::vector<CasoCadastro> Casos() {
    return {
        {"qAcabamento", &TDM::qAcabamento, "acabamento", {{"DESCRICAO", "Sem sal"}}, {},
         "select * from acabamento", true},
        {"qApagar", &TDM::qApagar, "apagar", {{"REFERENCIA", "Aluguel"}, {"VALOR", 150}},
         {{"VALOR", 0}, {"ACRESCIMO", 0}, {"DESCONTO", 0}, {"PAGO", 0}, {"CAIXA", "N"}}, nullptr, false},
        {"qConvenios", &TDM::qConvenios, "convenios", {{"NOME", "Empresa"}},
         {{"CADASTRO", Hoje()}, {"DIAPAGTO", 5}}, "select * from convenios order by nome", true},
        {"qFormasPagto", &TDM::qFormasPagto, "formapagto", {{"DESCRICAO", "Pix"}},
         {{"TIPO", 0}, {"VEZES", 1}, {"SENHA", "N"}, {"DESCONTO", 0}}, "select * from formapagto order by descricao",
         true},
        {"qFornecedores", &TDM::qFornecedores, "fornecedores", {{"NOME", "Distribuidora"}, {"PESSOA", "J"}}, {},
         "select * from fornecedores", true},
        {"qGarcon", &TDM::qGarcon, "garcon", {{"NOME", "Zé"}}, {{"DATACAD", Hoje()}, {"COMISSAO", 0}},
         "SELECT * FROM GARCON order by nome", true},
        {"qGrupos", &TDM::qGrupos, "grupos", {{"NOME", "Bebidas"}}, {}, "select * from grupos order by nome", true},
        {"qImpressoras", &TDM::qImpressoras, "impressoras", {{"NOME", "Cozinha"}},
         {{"VIAS", 1}, {"PORTA", "COM1"}, {"CAIXA", "N"}, {"LINHAS", 3}, {"COLUNAS", 44}, {"GAVETA", "N"},
          {"MODELO", 0}, {"VELOCIDADE", "115200"}, {"FABRICANTE", "OUTROS"}, {"GUILHOTINA", "N"}},
         "select * from impressoras", true},
    };
}

// Sets each named field in order. It is used to fill a new record, to fill it again on edit, and
// to refill one after a refused post.
void Preenche(TDbRecordSet& q, const TValores& valores) {
    for (const auto& [campo, valor] : valores) q.FieldByName(campo).SetValue(valor);
}

} // namespace

class CadastrosDM : public ModuloDados {};

// Every registration of this shape: defaults on insert, the next code on
// the first post only, a delete that reads the rows again, and the statement
// a search replaced brought back by closing.
TEST_F(CadastrosDM, NewRecordDefaultsCodesDeleteAndStatement) {
    for (const CasoCadastro& caso : Casos()) {
        SCOPED_TRACE(caso.dataset);
        TDbDataSet& q = (*dm_).*caso.membro;
        std::string tabela = caso.tabela;
        // The seeding query runs on the module's transaction. It writes code 40 before the dataset
        // opens and code 50 while it is open.
        TDbQuery semente(dm_->Banco, &dm_->transacao);
        // For qApagar this builds "codigo, REFERENCIA, VALOR" with "40, :REFERENCIA, :VALOR". Each
        // required field becomes a named parameter.
        std::string colunas = "codigo", valores = "40";
        for (const auto& [campo, valor] : caso.obrigatorios) {
            colunas += std::string(", ") + campo;
            valores += ", :" + std::string(campo);
        }
        // The rows written beside the record have names of their own (a
        // group's name is its own).
        auto semeia = [&](const std::string& codigo) {
            for (const auto& [campo, valor] : caso.obrigatorios)
                semente.ParamByName(campo).SetValue(std::string(campo) == "NOME"
                                                        ? TDbValue(valor.AsString() + " " + codigo)
                                                        : valor);
            semente.ExecSQL();
        };
        semente.SetSQL("insert into " + tabela + " (" + colunas + ") values (" + valores + ")");
        semeia("40");

        q.Open();
        q.Append();
        for (const auto& [campo, valor] : caso.padroes)
            EXPECT_TRUE(q.FieldByName(campo).Value().Equals(valor)) << campo << " = " << q.FieldByName(campo).AsString();
        // No code exists before the post. The first post takes 41, one past the seeded 40, and the
        // edit that follows keeps 41.
        EXPECT_TRUE(q.FieldByName("CODIGO").IsNull()) << "the code comes at the post";
        Preenche(q, caso.obrigatorios);
        q.Post();
        EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 41);
        q.Edit();
        Preenche(q, caso.obrigatorios);
        q.Post();
        EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 41) << "an edited record keeps its code";

        // A row written meanwhile shows up only when the delete reads the rows again.
        semente.SetSQL("insert into " + tabela + " (" + colunas + ") values (" +
                       std::string(valores).replace(0, 2, "50") + ")");
        semeia("50");
        ASSERT_TRUE(q.Locate("CODIGO", 41));
        q.Delete();
        // Row 50 was written after Open, so the dataset shows it only if its delete reads the rows
        // again. That is false for qApagar.
        EXPECT_EQ(q.Locate("CODIGO", 50), caso.releAposExcluir);
        EXPECT_FALSE(q.Locate("CODIGO", 41));

        // The working statement is saved before it is swapped for a search on code 40, so it can
        // be restored when the dataset does not bring back a statement of its own.
        std::string projetado = q.SQL();
        q.Close();
        q.SetSQL("select * from " + tabela + " where codigo = 40");
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1);
        q.Close();
        // On close, datasets with a statement of their own put it back. qApagar keeps the search,
        // so its saved statement is set again to leave the dataset as it was found.
        EXPECT_EQ(q.SQL(), caso.sqlProjetado ? caso.sqlProjetado : "select * from " + tabela + " where codigo = 40");
        if (!caso.sqlProjetado) q.SetSQL(projetado);
    }
}

TEST_F(CadastrosDM, TaxProfileKeepsAGivenCodeAndDerivesCstOnEveryPost) {
    dm_->qFiscal.Open();
    dm_->qFiscal.Append();
    // A new fiscal record starts with these defaults. CST is derived on each post rather than
    // typed.
    EXPECT_EQ(dm_->qFiscal.FieldByName("CST").AsString(), "090");
    EXPECT_EQ(dm_->qFiscal.FieldByName("CEST").AsString(), "0301100");
    EXPECT_EQ(dm_->qFiscal.FieldByName("CFOP").AsString(), "5102");
    EXPECT_EQ(dm_->qFiscal.FieldByName("UNIDADE").AsString(), "UNID");
    EXPECT_FALSE(dm_->qFiscal.FieldByName("IPFONTE").AsString().empty());
    // A code given before the post is kept, not replaced by the next one.
    dm_->qFiscal.FieldByName("CODIGO").SetInteger(7);
    dm_->qFiscal.FieldByName("CSTICMS").SetString("60");
    dm_->qFiscal.Post();
    EXPECT_EQ(dm_->qFiscal.FieldByName("CODIGO").AsInteger(), 7);
    // CST "060" is PROD_ORIG followed by CSTICMS "60". It shows the origin in effect on this
    // record was "0".
    EXPECT_EQ(dm_->qFiscal.FieldByName("CST").AsString(), "060");

    dm_->qFiscal.Append();
    dm_->qFiscal.Post();
    // With no code given, the post takes 8, one past the 7 posted above.
    EXPECT_EQ(dm_->qFiscal.FieldByName("CODIGO").AsInteger(), 8) << "an empty code takes the next one";

    dm_->qFiscal.Edit();
    dm_->qFiscal.FieldByName("PROD_ORIG").SetString("2");
    dm_->qFiscal.FieldByName("CSTICMS").SetString("41");
    // With origin "2" and CSTICMS "41", CST becomes "241" again on this edit, not only on insert.
    dm_->qFiscal.Post();
    EXPECT_EQ(dm_->qFiscal.FieldByName("CST").AsString(), "241");
}

TEST_F(CadastrosDM, ComplementsFollowTheGroupAndAreCommittedAtOnce) {
    Executa("insert into grupos (codigo, nome) values (1, 'Lanches')");
    Executa("insert into grupos (codigo, nome) values (2, 'Pizzas')");
    Executa("insert into complementos (codigo, grupo, descricao) values (10, 1, 'Bacon')");
    // The seed rows are committed before the datasets open, since complement posts are checked
    // below through Committed.
    dm_->transacao.CommitRetaining();

    // qComplementos opens with its master and follows the current group: Lanches (1) has Bacon,
    // and Pizzas (2) has none.
    dm_->qGrupos.Open();  // by name: Lanches, Pizzas
    ASSERT_TRUE(dm_->qComplementos.Active()) << "opens with its group";
    EXPECT_EQ(dm_->qComplementos.RecordCount(), 1);
    dm_->qGrupos.Next();
    EXPECT_TRUE(dm_->qComplementos.IsEmpty());

    dm_->qComplementos.Append();
    // The new complement takes GRUPO from the current group, 2 here, and starts with VALOR 0 and
    // ATIVO "S".
    EXPECT_EQ(dm_->qComplementos.FieldByName("GRUPO").AsInteger(), 2);
    EXPECT_EQ(dm_->qComplementos.FieldByName("VALOR").AsDouble(), 0);
    EXPECT_EQ(dm_->qComplementos.FieldByName("ATIVO").AsString(), "S");
    dm_->qComplementos.FieldByName("DESCRICAO").SetString("Borda recheada");
    dm_->qComplementos.Post();
    // The code is 11, one past the seeded complement 10, and the row is already committed after
    // Post.
    EXPECT_EQ(dm_->qComplementos.FieldByName("CODIGO").AsInteger(), 11);
    EXPECT_EQ(Committed("select grupo from complementos where codigo = 11"), "2");

    dm_->qComplementos.Delete();
    EXPECT_EQ(Committed("select count(*) from complementos where codigo = 11"), "0");

    dm_->qGrupos.Close();
    // Closing the group dataset also closes its complements.
    EXPECT_FALSE(dm_->qComplementos.Active());
}

// A record missing one of its required fields is refused before anything is
// written, with the field named as the form labels it, and stays in insert
// state so nothing typed is lost; blank text counts as missing.
TEST_F(CadastrosDM, RequiredFieldsRefuseThePostAndKeepTheRecord) {
    // Complements commit what is pending: the group goes away at the end.
    Executa("insert into grupos (codigo, nome) values (90, 'Lanches')");
    // The current group is 90, so complement records appended below belong to it.
    dm_->qGrupos.Open();
    ASSERT_TRUE(dm_->qGrupos.Locate("CODIGO", 90));
    struct Caso {
        TDbDataSet TDM::*membro;
        const char* tabela;
        TValores completo;
        const char* campo;
        TDbValue vazio;
        const char* rotulo;
    };
    // The complete value sets cover only what the blanked field's post needs. Each case blanks one
    // field with an empty string, blank text or null, and expects that field's label in the
    // message.
    const TValores usuario{{"LOGIN", "ANA"}, {"SENHA", "1234"}};
    const TValores cliente{{"NOME", "Maria"}, {"CONVENIO", 1}};
    const TValores fornecedor{{"NOME", "Atacadão"}, {"PESSOA", "J"}};
    const TValores grupo{{"NOME", "Bebidas"}};
    const TValores complemento{{"DESCRICAO", "Bacon"}};
    const std::vector<Caso> casos{
        {&TDM::qUsuarios, "usuarios", usuario, "LOGIN", TDbValue(""), "Login"},
        {&TDM::qUsuarios, "usuarios", usuario, "SENHA", TDbValue("   "), "Senha"},
        {&TDM::qClientes, "clientes", cliente, "NOME", TDbValue(), "Nome/Razão"},
        {&TDM::qClientes, "clientes", cliente, "PESSOA", TDbValue(""), "Pessoa"},
        {&TDM::qClientes, "clientes", cliente, "CONVENIO", TDbValue(), "Convênio"},
        {&TDM::qClientes, "clientes", cliente, "TIPO", TDbValue(), "Tipo de Cadastro"},
        {&TDM::qFornecedores, "fornecedores", fornecedor, "NOME", TDbValue(" "), "Nome/Razão"},
        {&TDM::qFornecedores, "fornecedores", fornecedor, "PESSOA", TDbValue(), "Pessoa"},
        {&TDM::qGrupos, "grupos", grupo, "NOME", TDbValue(""), "Nome do Grupo"},
        {&TDM::qComplementos, "complementos", complemento, "DESCRICAO", TDbValue(), "Descrição"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.tabela) + "." + caso.campo);
        TDbDataSet& q = (*dm_).*caso.membro;
        if (!q.Active()) q.Open();
        // The row count is taken before the post so the check below can show that a refused post
        // wrote nothing.
        const std::string antes = Consulta(std::string("select count(*) from ") + caso.tabela);
        q.Append();
        Preenche(q, caso.completo);
        q.FieldByName(caso.campo).SetValue(caso.vazio);
        try {
            q.Post();
            ADD_FAILURE() << "posted without " << caso.campo;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("O campo \"") + caso.rotulo + "\" deve ser preenchido.");
        }
        // The refused record stays in Insert with no code drawn, so the user's typing is kept and
        // the next code is not used up.
        EXPECT_EQ(q.State(), TDataSetState::Insert);
        EXPECT_TRUE(q.FieldByName("CODIGO").IsNull()) << "no code is taken by a refused post";
        EXPECT_EQ(Consulta(std::string("select count(*) from ") + caso.tabela), antes);
        // Filled in, the same record is saved.
        Preenche(q, caso.completo);
        if (caso.campo == std::string("PESSOA")) q.FieldByName("PESSOA").SetString("F");
        if (caso.campo == std::string("TIPO")) q.FieldByName("TIPO").SetInteger(1);
        q.Post();
        EXPECT_FALSE(q.FieldByName("CODIGO").IsNull());
        // The saved row is deleted so the next case on the same table starts from the same count.
        q.Delete();
    }
    // The group dataset is closed and its seed row removed and committed, so group 90 is not left
    // behind for other tests.
    dm_->qGrupos.Close();
    Executa("delete from grupos where codigo = 90");
    dm_->transacao.CommitRetaining();
}

TEST_F(CadastrosDM, ComboItemsFollowTheCurrentProduct) {
    Executa("insert into produtos (codigo, nome) values (1, 'Combo casal')");
    Executa("insert into produtos (codigo, nome) values (2, 'Chope')");
    Executa("insert into produtos (codigo, nome) values (3, 'Porção')");
    Executa("insert into it_combo (produto, coditem, qtde) values (1, 2, 2)");
    Executa("insert into it_combo (produto, coditem, qtde) values (1, 3, 1)");

    dm_->qProdutos.Open();
    ASSERT_TRUE(dm_->qProdutos.Locate("CODIGO", 1));
    // The items follow the current product. Combo 1 has two items, and each carries a 36-character
    // UUID, the textual form with hyphens.
    ASSERT_EQ(dm_->qIt_Combo.RecordCount(), 2);
    EXPECT_EQ(dm_->qIt_Combo.FieldByName("UUID").AsString().size(), 36u);
    // Within the items, CODIGO is the item's product and QUANTIDADE its qtde. Item 2 reads "Chope"
    // from produtos with quantity 2.
    ASSERT_TRUE(dm_->qIt_Combo.Locate("CODIGO", 2));
    EXPECT_EQ(dm_->qIt_Combo.FieldByName("DESCRICAO").AsString(), "Chope");
    EXPECT_EQ(dm_->qIt_Combo.FieldByName("QUANTIDADE").AsDouble(), 2.0);

    ASSERT_TRUE(dm_->qProdutos.Locate("CODIGO", 2));
    // Product 2 has no items, and closing the products closes the detail.
    EXPECT_TRUE(dm_->qIt_Combo.IsEmpty());
    dm_->qProdutos.Close();
    EXPECT_FALSE(dm_->qIt_Combo.Active());
}

TEST_F(CadastrosDM, OpenRegisterComesWithItsOperator) {
    Executa("insert into usuarios (codigo, login, senha) values (3, 'ANA', 'x')");
    Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (1, '2024-03-01', '08:00', 3, 'F', 10)");
    dm_->qcaixa.Open();
    // qcaixa returns only the register with sit 'A', so the closed register 1 gives an empty
    // result.
    EXPECT_TRUE(dm_->qcaixa.IsEmpty()) << "a closed register is not the open one";
    dm_->qcaixa.Close();

    Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (2, '2024-03-02', '09:30', 3, 'A', 150.5)");
    dm_->qcaixa.Open();
    ASSERT_EQ(dm_->qcaixa.RecordCount(), 1);
    EXPECT_EQ(dm_->qcaixa.FieldByName("CODIGO").AsInteger(), 2);
    // LOGIN comes from the operator's user row (code 3), and the supply 150.5 reads back as exact
    // currency.
    EXPECT_EQ(dm_->qcaixa.FieldByName("LOGIN").AsString(), "ANA");
    EXPECT_EQ(dm_->qcaixa.FieldByName("SUPRIMENTO").AsCurrency(), Currency::FromDouble(150.5));
    EXPECT_EQ(dm_->qcaixa.FieldByName("DATAABERTURA").AsDateTime().Value(), EncodeDate(2024, 3, 2).Value());
    dm_->qcaixa.Close();
}

TEST_F(CadastrosDM, LoginRowIsCopiedWithEveryUserColumn) {
    Executa("insert into usuarios (codigo, login, senha, vendas, master) values (4, 'BIA', 'segredo', 'S', 'N')");
    dm_->qlogin.ParamByName("usuario").SetString("BIA");
    dm_->qlogin.ParamByName("senha").SetString("outra");
    dm_->qlogin.Open();
    // The login needs both the user and the password to match, so the wrong password gives no row.
    EXPECT_TRUE(dm_->qlogin.IsEmpty()) << "the password must match";
    dm_->qlogin.Close();
    dm_->qlogin.ParamByName("senha").SetString("segredo");
    dm_->qlogin.Open();
    ASSERT_EQ(dm_->qlogin.RecordCount(), 1);

    // The copy keeps every user column, including PEDIDORAPIDO, which this test never sets, and it
    // stays active after qlogin closes.
    dm_->tabLogin.CopyDataSet(dm_->qlogin);
    dm_->qlogin.Close();
    ASSERT_TRUE(dm_->tabLogin.Active());
    EXPECT_EQ(dm_->tabLogin.RecordCount(), 1);
    EXPECT_EQ(dm_->tabLogin.FieldByName("CODIGO").AsInteger(), 4);
    EXPECT_EQ(dm_->tabLogin.FieldByName("VENDAS").AsString(), "S");
    EXPECT_EQ(dm_->tabLogin.FieldByName("MASTER").AsString(), "N");
    EXPECT_NE(dm_->tabLogin.FindField("PEDIDORAPIDO"), nullptr);
}
