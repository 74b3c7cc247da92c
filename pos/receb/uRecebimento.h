#pragma once
// The payment form: the cashier picks one or several payments for an open
// tab (registered payment forms, discount forms and loyalty points) and
// confirms, which closes the tab into an order in one commit: order number
// from COD_PEDIDO, the lines read into itenspedido, the order into pedido,
// the payments into pagcaixa (points also into pontos_pendentes) and the
// deletion of exactly the lines read, and the receipt request when the print
// server prints it; a line added to the tab meanwhile (by the waiters' app)
// stays open. Then the NFC-e step runs, the loyalty consumption is recorded
// and a receipt printed here is printed. The order number
// is drawn once per form: when the connection breaks during the close-out
// the form stays open, and Confirmar again finds the order if the server
// stored it (its answer lost) instead of storing it twice.
#include <QDialog>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/Currency.h"
#include "platform/db/DbMemTable.h"
#include "platform/db/DbQuery.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/receb/uFormaPagto.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TGradeBotoes;

// What the payment form needs of the main window, given by its caller.
struct TRecebimentoPrincipal {
    // The main window's receipt choice ("S" or "N"), read and written.
    std::function<std::string()> vrecibo;
    std::function<void(const std::string&)> DefineRecibo;
    // The logged-in user. The register is not kept here: the close-out books
    // into the register open when it writes.
    std::function<int()> vusucod;
};

class TfRecebimento : public QDialog {
    Q_OBJECT
public:
    TfRecebimento(int cliente, TRecebimentoPrincipal principal, QWidget* parent = nullptr);
    ~TfRecebimento() override;

    // State.
    int vCliente;             // the tab
    Currency vTotalBruto;     // the tab's TOTAL rounded: the amount to pay
    Currency vrecebido;       // sum of the payment rows
    Currency vResto;          // still to pay (never below 0)
    Currency vTroco;          // received beyond the total
    bool vEnviarNFCE = false; // a payment row taken has a form with NFCE = "S"
    bool vImpressao = false;  // print the receipt here after the close-out
    int vPedido = 0;          // order number, drawn at the first confirmation and kept for a retry
    Currency vDescontos;      // discount sum of the last confirmation
    int vCaixa = 0;           // register of the last confirmation: the one open when it wrote

    // Payment rows: codigo, descricao, tipo, valor, perdesc, desconto, cartao.
    TDbMemTable tabpagamentos;
    // The tab's lines and its totals (conspedido), read together when the
    // form is shown: the close-out writes exactly these.
    TComandaAberta comanda;
    TDbQuery qConsPedido;
    // The tab as the orders map shows it (name, picture, amounts).
    TDbQuery qTab;

    // Shows a dialog modally (exec); tests replace it to act on the dialog.
    std::function<void(QDialog&)> ExibeModal;
    // Prints the receipt of an order on this terminal's printer (rota.ini
    // IMPRESSAO PRINTNOME) without a print dialog.
    std::function<void(int pedido)> ImprimeRecibo;
    // The NFC-e of the order just committed, asked for by the cashier or by a
    // payment form: the NFC-e data dialog and the issue; true when issued.
    // It runs after the order's commit, inside the handler guard, so its
    // failure never touches the order.
    std::function<bool(int pedido, Currency desconto)> EmitirNFCeDoPedido;
    // The pause on "Processando: Finalizando..." before the panel hides.
    std::chrono::milliseconds EsperaFinal{1500};

    // Controls.
    TGradeBotoes* gridFPagto;
    QTableWidget* gridPagamentos;
    QLabel* lblCliente;
    QLabel* lblNome;
    QLabel* lblPessoas;
    QLabel* lblFoto;
    QLineEdit* edtConsumo;
    QLineEdit* edtServico;
    QLineEdit* edtCouvert;
    QLineEdit* edtTotal;
    QLineEdit* edtRecebido;
    QLineEdit* edtTroco;
    QLineEdit* edtAPagar;
    QCheckBox* ckRecibo;
    QCheckBox* ckNFCe;
    QWidget* pnlfidelidade;
    QLineEdit* edtfidelidade;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QWidget* pnlprocesso;
    QLabel* lblProcesso;

    // Handlers.
    // Reads the tab and the payment forms; false (after its message) when
    // the tab cannot be read.
    bool FormShow();
    void FormClose();
    void gridFPagtoClick(int indice);  // tile of the grid (0-based row of qFormasPagto)
    void ckReciboClick();
    void btnPesqCartaoClick();         // TfPesqCartoes, mode 0
    void btnConfirmarClick();          // "Confirmar (F12)": the close-out
    void btnCancelarClick();
    // Closing (confirmed or cancelled) runs FormClose.
    void done(int resultado) override;
    // Cancelar, Esc: after a lost answer, finishes a close-out the server stored.
    void reject() override;

    // For the payment dialogs.
    // The payment form of the current row of TDM.qFormasPagto.
    TFormaPagto FormaAtual() const;
    // The row of the form `codigo`, made current; false when none.
    bool LocalizaPagamento(int codigo);
    // Appends a payment row and posts it.
    void IncluiPagamento(const TFormaPagto& forma, Currency valor, bool comLimites, const std::string& cartao = "");
    // Adds to the current row's value and posts it.
    void SomaPagamento(Currency valor);
    // The money limit of a discount form on this tab.
    Currency LimiteDesconto(const TFormaPagto& forma) const;
    // The received sum, the change, what is left and "Confirmar", after every post.
    void AtualizaValores();
    // The amount dialog of a registered payment form, and its row.
    void Paga(const TFormaPagto& forma);
    // Shows a step in the progress panel and lets pending messages run.
    void Passo(const std::string& texto);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MontaTela();
    void DefinePagamentos();
    void LeComanda();
    void MostraComanda();
    void CarregaFormas();
    void MostraPagamentos();
    void FechamentoPedido();
    // The register of the order vPedido when a former attempt stored it.
    std::optional<int> CaixaDoPedidoGravado();
    bool PedidoExiste(int pedido);
    int NumeroDoPedido();
    bool AvisaFalha(const std::exception& e);
    std::string Descricao() const;
    std::string DepoisDaPerda(const std::exception& e) const;
    // The order, its lines and payments and the tab's lines deleted, in one commit.
    void GravaFechamento();
    void GravaItens();
    void GravaPedido();
    void GravaPagamentos();
    void MarcaItens();
    void ApagaItens();
    // The receipt is asked for the print server (a prefechamento row).
    bool ReciboNaFila() const;
    void GravaRecibo();
    void Recibo();
    void NFCe();
    void RegistraFidelidade();
    void Trava();
    void Destrava();
    void Finaliza();
    void Espera();

    TRecebimentoPrincipal principal_;
    bool travado_ = false;  // this form's input lock is on
    // The close-out whose commit's answer was lost: the server may have stored it.
    TGravacaoUnica fechamento_;
    // An attempt of this close-out was made (and failed, or it would have
    // closed the form): its number may have been taken since.
    bool tentado_ = false;
    // The last close-out written queued the receipt in its own commit.
    bool reciboNaUnidade_ = false;
};

// Shows the payment form of the tab modally and releases it (the callers'
// AbreRecebimento).
void ExibeRecebimento(int cliente, TRecebimentoPrincipal principal, QWidget* pai);
