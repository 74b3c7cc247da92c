// One refresh of the orders map (the timer tick: what changed read from the
// change log, the tabs it names, their tiles, the current tab's lines) with
// 300 and 1,000 open tabs of 20 lines each (up to 20,000 open lines), every
// tab a registered client (even codes) and a pre-closing request on every
// tenth. On a database made from the schema. Timed with the layout and
// painting of the tiles on the offscreen platform, three ways: a line of one
// tab changed by another terminal before every tick, a tab opened in the
// middle of the grid before every other tick and closed before the next
// (tiles shift), and nothing changed. Targets at 1,000 tabs: nothing changed
// 5 ms, one changed line 15 ms, a new tab 30 ms.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/mapa/uMapaPedidos.h"
#include "pos/core/udm.h"

namespace {

constexpr int LinhasPorComanda = 20;

void Povoa(TempDatabase& db, int comandas) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    for (const char* sql : {
             "insert into configuracao (codigo, servico, cobrarservico, couvert, vcouvert) "
             "values (1, 10, 'S', 'S', 5)",
             "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
             "values (1, current_date, current_time, 1, 'A', 0)",
             "insert into grupos (codigo, nome) values (1, 'GERAL')",
         }) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    q.SetSQL("insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
             "values (:codigo, :codigo, :nome, :nome, :venda, 1, 'S')");
    for (int p = 1; p <= 50; ++p) {
        q.ParamByName("codigo").SetInteger(p);
        q.ParamByName("nome").SetString("PRODUTO " + std::to_string(p));
        q.ParamByName("venda").SetDouble(2.5 + p);
        q.ExecSQL();
    }
    q.SetSQL("insert into clientes (codigo, nome, tipo) values (:codigo, :nome, 1)");
    for (int k = 1; k <= comandas; ++k) {
        q.ParamByName("codigo").SetInteger(2 * k);
        q.ParamByName("nome").SetString("CLIENTE " + std::to_string(k));
        q.ExecSQL();
    }
    q.SetSQL("insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs) "
             "values (:cliente, 0, :produto, :quantidade, :mesa, :pessoas, '')");
    for (int k = 1; k <= comandas; ++k)
        for (int l = 0; l < LinhasPorComanda; ++l) {
            q.ParamByName("cliente").SetInteger(2 * k);
            q.ParamByName("produto").SetInteger(1 + (k + l) % 50);
            q.ParamByName("quantidade").SetInteger(1 + l % 3);
            q.ParamByName("mesa").SetInteger(k % 40);
            q.ParamByName("pessoas").SetInteger(1 + k % 6);
            q.ExecSQL();
        }
    q.SetSQL("insert into prefechamento (cliente, garcon) values (:cliente, 0)");
    for (int k = 10; k <= comandas; k += 10) {
        q.ParamByName("cliente").SetInteger(2 * k);
        q.ExecSQL();
    }
    t.Commit();
}

enum class TMudanca { Nenhuma, Linha, NovaComanda };

// The change another terminal makes before a tick (not timed).
void Muda(TDbConnection& conexao, TMudanca mudanca, int vez, int comandas) {
    TDbTransaction t(conexao);
    TDbQuery q(conexao, &t);
    auto executa = [&q](const char* sql, int cliente) {
        q.SetSQL(sql);
        q.ParamByName("cliente").SetInteger(cliente);
        q.ExecSQL();
    };
    if (mudanca == TMudanca::Linha) {
        // One line of one tab.
        q.SetSQL("update pedidotemp set quantidade = quantidade + 1 where codigo = "
                 "(select min(codigo) from pedidotemp where cliente = :cliente)");
        q.ParamByName("cliente").SetInteger(2 * (1 + vez % comandas));
        q.ExecSQL();
    } else if (vez % 2 == 0) {
        // One more tab opens in the middle of the grid, then closes at the
        // next tick: the tiles after it shift.
        executa("insert into pedidotemp (cliente, produto, quantidade) values (:cliente, 1, 1)", comandas + 1);
    } else {
        executa("update pedidotemp set cancelamento = 'N' where cliente = :cliente", comandas + 1);
        executa("delete from pedidotemp where cliente = :cliente", comandas + 1);
    }
    t.Commit();
}

// Runs the ticks of the map over the populated database.
void Mede(benchmark::State& state, TMudanca mudanca) {
    const int comandas = static_cast<int>(state.range(0));
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    Povoa(ambiente.Banco(), comandas);
    ambiente.EscreveRota();

    TDM dm(ambiente.Pasta());
    auto outro = ambiente.Banco().Connect();
    TfMapaPedidos mapa(TMapaPedidosPrincipal{});
    mapa.resize(1280, 800);
    mapa.show();  // runs FormShow
    QApplication::processEvents();
    int vez = 0;
    for (auto _ : state) {
        if (mudanca != TMudanca::Nenhuma) {
            state.PauseTiming();
            Muda(*outro, mudanca, vez++, comandas);
            state.ResumeTiming();
        }
        mapa.treloadTimer();
        QApplication::processEvents();  // the tiles laid out and painted
    }
    state.counters["tiles"] = mapa.gridMapa->Quantidade();
    if (mapa.gridMapa->Quantidade() < comandas) state.SkipWithError("o mapa não mostrou todas as comandas");
}

void BM_MapaPedidosLinhaMudou(benchmark::State& state) { Mede(state, TMudanca::Linha); }
void BM_MapaPedidosComandaNova(benchmark::State& state) { Mede(state, TMudanca::NovaComanda); }
void BM_MapaPedidosSemMudanca(benchmark::State& state) { Mede(state, TMudanca::Nenhuma); }

BENCHMARK(BM_MapaPedidosLinhaMudou)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapaPedidosComandaNova)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapaPedidosSemMudanca)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
