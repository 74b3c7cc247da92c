// The back office's period reports, purchase suggestion and dashboard from
// an embedded database with a month of 3,000 closed orders (9,000 lines,
// 300 losses, 300 cancellations), 5,000 products and an open register of
// 300 orders:
// - each period screen searched over the month and its list to PDF
//   (losses, cancellations, best sellers, waiters' commission, and the
//   sales and profit report). Target: under 500 ms each.
// - the purchase suggestion searched over the 5,000 products, grid shown.
//   Target: under 200 ms.
// - one refresh of the dashboard on the open register. Target: under 100 ms.
// Counters: rows listed, PDF pages.
#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QDateEdit>

#include <benchmark/benchmark.h>

#include <memory>

#include "backoffice/dashboard/uDashBoard.h"
#include "backoffice/relatorios/uconsCancelamentos.h"
#include "backoffice/relatorios/uconsComGarcon.h"
#include "backoffice/relatorios/uconsCompras.h"
#include "backoffice/relatorios/uconsMaisVendidos.h"
#include "backoffice/relatorios/uconsPerdas.h"
#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/report/Report.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"

namespace {

// The month's orders have kLinhas lines each, 3,000 × 3 = 9,000 lines; kPedidosCaixa more orders
// go to the open register.
constexpr int kProdutos = 5000, kPedidosMes = 3000, kLinhas = 3, kPedidosCaixa = 300;

class Ambiente {
public:
    // Filled first, then the route is written and TDM opened on the folder, with Tdmrel built last
    // over that TDM.
    Ambiente() {
        Preenche();
        ambiente_.EscreveRota();
        dm_ = std::make_unique<TDM>(ambiente_.Pasta());
        rel_ = std::make_unique<Tdmrel>(*dm_);
    }
    TDM& DM() { return *dm_; }
    Tdmrel& Rel() { return *rel_; }

private:
    static void Executa(TDbQuery& q, const std::string& sql) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // Orders of register `caixa`, numbered from `primeiro`, spread over May.
    static void Pedidos(TDbConnection& c, TDbTransaction& t, int caixa, int primeiro, int quantos) {
        // The three statements are set once, and only their parameters change per order, all
        // inside the caller's transaction t.
        TDbQuery ped(c, &t), item(c, &t), pag(c, &t);
        ped.SetSQL("insert into pedido values (:c, :d, '20:00:00', :c, :t, 0, 0, :t, :t, 0, :cx, 0, 0, 1)");
        item.SetSQL("insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) "
                    "values (0, :d, '20:00:00', :p, 10, :q, :g, :c)");
        pag.SetSQL("insert into pagcaixa values (:f, :t, :cx, :c, 1)");
        for (int o = primeiro; o < primeiro + quantos; ++o) {
            // Day 1 + o % 31 walks the month: order 1 falls on May 2, order 30 on May 31 and order
            // 31 on May 1.
            const TDateTime dia = EncodeDate(2024, 5, 1 + o % 31);
            for (int l = 0; l < kLinhas; ++l) {
                item.ParamByName("d").SetDate(dia);
                // Only products 1 to 400 are ever sold; for order 1 the three lines take products
                // 8, 21 and 34.
                item.ParamByName("p") = 1 + (o * 7 + l * 13) % 400;
                // Quantities 1, 2 and 3 at unit price 10 make the order total 60, the value
                // written to the order and to its payment.
                item.ParamByName("q") = 1 + l;
                item.ParamByName("g") = 1 + o % 10;
                item.ParamByName("c") = o;
                item.ExecSQL();
            }
            ped.ParamByName("c") = o;
            ped.ParamByName("d").SetDate(dia);
            ped.ParamByName("t") = Currency(60);
            ped.ParamByName("cx") = caixa;
            ped.ExecSQL();
            pag.ParamByName("f") = 1 + o % 2;
            pag.ParamByName("t") = Currency(60);
            pag.ParamByName("cx") = caixa;
            pag.ParamByName("c") = o;
            pag.ExecSQL();
        }
    }
    void Preenche() {
        auto c = ambiente_.Banco().Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        Executa(q, "insert into configuracao (codigo, empresa, cnpj) values (1, 'Bar Bench', '12.345.678/0001-90')");
        Executa(q, "insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Executa(q, "insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0)");
        Executa(q, "insert into clientes (codigo, nome, tipo) values (1, 'CONSUMIDOR', 1)");
        for (int g = 1; g <= 10; ++g) Executa(q, "insert into garcon (codigo, nome, comissao) values (" +
                                                     std::to_string(g) + ", 'Garçom " + std::to_string(g) + "', 10)");
        for (int f = 1; f <= 50; ++f)
            Executa(q, "insert into fornecedores (codigo, nome) values (" + std::to_string(f) + ", 'Fornecedor " +
                           std::to_string(f) + "')");
        // Products spread over the 50 suppliers; stock p % 25 runs from 0 to 24 against minimum 5,
        // ideal 10 and maximum 20, so one product in five has stock below 5.
        q.SetSQL("insert into produtos (codigo, nome, cupom, venda, custo, fornecedor, estoque, minimo, ideal, "
                 "maximo) values (:c, :n, :n, 10, 4, :f, :e, 5, 10, 20)");
        for (int p = 1; p <= kProdutos; ++p) {
            q.ParamByName("c") = p;
            q.ParamByName("n") = "PROD " + std::to_string(p);
            q.ParamByName("f") = 1 + p % 50;
            q.ParamByName("e") = p % 25;
            q.ExecSQL();
        }
        Executa(q, "insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-05-01', '18:00:00', "
                   "'A')");
        // Orders 1 to kPedidosMes go to register 1, still open at this point.
        Pedidos(*c, t, 1, 1, kPedidosMes);
        TDbQuery perda(*c, &t), canc(*c, &t);
        perda.SetSQL("insert into perdas (codigo, data, hora, cliente, garcon, produto, punitario, quantidade, ptotal, "
                     "caixa) values (:c, :d, '23:00:00', 1, :g, :p, 10, 1, 10, 1)");
        canc.SetSQL("insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, "
                    "ptotal, datacanc, horacanc, responsavel, caixa) values (:c, :d, '20:00:00', 1, :g, :p, 1, 10, 10, "
                    ":d, '20:05:00', 'gerente', :cx)");
        // 300 losses and 300 cancellations with code i, dated by the same 1 + i % 31 day rule as
        // the orders.
        for (int i = 1; i <= 300; ++i) {
            const TDateTime dia = EncodeDate(2024, 5, 1 + i % 31);
            // The parameters the two statements share are set on both in one pass; only the
            // cancellation's register is set apart.
            for (TDbQuery* x : {&perda, &canc}) {
                x->ParamByName("c") = i;
                x->ParamByName("d").SetDate(dia);
                x->ParamByName("g") = 1 + i % 10;
                x->ParamByName("p") = 1 + i % 400;
            }
            perda.ExecSQL();
            // Cancellations 1 to 280 belong to register 1 and the last 20 to register 2.
            canc.ParamByName("cx") = i <= 280 ? 1 : 2;
            canc.ExecSQL();
        }
        // Register 1 is closed before register 2 opens, leaving 2 as the only open register.
        Executa(q, "update caixa set sit = 'F' where codigo = 1");
        Executa(q, "insert into caixa (codigo, dataabertura, horaabertura, sit) values (2, '2024-06-01', '18:00:00', "
                   "'A')");
        // Orders kPedidosMes + 1 to kPedidosMes + kPedidosCaixa, continuing the codes after the
        // month's orders.
        Pedidos(*c, t, 2, kPedidosMes + 1, kPedidosCaixa);
        // Sixty open-tab lines on register 2: tabs 100 to 119, waiters 1 to 10, products 1 to 60,
        // quantity 2 each.
        q.SetSQL("insert into pedidotemp (cliente, garcon, produto, quantidade, caixa) values (:c, :g, :p, 2, 2)");
        for (int i = 0; i < 60; ++i) {
            q.ParamByName("c") = 100 + i % 20;
            q.ParamByName("g") = 1 + i % 10;
            q.ParamByName("p") = 1 + i;
            q.ExecSQL();
        }
        t.Commit();
    }

    // Declared before dm_ and rel_, so it is built before the constructor body runs and is
    // destroyed after them.
    AmbienteBench ambiente_{AmbienteBench::TJanelas::Offscreen};
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Tdmrel> rel_;
};

// Built on first use and shared by every benchmark here, so the database is filled once per run,
// before any timed loop.
Ambiente& Env() {
    static Ambiente ambiente;
    return ambiente;
}

// Searches May and prints the screen's list into a PDF in memory each round.
template <class Tela>
void MedeTela(benchmark::State& state, bool lucratividade = false) {
    // One screen per benchmark, built before the loop, with the period set once to the whole of
    // May.
    Tela tela(Env().DM(), Env().Rel());
    tela.edataini->setDate(QDate(2024, 5, 1));
    tela.edatafim->setDate(QDate(2024, 5, 31));
    QByteArray pdf;
    int paginas = 0;
    // The screen's preview hook is replaced, so printing writes the report as a PDF into pdf,
    // whose last contents give the size counter.
    tela.Visualiza = [&](TReport& r) {
        pdf.clear();
        QBuffer b(&pdf);
        b.open(QIODevice::WriteOnly);
        r.SalvarPDF(b);
        paginas = pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type/Page");
    };
    int linhas = 0;
    for (auto _ : state) {
        // Each round searches again and then prints; the row count is read from the grid right
        // after the search.
        tela.btnLocalizarClick();
        linhas = tela.grid->Modelo().rowCount();
        // TfconsMaisVendidos prints through its listing or its profit report, picked by
        // lucratividade; if constexpr keeps those calls out of the other screens' instantiations.
        if constexpr (std::is_same_v<Tela, TfconsMaisVendidos>) {
            if (lucratividade)
                tela.LucratividadeClick();
            else
                tela.ListagemClick();
        } else {
            tela.btnImprimirClick();
        }
    }
    state.counters["linhas"] = linhas;
    state.counters["bytes_pdf"] = static_cast<double>(pdf.size());
}

void BM_PerdasDoMesEmPdf(benchmark::State& s) { MedeTela<TfconsPerdas>(s); }
void BM_CancelamentosDoMesEmPdf(benchmark::State& s) { MedeTela<TfconsCancelamentos>(s); }
// Best sellers and the profit report share one screen type and differ only by the flag.
void BM_MaisVendidosDoMesEmPdf(benchmark::State& s) { MedeTela<TfconsMaisVendidos>(s); }
void BM_LucratividadeDoMesEmPdf(benchmark::State& s) { MedeTela<TfconsMaisVendidos>(s, true); }
void BM_ComissaoDoMesEmPdf(benchmark::State& s) { MedeTela<TfconsComGarcon>(s); }
BENCHMARK(BM_PerdasDoMesEmPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelamentosDoMesEmPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaisVendidosDoMesEmPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LucratividadeDoMesEmPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComissaoDoMesEmPdf)->Unit(benchmark::kMillisecond);

void BM_SugestaoDeCompras5000Produtos(benchmark::State& state) {
    TfconsCompras tela(Env().DM(), Env().Rel());
    // Button 3 of the option group is checked once before the loop; the rounds only search and
    // produce no PDF.
    tela.rgOpcao->button(3)->setChecked(true);
    for (auto _ : state) tela.btnLocalizarClick();
    state.counters["linhas"] = tela.grid->Modelo().rowCount();
}
BENCHMARK(BM_SugestaoDeCompras5000Produtos)->Unit(benchmark::kMillisecond);

void BM_DashBoard300Pedidos(benchmark::State& state) {
    // The callback returns 2, the register Preenche leaves open.
    TfDashBoard d(Env().DM(), [] { return 2; });
    for (auto _ : state) d.AtualizaGraficos();
    // Taken from the dashboard's waiter list after the last refresh.
    state.counters["garcons"] = static_cast<double>(d.Garcons().size());
}
BENCHMARK(BM_DashBoard300Pedidos)->Unit(benchmark::kMillisecond);

} // namespace


BENCHMARK_MAIN();
