#pragma once
// The settings form: the single settings row (company, sales floor,
// promotions, supervisor passwords, NFC-e numbering, certificate, folders,
// web services, tax regime, the e-mail accounts of one NFC-e and of the
// period's files, the tax table's address) and this terminal's own keys of
// rota.ini (database connection, role, cashier's printer, the waiters' REST
// server, the loyalty card), with the fiscal operations of the company.
//
// "Alterar" puts the row into editing; "Gravar" saves the row and the
// rota.ini keys together: the keys of rota.ini are written only where they
// differ from what the file holds, the row is posted and
// committed, and when any step fails neither rota.ini nor the row keeps a
// change (the file is put back as it was, the row stays in editing).
// The mail ports and the tax table's address are checked at save, and the
// state of the tax authority's services follows the company's state.
// Secrets are masked on screen: the certificate password, the CSC and the
// SMTP passwords are shown as dots; the supervisor passwords keep hashes.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "backoffice/nfce/uNumerosNaoAutorizados.h"
#include "pos/core/uGravacaoUnica.h"
#include "platform/ui/DbBinding.h"
#include "pos/core/uFormulario.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDM;

class TfcadConfiguracao : public TFormulario<QDialog> {
    Q_OBJECT
public:
    TfcadConfiguracao(TDM& dm, QWidget* dono);
    ~TfcadConfiguracao() override;

    // The SSL type names, in the order of the enumeration (WSSSL stores the index).
    static const std::vector<std::string>& TiposSSL();

    void FormShow() override;
    void FormClose() override;
    void AdvMetroButton1Click();
    void btnEditarClick();
    void advglwbtnbgravarClick();
    void advglwbtnbcancelarClick();
    void ds1StateChange();
    void btn1Click();
    void sb_cidadesClick();
    void btDirClick(QLineEdit* edit);  // the six file folders and the schema folder
    void btDir8Click();
    void cbMEIClick();
    void TabSheet1Enter();
    void cbFidelidadeClick();
    void pgMobileShow();
    void CarregaImpressoras();
    // The fiscal buttons.
    void btStatusClick();
    void btValidadeClick();
    void btcert1Click();
    void btcert2Click();
    void btnInutilizarClick();
    void JvTransparentButton1Click();
    void btnCancChaveClick();
    void btnCancXMLClick();

    // Header and buttons.
    QLabel* lbl1;
    QPushButton* AdvMetroButton1;
    QPushButton* btnEditar;
    QPushButton* advglwbtnbgravar;
    QPushButton* advglwbtnbcancelar;
    QTabWidget* pgPaginas;
    QWidget* TabCadastro;
    QWidget* TabNFCe;
    QWidget* TabSheet1;  // "MEI"
    QWidget* TabFiscais;
    QWidget* TabTerminal;
    QWidget* pgMobile;

    // Terminal keys of rota.ini.
    QLineEdit* edtBanco;
    QPushButton* btn1;
    QLineEdit* edtServidor;
    QLineEdit* edtPorta;
    QComboBox* cbComportamento;
    QCheckBox* ckImpLocal;
    QComboBox* cbImpressora;
    QCheckBox* ckVisualizar;
    QLineEdit* edtPortaRDW;
    QCheckBox* swAbreRDW;
    // The app's pair (TParDoApp): shown, never edited here; the password as
    // dots until "Mostrar".
    QLineEdit* edtUsuarioApp;
    QLineEdit* edtSenhaApp;
    QPushButton* btnMostrarSenhaApp;
    QLabel* lblParApp;
    QLabel* lblIP;
    QLineEdit* edtGrupo;
    QLineEdit* edtEmpresaFidelidade;
    QCheckBox* cbFidelidade;
    std::string vckFidelidade;

    // Row controls reached by the handlers.
    QPushButton* sb_cidades;
    QLineEdit* edtCertSerie;
    QLineEdit* edtCertSenha;
    QPushButton* btcert1;
    QPushButton* btcert2;
    QPushButton* btValidade;
    QPushButton* btStatus;
    std::vector<QPushButton*> btDir;  // btDir1 .. btDir8
    QLineEdit* edtLogo;
    QComboBox* cbSSL;
    QCheckBox* cbMEI;
    QGroupBox* grpCRT;
    QPushButton* btnInutilizar;
    QPushButton* JvTransparentButton1;
    QPushButton* btnCancChave;
    QPushButton* btnCancXML;

    TDbBinding* ds1;

private:
    void MontaTela();
    QWidget* MontaCadastro();
    QWidget* MontaNFCe();
    QWidget* MontaMEI();
    QWidget* MontaFiscais();
    QFormLayout* MontaContaEnvio();
    QFormLayout* MontaTabelaIBPT();
    QWidget* MontaTerminal();
    QWidget* MontaMobile();
    QLineEdit* Edita(const char* nome, const char* campo, int tamanho, TDbBinding::TEdit opcoes = {});
    QLineEdit* EditaSegredo(const char* nome, const char* campo, int tamanho);
    QCheckBox* Marca(const char* nome, const char* campo, const char* texto);
    QLineEdit* Pasta(const char* nome, const char* campo, QWidget*& linha);
    void LeRota();
    // The app's pair as rota.ini holds it now.
    void LeParDoApp();
    // Shows the app's password (and notes it seen), or hides it again.
    void btnMostrarSenhaAppClick(bool mostra);
    void Gravar();
    void GravaRota();
    void ConfereObrigatorios();
    void ConfereContas();
    void UFDosServicos();
    void Responde(const std::optional<std::vector<std::string>>& linhas);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    TDM& dm_;
    int vigia_ = 0;
    TGravacaoUnica gravacao_;  // the last save of the settings
    TBaixaInutilizados baixa_{dm_};  // the accepted disablements' numbers off the list
};
