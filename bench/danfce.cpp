// The NFC-e receipt PDF (80 mm, logo and QR code):
// - one 30-item NFC-e, warm: target 15 ms (50 ms at most);
// - 500 documents in a batch: each under 60 ms, memory growth under 5 MB
//   over the run (counter "cresceu_MB").
#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "printing/receipt/FiscNFeDANFCeReport.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

// Reads the resident set size from /proc/self/status, where the VmRSS line gives it in kB:
// std::stol skips the spaces after "VmRSS:" and stops at " kB". It returns 0 when no such line is
// found, including when the file cannot be opened.
long MemoriaKB() {
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
    return 0;
}

// Builds a 154×100 solid dark-blue image and encodes it as PNG into an in-memory buffer. The
// encoded bytes come back as a string.
std::string LogoPNG() {
    QImage logo(154, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    return b.data().toStdString();
}

// Members are built in declaration order, so argc, nome and argv exist before QApplication's
// constructor takes them. argv is null-terminated.
struct Ambiente {
    int argc = 1;
    char nome[8] = "bench";
    char* argv[2] = {nome, nullptr};
    QApplication app{argc, argv};
    TNFe nfe;
    TFiscNFeDANFCeReport danfe;
    Ambiente() {
        nfefixtures::NFCeItens(nfe, 30);
        nfefixtures::PreencherQrCode(nfe);
        danfe.Logo = LogoPNG();
        danfe.SetImprimeEmUmaLinha(true);
    }
};

// The function-local static is built on the first call and shared by both benchmarks, so the
// fixture and logo setup stay outside every timing.
Ambiente& Amb() {
    static Ambiente a;
    return a;
}

void BM_DANFCe30Itens(benchmark::State& state) {
    Ambiente& a = Amb();
    std::ostringstream pdf;
    a.danfe.ImprimirDANFEPDF(pdf, &a.nfe);  // warm-up: fonts and caches
    for (auto _ : state) {
        // A fresh stream each round keeps the output of earlier rounds from piling up.
        std::ostringstream saida;
        a.danfe.ImprimirDANFEPDF(saida, &a.nfe);
        benchmark::DoNotOptimize(saida.str().size());
    }
}
BENCHMARK(BM_DANFCe30Itens)->Unit(benchmark::kMillisecond);

void BM_DANFCeLote500(benchmark::State& state) {
    Ambiente& a = Amb();
    for (auto _ : state) {
        // The difference in resident size over the 500 documents is divided by 1024 to turn kB
        // into MB, so a growth of 2048 kB reports 2.0.
        const long antes = MemoriaKB();
        for (int i = 0; i < 500; ++i) {
            std::ostringstream saida;
            a.danfe.ImprimirDANFEPDF(saida, &a.nfe);
        }
        state.counters["cresceu_MB"] = (MemoriaKB() - antes) / 1024.0;
    }
    // kIsRate | kInvert on 500 × iterations gives seconds per document. For example, one batch
    // that takes 20 s gives 500 / 20 = 25 per second, which inverts to 0.04 s.
    state.counters["s_por_documento"] =
        benchmark::Counter(500.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DANFCeLote500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
