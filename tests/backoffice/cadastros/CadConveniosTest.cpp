// Agreements: defaults of a new agreement, masked CNPJ and CEP, the CNPJ
// search, required fields.
#include "backoffice/cadastros/cadConvenios.h"

#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadConvenios : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // The table is emptied before each test, so the first agreement saved gets code 1 and the
        // grid total starts at 0.
        Esvazia("convenios");
    }
};

TEST_F(CadConvenios, NovoConvenioComMascaras) {
    TfcadConvenios f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    f.acoes(1);
    EXPECT_EQ(f.edata_cadastro->text().toStdString(), FormatBR::Data(Date()));
    EXPECT_EQ(f.dbedtDIAPAGTO->text(), "05");
    Digita(f.dbedtNOME, "padaria central ltda");
    // The cursor goes to the start before typing so that the masked edit fills from its first
    // slot. Only digits are typed, yet the stored row below holds the punctuation.
    f.dbedtCNPJ->setCursorPosition(0);
    Digita(f.dbedtCNPJ, "12345678000195");
    f.dbedtCEP->setCursorPosition(0);
    Digita(f.dbedtCEP, "68900123");
    Digita(f.dbedtUF, "ap");
    Digita(f.dbedtDIAPAGTO, "10");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Linhas("select codigo, nome, cnpj, cep, uf, diapagto from convenios"),
              std::vector<std::string>{"1|PADARIA CENTRAL LTDA|12.345.678/0001-95|68.900-123|AP|10"});
    // The code is stored as 1 but shown padded to six digits.
    EXPECT_EQ(f.dbedtCODIGO->text(), "000001");

    // The CNPJ is searched with its punctuation, "12.345", and is found because the stored value
    // keeps the dots.
    Pesquisa(f, 2, "12.345");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    Pesquisa(f, 1, "central");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
}

TEST_F(CadConvenios, CamposObrigatorios) {
    TfcadConvenios f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Nome/Razão\" deve ser preenchido.");
    Digita(f.dbedtNOME, "X");
    // The name is filled first, so the save gets past the name check and stops at the date check.
    // Nothing is committed by either refusal.
    f.edata_cadastro->clear();
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Data\" deve ser preenchido.");
    EXPECT_EQ(Committed("select count(*) from convenios"), "0");
}

} // namespace
