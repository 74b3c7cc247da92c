#pragma once
// Waiter choice of the quick sale: one tile per waiter, two columns. The
// chosen waiter is the result; nothing when the dialog is cancelled.
#include <QDialog>

#include <optional>
#include <string>

class TGradeBotoes;

struct TGarconEscolhido {
    int Codigo = 0;
    std::string Nome;
};

class TfSeleGarcon : public QDialog {
    Q_OBJECT
public:
    explicit TfSeleGarcon(QWidget* parent = nullptr);

    const std::optional<TGarconEscolhido>& Resultado() const { return resultado_; }

    TGradeBotoes* gridGarcon;

    void FormShow();
    void FormClose();
    void gridGarconClick(int indice);  // row of DM->qGarcon (0-based)
    void btnCancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<TGarconEscolhido> resultado_;
};
