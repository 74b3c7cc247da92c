// The fiscal component: the first service look-up (parsing the built-in
// table and listing the schema folder; target 5 ms), later look-ups (20 µs),
// the NFC-e QR text (20 µs) and saving a 50 KB document (1 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/services/FiscNFe.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace fs = std::filesystem;

namespace {

const std::string kSchemas = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30";

void Configurar(TFiscNFe& nfe) {
    nfe.Configuracoes().Geral().ModeloDF = moNFCe;
    nfe.Configuracoes().Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF0123");
    nfe.Configuracoes().Geral().SetIdCSC("1");
    nfe.Configuracoes().Arquivos().SetPathSchemas(kSchemas);
    nfe.Configuracoes().Arquivos().SetIniServicos("/nao-existe/FiscNFeServicos.ini");
}

void BM_PrimeiraConsultaServico(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto nfe = std::make_unique<TFiscNFe>();
        Configurar(*nfe);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nfe->LerURLDeParams("NFCe", "AP", taHomologacao, "NfeAutorizacao", 4.00));
        state.PauseTiming();
        nfe.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrimeiraConsultaServico)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ConsultaServico(benchmark::State& state) {
    TFiscNFe nfe;
    Configurar(nfe);
    nfe.LerURLDeParams("NFCe", "SP", taHomologacao, "NfeStatusServico", 4.00);
    for (auto _ : state)
        benchmark::DoNotOptimize(nfe.LerURLDeParams("NFCe", "AP", taHomologacao, "NfeAutorizacao", 4.00));
}
BENCHMARK(BM_ConsultaServico)->Unit(benchmark::kMicrosecond);

void BM_TextoQRCode(benchmark::State& state) {
    TFiscNFe nfe;
    Configurar(nfe);
    TNFe nota;
    nfefixtures::NFCeDinheiro(nota);
    TNFeXmlWriter(nota).GerarXml();
    nota.signature.DigestValue = "ScPmv3YoU9E96SnBDD/y/GGrG24=";
    nfe.GetURLQRCode(nota);
    for (auto _ : state) benchmark::DoNotOptimize(nfe.GetURLQRCode(nota));
}
BENCHMARK(BM_TextoQRCode)->Unit(benchmark::kMicrosecond);

void BM_Gravar50KB(benchmark::State& state) {
    TFiscNFe nfe;
    const fs::path pasta = fs::temp_directory_path() / ("pdv-bench-gravar-" + std::to_string(::getpid()));
    nfe.Configuracoes().Arquivos().SetPathSalvar(pasta.string());
    TNFe nota;
    nfefixtures::NFeItens(nota, 70);
    TNFeXmlWriter writer(nota);
    writer.GerarXml();
    const std::string xml = writer.Document().Xml();
    state.counters["bytes"] = static_cast<double>(xml.size());
    for (auto _ : state) benchmark::DoNotOptimize(nfe.Gravar("nota-nfe.xml", xml));
    fs::remove_all(pasta);
}
BENCHMARK(BM_Gravar50KB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
