#pragma once
// The complements picker of a product whose group has complements: one
// button per complement of the group, marked and unmarked by touch; the
// confirmed line goes into the quick sale's list with the marked
// complements' values as its addition per unit and their names in the note.
// The confirmed line is the result; nothing when the dialog is cancelled.
#include <QDialog>

#include <optional>
#include <string>

#include "platform/Currency.h"
#include "platform/db/DbMemTable.h"
#include "platform/db/DbQuery.h"
#include "pos/core/uFormulario.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

// A line for the quick sale's list.
struct TItemComplementado {
    int Produto = 0;
    std::string Cupom;
    double Unitario = 0;
    double Quantidade = 0;
    Currency Acrescimo;  // per unit
    std::string Obs;
};

class TfseleComplementos : public TFormulario<QDialog> {
    Q_OBJECT
public:
    explicit TfseleComplementos(QWidget* parent = nullptr);

    const std::optional<TItemComplementado>& Resultado() const { return resultado_; }

    // Set by the caller before showing.
    int vGrupo = 0;           // the product's group
    int vcodprod = 0;         // the product
    double vUnit = 0;         // its unit price
    double vquant = 0;        // the quantity (quantity mode)
    double vValor = 0;        // the amount to sell (value mode); 0 in quantity mode
    std::string vNomeProd;    // the product's name, shown in the header
    std::string vCupom;       // its short receipt name, for the line
    // Worked out here.
    Currency vValorComp;      // sum of the marked complements' values
    double vTotal = 0;        // (vUnit + vValorComp) x vquant

    // codigo, descricao, valor, marcado ("S"/"N").
    TDbMemTable tabComplementos;
    TDbQuery qconsComplementos;

    QLabel* lblProduto;
    QLineEdit* edtQuant;
    QLabel* lblComplementos;
    QLabel* lblTotal;
    QLineEdit* edtObs;
    QScrollArea* ScrollBox1;

    void FormShow() override;
    void FormClose() override;
    void AlternaComplemento(int codigo);
    void edtQuantChange();
    void CalculaTotalComplementos();
    void btnConfirmarClick();
    void btnCancelarClick();
    // The button of a complement (null when there is none).
    QToolButton* BotaoDoComplemento(int codigo) const;

private:
    bool ModoValor() const { return vValor > 0; }
    void CriaBotoes();
    std::string Observacao();

    std::optional<TItemComplementado> resultado_;
    QWidget* botoes_ = nullptr;
};
