// A value repeated in a key of the database, met by a save through the
// handler guard: stored by another terminal (a real repetition, told by what
// repeats), or only in another terminal's save still in progress (a terminal
// switched off in the middle of it keeps it until the server drops its
// connection), told as the rows that save holds are: whose save, and what to
// do, never that the value is stored. Two connections to a database on the
// Firebird server: another terminal's, which writes the value and holds it or
// commits it, and this terminal's module, which saves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/uGuarda.h"
#include "tests/support/pos/udmFixture.h"

namespace {

class ChaveEmAndamento : public ModuloDados {
protected:
    static void SetUpTestSuite() {
        if (CriaBancoNoServidor()) GravaTodos({"insert into produtos (codigo, nome, venda) values (1, 'CERVEJA', 10)"});
    }
    void SetUp() override {
        if (!db_) GTEST_SKIP() << "sem servidor Firebird em 127.0.0.1";
        ModuloDados::SetUp();
        // A save waits this long for another's row before it is refused.
        dm_->transacao.LockTimeout = 1;
        dm_->transacao.Rollback();
    }
    // What this terminal is told when its save runs `sql`.
    std::vector<std::string> Salva(const std::string& sql) {
        dialogos_->ClearShown();
        ExecutaComGuarda([&] {
            Executa(sql);
            dm_->transacao.CommitRetaining();
        });
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }
};

const std::string Preso =
    "Não foi possível gravar: o registro está preso por uma gravação em andamento no computador do servidor. "
    "Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o servidor "
    "desfaz a gravação dele em cerca de 2 minutos. Nada foi gravado.";

TEST_F(ChaveEmAndamento, AValueOnlyInAnotherSaveInProgressIsToldAsHeldNotAsStored) {
    const struct {
        const char* chave;
        std::string antes;  // stored before
        std::string outro;  // the other terminal's save
        std::string este;   // this terminal's, repeating its key
        std::string gravado;  // what this terminal is told once the other's is stored
        std::string vizinho;  // another save of the other terminal, on another row of the table
        std::string limpa;
    } casos[] = {
        {"UQ_PEDIDOTEMP_LANCAMENTO", "",
         "insert into pedidotemp (cliente, produto, quantidade, lancamento) values (10, 1, 1, 'L-7f3a')",
         "insert into pedidotemp (cliente, produto, quantidade, lancamento) values (10, 1, 1, 'L-7f3a')",
         "Não foi possível gravar: este lançamento já está gravado.",
         "insert into pedidotemp (cliente, produto, quantidade) values (40, 1, 1)",
         "update pedidotemp set cancelamento = 'N'; delete from pedidotemp"},
        {"UQ_ITENSPEDIDO_LANCAMENTO", "", "insert into itenspedido (codigo, pedido, lancamento) values (0, 5, 'L-9c1e')",
         "insert into itenspedido (codigo, pedido, lancamento) values (0, 6, 'L-9c1e')",
         "Não foi possível gravar: este lançamento já está gravado.",
         "insert into itenspedido (codigo, pedido) values (0, 7)", "delete from itenspedido"},
        {"PK_PEDIDO", "insert into caixa (codigo, sit) values (7, 'A')",
         "insert into pedido (codigo, cliente, caixa) values (990, 10, 7)",
         "insert into pedido (codigo, cliente, caixa) values (990, 11, 7)",
         "Não foi possível gravar: já existe uma venda com este número.",
         "insert into pedido (codigo, cliente, caixa) values (995, 40, 7)", "delete from pedido; delete from caixa"},
        {"UX_CAIXA_UM_ABERTO", "", "insert into caixa (codigo, sit) values (991, 'A')",
         "insert into caixa (codigo, sit) values (992, 'A')", "Não foi possível gravar: já existe um caixa aberto.",
         "insert into caixa (codigo, sit) values (996, 'F')", "delete from caixa"},
        {"UQ_USUARIOS_LOGIN (um texto com aspa e vírgula)", "",
         "insert into usuarios (codigo, login, senha) values (991, 'D''AVILA, J', 'x')",
         "insert into usuarios (codigo, login, senha) values (992, 'D''AVILA, J', 'y')",
         "Não foi possível gravar: já existe um usuário com este login.",
         "insert into usuarios (codigo, login, senha) values (995, 'OUTRO', 'x')",
         "delete from usuarios where codigo > 990"},
        {"UQ_USUARIOS_LOGIN (um texto com acentos: o banco em WIN1252, a conexão em UTF-8)", "",
         "insert into usuarios (codigo, login, senha) values (991, 'CONCEIÇÃO', 'x')",
         "insert into usuarios (codigo, login, senha) values (992, 'CONCEIÇÃO', 'y')",
         "Não foi possível gravar: já existe um usuário com este login.",
         "insert into usuarios (codigo, login, senha) values (995, 'JOÃO', 'x')",
         "delete from usuarios where codigo > 990"},
        {"PK_NFCE_NAO_AUTORIZADAS (quatro campos)", "",
         "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente) values (65, 1, 31, 2)",
         "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente, data) values (65, 1, 31, 2, "
         "current_date)",
         "Não foi possível gravar: este número de NFC-e (modelo, série, número e ambiente) já está registrado.",
         "insert into nfce_nao_autorizadas (modelo, serie, numero, ambiente) values (65, 1, 95, 2)",
         "delete from nfce_nao_autorizadas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        if (!c.antes.empty()) Grava(c.antes);
        auto outra = db_->Connect();
        {
            TDbTransaction segura(*outra);
            TDbQuery q(*outra, &segura);
            q.SetSQL(c.outro);
            q.ExecSQL();
            EXPECT_EQ(Salva(c.este), std::vector<std::string>{Preso});
            segura.Commit();
        }
        // Stored now: a real repetition, also while another terminal's save
        // writes other rows of the same table.
        EXPECT_EQ(Salva(c.este), std::vector<std::string>{c.gravado});
        {
            TDbTransaction escreve(*outra);
            TDbQuery q(*outra, &escreve);
            q.SetSQL(c.vizinho);
            q.ExecSQL();
            EXPECT_EQ(Salva(c.este), std::vector<std::string>{c.gravado});
            escreve.Rollback();
        }
        std::vector<std::string> limpeza;
        for (size_t i = 0, j; i < c.limpa.size(); i = j + 2) {
            j = c.limpa.find("; ", i);
            if (j == std::string::npos) j = c.limpa.size();
            limpeza.push_back(c.limpa.substr(i, j - i));
        }
        GravaTodos(limpeza);
    }
}

} // namespace
