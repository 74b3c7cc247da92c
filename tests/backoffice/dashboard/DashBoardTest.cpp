// The dashboard on a register of 300 orders (seeded at random, the seed
// printed): every chart's figures equal the same sums taken by SQL from the
// tables; an empty register; the refresh timer through show and close; a
// failing refresh that pauses the timer and is told once; the waiters'
// value axis in whole numbers.
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>

#include "backoffice/dashboard/uDashBoard.h"

#include <QLabel>
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "pos/comum/uGradeDados.h"
#include "tests/support/pos/udmFixture.h"

namespace {

constexpr int kCaixa = 1, kCaixaVazio = 2, kPedidos = 300;

// Fixture shared by the whole suite: SetUpTestSuite seeds once, so every test reads the same 300
// orders, and a test that adds rows has to remove them itself (see the cleanup at the end of the
// same-name test).
class DashBoard : public ModuloDados {
protected:
    static void SetUpTestSuite() {
        ModuloDados::SetUpTestSuite();
        // Forms 1 to 3 have tipo 0 and form 4 has tipo 1; the receipts query below keeps only tipo
        // 0, which is how the discount form stays out of the receipts chart.
        Grava("insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Grava("insert into formapagto (codigo, descricao, tipo) values (2, 'CARTÃO', 0)");
        Grava("insert into formapagto (codigo, descricao, tipo) values (3, 'PIX', 0)");
        Grava("insert into formapagto (codigo, descricao, tipo) values (4, 'DESCONTO', 1)");
        for (int g = 1; g <= 5; ++g)
            Grava("insert into garcon (codigo, nome, comissao) values (" + std::to_string(g) + ", 'Garçom " +
                  std::to_string(g) + "', 10)");
        // Waiter 9 gets no item line and only a zero-value open line (client 503), so he must be
        // missing from Garcons().
        Grava("insert into garcon (codigo, nome, comissao) values (9, 'Sem Vendas', 10)");
        // Sale price is (3 + p) plus 0.50, e.g. p = 1 gives 4.50 and p = 12 gives 15.50, the same
        // unit price Preenche writes into the item lines.
        for (int p = 1; p <= 12; ++p)
            Grava("insert into produtos (codigo, nome, cupom, venda, custo) values (" + std::to_string(p) +
                  ", 'Produto " + std::to_string(p) + "', 'PROD" + std::to_string(p) + "', " +
                  std::to_string(3 + p) + ".50, 2)");
        // Register 1 is open and receives every seeded order; register 2 is closed and has none,
        // which the empty-register tests rely on.
        Grava("insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-05-10', '18:00:00', 'A')");
        Grava("insert into caixa (codigo, dataabertura, horaabertura, sit) values (2, '2024-05-09', '18:00:00', 'F')");
        Preenche();
    }

    // 300 closed orders of 1 to 4 lines, each paid by one form, cash with
    // change, about one in four with part of it as a discount; open tabs;
    // cancellations; a waiter's line of value zero.
    static void Preenche() {
        // PDV_SEMENTE repeats a printed seed; without it each run draws a new one from
        // random_device.
        const char* env = std::getenv("PDV_SEMENTE");
        const unsigned semente = env ? std::strtoul(env, nullptr, 10) : std::random_device{}();
        std::printf("semente: %u (PDV_SEMENTE=%u repete)\n", semente, semente);
        std::mt19937 r(semente);
        // Inclusive bounds: n(1, 4) yields 1, 2, 3 or 4.
        auto n = [&r](int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); };
        auto c = db_->Connect();
        // All inserts go through one transaction, committed at the end of Preenche, so the data
        // appears in one piece.
        TDbTransaction t(*c);
        TDbQuery item(*c, &t), pedido(*c, &t), pag(*c, &t);
        item.SetSQL("insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) "
                    "values (0, '2024-05-10', '20:00:00', :p, :u, :q, :g, :ped)");
        // The insert is positional; :c and :t are each bound to two columns, so the order code
        // repeats and the total fills two places.
        pedido.SetSQL("insert into pedido values (:c, '2024-05-10', '21:00:00', :c, :t, 0, :d, :t, :pago, :troco, "
                      "1, 0, 0, 1)");
        pag.SetSQL("insert into pagcaixa values (:f, :v, 1, :ped, 1)");
        for (int ped = 1; ped <= kPedidos; ++ped) {
            Currency total;
            for (int l = n(1, 4); l > 0; --l) {
                const int p = n(1, 12), q = n(1, 3);
                // Currency raw units are ten-thousandths: p = 2 gives 5 * 10000 + 5000 = 55000,
                // i.e. 5.50, matching the product's price.
                const Currency u = Currency::FromRaw((3 + p) * 10000LL + 5000);
                item.ParamByName("p") = p;
                item.ParamByName("u") = u;
                item.ParamByName("q") = q;
                item.ParamByName("g") = n(1, 5);
                item.ParamByName("ped") = ped;
                item.ExecSQL();
                total += u * q;
            }
            Currency troco, desconto;
            const int forma = n(1, 3);
            // Only cash (form 1) gets change, 0 to 20 whole units; the other forms always have
            // zero change.
            if (forma == 1) troco = Currency::FromRaw(n(0, 20) * 10000LL);
            // n(0, 3) == 0 holds one time in four on average.
            if (n(0, 3) == 0) desconto = Currency::FromRaw(n(1, 300) * 100LL);  // 0.01 to 3.00
            pedido.ParamByName("c") = ped;
            pedido.ParamByName("t") = total;
            pedido.ParamByName("d") = desconto;
            pedido.ParamByName("pago") = total + troco;
            pedido.ParamByName("troco") = troco;
            pedido.ExecSQL();
            // The discount is paid with its form, as the close-out books it.
            for (const auto& [f, v] : {std::pair{forma, total - desconto + troco}, std::pair{4, desconto}}) {
                // A zero amount writes no row, so orders without a discount have no form-4
                // payment.
                if (v == Currency()) continue;
                pag.ParamByName("f") = f;
                pag.ParamByName("v") = v;
                pag.ParamByName("ped") = ped;
                pag.ExecSQL();
            }
        }
        TDbQuery q(*c, &t);
        // Open tabs on register 1 (client 503 is waiter 9's zero line) and two cancellations; the
        // second, product 4 worth 15, is the grid row checked in the first test.
        for (const char* sql : {
                 "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (501, 1, 1, 2, 4.50, 1)",
                 "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (501, 2, 5, 1, 8.50, 1)",
                 "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (502, 3, 7, 3, 10.50, 1)",
                 "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (503, 9, 2, 1, 0, 1)",
                 "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
                 "mesa, datacanc, horacanc, responsavel, caixa) values (1, '2024-05-10', '20:00:00', 501, 1, 3, 1, 6.50, "
                 "6.50, 12, '2024-05-10', '20:05:00', 'gerente', 1)",
                 "insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
                 "mesa, datacanc, horacanc, responsavel, caixa) values (2, '2024-05-10', '21:00:00', 502, 2, 4, 2, 7.50, "
                 "15, 3, '2024-05-10', '21:02:00', 'gerente', 1)",
             }) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
        t.Commit();
    }

    // A null sum (no rows) comes back empty, and is read as zero just like the default.
    static Currency Soma(const std::string& sql) {
        const std::string v = Consulta(sql, "0");
        return Currency::FromString(v.empty() ? "0" : v);
    }
    // Keyed by label, so slice order is lost here; the descending order of the product slices is
    // checked separately.
    static std::map<std::string, Currency> Fatias(const QPieSeries* pizza) {
        std::map<std::string, Currency> m;
        for (const auto& f : TfDashBoard::Fatias(pizza)) m[f.rotulo] = f.valor;
        return m;
    }
    // Null when the waiters chart has no vertical axis or its first one is not a value axis.
    static const QValueAxis* EixoValores(const TfDashBoard& d) {
        const auto eixos = d.chartGarcons->axes(Qt::Vertical);
        return eixos.isEmpty() ? nullptr : qobject_cast<const QValueAxis*>(eixos.first());
    }
    // First column is the key and second the amount; a repeated key keeps the last row.
    static std::map<std::string, Currency> Linhas(const std::string& sql) {
        std::map<std::string, Currency> m;
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(sql);
        q.Open();
        for (; !q.Eof(); q.Next()) m[q.Fields(0).AsString()] = q.Fields(1).AsCurrency();
        return m;
    }
};

TEST_F(DashBoard, FigurasIguaisAsSomasDoRegistro) {
    TfDashBoard d(*dm_, [] { return kCaixa; });
    // Refreshes directly, without show, so the timer plays no part in this test.
    d.AtualizaGraficos();

    // Received: what the orders brought in, the discounts left out.
    const Currency recebido = Soma("select sum(apagar - desconto) from pedido where caixa = 1");
    // Makes sure the random register holds some discount, otherwise leaving discounts out of
    // "Recebidas" would go untested.
    ASSERT_GT(Soma("select sum(desconto) from pedido where caixa = 1"), Currency());
    const Currency aberto = Soma("select sum(ptotal) from pedidotemp where caixa = 1");
    EXPECT_EQ(Fatias(d.pieVendas), (std::map<std::string, Currency>{{"Em Aberto", aberto}, {"Recebidas", recebido}}));

    const Currency vendas = Soma("select sum(total) from pedido where caixa = 1");
    // Ties the orders' totals to the item lines, so "Vendas" and the per-product sums describe the
    // same money.
    EXPECT_EQ(vendas, Soma("select sum(ptotal) from itenspedido"));
    EXPECT_EQ(Fatias(d.pieFaturamento)["Vendas"], vendas);
    EXPECT_EQ(d.Titulo(d.chartFaturamento), "Total Faturado => " + FormatBR::Moeda(vendas));

    EXPECT_EQ(Fatias(d.pieProdutos),
              Linhas("select 'PROD' || produto, sum(ptotal) from itenspedido group by produto"));
    const auto produtos = TfDashBoard::Fatias(d.pieProdutos);
    // Product slices come largest first.
    for (size_t i = 1; i < produtos.size(); ++i) EXPECT_GE(produtos[i - 1].valor, produtos[i].valor) << "largest first";

    // Cash less the change given; the discount form is no receipt.
    auto recebimentos = Linhas(
        "select f.descricao, sum(pc.valor) - case when pc.forma = 1 then (select sum(troco) from pedido where caixa = 1) "
        "else 0 end from pagcaixa pc join formapagto f on f.codigo = pc.forma where pc.caixa = 1 and f.tipo = 0 "
        "group by pc.forma, f.descricao");
    // Cash is reduced by all change in the register, which is right only because change is written
    // for cash orders alone.
    EXPECT_EQ(Fatias(d.pieRecebimentos), recebimentos);
    Currency emCaixa;
    for (auto& [forma, v] : recebimentos) emCaixa += v;
    // Receipts per form add up to received: cash loses its change and discounts sit in form 4, so
    // each order contributes total minus discount.
    EXPECT_EQ(emCaixa, recebido);
    EXPECT_EQ(d.Titulo(d.chartRecebimentos), "Total em Caixa => " + FormatBR::Moeda(emCaixa));

    // Waiters with something open or received; the one whose only line is worth nothing is left out.
    const auto fechado = Linhas("select g.nome, sum(i.ptotal) from itenspedido i join garcon g on g.codigo = i.garcon "
                                "group by g.nome");
    const auto abertoGarcon = Linhas("select g.nome, sum(pt.ptotal) from pedidotemp pt join garcon g on g.codigo = "
                                     "pt.garcon group by g.nome");
    const auto nomes = d.Garcons();
    ASSERT_EQ(nomes.size(), 5u);
    EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "Sem Vendas"), 0);
    const auto a = TfDashBoard::Barras(d.barAberto), f = TfDashBoard::Barras(d.barRecebido);
    // Bars are indexed in the same order as Garcons(); a waiter with no open line must show a zero
    // open bar.
    for (size_t i = 0; i < nomes.size(); ++i) {
        EXPECT_EQ(f[i], fechado.at(nomes[i])) << nomes[i];
        EXPECT_EQ(a[i], abertoGarcon.count(nomes[i]) ? abertoGarcon.at(nomes[i]) : Currency()) << nomes[i];
    }
    EXPECT_EQ(d.Titulo(d.chartGarcons),
              "Itens em Aberto => " + FormatBR::Moeda(aberto) + " - Itens Fechados => " + FormatBR::Moeda(vendas));
    const QValueAxis* eixo = EixoValores(d);
    ASSERT_TRUE(eixo);
    // Every bar stays below the top of the axis.
    for (size_t i = 0; i < nomes.size(); ++i) EXPECT_GT(eixo->max(), std::max(a[i], f[i]).ToDouble()) << nomes[i];

    ASSERT_EQ(d.gridCancelamentos->Modelo().rowCount(), 2);
    EXPECT_EQ(d.gridCancelamentos->Modelo().Texto(1, 3), "Produto 4");
    EXPECT_EQ(d.gridCancelamentos->Modelo().Texto(1, 6), "15,00");
    EXPECT_FALSE(dm_->qmuda.Active()) << "the scratch query is left closed";
}

TEST_F(DashBoard, CaixaSemVendas) {
    TfDashBoard d(*dm_, [] { return kCaixaVazio; });
    d.AtualizaGraficos();
    EXPECT_EQ(Fatias(d.pieVendas), (std::map<std::string, Currency>{{"Em Aberto", {}}, {"Recebidas", {}}}));
    EXPECT_EQ(d.Titulo(d.chartFaturamento), "Total Faturado => R$ 0,00");
    EXPECT_TRUE(TfDashBoard::Fatias(d.pieProdutos).empty());
    EXPECT_TRUE(TfDashBoard::Fatias(d.pieRecebimentos).empty());
    EXPECT_EQ(d.Titulo(d.chartRecebimentos), "Total em Caixa => R$ 0,00");
    EXPECT_TRUE(d.Garcons().empty());
    EXPECT_EQ(d.Titulo(d.chartGarcons), "Itens em Aberto => R$ 0,00 - Itens Fechados => R$ 0,00");
    // A clean axis with no bar: 0, 1, ..., 5.
    const QValueAxis* eixo = EixoValores(d);
    ASSERT_TRUE(eixo);
    EXPECT_EQ(eixo->min(), 0);
    EXPECT_EQ(eixo->max(), 5);
    EXPECT_EQ(eixo->tickCount(), 6);
    EXPECT_EQ(d.gridCancelamentos->Modelo().rowCount(), 0);
}

// Every tick of the waiters' axis is a whole number (the labels show no
// decimals), the top leaves room above the tallest bar and at most one step
// more, and the axis keeps a handful of ticks.
TEST(EscalaDosGarcons, MarcasInteirasComFolgaAcimaDaMaiorBarra) {
    // centavos * 100 raw units is centavos hundredths, e.g. 123456 gives 1234.56.
    for (const long long centavos : {0LL, 1LL, 50LL, 100LL, 300LL, 999LL, 25000LL, 123456LL, 9876543LL}) {
        const Currency maior = Currency::FromRaw(centavos * 100);
        const TfDashBoard::TEscala e = TfDashBoard::EscalaValores(maior);
        const std::string caso = FormatBR::Numero(maior);
        ASSERT_GE(e.Marcas, 2) << caso;
        EXPECT_LE(e.Marcas, 7) << caso;
        // Step between ticks: a maximum of 5 over 6 ticks gives 1.
        const double passo = e.Maximo / (e.Marcas - 1);
        EXPECT_GE(passo, 1) << caso;
        EXPECT_EQ(passo, std::round(passo)) << caso;
        const double folga = maior.ToDouble() * 1.15;
        EXPECT_GE(e.Maximo, folga) << caso;
        // Zero is left out here because its top is fixed at 5, far more than one step above
        // nothing.
        if (maior > Currency()) {
            EXPECT_LT(e.Maximo - passo, folga) << caso;
        }
    }
    EXPECT_EQ(TfDashBoard::EscalaValores(Currency()).Maximo, 5);
    EXPECT_EQ(TfDashBoard::EscalaValores(Currency()).Marcas, 6);
}

// The register function is called again on each showing, which is why changing caixa between close
// and show changes the figures at once.
TEST_F(DashBoard, TimerDoMostrarAoFechar) {
    int caixa = kCaixaVazio;
    TfDashBoard d(*dm_, [&caixa] { return caixa; });
    EXPECT_FALSE(d.Trelod->isActive()) << "off at creation";
    EXPECT_EQ(d.Trelod->interval(), 5000);
    d.show();
    EXPECT_TRUE(d.Trelod->isActive());
    EXPECT_TRUE(d.Garcons().empty());
    d.close();
    EXPECT_FALSE(d.Trelod->isActive());

    caixa = kCaixa;  // what shows on the next showing, at once
    d.show();
    EXPECT_EQ(d.Garcons().size(), 5u);
    EXPECT_TRUE(d.Trelod->isActive());
    // Calling the slot directly stands in for a timer tick.
    d.TrelodTimer();
    EXPECT_TRUE(d.Trelod->isActive()) << "runs again after a tick";
    d.close();
}

// Records whether the dashboard's timer ran while each error dialog was open.
class DialogosComTimer : public ScriptedDialogs {
public:
    // Set by the test after the dashboard exists; while null, each dialog is recorded as timer
    // inactive.
    QTimer* timer = nullptr;
    std::vector<bool> ativoNoDialogo;
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons b,
                            DialogIcon icon) override {
        // Records the timer's state at the moment the dialog opens, before the scripted answer
        // closes it.
        ativoNoDialogo.push_back(timer && timer->isActive());
        return ScriptedDialogs::MessageBox(text, title, b, icon);
    }
};

TEST_F(DashBoard, FalhaNaoEmpilhaDialogos) {
    auto dialogos = std::make_unique<DialogosComTimer>();
    DialogosComTimer* dlg = dialogos.get();
    // SetDialogs hands back the previous dialogs, which the test puts back at its end.
    auto anteriores = SetDialogs(std::move(dialogos));
    bool falha = false;
    TfDashBoard d(*dm_, [&falha] {
        // The first show succeeds (falha is still false), so there are figures for the failing
        // ticks to keep.
        if (falha) throw Exception("Conexão com o banco de dados perdida");
        return kCaixa;
    });
    dlg->timer = d.Trelod;
    d.show();
    falha = true;
    d.TrelodTimer();
    d.TrelodTimer();  // the same failure again: not told twice
    d.TrelodTimer();
    // Three failing ticks in a row open a single dialog.
    ASSERT_EQ(dlg->ativoNoDialogo.size(), 1u);
    EXPECT_FALSE(dlg->ativoNoDialogo[0]) << "the timer pauses while the error is on screen";
    EXPECT_EQ(dlg->Shown().back().text, "Conexão com o banco de dados perdida");
    EXPECT_TRUE(d.Trelod->isActive()) << "and runs again after";
    EXPECT_EQ(d.Garcons().size(), 5u) << "the last figures stay";

    falha = false;
    d.TrelodTimer();
    falha = true;
    // A successful tick in between clears the memory of the last failure, so this one opens a
    // second dialog.
    d.TrelodTimer();  // after a success, a new failure is told again
    EXPECT_EQ(dlg->ativoNoDialogo.size(), 2u);
    EXPECT_FALSE(dm_->qmuda.Active());
    d.close();
    SetDialogs(std::move(anteriores));
}

// Two waiters of one name and a deleted one: every bar under a label of its
// own, each figure under the right name.
TEST_F(DashBoard, GarconsDeMesmoNomeEExcluidoTemRotulosProprios) {
    // Waiters 21 and 22 share a name and 24 is deleted after his open line is written, which
    // yields "ANA (2)" and the deleted-waiter label; all four lines are on register 2.
    GravaTodos({"insert into garcon (codigo, nome, comissao) values (21, 'ANA', 10)",
                "insert into garcon (codigo, nome, comissao) values (22, 'ANA', 10)",
                "insert into garcon (codigo, nome, comissao) values (23, 'BIA', 10)",
                "insert into garcon (codigo, nome, comissao) values (24, 'SAIU', 10)",
                "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (601, 21, 1, 1, 10, 2)",
                "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (601, 22, 1, 1, 20, 2)",
                "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (601, 23, 1, 1, 30, 2)",
                "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario, caixa) values (601, 24, 1, 1, 40, 2)",
                "delete from garcon where codigo = 24"});
    TfDashBoard d(*dm_, [] { return kCaixaVazio; });
    d.AtualizaGraficos();
    EXPECT_EQ(d.Garcons(), (std::vector<std::string>{"ANA", "ANA (2)", "BIA", "(garçom excluído)"}));
    EXPECT_EQ(TfDashBoard::Barras(d.barAberto),
              (std::vector<Currency>{Currency::FromString("10"), Currency::FromString("20"), Currency::FromString("30"),
                                     Currency::FromString("40")}));
    // Removes the added rows so register 2 is empty again for the other tests of the suite.
    GravaTodos({"update pedidotemp set cancelamento = 'N' where cliente = 601", "delete from pedidotemp where cliente = 601",
                "delete from garcon where codigo between 21 and 23"});
}

// No open register: empty charts and a header that says so, no error.
TEST_F(DashBoard, SemCaixaAbertoDiz) {
    // Zero is taken as no open register: the header says so and no error dialog is shown.
    TfDashBoard d(*dm_, [] { return 0; });
    d.show();
    EXPECT_EQ(d.lblCabecalho->text().toStdString(),
              "DashBoard - Nenhum caixa aberto: abra o caixa para ver os números do dia");
    EXPECT_TRUE(d.Garcons().empty());
    // The streamed text is only evaluated when the check fails, that is when Shown() is not empty.
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->Shown().back().text;
    d.close();
}

// A failure met by the first showing is told once, not again at the next tick.
TEST_F(DashBoard, FalhaAoMostrarNaoRepeteNoTimer) {
    // The register function throws from the very first showing, so the first error comes from
    // show, not from a tick.
    TfDashBoard d(*dm_, []() -> int { throw Exception("Conexão com o banco de dados perdida"); });
    d.show();
    d.TrelodTimer();
    int erros = 0;
    for (const auto& r : dialogos_->Shown()) erros += r.text == "Conexão com o banco de dados perdida";
    EXPECT_EQ(erros, 1);
    d.close();
}

} // namespace
