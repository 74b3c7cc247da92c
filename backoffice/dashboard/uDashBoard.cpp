/*
 * Draws the open register's figures as four pie charts, a waiters' bar chart and a grid of
 * cancelled items, all reloaded by Atualiza when the view is shown and on each timer tick. Sales,
 * turnover, receipts and waiters open the shared scratch query dm_.qmuda through Abre; products
 * and cancellations close it and open their own queries. A tick stops the timer, refreshes, and
 * restarts the timer only while the view is visible, so refreshes never overlap. Each slice keeps
 * its bare name and exact amount as properties, and Fatias reads them back.
 */
#include "backoffice/dashboard/uDashBoard.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/uRelComum.h"

namespace {

// Milliseconds between refreshes, counted from the end of the previous one because TrelodTimer
// restarts the timer only after refreshing.
constexpr int kIntervalo = 5000;
// How many product legend entries stay visible; slices past this count are still drawn, without a
// legend entry.
constexpr int kLegendaProdutos = 12;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A slice labelled with its name and its amount ("DINHEIRO: 1.234,50").
QPieSlice* Fatia(const std::string& rotulo, Currency valor) {
    // The chart draws a double, but the label carries the formatted number, so the bare name goes
    // in "rotulo" and the exact amount, as raw Currency, in "valor".
    auto* s = new QPieSlice(Q(rotulo + ": " + FormatBR::Numero(valor)), valor.ToDouble());
    s->setProperty("rotulo", Q(rotulo));
    s->setProperty("valor", QVariant::fromValue<qlonglong>(valor.Raw()));
    return s;
}

// The slices replace those of the pie at once (one by one, the legend is
// laid out again for each).
void Preenche(QPieSeries& pizza, const QList<QPieSlice*>& fatias) {
    pizza.clear();
    pizza.append(fatias);
}

} // namespace

// The two own queries get their SQL here, and the charts' procedures are opened on demand through
// Abre; nothing is loaded until FormShow.
TfDashBoard::TfDashBoard(TDM& dm, std::function<int()> vncaixa, QWidget* parent)
    : TFormulario<QFrame>(parent), qProdutos(dm.Banco), qCancelamentos(dm.Banco), dm_(dm),
      vncaixa_(std::move(vncaixa)) {
    setObjectName("fDashBoard");
    setWindowTitle("DashBoard");
    qProdutos.SetSQL("select produto, total from relcaixaprod(:caixa) order by total desc");
    qCancelamentos.SetSQL(
        "select pc.cliente as codcli, c.nome as cliente, pc.mesa, p.nome as produtos, pc.punitario, pc.quantidade, "
        "pc.ptotal, pc.datacanc, pc.horacanc, g.nome as garcon from pedidoscanc pc left join clientes c on "
        "(pc.cliente = c.codigo) left join produtos p on (pc.produto = p.codigo) left join garcon g on (pc.garcon = "
        "g.codigo) where pc.caixa = :caixa order by pc.codigo");

    lblCabecalho = new QLabel("DashBoard");
    lblCabecalho->setObjectName("lblCabecalho");
    lblCabecalho->setStyleSheet("font-size: 14pt; font-weight: bold; padding: 2px 6px;");

    pieVendas = new QPieSeries;
    pieFaturamento = new QPieSeries;
    pieProdutos = new QPieSeries;
    pieRecebimentos = new QPieSeries;
    barAberto = new QBarSet("Em Aberto");
    barRecebido = new QBarSet("Fechado");
    auto* barras = new QBarSeries;
    barras->append(barAberto);
    barras->append(barRecebido);
    barras->setLabelsVisible(true);
    barras->setLabelsFormat("@value");
    barras->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    for (QBarSet* b : {barAberto, barRecebido}) b->setLabelColor(Qt::black);

    auto* grade = new QGridLayout;
    grade->setSpacing(4);
    // Vista assigns the new chart to the member passed by reference, so each chart pointer is set
    // only from here on; the setTitle and addSeries calls below depend on that order.
    grade->addWidget(Vista(chartVendas, "chartVendas"), 0, 0);
    grade->addWidget(Vista(chartFaturamento, "chartFaturamento"), 0, 1);
    grade->addWidget(Vista(chartRecebimentos, "chartRecebimentos"), 0, 2);
    grade->addWidget(Vista(chartProdutos, "chartProdutos"), 1, 0);
    grade->addWidget(Vista(chartGarcons, "chartGarcons"), 1, 1, 1, 2);
    chartVendas->setTitle("Vendas");
    chartVendas->addSeries(pieVendas);
    chartFaturamento->setTitle("Faturamento");
    chartFaturamento->addSeries(pieFaturamento);
    chartProdutos->setTitle("Produtos Vendidos");
    chartProdutos->addSeries(pieProdutos);
    chartRecebimentos->setTitle("Recebimentos");
    chartRecebimentos->addSeries(pieRecebimentos);
    chartGarcons->setTitle("Vendas Garçons");
    chartGarcons->addSeries(barras);
    eixoGarcons_ = new QBarCategoryAxis;
    eixoValores_ = new QValueAxis;
    eixoValores_->setLabelFormat("%.0f");
    // The axes are added to the chart before the bar series is attached to them, and the bars were
    // added to the chart just above.
    chartGarcons->addAxis(eixoGarcons_, Qt::AlignBottom);
    chartGarcons->addAxis(eixoValores_, Qt::AlignLeft);
    barras->attachAxis(eixoGarcons_);
    barras->attachAxis(eixoValores_);
    for (QPieSeries* p : {pieVendas, pieFaturamento, pieProdutos, pieRecebimentos}) p->setPieSize(0.75);

    gridCancelamentos = new TGradeDados(qCancelamentos, {{"CODCLI", "Cód.Cli"},
                                                         {"CLIENTE", "Nome do Cliente", -1, 20},
                                                         {"MESA", "Mesa"},
                                                         {"PRODUTOS", "Produto Cancelado", -1, 25},
                                                         {"PUNITARIO", "P.Unit.", 2},
                                                         {"QUANTIDADE", "Qtde", 3},
                                                         {"PTOTAL", "Total", 2},
                                                         {"DATACANC", "Data", -1, 11},
                                                         {"HORACANC", "Hora"},
                                                         {"GARCON", "Garçon", -1, 15}});
    gridCancelamentos->setObjectName("gridCancelamentos");
    auto* titulo = new QLabel("CANCELAMENTOS");
    titulo->setStyleSheet("font-weight: bold;");

    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(2, 2, 2, 2);
    tudo->addWidget(lblCabecalho);
    // The charts take four fifths of the spare height and the grid one fifth.
    tudo->addLayout(grade, 4);
    tudo->addWidget(titulo);
    tudo->addWidget(gridCancelamentos, 1);

    Trelod = new QTimer(this);
    Trelod->setObjectName("Trelod");
    Trelod->setInterval(kIntervalo);
    // The timer repeats, but TrelodTimer stops it at each tick and restarts it only after its
    // refresh.
    connect(Trelod, &QTimer::timeout, this, [this] { TrelodTimer(); });
}

// The timer is stopped before the queries close, so no tick can refresh on closed queries.
TfDashBoard::~TfDashBoard() {
    Trelod->stop();
    qProdutos.Close();
    qCancelamentos.Close();
}

// The view takes ownership of the chart. The Brazilian locale with localized numbers makes the
// axis labels use Brazilian separators.
QChartView* TfDashBoard::Vista(QChart*& grafico, const char* nome) {
    grafico = new QChart;
    grafico->setObjectName(nome);
    grafico->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    grafico->setLocalizeNumbers(true);
    grafico->legend()->setAlignment(Qt::AlignRight);
    grafico->setMargins(QMargins(2, 2, 2, 2));
    QFont f = grafico->titleFont();
    f.setPointSize(11);
    f.setBold(true);
    grafico->setTitleFont(f);
    auto* vista = new QChartView(grafico);
    vista->setRenderHint(QPainter::Antialiasing);
    vista->setMinimumSize(300, 200);
    return vista;
}

// The first refresh runs before the timer starts, so the first tick comes five seconds after
// showing.
void TfDashBoard::FormShow() {
    Atualiza();
    Trelod->start();
}

void TfDashBoard::FormClose() { Trelod->stop(); }

// Stopping first keeps ticks from piling up while the guard's error dialog is open; a view hidden
// meanwhile is not restarted.
void TfDashBoard::TrelodTimer() {
    Trelod->stop();
    Atualiza();
    if (isVisible()) Trelod->start();
}

// A failure is told once, whether the first showing or a tick met it, until
// a refresh succeeds again.
void TfDashBoard::Atualiza() {
    // A new failure is rethrown to the guard, which tells it; a repeated failure returns normally
    // and is not told again.
    ExecutaComGuarda([this] {
        try {
            AtualizaGraficos();
            ultimoErro_.clear();
        } catch (const Exception& e) {
            // The same failure again: told already.
            if (!ultimoErro_.empty() && e.Message() == ultimoErro_) {
                // A failed load may leave the scratch query open, so it is closed on both paths.
                dm_.qmuda.Close();
                return;
            }
            ultimoErro_ = e.Message();
            dm_.qmuda.Close();
            throw;
        }
    });
}

// A category of the waiters' axis: each must be unique, or the chart puts
// two waiters' bars under one name; a waiter without a name (deleted) is said so.
QString TfDashBoard::RotuloUnico(const QStringList& anteriores, const std::string& nome) {
    // For example, two waiters named ANA become "ANA" and "ANA (2)", and a third becomes "ANA
    // (3)". Two nameless waiters become "(garçom excluído)" and "(garçom excluído) (2)".
    const QString base = nome.empty() ? QString("(garçom excluído)") : Q(nome);
    QString rotulo = base;
    for (int n = 2; anteriores.contains(rotulo); ++n) rotulo = base + " (" + QString::number(n) + ")";
    return rotulo;
}

// The same scratch query is reused, so the returned reference is good only until the next Abre or
// Close; each loader reads it fully before the next one starts.
TDbQuery& TfDashBoard::Abre(const char* sql, int caixa) {
    TDbQuery& q = dm_.qmuda;
    q.Close();
    q.SetSQL(sql);
    q.ParamByName("caixa").SetInteger(caixa);
    q.Open();
    return q;
}

void TfDashBoard::AtualizaGraficos() {
    // The register number is read once per refresh, so every chart of one refresh uses the same
    // register.
    const int caixa = vncaixa_();
    // Without an open register the charts stay empty and the header says why.
    lblCabecalho->setText(caixa > 0 ? Q("DashBoard - Caixa Nº " + ZerosEsquerda(caixa, 6))
                                    : Q("DashBoard - Nenhum caixa aberto: abra o caixa para ver os números do dia"));
    // A loader that throws stops the rest, and the later charts keep the figures of the previous
    // refresh.
    CarregaVendas(caixa);
    CarregaFaturamento(caixa);
    CarregaProdutos(caixa);
    CarregaRecebimentos(caixa);
    CarregaGarcons(caixa);
    CarregaCancelamentos(caixa);
}

void TfDashBoard::CarregaVendas(int caixa) {
    // The procedure gives one row, and both amounts are read from it.
    TDbQuery& q = Abre("select * from graf_rec_vendas(:caixa)", caixa);
    Preenche(*pieVendas,
             {Fatia("Em Aberto", RelComum::Valor(q, "ABERTO")), Fatia("Recebidas", RelComum::Valor(q, "RECEBIDO"))});
}

void TfDashBoard::CarregaFaturamento(int caixa) {
    TDbQuery& q = Abre("select * from graf_faturamento(:caixa)", caixa);
    const Currency vendas = RelComum::Valor(q, "VENDAS"), servico = RelComum::Valor(q, "SERVICO"),
                   couvert = RelComum::Valor(q, "COUVERT");
    Preenche(*pieFaturamento, {Fatia("Vendas", vendas), Fatia("Serviço", servico), Fatia("Couvert", couvert)});
    chartFaturamento->setTitle(Q("Total Faturado => " + FormatBR::Moeda(vendas + servico + couvert)));
}

void TfDashBoard::CarregaProdutos(int caixa) {
    // The SQL orders products by total, descending, so after the reload the first legend markers
    // belong to the largest sellers.
    dm_.qmuda.Close();
    qProdutos.Close();
    qProdutos.ParamByName("caixa").SetInteger(caixa);
    qProdutos.Open();
    QList<QPieSlice*> fatias;
    for (qProdutos.First(); !qProdutos.Eof(); qProdutos.Next())
        fatias << Fatia(qProdutos.FieldByName("PRODUTO").AsString(), RelComum::Valor(qProdutos, "TOTAL"));
    Preenche(*pieProdutos, fatias);
    // Every product is a slice; the legend names the largest ones, as many as it can show legibly.
    const QList<QLegendMarker*> marcas = chartProdutos->legend()->markers(pieProdutos);
    // For example, with 20 products markers 12 to 19 are hidden, and all 20 slices are still
    // drawn.
    for (int i = kLegendaProdutos; i < marcas.size(); ++i) marcas[i]->setVisible(false);
}

void TfDashBoard::CarregaRecebimentos(int caixa) {
    TDbQuery& q = Abre("select * from graf_recebimentos(:caixa)", caixa);
    QList<QPieSlice*> fatias;
    Currency total;
    // There is no First() here; the loop starts on the row the cursor is on after Open.
    for (; !q.Eof(); q.Next()) {
        const Currency v = RelComum::Valor(q, "VALOR");
        fatias << Fatia(q.FieldByName("FORMA").AsString(), v);
        // The title's total adds the same amounts as the slices, so it always matches the pie.
        total += v;
    }
    Preenche(*pieRecebimentos, fatias);
    chartRecebimentos->setTitle(Q("Total em Caixa => " + FormatBR::Moeda(total)));
}

void TfDashBoard::CarregaGarcons(int caixa) {
    // Waiters with nothing open and nothing closed are left out, so they get neither bars nor a
    // category.
    TDbQuery& q = Abre("select * from analise_garcon(:caixa) where aberto > 0 or fechado > 0", caixa);
    // Both sets are emptied, so bar i of each set and category i refer to the same waiter.
    barAberto->remove(0, barAberto->count());
    barRecebido->remove(0, barRecebido->count());
    QStringList nomes;
    Currency aberto, fechado, maior;
    for (; !q.Eof(); q.Next()) {
        const Currency a = RelComum::Valor(q, "ABERTO"), f = RelComum::Valor(q, "FECHADO");
        nomes << RotuloUnico(nomes, q.FieldByName("GARCON").AsString());
        barAberto->append(a.ToDouble());
        barRecebido->append(f.ToDouble());
        aberto += a;
        fechado += f;
        // The tallest bar of either set sets the scale of the value axis.
        maior = std::max({maior, a, f});
    }
    eixoGarcons_->clear();
    eixoGarcons_->append(nomes);
    const TEscala escala = EscalaValores(maior);
    eixoValores_->setRange(0, escala.Maximo);
    eixoValores_->setTickCount(escala.Marcas);
    // The waiters' figures are their lines (no service charge nor couvert):
    // named apart from the orders' "Recebidas".
    chartGarcons->setTitle(Q("Itens em Aberto => " + FormatBR::Moeda(aberto) +
                             " - Itens Fechados => " + FormatBR::Moeda(fechado)));
}

void TfDashBoard::CarregaCancelamentos(int caixa) {
    dm_.qmuda.Close();
    qCancelamentos.Close();
    qCancelamentos.ParamByName("caixa").SetInteger(caixa);
    qCancelamentos.Open();
    gridCancelamentos->Mostra();
}

std::string TfDashBoard::Titulo(const QChart* grafico) const { return grafico->title().toStdString(); }

// The values come from the slice properties, not from the drawn doubles, so they are the exact
// amounts.
std::vector<TfDashBoard::TFatia> TfDashBoard::Fatias(const QPieSeries* pizza) {
    std::vector<TFatia> r;
    for (const QPieSlice* s : pizza->slices())
        r.push_back({s->property("rotulo").toString().toStdString(),
                     Currency::FromRaw(s->property("valor").toLongLong())});
    return r;
}

std::vector<std::string> TfDashBoard::Garcons() const {
    std::vector<std::string> r;
    for (const QString& s : eixoGarcons_->categories()) r.push_back(s.toStdString());
    return r;
}

// Traces: for maior 1234, topo is 1419.1 and bruto is 283.82, with potencia 100; 1 and 2 times 100
// fall short, so passo is 500, giving 3 steps, Maximo 1500 and 4 ticks. For zero, topo is 5 and
// passo is 1, giving Maximo 5 and 6 ticks. For 0.5, passo 0.2 is raised to 1, giving Maximo 1 and
// 2 ticks.
TfDashBoard::TEscala TfDashBoard::EscalaValores(Currency maior) {
    constexpr int kPassos = 5;
    const double topo = maior > Currency() ? maior.ToDouble() * 1.15 : kPassos;
    const double bruto = topo / kPassos;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    // bruto always lies between potencia and ten times potencia, so this fallback applies only
    // when bruto is above five times potencia.
    double passo = 10 * potencia;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * potencia >= bruto) {
            passo = m * potencia;
            break;
        }
    passo = std::max(passo, 1.0);
    // The small subtraction keeps an exact multiple that lands just above its whole number through
    // rounding from gaining an extra step.
    const int passos = static_cast<int>(std::ceil(topo / passo - 1e-9));
    return {passos * passo, passos + 1};
}

// The bars hold doubles, so the amounts come back as rounded through double.
std::vector<Currency> TfDashBoard::Barras(const QBarSet* barras) {
    std::vector<Currency> r;
    for (int i = 0; i < barras->count(); ++i) r.push_back(Currency::FromDouble(barras->at(i)));
    return r;
}
