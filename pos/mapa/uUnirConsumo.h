#pragma once
// Merge of two tabs ("Unir Consumo"): every open line of one tab moves to
// another, open or not yet open (then it must be a registered client code).
#include <QDialog>

#include "pos/core/uGravacaoUnica.h"

class QLineEdit;
class TTeclado;

class TfUnirConsumo : public QDialog {
    Q_OBJECT
public:
    explicit TfUnirConsumo(QWidget* parent = nullptr);

    QLineEdit* edtDe;    // "Do Cliente"
    QLineEdit* edtPara;  // "para o Cliente"
    TTeclado* teclado;
    int vPessoasDe = 0, vPessoasPara = 0;

    void btnConfirmarClick();
    void btnCancelarClick();
    // Moves the lines of tab `de` to tab `para` and commits. The moved lines
    // take the target's people count when it is open, else keep the source's;
    // the target's own lines keep theirs. False, after its message, when
    // nothing was moved. A merge before, left in doubt, is asked about first:
    // found stored, the cashier is told and nothing moves again.
    bool validauniao(int de, int para);

private:
    TGravacaoUnica uniao_;
};
