// The clients form: codes from the generator (two terminals saving at
// once), the CPF/CNPJ mask and storage, the check of its digits, the delete
// rule and the search.
#include "backoffice/cadastros/cadCliente.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesBanco.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/EscolhaLista.h"

namespace {

class CadCliente : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("clientes");
        Esvazia("convenios");
        Grava("insert into convenios (codigo, nome) values (1, 'PARTICULAR')");
    }
    void Cliente(int tipo, int codigo, const std::string& nome, const std::string& cpfcnpj = "") {
        Grava("insert into clientes (codigo, tipo, nome, convenio, cpfcnpj) values (" + std::to_string(codigo) + ", " +
              std::to_string(tipo) + ", " + Literal(nome) + ", 1, " + Literal(cpfcnpj) + ")");
    }
};

// The code follows the highest one of any type; the member number is the code.
TEST_F(CadCliente, NewClientGetsTheNextCodeAndItsMemberNumber) {
    Cliente(1, 70, "FICHA");
    Cliente(2, 40, "FIEL");
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Clientes");
    EXPECT_TRUE(dm_->qConvenios.Active()) << "the agreement list is open";
    f.acoes(1);
    EXPECT_EQ(f.focusWidget(), f.dbedtNOME);
    EXPECT_TRUE(f.dbrgrpTIPOBotoes->button(0)->isChecked()) << "Ficha Consumo";
    EXPECT_TRUE(f.dbrgrpPESSOABotoes->button(0)->isChecked()) << "Física";
    EXPECT_TRUE(f.dbchkBLOQUEIO->isChecked());
    f.dbrgrpTIPOBotoes->button(1)->click();
    Digita(f.dbedtNOME, "joana");
    EscolheNaLista(*f.dblkcbbCONVENIO, "PARTICULAR");
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(Linhas("select codigo, socio, nome, pessoa, bloqueio from clientes where tipo = 2 order by codigo"),
              (std::vector<std::string>{"40||FIEL|F|S", "71|000071|JOANA|F|S"}));
    EXPECT_EQ(f.dbedtCODIGO->text(), "000071");
    f.FormClose();
    EXPECT_FALSE(dm_->qConvenios.Active());
}

// Money and the discount of a client within their ranges: a negative credit
// limit (or salary), a discount past 100 % are refused naming the field,
// nothing stored; the record stays in editing to be mended.
TEST_F(CadCliente, NumerosForaDaFaixaRecusadosPeloRotulo) {
    Cliente(1, 70, "FICHA");
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    const struct {
        QLineEdit* campo;
        const char* digitado;
        const char* recusa;
    } casos[] = {
        {f.dbedtLIMITE, "-50", "O campo \"Limite de Crédito\" deve estar entre 0,00 e 999.999.999,99."},
        {f.dbedtSALARIO, "-1", "O campo \"Salário\" deve estar entre 0,00 e 999.999.999,99."},
        {f.dbedtDESCONTO, "150", "O campo \"%Desconto\" deve estar entre 0,00 e 100,00."},
    };
    for (const auto& c : casos) GravacaoRecusada(f, 2, c.campo, c.digitado, c.recusa);
    EXPECT_EQ(Committed("select limite || ' ' || salario || ' ' || desconto from clientes where codigo = 70"),
              "0.00 0.00 0.0000");
    f.acoes(2);
    Digita(f.dbedtLIMITE, "50");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select limite from clientes where codigo = 70"), "50.00");
}

// Another terminal saves a client of the same type at the same moment: it
// drew its code and wrote its row, not yet committed, when this terminal
// saves. Both are stored, each with a code of its own.
TEST_F(CadCliente, TwoTerminalsSavingAtOnceGetCodesOfTheirOwn) {
    Cliente(1, 70, "FICHA");
    auto outro = db_->Connect();
    TDbTransaction t(*outro);
    TDbQuery q(*outro, &t);
    q.SetSQL("insert into clientes (codigo, tipo, nome, convenio) values (:codigo, 1, 'OUTRO TERMINAL', 1)");
    q.ParamByName("codigo").SetInteger(CodigoGerado(*outro, "clientes"));
    q.ExecSQL();

    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "joana");
    EscolheNaLista(*f.dblkcbbCONVENIO, "PARTICULAR");
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    t.Commit();
    EXPECT_EQ(Linhas("select codigo, socio, nome from clientes order by codigo"),
              (std::vector<std::string>{"70||FICHA", "71||OUTRO TERMINAL", "72|000072|JOANA"}));
}

TEST_F(CadCliente, AgreementAndNameAreRequired) {
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "JOANA");
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Convênio\" deve ser preenchido.");
    EXPECT_EQ(dm_->qClientes.State(), TDataSetState::Insert);
    EXPECT_TRUE(f.GravarVisivel()) << "the panel stays while the client is refused";
    EXPECT_EQ(f.dbedtNOME->text(), "JOANA");
    EXPECT_EQ(Committed("select count(*) from clientes"), "0");
}

TEST_F(CadCliente, CpfCnpjMaskFollowsThePersonTypeAndOnlyDigitsAreStored) {
    TfcadCliente f(*dm_, nullptr);
    MostraAtiva(f);  // entering an edit needs a window with the focus
    f.acoes(1);
    Digita(f.dbedtNOME, "ACME");
    EscolheNaLista(*f.dblkcbbCONVENIO, "PARTICULAR");
    f.dbedtCPFCNPJ1->setFocus();  // entering the edit
    EXPECT_EQ(f.dbedtCPFCNPJ1->inputMask().left(14), "999.999.999-99");
    f.dbrgrpPESSOABotoes->button(1)->click();  // "Jurídica"
    EXPECT_EQ(f.dbedtCPFCNPJ1->inputMask().left(18), "99.999.999/9999-99");
    Digita(f.dbedtCPFCNPJ1, "11222333000181");
    EXPECT_EQ(f.dbedtCPFCNPJ1->text().toStdString().substr(0, 18), "11.222.333/0001-81");
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select cpfcnpj from clientes"), "11222333000181");

    // Browsing too: every entry takes the mask of the stored type.
    f.dbedtNOME->setFocus();
    f.dbedtCPFCNPJ1->setFocus();
    EXPECT_EQ(f.dbedtCPFCNPJ1->inputMask().left(18), "99.999.999/9999-99");
}

TEST_F(CadCliente, WrongCheckDigitsAreNotSaved) {
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "ANA");
    EscolheNaLista(*f.dblkcbbCONVENIO, "PARTICULAR");
    Digita(f.dbedtCPFCNPJ1, "52998224724");
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "Dígito verificador do CPF inválido");
    EXPECT_EQ(dm_->qClientes.State(), TDataSetState::Insert);
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(Committed("select count(*) from clientes"), "0");
    Digita(f.dbedtCPFCNPJ1, "52998224725");
    f.acoes(4);
    EXPECT_EQ(Committed("select cpfcnpj from clientes"), "52998224725");
}

TEST_F(CadCliente, DeleteOnlyAClientWithACodeAboveZero) {
    Cliente(1, 0, "CONSUMIDOR");
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    ASSERT_EQ(dm_->qClientes.FieldByName("CODIGO").AsInteger(), 0);
    f.acoes(5);
    EXPECT_TRUE(dialogos_->Shown().empty()) << "code 0: nothing is asked";
    EXPECT_EQ(Committed("select count(*) from clientes"), "1");

    Cliente(1, 5, "MARIA");
    f.FormShow();
    ASSERT_NO_FATAL_FAILURE(ExcluiConfirmando(f, "Confirma a exclusão do cliente?"));
    EXPECT_EQ(dialogos_->Shown()[0].title, "Exclusão");
    EXPECT_EQ(Committed("select count(*) from clientes where codigo = 5"), "0");
}

TEST_F(CadCliente, SearchByNameAndByCpfCnpjAsTyped) {
    Cliente(1, 1, "D'AVILA LTDA", "11222333000181");
    Cliente(1, 2, "AÇÃO SOCIAL", "52998224725");
    Cliente(2, 3, "DAVI", "");
    TfcadCliente f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "D'AV");
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(dm_->qClientes.FieldByName("NOME").AsString(), "D'AVILA LTDA");
    Pesquisa(f, 1, "ação");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    Pesquisa(f, 2, "333000");
    EXPECT_EQ(dm_->qClientes.FieldByName("CODIGO").AsInteger(), 1);
    // Clients keep digits only: the punctuated number is not in them.
    Pesquisa(f, 2, "222.333");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    // The button "Localizar" runs the same search.
    f.SetOpcao(1);
    f.edtValorPesquisa->setText("avi");
    f.btnLocalizar->click();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");
}

} // namespace
