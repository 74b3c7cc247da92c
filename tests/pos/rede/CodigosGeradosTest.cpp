// Two terminals write a row of the same table at the same moment, each on
// its own connection through the Firebird server: each draws its code and
// inserts before either commits. Codes drawn as the highest plus one would
// be the same for both, and the second insert would wait on the first and
// fail on the primary key; codes from the table's generator never meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesBanco.h"
#include "tests/support/TempDatabase.h"

namespace {

struct TTabela {
    const char* nome;
    const char* insert;  // :c is the code (login names of users are :l)
};

// Every table more than one terminal writes a code into (the order number
// and the open lines have generators of their own already).
const TTabela Tabelas[] = {
    {"caixa", "insert into caixa (codigo, sit) values (:c, 'F')"},
    {"perdas", "insert into perdas (codigo, caixa, produto, quantidade, ptotal) values (:c, 1000, 1, 1, 5)"},
    {"sangria", "insert into sangria (codigo, caixa, tipo, valor, descricao) values (:c, 1000, 'E', 10, 'TROCO')"},
    {"prefechamento", "insert into prefechamento (codigo, tipo, pedido) values (:c, 2, 1)"},
    {"acabamento", "insert into acabamento (codigo, descricao) values (:c, 'SEM GELO')"},
    {"apagar", "insert into apagar (codigo, valor) values (:c, 10)"},
    {"complementos", "insert into complementos (codigo, grupo, descricao) values (:c, 1, 'BACON')"},
    {"convenios", "insert into convenios (codigo, nome) values (:c, 'EMPRESA')"},
    {"fiscal", "insert into fiscal (codigo) values (:c)"},
    {"formapagto", "insert into formapagto (codigo, descricao, tipo) values (:c, 'PIX', 0)"},
    {"fornecedores", "insert into fornecedores (codigo, nome) values (:c, 'DISTRIBUIDORA')"},
    {"garcon", "insert into garcon (codigo, nome) values (:c, 'JOAO')"},
    {"grupos", "insert into grupos (codigo, nome) values (:c, 'BEBIDAS')"},
    {"impressoras", "insert into impressoras (codigo, nome) values (:c, 'COZINHA')"},
    {"produtos", "insert into produtos (codigo, nome) values (:c, 'CHOPE')"},
    {"usuarios", "insert into usuarios (codigo, login, senha) values (:c, :l, 'x')"},
};

struct TConexaoDoTerminal {
    std::unique_ptr<TDbConnection> banco;
    std::unique_ptr<TDbTransaction> transacao;
};

class CodigosGerados : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!TempDatabase::ServerListening()) return;
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server, TempDatabase::TContents::Schema);
        auto banco = db_->Connect();
        TDbQuery q(*banco);
        // Rows already there with codes written by hand, and the open register 1000.
        for (const char* sql : {"insert into caixa (codigo, sit) values (1000, 'A')",
                                "insert into grupos (codigo, nome) values (41, 'JA EXISTE')",
                                "insert into produtos (codigo, nome) values (7, 'JA EXISTE')"}) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
        banco->DefaultTransaction().Commit();
    }
    static void TearDownTestSuite() { db_.reset(); }

    void SetUp() override {
        if (!db_) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
    }

    static TConexaoDoTerminal Terminal() {
        TConexaoDoTerminal t;
        t.banco = db_->Connect();
        t.transacao = std::make_unique<TDbTransaction>(*t.banco);
        t.transacao->LockTimeout = 2;  // a clash shows in seconds, not in the default ten
        return t;
    }

    inline static std::unique_ptr<TempDatabase> db_;
};

TEST_F(CodigosGerados, TwoTerminalsWritingTheSameTableAtOnceNeverClash) {
    TConexaoDoTerminal a = Terminal(), b = Terminal();
    constexpr int Rodadas = 5;
    for (const TTabela& tabela : Tabelas) {
        SCOPED_TRACE(tabela.nome);
        std::vector<int> codigos;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            // Both draw and write; neither has committed when the other writes.
            for (TConexaoDoTerminal* t : {&a, &b}) {
                const int codigo = CodigoGerado(*t->banco, tabela.nome);
                TDbQuery q(*t->banco, t->transacao.get());
                q.SetSQL(tabela.insert);
                q.ParamByName("c").SetInteger(codigo);
                if (std::string(tabela.insert).find(":l") != std::string::npos)
                    q.ParamByName("l").SetString("U" + std::to_string(codigo));
                ASSERT_NO_THROW(q.ExecSQL()) << "código " << codigo;
                codigos.push_back(codigo);
            }
            a.transacao->Commit();
            b.transacao->Commit();
        }
        std::vector<int> unicos(codigos);
        std::sort(unicos.begin(), unicos.end());
        EXPECT_EQ(std::adjacent_find(unicos.begin(), unicos.end()), unicos.end());
    }
}

TEST_F(CodigosGerados, ACodeDrawnSkipsCodesWrittenWithoutTheGenerator) {
    TConexaoDoTerminal a = Terminal();
    EXPECT_GT(CodigoGerado(*a.banco, "grupos"), 41);
    EXPECT_GT(CodigoGerado(*a.banco, "produtos"), 7);
    // Drawn codes keep rising, one after the other.
    const int primeiro = CodigoGerado(*a.banco, "acabamento");
    EXPECT_EQ(CodigoGerado(*a.banco, "acabamento"), primeiro + 1);
}

}  // namespace
