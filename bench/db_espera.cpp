// What the database waiter that pdv installs costs a statement of the
// screen's thread: 10,000 `select 1` there, with and without it, embedded
// and through the server on 127.0.0.1:3050 (skipped when it is not running).
// The hand-over per statement is the difference divided by 10,000.
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/EsperaBanco.h"
#include "tests/support/TempDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

constexpr int Statements = 10000;

void RunSelect1(benchmark::State& state, TempDatabase::TMode mode, bool comEspera) {
    if (mode == TempDatabase::TMode::Server && !TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050");
        return;
    }
    std::unique_ptr<TEsperaBanco> espera;
    if (comEspera) espera = std::make_unique<TEsperaBanco>();
    TempDatabase db(mode);
    auto c = db.Connect();
    TDbTransaction t(*c);
    std::vector<TDbValue> row;
    for (auto _ : state) {
        for (int i = 0; i < Statements; ++i) {
            TDbStatement& s = c->KeptStatement(t, "select 1 from rdb$database");
            s.Execute(t, {});
            while (s.Fetch(row)) benchmark::DoNotOptimize(row);
        }
    }
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Statements, benchmark::Counter::kIsRate);
    state.counters["s/statement"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Statements,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Select1Embedded(benchmark::State& s) { RunSelect1(s, TempDatabase::TMode::Embedded, false); }
void BM_Select1EmbeddedWithWaiter(benchmark::State& s) { RunSelect1(s, TempDatabase::TMode::Embedded, true); }
void BM_Select1Server(benchmark::State& s) { RunSelect1(s, TempDatabase::TMode::Server, false); }
void BM_Select1ServerWithWaiter(benchmark::State& s) { RunSelect1(s, TempDatabase::TMode::Server, true); }

} // namespace

BENCHMARK(BM_Select1Embedded)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Select1EmbeddedWithWaiter)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Select1Server)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Select1ServerWithWaiter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The statements run on the thread of a QApplication, as a form's do.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
