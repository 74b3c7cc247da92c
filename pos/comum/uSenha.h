#pragma once
// What the supervisor-password and couvert-password dialogs share: the label,
// the password field (upper case, masked) with its on-screen keyboard, whose
// layout switches between "Standard" and "NumPad", and "Confirmar" (also
// Enter), "Cancelar" and "Layout do Teclado". Confirming checks the typed
// text; either way the dialog closes, a mismatch after "Senha Inválida!".
// Confirmada() tells the caller whether a typed password matched.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class TTeclado;

class TfSenha : public QDialog {
    Q_OBJECT
public:
    QLabel* lblSenha;
    QLineEdit* edtSenha;
    TTeclado* teclado;  // the keyboard of the current layout

    void btnConfirmarClick();
    void btnCancelarClick();
    void btnLayoutTecladoClick();
    // "Standard" or "NumPad".
    const std::string& LayoutTeclado() const { return layout_; }
    bool Confirmada() const { return confirmada_; }

protected:
    TfSenha(const char* rotulo, QWidget* parent);

    virtual bool Confere(const std::string& digitada) = 0;

    // A password of the settings row that is only compared: a stored hash is
    // verified; an old value (stored in the clear) must equal the typed text
    // and is then replaced, in `coluna` of configuracao and in `guardada`, by
    // the hash of the typed text (committed). An empty stored value means no
    // password: only an empty text matches it, and it stays empty.
    static bool SenhaGuardadaConfere(const char* coluna, const std::string& digitada, std::string& guardada);

private:
    bool confirmada_ = false;
    std::string layout_ = "Standard";
    TTeclado* tecladoPadrao_;
    TTeclado* tecladoNumerico_;
};
