// The main thread's transaction of the data module, with the screen's event
// loop running between its uses as in the program: a window that only reads
// holds no row versions back, and what a unit of work wrote or locked stays
// its own until it ends. On the Firebird server of 127.0.0.1, where the
// record versions are read with fbstat and the transactions with MON$.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/pos/udmFixture.h"

namespace {

constexpr int Produto = 7;

class TransacaoOciosa : public ModuloDados {
protected:
    static void SetUpTestSuite() {
        if (!CriaBancoNoServidor()) return;
        Grava("insert into grupos (codigo, nome) values (1, 'GERAL')");
        Grava("insert into produtos (codigo, nome, venda, grupo, estoque) values (" + std::to_string(Produto) +
              ", 'CERVEJA', 9, 1, 0)");
        Grava("insert into caixa (codigo, dataabertura, horaabertura, operador, sit) "
              "values (1, current_date, current_time, 1, 'A')");
    }
    void SetUp() override {
        if (!db_) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
        ModuloDados::SetUp();
    }
    void TearDown() override {
        if (db_) ModuloDados::TearDown();
    }

    // The screen's event loop waits for `ms` milliseconds, as between two
    // ticks of a window's timer.
    static void Ocioso(int ms = 20) {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec();
    }

    // The main window's register timer: the open register read (MostraCaixa).
    void LeCaixa() {
        dm_->qcaixa.Open();
        ASSERT_FALSE(dm_->qcaixa.IsEmpty());
        dm_->qcaixa.Close();
    }

    // `vezes` committed updates of the product's row by another terminal,
    // the window reading its register and going idle every tenth.
    void OutroTerminalAtualiza(int vezes) {
        auto outro = db_->Connect();
        TDbTransaction t(*outro);
        TDbQuery q(*outro, &t);
        q.SetSQL("update produtos set estoque = estoque + 1 where codigo = " + std::to_string(Produto));
        for (int i = 0; i < vezes; ++i) {
            q.ExecSQL();
            t.Commit();
            if (i % 10 == 0) {
                LeCaixa();
                Ocioso(1);
            }
        }
    }

    // The most back versions of one row of PRODUTOS, as fbstat reads them
    // through the server once another terminal has read the table (a read
    // collects what no transaction needs any more).
    static int VersoesDeProdutos() {
        Consulta("select count(*) from produtos");
        const TDbConnectionParams p = db_->Params();
        const std::string saida =
            SaidaPrograma({"fbstat", "-r", "-t", "PRODUTOS", p.Server + "/" + p.Port + ":" + p.Database},
                          {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + p.Password});
        std::smatch m;
        if (!std::regex_search(saida, m, std::regex("max versions: (\\d+)")))
            throw std::runtime_error("fbstat sem versões: " + saida);
        return std::stoi(m[1]);
    }
};

// The case: the program connected and its window open (the login
// read the operator's row, the register timer reads its register) while
// another terminal commits 300 updates of one product. Before the fix the
// module's transaction, begun at the connection and only ever committed
// retaining, stayed the oldest active one and all 300 back versions stayed.
TEST_F(TransacaoOciosa, AWindowThatOnlyReadsHoldsNoRowVersionsBack) {
    Grava("update produtos set estoque = 0 where codigo = " + std::to_string(Produto));
    Loga(*dm_, 1);
    dm_->transacao.CommitRetaining();  // as the login does after a password is rehashed
    LeCaixa();
    Ocioso();
    const long long antes = std::stoll(Consulta("select mon$next_transaction from mon$database"));

    OutroTerminalAtualiza(300);
    LeCaixa();
    Ocioso();

    // The oldest transaction still active began after the updates started,
    // and the versions they left were collected (one update may be the
    // newest at the time of the read).
    EXPECT_GT(std::stoll(Consulta("select mon$oldest_active from mon$database")), antes);
    int versoes = VersoesDeProdutos();
    for (int tentativa = 0; versoes > 1 && tentativa < 20; ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server's collector thread
        versoes = VersoesDeProdutos();
    }
    EXPECT_LE(versoes, 1);
    // The module reads the row as committed, on the transaction started again.
    dm_->qaux.SetSQL("select estoque from produtos where codigo = " + std::to_string(Produto));
    dm_->qaux.Open();
    EXPECT_EQ(dm_->qaux.Fields(0).AsInteger(), 300);
    dm_->qaux.Close();
}

// A unit of work that wrote keeps its writes through the waits of the screen
// (a dialog asking, a timer ticking) until it ends itself: uncommitted, they
// are undone by its rollback; committed retaining, they stay.
TEST_F(TransacaoOciosa, WritesOfAUnitStayItsOwnThroughIdleWaits) {
    Executa("update produtos set nome = 'CHOPP' where codigo = " + std::to_string(Produto));
    Ocioso();
    EXPECT_EQ(Committed("select nome from produtos where codigo = " + std::to_string(Produto)), "CERVEJA");
    dm_->transacao.RollbackRetaining();
    Ocioso();
    EXPECT_EQ(Committed("select nome from produtos where codigo = " + std::to_string(Produto)), "CERVEJA");

    Executa("update produtos set nome = 'CHOPP' where codigo = " + std::to_string(Produto));
    Ocioso();
    dm_->transacao.CommitRetaining();
    Ocioso();
    EXPECT_EQ(Committed("select nome from produtos where codigo = " + std::to_string(Produto)), "CHOPP");
    Grava("update produtos set nome = 'CERVEJA' where codigo = " + std::to_string(Produto));
}

// A row the unit locked (the NFC-e's issue locks its row before sending and
// waits for the authority with the screen painting) stays locked through the
// waits: another terminal that does not wait is refused.
TEST_F(TransacaoOciosa, ARowLockedByTheUnitStaysLockedThroughIdleWaits) {
    TDbQuery trava(dm_->Banco, &dm_->transacao);
    trava.SetSQL("select estoque from produtos where codigo = :codigo with lock");
    trava.ParamByName("codigo").SetInteger(Produto);
    trava.Open();
    Ocioso();

    auto outro = db_->Connect();
    TDbTransaction t(*outro);
    t.LockTimeout = 0;
    TDbQuery q(*outro, &t);
    q.SetSQL("update produtos set estoque = 0 where codigo = " + std::to_string(Produto));
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    t.Rollback();

    dm_->transacao.RollbackRetaining();
    Ocioso();
    EXPECT_NO_THROW(q.ExecSQL());
    t.Commit();
}

// A dataset left open on screen keeps its rows when the transaction that
// read it ends, and is edited and read again after.
TEST_F(TransacaoOciosa, ADatasetOnScreenStaysUsableAfterItsTransactionEnds) {
    TDbDataSet& p = dm_->qaux;
    p.SetSQL("select codigo, nome from produtos where codigo = " + std::to_string(Produto));
    p.Open();
    Ocioso();
    EXPECT_FALSE(dm_->transacao.Active());
    ASSERT_TRUE(p.Active());
    EXPECT_EQ(p.FieldByName("NOME").AsString(), "CERVEJA");
    Grava("update produtos set nome = 'CERVEJA GELADA' where codigo = " + std::to_string(Produto));
    p.Refresh();
    EXPECT_EQ(p.FieldByName("NOME").AsString(), "CERVEJA GELADA");
    p.Edit();
    p.FieldByName("NOME").SetString("CERVEJA");
    p.Post();
    dm_->transacao.CommitRetaining();
    EXPECT_EQ(Committed("select nome from produtos where codigo = " + std::to_string(Produto)), "CERVEJA");
    p.Close();
}

} // namespace
