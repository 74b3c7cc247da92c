#pragma once
// The consultation tests: a database with three registers of the last days
// (7 closed, with three orders of two waiters, one order with one NFC-e and
// one with two; 8 still open, with one order, a cancellation and a supply)
// and one of two weeks ago (6); the data module, the report module and the
// consultation form on them, the dialogs recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PasswordHash.h"
#include "platform/db/DbQuery.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExportFilter.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/RelogioDoTerminal.h"
#include "tests/support/pos/OutroTerminal.h"
#include "tests/support/pos/PosFixtures.h"

class ConsultaFixture : public BancoReal {
protected:
    void SetUp() override {
        BancoReal::SetUp();
        std::vector<std::string> comandos = {"update pedidotemp set cancelamento = 'N'"};
        for (const char* tabela : {"vendaexcluida_itens", "vendaexcluida_pag", "vendaexcluida", "pagcaixa",
                                   "itenspedido", "pedido", "perdas", "pedidotemp", "pedidoscanc",
                                   "sangria", "caixa", "nfce", "prefechamento", "rel_it_estoque", "rel_estoque",
                                   "usuarios", "produtos", "grupos", "garcon", "formapagto", "clientes",
                                   "impressoras"})
            comandos.push_back(std::string("delete from ") + tabela);
        comandos.push_back("update configuracao set estoque = 'N', senhamaster = '" +
                           PasswordHash::Hash("4321", 1000) + "', servico = 10");
        for (const std::string& sql : Dados()) comandos.push_back(sql);
        comandos.push_back("update configuracao set estoque = 'S'");
        GravaTodos(comandos);

        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
        dm_->rota.vimpcaixa = "Servidor";
        rel_ = std::make_unique<Tdmrel>(*dm_);
        form_ = std::make_unique<Tfrel_caixa>(*dm_, *rel_);
        form_->Visualiza = [this](TReport& r) { visualizados_.push_back(r.Preparar()); };
    }
    void TearDown() override {
        form_.reset();
        rel_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }

    // Opens the form as the menu does (the registers of the last seven days).
    void Abre() {
        form_->show();
        QApplication::processEvents();
    }
    // Register 7 (with sales 501 to 503) is the open one, 8 closed: its
    // sales can be deleted. Before Abre().
    static void Caixa7Aberto() {
        GravaTodos({"update caixa set sit = 'F' where codigo = 8", "update caixa set sit = 'A' where codigo = 7"});
    }
    // Another terminal runs `comandos` in one unit and commits once a
    // statement of this terminal starting with `espera` waits for it (or
    // `acao` ended first): true when it was seen waiting. A select fetches
    // its rows (a lock is taken on the rows as they are fetched).
    static bool OutroTerminalDurante(const std::vector<std::string>& comandos, const std::string& espera,
                                     const std::function<void()>& acao) {
        const auto executa = [&](TDbConnection& outro, TDbTransaction& unidade) {
            for (const std::string& sql : comandos) {
                TDbQuery q(outro, &unidade);
                q.SetSQL(sql);
                if (sql.rfind("select", 0) != 0) {
                    q.ExecSQL();
                    continue;
                }
                for (q.Open(); !q.Eof(); q.Next()) {
                }
                q.Close();
            }
        };
        return NoOutroTerminalDurante(*db_, 2, executa, espera, acao);
    }
    // The server terminal closes register 8 while `acao` runs.
    static bool ServidorFechaCaixa8Durante(const std::string& comando, const std::function<void()>& acao) {
        return OutroTerminalDurante({"update caixa set sit = 'F' where codigo = 8"}, comando, acao);
    }
    // Moves to the register with that number in the registers grid.
    void VaiParaCaixa(int caixa) {
        TModeloDados& m = form_->gridCaixas->Modelo();
        for (int l = 0; l < m.rowCount(); ++l)
            if (m.Texto(l, 0) == std::to_string(caixa)) return form_->gridCaixas->SelecionaLinha(l);
        FAIL() << "caixa " << caixa << " não listado";
    }
    void VaiParaPedido(int pedido) {
        TModeloDados& m = form_->gridPedidos->Modelo();
        for (int l = 0; l < m.rowCount(); ++l)
            if (m.Texto(l, 0) == std::to_string(pedido)) return form_->gridPedidos->SelecionaLinha(l);
        FAIL() << "pedido " << pedido << " não listado";
    }
    // The supervisor password dialog answered with that text.
    void RespondeSenha(const std::string& senha) {
        form_->ExibeModal = [this, senha](QDialog& d) {
            titulosSenha_.push_back(d.windowTitle().toStdString());
            auto& s = dynamic_cast<TfSenhaMaster&>(d);
            s.edtSenha->setText(QString::fromStdString(senha));
            s.btnConfirmarClick();
        };
    }
    // Every cell of a grid, row by row, its columns joined by "|".
    static std::vector<std::string> Celulas(TGradeDados& g) {
        std::vector<std::string> linhas;
        TModeloDados& m = g.Modelo();
        for (int l = 0; l < m.rowCount(); ++l) {
            std::string linha;
            for (int c = 0; c < m.columnCount(); ++c) linha += (c ? "|" : "") + m.Texto(l, c);
            linhas.push_back(linha);
        }
        return linhas;
    }
    bool Mostrou(DialogKind tipo, const std::string& texto) const {
        for (const DialogRecord& r : dialogos_->Shown())
            if (r.kind == tipo && r.text == texto) return true;
        return false;
    }
    // A prepared report saved through the export filter of that name.
    std::string Exporta(const TReportDocument& doc, const std::string& filtro, const std::string& nome) const {
        for (const auto& f : TReportExportFilter::Filtros())
            if (f->Nome() == filtro) {
                std::string arquivo = pasta_ + nome + "." + f->Extensao();
                f->Salva(doc, arquivo);
                return arquivo;
            }
        ADD_FAILURE() << "sem o filtro " << filtro;
        return "";
    }
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Tdmrel> rel_;
    std::unique_ptr<Tfrel_caixa> form_;
    std::vector<TReportDocument> visualizados_;
    std::vector<std::string> titulosSenha_;

    // The data, its days counted back from this terminal's day.
    static std::vector<std::string> Dados() {
        std::vector<std::string> r;
        for (const char* sql : kDados) r.push_back(NoRelogioDoTerminal(sql));
        return r;
    }
    static constexpr const char* kDados[] = {
        "update configuracao set empresa = 'Bar do Zé Ltda', cnpj = '12.345.678/0001-90'",
        "insert into usuarios (codigo, login, senha) values (1, 'ana', 'x')",
        "insert into grupos (codigo, nome) values (1, 'Bebidas')",
        "insert into grupos (codigo, nome) values (2, 'Pratos')",
        "insert into produtos (codigo, barras, nome, cupom, grupo, venda, estoque) "
        "values (1, '000001', 'Cerveja Long Neck', 'CERVEJA', 1, 12.50, 20)",
        "insert into produtos (codigo, barras, nome, cupom, grupo, venda, estoque) "
        "values (2, '000002', 'Picanha na chapa', 'PICANHA', 2, 89.90, 10)",
        "insert into garcon (codigo, nome, comissao) values (3, 'João', 10)",
        "insert into garcon (codigo, nome, comissao) values (4, 'Rita', 5)",
        "insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)",
        "insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0)",
        "insert into clientes (codigo, nome, tipo) values (15, 'Maria', 1)",
        "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento, total) "
        "values (8, current_date - 1, '18:00:00', 1, 'A', 50, 0)",
        // Register 7: 501 (two waiters, service and couvert), 502 (one NFC-e), 503 (two NFC-e).
        "insert into pedido values (501, current_date - 3, '20:15:30', 15, 114.90, 0, 0, 136.39, 150, 13.61, 7, "
        "11.49, 10, 2)",
        "insert into pedido values (502, current_date - 3, '22:00:00', 0, 25, 0, 0, 25, 25, 0, 7, 0, 0, 1)",
        "insert into pedido values (503, current_date - 3, '23:00:00', 0, 40, 0, 0, 40, 40, 0, 7, 0, 0, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, current_date - 3, '20:00:00', 1, 12.50, 2, 25, 3, 501)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, current_date - 3, '20:01:00', 2, 89.90, 1, 89.90, 4, 501)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, current_date - 3, '21:50:00', 1, 12.50, 2, 25, 3, 502)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, current_date - 3, '22:50:00', 1, 10, 4, 40, 4, 503)",
        "insert into pagcaixa values (1, 150, 7, 501, 1)",
        "insert into pagcaixa values (2, 25, 7, 502, 1)",
        "insert into pagcaixa values (2, 40, 7, 503, 1)",
        "insert into nfce (codigo, pedido) values (1, 502)",
        "insert into nfce (codigo, pedido) values (2, 503)",
        "insert into nfce (codigo, pedido) values (3, 503)",
        "insert into perdas (codigo, data, hora, cliente, garcon, produto, punitario, quantidade, ptotal, caixa) "
        "values (1, current_date - 2, '01:00:00', 30, 3, 1, 12.50, 1, 12.50, 7)",
        // Register 8: 601, a cancellation and a supply.
        "insert into pedido values (601, current_date - 1, '19:00:00', 0, 89.90, 0, 0, 89.90, 100, 10.10, 8, 0, 0, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, current_date - 1, '18:50:00', 2, 89.90, 1, 89.90, 4, 601)",
        "insert into pagcaixa values (1, 100, 8, 601, 1)",
        "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
        "datacanc, horacanc, responsavel, caixa) values (1, current_date - 1, '19:00:00', 15, 3, 2, 1, 89.90, "
        "89.90, current_date - 1, '19:05:00', 'ana', 8)",
        "insert into sangria (codigo, caixa, data, hora, forma, descricao, tipo, valor, usuario) "
        "values (1, 8, current_date - 1, '18:10:00', 1, 'TROCO', 'E', 30, 1)",
        "insert into sangria (codigo, caixa, data, hora, forma, descricao, tipo, valor, usuario) "
        "values (2, 7, current_date - 3, '23:10:00', 1, 'FORNECEDOR', 'S', 20, 1)",
        // Register 7's stock snapshot, with a group whose name holds a quote.
        "insert into rel_estoque (codigo, caixa, usuario) values (1, 7, 1)",
        "insert into rel_it_estoque values (1, 1, 'Bebidas', 'Cerveja Long Neck', 24, 4, 20)",
        "insert into rel_it_estoque values (1, 2, 'Pratos', 'Picanha na chapa', 11, 1, 10)",
        "insert into rel_it_estoque values (1, 9, 'Pão d''Água', 'Pão francês', 30, 0, 30)",
        // The closed registers, written after their money (no booking goes
        // into a register once it is closed).
        "insert into caixa (codigo, dataabertura, horaabertura, operador, datafechamento, horafechamento, sit, "
        "suprimento, total) values (7, current_date - 3, '18:00:00', 1, current_date - 2, '02:00:00', 'F', 100, 0)",
        "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento, total) "
        "values (6, current_date - 14, '18:00:00', 1, 'F', 0, 0)",
        // An open tab of another terminal.
        "insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (40, 3, 1, 2, '')",
    };
};
