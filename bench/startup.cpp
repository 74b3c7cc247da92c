// Creation of the shared data module at start-up: rota.ini read (and a new
// one written with every default), connection configured, connected and
// disconnected, loyalty settings and the settings row read. Against a demo
// database through the server on 127.0.0.1:3050 (skipped when it is not
// running). Target: under 1 s.
#include "platform/ui/ScriptedDialogs.h"
#include "pos/udm.h"
#include "tests/support/TempDatabase.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

// rotaParcial: each round starts from a file with only the connection keys,
// so every default is written back; otherwise the file is already complete.
void CriaDM(benchmark::State& state, bool rotaParcial) {
    if (!TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050 (scripts/start-firebird)");
        return;
    }
    TempDatabase db(TempDatabase::TMode::Server);
    db.RunScriptFile(PDV_SOURCE_DIR "/resources/schema.sql");
    db.RunScriptFile(PDV_SOURCE_DIR "/resources/demo.sql");
    SetDialogs(std::make_unique<ScriptedDialogs>());

    std::string pasta = (std::filesystem::temp_directory_path() / "pdv-bench-XXXXXX").string();
    if (!mkdtemp(pasta.data())) {
        state.SkipWithError("mkdtemp falhou");
        return;
    }
    pasta += "/";
    const std::string arquivo = pasta + "rota.ini";
    const std::string conexao = "[CONEXAO]\r\nSERVIDOR=127.0.0.1\r\nBANCO=" + db.Path() +
                                "\r\nSENHA=" + TempDatabase::ServerPassword() + "\r\n";
    std::ofstream(arquivo) << conexao;
    for (auto _ : state) {
        if (rotaParcial) {
            state.PauseTiming();
            std::ofstream(arquivo, std::ios::trunc) << conexao;
            state.ResumeTiming();
        }
        TDM dm(pasta);
        if (dm.ConexaoFalhou()) {
            state.SkipWithError("a conexão falhou");
            break;
        }
    }
    std::filesystem::remove_all(pasta);
}

void BM_CriaDM_RotaParcial(benchmark::State& state) { CriaDM(state, true); }
void BM_CriaDM_RotaCompleta(benchmark::State& state) { CriaDM(state, false); }

} // namespace

BENCHMARK(BM_CriaDM_RotaParcial)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CriaDM_RotaCompleta)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
