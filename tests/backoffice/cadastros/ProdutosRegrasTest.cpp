// The products form's own work on a real database: the sale price, the stock
// adjustment, the combo items and the stock listing read back from its PDF.
#include <gtest/gtest.h>

#include <memory>

#include "backoffice/cadastros/uAjusteEstoque.h"
#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "backoffice/cadastros/uItensCombo.h"
#include "backoffice/cadastros/uListagemEstoque.h"
#include "backoffice/cadastros/uPesquisaProdutos.h"
#include "backoffice/cadastros/uPrecoVenda.h"
#include "platform/db/DbMemTable.h"
#include "platform/report/Report.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

// The sale price is cost times (1 + margin/100) divided by (1 − load/100), rounded to cents. For
// example, 10 with 50% margin and no load gives 15. A load of 99.5 gives 10/0.005 = 2000. A load
// of 100 or more has no price.
TEST(PrecoVenda, CustoVezesLucroSobreOQueSobraDosTributos) {
    struct {
        double custo, lucro, carga;
        std::optional<double> venda;
    } casos[] = {
        {10, 50, 0, 15.00},  {9, 0, 10, 10.00},      {0, 80, 30, 0},           {12.5, 0, 0, 12.50},
        {1, 0.5, 0, 1.01},   // 1,005: half away from zero
        {10, 0, 99.5, 2000}, {10, 50, 100, std::nullopt}, {10, 50, 120, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto venda = PrecoVenda(Currency::FromDouble(c.custo), c.lucro, c.carga);
        ASSERT_EQ(venda.has_value(), c.venda.has_value()) << c.custo << " " << c.lucro << " " << c.carga;
        if (venda) {
            // The comparison is made in Currency, so 1 × 1.005 must round to 1.01, not 1.00.
            EXPECT_EQ(*venda, Currency::FromDouble(*c.venda)) << c.custo << " " << c.lucro << " " << c.carga;
        }
    }
}

// Runs on a real database seeded once per suite, with each test getting a new data module.
// TearDown undoes what the tests write: the entries, the combo items and the stock of product 1.
class ProdutosRegrasTest : public BancoReal {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaTodos({
            "update configuracao set empresa = 'Bar do Zé Ltda', cnpj = '12.345.678/0001-90'",
            "insert into grupos (codigo, nome) values (1, 'Bebidas')",
            "insert into grupos (codigo, nome) values (2, 'Porções')",
            "insert into produtos (codigo, barras, nome, grupo, custo, venda, estoque) "
            "values (1, '789100', 'Cerveja Lata', 1, 3.25, 6, 10)",
            "insert into produtos (codigo, barras, nome, grupo, custo, venda, estoque) "
            "values (2, '000002', 'Fritas', 2, 8, 20, 4)",
            "insert into produtos (codigo, barras, nome, grupo, custo, venda, estoque) "
            "values (3, '000003', 'Água', 1, 1, 3.5, 0)",
            "insert into produtos (codigo, barras, nome, grupo, custo, venda, estoque) "
            "values (4, '000004', 'Balde 5 cervejas', 1, 16, 25, 0)",
        });
    }
    void SetUp() override {
        BancoReal::SetUp();
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
    }
    void TearDown() override {
        dm_.reset();
        // Product 1 is the only one whose stock the adjustments move, so it alone goes back to 10.
        GravaTodos({"delete from entrada", "delete from it_combo", "update produtos set estoque = 10 where codigo = 1"});
        BancoReal::TearDown();
    }
    void AbreProduto(int codigo) {
        TDbDataSet& p = dm_->qProdutos;
        p.Close();
        // The products dataset is reopened on a single product, which becomes the record the
        // adjustment works on.
        p.SetSQL("select * from produtos where codigo = " + std::to_string(codigo));
        p.Open();
    }
    std::string UltimoDialogo() const {
        return dialogos_->Shown().empty() ? "" : dialogos_->Shown().back().text;
    }

    std::unique_ptr<TDM> dm_;
};

TEST_F(ProdutosRegrasTest, AjusteGravaUmaEntradaAoCustoEMoveOEstoque) {
    AbreProduto(1);
    // The queued input answers the quantity prompt. −2 on a stock of 10 leaves 8.
    dialogos_->QueueInput("-2");
    TAjusteEstoque(*dm_).Ajusta(EncodeDate(2024, 3, 10));
    EXPECT_EQ(dialogos_->Shown().front().title, "Quantidade");
    EXPECT_EQ(dialogos_->Shown().front().text, "Informe a Qtde: ");
    EXPECT_EQ(UltimoDialogo(), "Ajuste processado com sucesso!");
    // Committed: another connection sees the entry and the stock.
    EXPECT_EQ(Linhas("select data, produto, quant, punit, nota, fornecedor from entrada"),
              (std::vector<std::string>{"2024-03-10|1|-2.000|3.25|AJUSTE|0"}));
    EXPECT_EQ(Consulta("select estoque from produtos where codigo = 1"), "8.000");
    // The form shows the stock of the database, on the same product.
    EXPECT_EQ(dm_->qProdutos.FieldByName("ESTOQUE").AsDouble(), 8);

    // "1,5" is read with a decimal comma, so the stock goes from 8 to 9.5.
    dialogos_->QueueInput("1,5");
    TAjusteEstoque(*dm_).Ajusta(EncodeDate(2024, 3, 11));
    EXPECT_EQ(Consulta("select estoque from produtos where codigo = 1"), "9.500");
}

TEST_F(ProdutosRegrasTest, AjusteSemQuantidadeValidaNaoGravaNada) {
    AbreProduto(1);
    struct {
        std::optional<std::string> digitado;
        std::string mensagem;
    } casos[] = {
        {std::nullopt, ""},  // Cancel
        {"abc", "Informe uma quantidade válida!"},
        {"", "Informe uma quantidade válida!"},
        {"2; delete from produtos", "Informe uma quantidade válida!"},
        {"0", "Informe uma quantidade válida!"},
        {"0.500", "Informe uma quantidade válida!"},  // half a unit typed the foreign way, not 500
        {"1,2345", "Informe uma quantidade válida!"},  // more places than a quantity keeps
        {"99999999999999999", "Erro ao gravar entradas!"},  // beyond the column: the database refuses
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        dialogos_->QueueInput(c.digitado);
        TAjusteEstoque(*dm_).Ajusta(EncodeDate(2024, 3, 10));
        // One dialog is only the prompt, as on Cancel. Two means the prompt is followed by a
        // refusal.
        EXPECT_EQ(dialogos_->Shown().size(), c.mensagem.empty() ? 1u : 2u);
        EXPECT_EQ(c.mensagem.empty() ? "" : UltimoDialogo(), c.mensagem);
    }
    // None of the cases writes an entry or moves the stock.
    EXPECT_EQ(Consulta("select count(*) from entrada"), "0");
    EXPECT_EQ(Consulta("select estoque from produtos where codigo = 1"), "10.000");
    // Four products still exist, so the typed "delete" was never run as SQL.
    EXPECT_EQ(Consulta("select count(*) from produtos"), "4");
}

TEST_F(ProdutosRegrasTest, ItensDoComboEntramESaem) {
    AbreProduto(4);
    dm_->qIt_Combo.Open();
    EXPECT_TRUE(dm_->qIt_Combo.IsEmpty());
    TItensCombo itens(*dm_);
    // Adds items 1 and 2 to combo 4 with quantities 2 and 0.5. Each addition is committed, as the
    // query on another connection shows.
    itens.Adiciona(4, 1, 2);
    itens.Adiciona(4, 2, 0.5);
    EXPECT_EQ(Linhas("select produto, coditem, qtde from it_combo order by coditem"),
              (std::vector<std::string>{"4|1|2.000", "4|2|0.500"}));
    TDbDataSet& combo = dm_->qIt_Combo;
    ASSERT_EQ(combo.RecordCount(), 2);
    ASSERT_TRUE(combo.Locate("CODIGO", TDbValue(1)));
    EXPECT_EQ(combo.FieldByName("DESCRICAO").AsString(), "Cerveja Lata");
    // Each combo item carries a 36-character UUID. Deletion is done by this UUID, not by the
    // product code.
    EXPECT_EQ(combo.FieldByName("UUID").AsString().size(), 36u);

    itens.Exclui(combo.FieldByName("UUID").AsString(), combo.FieldByName("DESCRICAO").AsString());
    EXPECT_EQ(Linhas("select coditem from it_combo"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(combo.RecordCount(), 1);
    // A UUID made of SQL text matches no row, so the remaining item stays.
    itens.Exclui("' or 1=1 --", "NENHUM");  // a key that is only text
    EXPECT_EQ(Consulta("select count(*) from it_combo"), "1");
}

TEST_F(ProdutosRegrasTest, ListagemDoEstoquePorGrupoENome) {
    TDbDataSet& p = dm_->qProdutos;
    p.SetSQL("select * from produtos order by nome");
    p.Open();
    // Product 2 is made current before the listing, so the test can check that the position
    // survives.
    p.Locate("CODIGO", TDbValue(2));
    Tdmrel rel(*dm_);
    const std::string pdf = pasta_ + "lista.pdf";
    // The callback gets the built report and saves it as a PDF instead of showing it.
    ListagemDoEstoque(rel, p, [&](TReport& r) { r.SalvarPDF(pdf); });
    const std::string texto = TextoPdf(pdf);
    const std::string ordem[] = {"LISTAGEM DE PRODUTOS", "Bar do Zé Ltda", "Grupo: 1", "Bebidas", "Balde 5 cervejas",
                                 "Cerveja Lata",         "3,25",           "10,000",   "Água",    "Grupo: 2",
                                 "Porções",              "Fritas",         "Listados: 4"};
    // Each part is searched for from the end of the previous match, which checks their order as
    // well as their presence.
    size_t pos = 0;
    for (const auto& parte : ordem) {
        const size_t achado = texto.find(parte, pos);
        ASSERT_NE(achado, std::string::npos) << "falta, nesta ordem: " << parte << "\n" << texto;
        pos = achado + parte.size();
    }
    // The dataset keeps its rows, order and current record.
    EXPECT_EQ(p.FieldByName("CODIGO").AsInteger(), 2);
    p.First();
    // Sorted by name, the first row is "Balde 5 cervejas", so the dataset keeps its own order.
    EXPECT_EQ(p.FieldByName("NOME").AsString(), "Balde 5 cervejas");
}

TEST(CopiaOrdenado, VariosCamposComNulosPrimeiro) {
    TDbMemTable origem;
    origem.AddFieldDef("G", TFieldType::Integer);
    origem.AddFieldDef("N", TFieldType::String, 20);
    origem.Open();
    // The fifth row repeats (2, "B") and gets suffix 2 instead of 1. This keeps the two equal keys
    // apart in the result.
    const std::pair<TDbValue, const char*> linhas[] = {{2, "B"}, {1, "C"}, {TDbValue(), "Z"}, {1, "A"}, {2, "B"}};
    int i = 0;
    for (const auto& [g, n] : linhas) {
        origem.Append();
        origem.FieldByName("G").SetValue(g);
        origem.FieldByName("N").SetValue(std::string(n) + std::to_string(i++ == 4 ? 2 : 1));
        origem.Post();
    }
    TDbMemTable destino;
    CopiaOrdenado(origem, {"G", "N"}, destino);
    std::vector<std::string> vistos;
    for (destino.First(); !destino.Eof(); destino.Next())
        vistos.push_back(destino.FieldByName("G").AsString() + destino.FieldByName("N").AsString());
    // The null G row comes first, as "Z1" with an empty group. Ties on G are broken by N, and the
    // duplicate keys are both kept.
    EXPECT_EQ(vistos, (std::vector<std::string>{"Z1", "1A1", "1C1", "2B1", "2B2"}));
}

} // namespace

namespace {

class PesquisaProdutosTest : public BancoReal {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaTodos({
            "insert into produtos (codigo, barras, nome, ativo) values (1, '7891000', 'Pão de queijo', 'S')",
            "insert into produtos (codigo, barras, nome, ativo) values (2, '000002', 'PÃO D''ÁGUA', 'N')",
            "insert into produtos (codigo, barras, nome, ativo) values (3, '7891001', 'Água mineral', 'S')",
            "insert into produtos (codigo, barras, nome, ativo) values (4, '000004', 'Suco antigo', 'N')",
        });
    }
    // The codes the search finds, in its order.
    static std::vector<std::string> Acha(int opcao, bool inativos, const std::string& texto) {
        // PesquisaProdutos returns SQL with a parameter named valor, plus the value to bind.
        // Nothing the user types is placed into the SQL text itself.
        const TPesquisaProdutos p = PesquisaProdutos(opcao, inativos, texto);
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(p.SQL);
        q.ParamByName("valor").SetValue(p.Valor);
        q.Open();
        std::vector<std::string> codigos;
        for (q.First(); !q.Eof(); q.Next()) codigos.push_back(q.FieldByName("CODIGO").AsString());
        return codigos;
    }
};

using Codigos = std::vector<std::string>;

TEST_F(PesquisaProdutosTest, OpcoesComESemInativos) {
    struct {
        int opcao;
        bool inativos;
        std::string texto;
        Codigos achados;
    } casos[] = {
        {ProdutosPorCodigo, true, "2", {"2"}},
        {ProdutosPorCodigo, false, "2", {}},
        {ProdutosPorCodigo, true, "2A", {}},  // not a code
        {ProdutosPorNome, true, "PÃO", {"2", "1"}},
        {ProdutosPorNome, false, "PÃO", {"1"}},
        {ProdutosPorNome, true, "D'ÁGUA", {"2"}},
        {ProdutosPorNome, true, "ÁGUA", {"2", "3"}},
        {ProdutosPorNome, true, "%' OR 1=1 --", {}},
        {ProdutosPorNome, true, "", {"2", "1", "4", "3"}},  // WIN1252 byte order
        {ProdutosPorBarras, true, "789", {"1", "3"}},
        {ProdutosPorBarras, false, "0000", {}},
        {ProdutosSoInativos, true, "", {"2", "4"}},
        {ProdutosSoInativos, false, "SUCO", {"4"}},
    };
    // Each case runs on its own query, so the cases do not share any state.
    for (const auto& c : casos)
        EXPECT_EQ(Acha(c.opcao, c.inativos, c.texto), c.achados) << c.opcao << " " << c.inativos << " " << c.texto;
}

// A quantity typed in the stock adjustment, in a combo item and in the goods
// receipt is read the same way: one pt-BR reading, the same refusals.
TEST_F(ProdutosRegrasTest, UmaLeituraDeQuantidadeEmTodaParte) {
    AbreProduto(1);
    TfcadEntrada entrada(*dm_, nullptr);
    const struct {
        const char* digitado;
        std::optional<double> valor;
        const char* gravado;  // the adjustment's entry, "" for none
    } casos[] = {
        {"1.500", 1500, "1500.000"}, {"1,5", 1.5, "1.500"}, {"0,5", 0.5, "0.500"}, {"2", 2, "2.000"},
        {"0.500", {}, ""},           {"1/2", {}, ""},       {"2x3", {}, ""},      {"1,2345", {}, ""},
        {"1.5", {}, ""},             {"1,5.0", {}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(QuantidadeCombo(c.digitado), c.valor);

        entrada.edtquant->setText(c.digitado);
        EXPECT_EQ(entrada.edtquant->ValorLido(), c.valor);

        // Clearing the entries and resetting the stock before each case means every adjustment
        // starts from 10, with at most one entry to read back.
        GravaTodos({"delete from entrada", "update produtos set estoque = 10 where codigo = 1"});
        dialogos_->QueueInput(std::string(c.digitado));
        TAjusteEstoque(*dm_).Ajusta(EncodeDate(2024, 3, 10));
        // A refused quantity writes no entry, and the query then yields "".
        EXPECT_EQ(Consulta("select quant from entrada"), c.gravado);
    }
}

} // namespace
