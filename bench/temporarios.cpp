// The start's removal of the temporaries of cut writes, and the write of one
// fiscal document, beside the documents of years kept in the NFC-e folder
// (0 or 120,000 authorised XML files, in one folder). Target: the same cost
// with 120,000 files as with none (the start under a millisecond).
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/ArquivoAtomico.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The program folder with `notas` documents in NFCe/, made once for each count.
const fs::path& Programa(int64_t notas) {
    static std::map<int64_t, std::unique_ptr<TempDir>> feitas;
    std::unique_ptr<TempDir>& pasta = feitas[notas];
    if (!pasta) {
        pasta = std::make_unique<TempDir>();
        fs::create_directories(pasta->Path() / "NFCe");
        for (int64_t i = 0; i < notas; ++i) {
            const std::string chave = "3526121122233300018165001" + std::to_string(100000000 + i);
            std::ofstream(pasta->Path() / "NFCe" / (chave + "-nfe.xml")) << "<nfeProc/>";
        }
    }
    return pasta->Path();
}

void BM_InicioRemoveTemporarios(benchmark::State& state) {
    const fs::path& programa = Programa(state.range(0));
    arquivo::AnotarGravacoesEm(programa / ".gravacoes");
    for (auto _ : state) benchmark::DoNotOptimize(arquivo::RemoverTemporarios());
    arquivo::AnotarGravacoesEm({});
}

void BM_GravaDocumento(benchmark::State& state) {
    const fs::path& programa = Programa(state.range(0));
    arquivo::AnotarGravacoesEm(programa / ".gravacoes");
    const std::string documento(8000, 'x');
    for (auto _ : state) arquivo::GravarAtomico(programa / "NFCe" / "nova-nfe.xml", documento);
    arquivo::AnotarGravacoesEm({});
}

} // namespace

BENCHMARK(BM_InicioRemoveTemporarios)->Arg(0)->Arg(120000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GravaDocumento)->Arg(0)->Arg(120000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
