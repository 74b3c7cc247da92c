// The tax authority's web services against the fake authority on 127.0.0.1
// (TLS with the client certificate), the authority's own work not counted:
// - Enviar of one 20-item NFC-e, with signing, schema validation and saving:
//   at most 150 ms;
// - the service status round trip: at most 50 ms;
// - 1,000 exchanges in a row: no memory growth (counter "cresceu_MB").
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

long MemoriaKB() {
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
    return 0;
}

struct Ambiente {
    TInstalacaoFiscalTeste instalacao{"bench"};
    TFiscNFe nfe;
    int numero = 1000;
    Ambiente() {
        instalacao.Configurar(nfe);
        nfe.Configuracoes().Arquivos().SalvarEvento = true;
    }
    // A new 20-item note (its own number, so its own key) in the list.
    void NovaNota() {
        nfe.NotasFiscais().Clear();
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        nfefixtures::NFCeItens(nota.NFe, 20);
        nota.NFe.Ide.nNF = ++numero;
        // Issued now, in São Paulo, as the authority's clock expects.
        nota.NFe.Ide.dEmi = DataHoraAtualUF(nfe.Configuracoes().WebServices().TimeZoneConf, "SP");
    }
};

Ambiente& Amb() {
    static Ambiente a;
    return a;
}

// Runs the exchange and gives its time without the authority's own.
template <class F>
double SegundosDoCliente(Ambiente& a, F&& troca) {
    const auto proprio = a.instalacao.Autoridade().TempoProprio();
    const auto inicio = std::chrono::steady_clock::now();
    troca();
    const auto total = std::chrono::steady_clock::now() - inicio;
    return std::chrono::duration<double>(total - (a.instalacao.Autoridade().TempoProprio() - proprio)).count();
}

void BM_EnviarNFCe20Itens(benchmark::State& state) {
    Ambiente& a = Amb();
    a.NovaNota();
    a.nfe.Enviar(1, false, true, false);  // warm-up: certificate, schemas, connection
    for (auto _ : state) {
        a.NovaNota();
        state.SetIterationTime(SegundosDoCliente(a, [&] {
            if (!a.nfe.Enviar(1, false, true, false)) state.SkipWithError("não autorizada");
        }));
    }
}
BENCHMARK(BM_EnviarNFCe20Itens)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StatusServico(benchmark::State& state) {
    Ambiente& a = Amb();
    TNFeStatusServico& s = a.nfe.WebServices().StatusServico;
    s.Executar();
    for (auto _ : state) {
        state.SetIterationTime(SegundosDoCliente(a, [&] {
            if (!s.Executar()) state.SkipWithError("serviço fora de operação");
        }));
    }
}
BENCHMARK(BM_StatusServico)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MilTrocas(benchmark::State& state) {
    Ambiente& a = Amb();
    TNFeStatusServico& s = a.nfe.WebServices().StatusServico;
    for (int i = 0; i < 50; ++i) s.Executar();
    for (auto _ : state) {
        const long antes = MemoriaKB();
        for (int i = 0; i < 1000; ++i) s.Executar();
        state.counters["cresceu_MB"] = (MemoriaKB() - antes) / 1024.0;
    }
}
BENCHMARK(BM_MilTrocas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
