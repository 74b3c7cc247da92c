/*
 * Builds one shared database per test suite and gives every test fresh report objects over it,
 * plus helpers that read back the PDFs the reports write. SetUpTestSuite runs after the base suite
 * setup and executes each statement of kDados in array order inside one transaction, so every test
 * in the suite sees the same committed rows. SetUp builds dm_ on pasta_ and then rel_ on dm_, and
 * TearDown frees them in the reverse order before the base teardown. Pdf, Texto, TamanhoMm and
 * EmOrdem turn a report name into a file path, its extracted text, its page size in millimetres
 * and ordered pattern checks.
 */
#pragma once
// A database with one closed register (7) and its orders, payments, losses,
// supplies, payables, an open tab (20) with a note, a stock snapshot and a
// second register (8) paid only by card; the data module and the report
// module on it; PDF read-back helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "platform/db/DbQuery.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/SaidaComando.h"

class RelFixture : public BancoReal {
protected:
    static void SetUpTestSuite() {
        // The base suite setup must run first, because db_ is used on the next line.
        BancoReal::SetUpTestSuite();
        auto c = db_->Connect();
        // All statements share t and are committed once, after the whole loop has run.
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        for (const char* sql : kDados) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
        t.Commit();
    }

    void SetUp() override {
        BancoReal::SetUp();
        dm_ = std::make_unique<TDM>(pasta_);
        // A failed connection stops the test here, before rel_ is built over an unusable dm_.
        ASSERT_FALSE(dm_->ConexaoFalhou());
        // rel_ is built from *dm_, so dm_ must outlive it; TearDown keeps that order.
        rel_ = std::make_unique<Tdmrel>(*dm_);
    }
    void TearDown() override {
        // rel_ goes first because it was built over dm_.
        rel_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }

    // pasta_ is joined with no separator, so it must already end in one; Pdf("recibo") yields
    // pasta_ + "recibo.pdf".
    std::string Pdf(const std::string& nome) const { return pasta_ + nome + ".pdf"; }
    static std::string Texto(const std::string& pdf) { return TextoPdf(pdf); }
    static std::pair<double, double> TamanhoMm(const std::string& pdf) {
        const auto [largura, altura] = TamanhoPdf(pdf);
        // Both sides are divided by kPontosPorMm, so tests can compare against millimetre sizes
        // such as 80, 210 or 297.
        return {largura / kPontosPorMm, altura / kPontosPorMm};
    }
    // Every expression found in the text, in this order.
    static void EmOrdem(const std::string& texto, std::initializer_list<std::string> partes) {
        // p is the offset just past the previous match, and each pattern is searched only after
        // it, so matches must come in the given order and cannot overlap; for texto "ABAB" and
        // partes {"B","A"}, B matches at 1 (p = 2) and A is then found in "AB" (p = 3).
        size_t p = 0;
        for (const auto& parte : partes) {
            std::smatch m;
            std::string resto = texto.substr(p);
            // Each part is a regular expression, so callers escape characters such as "(" and ".".
            // A failing ASSERT inside this helper returns only from EmOrdem, and the calling test
            // goes on to its next line.
            ASSERT_TRUE(std::regex_search(resto, m, std::regex(parte))) << "falta: " << parte << "\n" << texto;
            // The match position is relative to resto, so it is added to p rather than assigned.
            p += m.position(0) + m.length(0);
        }
    }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Tdmrel> rel_;

    // Rows that refer to others come after them, so products follow groups and the supplier, and
    // items follow their orders. The tests' expected figures trace back to these rows: order 501's
    // items give 2 × 12,50 + 89,90 = 114,90, and tab 20 holds 3 beers plus one picanha carrying
    // the note.
    static constexpr const char* kDados[] = {
        "update configuracao set empresa = 'Bar do Zé Ltda', cnpj = '12.345.678/0001-90', "
        "telefone = '(96)3333-4444', servico = 10, cobrarservico = 'S', couvert = 'S', vcouvert = 5",
        "insert into usuarios (codigo, login, senha) values (1, 'ana', 'x')",
        "insert into grupos (codigo, nome) values (1, 'Bebidas')",
        "insert into grupos (codigo, nome) values (2, 'Pratos')",
        "insert into fornecedores (codigo, nome, cpfcnpg, endereco, telefone, email, contato) "
        "values (1, 'Distribuidora Norte', '11.222.333/0001-44', 'Rua A, 10', '3222-1000', 'vendas@norte.com', "
        "'Carlos')",
        "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, minimo, ideal, "
        "maximo) values (1, '7891000100103', 'Cerveja Long Neck', 'CERVEJA', 1, 1, 5, 12.50, 2, 5, 10, 20)",
        "insert into produtos (codigo, barras, nome, cupom, grupo, custo, venda, estoque, minimo, ideal, maximo) "
        "values (2, '000002', 'Picanha na chapa', 'PICANHA', 2, 40, 89.90, 30, 2, 5, 8)",
        "insert into garcon (codigo, nome, comissao) values (3, 'João', 10)",
        "insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)",
        "insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0)",
        "insert into formapagto (codigo, descricao, tipo, desconto) values (3, 'DESCONTO', 1, 20)",
        "insert into clientes (codigo, nome, tipo, telefones) values (15, 'Maria', 1, '(96)99999-0000')",
        "insert into pedido values (501, '2024-03-10', '20:15:30', 15, 114.90, 0, 0, 136.39, 150, 13.61, 7, "
        "11.49, 10, 2)",
        "insert into pedido values (502, '2024-03-10', '22:00:00', 15, 25, 20, 5, 20, 20, 0, 7, 0, 0, 1)",
        "insert into pedido values (503, '2024-03-12', '19:00:00', 16, 40, 0, 0, 40, 42, 2, 8, 0, 0, 1)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, '2024-03-10', '20:00:00', 1, 12.50, 2, 25, 3, 501)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, '2024-03-10', '20:01:00', 2, 89.90, 1, 89.90, 3, 501)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, '2024-03-10', '21:50:00', 1, 12.50, 2, 25, 3, 502)",
        "insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, pedido) "
        "values (0, '2024-03-12', '18:50:00', 2, 40, 1, 40, 3, 503)",
        "insert into pagcaixa values (1, 100, 7, 501, 1)",
        "insert into pagcaixa values (2, 50, 7, 501, 1)",
        "insert into pagcaixa values (3, 5, 7, 502, 1)",
        "insert into pagcaixa values (2, 20, 7, 502, 1)",
        "insert into pagcaixa values (2, 42, 8, 503, 1)",
        "insert into perdas (codigo, data, hora, cliente, garcon, produto, punitario, quantidade, ptotal, caixa) "
        "values (1, '2024-03-11', '01:00:00', 30, 3, 1, 12.50, 1, 12.50, 7)",
        "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
        "datacanc, horacanc, responsavel, caixa) values (1, '2024-03-10', '19:00:00', 15, 3, 2, 1, 89.90, 89.90, "
        "'2024-03-10', '19:05:00', 'ana', 7)",
        "insert into sangria (codigo, caixa, tipo, valor) values (1, 7, 'E', 30)",
        "insert into sangria (codigo, caixa, tipo, valor) values (2, 7, 'S', 20)",
        "insert into apagar (codigo, pago, codcaixa, caixa) values (1, 15, 7, 'S')",
        // The closed registers come after their money: nothing is booked into a closed one.
        "insert into caixa (codigo, dataabertura, horaabertura, operador, datafechamento, horafechamento, sit, "
        "suprimento) values (7, '2024-03-10', '18:00:00', 1, '2024-03-11', '02:00:00', 'F', 100)",
        "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
        "values (8, '2024-03-12', '18:00:00', 1, 'F', 0)",
        "insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (20, 3, 1, 3, '')",
        "insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (20, 3, 2, 1, 'mal passada')",
        "insert into rel_estoque (codigo, caixa, usuario) values (1, 7, 1)",
        "insert into rel_it_estoque values (1, 1, 'Bebidas', 'Cerveja Long Neck', 10, 4, 6)",
        "insert into rel_it_estoque values (1, 2, 'Pratos', 'Picanha na chapa', 5, 0, 5)",
    };
};
