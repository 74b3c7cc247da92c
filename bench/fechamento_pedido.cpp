// The close-out of a tab of 50 lines paid with three payment forms (a 10 %
// discount, a card and cash with change), receipt queued for the print
// server, without the NFC-e and the loyalty server: the payment form reads
// the tab (lines and totals) and the confirmation writes the order, its
// lines and payments and deletes the lines, in one commit. On an embedded
// database made from the schema; the lines are written before each round,
// untimed. Target: under 150 ms.
#include <benchmark/benchmark.h>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/receb/uRecebimento.h"
#include "pos/core/udm.h"

namespace {

// The number of lines per tab, which is also the number of products. The final check's literal 50
// must match it.
constexpr int Linhas = 50;

void Povoa(TempDatabase& db) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    // The fixed rows are inserted one statement at a time in the same transaction as the products.
    for (const char* sql : {
             "insert into configuracao (codigo, servico, cobrarservico, couvert, vcouvert, mei) "
             "values (1, 10, 'S', 'S', 5, 'S')",
             "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
             "values (1, current_date, current_time, 1, 'A', 0)",
             "insert into grupos (codigo, nome) values (1, 'GERAL')",
             "insert into garcon (codigo, nome, comissao) values (1, 'JOAO', 10)",
             "insert into formapagto (codigo, descricao, tipo, desconto) values (1, 'DINHEIRO', 0, 0)",
             "insert into formapagto (codigo, descricao, tipo, desconto) values (2, 'CARTAO', 0, 0)",
             "insert into formapagto (codigo, descricao, tipo, desconto) values (3, 'DESCONTO', 1, 10)",
         }) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    q.SetSQL("insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
             "values (:codigo, :codigo, :nome, :nome, :venda, 1, 'S')");
    // Products 1..50 cost 2.5 + p, so product 1 costs 3.5 and product 50 costs 52.5. barras and
    // cupom reuse the codigo and nome parameters.
    for (int p = 1; p <= Linhas; ++p) {
        q.ParamByName("codigo").SetInteger(p);
        q.ParamByName("nome").SetString("PRODUTO " + std::to_string(p));
        q.ParamByName("venda").SetDouble(2.5 + p);
        q.ExecSQL();
    }
    t.Commit();
}

// Writes a tab's 50 lines on the connection passed in, committed together. Quantities cycle
// through 1, 2, 3 with 1 + l % 3.
void AbreComanda(TDbConnection& conexao, int cliente) {
    TDbTransaction t(conexao);
    TDbQuery q(conexao, &t);
    q.SetSQL("insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs) "
             "values (:cliente, 1, :produto, :quantidade, 1, 4, '')");
    for (int l = 0; l < Linhas; ++l) {
        q.ParamByName("cliente").SetInteger(cliente);
        q.ParamByName("produto").SetInteger(1 + l);
        q.ParamByName("quantidade").SetInteger(1 + l % 3);
        q.ExecSQL();
    }
    t.Commit();
}

// Builds a payment form by value, with the fields IncluiPagamento takes.
TFormaPagto Forma(int codigo, const char* descricao, int tipo, double desconto) {
    TFormaPagto f;
    f.codigo = codigo;
    f.descricao = descricao;
    f.tipo = tipo;
    f.desconto = desconto;
    return f;
}

void BM_FechamentoPedido(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    Povoa(ambiente.Banco());
    // The route setting sets CAIXA=Servidor, so the receipt goes to the print server's queue.
    ambiente.EscreveRota("[IMPRESSAO]\r\nCAIXA=Servidor\r\n");
    // The dialogs recorded during the run must stay empty for the run to count as successful.
    const ScriptedDialogs& mostrados = ambiente.Dialogos();

    TDM dm(ambiente.Pasta());
    // This second connection, separate from the data module, seeds each tab and runs the final
    // check.
    auto outra = ambiente.Banco().Connect();
    TRecebimentoPrincipal principal;
    // Stubs for the main form: the receipt answer is always "S", DefineRecibo does nothing, and
    // the user is 1.
    principal.vrecibo = [] { return std::string("S"); };
    principal.DefineRecibo = [](const std::string&) {};
    principal.vusucod = [] { return 1; };
    // The client number rises by one each round, so each tab is distinct. Its final value is the
    // number of orders expected.
    int cliente = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Writing the tab's lines is left out of the timing.
        AbreComanda(*outra, ++cliente);
        state.ResumeTiming();
        TfRecebimento r(cliente, principal);
        r.EsperaFinal = std::chrono::milliseconds(0);
        // If the form cannot read the tab, the benchmark is skipped and the loop stops.
        if (!r.FormShow()) {
            state.SkipWithError("comanda não lida");
            break;
        }
        const TFormaPagto desconto = Forma(3, "DESCONTO", 1, 10);
        // The discount is the form's limit rounded to 2 places, then 100 goes on the card. Cash is
        // what remains plus 20, leaving 20 in change.
        r.IncluiPagamento(desconto, r.LimiteDesconto(desconto).Round(2), true);
        r.IncluiPagamento(Forma(2, "CARTAO", 0, 0), Currency(100), true);
        r.IncluiPagamento(Forma(1, "DINHEIRO", 0, 0), r.vResto + Currency(20), false);
        r.btnConfirmarClick();
    }
    // Counts orders with exactly 50 lines and 3 payments. This must equal the number of rounds,
    // and no dialog may have been shown.
    TDbQuery pedidos(*outra);
    pedidos.SetSQL("select count(*) from pedido p where (select count(*) from itenspedido i "
                   "where i.pedido = p.codigo) = 50 and (select count(*) from pagcaixa c "
                   "where c.pedido = p.codigo) = 3");
    pedidos.Open();
    if (!mostrados.Shown().empty() || pedidos.Fields(0).AsInteger() != cliente)
        state.SkipWithError("fechamento não gravou o pedido");
}

} // namespace

// 40 fixed rounds, each closing a new tab.
BENCHMARK(BM_FechamentoPedido)->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK_MAIN();
