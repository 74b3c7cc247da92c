// The back office's registrations and lookups on a fresh embedded database:
// the NCM lookup's first display over a full NCM table (about 15,000 rows),
// target 400 ms. The reading of the table alone is measured beside it.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

#include "backoffice/pesquisas/uPesqNCM.h"
#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"

namespace {

constexpr int LinhasNCM = 15000;

void PreencheNCM(TempDatabase& banco) {
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into NCM (codigo, ex, tipo, descricao, nacionalfederal, importadosfederal, estadual, municipal, "
             "vigenciainicio, vigenciafim, chave, versao, fonte) values (:codigo, 0, 0, :descricao, 13.45, 15.20, 18, "
             "0, '2026-01-01', '2026-06-30', 'A1B2C3', '26.1.A', 'IBPT/empresometro.com.br')");
    for (int i = 0; i < LinhasNCM; ++i) {
        const std::string codigo = std::to_string(10000000 + i * 6173 % 89999999);
        q.ParamByName("codigo").SetString(codigo);
        q.ParamByName("descricao").SetString("Mercadoria de classificação " + codigo +
                                             " - outras preparações e produtos não especificados");
        q.ExecSQL();
    }
    t.Commit();
}

void BM_PesqNCMPrimeiraExibicao(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheNCM(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    int linhas = 0;
    for (auto _ : state) {
        TfPesqNCM f;
        f.show();
        QApplication::processEvents();
        linhas = dm.qNCM.RecordCount();
        state.PauseTiming();
        f.close();
        state.ResumeTiming();
    }
    state.counters["linhas"] = linhas;
    if (linhas != LinhasNCM) state.SkipWithError("a tabela NCM não veio inteira");
}

// The part of the first display that is the database's: reading the whole
// table into the dataset.
void BM_LeituraTabelaNCM(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheNCM(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    for (auto _ : state) {
        dm.qNCM.Open();
        dm.qNCM.Close();
    }
}

} // namespace

BENCHMARK(BM_PesqNCMPrimeiraExibicao)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LeituraTabelaNCM)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
