#pragma once
// Waiter choice of the quick sale: one tile per waiter, two columns. The
// chosen waiter is the result; nothing when the dialog is cancelled.
#include <QDialog>

#include <optional>
#include <string>

#include "pos/core/uFormulario.h"

class TGradeBotoes;

struct TGarconEscolhido {
    int Codigo = 0;
    std::string Nome;
};

class TfSeleGarcon : public TFormulario<QDialog> {
    Q_OBJECT
public:
    explicit TfSeleGarcon(QWidget* parent = nullptr);

    const std::optional<TGarconEscolhido>& Resultado() const { return resultado_; }

    TGradeBotoes* gridGarcon;

    void FormShow() override;
    void FormClose() override;
    void gridGarconClick(int indice);  // row of DM->qGarcon (0-based)
    void btnCancelaClick();

private:
    std::optional<TGarconEscolhido> resultado_;
};
