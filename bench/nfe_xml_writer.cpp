// The NF-e/NFC-e writer: GerarXml of a 30-item NFC-e (target: median under
// 1 ms), of a 990-item NF-e (under 30 ms, peak memory under 20 MB), and
// 10,000 runs on one document (resident memory stays flat).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKB(const std::string& campo) {
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind(campo + ":", 0) == 0) return std::stol(linha.substr(campo.size() + 1));
    return -1;
}

// Resets the peak resident size to the current one.
void ZerarPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Peak resident memory of a 990-item NF-e: what the writer adds over the
// filled model (two runs, the second replacing the first tree, and the text),
// and the whole with the model. Registered first, so no earlier benchmark
// leaves freed memory behind for it to reuse.
void BM_PicoMemoria_NFe990Itens(benchmark::State& state) {
    for (auto _ : state) {
        ZerarPico();
        const long inicio = StatusKB("VmRSS");
        TNFe nfe;
        nfefixtures::NFeItens(nfe, 990);
        TNFeXmlWriter writer(nfe);
        ZerarPico();
        const long comModelo = StatusKB("VmRSS");
        writer.GerarXml();
        writer.GerarXml();
        std::string xml = writer.Document().Xml();
        benchmark::DoNotOptimize(xml.data());
        const long pico = StatusKB("VmHWM");
        state.counters["pico_escrita_MB"] = static_cast<double>(pico - comModelo) / 1024.0;
        state.counters["pico_com_modelo_MB"] = static_cast<double>(pico - inicio) / 1024.0;
    }
}
BENCHMARK(BM_PicoMemoria_NFe990Itens)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GerarXml_NFCe30Itens(benchmark::State& state) {
    TNFe nfe;
    nfefixtures::NFCeItens(nfe, 30);
    TNFeXmlWriter writer(nfe);
    for (auto _ : state) {
        writer.GerarXml();
        benchmark::DoNotOptimize(writer.Document().Root());
    }
}
BENCHMARK(BM_GerarXml_NFCe30Itens)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_GerarXml_NFe990Itens(benchmark::State& state) {
    TNFe nfe;
    nfefixtures::NFeItens(nfe, 990);
    TNFeXmlWriter writer(nfe);
    for (auto _ : state) {
        writer.GerarXml();
        benchmark::DoNotOptimize(writer.Document().Root());
    }
}
BENCHMARK(BM_GerarXml_NFe990Itens)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Resident memory after 10,000 more runs minus after 1,000 warm-up runs.
void BM_GerarXml_10000Ciclos(benchmark::State& state) {
    TNFe nfe;
    nfefixtures::NFCeItens(nfe, 30);
    TNFeXmlWriter writer(nfe);
    for (int i = 0; i < 1000; ++i) writer.GerarXml();
    const long antes = StatusKB("VmRSS");
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) writer.GerarXml();
    state.counters["rss_inicio_KB"] = static_cast<double>(antes);
    state.counters["rss_crescimento_KB"] = static_cast<double>(StatusKB("VmRSS") - antes);
}
BENCHMARK(BM_GerarXml_10000Ciclos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
