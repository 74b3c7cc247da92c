// The reports of the sales floor from an embedded database:
// - the 80 mm sale receipt of a 30-line order to PDF (queries included).
//   Target: under 50 ms.
// - the A4 cash report of a large register (2,000 orders, 10,000 lines,
//   200 products) to PDF, the register's summaries already open.
//   Target: under 300 ms.
// Counters: pages and PDF size.
#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/relatorios/urCupom.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"

namespace {

// Order 1 gets 30 lines and every other order kLinhas, so the register holds 30 + 1,999 × 5 =
// 10,025 item lines over kProdutos products.
constexpr int kProdutos = 200, kPedidos = 2000, kLinhas = 5;

// A database with one big register (1) and one order (1) of 30 lines.
class Ambiente {
public:
    // The database is filled before the route is written and TDM opens the folder, so the data
    // module starts on the complete register; Tdmrel is built last, over that TDM.
    Ambiente() {
        Preenche();
        ambiente_.EscreveRota();
        dm_ = std::make_unique<TDM>(ambiente_.Pasta());
        rel_ = std::make_unique<Tdmrel>(*dm_);
    }
    Tdmrel& Rel() { return *rel_; }

private:
    void Executa(TDbQuery& q, const char* sql) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // All inserts share one transaction, committed only at the end, after register 1 has been
    // closed.
    void Preenche() {
        auto c = ambiente_.Banco().Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        Executa(q, "insert into configuracao (codigo, empresa, cnpj, telefone) values (1, 'Bar Bench', "
                   "'12.345.678/0001-90', '(96)3333-4444')");
        Executa(q, "insert into usuarios (codigo, login, senha) values (1, 'caixa', 'x')");
        Executa(q, "insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Executa(q, "insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0)");
        Executa(q, "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
                   "values (1, '2024-03-10', '18:00:00', 1, 'A', 100)");  // closed once its money is in
        q.SetSQL("insert into garcon (codigo, nome, comissao) values (:c, :n, 10)");
        for (int g = 1; g <= 10; ++g) {
            q.ParamByName("c") = g;
            q.ParamByName("n") = "Garçom " + std::to_string(g);
            q.ExecSQL();
        }
        q.SetSQL("insert into produtos (codigo, nome, cupom, venda, custo) values (:c, :n, :n, 10, 4)");
        for (int p = 1; p <= kProdutos; ++p) {
            q.ParamByName("c") = p;
            q.ParamByName("n") = "PROD " + std::to_string(p);
            q.ExecSQL();
        }
        TDbQuery ped(*c, &t), item(*c, &t), pag(*c, &t);
        // Values are positional, so this row follows the pedido table's column order; :c and :t
        // each fill more than one column.
        ped.SetSQL("insert into pedido values (:c, '2024-03-10', '20:00:00', :c, :t, 0, 0, :t, :t, 0, 1, 0, 0, 1)");
        item.SetSQL("insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, ptotal, garcon, "
                    "pedido) values (0, '2024-03-10', '20:00:00', :p, 10, 1, 10, :g, :c)");
        pag.SetSQL("insert into pagcaixa values (:f, :t, 1, :c, 1)");
        for (int o = 1; o <= kPedidos; ++o) {
            const int linhas = o == 1 ? 30 : kLinhas;
            ped.ParamByName("c") = o;
            // Each line costs 10 (unit 10, quantity 1), so order 1 totals 300 and the others 50,
            // matching the payment written below.
            ped.ParamByName("t") = Currency(10 * linhas);
            ped.ExecSQL();
            for (int l = 0; l < linhas; ++l) {
                // Products rotate with the order number: order 1's lines take products 8 to 37,
                // and across all orders every product gets sold.
                item.ParamByName("p") = 1 + (o * 7 + l) % kProdutos;
                item.ParamByName("g") = 1 + o % 10;
                item.ParamByName("c") = o;
                item.ExecSQL();
            }
            pag.ParamByName("f") = 1 + o % 2;
            pag.ParamByName("t") = Currency(10 * linhas);
            pag.ParamByName("c") = o;
            pag.ExecSQL();
        }
        Executa(q, "update caixa set sit = 'F' where codigo = 1");
        t.Commit();
    }

    // Declared before dm_ and rel_, so it exists before the constructor body uses it and outlives
    // both; rel_ is destroyed before dm_.
    AmbienteBench ambiente_{AmbienteBench::TJanelas::Offscreen};
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Tdmrel> rel_;
};

// Built on the first call, inside a benchmark but before its timed loop, and shared by both
// benchmarks, so the database is filled once per run.
Ambiente& Env() {
    static Ambiente ambiente;
    return ambiente;
}

// Writes the report to a PDF in memory every round; the counters come from
// the last one.
void MedePdf(benchmark::State& state, TReport& r) {
    // Kept outside the loop so the size counter reads the last round's PDF.
    QByteArray pdf;
    for (auto _ : state) {
        pdf.clear();
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        r.SalvarPDF(b);
    }
    // Preparar runs once more after the loop, outside the timing, only to count the pages.
    state.counters["paginas"] = static_cast<double>(r.Preparar().Paginas.size());
    state.counters["bytes_pdf"] = static_cast<double>(pdf.size());
}

void BM_Recibo80mm30Linhas(benchmark::State& state) {
    Tdmrel& rel = Env().Rel();
    TfrCupom cupom(rel);
    // Code 1 is the order with 30 lines; the parameter is set before MedePdf, so every round
    // prints that receipt.
    rel.qpedido.ParamByName("codigo") = 1;
    MedePdf(state, cupom.Recibo);
}
BENCHMARK(BM_Recibo80mm30Linhas)->Unit(benchmark::kMillisecond);

void BM_RelatorioCaixaA4Grande(benchmark::State& state) {
    Tdmrel& rel = Env().Rel();
    // The register query is opened once before the timed loop and closed after it, so opening its
    // summaries is not part of the measured time.
    rel.qcaixa.ParamByName("codigo") = 1;
    rel.qcaixa.Open();
    MedePdf(state, rel.relCaixa);
    rel.qcaixa.Close();
}
BENCHMARK(BM_RelatorioCaixaA4Grande)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
