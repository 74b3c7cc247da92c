#pragma once
// What the period screens of the back office share (losses, cancellations,
// best sellers, waiters' commission): a title bar with its close button, the
// period "Informe o Período" (both dates today when shown), "Localizar",
// "Imprimir", a read-only grid over the screen's query of TDM and the count
// panel. The dates reach the query as bound date parameters (dataini,
// datafim). "Imprimir" shows the screen's list of Tfrel with the period
// label set; before the first search there is nothing to print, and a
// searched period without rows prints the list with its headings only.
// Closing the screen closes the query. None of them writes to the database.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/ui/uModeloDados.h"
#include "pos/core/uFormulario.h"

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TDM;
class TDbDataSet;
class TGradeDados;
class TReport;
class Tdmrel;
class Tfrel;

class TfConsPeriodo : public TFormulario<QDialog> {
    Q_OBJECT
public:
    ~TfConsPeriodo() override;

    // Shows a report in the preview (with its print and export choices);
    // tests replace it to save the report instead.
    std::function<void(TReport&)> Visualiza;

    QLabel* lblTitulo;
    QDateEdit* edataini;
    QDateEdit* edatafim;
    QPushButton* btnLocalizar;
    QPushButton* btnImprimir;
    TGradeDados* grid;
    QLabel* pnlTotal;

    void FormShow() override;
    void FormClose() override;
    void btnLocalizarClick();
    virtual void btnImprimirClick();

    // The dates the fields hold now.
    TDateTime DataIni() const;
    TDateTime DataFim() const;
    // The period of the last search ("dd/mm/aaaa até dd/mm/aaaa"): what the
    // list shows and the prints say, whatever the fields hold since.
    std::string Periodo() const;

protected:
    // `relatorio` and `rotulo` pick the screen's list of Tfrel and its period label.
    TfConsPeriodo(TDM& dm, Tdmrel& rel, const char* titulo, const char* nome, TDbDataSet& dados,
                  std::vector<TColunaGrade> colunas, TReport Tfrel::*relatorio, std::string Tfrel::*rotulo,
                  QWidget* parent);

    // The query was searched (and not closed since).
    bool Pesquisado() const;
    // Prints the screen's list of Tfrel with the period label.
    void ImprimeLista();

    TDM& dm_;
    Tdmrel& rel_;
    TDbDataSet& dados_;
    QHBoxLayout* botoes_;

    // The dates of the last search.
    TDateTime iniPesquisado_, fimPesquisado_;

private:
    TReport Tfrel::*relatorio_;
    std::string Tfrel::*rotulo_;
};
