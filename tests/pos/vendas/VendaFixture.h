/*
 * Builds the quick-sale view over a real database that is seeded once per suite with a register,
 * groups, products, complements, waiters and clients. The view's requests to the main screen are
 * recorded instead of carried out. SetUp opens the terminal's data module and the view for each
 * test. TearDown destroys the view, then the module, and deletes every open line. Payments,
 * order-map openings and modal dialogs are counted and passed to hooks (recebe_, acao_) that a
 * test sets before the action that triggers them. Linhas reads what the database committed and
 * Itens what the view's list holds, so tests can compare the two.
 */
#pragma once
// The quick sale on a real database with a few groups, products,
// complements, waiters and clients, and an open register; its modal dialogs
// are shown and handed to the test instead of running their own loop.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pos/core/udm.h"
#include "pos/vendas/uVendaRapida.h"
#include "tests/support/pos/PosFixtures.h"

class VendaFixture : public BancoReal {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        // The rows go in only once per suite, so a test that changes a price, a product or a
        // client must put it back, or later tests see the change.
        GravaCadastros();
    }

    static void GravaCadastros() {
        // Product 12 is inactive, 13 has a price of zero, 30 is weighed, and 31 has no stock.
        GravaTodos({
            "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)",
            "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
            "insert into grupos (codigo, nome) values (2, 'LANCHES')",
            "insert into grupos (codigo, nome) values (3, 'PORÇÕES')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado) "
            "values (10, '7894900011517', 'COCA-COLA LATA 350ML', 'COCA LATA', 6.00, 1, 'S', 'N')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado) "
            "values (11, '000011', 'AGUA MINERAL', 'AGUA', 3.50, 1, 'S', 'N')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado) "
            "values (12, '000012', 'SUCO INATIVO', 'SUCO', 5.00, 1, 'N', 'N')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado) "
            "values (13, '000013', 'CORTESIA', 'CORTESIA', 0, 1, 'S', 'N')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado) "
            "values (20, '000020', 'X-BURGUER', 'X-BURGUER', 20.00, 2, 'S', 'N')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado, estoque) "
            "values (30, '000030', 'PICANHA NA CHAPA KG', 'PICANHA KG', 89.90, 3, 'S', 'S', 5)",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, pesado, estoque) "
            "values (31, '000031', 'PÃO D''ÁGUA', 'PAO DAGUA', 1.50, 3, 'S', 'N', 0)",
            "insert into complementos (codigo, grupo, descricao, valor) values (1, 2, 'BACON', 3.00)",
            "insert into complementos (codigo, grupo, descricao, valor) values (2, 2, 'QUEIJO EXTRA', 2.50)",
            "insert into complementos (codigo, grupo, descricao, valor) values (3, 2, 'SEM CEBOLA', 0)",
            "insert into garcon (codigo, nome) values (1, 'JOAO')",
            "insert into garcon (codigo, nome) values (2, 'MARIA')",
            "insert into clientes (codigo, nome, tipo, cpfcnpj) values (5, 'JOSÉ D''ÁVILA', 1, '123.456.789-00')",
            "insert into clientes (codigo, nome, tipo, cpfcnpj) values (7, 'ANA SOUZA', 1, '987.654.321-00')",
        });
    }

    void SetUp() override {
        BancoReal::SetUp();
        AbreVenda();
    }

    // The terminal's data module from rota.ini, and its quick sale shown.
    void AbreVenda() {
        dm_ = std::make_unique<TDM>(pasta_);
        // Stops the test before the view is built if the module could not reach the database.
        ASSERT_FALSE(dm_->ConexaoFalhou());
        TVendaRapidaPrincipal principal;
        // The sale type is read through this lambda at each call, so a test may change tipoVenda_
        // after the view exists. 1 sends a processed tab to payment, and 2 opens the orders map
        // instead.
        principal.vtipovenda = [this] { return tipoVenda_; };
        principal.btnMapaPedidosClick = [this] { ++mapas_; };
        // Each payment is logged by tab number before recebe_ runs, so the call is seen even when
        // recebe_ is empty.
        principal.AbreRecebimento = [this](int cliente) {
            recebimentos_.push_back(cliente);
            if (recebe_) recebe_(cliente);
        };
        venda_ = std::make_unique<TfVendaRapida>(principal);
        // Replaces the modal loop: the dialog is shown, acao_ may act on it, and a dialog still
        // visible afterwards is closed. With no acao_, every modal ends as if dismissed, and
        // modais_ counts each one.
        venda_->ExibeModal = [this](QDialog& d) {
            ++modais_;
            d.show();
            if (acao_) acao_(d);
            if (d.isVisible()) d.close();
        };
        // FormShow loads the group and product tiles; SetUp calls it because it does not show the
        // view.
        venda_->FormShow();
    }

    void TearDown() override {
        // The view goes before the data module it uses. The open lines then get cancelamento = 'N'
        // and are deleted, so the next test starts with none.
        venda_.reset();
        dm_.reset();
        GravaTodos({"update pedidotemp set cancelamento = 'N'", "delete from pedidotemp"});
        BancoReal::TearDown();
    }

    // The committed open lines, as another terminal sees them.
    struct TLinha {
        int cliente, garcon, produto, mesa, pessoas, caixa;
        std::string quantidade, punitario, acrescimo, ptotal, obs;
    };
    static std::vector<TLinha> Linhas() {
        // Reads on a connection of its own, so lines still pending in the view's transaction are
        // not returned.
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL("select cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo, punitario, ptotal, "
                 "caixa from pedidotemp order by codigo");
        q.Open();
        std::vector<TLinha> linhas;
        for (; !q.Eof(); q.Next())
            linhas.push_back({q.FieldByName("cliente").AsInteger(), q.FieldByName("garcon").AsInteger(),
                              q.FieldByName("produto").AsInteger(), q.FieldByName("mesa").AsInteger(),
                              q.FieldByName("pessoas").AsInteger(), q.FieldByName("caixa").AsInteger(),
                              q.FieldByName("quantidade").AsString(), q.FieldByName("punitario").AsString(),
                              q.FieldByName("acrescimo").AsString(), q.FieldByName("ptotal").AsString(),
                              q.FieldByName("obs").AsString()});
        return linhas;
    }

    // The quick sale's list as (codprod, quant, acrescimo, obs).
    struct TItem {
        int item, codprod;
        double quant;
        std::string acrescimo, obs;
    };
    std::vector<TItem> Itens() {
        std::vector<TItem> itens;
        TDbMemTable& t = venda_->tabItens;
        // Records are numbered from 1, and SetRecNo moves the view's own cursor, so reading leaves
        // the list on its last record. acrescimo is given with two places, so 3 becomes "3.00".
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.SetRecNo(i);
            itens.push_back({t.FieldByName("item").AsInteger(), t.FieldByName("codprod").AsInteger(),
                             t.FieldByName("quant").AsDouble(), t.FieldByName("acrescimo").AsCurrency().ToString(2),
                             t.FieldByName("obs").AsString()});
        }
        return itens;
    }

    // Index of the product tile of this product in the current group.
    int Tile(int codigo) {
        TDbQuery& q = venda_->qProdGrid;
        for (int i = 1; i <= q.RecordCount(); ++i) {
            q.SetRecNo(i);
            // Tiles follow the query's order from 0, so the tile index is the record number less
            // one. In group 1, AGUA, COCA and CORTESIA give Tile(10) = 1.
            if (q.FieldByName("codigo").AsInteger() == codigo) return i - 1;
        }
        // A missing product fails the test but still returns -1, which callers pass on to the
        // click.
        ADD_FAILURE() << "no tile of product " << codigo;
        return -1;
    }
    int TileGrupo(int codigo) {
        TDbMemTable& t = venda_->tabgrupos;
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.SetRecNo(i);
            if (t.FieldByName("codigo").AsInteger() == codigo) return i - 1;
        }
        ADD_FAILURE() << "no tile of group " << codigo;
        return -1;
    }
    void TocaProduto(int grupo, int codigo) {
        venda_->gridGruposClick(TileGrupo(grupo));
        venda_->gridProdutosClick(Tile(codigo));
    }
    void Digita(const std::string& texto) {
        venda_->edtcodprod->setText(QString::fromStdString(texto));
        // 13 is the Enter character, and the handler takes it by reference.
        char enter = 13;
        venda_->edtcodprodKeyPress(enter);
    }
    // "12,5" then the numeric-pad key: 106 quantity, 107 value.
    void Modo(const std::string& texto, int tecla) {
        venda_->edtcodprod->setText(QString::fromStdString(texto));
        // The text keeps its trailing sign; for example, "0,375*" with key 106 puts 0,375 in the
        // quantity field.
        venda_->edtcodprodKeyUp(tecla);
    }
    std::vector<std::string> Erros() const {
        std::vector<std::string> erros;
        // Only dialogs of kind Error are kept; confirmations and notices are left out.
        for (const auto& d : dialogos_->Shown())
            if (d.kind == DialogKind::Error) erros.push_back(d.text);
        return erros;
    }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TfVendaRapida> venda_;
    std::function<void(QDialog&)> acao_;
    int modais_ = 0;
    // Starts at 2, so a processed order goes to the orders map unless a test sets 1.
    int tipoVenda_ = 2;
    int mapas_ = 0;
    // One entry per payment opened, in order, holding the tab's client number.
    std::vector<int> recebimentos_;
    // What the payment form does with the tab (nothing: closed unpaid, as by Esc).
    std::function<void(int cliente)> recebe_;
};
