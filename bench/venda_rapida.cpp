// The quick sale end to end: 50 lines added by touching product tiles (a
// product already in the list is asked about and answered "No", so every
// touch makes a line) and sent to the tab as open lines, committed. On an
// embedded database made from the schema and the demo rows. Target: under
// 100 ms for the whole round.
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AmbienteBench.h"
#include "pos/core/udm.h"
#include "pos/vendas/uVendaRapida.h"

namespace {

constexpr int Linhas = 50;

void BM_VendaRapida50Linhas(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    ambiente.CarregaDemo();
    ambiente.EscreveRota();
    ScriptedDialogs& respostas = ambiente.Dialogos();

    TDM dm(ambiente.Pasta());
    // The quick sale books only into an open register.
    dm.qaux.SetSQL("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
                   "values (1, current_date, current_time, 1, 'A', 0)");
    dm.qaux.ExecSQL();
    dm.transacao.CommitRetaining();
    TVendaRapidaPrincipal principal;
    principal.vtipovenda = [] { return 2; };
    principal.btnMapaPedidosClick = [] {};
    TfVendaRapida venda(principal);
    venda.FormShow();
    venda.gridGruposClick(0);  // every product
    std::vector<int> tiles;    // products without complements
    for (int i = 1; i <= venda.qProdGrid.RecordCount(); ++i) {
        venda.qProdGrid.SetRecNo(i);
        if (venda.qProdGrid.FieldByName("CP").AsInteger() < 1) tiles.push_back(i - 1);
    }
    venda.edtCodCli->setText("10");

    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < Linhas; ++i) respostas.QueueAnswer(DialogResult::No);
        respostas.ClearShown();
        dm.qaux.Close();
        dm.qaux.SetSQL("delete from pedidotemp");
        dm.qaux.ExecSQL();
        dm.transacao.CommitRetaining();
        state.ResumeTiming();

        for (int i = 0; i < Linhas; ++i) venda.gridProdutosClick(tiles[i % tiles.size()]);
        venda.btnProcessarClick();
    }
    dm.qaux.Close();
    dm.qaux.SetSQL("select count(*) from pedidotemp");
    dm.qaux.Open();
    state.counters["linhas_gravadas"] = dm.qaux.Fields(0).AsInteger();
    dm.qaux.Close();
    if (!venda.tabItens.IsEmpty()) state.SkipWithError("as linhas não foram enviadas");
}

} // namespace

BENCHMARK(BM_VendaRapida50Linhas)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_MAIN();
