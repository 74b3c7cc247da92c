#pragma once
// What the client search and the product search share: the filter choice,
// the search field (upper case) with its on-screen keyboard, "Localizar"
// and "Selecionar", the result grid with its count, and the keys that move
// between the field and the grid.
#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include "pos/core/uFormulario.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class TDbRecordSet;
class TDbValue;

class TfPesquisa : public TFormulario<QDialog> {
    Q_OBJECT
public:
    QButtonGroup* rgFiltro;  // ids 0, 1, 2 in the order of the choices
    QLineEdit* edtValorPesquisa;
    QTableWidget* DBGrid1;
    QLabel* pnlTotalReg;

    int Filtro() const;
    void SetFiltro(int filtro);

    void btnLocalizarClick();
    void btnSelecionarClick();
    void edtValorPesquisaClick();
    void FormClose() override;

protected:
    struct TColuna {
        const char* campo;
        const char* titulo;
        int casas;  // decimals of a number column; -1 for text
    };
    TfPesquisa(const char* titulo, const QStringList& filtros, int filtroPadrao, std::vector<TColuna> colunas,
               QWidget* parent);

    // Runs the search of the filter with the typed text (upper case, through
    // TextoPesquisado).
    virtual void Localiza(int filtro, const std::string& texto) = 0;
    // The current row of Dados() was chosen.
    virtual void Seleciona() = 0;
    virtual bool EnterNaGradeSeleciona() const = 0;
    virtual TDbRecordSet& Dados() = 0;
    // Paints a cell after it is filled (nothing by default).
    virtual void PintaCelula(QTableWidgetItem& celula, const std::string& campo, const TDbValue& valor);

    // Fills the grid from Dados() and shows the count.
    void MostraResultado();
    void MostraTotal(int registros);

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Makes the grid's current row the current record; false when none.
    bool PosicionaNaGrade();

    std::vector<TColuna> colunas_;
};
