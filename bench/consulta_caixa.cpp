// Moving between two registers in the cash-register consultation: the
// register's summaries (waiters, service, couvert, orders with their NFC-e
// count, the current order's lines, losses, cancellations) read again and
// their grids shown, laid out and painted. One register holds 2,000 orders
// of 5 lines each from 8 waiters, a tenth of them with an NFC-e; the other is
// small; the move into the large one is timed. Embedded database made from
// the schema, offscreen platform. Target: under 300 ms.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/caixa/urel_caixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"

namespace {

constexpr int Pedidos = 2000;
constexpr int LinhasPorPedido = 5;

void Executa(TDbQuery& q, const char* sql) {
    q.SetSQL(sql);
    q.ExecSQL();
}

void Povoa(TempDatabase& db) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    for (const char* sql : {
             "insert into configuracao (codigo, servico, cobrarservico, couvert, vcouvert) values (1, 10, 'S', 'S', 5)",
             // Yesterday's register, open while its money is booked.
             "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
             "values (1, current_date - 1, '08:00:00', 1, 'A', 0)",
         })
        Executa(q, sql);
    q.SetSQL("insert into garcon (codigo, nome, comissao) values (:codigo, :nome, 10)");
    for (int g = 1; g <= 8; ++g) {
        q.ParamByName("codigo").SetInteger(g);
        q.ParamByName("nome").SetString("GARCON " + std::to_string(g));
        q.ExecSQL();
    }
    q.SetSQL("insert into produtos (codigo, barras, nome, cupom, venda) values (:codigo, :codigo, :nome, :nome, 10)");
    for (int p = 1; p <= 50; ++p) {
        q.ParamByName("codigo").SetInteger(p);
        q.ParamByName("nome").SetString("PRODUTO " + std::to_string(p));
        q.ExecSQL();
    }
    TDbQuery pedido(*c, &t), item(*c, &t), nfce(*c, &t);
    pedido.SetSQL("insert into pedido values (:codigo, current_date, '20:00:00', :cliente, 50, 0, 0, 60, 60, 0, "
                  ":caixa, 5, 5, 1)");
    item.SetSQL("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido) "
                "values (0, :produto, 10, 1, 10, :garcon, :pedido)");
    nfce.SetSQL("insert into nfce (codigo, pedido) values (:codigo, :pedido)");
    for (int p = 1; p <= Pedidos + 5; ++p) {
        if (p == Pedidos + 1) {  // yesterday's register closed, today's opened
            Executa(q, "update caixa set sit = 'F' where codigo = 1");
            Executa(q, "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
                       "values (2, current_date, '08:00:00', 1, 'A', 0)");
        }
        pedido.ParamByName("codigo").SetInteger(p);
        pedido.ParamByName("cliente").SetInteger(p % 300);
        pedido.ParamByName("caixa").SetInteger(p <= Pedidos ? 1 : 2);
        pedido.ExecSQL();
        for (int l = 0; l < LinhasPorPedido; ++l) {
            item.ParamByName("produto").SetInteger(1 + (p + l) % 50);
            item.ParamByName("garcon").SetInteger(1 + (p + l) % 8);
            item.ParamByName("pedido").SetInteger(p);
            item.ExecSQL();
        }
        if (p % 10 == 0) {
            nfce.ParamByName("codigo").SetInteger(p);
            nfce.ParamByName("pedido").SetInteger(p);
            nfce.ExecSQL();
        }
    }
    t.Commit();
}

void BM_ConsultaCaixaMudaDeCaixa(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    Povoa(ambiente.Banco());
    ambiente.EscreveRota();

    TDM dm(ambiente.Pasta());
    Tdmrel rel(dm);
    Tfrel_caixa form(dm, rel);
    form.resize(1366, 740);
    form.show();  // the registers of the last week, the first one current
    QApplication::processEvents();
    // Timed: from the small register to the large one.
    for (auto _ : state) {
        state.PauseTiming();
        form.gridCaixas->SelecionaLinha(1);
        QApplication::processEvents();
        state.ResumeTiming();
        form.gridCaixas->SelecionaLinha(0);
        QApplication::processEvents();
    }
    if (form.gridCaixas->Modelo().rowCount() != 2) state.SkipWithError("os dois caixas não foram listados");
    form.gridCaixas->SelecionaLinha(0);
    state.counters["pedidos"] = form.gridPedidos->Modelo().rowCount();
    if (form.gridPedidos->Modelo().rowCount() != Pedidos) state.SkipWithError("o caixa grande não mostrou os pedidos");
    form.close();
}

BENCHMARK(BM_ConsultaCaixaMudaDeCaixa)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
