// The suppliers form: the CPF/CNPJ stored with its punctuation and masked
// only while edited, the check of its digits, the delete rule and the search.
#include "backoffice/cadastros/cadFornecedores.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>

#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadFornecedores : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // Only the suppliers table is emptied; other tables a test needs are cleared in the test.
        Esvazia("fornecedores");
    }
    // Every supplier is inserted as pessoa 'J'. The name and CPF/CNPJ go through Literal, and the
    // search test relies on this with a name that contains an apostrophe.
    void Fornecedor(int codigo, const std::string& nome, const std::string& cpfcnpg = "") {
        Grava("insert into fornecedores (codigo, nome, pessoa, cpfcnpg) values (" + std::to_string(codigo) + ", " +
              Literal(nome) + ", 'J', " + Literal(cpfcnpg) + ")");
    }
};

TEST_F(CadFornecedores, CnpjIsStoredWithItsPunctuationAndMaskedOnlyWhileEditing) {
    Fornecedor(4, "ATACADÃO", "11.222.333/0001-81");
    TfcadFornecedores f(*dm_, nullptr);
    MostraAtiva(f);  // entering an edit needs a window with the focus
    f.edtCPFCNPG->setFocus();
    EXPECT_EQ(f.edtCPFCNPG->inputMask(), "") << "browsing: the stored text without mask";
    EXPECT_EQ(f.edtCPFCNPG->text(), "11.222.333/0001-81");

    f.acoes(1);
    EXPECT_EQ(f.focusWidget(), f.dbedtNOME);
    Digita(f.dbedtNOME, "distribuidora");
    // Button 1 of the person group gives the CNPJ mask; button 0, used below, gives the CPF mask.
    f.dbrgrpPESSOABotoes->button(1)->click();
    f.edtCPFCNPG->setFocus();
    // Only the first 18 characters are compared, leaving out whatever the mask text carries after
    // its pattern.
    EXPECT_EQ(f.edtCPFCNPG->inputMask().left(18), "99.999.999/9999-99");
    Digita(f.edtCPFCNPG, "11444777000161");
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    // The new supplier gets code 5, one above the stored 4. It is stored with dots, slash and
    // dash, though only digits were typed.
    EXPECT_EQ(Committed("select cpfcnpg from fornecedores where codigo = 5"), "11.444.777/0001-61");
    EXPECT_EQ(f.edtCPFCNPG->inputMask(), "") << "the mask goes when the record is saved";
    EXPECT_EQ(f.edtCPFCNPG->text(), "11.444.777/0001-61");

    // A natural person: the CPF's mask, stored with dots and dash.
    f.acoes(1);
    Digita(f.dbedtNOME, "JOSÉ");
    f.dbrgrpPESSOABotoes->button(0)->click();
    f.edtCPFCNPG->setFocus();
    EXPECT_EQ(f.edtCPFCNPG->inputMask().left(14), "999.999.999-99");
    Digita(f.edtCPFCNPG, "52998224725");
    f.acoes(4);
    // The next new supplier gets code 6 and the CPF is stored with its punctuation.
    EXPECT_EQ(Committed("select cpfcnpg from fornecedores where codigo = 6"), "529.982.247-25");
}

TEST_F(CadFornecedores, NameAndPersonTypeAreRequiredAndCheckDigitsChecked) {
    TfcadFornecedores f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "SEM TIPO");
    f.acoes(4);
    // With only the name filled, the save stops at the person type and the record stays in insert.
    EXPECT_EQ(UltimoDialogo(), "O campo \"Pessoa\" deve ser preenchido.");
    EXPECT_EQ(dm_->qFornecedores.State(), TDataSetState::Insert);

    f.acoes(2);
    f.dbrgrpPESSOABotoes->button(1)->click();
    f.edtCPFCNPG->setFocus();
    // This is the valid CNPJ used in the first test with its last digit changed from 1 to 0, so
    // only the check digit is wrong.
    Digita(f.edtCPFCNPG, "11444777000160");
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "Dígito verificador do CNPJ inválido");
    EXPECT_EQ(dm_->qFornecedores.State(), TDataSetState::Insert);
    // Neither refused save reached the database.
    EXPECT_EQ(Committed("select count(*) from fornecedores"), "0");
}

TEST_F(CadFornecedores, DeleteOnlyASupplierWithACodeAboveZero) {
    Fornecedor(0, "SEM FORNECEDOR");
    TfcadFornecedores f(*dm_, nullptr);
    f.FormShow();
    // For the supplier with code 0, delete shows no question and removes nothing.
    f.acoes(5);
    EXPECT_TRUE(dialogos_->Shown().empty());
    EXPECT_EQ(Committed("select count(*) from fornecedores"), "1");

    Fornecedor(2, "ATACADÃO");
    // Shown again so that the form loads the supplier inserted after the first show.
    f.FormShow();
    ExcluiConfirmando(f);
    EXPECT_EQ(Committed("select count(*) from fornecedores where codigo = 2"), "0");
}

// A supplier whose goods receipts are stored stays, as a group with products
// does: its receipts would leave the goods-receipt list and keep their stock.
TEST_F(CadFornecedores, SupplierWithGoodsReceiptsIsNotDeleted) {
    // Receipts are cleared because the fixture empties only the suppliers table.
    Grava("delete from entrada");
    Fornecedor(1, "ATACADÃO");
    Fornecedor(2, "DISTRIBUIDORA NORTE");
    // This receipt belongs to supplier 2, which blocks its deletion.
    Grava("insert into entrada (data, produto, quant, punit, ptotal, nota, fornecedor) "
          "values ('2024-05-02', 10, 12, 2.5, 30, '123', 2)");
    TfcadFornecedores f(*dm_, nullptr);
    f.FormShow();  // DISTRIBUIDORA NORTE, the highest code
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(UltimoDialogo(), "Desculpe, você não pode excluir um fornecedor que tem entradas de mercadorias lançadas!");
    EXPECT_EQ(Committed("select count(*) from fornecedores where codigo = 2"), "1");

    // One without receipts goes on Yes.
    Pesquisa(f, 0, "1");
    // The refusal is cleared so that the delete helper sees only its own question.
    dialogos_->ClearShown();
    ExcluiConfirmando(f);
    EXPECT_EQ(Committed("select count(*) from fornecedores where codigo = 1"), "0");
}

TEST_F(CadFornecedores, SearchByCodeNameAndCpfCnpjAsTyped) {
    Fornecedor(1, "D'AVILA LTDA", "11.222.333/0001-81");
    Fornecedor(2, "DISTRIBUIÇÃO AÇÃO", "11.444.777/0001-61");
    TfcadFornecedores f(*dm_, nullptr);
    f.FormShow();
    // An apostrophe in the search text raises no error dialog and finds the supplier.
    Pesquisa(f, 1, "D'AV");
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(dm_->qFornecedores.FieldByName("NOME").AsString(), "D'AVILA LTDA");
    // Lowercase "ação" finds "AÇÃO", so the search ignores case, accented letters included.
    Pesquisa(f, 1, "ação");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(dm_->qFornecedores.FieldByName("CODIGO").AsInteger(), 2);
    // Part of the CPF/CNPJ, punctuation included, is matched in the middle of the stored text.
    Pesquisa(f, 2, "444.777/");
    EXPECT_EQ(dm_->qFornecedores.FieldByName("CODIGO").AsInteger(), 2);
    Pesquisa(f, 0, "1");
    EXPECT_EQ(dm_->qFornecedores.FieldByName("NOME").AsString(), "D'AVILA LTDA");
    // Text that is not a number, searched by code, finds nothing.
    Pesquisa(f, 0, "x1");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
}

// The search grid is titled with the labels of the record page, never with
// column names such as CPFCNPG.
TEST_F(CadFornecedores, GradeTituladaComOsRotulosDoCadastro) {
    Fornecedor(4, "ATACADÃO", "11.222.333/0001-81");
    TfcadFornecedores f(*dm_, nullptr);
    f.FormShow();
    std::vector<std::string> titulos;
    for (int c = 0; c < f.dbgrd1->model()->columnCount(); ++c)
        titulos.push_back(f.dbgrd1->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    for (const char* titulo : {"Código", "Nome/Razão", "CPF/CNPJ", "Endereço", "Bairro", "Cidade", "UF", "CEP"})
        EXPECT_NE(std::find(titulos.begin(), titulos.end(), titulo), titulos.end()) << titulo;
    for (const char* campo : {"CODIGO", "NOME", "CPFCNPG"})
        EXPECT_EQ(std::find(titulos.begin(), titulos.end(), campo), titulos.end()) << campo;
}

} // namespace
