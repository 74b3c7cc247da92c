// The quick sale end to end: 50 lines added by touching product tiles (a
// product already in the list is asked about and answered "No", so every
// touch makes a line) and sent to the tab as open lines, committed. On an
// embedded database made from the schema and the demo rows. Target: under
// 100 ms for the whole round.
//
// And what settling a lost answer costs a commit: the booking of one line on
// a tab left empty before it (F12 with one line: the register checked, the
// line stored and committed), in turn with the unit's identity asked before
// the commit (as the program runs) and without it (the connection's setting
// off), on the demo database as a terminal's (forced writes, as Firebird
// makes a database), embedded (argument 0) and through the server on
// 127.0.0.1 (argument 1: a terminal on the network pays a round trip more).
// Target: the difference under 5 % of the booking without it.
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AmbienteBench.h"
#include "pos/core/udm.h"
#include "pos/vendas/uVendaRapida.h"

namespace {

constexpr int Linhas = 50;

double Mediana(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The quick sale on the demo database with its register open, on tab 0,
// every product shown.
struct TVendaNaDemo {
    AmbienteBench ambiente;
    std::unique_ptr<TDM> dm;
    TVendaRapidaPrincipal principal;
    std::unique_ptr<TfVendaRapida> venda;
    std::vector<int> tiles;  // products without complements

    explicit TVendaNaDemo(TempDatabase::TMode modo = TempDatabase::TMode::Embedded)
        : ambiente(AmbienteBench::TJanelas::Offscreen, modo) {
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
    void Executa(const std::string& sql) {
        dm->qaux.SetSQL(sql);
        dm->qaux.ExecSQL();
        dm->transacao.CommitRetaining();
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

// One line booked at a time, in turn with the unit's identity recorded and
// without it, each booking timed alone: the two medians and their ratio,
// taken pair by pair so that a machine whose speed drifts slows both alike.
void BM_LancaUmaLinha(benchmark::State& state) {
    const bool servidor = state.range(0) == 1;
    if (servidor && !TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050");
        return;
    }
    TVendaNaDemo demo(servidor ? TempDatabase::TMode::Server : TempDatabase::TMode::Embedded);
    std::vector<double> tempos[2];
    for (auto _ : state) {
        for (bool comIdentidade : {false, true}) {
            demo.dm->Banco.Params.SettlesLostCommits = false;
            demo.Executa("delete from pedidotemp");  // a tab of one line each time
            demo.dm->Banco.Params.SettlesLostCommits = comIdentidade;
            demo.venda->gridProdutosClick(demo.tiles.front());
            const auto inicio = std::chrono::steady_clock::now();
            demo.venda->btnProcessarClick();
            tempos[comIdentidade].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count());
        }
    }
    const double sem = Mediana(tempos[0]), com = Mediana(tempos[1]);
    state.counters["sem_identidade_us"] = sem;
    state.counters["com_identidade_us"] = com;
    state.counters["custo_pct"] = 100.0 * (com - sem) / sem;
    static std::string erro;
    erro = "a linha não foi enviada";
    for (const auto& d : demo.ambiente.Dialogos().Shown()) erro += ": " + d.text;
    if (!demo.venda->tabItens.IsEmpty()) state.SkipWithError(erro.c_str());
}

} // namespace

BENCHMARK(BM_VendaRapida50Linhas)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LancaUmaLinha)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3);
BENCHMARK_MAIN();
