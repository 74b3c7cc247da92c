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

// A 50 KB NF-e as the web services save it, text and folder ready.
struct TGravacao {
    TFiscNFe nfe;
    fs::path pasta = fs::temp_directory_path() / ("pdv-bench-gravar-" + std::to_string(::getpid()));
    std::string xml;

    TGravacao() {
        nfe.Configuracoes().Arquivos().SetPathSalvar(pasta.string());
        TNFe nota;
        nfefixtures::NFeItens(nota, 70);
        TNFeXmlWriter writer(nota);
        writer.GerarXml();
        xml = writer.Document().Xml();
    }
    ~TGravacao() { fs::remove_all(pasta); }
};

// Each note is a new file (its key names it), as in the issue of NFC-e.
void BM_Gravar50KB(benchmark::State& state) {
    TGravacao g;
    state.counters["bytes"] = static_cast<double>(g.xml.size());
    long n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g.nfe.Gravar(std::to_string(++n) + "-nfe.xml", g.xml));
}
BENCHMARK(BM_Gravar50KB)->Unit(benchmark::kMicrosecond);

// The same name again: ext4 writes a replaced file's data out at once
// (auto_da_alloc), so this wall time follows the disk's load.
void BM_Gravar50KB_Substituindo(benchmark::State& state) {
    TGravacao g;
    for (auto _ : state) benchmark::DoNotOptimize(g.nfe.Gravar("nota-nfe.xml", g.xml));
}
BENCHMARK(BM_Gravar50KB_Substituindo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
