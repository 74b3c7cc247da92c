// The POS printer's text pipeline: a 400-line closing report (about 20 KB)
// through code-page conversion and tag translation, without and with the log
// file (targets 2 ms and 10 ms), and the tag parser's worst case, 100 KB
// holding 2,000 block tags that are never closed (target 200 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "printing/posprinter/FiscPosPrinter.h"

namespace {

std::string Relatorio() {
    std::string t = "<c></ce>FECHAMENTO DE CAIXA Nº 000012</c>\n</linha_dupla>\n";
    for (int i = 0; i < 400; ++i) {
        if (i % 40 == 0) t += "</linha_simples>\n<n>Seção " + std::to_string(i / 40) + " - Serviços</n>\n";
        else
            t += std::to_string(1000 + i) + "-<ignorar_tags>AÇAÍ TIGELA " + std::to_string(i) +
                 "</ignorar_tags>  3,000 30,00\n";
    }
    return t + "<c><i>Conferência: ______________</i></c>\n</corte_parcial>\n";
}

struct TImpressora {
    explicit TImpressora(const std::string& log = "") {
        p.SetModelo(TFiscPosPrinterModelo::ppEscPosEpson);
        p.SetPorta("NULL");
        p.ArqLOG = log;
        p.LinhasEntreCupons = 3;
        p.Ativar();
    }
    TFiscPosPrinter p;
};

void BM_RelatorioSemLog(benchmark::State& state) {
    std::string texto = Relatorio();
    TImpressora i;
    for (auto _ : state) i.p.Imprimir(texto);
    state.counters["bytes"] = double(texto.size());
}
BENCHMARK(BM_RelatorioSemLog)->Unit(benchmark::kMillisecond);

void BM_RelatorioComLog(benchmark::State& state) {
    std::string texto = Relatorio();
    std::string log = (std::filesystem::temp_directory_path() / "bench_posprinter.log").string();
    {
        TImpressora i(log);
        for (auto _ : state) i.p.Imprimir(texto);
    }
    std::filesystem::remove(log);
}
BENCHMARK(BM_RelatorioComLog)->Unit(benchmark::kMillisecond);

void BM_ParserBlocosAbertos(benchmark::State& state) {
    std::string texto;
    for (int i = 0; i < 2000; ++i) texto += "<ce>" + std::string(46, 'a' + i % 26) + "\n";
    TImpressora i;
    for (auto _ : state) benchmark::DoNotOptimize(i.p.TagProcessor().DecodificarTagsFormatacao(texto));
    state.counters["bytes"] = double(texto.size());
}
BENCHMARK(BM_ParserBlocosAbertos)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
