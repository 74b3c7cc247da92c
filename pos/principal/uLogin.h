#pragma once
// The login dialog: user name and password checked against `usuarios`; on
// success the user's row is copied into DM->tabLogin and the user is the
// result the main window reads. It also offers the visual style chooser and an
// on-screen keyboard. It closes only after a login or through "Cancelar",
// which ends the program.
#include <QDialog>

#include <optional>
#include <string>

#include "platform/DateTime.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTeclado;

// The user who logged in.
struct TUsuarioLogado {
    int Codigo = 0;
    std::string Login;
};

class TfLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfLogin(QWidget* parent = nullptr);

    // The user once the login succeeded (the row is also in TDM.tabLogin).
    const std::optional<TUsuarioLogado>& Resultado() const { return resultado_; }

    // "Bom Dia!" from 06:00:00 to before 12:00:00, "Boa Tarde!" from
    // 12:00:00 to 18:00:00 inclusive, "Boa Noite!" otherwise.
    static std::string Saudacao();
    static std::string Saudacao(TDateTime agora);

    // Switches the program to the named Qt style; a name Qt lacks gives Fusion.
    static void AplicaEstilo(const std::string& estilo);

    void FormShow();
    bool FormCloseQuery() const { return vfechar; }
    void btnacessarClick();
    void btncancelarClick();
    void btTecladoClick();
    void cbEstiloChange();

    bool vfechar = false;

    // The longest name and password the fields take: usuarios.LOGIN is
    // varchar(15); a password is kept as its hash, whose column holds 120.
    static constexpr int TamanhoLogin = 15;
    static constexpr int TamanhoSenha = 120;

    QLabel* lbl1;
    QComboBox* cbEstilo;
    QLineEdit* edtusu;
    QLineEdit* edtsenha;
    QPushButton* btnacessar;
    QPushButton* btncancelar;
    QPushButton* btTeclado;
    QWidget* pnlteclado;
    TTeclado* TouchKeyboard1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Centraliza();
    void Acessa();
    bool SenhaConfere(const std::string& senha, const std::string& gravada, int codigo);

    std::optional<TUsuarioLogado> resultado_;
};
