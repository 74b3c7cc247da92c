// The NFC-e number and batch drawn by terminals that share the database
// through the Firebird server on 127.0.0.1.
#include <gtest/gtest.h>

#include <iostream>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "tests/support/TempDatabase.h"

namespace {

class ProximaNFCeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!TempDatabase::ServerListening()) return;
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server, TempDatabase::TContents::Schema);
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        if (!db_) GTEST_SKIP() << "O servidor Firebird não está em 127.0.0.1:3050 (rode scripts/start-firebird)";
        Executa("delete from configuracao");
        Executa("insert into configuracao (codigo, geral_nfce, geral_lote, geral_serie, ws_ambiente) "
                "values (1, 100, 20, 3, 1)");
    }
    static void Executa(const std::string& sql) {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL(sql);
        q.ExecSQL();
        t.Commit();
    }
    // Another terminal in the middle of its draw: the counters advanced on
    // `t`, not committed.
    static void SorteiaSemConfirmar(TDbConnection& c, TDbTransaction& t) {
        TDbQuery q(c, &t);
        q.SetSQL("update configuracao set geral_nfce = geral_nfce + 1, geral_lote = geral_lote + 1");
        q.ExecSQL();
    }
    // The counters as another terminal sees them: "number|batch".
    static std::string Contadores() {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL("select geral_nfce, geral_lote from configuracao");
        q.Open();
        return q.Fields(0).AsString() + "|" + q.Fields(1).AsString();
    }
    inline static std::unique_ptr<TempDatabase> db_;
};

TEST_F(ProximaNFCeTest, DrawsTheNextNumberAndBatchAndCommitsThemAtOnce) {
    auto c = db_->Connect();
    TDbTransaction t(*c);
    const TNumeroNFCe n = ProximaNFCe(t);
    EXPECT_EQ(n.Numero, 101);
    EXPECT_EQ(n.Lote, 21);
    EXPECT_EQ(n.Serie, 3);
    EXPECT_EQ(n.Ambiente, 1);
    t.Rollback();  // a later failure of the issue does not give the number back
    EXPECT_EQ(Contadores(), "101|21");
    EXPECT_EQ(ProximaNFCe(t).Numero, 102);
}

TEST_F(ProximaNFCeTest, CountersNeverSetStartAtOne) {
    Executa("update configuracao set geral_nfce = null, geral_lote = null");
    auto c = db_->Connect();
    TDbTransaction t(*c);
    const TNumeroNFCe n = ProximaNFCe(t);
    EXPECT_EQ(n.Numero, 1);
    EXPECT_EQ(n.Lote, 1);
}

TEST_F(ProximaNFCeTest, WithoutTheSettingsRowNoNumberIsDrawn) {
    Executa("delete from configuracao");
    auto c = db_->Connect();
    TDbTransaction t(*c);
    EXPECT_THROW(ProximaNFCe(t), Exception);
}

// Terminal B has advanced the counter and not committed yet: A waits for
// it and draws the number after B's.
TEST_F(ProximaNFCeTest, ADrawThatMeetsAnotherTerminalsWaitsAndDrawsAfterIt) {
    auto b = db_->Connect();
    TDbTransaction tb(*b);
    SorteiaSemConfirmar(*b, tb);
    std::thread confirma([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tb.Commit();
    });
    auto a = db_->Connect();
    TDbTransaction ta(*a);
    TNumeroNFCe n;
    EXPECT_NO_THROW(n = ProximaNFCe(ta));
    confirma.join();
    EXPECT_EQ(n.Numero, 102);
    EXPECT_EQ(n.Lote, 22);
    EXPECT_EQ(Contadores(), "102|22");
}

// Terminal B is in the middle of its draw (its update not committed) and
// stays there, as a terminal switched off inside it stays until the server
// drops its connection. A is told, while it waits, in Portuguese and
// naming B's machine (here the server's own, 127.0.0.1), who holds the
// numbering; B's connection ended, A draws the next number at once.
TEST_F(ProximaNFCeTest, ADrawHeldByAnotherTerminalIsToldAndGoesThroughWhenTheHolderIsGone) {
    auto b = db_->Connect();
    TDbTransaction tb(*b);
    SorteiaSemConfirmar(*b, tb);

    std::mutex m;
    std::condition_variable avisou;
    std::vector<std::string> avisos;
    TNumeroNFCe n;
    std::string erro;
    auto a = db_->Connect();
    std::thread terminal([&] {
        TDbTransaction ta(*a);
        try {
            n = ProximaNFCe(ta, [&](const std::string& texto) {
                std::lock_guard l(m);
                avisos.push_back(texto);
                avisou.notify_one();
            });
        } catch (const std::exception& e) {
            erro = e.what();
        }
    });
    {
        std::unique_lock l(m);
        avisou.wait(l, [&] { return !avisos.empty(); });
    }
    const auto fim = std::chrono::steady_clock::now();
    b->Disconnect();  // the server undoes B's draw
    terminal.join();
    const auto depois = std::chrono::steady_clock::now() - fim;

    EXPECT_EQ(erro, "");
    EXPECT_EQ(n.Numero, 101);
    EXPECT_EQ(Contadores(), "101|21");
    EXPECT_EQ(avisos.front(), "A numeração da NFC-e está presa por uma gravação em andamento no computador do "
                              "servidor. Aguardando que ela termine (no máximo 2 minutos)…");
    EXPECT_LT(depois, std::chrono::seconds(5)) << "the draw waited on after the holder was gone";
}

// B never lets go: A gives up within the bound, told in Portuguese who
// holds the numbering and what to do; nothing of Firebird's own text.
TEST_F(ProximaNFCeTest, ADrawHeldLongerThanTheBoundIsRefusedInPortugueseWithinIt) {
    auto b = db_->Connect();
    TDbTransaction tb(*b);
    SorteiaSemConfirmar(*b, tb);
    auto a = db_->Connect();
    TDbTransaction ta(*a);
    int avisos = 0;
    const auto inicio = std::chrono::steady_clock::now();
    try {
        ProximaNFCe(ta, [&](const std::string&) { ++avisos; });
        ADD_FAILURE() << "drawn under another terminal's draw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "A numeração da NFC-e está presa por uma gravação em andamento no computador do servidor há 2 "
                  "minutos: nenhuma NFC-e foi emitida. Espere essa gravação terminar e tente de novo; se aquele "
                  "terminal foi desligado ou perdeu a rede, o servidor desfaz a gravação dele em cerca de 2 minutos. "
                  "Depois, emita a NFC-e pela consulta do caixa.");
    }
    const auto esperou = std::chrono::steady_clock::now() - inicio;
    std::cout << "waited " << std::chrono::duration<double>(esperou).count() << " s, told " << avisos << " times\n";
    // The last try starts 5 s before the bound at the latest and lasts its
    // lock wait: the refusal comes at the bound, give or take what the
    // server takes to answer.
    EXPECT_LT(esperou, std::chrono::seconds(EsperaMaximaNumeracao + 10));
    EXPECT_GE(avisos, 10);  // every few seconds
    tb.Rollback();
    EXPECT_EQ(Contadores(), "100|20");
}

// B holds the row for the whole bound and commits right at its edge, as A's
// last try gives up: the row is free, so A draws the number after B's at
// once, never refused for the time spent. A's clock stands 3 s before the
// bound from its first try on; B commits when A reads the clock after that
// try.
TEST_F(ProximaNFCeTest, AHolderThatCommitsAtTheBoundLeavesTheDrawToGoThrough) {
    auto b = db_->Connect();
    TDbTransaction tb(*b);
    SorteiaSemConfirmar(*b, tb);
    auto a = db_->Connect();
    TDbTransaction ta(*a);
    int leituras = 0;
    const auto relogio = [&] {
        const auto agora = std::chrono::steady_clock::now();
        if (leituras++ == 0) return agora;
        if (leituras == 3) tb.Commit();  // the reading after A's first try
        return agora + std::chrono::seconds(EsperaMaximaNumeracao - 3);
    };
    TNumeroNFCe n;
    try {
        n = ProximaNFCe(ta, {}, relogio);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_GE(leituras, 3) << "A never met B's draw";
    EXPECT_EQ(n.Numero, 102);
    EXPECT_EQ(Contadores(), "102|22");
}

TEST_F(ProximaNFCeTest, TwoTerminalsDrawingAtOnceNeverShareANumber) {
    constexpr int PorTerminal = 40;
    std::vector<std::unique_ptr<TDbConnection>> conexoes;
    for (int i = 0; i < 2; ++i) conexoes.push_back(db_->Connect());
    std::vector<std::vector<TNumeroNFCe>> sorteados(2);
    std::atomic<int> prontos{0};
    std::vector<std::thread> terminais;
    for (int i = 0; i < 2; ++i)
        terminais.emplace_back([&, i] {
            TDbTransaction t(*conexoes[i]);
            ++prontos;
            while (prontos < 2) std::this_thread::yield();
            for (int k = 0; k < PorTerminal; ++k) sorteados[i].push_back(ProximaNFCe(t));
        });
    for (auto& t : terminais) t.join();

    std::set<int> numeros, lotes;
    for (const auto& s : sorteados)
        for (const TNumeroNFCe& n : s) {
            numeros.insert(n.Numero);
            lotes.insert(n.Lote);
        }
    ASSERT_EQ(numeros.size(), 2u * PorTerminal);
    EXPECT_EQ(*numeros.begin(), 101);
    EXPECT_EQ(*numeros.rbegin(), 100 + 2 * PorTerminal);
    EXPECT_EQ(lotes.size(), 2u * PorTerminal);
    EXPECT_EQ(Contadores(), std::to_string(100 + 2 * PorTerminal) + "|" + std::to_string(20 + 2 * PorTerminal));
}

} // namespace
