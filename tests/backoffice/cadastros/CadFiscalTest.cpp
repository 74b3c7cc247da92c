// Tax profiles: defaults of a new profile and its CST, the description
// search, and the NCM lookup's pick written into the profile being edited.
#include "backoffice/cadastros/cad_fiscal.h"

#include <QLineEdit>

#include "backoffice/cadastros/uPaginaFiscal.h"
#include "backoffice/pesquisas/uPesqCEST.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "platform/db/EDatabaseError.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadFiscal : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // The fiscal table is emptied so the first profile saved gets code 1 and the totals start
        // at 0.
        Esvazia("fiscal");
    }
};

TEST_F(CadFiscal, NovoPerfilComPadroesECST) {
    // The form is also reached through a TfCadastroBase pointer, to check that the inherited page
    // control opens on the search page.
    TfCadastroBase* base = nullptr;
    Tfcad_fiscal f(*dm_, nullptr);
    base = &f;
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Dados Fiscais");
    EXPECT_EQ(base->pgPaginas->currentWidget(), f.pgConsulta);
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    f.acoes(1);
    TDbDataSet& q = dm_->qFiscal;
    // The CST expected here matches PROD_ORIG followed by CSTICMS: 0 and 90 give 090. After
    // PROD_ORIG becomes 1 below, the stored CST is 190.
    const std::pair<const char*, const char*> textos[] = {
        {"UNIDADE", "UNID"}, {"CFOP", "5102"}, {"CEST", "0301100"}, {"CSOSN", "102"}, {"CSTICMS", "90"},
        {"CSTIPI", "52"},    {"CSTPIS", "07"}, {"CSTCOFINS", "07"}, {"PROD_ORIG", "0"}, {"CST", "090"}};
    for (const auto& [campo, valor] : textos) EXPECT_EQ(q.FieldByName(campo).AsString(), valor) << campo;
    for (const char* campo : {"IPFEDERAL", "IPESTADUAL", "IPMUNICIPAL", "IPIMPORTADO", "ICMS", "PIS", "IPI", "COFINS",
                              "RDBC"})
        EXPECT_EQ(q.FieldByName(campo).AsDouble(), 0) << campo;
    // Only the presence of a default source is checked, not its text.
    EXPECT_FALSE(q.FieldByName("IPFONTE").AsString().empty());
    EXPECT_EQ(f.focusWidget(), f.dbedtDESCRICAO);

    Digita(f.dbedtDESCRICAO, "agua mineral");
    Digita(f.paginaFiscal->dbedtNCM, "22011000");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    // The save panel is hidden once the post succeeds.
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(Committed("select codigo || '|' || descricao || '|' || cst from fiscal"), "1|AGUA MINERAL|090");

    f.acoes(2);
    // PROD_ORIG is set on the dataset itself, not through a widget. The next save still recomputes
    // the CST, giving 190.
    q.FieldByName("PROD_ORIG").SetString("1");
    f.acoes(4);
    EXPECT_EQ(Committed("select cst from fiscal where codigo = 1"), "190");

    Pesquisa(f, 1, "gua");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    // Text that matches no code in the first column finds nothing.
    Pesquisa(f, 0, "x");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
}

// A stored profile, an NCM row with its rates and source, and a CEST row tied to that same NCM.
TEST_F(CadFiscal, PesquisasDoNCMEDoCESTEscrevemNoPerfil) {
    Grava("insert into fiscal (codigo, descricao, ncm, unidade, ipfonte, prod_orig, cest, cfop, csticms, cstpis, "
          "cstcofins, cstipi, csosn, cst) values (1, 'CERVEJA', '22030000', 'UNID', 'IBPT', '0', '0301100', '5102', "
          "'90', '07', '07', '52', '102', '090')");
    Grava("insert into NCM (codigo, ex, descricao, nacionalfederal, estadual, municipal, fonte) "
          "values ('22030000', 0, 'Cervejas de malte', 22.4, 25, 0, 'IBPT 26.1')");
    Grava("insert into CEST (cest, ncm, descricao) values ('0302100', '22030000', 'Cerveja')");
    Tfcad_fiscal f(*dm_, nullptr);
    std::string textoDoCEST;
    // The dialog runner is replaced so the lookups run without blocking. Each dialog is shown,
    // picks its current row through its select button, and is closed. The CEST dialog's search
    // text is kept to check what it was opened with.
    f.paginaFiscal->ExibeModal = [&](QDialog& d) {
        d.show();
        if (auto* p = qobject_cast<TfPesqCEST*>(&d)) {
            textoDoCEST = p->edtValorPesquisa->text().toStdString();
            p->btnSelecionarClick();
        }
        if (auto* p = qobject_cast<TfPesqNCM*>(&d)) p->btnSelecionarClick();
        d.close();
    };
    f.FormShow();
    // Browsing: the pick is refused by the data layer and nothing changes.
    f.paginaFiscal->btNCMClick();
    EXPECT_FALSE(dialogos_->Shown().empty());
    // The refusal's dialog is cleared so that the checks after the edit see only dialogs raised
    // there.
    dialogos_->ClearShown();
    f.acoes(2);
    f.paginaFiscal->btNCMClick();
    f.paginaFiscal->btCESTClick();
    // The CEST lookup opens already searching for the profile's NCM.
    EXPECT_EQ(textoDoCEST, "22030000");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    // The NCM pick copied 22.4 and 25 (stored as 22.40 and 25.00) and the source "IBPT 26.1" over
    // the inserted "IBPT". The CEST pick replaced 0301100 with 0302100.
    EXPECT_EQ(Committed("select ipfederal || '|' || ipestadual || '|' || ipfonte || '|' || cest from fiscal"),
              "22.40|25.00|IBPT 26.1|0302100");
}

// The NCM is the 8 digits of the code: letters never reach it, and a code of
// another length is refused with what is expected.
TEST_F(CadFiscal, NCMSoComOitoDigitos) {
    Tfcad_fiscal f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtDESCRICAO, "cerveja");
    struct Caso {
        const char* digitado;
        const char* mostrado;
        bool grava;
    } casos[] = {{"22a1-0x", "2210", false}, {"2203000", "2203000", false}, {"220300001", "22030000", true}};
    for (const Caso& c : casos) {
        dialogos_->ClearShown();
        Digita(f.paginaFiscal->dbedtNCM, c.digitado);
        EXPECT_EQ(f.paginaFiscal->dbedtNCM->text().toStdString(), c.mostrado) << c.digitado;
        f.acoes(4);
        if (c.grava) {
            EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
        } else {
            EXPECT_EQ(UltimoDialogo(), std::string("O NCM deve ter 8 dígitos, só números (ex.: 22030000); informado: \"") +
                                           c.mostrado + "\".");
            // A refused save keeps the record in editing, so the next case types into the same new
            // profile.
            EXPECT_TRUE(f.GravarVisivel());
        }
    }
    // Only the third case saved, so exactly one row exists.
    EXPECT_EQ(Committed("select ncm from fiscal"), "22030000");
    // A stored profile with letters in its NCM is refused too (the rule is the data module's).
    dm_->qFiscal.Edit();
    // The value is written on the dataset directly, past the edit's digit filter, so only the data
    // module's check stands in the way. Cancel then ends the edit that the throwing Post left
    // open.
    dm_->qFiscal.FieldByName("NCM").SetString("2203000X");
    EXPECT_THROW(dm_->qFiscal.Post(), EDatabaseError);
    dm_->qFiscal.Cancel();
}

} // namespace
