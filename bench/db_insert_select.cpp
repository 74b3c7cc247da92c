// Prepared insert of 100,000 rows in one transaction, then a select of them
// back through the buffered dataset; embedded and through the server on
// 127.0.0.1:3050 (skipped when it is not running).
#include "platform/db/DbDataSet.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Rows written per insert run. RunSelect reads back the same count.
constexpr int Rows = 100000;

// The create and its commit run as one script, before any insert needs the table. codigo is the
// primary key, so each run's codes must not repeat earlier ones.
void CreateTable(TDbConnection& c) {
    TDbScript(c).Execute("create table itens (codigo integer not null primary key, nome varchar(60), "
                         "quantidade numeric(18,3), valor numeric(18,2), momento timestamp); commit;");
}

// All Rows inserts share one transaction and one prepared statement. The parameters are looked up
// once by name, and the references are refilled for each row.
void InsertRows(TDbConnection& c, int first) {
    TDbTransaction tr(c);
    TDbQuery ins(c, &tr);
    ins.SetSQL("insert into itens (codigo, nome, quantidade, valor, momento) values (:c, :n, :q, :v, :m)");
    TDbParam& code = ins.ParamByName("c");
    TDbParam& name = ins.ParamByName("n");
    TDbParam& qty = ins.ParamByName("q");
    TDbParam& value = ins.ParamByName("v");
    TDbParam& moment = ins.ParamByName("m");
    // Every row gets the same timestamp, taken once before the loop.
    TDateTime now = Now();
    for (int i = 0; i < Rows; ++i) {
        code.SetInteger(first + i);
        name.SetString("Produto número " + std::to_string(i));
        // The raw values i × 10 and i × 100 are passed to Currency::FromRaw without conversion.
        qty.SetCurrency(Currency::FromRaw(i * 10));
        value.SetCurrency(Currency::FromRaw(i * 100));
        moment.SetDateTime(now);
        ins.ExecSQL();
    }
    tr.Commit();
}

// Firebird writes every page synchronously by default (forced writes), so an
// insert run that outgrows the page cache waits on the disk. The async
// variant measures the layer itself: the same run with forced writes off.
void RunInsert(benchmark::State& state, TempDatabase::TMode mode, bool asyncWrites = false) {
    if (mode == TempDatabase::TMode::Server && !TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050");
        return;
    }
    TempDatabase db(mode);
    // gfix runs through the shell only when asyncWrites is set, and before the connection is
    // opened. A nonzero exit skips the benchmark.
    if (asyncWrites && std::system(("gfix -write async -user SYSDBA " + db.Path()).c_str()) != 0) {
        state.SkipWithError("gfix -write async falhou");
        return;
    }
    auto c = db.Connect();
    CreateTable(*c);
    // first advances by Rows each round, so codes go 0..99999 in the first round, then
    // 100000..199999, and so on. This keeps the primary key unique. At the end, first also equals
    // the total number of rows written.
    int first = 0;
    for (auto _ : state) {
        InsertRows(*c, first);
        first += Rows;
    }
    // kIsRate divides the rows written by the elapsed time. With 3 iterations, that is 300000 rows
    // over the whole run.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(first), benchmark::Counter::kIsRate);
}

void RunSelect(benchmark::State& state, TempDatabase::TMode mode) {
    if (mode == TempDatabase::TMode::Server && !TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050");
        return;
    }
    TempDatabase db(mode);
    auto c = db.Connect();
    CreateTable(*c);
    // The rows are written once, untimed. The timed loop only opens the dataset, counts, reads one
    // field and closes.
    InsertRows(*c, 0);
    TDbDataSet ds(*c);
    ds.SetSQL("select * from itens");
    long long rows = 0;
    for (auto _ : state) {
        ds.Open();
        // The record counts are summed across rounds for the rate counter below.
        rows += ds.RecordCount();
        // Reads the valor field of the current record, so the fetched data is actually touched.
        benchmark::DoNotOptimize(ds.FieldByName("valor").AsCurrency());
        ds.Close();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void BM_InsertEmbedded(benchmark::State& s) { RunInsert(s, TempDatabase::TMode::Embedded); }
void BM_InsertEmbeddedAsyncWrites(benchmark::State& s) { RunInsert(s, TempDatabase::TMode::Embedded, true); }
void BM_InsertServer(benchmark::State& s) { RunInsert(s, TempDatabase::TMode::Server); }
void BM_SelectEmbedded(benchmark::State& s) { RunSelect(s, TempDatabase::TMode::Embedded); }
void BM_SelectServer(benchmark::State& s) { RunSelect(s, TempDatabase::TMode::Server); }

} // namespace

// Iteration counts are fixed. Real time is measured because much of the cost is waiting on the
// disk or the server rather than on the CPU.
BENCHMARK(BM_InsertEmbedded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_InsertEmbeddedAsyncWrites)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_InsertServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SelectEmbedded)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SelectServer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
