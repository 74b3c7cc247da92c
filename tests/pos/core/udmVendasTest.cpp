// Datasets of the sales floor: open tabs and their lines, products and
// complements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pos/udmFixture.h"

// Each test starts from two groups, three products and three complements, all of the complements
// in group 2; product 3 and complement 2 are the inactive ones ('N'), so the datasets' filters can
// be seen.
class VendasDM : public ModuloDados {
protected:
    void SetUp() override {
        ModuloDados::SetUp();
        Executa("insert into grupos (codigo, nome) values (1, 'Bebidas')");
        Executa("insert into grupos (codigo, nome) values (2, 'Lanches')");
        Executa("insert into complementos (codigo, grupo, descricao, ativo) values (1, 2, 'Bacon', 'S')");
        Executa("insert into complementos (codigo, grupo, descricao, ativo) values (2, 2, 'Ovo', 'N')");
        Executa("insert into complementos (codigo, grupo, descricao, ativo) values (3, 2, 'Queijo', 'S')");
        Executa("insert into produtos (codigo, nome, cupom, venda, grupo, ativo) "
                "values (1, 'Chope Pilsen', 'CHOPE', 5.5, 1, 'S')");
        Executa("insert into produtos (codigo, nome, cupom, venda, grupo, ativo) "
                "values (2, 'X-Burguer', 'BURGUER', 20, 2, 'S')");
        Executa("insert into produtos (codigo, nome, cupom, venda, grupo, ativo) "
                "values (3, 'Antigo', 'ANTIGO', 1, 1, 'N')");
    }
    // Adds a line to the open tabs for client `cliente`. `quantidade` goes into the SQL as
    // written, so it must be a valid numeric literal; finishing 0 means none.
    void Linha(int cliente, int produto, const std::string& quantidade, int acabamento = 0) {
        Executa("insert into pedidotemp (cliente, produto, quantidade, acabamento) values (" +
                std::to_string(cliente) + ", " + std::to_string(produto) + ", " + quantidade + ", " +
                std::to_string(acabamento) + ")");
    }
    // Walks the whole record set from its first row and leaves it at Eof; an empty set gives an
    // empty vector.
    static std::vector<std::string> Coluna(TDbRecordSet& q, const char* campo) {
        std::vector<std::string> valores;
        for (q.First(); !q.Eof(); q.Next()) valores.push_back(q.FieldByName(campo).AsString());
        return valores;
    }
};

// Two tabs: 5 has chope ×2 (finishing 3) and a burger, and 9 has one chope.
TEST_F(VendasDM, TabLinesFollowTheCurrentTabAndItsRefresh) {
    Executa("insert into clientes (codigo, tipo, nome) values (5, 1, 'MESA 5')");
    Executa("insert into acabamento (codigo, descricao) values (3, 'Sem gelo')");
    Linha(5, 1, "2", 3);
    Linha(5, 2, "1");
    Linha(9, 1, "1");

    dm_->qpedidos.Open();
    ASSERT_EQ(dm_->qpedidos.RecordCount(), 2);
    ASSERT_TRUE(dm_->qitenspedidos.Active()) << "opens with the tabs";
    ASSERT_EQ(dm_->qitenspedidos.RecordCount(), 2);
    TDbDataSet& l = dm_->qitenspedidos;
    EXPECT_EQ(l.FieldByName("CODCLIENTE").AsInteger(), 5);
    EXPECT_EQ(l.FieldByName("NOMECLIENTE").AsString(), "MESA 5");
    EXPECT_EQ(l.FieldByName("PRODUTO").AsString(), "Chope Pilsen");
    EXPECT_EQ(l.FieldByName("CODACABA").AsInteger(), 3);
    EXPECT_EQ(l.FieldByName("ACABAMENTO").AsString(), "Sem gelo");
    EXPECT_EQ(l.FieldByName("GARCON").AsString(), "CAIXA");
    // 2 × 5.50 = 11.00, shown with decimal commas; VGLOBAL is the tab's total, 11 + 20 × 1 = 31.
    EXPECT_EQ(l.FieldByName("LINHADETALHE").AsString(), "2,000 x 5,50 = 11,00");
    EXPECT_EQ(l.FieldByName("VGLOBAL").AsDouble(), 31.0);
    for (const char* campo : {"CODIGO", "DATA", "HORA", "CODGARCON", "CODPROD", "PUNITARIO", "QUANTIDADE", "PTOTAL",
                              "CAIXA", "MESA", "OBS", "ACRESCIMO", "DESCONTO"})
        EXPECT_NE(l.FindField(campo), nullptr) << campo;

    // Moving the tab cursor reloads the lines. Tab 9 has no CLIENTES row, so its name falls back
    // to CONSUMIDOR.
    ASSERT_TRUE(dm_->qpedidos.Locate("CLIENTE", 9));
    ASSERT_EQ(l.RecordCount(), 1);
    EXPECT_EQ(l.FieldByName("NOMECLIENTE").AsString(), "CONSUMIDOR");

    // A line written by another terminal shows up at the refresh, on the same tab.
    Linha(1, 2, "1");
    Linha(9, 2, "1");
    dm_->qpedidos.Refresh();
    EXPECT_EQ(dm_->qpedidos.RecordCount(), 3);
    EXPECT_EQ(dm_->qpedidos.FieldByName("CLIENTE").AsInteger(), 9);
    EXPECT_EQ(l.RecordCount(), 2);

    // The lines are a detail of the tabs and close with them.
    dm_->qpedidos.Close();
    EXPECT_FALSE(l.Active());
}

// The clients are inserted out of order (9, 5, 7), and the lines still come back in the order of
// their generated codes, not by client.
TEST_F(VendasDM, OpenLinesForTheClosingComeInCodeOrder) {
    Linha(9, 1, "1");
    Linha(5, 2, "1");
    Linha(7, 1, "3");
    dm_->qperdas.Open();
    std::vector<std::string> codigos = Coluna(dm_->qperdas, "CODIGO");
    ASSERT_EQ(codigos.size(), 3u);
    EXPECT_LT(std::stoi(codigos[0]), std::stoi(codigos[1]));
    EXPECT_LT(std::stoi(codigos[1]), std::stoi(codigos[2]));
    EXPECT_EQ(Coluna(dm_->qperdas, "CLIENTE"), (std::vector<std::string>{"9", "5", "7"}));
}

// The grid shows only active products, sorted by short name, so BURGUER comes before CHOPE.
TEST_F(VendasDM, ProductTilesSearchAndComplements) {
    dm_->qProdGrid.Open();
    EXPECT_EQ(Coluna(dm_->qProdGrid, "CUPOM"), (std::vector<std::string>{"BURGUER", "CHOPE"}))
        << "active products by short name";
    // CP is 3 for the burger because group 2 has three complements, the inactive Ovo included; the
    // chope's group has none.
    EXPECT_EQ(Coluna(dm_->qProdGrid, "CP"), (std::vector<std::string>{"3", "0"}));
    for (const char* campo : {"CODIGO", "BARRAS", "NOME", "VENDA", "GRUPO", "FOTO", "ALTERAVALOR"})
        EXPECT_NE(dm_->qProdGrid.FindField(campo), nullptr) << campo;

    // The product search also lists the inactive Antigo. It is sorted by full name and shows the
    // group's name instead of its code.
    dm_->qpesqProd.Open();
    EXPECT_EQ(Coluna(dm_->qpesqProd, "NOME"), (std::vector<std::string>{"Antigo", "Chope Pilsen", "X-Burguer"}));
    EXPECT_EQ(Coluna(dm_->qpesqProd, "GRUPO"), (std::vector<std::string>{"Bebidas", "Bebidas", "Lanches"}));
    for (const char* campo : {"CODIGO", "BARRAS", "CUPOM", "VENDA", "ESTOQUE", "PESADO"})
        EXPECT_NE(dm_->qpesqProd.FindField(campo), nullptr) << campo;

    // Only active complements come back, so Ovo ('N') is left out.
    dm_->qconsComplementos.ParamByName("codigo").SetInteger(2);
    dm_->qconsComplementos.Open();
    EXPECT_EQ(Coluna(dm_->qconsComplementos, "DESCRICAO"), (std::vector<std::string>{"Bacon", "Queijo"}));
}
