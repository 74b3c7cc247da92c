// Products: defaults of a new product, its code, barcode and CST before the
// post, a bar code that is another product's, the sale price, the coupon
// name, the delete refused for a product with history, the search with the
// inactive filter, the lookups' picks, the combo items (never the combo
// itself), the stock adjustment and the stock listing, through the form.
#include "backoffice/cadastros/cadProdutos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "backoffice/cadastros/uPaginaFiscal.h"
#include "backoffice/cadastros/uPrecoVenda.h"
#include "backoffice/pesquisas/uPesqFiscal.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "platform/report/Report.h"
#include "pos/relatorios/udmrel.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/EscolhaLista.h"
#include "tests/support/LeituraPdf.h"

namespace {

class CadProdutos : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Grava("delete from it_combo");
        Grava("delete from entrada");
        Esvazia("produtos");
        Grava("delete from fiscal");
        Grava("delete from grupos");
        Grava("delete from fornecedores");
        Grava("insert into grupos (codigo, nome) values (1, 'BEBIDAS')");
        Grava("insert into grupos (codigo, nome) values (2, 'PORÇÕES')");
        Grava("insert into fornecedores (codigo, nome) values (1, 'DISTRIBUIDORA NORTE')");
        Grava("insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, ativo) "
              "values (3, '000003', 'CERVEJA LATA', 'CERVEJA', 1, 1, 3.25, 6, 10, 'S')");
        Grava("insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, ativo) "
              "values (5, '000005', 'SUCO DE UVA', 'SUCO', 1, 1, 2, 5, 'N')");
        Grava("insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, ativo) "
              "values (7, '000007', 'FRITAS', 'FRITAS', 2, 1, 8, 20, 'S')");
    }
    // Puts the new product's required fields.
    void Requeridos(TfcadProdutos& f, const std::string& nome) {
        Digita(f.dbedtNOME, nome);
        dm_->qProdutos.FieldByName("GRUPO").SetInteger(1);
        dm_->qProdutos.FieldByName("FORNECEDOR").SetInteger(1);
    }
    // The combo picker, when it opens, finds the product `codigo` by code
    // and takes it with the quantity `quantidade`.
    void EscolheNoCombo(TfcadProdutos& f, const std::string& codigo, const std::string& quantidade) {
        f.ExibeModal = [this, codigo, quantidade](QDialog& d) {
            d.show();
            auto* p = qobject_cast<TfPesqProdutosCombo*>(&d);
            ASSERT_TRUE(p);
            p->SetOpcao(0);
            p->edtValorPesquisa->setText(QString::fromStdString(codigo));
            p->btnlocalizarClick();
            dialogos_->QueueInput(quantidade);
            p->btnSelecionarClick();
            d.close();
        };
    }
};

TEST_F(CadProdutos, PrimeiraExibicaoNaConsultaComOMaiorCodigo) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Produtos");
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgConsulta);
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(f.dbedtNOME->text(), "FRITAS");
    EXPECT_TRUE(f.ckInativos->isChecked());
    EXPECT_FALSE(f.grpPrecos->isVisible());
    // Browsing: the stock can be adjusted, the lookups wait for an edit.
    EXPECT_TRUE(f.btAlteraQuant->isEnabled());
    EXPECT_FALSE(f.btFiscal->isEnabled());
    EXPECT_FALSE(f.paginaFiscal->btNCM->isEnabled());
    f.acoes(2);
    EXPECT_FALSE(f.btAlteraQuant->isEnabled());
    EXPECT_TRUE(f.btFiscal->isEnabled());
    EXPECT_TRUE(f.paginaFiscal->btcfop->isEnabled());
    f.acoes(3);
    EXPECT_TRUE(f.btAlteraQuant->isEnabled());
}

TEST_F(CadProdutos, NovoProdutoComPadroesCodigoBarrasECST) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    TDbDataSet& p = dm_->qProdutos;
    const std::pair<const char*, const char*> textos[] = {
        {"CALCULOSERVICO", "S"}, {"PESADO", "N"}, {"ALTERAVALOR", "N"}, {"CFOP", "5102"}, {"PROD_ORIG", "0"},
        {"CSOSN", "102"},        {"UND", "UNID"}, {"CSTCOFINS", "07"},  {"CSTIPI", "52"},  {"CSTPIS", "07"},
        {"CSTICMS", "90"},       {"OBS", "S"},    {"TIPOPIZZA", "N"},   {"ATIVO", "S"}};
    for (const auto& [campo, valor] : textos) EXPECT_EQ(p.FieldByName(campo).AsString(), valor) << campo;
    for (const char* campo : {"CUSTO", "LUCRO", "VENDA", "IDEAL", "CARGA", "ESTOQUE", "MINIMO", "MAXIMO", "PGARCON",
                              "PATENDENTE", "COFINS", "PIS", "IPI", "PIZZAB", "PIZZAP", "PIZZAM", "PIZZAG", "PIZZAGG",
                              "TABLET"})
        EXPECT_EQ(p.FieldByName(campo).AsDouble(), 0) << campo;
    EXPECT_EQ(f.focusWidget(), f.dbedtBARRAS);

    Requeridos(f, "agua mineral");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select codigo || '|' || barras || '|' || nome || '|' || cst from produtos "
                        "where nome = 'AGUA MINERAL'"),
              "8|000008|AGUA MINERAL|090");
    // The next one takes the next code; a barcode typed stays.
    f.acoes(1);
    Requeridos(f, "gelo");
    Digita(f.dbedtBARRAS, "7890000000017");
    dm_->qProdutos.FieldByName("PROD_ORIG").SetString("1");
    f.acoes(4);
    EXPECT_EQ(Committed("select codigo || '|' || barras || '|' || cst from produtos where nome = 'GELO'"),
              "9|7890000000017|190");
}

TEST_F(CadProdutos, PrecoDeVendaSegueCustoLucroETributos) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    f.acoes(2);
    struct {
        const char* custo;
        const char* lucro;
        const char* carga;
        const char* venda;
    } casos[] = {{"10,00", "50", "0", "15,00"}, {"9,00", "0", "10", "10,00"}, {"0", "80", "30", "0,00"}};
    for (const auto& c : casos) {
        Digita(f.dbedtCUSTO, c.custo);
        Digita(f.dbedtLUCRO, c.lucro);
        Digita(f.dbedtCARGA, c.carga);
        EXPECT_EQ(f.dbedtVENDA->text(), c.venda) << c.custo << " " << c.lucro << " " << c.carga;
    }
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();

    // A tax load of 100 % leaves the price as it was (here as computed while
    // "10" was typed on the way to "100"), and says why.
    Digita(f.dbedtCUSTO, "10,00");
    Digita(f.dbedtLUCRO, "50");
    Digita(f.dbedtCARGA, "100");
    EXPECT_EQ(f.dbedtVENDA->text(), "16,67");
    EXPECT_EQ(UltimoDialogo(), MsgCargaTributos);
    // A price typed afterwards stands.
    Digita(f.dbedtCARGA, "0");
    Digita(f.dbedtVENDA, "16,50");
    f.acoes(4);
    EXPECT_EQ(Committed("select venda from produtos where codigo = 7"), "16.50");

    // Browsing: nothing is computed.
    dialogos_->ClearShown();
    f.dbedtCUSTO->setText("99");
    EXPECT_EQ(dm_->qProdutos.FieldByName("VENDA").AsDouble(), 16.5);
}

TEST_F(CadProdutos, CupomVemDoNomeQuandoVazio) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "abcdefghijklmnopqrst");
    f.dbedtCPFCNPJ1Enter();
    EXPECT_EQ(f.dbedtCUPOM->text(), "ABCDEFGHIJKLMNO");
    f.acoes(3);
    f.acoes(2);  // FRITAS keeps its coupon
    Digita(f.dbedtNOME, "batata frita com queijo e bacon");
    f.dbedtCPFCNPJ1Enter();
    EXPECT_EQ(f.dbedtCUPOM->text(), "FRITAS");
    f.acoes(3);
}

// A product saved without its short name takes its name, cut to the column:
// the quick-sale tile and the order line show the short name.
TEST_F(CadProdutos, CupomVazioGravadoComONome) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Requeridos(f, "porção de calabresa acebolada");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select cupom from produtos where nome = 'PORÇÃO DE CALABRESA ACEBOLADA'"), "PORÇÃO DE CALAB");

    f.acoes(2);  // the short name erased while the product is changed
    Digita(f.dbedtCUPOM, "");
    Digita(f.dbedtNOME, "calabresa na chapa");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select cupom from produtos where nome = 'CALABRESA NA CHAPA'"), "CALABRESA NA CH");
    EXPECT_EQ(f.dbedtCUPOM->text(), "CALABRESA NA CH");
}

// A product that is an item of a combo stays, naming the combos; out of the
// combos it goes.
TEST_F(CadProdutos, ItemDeComboNaoSeExcluiENomeiaOCombo) {
    Grava("insert into produtos (codigo, nome, grupo, fornecedor, venda, ativo) values (8, 'COMBO PETISCO', 2, 1, 30, 'S')");
    Grava("insert into produtos (codigo, nome, grupo, fornecedor, venda, ativo) values (9, 'BALDE E PORÇÃO', 2, 1, 60, 'S')");
    Grava("insert into it_combo (uuid, produto, coditem, qtde) values ('a', 8, 7, 1)");
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 0, "7");  // FRITAS
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(UltimoDialogo(), "Este produto é item do combo \"COMBO PETISCO\" e não pode ser excluído.\n"
                               "Retire-o da composição do combo antes de excluí-lo.");

    Grava("insert into it_combo (uuid, produto, coditem, qtde) values ('b', 9, 7, 2)");
    dialogos_->ClearShown();
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(UltimoDialogo(), "Este produto é item dos combos \"BALDE E PORÇÃO\", \"COMBO PETISCO\" e não pode ser "
                               "excluído.\nRetire-o da composição dos combos antes de excluí-lo.");
    EXPECT_EQ(Committed("select count(*) from produtos where codigo = 7"), "1");
    EXPECT_EQ(Committed("select count(*) from it_combo where coditem = 7"), "2");

    // A combo itself, whose items are other products, is no combo's item.
    Pesquisa(f, 0, "8");
    dialogos_->ClearShown();
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma a exclusão do registro?");
}

TEST_F(CadProdutos, ProdutoComHistoricoNaoSeExcluiSoSeInativa) {
    Grava("delete from itenspedido");
    Grava("delete from pedidoscanc");
    Grava("delete from nfce_itens");
    Grava("delete from pedidotemp");
    const struct {
        const char* historico;
        const char* linha;
        const char* apaga;
    } casos[] = {
        {"venda", "insert into itenspedido (codigo, pedido, produto, quantidade, punitario) values (0, 1, 7, 1, 20)",
         "delete from itenspedido"},
        {"cancelamento", "insert into pedidoscanc (codigo, produto, quantidade) values (1, 7, 1)",
         "delete from pedidoscanc"},
        {"NFC-e", "insert into nfce_itens (codigo, codnfe, codprod) values (1, 1, 7)", "delete from nfce_itens"},
        {"mesa aberta", "insert into pedidotemp (cliente, produto, quantidade) values (12, 7, 1)",
         "delete from pedidotemp"},
        {"entrada", "insert into entrada (produto, quant) values (7, 4)", "delete from entrada"},
    };
    TfcadProdutos f(*dm_, nullptr);
    for (const auto& c : casos) {
        Grava(c.linha);
        f.FormShow();  // FRITAS, code 7
        dialogos_->ClearShown();
        f.acoes(5);
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << c.historico;
        EXPECT_NE(UltimoDialogo().find("não pode ser excluído"), std::string::npos) << c.historico;
        EXPECT_NE(UltimoDialogo().find("Incluir Inativos na Pesquisa"), std::string::npos) << c.historico;
        EXPECT_EQ(Committed("select count(*) from produtos where codigo = 7"), "1") << c.historico;
        Grava(c.apaga);
        Grava("delete from pedidoscanc");  // a deleted open line is a cancellation
    }
    // Without history: asked, and deleted on Yes.
    f.FormShow();
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::No);
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].title, "Exclusão");
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma a exclusão do registro?");
    EXPECT_EQ(Committed("select count(*) from produtos"), "3");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.acoes(5);
    EXPECT_EQ(Committed("select count(*) from produtos where codigo = 7"), "0");
}

TEST_F(CadProdutos, CodigoDeBarrasDeOutroProdutoERecusado) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();  // FRITAS, code 7
    const struct {
        const char* caso;
        const char* barras;
        const char* outro;  // nullptr: accepted
    } casos[] = {
        {"o de outro produto", "000003", "O código de barras 000003 já é do produto 3 - CERVEJA LATA."},
        {"o de um inativo", "000005", "O código de barras 000005 já é do produto 5 - SUCO DE UVA."},
        {"o seu", "000007", nullptr},
        {"um novo", "7891000100103", nullptr},
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        f.acoes(2);
        Digita(f.dbedtBARRAS, c.barras);
        f.acoes(4);
        if (c.outro) {
            EXPECT_EQ(UltimoDialogo(), c.outro) << c.caso;
            EXPECT_EQ(dm_->qProdutos.State(), TDataSetState::Edit) << c.caso;
            f.acoes(3);
        } else {
            EXPECT_TRUE(dialogos_->Shown().empty()) << c.caso << ": " << UltimoDialogo();
        }
    }
    EXPECT_EQ(Committed("select barras from produtos where codigo = 7"), "7891000100103");

    // A new product whose code padded as bar code is another's typed one.
    Grava("update produtos set barras = '000008' where codigo = 3");
    dialogos_->ClearShown();
    f.acoes(1);
    Requeridos(f, "gelo");
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O código de barras 000008 já é do produto 3 - CERVEJA LATA.");
    f.acoes(3);
    EXPECT_EQ(Committed("select count(*) from produtos"), "3");
}

TEST_F(CadProdutos, PesquisaComESemInativos) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "a");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 3");
    f.ckInativos->setChecked(false);
    Pesquisa(f, 1, "a");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");  // not SUCO DE UVA
    EXPECT_EQ(dm_->qProdutos.FieldByName("NOME").AsString(), "CERVEJA LATA");
    Pesquisa(f, 3, "");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(dm_->qProdutos.FieldByName("NOME").AsString(), "SUCO DE UVA");
    Pesquisa(f, 0, "5");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    Pesquisa(f, 1, "' or ''='");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
}

// The name is searched as the towns are, without regard to accents or case:
// "AGUA" finds "ÁGUA", "água" finds "AGUA" (the active and the inactive ones).
TEST_F(CadProdutos, PesquisaPeloNomeSemAcentos) {
    GravaTodos({"insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, venda, ativo) "
                "values (8, '000008', 'ÁGUA MINERAL', 'AGUA', 1, 1, 3, 'S')",
                "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, venda, ativo) "
                "values (9, '000009', 'agua tonica', 'TONICA', 1, 1, 4, 'N')",
                "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, venda, ativo) "
                "values (10, '000010', 'PORÇÃO DE FRITAS', 'PORCAO', 2, 1, 20, 'S')"});
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    const struct {
        int opcao;
        const char* texto;
        std::vector<std::string> achados;
    } casos[] = {
        {1, "AGUA", {"agua tonica", "ÁGUA MINERAL"}},
        {1, "água", {"agua tonica", "ÁGUA MINERAL"}},
        {1, "porcao de", {"PORÇÃO DE FRITAS"}},
        {3, "AGUA", {"agua tonica"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        Pesquisa(f, c.opcao, c.texto);
        std::vector<std::string> achados;
        TDbDataSet& q = dm_->qProdutos;
        for (q.First(); !q.Eof(); q.Next()) achados.push_back(q.FieldByName("NOME").AsString());
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.achados);
    }
}

TEST_F(CadProdutos, BuscarPadraoCopiaOPerfilFiscal) {
    Grava("insert into fiscal (codigo, descricao, ncm, unidade, ex, ipfederal, ipestadual, ipmunicipal, ipimportado, "
          "ipfonte, prod_orig, cest, cfop, csticms, icms, rdbc, cstpis, cstcofins, pis, cofins, cstipi, ipi, csosn, cst) "
          "values (1, 'CERVEJA LATA', '22030000', 'L', 0, 13.45, 25, 0, 15.20, 'IBPT', '0', '0302100', '5405', '60', "
          "0, 0, '04', '04', 0, 0, '53', 0, '500', '060')");
    TfcadProdutos f(*dm_, nullptr);
    f.ExibeModal = [](QDialog& d) {
        d.show();
        if (auto* p = qobject_cast<TfPesqFiscal*>(&d)) p->btnSelecionarClick();
        d.close();
    };
    f.FormShow();
    f.acoes(2);
    f.btFiscalClick();
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select ncm || '|' || und || '|' || cfop || '|' || csosn || '|' || cst || '|' || "
                        "ipinportado from produtos where codigo = 7"),
              "22030000|L|5405|500|060|15.20");
}

TEST_F(CadProdutos, NCMEscolhidoSoEntraNoProdutoEmEdicao) {
    Grava("insert into NCM (codigo, ex, descricao, nacionalfederal, estadual, municipal, fonte) "
          "values ('20052000', 0, 'Batatas preparadas', 12, 18, 0, 'IBPT')");
    TfcadProdutos f(*dm_, nullptr);
    f.ExibeModal = [](QDialog& d) {
        d.show();
        if (auto* p = qobject_cast<TfPesqNCM*>(&d)) p->btnSelecionarClick();
        d.close();
    };
    f.FormShow();
    f.acoes(2);
    f.paginaFiscal->btNCMClick();
    EXPECT_EQ(f.paginaFiscal->dbedtNCM->text(), "20052000");
    EXPECT_EQ(f.paginaFiscal->dbedtIPFEDERAL->text(), "12,00");
    f.acoes(4);
    EXPECT_EQ(Committed("select ncm || '|' || ipestadual || '|' || ipfonte from produtos where codigo = 7"),
              "20052000|18.00|IBPT");
}

TEST_F(CadProdutos, ComboAdicionaEExcluiItens) {
    TfcadProdutos f(*dm_, nullptr);
    EscolheNoCombo(f, "3", "2");
    f.FormShow();  // FRITAS, code 7
    f.btAdicionarComboClick();
    EXPECT_EQ(Committed("select produto || '|' || coditem || '|' || qtde from it_combo"), "7|3|2.000");
    EXPECT_EQ(f.grdCombo->Modelo().rowCount(), 1);
    EXPECT_EQ(f.grdCombo->Modelo().Texto(0, 1), "CERVEJA LATA");
    EXPECT_EQ(f.grdCombo->Modelo().Texto(0, 2), "2,000");

    dialogos_->QueueAnswer(DialogResult::No);
    f.btExcluirComboClick();
    EXPECT_EQ(UltimoDialogo(), "Deseja excluir o produto do combo?");
    EXPECT_EQ(Committed("select count(*) from it_combo"), "1");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.btExcluirComboClick();
    EXPECT_EQ(Committed("select count(*) from it_combo"), "0");
    EXPECT_EQ(f.grdCombo->Modelo().rowCount(), 0);
    dialogos_->ClearShown();
    f.btExcluirComboClick();  // empty list: nothing asked
    EXPECT_TRUE(dialogos_->Shown().empty());
}

TEST_F(CadProdutos, ComboNaoContemASiMesmo) {
    TfcadProdutos f(*dm_, nullptr);
    EscolheNoCombo(f, "7", "1");
    f.FormShow();  // FRITAS, code 7, picks itself
    f.btAdicionarComboClick();
    EXPECT_EQ(UltimoDialogo(), "Um combo não pode conter a si mesmo: escolha outro produto.");
    EXPECT_EQ(Committed("select count(*) from it_combo"), "0");
    EXPECT_EQ(f.grdCombo->Modelo().rowCount(), 0);
}

TEST_F(CadProdutos, AjusteDeEstoquePeloBotao) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 0, "3");
    dialogos_->QueueInput("-2");
    f.btAlteraQuantClick();
    EXPECT_EQ(UltimoDialogo(), "Ajuste processado com sucesso!");
    EXPECT_EQ(f.dbedtESTOQUE->text(), "8,000");
    EXPECT_EQ(Committed("select quant || '|' || punit || '|' || nota || '|' || fornecedor from entrada"),
              "-2.000|3.25|AJUSTE|0");
}

TEST_F(CadProdutos, ListagemDoEstoqueDaUltimaPesquisa) {
    Tdmrel rel(*dm_);
    TfcadProdutos f(*dm_, nullptr);
    const std::string pdf = pasta_ + "estoque.pdf";
    f.MostraRelatorio = [&](TReport& r) { r.SalvarPDF(pdf); };
    f.FormShow();
    Pesquisa(f, 1, "");
    f.ListagemdoEstoque1Click();
    const std::string texto = TextoPdf(pdf);
    const size_t bebidas = texto.find("BEBIDAS"), porcoes = texto.find("PORÇÕES");
    ASSERT_NE(bebidas, std::string::npos) << texto;
    ASSERT_NE(porcoes, std::string::npos) << texto;
    EXPECT_LT(bebidas, texto.find("CERVEJA LATA"));
    EXPECT_LT(texto.find("SUCO DE UVA"), porcoes);
    EXPECT_LT(porcoes, texto.find("FRITAS"));
    EXPECT_NE(texto.find("Listados: 3"), std::string::npos);
}

// Prices and costs are zero or more, commissions 0 to 100 %, within the
// column; a refused value keeps the product in editing and nothing is written.
TEST_F(CadProdutos, PrecosEComissoesForaDaFaixaRecusados) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    const struct {
        QLineEdit* campo;
        const char* digitado;
        const char* mensagem;
    } casos[] = {
        {f.dbedtVENDA, "-10,00", "O campo \"P. Venda\" deve estar entre 0,00 e 999.999.999,99."},
        {f.dbedtVENDA, "1.000.000.000,00", "O campo \"P. Venda\" deve estar entre 0,00 e 999.999.999,99."},
        {f.dbedtCUSTO, "-1", "O campo \"Custo\" deve estar entre 0,00 e 999.999.999,99."},
        {f.dbedtPGARCON, "150", "O campo \"% Garçon\" deve estar entre 0,00 e 100,00."},
        {f.dbedtPGARCON, "-10", "O campo \"% Garçon\" deve estar entre 0,00 e 100,00."},
        {f.dbedtVENDA, "10,505",
         "\"10,505\" não é um valor válido para o campo \"P. Venda\": informe um número com no máximo 2 casas decimais."},
    };
    for (const auto& c : casos) {
        f.acoes(1);
        Requeridos(f, "teste");
        Digita(c.campo, c.digitado);
        f.acoes(4);
        EXPECT_EQ(UltimoDialogo(), c.mensagem) << c.digitado;
        EXPECT_EQ(dm_->qProdutos.State(), TDataSetState::Insert) << c.digitado;
        f.acoes(3);
    }
    EXPECT_EQ(Committed("select count(*) from produtos where nome = 'TESTE'"), "0");
    // Zero is a price the register accepts (a courtesy), and the database
    // refuses what the form would: a negative price written by any other way.
    f.acoes(1);
    Requeridos(f, "cortesia");
    Digita(f.dbedtVENDA, "0");
    f.acoes(4);
    EXPECT_EQ(Committed("select venda from produtos where nome = 'CORTESIA'"), "0.00") << UltimoDialogo();
    for (const char* sql : {"update produtos set venda = -10 where codigo = 3",
                            "update produtos set pgarcon = 150 where codigo = 3",
                            "insert into complementos (codigo, grupo, descricao, valor) values (99, 1, 'X', -5)",
                            "insert into garcon (codigo, nome, comissao) values (99, 'X', -10)",
                            "insert into entrada (produto, quant, punit) values (3, 1, -1)"})
        EXPECT_THROW(Grava(sql), std::exception) << sql;
}

// With only the name typed, the product keeps every code its lists do not
// hold: a group, a supplier and a printer another terminal added after the
// lists were read, a unit and a CSOSN no table has, all shown as
// themselves; the CST the user picks on the tax page beside them is saved.
TEST_F(CadProdutos, SoONomeDigitadoGuardaOsCodigosQueAsListasNaoTem) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    GravaTodos({"insert into grupos (codigo, nome) values (8, 'SOBREMESAS')",
                "insert into fornecedores (codigo, nome) values (8, 'DOCES DA SERRA')",
                "insert into impressoras (codigo, nome) values (8, 'COPA')",
                "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, impressora, und, csosn, cstpis, "
                "custo, venda, ativo) values (9, '000009', 'PUDIM', 'PUDIM', 8, 8, 8, 'XYZ', '999', '07', 2, 9, 'S')"});
    Pesquisa(f, 0, "9");
    ASSERT_EQ(dm_->qProdutos.FieldByName("NOME").AsString(), "PUDIM");
    const struct {
        QComboBox* lista;
        const char* mostrado;
    } listas[] = {{f.dblkcbbGRUPO, "8"},          {f.dblkcbbFORNECEDOR, "8"},
                  {f.dblkcbbIMPRESSORA, "8"},     {f.dblkcbbUND, "XYZ"},
                  {f.paginaFiscal->dblkcbbCSOSN, "999"}};
    for (const auto& l : listas) {
        EXPECT_EQ(l.lista->currentIndex(), -1) << l.lista->objectName().toStdString();
        EXPECT_EQ(l.lista->placeholderText().toStdString(), l.mostrado) << l.lista->objectName().toStdString();
    }
    f.acoes(2);
    Digita(f.dbedtNOME, "pudim de leite");
    EscolheNaLista(*f.paginaFiscal->dblkcbbCSTPIS, 0);
    const std::string cstpis = dm_->qCSTPISCOFINS.RowAt(0)[0].AsString();
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select nome || '|' || grupo || '|' || fornecedor || '|' || impressora || '|' || und || '|' || "
                        "csosn || '|' || cstpis from produtos where codigo = 9"),
              "PUDIM DE LEITE|8|8|8|XYZ|999|" + cstpis);
}

} // namespace

namespace {

// Two terminals edit one product. The other saves a new price and group
// after this one pressed "Alterar": this save writes nothing, is told what
// the other saved (field, old -> new), and the form shows the stored product
// out of editing. A second edit from there saves. A sale that only moves
// the stock meanwhile (a field the form does not edit) is no conflict, and
// the stock stays as the sale left it.
TEST_F(CadProdutos, EdicaoSimultaneaNaoSobrescreveOQueOutroTerminalGravou) {
    TfcadProdutos f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 0, "3");
    ASSERT_EQ(f.dbedtNOME->text(), "CERVEJA LATA");
    f.acoes(2);
    Digita(f.dbedtNOME, "cerveja lata 350");
    Grava("update produtos set venda = 6.50, grupo = 2 where codigo = 3");  // the other terminal, committed
    EXPECT_EQ(Gravar(f),
              "O produto foi alterado em outro terminal depois que você começou a editar; nada foi gravado. O que "
              "foi gravado lá:\nGrupo: BEBIDAS → PORÇÕES\nP. Venda: 6,00 → 6,50\nO cadastro mostra agora o produto "
              "gravado: faça de novo as suas alterações.");
    EXPECT_EQ(Committed("select nome || '|' || venda || '|' || grupo from produtos where codigo = 3"),
              "CERVEJA LATA|6.50|2");
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(dm_->qProdutos.State(), TDataSetState::Browse);
    EXPECT_EQ(f.dbedtNOME->text(), "CERVEJA LATA");
    EXPECT_EQ(f.dbedtVENDA->text(), "6,50");

    f.acoes(2);
    Digita(f.dbedtNOME, "cerveja lata 350");
    Grava("update produtos set estoque = estoque - 2 where codigo = 3");  // a sale
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select nome || '|' || venda || '|' || grupo || '|' || estoque from produtos where codigo = 3"),
              "CERVEJA LATA 350|6.50|2|8.000");
}

} // namespace

namespace {

// On a 1366 x 768 screen the combo's list shows its three column titles
// whole ("Quantidade" was cut to "Qua"), without scrolling sideways.
TEST_F(CadProdutos, ComposicaoDoComboMostraOsTitulosInteiros) {
    TfcadProdutos f(*dm_, nullptr);
    f.resize(1366, 740);
    ASSERT_NO_FATAL_FAILURE(MostraAtiva(f));
    f.FormShow();
    f.pgPaginas->setCurrentWidget(f.pgCadastro);
    QApplication::processEvents();
    QHeaderView* titulos = f.grdCombo->horizontalHeader();
    ASSERT_EQ(titulos->count(), 3);
    int total = 0;
    for (int c = 0; c < titulos->count(); ++c) {
        const QString titulo = f.grdCombo->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(titulos->sectionSize(c), titulos->fontMetrics().horizontalAdvance(titulo) + 8)
            << titulo.toStdString() << " cut";
        total += titulos->sectionSize(c);
    }
    EXPECT_LE(total, f.grdCombo->viewport()->width()) << "scrolls sideways";
}

} // namespace
