// The quick sale end to end: 50 lines added by touching product tiles (a
// product already in the list is asked about and answered "No", so every
// touch makes a line) and sent to the tab as open lines, committed. On an
// embedded database made from the schema and the demo rows. Target: under
// 100 ms for the whole round.
//
// And what the identity of a unit of work costs a commit: the booking of one
// line (F12 with one line: the register checked, the line stored and
// committed) with the identity recorded before the commit (argument 1, as
// the program runs) and without it (argument 0, the table setting empty).
// Target: the difference under 5 % of the booking without it.
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/AmbienteBench.h"
#include "pos/core/udm.h"
#include "pos/vendas/uVendaRapida.h"

namespace {

constexpr int Linhas = 50;

// The quick sale on the demo database with its register open, on tab 0,
// every product shown.
struct TVendaNaDemo {
    AmbienteBench ambiente{AmbienteBench::TJanelas::Offscreen};
    std::unique_ptr<TDM> dm;
    TVendaRapidaPrincipal principal;
    std::unique_ptr<TfVendaRapida> venda;
    std::vector<int> tiles;  // products without complements

    TVendaNaDemo() {
        ambiente.CarregaDemo();
        ambiente.EscreveRota();
        dm = std::make_unique<TDM>(ambiente.Pasta());
        // The quick sale books only into an open register.
        dm->qaux.SetSQL("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
                        "values (1, current_date, current_time, 1, 'A', 0)");
        dm->qaux.ExecSQL();
        dm->transacao.CommitRetaining();
        principal.vtipovenda = [] { return 2; };
        principal.btnMapaPedidosClick = [] {};
        venda = std::make_unique<TfVendaRapida>(principal);
        venda->FormShow();
        venda->gridGruposClick(0);
        for (int i = 1; i <= venda->qProdGrid.RecordCount(); ++i) {
            venda->qProdGrid.SetRecNo(i);
            if (venda->qProdGrid.FieldByName("CP").AsInteger() < 1) tiles.push_back(i - 1);
        }
        venda->edtCodCli->setText("0");  // CONSUMIDOR: the demo has no client 10
    }
    int Conta(const std::string& sql) {
        dm->qaux.Close();
        dm->qaux.SetSQL(sql);
        dm->qaux.Open();
        const int n = dm->qaux.Fields(0).AsInteger();
        dm->qaux.Close();
        return n;
    }
};

void BM_VendaRapida50Linhas(benchmark::State& state) {
    TVendaNaDemo demo;
    ScriptedDialogs& respostas = demo.ambiente.Dialogos();
    TDM& dm = *demo.dm;
    TfVendaRapida& venda = *demo.venda;
    const std::vector<int>& tiles = demo.tiles;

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
    state.counters["linhas_gravadas"] = demo.Conta("select count(*) from pedidotemp");
    if (!venda.tabItens.IsEmpty()) state.SkipWithError("as linhas não foram enviadas");
}

void BM_LancaUmaLinha(benchmark::State& state) {
    TVendaNaDemo demo;
    if (state.range(0) == 0) demo.dm->Banco.Params.UnitsTable.clear();
    for (auto _ : state) {
        state.PauseTiming();
        demo.venda->gridProdutosClick(demo.tiles.front());
        state.ResumeTiming();
        demo.venda->btnProcessarClick();
    }
    state.counters["identidades"] = demo.Conta("select count(*) from unidade_gravada");
    static std::string erro;
    erro = "a linha não foi enviada";
    for (const auto& d : demo.ambiente.Dialogos().Shown()) erro += ": " + d.text;
    if (!demo.venda->tabItens.IsEmpty()) state.SkipWithError(erro.c_str());
}

} // namespace

BENCHMARK(BM_VendaRapida50Linhas)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LancaUmaLinha)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);
BENCHMARK_MAIN();
