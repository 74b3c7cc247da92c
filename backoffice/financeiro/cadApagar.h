#pragma once
// Accounts payable ("Contas a Pagar"): registers the bills to pay, lists
// them by due state or period, prints the list, and records a payment with
// surcharge, discount and payment date, booked or not against the open cash
// register (the register's closing report subtracts the booked ones).
#include <functional>
#include <memory>

#include "backoffice/cadastros/uCadastroBase.h"
#include "pos/core/uGravacaoUnica.h"
#include "platform/DateTime.h"
#include "platform/ui/CampoNumero.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class TrelApagar;

// What the screen reads of the main window's session.
struct TCaixaApagar {
    std::function<std::string()> vcaixaaberto;  // "S" while a register is open
    std::function<int()> vncaixa;               // its number
};

class TfcadApagar : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadApagar(TDM& dm, TCaixaApagar caixa, QWidget* dono);
    ~TfcadApagar() override;

    void FormShow() override;
    void acoes(int acao) override;
    void btnTodasClick();
    void btnVencidasClick();
    void btnVencendoHojeClick();
    void btnPagasClick();
    void btnPagarClick();      // "Pagar Conta"
    void btnConfirmarClick();  // of the payment panel
    void btnCancelarPagClick();
    // "Relatórios": the report in the preview.
    void Relatorios() override;

    // Today, for the lists and the payment date (tests fix it).
    std::function<TDateTime()> Hoje = Date;
    TrelApagar& Relatorio() { return *rel_; }

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtNOMEFOR;
    QLineEdit* dbedtVALOR;
    QLineEdit* dbedtVENCIMENTO;
    QLineEdit* dbedtREFERENCIA;
    QLineEdit* dbedtACRESCIMO;
    QLineEdit* dbedtDESCONTO;
    QLineEdit* dbedtPAGO;
    QLineEdit* dbedtDATAPAG;
    QCheckBox* dbchkCAIXA;
    QPushButton* btnPagar;
    QPushButton* btnTodas;
    QPushButton* btnVencidas;
    QPushButton* btnVencendoHoje;
    QPushButton* btnPagas;
    QDateEdit* edataini;
    QDateEdit* edatafim;
    // The payment panel "Pagamento".
    QFrame* pnlPagamento;
    QLineEdit* edtValor;
    TCampoNumero* edtAcrescimo;
    TCampoNumero* edtDesconto;
    QLineEdit* edtApagar;
    QDateEdit* edtDatapag;
    QCheckBox* ckCaixa;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelarPag;

protected:
    void PrimeiraLista(TDbDataSet& q) override;
    std::string PerguntaExclusao() override { return "Confirma a exclusão da conta?"; }
    QWidget* PrimeiroCampo(bool) override { return dbedtVENCIMENTO; }

private:
    void MontaCadastro();
    void MontaPagamento();
    void MontaConsulta();
    void Lista(const std::string& sql, const std::string& filtro);
    // The list's rows into the grid, its columns wide enough, and their count.
    void MostraLista();
    TDateTime InicioDoPeriodo();
    Currency APagar() const;
    void CalculaAPagar();
    // The payment panel belongs to one bill: while it is open the rest of
    // the screen is locked, so no other bill becomes current under it.
    void MostraPagamento(bool visivel);
    // The bill under payment read again from the database: unpaid and still there.
    bool ContaAPagar(int codigo);
    void FechaPagamento();
    QColor CorDaConta(int registro) const;

    TCaixaApagar caixa_;
    std::unique_ptr<TrelApagar> rel_;
    bool corLigada_ = false;
    int contaPagando_ = 0;  // the code of the bill the panel pays; 0 while it is closed
    TGravacaoUnica pagamento_;  // the last payment confirmed
};
