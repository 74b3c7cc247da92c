// Creation of the shared data module at start-up: rota.ini read (and a new
// one written with every default), connection configured, connected and
// disconnected, loyalty settings and the settings row read. Against a demo
// database through the server on 127.0.0.1:3050 (skipped when it is not
// running). Target: under 1 s.
#include "bench/support/AmbienteBench.h"
#include "pos/core/udm.h"

#include <benchmark/benchmark.h>

namespace {

// rotaParcial: each round starts from a file with only the connection keys,
// so every default is written back; otherwise the file is already complete.
void CriaDM(benchmark::State& state, bool rotaParcial) {
    if (!TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050 (scripts/start-firebird)");
        return;
    }
    AmbienteBench ambiente(AmbienteBench::TJanelas::Nenhuma, TempDatabase::TMode::Server);
    ambiente.CarregaDemo();
    ambiente.EscreveRota();
    for (auto _ : state) {
        if (rotaParcial) {
            state.PauseTiming();
            ambiente.EscreveRota();
            state.ResumeTiming();
        }
        TDM dm(ambiente.Pasta());
        if (dm.ConexaoFalhou()) {
            state.SkipWithError("a conexão falhou");
            break;
        }
    }
}

void BM_CriaDM_RotaParcial(benchmark::State& state) { CriaDM(state, true); }
void BM_CriaDM_RotaCompleta(benchmark::State& state) { CriaDM(state, false); }

} // namespace

BENCHMARK(BM_CriaDM_RotaParcial)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CriaDM_RotaCompleta)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
