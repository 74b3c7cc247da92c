// The fiscal code lookups and the pick lists of the back office on a real
// database: first display, searches (bound text: quotes, accents, case),
// sorting by a column title, and the pick as the lookup's result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "backoffice/pesquisas/uPesqCEST.h"
#include "backoffice/pesquisas/uPesqCFOP.h"
#include "backoffice/pesquisas/uPesqFiscal.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "backoffice/pesquisas/uPesquisaCidades.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

// Fixture on a real database: the suite seeds its rows once, and each test gets its own data
// module. The tests rely on the exact counts seeded here: three NCM, three CEST, three CFOP, two
// fiscal profiles and three products.
class PesquisasTest : public BancoReal {
protected:
    // Runs once for the whole suite, so every test sees the same rows and any row a test posts and
    // commits. The doubled quote in 'Pão d''água' is SQL escaping, which gives the quote searches
    // a real apostrophe to find. The short CEST NCMs '2203' and '2106' let the search by caller
    // NCM "22" reach 22011000 and 2203, but not 2106.
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaTodos({
            "insert into NCM (codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, municipal, fonte) "
            "values ('22011000', 0, 'Águas minerais e águas gaseificadas', 4.15, 6.10, 18, 0, 'IBPT/empresometro.com.br')",
            "insert into NCM (codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, municipal, fonte) "
            "values ('22030000', 0, 'Cervejas de malte', 13.45, 15.20, 25, 0, 'IBPT')",
            "insert into NCM (codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, municipal, fonte) "
            "values ('21069090', 1, 'Pão d''água e preparações', 9.00, 10.00, 17, 2, 'IBPT')",
            "insert into CEST (cest, ncm, descricao) values ('0300700', '22011000', 'Água mineral em embalagem')",
            "insert into CEST (cest, ncm, descricao) values ('0302100', '2203', 'Cerveja')",
            "insert into CEST (cest, ncm, descricao) values ('1700100', '2106', 'Preparações')",
            "insert into CFOP (cfop, descricao) values ('5102', 'Venda de mercadoria adquirida de terceiros')",
            "insert into CFOP (cfop, descricao) values ('5405', 'Venda de mercadoria com substituição tributária')",
            "insert into CFOP (cfop, descricao) values ('1102', 'Compra para comercialização')",
            "insert into fiscal (codigo, descricao, ncm, unidade, ex, ipfederal, ipestadual, ipmunicipal, ipimportado, "
            "ipfonte, prod_orig, cest, cfop, csticms, icms, rdbc, cstpis, cstcofins, pis, cofins, cstipi, ipi, csosn, "
            "cst) values (1, 'CERVEJA LATA', '22030000', 'LT', 0, 13.45, 25, 0, 15.20, 'IBPT', '0', '0302100', '5405', "
            "'60', 0, 0, '04', '04', 0, 0, '53', 0, '500', '060')",
            "insert into fiscal (codigo, descricao, ncm, unidade, ex, ipfederal, ipestadual, ipmunicipal, ipimportado, "
            "ipfonte, prod_orig, cest, cfop, csticms, icms, rdbc, cstpis, cstcofins, pis, cofins, cstipi, ipi, csosn, "
            "cst) values (2, 'AGUA MINERAL', '22011000', 'UNID', 0, 4.15, 18, 0, 6.10, 'IBPT', '1', '0300700', "
            "'5102', '00', 18, 0, '01', '01', 1.65, 7.60, '52', 0, '102', '100')",
            "insert into grupos (codigo, nome) values (1, 'Bebidas')",
            "insert into grupos (codigo, nome) values (2, 'PORÇÕES')",
            "insert into produtos (codigo, nome, grupo, venda, estoque) values (10, 'Cerveja Lata', 1, 6, 12)",
            "insert into produtos (codigo, nome, grupo, venda, estoque) values (11, 'Água com gás', 1, 3.5, 0)",
            "insert into produtos (codigo, nome, grupo, venda, estoque) values (12, 'Fritas', 2, 20, -1)",
        });
    }

    // A fresh TDM on the fixture's folder for each test. The assertion stops the test before any
    // form works on a failed connection.
    void SetUp() override {
        BancoReal::SetUp();
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
    }
    // Torn down in the reverse order of SetUp: the data module goes before the base fixture's own
    // teardown.
    void TearDown() override {
        dm_.reset();
        BancoReal::TearDown();
    }

    // Searches with the option and the text, as Enter in the box does.
    static void Busca(TfPesquisaTabela& f, int opcao, const QString& texto) {
        // The option is set before the text and the click, since the click searches by whatever
        // option is current at that moment.
        f.SetOpcao(opcao);
        f.edtValorPesquisa->setText(texto);
        f.btnlocalizarClick();
    }
    // The texts of one column of the grid, in the grid's order.
    static std::vector<std::string> Coluna(TfPesquisaTabela& f, int coluna) {
        // Reads the grid's model as it stands at the call, so it reflects the last search or sort.
        std::vector<std::string> textos;
        for (int l = 0; l < f.dbgrd1->Modelo().rowCount(); ++l) textos.push_back(f.dbgrd1->Modelo().Texto(l, coluna));
        return textos;
    }
    // The label's full sentence, compared as a whole by the tests, count included.
    static std::string Total(TfPesquisaTabela& f) { return f.pnlTotalReg->text().toStdString(); }
    // Scans every dialog shown during the test. Only the Error kind counts, so a prompt or notice
    // does not fail the check.
    bool SemErros() const {
        for (const auto& d : dialogos_->Shown())
            if (d.kind == DialogKind::Error) return false;
        return true;
    }

    // Owned per test. The tests reach its datasets to check the state the forms left behind:
    // active or closed, and the SQL in place.
    std::unique_ptr<TDM> dm_;
};

using Textos = std::vector<std::string>;

// On show, the NCM lookup starts on option 1 (description) and already lists all three seeded
// rows.
TEST_F(PesquisasTest, NCMMostraTudoEBuscaPorDescricaoOuCodigo) {
    TfPesqNCM f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Pesquisa NCM ( Nomenclatura Comum do Mercosul )");
    EXPECT_EQ(f.Opcao(), 1);
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 3");

    struct Caso {
        int opcao;
        QString texto;
        Textos codigos;
    } casos[] = {
        {1, "água", {"21069090", "22011000"}},  // case and accents, anywhere in the text, ordered by description
        {1, "D'ÁGUA", {"21069090"}},             // a quote is only text
        {1, "'; delete from NCM; --", {}},
        {0, "22030000", {"22030000"}},
        {0, "", {}},                              // no code: nothing found, no error
        {0, "abc", {}},
    };
    // Every case searches again on the same open form. The list and the total must match the new
    // case alone, not build on the previous ones.
    for (const auto& c : casos) {
        Busca(f, c.opcao, c.texto);
        EXPECT_EQ(Coluna(f, 0), c.codigos) << c.texto.toStdString();
        EXPECT_EQ(Total(f), "Total de Registros Encontrados = " + std::to_string(c.codigos.size()));
    }
    EXPECT_TRUE(SemErros());
    // The table still holds its three rows after the text shaped like a delete statement was
    // searched.
    EXPECT_EQ(Consulta("select count(*) from NCM"), "3");
}

// Every lookup compares a description as the registration forms do, without
// regard to case or accents, either way round.
TEST_F(PesquisasTest, DescricaoSemAcentosNemMaiusculasEmCadaPesquisa) {
    // The CEST and CFOP lookups are built with an empty caller value; the CEST test below shows
    // that this lists every row.
    TfPesqNCM ncm;
    TfPesqCEST cest("");
    TfPesqCFOP cfop("");
    TfPesqFiscal fiscal;
    struct Caso {
        TfPesquisaTabela* f;
        int opcao;
        QString texto;
        int coluna;
        Textos achados;
    } casos[] = {
        {&ncm, 1, "agua", 0, {"21069090", "22011000"}},
        {&ncm, 1, "PAO D'AGUA", 0, {"21069090"}},
        {&cest, 2, "agua mineral", 0, {"0300700"}},
        {&cfop, 1, "substituicao", 0, {"5405"}},
        {&cfop, 1, "COMERCIALIZAÇAO", 0, {"1102"}},
        {&fiscal, 2, "água", 1, {"AGUA MINERAL"}},
    };
    // Each form is shown before its search, as a user would see it. For "agua" on NCM, both
    // 21069090 ("Pão d'água") and 22011000 ("Águas minerais") match, but 22030000 does not.
    for (const auto& c : casos) {
        c.f->show();
        Busca(*c.f, c.opcao, c.texto);
        EXPECT_EQ(Coluna(*c.f, c.coluna), c.achados) << c.texto.toStdString();
    }
    EXPECT_TRUE(SemErros());
}

TEST_F(PesquisasTest, NCMEscolhidoVaiParaOsCamposDoProdutoPeloChamador) {
    TfPesqNCM f;
    f.show();
    Busca(f, 1, "cerveja");
    f.btnSelecionarClick();
    EXPECT_FALSE(f.isVisible());
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(f.Resultado());
    const TEscolhaFiscal& e = *f.Resultado();
    EXPECT_EQ(e.Valor("NCM").AsString(), "22030000");
    EXPECT_EQ(e.Valor("IPFEDERAL").AsDouble(), 13.45);
    EXPECT_EQ(e.Valor("IPESTADUAL").AsDouble(), 25);
    EXPECT_EQ(e.Valor("IPFONTE").AsString(), "IBPT");
    EXPECT_EQ(e.Campos().size(), 6u);
    // Closed with its dataset, which is back on its own statement.
    EXPECT_FALSE(dm_->qNCM.Active());
    EXPECT_EQ(dm_->qNCM.SQL(), "select * from NCM");

    // The caller writes it into its record only while editing.
    TDbDataSet& p = dm_->qProdutos;
    // The product record that receives the pick is product 10, opened on its own.
    p.SetSQL("select * from produtos where codigo = 10");
    p.Open();
    // While the dataset is only browsing, not editing, Aplica throws instead of writing.
    EXPECT_ANY_THROW(e.Aplica(p));
    p.Edit();
    // Once in edit state, the pick writes its fields into the product. EX and IPMUNICIPAL come out
    // as 0 for the "Cervejas de malte" row, whose ex and municipal columns are 0.
    e.Aplica(p);
    EXPECT_EQ(p.FieldByName("NCM").AsString(), "22030000");
    EXPECT_EQ(p.FieldByName("EX").AsInteger(), 0);
    EXPECT_EQ(p.FieldByName("IPMUNICIPAL").AsDouble(), 0);
    // Cancel drops the written values, so product 10 stays as seeded for the rest of the suite.
    p.Cancel();
    p.Close();
}

// A pick with no rows returns no result and leaves the form open, so the test closes it itself.
TEST_F(PesquisasTest, UmaEscolhaSemLinhasNaoDevolveNada) {
    TfPesqNCM f;
    f.show();
    Busca(f, 1, "inexistente");
    f.btnSelecionarClick();
    EXPECT_FALSE(f.Resultado());
    EXPECT_TRUE(f.isVisible());
    f.close();
}

TEST_F(PesquisasTest, TituloDaColunaOrdenaCrescenteDecrescenteECrescente) {
    TfPesqNCM f;
    f.show();
    f.dbgrd1->ClicaTitulo(0);
    EXPECT_EQ(Coluna(f, 0), (Textos{"21069090", "22011000", "22030000"}));
    f.dbgrd1->ClicaTitulo(0);
    EXPECT_EQ(Coluna(f, 0), (Textos{"22030000", "22011000", "21069090"}));
    f.dbgrd1->ClicaTitulo(3);  // another column: ascending by the federal rate
    EXPECT_EQ(Coluna(f, 0), (Textos{"22011000", "21069090", "22030000"}));
    f.dbgrd1->ClicaTitulo(0);
    EXPECT_EQ(Coluna(f, 0).front(), "21069090");
    // The pick is the row under the cursor in the grid's order.
    f.dbgrd1->SelecionaLinha(2);
    f.btnSelecionarClick();
    ASSERT_TRUE(f.Resultado());
    EXPECT_EQ(f.Resultado()->Valor("NCM").AsString(), "22030000");
}

// Enter in the box searches by the default option, description, and leaves the window open. "CERV"
// matches "Cervejas de malte" only.
TEST_F(PesquisasTest, EnterNaCaixaPesquisaSemFecharAJanela) {
    TfPesqNCM f;
    f.show();
    f.activateWindow();
    f.edtValorPesquisa->setFocus();
    f.edtValorPesquisa->setText("CERV");
    // sendEvent delivers the key synchronously, so the search has already run when the next line
    // checks.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.edtValorPesquisa, &enter);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Coluna(f, 0), (Textos{"22030000"}));
}

// A click in the box clears the typed text to "0" only under the code option; under the
// description option the text is kept.
TEST_F(PesquisasTest, NCMPoeZeroNaCaixaAoClicarComOpcaoCodigo) {
    TfPesqNCM f;
    f.show();
    f.edtValorPesquisa->setText("CERV");
    // A left press at (2,2), a point inside the box's local area.
    QMouseEvent clique(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(f.edtValorPesquisa, &clique);
    EXPECT_EQ(f.edtValorPesquisa->text(), "CERV");  // description option: kept
    f.SetOpcao(0);
    QApplication::sendEvent(f.edtValorPesquisa, &clique);
    EXPECT_EQ(f.edtValorPesquisa->text(), "0");
}

// The code typed after the "0" the click puts in the box finds the code:
// codes kept as text are compared as codes, whatever leading zeros were typed.
TEST_F(PesquisasTest, CodigoDigitadoDepoisDoZeroDoCliqueEncontraOCodigo) {
    {
        // Scoped so this NCM form is destroyed before the other lookups below are built.
        TfPesqNCM f;
        f.show();
        f.SetOpcao(0);
        QMouseEvent clique(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(f.edtValorPesquisa, &clique);
        // After the click the box holds "0". Moving the cursor to the end without selecting makes
        // insert append, which gives "022030000".
        f.edtValorPesquisa->end(false);
        f.edtValorPesquisa->insert("22030000");
        ASSERT_EQ(f.edtValorPesquisa->text(), "022030000");
        // Enter on "022030000" still finds 22030000: the leading zero is disregarded when codes
        // are compared.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.edtValorPesquisa, &enter);
        EXPECT_EQ(Coluna(f, 0), (Textos{"22030000"}));
    }
    struct Caso {
        const char* texto;
        Textos achados;
    };
    TfPesqCFOP cfop("");
    cfop.show();
    // "05102" finds 5102, and the leading blank in " 5405" is ignored. "0" and "0x" find nothing
    // and show no error.
    for (const Caso& c : {Caso{"05102", {"5102"}}, Caso{" 5405", {"5405"}}, Caso{"0", {}}, Caso{"0x", {}}}) {
        Busca(cfop, 0, c.texto);
        EXPECT_EQ(Coluna(cfop, 0), c.achados) << c.texto;
    }
    TfPesqCEST cest("");
    cest.show();
    Busca(cest, 0, "00302100");  // "0302100" with one leading zero more
    EXPECT_EQ(Coluna(cest, 0), (Textos{"0302100"}));
    TfPesqCidades cidades;
    cidades.show();
    // The towns are not inserted by this suite: they come from the real database. The leading zero
    // of "03550308" is ignored here as well.
    Busca(cidades, 0, "03550308");
    EXPECT_EQ(Coluna(cidades, 0), (Textos{"São Paulo"}));
    EXPECT_TRUE(SemErros());
}

// Opened with the caller's NCM "22": the box shows it, the option is NCM, and only the two CEST
// rows with those NCMs are listed, not 1700100 (NCM 2106).
TEST_F(PesquisasTest, CESTAbreBuscandoONCMDoChamador) {
    {
        TfPesqCEST f("22");
        f.show();
        EXPECT_EQ(f.edtValorPesquisa->text(), "22");
        EXPECT_EQ(f.Opcao(), 1);
        EXPECT_EQ(Coluna(f, 1), (Textos{"22011000", "2203"}));  // by NCM
        EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");
        Busca(f, 2, "cerv");
        EXPECT_EQ(Coluna(f, 0), (Textos{"0302100"}));
        f.btnSelecionarClick();
        ASSERT_TRUE(f.Resultado());
        EXPECT_EQ(f.Resultado()->Valor("CEST").AsString(), "0302100");
        // After the pick, qCEST is back on its plain statement, without the caller's filter.
        EXPECT_EQ(dm_->qCEST.SQL(), "select * from CEST");
    }
    TfPesqCEST vazio("");
    vazio.show();
    EXPECT_EQ(Total(vazio), "Total de Registros Encontrados = 3");
    // The code option with "17" finds 1700100, the only code that starts that way.
    Busca(vazio, 0, "17");
    EXPECT_EQ(Coluna(vazio, 0), (Textos{"1700100"}));
}

TEST_F(PesquisasTest, CFOPPorNomeOuCodigo) {
    TfPesqCFOP f("");
    f.show();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 3");
    // On show, the rows are listed in code order, which the restored statement below also orders
    // by.
    EXPECT_EQ(Coluna(f, 0), (Textos{"1102", "5102", "5405"}));
    Busca(f, 1, "substituição");
    EXPECT_EQ(Coluna(f, 0), (Textos{"5405"}));
    Busca(f, 0, "5102");
    EXPECT_EQ(Coluna(f, 0), (Textos{"5102"}));
    // A text of five digits, longer than any CFOP, gives an empty list rather than an error
    // dialog.
    Busca(f, 0, "51021");  // longer than a code: nothing, no error
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    EXPECT_TRUE(SemErros());
    // "venda" matches both 5102 and 5405; the pick takes the first row listed, 5102.
    Busca(f, 1, "venda");
    f.btnSelecionarClick();
    ASSERT_TRUE(f.Resultado());
    EXPECT_EQ(f.Resultado()->Valor("CFOP").AsString(), "5102");
    EXPECT_EQ(dm_->qCFOP.SQL(), "select * from CFOP order by cfop");
}

TEST_F(PesquisasTest, PerfilFiscalListaTodosPorDescricaoECopiaParaOProduto) {
    TfPesqFiscal f;
    f.show();
    // On show, every profile is listed, ordered by description: AGUA MINERAL before CERVEJA LATA.
    EXPECT_EQ(Coluna(f, 1), (Textos{"AGUA MINERAL", "CERVEJA LATA"}));
    Busca(f, 0, "x1");  // not a number: code 999999
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    // Option 1 searches by NCM, so "2203" finds the beer profile (22030000). Option 2,
    // description, finds "gua" in AGUA MINERAL only.
    Busca(f, 1, "2203");
    EXPECT_EQ(Coluna(f, 1), (Textos{"CERVEJA LATA"}));
    Busca(f, 2, "gua");
    ASSERT_EQ(Coluna(f, 1), (Textos{"AGUA MINERAL"}));
    f.btnSelecionarClick();
    ASSERT_TRUE(f.Resultado());

    TDbDataSet& p = dm_->qProdutos;
    p.SetSQL("select * from produtos where codigo = 11");
    p.Open();
    p.Edit();
    // The profile's columns reach product columns with other names: unidade goes to UND and
    // ipimportado to IPINPORTADO.
    f.Resultado()->Aplica(p);
    const std::pair<const char*, const char*> textos[] = {
        {"NCM", "22011000"}, {"UND", "UNID"},  {"CSTICMS", "00"}, {"CSTPIS", "01"},     {"PROD_ORIG", "1"},
        {"CST", "100"},      {"CSOSN", "102"}, {"CEST", "0300700"}, {"CFOP", "5102"}, {"IPFONTE", "IBPT"}};
    for (const auto& [campo, valor] : textos) EXPECT_EQ(p.FieldByName(campo).AsString(), valor) << campo;
    const std::pair<const char*, double> numeros[] = {
        {"IPINPORTADO", 6.10}, {"IPFEDERAL", 4.15}, {"IPESTADUAL", 18}, {"ICMS", 18}, {"PIS", 1.65}, {"COFINS", 7.60}};
    for (const auto& [campo, valor] : numeros) EXPECT_DOUBLE_EQ(p.FieldByName(campo).AsDouble(), valor) << campo;
    // The posted row is committed, with the transaction kept open, so that Consulta reads the new
    // values. Product 11 keeps them for the rest of the suite.
    p.Post();
    dm_->transacao.CommitRetaining();
    p.Close();
    EXPECT_EQ(Consulta("select ncm || '|' || und || '|' || cst || '|' || ipinportado from produtos where codigo = 11"),
              "22011000|UNID|100|6.10");
    EXPECT_EQ(dm_->qFiscal.SQL(), "select * from fiscal");
}

TEST_F(PesquisasTest, TecladoApareceESome) {
    TfPesqFiscal f;
    f.show();
    // ASSERT, because the next lines dereference the keyboard.
    ASSERT_TRUE(f.Teclado);
    EXPECT_FALSE(f.Teclado->isVisible());
    // The button toggles the keyboard: the first click shows it and the second hides it again.
    f.AdvGlowButton1Click();
    EXPECT_TRUE(f.Teclado->isVisible());
    f.AdvGlowButton1Click();
    EXPECT_FALSE(f.Teclado->isVisible());
    TfPesqCidades cidades;
    // The towns lookup has neither a keyboard nor its button: both pointers are null.
    EXPECT_FALSE(cidades.Teclado);
    EXPECT_FALSE(cidades.AdvGlowButton1);
}

TEST_F(PesquisasTest, ItemDeComboPerguntaAQuantidade) {
    TfPesqProdutosCombo f;
    f.show();
    // Unlike the fiscal lookups, the combo's product list opens empty.
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    f.btnSelecionarClick();  // empty result: nothing asked
    EXPECT_TRUE(dialogos_->Shown().empty());

    // Option 2 searches the group name, so "porç" finds group PORÇÕES, whose only product is
    // Fritas.
    Busca(f, 2, "porç");  // group, any case
    EXPECT_EQ(Coluna(f, 2), (Textos{"Fritas"}));
    // The letter O in "1O" makes it no code, so the code search lists nothing.
    Busca(f, 0, "1O");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    Busca(f, 1, "AGUA");  // without the accent, as the towns
    EXPECT_EQ(Coluna(f, 0), (Textos{"11"}));
    Busca(f, 2, "porcoes");
    EXPECT_EQ(Coluna(f, 2), (Textos{"Fritas"}));
    Busca(f, 1, "ÁGUA");
    ASSERT_EQ(Coluna(f, 0), (Textos{"11"}));

    // Each queued answer feeds the next quantity prompt. Cancel (nullopt) and "abc" give no
    // result, and "abc" also shows the error text; "2" returns product 11 with quantity 2.
    dialogos_->QueueInput(std::nullopt);  // Cancel
    f.btnSelecionarClick();
    EXPECT_FALSE(f.Resultado());
    dialogos_->QueueInput("abc");
    f.btnSelecionarClick();
    EXPECT_FALSE(f.Resultado());
    EXPECT_EQ(dialogos_->Shown().back().text, "Informe uma quantidade válida!");
    dialogos_->QueueInput("2");
    f.btnSelecionarClick();
    ASSERT_TRUE(f.Resultado());
    EXPECT_EQ(f.Resultado()->Codigo, 11);
    EXPECT_EQ(f.Resultado()->Quantidade, 2.0);
    EXPECT_EQ(dialogos_->Shown().front().title, "Informe a quantidade");
    EXPECT_EQ(dialogos_->Shown().front().text, "Qtde");
    // After the pick the lookup's dataset is closed.
    EXPECT_FALSE(dm_->qpesqProd.Active());
}

// The pt-BR reader of every typed number: "." only groups thousands.
TEST(QuantidadeCombo, NumeroPtBrPositivoComAteTresCasas) {
    // "," is the decimal mark and "." only groups thousands, so "1.500" is 1500 while "1.5" and
    // "0.500" are refused. Up to three decimals are taken ("0,250"), four are not ("1,2345");
    // zero, negatives, empty text and letters give nullopt.
    struct {
        const char* texto;
        std::optional<double> esperado;
    } casos[] = {{"2", 2.0},          {"1,5", 1.5},           {"0,250", 0.25},        {"1.500", 1500.0},
                 {"1.234,5", 1234.5}, {"1.5", std::nullopt},  {"0.500", std::nullopt}, {"1/2", std::nullopt},
                 {"2x3", std::nullopt}, {"1,2345", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
                 {"", std::nullopt},  {"abc", std::nullopt}};
    for (const auto& c : casos) EXPECT_EQ(QuantidadeCombo(c.texto), c.esperado) << c.texto;
}

// Every municipality of Brazil is there to find, by its name as people type
// it (without accents, in any case), by its IBGE code or by its state.
TEST_F(PesquisasTest, CidadesPorNomeIBGEOuUF) {
    // Like the combo, the towns lookup opens with nothing listed.
    TfPesqCidades f;
    f.show();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    struct Caso {
        int opcao;
        QString texto;
        Textos nomes;
    } casos[] = {
        {1, "belo horizonte", {"Belo Horizonte"}},
        {1, "sao paulo", {"São Paulo de Olivença", "São Paulo do Potengi", "São Paulo das Missões", "São Paulo"}},
        {1, "MACAPA", {"Macapá", "Macaparana"}},
        {1, "brasília", {"Brasília", "Brasília de Minas"}},
        {1, "santa barbara d'oeste", {"Santa Bárbara d'Oeste"}},
        {0, "5300108", {"Brasília"}},
        {1, "cidade que não existe", {}},
    };
    // Each expected list is compared in the grid's order, not only as a set of names.
    for (const Caso& c : casos) {
        Busca(f, c.opcao, c.texto);
        EXPECT_EQ(Coluna(f, 0), c.nomes) << c.texto.toStdString();
    }
    // Option 2 searches the state: "ap" lists 16 towns, with Amapá first.
    Busca(f, 2, "ap");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 16");
    EXPECT_EQ(Coluna(f, 0).front(), "Amapá");

    Busca(f, 1, "belo horizonte");
    f.btnSelecionarClick();
    ASSERT_TRUE(f.Resultado());
    EXPECT_EQ(f.Resultado()->Nome, "Belo Horizonte");
    // The IBGE code comes back as text, along with the name and the state.
    EXPECT_EQ(f.Resultado()->IBGE, "3106200");
    EXPECT_EQ(f.Resultado()->UF, "MG");
    EXPECT_TRUE(SemErros());
}

} // namespace
