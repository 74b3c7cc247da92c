// What the database layer's watch over links gone silent costs, on the run's
// own Firebird server (skipped when it is not running):
// - a terminal's connection ends the terminal's earlier connections the
//   server still holds, with a query of MON$ATTACHMENTS at every connection
//   made: connect and disconnect as a terminal and as a plain connection,
//   with 0 and 20 other connections held by the server (the list the query
//   reads), and the query alone on a connection made;
// - the question of what became of a unit whose commit lost its answer
//   starts with a short read-only transaction (the number no transaction had
//   yet, which tells a database put back from a copy): that probe alone, and
//   a whole question of a stored unit.
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredUnit.h"
#include "platform/db/DbTerminalConnections.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Terminal = "0123456789abcdef0123456789abcdef";

// A database on the run's server with `outras` other connections held,
// and a connection to it as the terminals make theirs.
class TBancoComConexoes {
public:
    explicit TBancoComConexoes(int outras) : db_(TempDatabase::TMode::Server) {
        for (int i = 0; i < outras; ++i) outras_.push_back(db_.Connect());
    }
    TDbConnectionParams Params(bool comoTerminal) const {
        TDbConnectionParams p = db_.Params();
        p.ConnectTimeout = 5;
        if (comoTerminal) p.Terminal = Terminal;
        return p;
    }
    const TempDatabase& Banco() const { return db_; }

private:
    TempDatabase db_;
    std::vector<std::unique_ptr<TDbConnection>> outras_;
};

bool SemServidor(benchmark::State& state) {
    if (TempDatabase::ServerListening()) return false;
    state.SkipWithError("servidor Firebird de teste não está escutando (rode por scripts/servidor-teste)");
    return true;
}

// range(0): 1 as a terminal (the query at connect), 0 plain; range(1): other
// connections the server holds.
void BM_ConnectAsTerminal(benchmark::State& state) {
    if (SemServidor(state)) return;
    const TBancoComConexoes banco(static_cast<int>(state.range(1)));
    TDbConnection c;
    c.Params = banco.Params(state.range(0) == 1);
    for (auto _ : state) {
        c.Connect();
        c.Disconnect();
    }
}

// The query alone, on a terminal's connection made.
void BM_EndEarlierQuery(benchmark::State& state) {
    if (SemServidor(state)) return;
    const TBancoComConexoes banco(static_cast<int>(state.range(0)));
    TDbConnection c;
    c.Params = banco.Params(true);
    c.Connect();
    for (auto _ : state) benchmark::DoNotOptimize(dbterminal::EndEarlier(c));
}

// The probe transaction of a question.
void BM_ProbeTransaction(benchmark::State& state) {
    if (SemServidor(state)) return;
    const TBancoComConexoes banco(0);
    TDbConnection c;
    c.Params = banco.Params(true);
    c.Connect();
    for (auto _ : state) benchmark::DoNotOptimize(c.NextTransaction());
}

// A whole question, of a unit the server stored.
void BM_AskStoredUnit(benchmark::State& state) {
    if (SemServidor(state)) return;
    const TBancoComConexoes banco(0);
    banco.Banco().ExecuteAll({"create table t (n integer)"});
    TDbConnection c;
    c.Params = banco.Params(true);
    c.Params.SettlesLostCommits = true;
    std::string identidade;
    {
        TDbTransaction t(c);
        TDbQuery q(c, &t);
        q.SetSQL("insert into t (n) values (1)");
        q.ExecSQL();
        identidade = dbunit::IdentityOf(t);
        t.Commit();
    }
    std::string motivo;
    if (dbunit::Ask(c, identidade, motivo) != dbunit::TAnswer::Stored) {
        state.SkipWithError("a unidade gravada não foi dita gravada");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(dbunit::Ask(c, identidade, motivo));
}

} // namespace

BENCHMARK(BM_ConnectAsTerminal)
    ->ArgsProduct({{0, 1}, {0, 20}})
    ->ArgNames({"terminal", "outras"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->UseRealTime();
BENCHMARK(BM_EndEarlierQuery)->Arg(0)->Arg(20)->ArgName("outras")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ProbeTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AskStoredUnit)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
