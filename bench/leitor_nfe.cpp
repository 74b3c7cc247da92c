// Speed of the NF-e reader on documents grown from the hand-written NFC-e
// wrapper of the tests by repeating its items: a 30-item nfeProc (target
// 1 ms median), a 990-item one (target 30 ms), and 1,000 stored documents of
// about 10 KB each loaded from their files (target 2 s for all of them).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fiscal/nfe/FiscNFe.XmlReader.h"

namespace fs = std::filesystem;

namespace {

std::string Modelo() {
    std::ifstream f(std::string(PDV_SOURCE_DIR) + "/tests/fiscal/nfe/dados/nfce_proc.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The model's items replaced by `itens` copies of its first item.
std::string ComItens(const std::string& modelo, int itens) {
    const size_t inicio = modelo.find("<det nItem=\"1\">");
    const size_t fimPrimeiro = modelo.find("</det>", inicio) + 6;
    const size_t fimItens = modelo.find("<total>", inicio);
    const std::string corpo = modelo.substr(inicio + 15, fimPrimeiro - inicio - 15);
    std::string xml = modelo.substr(0, inicio);
    for (int i = 1; i <= itens; ++i) xml += "<det nItem=\"" + std::to_string(i) + "\">" + corpo;
    return xml + modelo.substr(fimItens);
}

void LerTexto(const std::string& xml) {
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = xml;
    leitor.LerXml();
    benchmark::DoNotOptimize(nfe.Det.Count());
}

void BM_LerNFeProc(benchmark::State& state) {
    const std::string xml = ComItens(Modelo(), static_cast<int>(state.range(0)));
    for (auto _ : state) LerTexto(xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_LerNFeProc)->Arg(30)->Arg(990)->Unit(benchmark::kMillisecond);

// The smallest number of items that makes a document of about 10 KB.
std::string DocumentoDe10KB() {
    const std::string modelo = Modelo();
    for (int itens = 1;; ++itens) {
        std::string xml = ComItens(modelo, itens);
        if (xml.size() >= 10 * 1024) return xml;
    }
}

void BM_Carregar1000DocumentosGravados(benchmark::State& state) {
    const fs::path pasta = fs::temp_directory_path() / ("bench_leitor_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string xml = DocumentoDe10KB();
    std::vector<std::string> arquivos;
    for (int i = 0; i < 1000; ++i) {
        arquivos.push_back((pasta / (std::to_string(i) + "-nfe.xml")).string());
        std::ofstream(arquivos.back(), std::ios::binary) << xml;
    }
    for (auto _ : state) {
        for (const std::string& arquivo : arquivos) {
            TNFe nfe;
            TNFeXmlReader leitor(&nfe);
            leitor.CarregarArquivo(arquivo);
            leitor.LerXml();
            benchmark::DoNotOptimize(nfe.Det.Count());
        }
    }
    state.counters["bytes_por_documento"] = static_cast<double>(xml.size());
    fs::remove_all(pasta);
}
BENCHMARK(BM_Carregar1000DocumentosGravados)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
