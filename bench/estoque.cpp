// Goods receipt and the approximate-tax table on an embedded database:
// - saving a 300-line goods receipt through the screen (lines already
//   gathered; the database moves the stock of each). Target: under 500 ms.
// - reading a 15,000-row IBPT file and replacing table NCM with it in one
//   transaction. Target: under 8 s, under 50 MB of memory growth (counter
//   memoria_MB: the largest resident size reached during the import less the
//   size before it).
// - reading a file whose one data line is 640 KB of quoted "Ex" fields (a
//   damaged or hostile download). Target: under 500 ms (linear in the line;
//   the quadratic reading took seconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "backoffice/estoque/ImportacaoNCM.h"
#include "backoffice/estoque/cadEntrada.h"
#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"
#include "tests/support/MemoriaProcesso.h"

namespace {

constexpr int kLinhas = 300, kProdutos = 50, kLinhasNCM = 15000;

void PreencheCadastros(TempDatabase& banco) {
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into configuracao (codigo) values (1)");
    q.ExecSQL();
    q.SetSQL("insert into fornecedores (codigo, nome) values (1, 'ATACADO BENCH')");
    q.ExecSQL();
    q.SetSQL("insert into produtos (codigo, nome, custo, estoque) values (:c, :n, 2.5, 0)");
    for (int p = 1; p <= kProdutos; ++p) {
        q.ParamByName("c") = p;
        q.ParamByName("n") = "PRODUTO " + std::to_string(p);
        q.ExecSQL();
    }
    t.Commit();
}

void GravarEntrada300(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheCadastros(ambiente.Banco());
    ambiente.EscreveRota();
    auto dm = std::make_unique<TDM>(ambiente.Pasta());
    {
        TfcadEntrada f(*dm, nullptr);
        f.FormShow();
        for (auto _ : state) {
            state.PauseTiming();
            f.acoes(1);
            for (int i = 0; i < kLinhas; ++i) {
                f.tbitens.Append();
                f.tbitens.FieldByName("Data").SetDateTime(Date());
                f.tbitens.FieldByName("codprod").SetInteger(1 + i % kProdutos);
                f.tbitens.FieldByName("Produto").SetString("PRODUTO");
                f.tbitens.FieldByName("quant").SetDouble(1.5);
                f.tbitens.FieldByName("punit").SetDouble(2.5);
                f.tbitens.FieldByName("ptotal").SetDouble(3.75);
                f.tbitens.FieldByName("codfor").SetInteger(1);
                f.tbitens.FieldByName("fornecedor").SetString("ATACADO BENCH");
                f.tbitens.FieldByName("nota").SetString("NF 1");
                f.tbitens.Post();
            }
            state.ResumeTiming();
            f.acoes(4);
            if (f.tbitens.RecordCount() != 0) state.SkipWithError("as linhas não foram gravadas");
        }
    }
    dm.reset();
}
BENCHMARK(GravarEntrada300)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string ArquivoIBPT() {
    std::string s = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                    "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";
    for (int i = 0; i < kLinhasNCM; ++i)
        s += std::to_string(1000000 + i * 37) + ";;0;\"Descrição do código " + std::to_string(i) +
             ", com ação e adição de açúcar\";13,45;15,45;18,00;0,00;01/07/2025;31/12/2025;A1B2C3;25.2.F;"
             "IBPT/empresometro.com.br\r\n";
    return s;
}

void ImportarNCM15000(benchmark::State& state) {
    AmbienteBench ambiente;
    const std::string arquivo = ArquivoIBPT();
    auto conexao = ambiente.Banco().Connect();
    double memoria = 0;
    for (auto _ : state) {
        const size_t antes = MemoriaResidente();
        size_t pico = antes;
        const TTabelaIBPT tabela = LeTabelaIBPT(arquivo);
        const auto r = SubstituiTabelaNCM(*conexao, tabela, [&pico](int i) {
            if (i % 1000 == 0) pico = std::max(pico, MemoriaResidente());
        });
        pico = std::max(pico, MemoriaResidente());
        memoria = std::max(memoria, static_cast<double>(pico - antes) / (1024.0 * 1024.0));
        if (r.gravadas != kLinhasNCM) state.SkipWithError("linhas recusadas");
    }
    state.counters["memoria_MB"] = memoria;
    state.counters["linhas"] = kLinhasNCM;
}
BENCHMARK(ImportarNCM15000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LinhaLongaDeAspas(benchmark::State& state) {
    std::string arquivo = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                          "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";
    const size_t inicio = arquivo.size();
    while (arquivo.size() - inicio < 640 * 1024) arquivo += "\"Ex\";";
    arquivo += "\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(LeTabelaIBPT(arquivo));
    state.counters["bytes_linha"] = static_cast<double>(arquivo.size() - inicio);
}
BENCHMARK(LinhaLongaDeAspas)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
