#pragma once
// The dashboard: the figures of the open register as charts, refreshed every
// five seconds while the view is shown: sales open against received,
// turnover by kind, products sold, receipts by payment method, each waiter's
// open and received amounts, and the cancelled items. Every figure comes
// from the database's procedures, called with the open register's number.
//
// A refresh that fails shows its error once: the timer is stopped while the
// error dialog is open (so no second dialog piles up behind it) and runs
// again after; the same error repeated by the following refreshes is not
// shown again until a refresh succeeds.
#include <QFrame>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/db/DbQuery.h"
#include "pos/core/uFormulario.h"

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;
class QTimer;
class TDM;
class TGradeDados;

class TfDashBoard : public TFormulario<QFrame> {
    Q_OBJECT
public:
    // `vncaixa` gives the number of the open register at each refresh (0 when
    // none is open: the charts are empty and the header says so).
    TfDashBoard(TDM& dm, std::function<int()> vncaixa, QWidget* parent = nullptr);
    ~TfDashBoard() override;

    // One slice or bar as shown: its label and value.
    struct TFatia {
        std::string rotulo;
        Currency valor;
    };

    // (Re)loads every chart and the grid.
    void AtualizaGraficos();
    void FormShow() override;
    void FormClose() override;
    // The timer's tick: a refresh with the timer paused while it runs.
    void TrelodTimer();

    // What the charts show, for the tests and the real-display checks.
    std::string Titulo(const QChart* grafico) const;
    static std::vector<TFatia> Fatias(const QPieSeries* pizza);
    std::vector<std::string> Garcons() const;
    static std::vector<Currency> Barras(const QBarSet* barras);

    // The waiters' value axis: from 0 to `Maximo` in whole steps of 1, 2 or
    // 5 times a power of ten, with room above the tallest bar; 0 to 5 when
    // there is no bar. `Marcas` counts the ticks, both ends included.
    struct TEscala {
        double Maximo;
        int Marcas;
    };
    static TEscala EscalaValores(Currency maior);
    // The waiter's label on the axis: unique among `anteriores`.
    static QString RotuloUnico(const QStringList& anteriores, const std::string& nome);

    QLabel* lblCabecalho;
    QChart* chartVendas;
    QChart* chartFaturamento;
    QChart* chartProdutos;
    QChart* chartRecebimentos;
    QChart* chartGarcons;
    QPieSeries* pieVendas;
    QPieSeries* pieFaturamento;
    QPieSeries* pieProdutos;
    QPieSeries* pieRecebimentos;
    QBarSet* barAberto;
    QBarSet* barRecebido;
    TGradeDados* gridCancelamentos;
    QTimer* Trelod;

    // The products sold and the cancelled items of the register (parameter caixa).
    TDbQuery qProdutos, qCancelamentos;

private:
    // AtualizaGraficos inside the handler guard, each failure told once.
    void Atualiza();
    QChartView* Vista(QChart*& grafico, const char* nome);
    // Opens the scratch query on a procedure of the register.
    TDbQuery& Abre(const char* sql, int caixa);
    void CarregaVendas(int caixa);
    void CarregaFaturamento(int caixa);
    void CarregaProdutos(int caixa);
    void CarregaRecebimentos(int caixa);
    void CarregaGarcons(int caixa);
    void CarregaCancelamentos(int caixa);

    TDM& dm_;
    std::function<int()> vncaixa_;
    QBarCategoryAxis* eixoGarcons_;
    QValueAxis* eixoValores_;
    std::string ultimoErro_;  // of the refresh that failed last; empty after a success
};
