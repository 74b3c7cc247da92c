// The closing report of a large register: 500 products sold, 30 waiters and
// 10 payment forms (with their users), read from an embedded database, laid
// out and written to its file. Target: under 200 ms.
#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/core/udm.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Sizes of the register: 500 products, 30 waiters, 10 payment forms and 200 orders, which are used
// as divisors in the loops below.
constexpr int Produtos = 500;
constexpr int Garcons = 30;
constexpr int Formas = 10;
constexpr int Pedidos = 200;

// Sets the SQL on the shared query and runs it at once.
void Executa(TDbQuery& q, const std::string& sql) {
    q.SetSQL(sql);
    q.ExecSQL();
}

// One register with every section filled.
void PreencheCaixa(TempDatabase& db) {
    // Every insert below runs in one transaction, committed after the register is closed.
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    Executa(q, "insert into configuracao (codigo, servico) values (1, 10)");
    Executa(q, "insert into impressoras (codigo, nome, caixa, colunas, linhas, guilhotina) values (1, 'C', 'S', 48, 3, 'S')");
    // Open while its money is booked (the database refuses bookings into a
    // closed register), closed at the end.
    Executa(q, "insert into caixa (codigo, dataabertura, horaabertura, sit, suprimento) "
               "values (1, '2024-03-01', '08:00:00', 'A', 100)");
    // Five users are created. The payment rows below cycle through them with i % 5 + 1.
    for (int u = 1; u <= 5; ++u)
        Executa(q, "insert into usuarios (codigo, login, senha) values (" + std::to_string(u) + ", 'USUARIO" +
                       std::to_string(u) + "', 'x')");
    q.SetSQL("insert into produtos (codigo, nome, venda) values (:c, :n, 10)");
    for (int p = 1; p <= Produtos; ++p) {
        q.ParamByName("c").SetInteger(p);
        q.ParamByName("n").SetString("Produto número " + std::to_string(p));
        q.ExecSQL();
    }
    q.SetSQL("insert into garcon (codigo, nome, comissao) values (:c, :n, 10)");
    for (int g = 1; g <= Garcons; ++g) {
        q.ParamByName("c").SetInteger(g);
        q.ParamByName("n").SetString("Garçom " + std::to_string(g));
        q.ExecSQL();
    }
    q.SetSQL("insert into formapagto (codigo, descricao, tipo) values (:c, :n, :t)");
    for (int f = 1; f <= Formas; ++f) {
        q.ParamByName("c").SetInteger(f);
        // Form 1 is named DINHEIRO and forms 2 to 10 are numbered. tipo is 1 for forms 9 and 10,
        // and 0 for forms 1 to 8.
        q.ParamByName("n").SetString(f == 1 ? "DINHEIRO" : "FORMA DE PAGAMENTO " + std::to_string(f));
        q.ParamByName("t").SetInteger(f > 8 ? 1 : 0);
        q.ExecSQL();
    }
    // :c appears twice, so each order's code and cliente both take p.
    q.SetSQL("insert into pedido (codigo, data, cliente, total, desconto, apagar, pago, troco, caixa, servico, couvert, "
             "pessoas) values (:c, '2024-03-01', :c, 100, 1, 111, 120, 9, 1, 10, 1, 2)");
    for (int p = 1; p <= Pedidos; ++p) {
        q.ParamByName("c").SetInteger(p);
        q.ExecSQL();
    }
    q.SetSQL("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido, pgarcon) "
             "values (0, :p, 10, 2, 20, :g, :o, 10)");
    // Writes 1000 lines, cycling products 1..500, waiters 1..30 and orders 1..200. For example, i
    // = 0 gives product 1, waiter 1, order 1, and i = 500 gives product 1, waiter 21 (500 % 30 =
    // 20), order 101.
    for (int i = 0; i < Produtos * 2; ++i) {
        q.ParamByName("p").SetInteger(i % Produtos + 1);
        q.ParamByName("g").SetInteger(i % Garcons + 1);
        q.ParamByName("o").SetInteger(i % Pedidos + 1);
        q.ExecSQL();
    }
    q.SetSQL("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (:f, 11.1, 1, :o, :u)");
    // Writes 2000 payments, with forms, orders and users cycling independently. For example, i = 0
    // gives form 1, order 1, user 1, and i = 11 gives form 2, order 12, user 2.
    for (int i = 0; i < Pedidos * Formas; ++i) {
        q.ParamByName("f").SetInteger(i % Formas + 1);
        q.ParamByName("o").SetInteger(i % Pedidos + 1);
        q.ParamByName("u").SetInteger(i % 5 + 1);
        q.ExecSQL();
    }
    q.SetSQL("insert into perdas (codigo, produto, quantidade, ptotal, caixa) values (:c, :c, 1, 10, 1)");
    // Writes 50 losses, each pointing at the product with its own code.
    for (int p = 1; p <= 50; ++p) {
        q.ParamByName("c").SetInteger(p);
        q.ExecSQL();
    }
    // One entry of type E and one of type S are booked while the register is still open.
    Executa(q, "insert into sangria (codigo, caixa, tipo, valor) values (1, 1, 'E', 50)");
    Executa(q, "insert into sangria (codigo, caixa, tipo, valor) values (2, 1, 'S', 20)");
    // The register is closed only after every booking, as the comment above requires.
    Executa(q, "update caixa set datafechamento = '2024-03-01', horafechamento = '23:00:00', sit = 'F' where codigo = 1");
    t.Commit();
}

void BM_FechamentoCaixa(benchmark::State& state) {
    AmbienteBench ambiente;
    PreencheCaixa(ambiente.Banco());
    ambiente.EscreveRota();

    TDM dm(ambiente.Pasta());
    // If the data module could not connect, every later read would fail, so the benchmark stops
    // here.
    if (dm.ConexaoFalhou()) {
        state.SkipWithError("a conexão falhou");
        return;
    }
    size_t linhas = 0;
    for (auto _ : state) {
        // Only the closing call is timed.
        FechamentoCaixa(1, "");
        state.PauseTiming();
        // Untimed: the report text is rebuilt to count its lines for the counter. The Caixas
        // folder is then removed, so each round starts without the previous round's files.
        linhas = TextoFechamento(LeDadosFechamento(1), false).size();
        std::filesystem::remove_all(ambiente.Pasta() + "Caixas");
        state.ResumeTiming();
    }
    // Reports the line count of the last round.
    state.counters["linhas"] = static_cast<double>(linhas);
}

} // namespace

BENCHMARK(BM_FechamentoCaixa)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
