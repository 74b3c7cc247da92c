/*
 * Gives each orders-map test a database with the same starting tabs, a data module and a map whose
 * callbacks record what the map asks of the rest of the program. The suite writes the catalog
 * once; every test then rewrites the tabs and the plain passwords, builds the data module and the
 * map, and shows the map. Modal dialogs go through ExibeModal, which takes actions from acoes_
 * front first, so a test queues its answers in the order the dialogs will open. The helpers find a
 * tile by the tab code at the head of its text and filter the dialogs shown by kind.
 */
#pragma once
// The orders map on a real database with three open tabs (10 ANA, 20 without
// a registered client, 30 BETO), service charge 10 % and a couvert of 5.00 a
// person, an open register, and registered clients 40 and 50 without open
// lines. Its modal dialogs are shown and handed, one after the other, to the
// actions the test queued instead of running their own loop.
#include <QDialog>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>

#include "pos/comum/uGradeBotoes.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/mapa/uMapaPedidos.h"
#include "pos/vendas/uVendaRapida.h"
#include "pos/core/udm.h"
#include "tests/support/pos/PosFixtures.h"

class MapaFixture : public BancoReal {
protected:
    // The base suite setup runs first. The catalog written after it stays for every test of the
    // suite, which is why a test that renames a client or changes the couvert price writes the old
    // value back.
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaCadastros();
    }
    static void GravaCadastros() {
        GravaTodos({
            "update configuracao set servico = 10, cobrarservico = 'S', couvert = 'S', vcouvert = 5",
            "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)",
            "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (1, '0001', 'CERVEJA LONG NECK', 'CERVEJA', 12.50, 1, 'S')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (2, '0002', 'PORÇÃO DE FRITAS', 'FRITAS', 30.00, 1, 'S')",
            "insert into garcon (codigo, nome) values (3, 'JOAO')",
            "insert into acabamento (codigo, descricao) values (1, 'BEM GELADA')",
            "insert into clientes (codigo, nome, tipo) values (10, 'ANA', 1)",
            "insert into clientes (codigo, nome, tipo) values (30, 'BETO', 1)",
            "insert into clientes (codigo, nome, tipo) values (40, 'CARLA', 1)",
            "insert into clientes (codigo, nome, tipo) values (50, 'DIEGO', 1)",
        });
    }

    // The three tabs as every test starts with them, and nothing else of
    // what the tests write: no closed, cancelled or deleted sale, no print
    // request.
    static void ComandasIniciais() {
        // Details are deleted before the table they belong to: items and payments before
        // vendaexcluida, and itenspedido before pedido. Each test then starts with no closed
        // order.
        GravaTodos({
            "update pedidotemp set cancelamento = 'N'",
            "delete from pedidotemp",
            "delete from pedidoscanc",
            "delete from impressao",
            "delete from prefechamento",
            "delete from vendaexcluida_itens",
            "delete from vendaexcluida_pag",
            "delete from vendaexcluida",
            "delete from itenspedido",
            "delete from pedido",
            "insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs, acabamento) "
            "values (10, 3, 1, 2, 5, 2, 'sem gelo', 1)",
            "insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs) "
            "values (10, 3, 2, 1, 5, 2, '')",
            "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (20, 1, 1, 1)",
            "insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas) values (30, 3, 2, 3, 8, 4)",
        });
    }

    void SetUp() override {
        BancoReal::SetUp();
        ComandasIniciais();
        // These are written in plain text each time because the password tests replace them with
        // their hashes.
        GravaTodos({"update configuracao set senhamaster = 'CHEFE', senhacouvert = 'CV', pedisenhacouvert = 'S'"});
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
        mapa_ = std::make_unique<TfMapaPedidos>(Principal());
        // Counts the dialog and shows it so that isVisible can be checked, then runs the first
        // queued action and closes the dialog if the action left it open. The action is taken off
        // the queue before it runs, so a dialog it opens in turn, such as a password asked by the
        // people dialog, gets the next action.
        mapa_->ExibeModal = [this](QDialog& d) {
            ++modais_;
            d.show();
            if (!acoes_.empty()) {
                auto acao = std::move(acoes_.front());
                acoes_.pop_front();
                acao(d);
            }
            if (d.isVisible()) d.close();
        };
        mapa_->FormShow();
    }

    // The map goes first and the data module last, all before the base teardown.
    void TearDown() override {
        mapa_.reset();
        venda_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }

    // Each callback reads the fixture's fields at call time, so a test can close the register or
    // count calls after the map is built. The quick sale is made once, with sale type 2, and the
    // same one is returned on every later call.
    TMapaPedidosPrincipal Principal() {
        TMapaPedidosPrincipal p;
        p.vcaixaaberto = [this] { return caixaAberto_; };
        p.VendaRapidaDoMapa = [this] {
            if (!venda_) {
                TVendaRapidaPrincipal v;
                v.vtipovenda = [] { return 2; };
                venda_ = std::make_unique<TfVendaRapida>(v);
            }
            ++vendasDoMapa_;
            return venda_.get();
        };
        p.AbreRecebimento = [this](int cliente) { recebimentos_.push_back(cliente); };
        return p;
    }

    // An answer to the supervisor or couvert password dialog.
    static std::function<void(QDialog&)> Senha(const std::string& senha) {
        // A dialog of another type makes the dynamic_cast throw std::bad_cast.
        return [senha](QDialog& d) {
            auto& dlg = dynamic_cast<TfSenha&>(d);
            dlg.edtSenha->setText(QString::fromStdString(senha));
            dlg.btnConfirmarClick();
        };
    }

    // Index of the tile of this tab.
    int Tile(int cliente) {
        // Matches the code followed by a newline at the start of the text, so tab 1 is not found
        // in "10\nANA...". A tab with no tile adds a non-fatal failure and gives -1, which
        // Seleciona passes on to the click.
        for (int i = 0; i < mapa_->gridMapa->Quantidade(); ++i)
            if (TextoTile(i).rfind(std::to_string(cliente) + "\n", 0) == 0) return i;
        ADD_FAILURE() << "no tile of tab " << cliente;
        return -1;
    }
    std::string TextoTile(int i) const { return mapa_->gridMapa->Botao(i)->text().toStdString(); }
    void Seleciona(int cliente) { mapa_->gridMapaClick(Tile(cliente)); }

    std::vector<std::string> Mostrados(DialogKind tipo) const {
        std::vector<std::string> textos;
        for (const auto& d : dialogos_->Shown())
            if (d.kind == tipo) textos.push_back(d.text);
        return textos;
    }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TfMapaPedidos> mapa_;
    std::unique_ptr<TfVendaRapida> venda_;
    // Answers to the next modal dialogs, used front first; an action may queue more.
    std::deque<std::function<void(QDialog&)>> acoes_;
    int modais_ = 0;
    std::string caixaAberto_ = "S";
    int vendasDoMapa_ = 0;
    std::vector<int> recebimentos_;
};
