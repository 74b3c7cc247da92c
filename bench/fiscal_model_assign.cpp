// Deep copy of a large document: 990 items (the layout's maximum) with their
// product, taxes and a few sub-list entries each, plus payments.
// Target: under 10 ms per Assign.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/model/FiscNFe.Classes.h"

namespace {

void Preencher(TNFe& nfe) {
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.natOp = "VENDA AO CONSUMIDOR";
    nfe.Emit.xNome = "BAR E RESTAURANTE DE TESTE LTDA";
    for (int i = 1; i <= 990; ++i) {
        TDetCollectionItem& det = nfe.Det.New();
        det.Prod.nItem = i;
        det.Prod.cProd = std::to_string(100000 + i);
        det.Prod.xProd = "PRODUTO DE TESTE COM DESCRICAO LONGA NUMERO " + std::to_string(i);
        det.Prod.NCM = "22030000";
        det.Prod.CFOP = "5102";
        det.Prod.uCom = "UN";
        det.Prod.qCom = Currency(2);
        det.Prod.vUnCom = 12.5;
        det.Prod.vProd = Currency(25);
        det.Prod.cEAN = "SEM GTIN";
        det.Prod.NVE.New().NVE = "AA0001";
        det.Prod.rastro.New().nLote = "LOTE" + std::to_string(i);
        det.Imposto.ICMS.CST = cst00;
        det.Imposto.ICMS.vBC = Currency(25);
        det.Imposto.ICMS.pICMS = Currency(18);
        det.Imposto.ICMS.vICMS = Currency::FromString("4.5");
        det.Imposto.PIS.CST = pis07;
        det.Imposto.COFINS.CST = cof07;
        det.Imposto.IBSCBS.cClassTrib = "000001";
        det.infAdProd = "Observacao do item " + std::to_string(i);
    }
    for (int p = 0; p < 3; ++p)
        nfe.pag.New().vPag = Currency(100);
    nfe.pag.vTroco = Currency(5);
}

void BM_TNFeAssign990Itens(benchmark::State& state) {
    TNFe origem;
    Preencher(origem);
    for (auto _ : state) {
        TNFe destino;
        destino.Assign(origem);
        benchmark::DoNotOptimize(destino.Det.Count());
    }
}
BENCHMARK(BM_TNFeAssign990Itens)->Unit(benchmark::kMillisecond);

// Assign into a document that already holds a copy (its items are replaced).
void BM_TNFeReassign990Itens(benchmark::State& state) {
    TNFe origem;
    Preencher(origem);
    TNFe destino;
    destino.Assign(origem);
    for (auto _ : state) {
        destino.Assign(origem);
        benchmark::DoNotOptimize(destino.Det.Count());
    }
}
BENCHMARK(BM_TNFeReassign990Itens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
