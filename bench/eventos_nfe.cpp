// Speed of the fiscal events: one cancellation request written (target
// 0.2 ms) and one batch answer read (target 0.2 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"

namespace {

// The key is built once at start-up and shared by the request and the answer XML. That way, chNFe
// holds the same value in both.
const std::string kChave = GerarChaveAcesso(43, EncodeDate(2024, 5, 2), "11222333000181", 1, 123, 1, 12345678, 65);

// The event is filled once before the loop. Each round regenerates the XML from the same data.
void BM_EscreveCancelamento(benchmark::State& state) {
    TEventoNFe w;
    w.idLote = 1;
    w.Versao = "1.00";
    EventoNFe::TInfEvento& ev = w.Evento.New().InfEvento;
    ev.chNFe = kChave;
    ev.CNPJ = "11222333000181";
    ev.dhEvento = EncodeDateTime(2024, 5, 2, 10, 0, 0, 0);
    ev.tpEvento = teCancelamento;
    ev.nSeqEvento = 1;
    ev.detEvento.nProt = "143240000012345";
    ev.detEvento.xJust = "Cancelamento por erro de digitacao";
    for (auto _ : state) {
        w.GerarXml();
        // Keeping the pointer to the generated XML stops the generation from being optimized away.
        benchmark::DoNotOptimize(w.XmlEnvio.data());
    }
}
BENCHMARK(BM_EscreveCancelamento)->Unit(benchmark::kMicrosecond);

void BM_LeRespostaDoLote(benchmark::State& state) {
    // The answer text is built once, outside the timing, with the shared key spliced into chNFe.
    const std::string xml =
        "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<tpAmb>2</tpAmb><verAplic>RS20240501</verAplic><cOrgao>43</cOrgao><cStat>128</cStat>"
        "<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento Id=\"ID143240000099135\">"
        "<tpAmb>2</tpAmb><verAplic>RS20240501</verAplic><cOrgao>43</cOrgao><cStat>135</cStat>"
        "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + kChave +
        "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
        "<dhRegEvento>2024-05-02T10:00:05-03:00</dhRegEvento><nProt>143240000099999</nProt></infEvento>"
        "</retEvento></retEnvEvento>";
    for (auto _ : state) {
        // A new reader each round means every parse starts from an empty object, so the timing
        // includes its construction.
        TRetEventoNFe r;
        r.XmlRetorno = xml;
        benchmark::DoNotOptimize(r.LerXml());
    }
}
BENCHMARK(BM_LeRespostaDoLote)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
