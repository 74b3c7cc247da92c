/*
 * Runs the dialog for one payment form: the amount starts at the remaining balance and can be
 * confirmed as money or as a percentage of the gross total. pagar turns the input into an amount,
 * refuses negatives and asks for the supervisor password when the form requires it. It then hands
 * the amount to Registra, which refuses it, closes the dialog with no result, or records a
 * TPagamentoLancado.
 */
#include "pos/receb/uPagamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/FormatBR.h"
#include "platform/ui/BotaoOcupado.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/uGuarda.h"

namespace {

// The formapagto tipo of discount forms, whose amounts are capped by LimiteDesconto.
constexpr int TipoDesconto = 1;

} // namespace

TfPagamento::TfPagamento(TFormaPagto forma, TSituacaoPagamento situacao, std::function<void(QDialog&)> exibeModal,
                         QWidget* parent)
    : QDialog(parent), forma_(std::move(forma)), situacao_(situacao), exibeModal_(std::move(exibeModal)) {
    setWindowTitle(QString::fromStdString(forma_.descricao));
    auto* titulo = new QLabel("Pagamento");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    edtValor = new QLineEdit(QString::fromStdString(FormatBR::Numero(situacao_.Resto.Round(2), 2)));
    edtValor->setObjectName("edtValor");
    edtValor->setAlignment(Qt::AlignRight);
    // Enter in the field confirms as money, the same as Confirmar $.
    connect(edtValor, &QLineEdit::returnPressed, this, [this] { pagar(0); });
    btnConfirmarValor = new QPushButton("Confirmar $");
    btnConfirmarPercento = new QPushButton("Confirmar %");
    btnCancelar = new QPushButton("Cancelar");
    for (QPushButton* b : {btnConfirmarValor, btnConfirmarPercento, btnCancelar}) b->setAutoDefault(false);
    connect(btnConfirmarValor, &QPushButton::clicked, this, [this] { pagar(0); });
    connect(btnConfirmarPercento, &QPushButton::clicked, this, [this] { pagar(1); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmarValor);
    botoes->addWidget(btnConfirmarPercento);
    botoes->addWidget(btnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(titulo);
    tudo->addWidget(edtValor);
    tudo->addLayout(botoes);
    edtValor->selectAll();
    edtValor->setFocus();
}

void TfPagamento::pagar(int tipo) {
    const BotaoOcupado ocupado(tipo == 1 ? btnConfirmarPercento : btnConfirmarValor);
    ExecutaComGuarda([this, tipo] {
        if (forma_.nfce == "S") vEnviarNFCE = true;
        const Currency digitado = FormatBR::ParaMoeda(edtValor->text().toStdString());
        // Percent example: a TotalBruto of 200,00 with 10 typed gives 200,00 × 0.10 = 20,00; in
        // money mode the typed amount is used as is, and both are rounded to two decimals.
        const Currency valor =
            (tipo == 1 ? situacao_.TotalBruto * (digitado.ToDouble() / 100) : digitado).Round(2);
        // A negative amount would pass every limit below and turn a payment or
        // a discount into a surcharge.
        if (valor < Currency(0)) {
            Dialogs().ShowMessage("Valor não permitido!");
            return;
        }
        // The password comes before Registra, so a refused password leaves the dialog open with
        // nothing recorded.
        if (!Autorizado()) return;
        if (Registra(valor)) accept();
    });
}

bool TfPagamento::Autorizado() {
    if (forma_.senha != "S") return true;
    TfSenhaMaster senha(this);
    exibeModal_(senha);
    // Also kept in vSenhaMaster besides being returned.
    vSenhaMaster = senha.Confirmada();
    return vSenhaMaster;
}

bool TfPagamento::Registra(Currency valor) {
    // An amount above the rest is accepted only for the cash form, with the second field false;
    // for other forms the message is shown and true still closes the dialog, with no result.
    if (valor > situacao_.Resto) {
        if (forma_.codigo != FormaDinheiro) {
            Dialogs().ShowMessage("Para valores maiores que a pagar, somente dinheiro!");
            return true;
        }
        resultado_ = TPagamentoLancado{valor, false};
        return true;
    }
    const Currency ja = situacao_.JaLancado.value_or(Currency());
    // Example: a limit of 10,00 with 6,00 already launched refuses 5,00 (11,00) and accepts 4,00;
    // returning false keeps the dialog open for another amount.
    if (forma_.tipo == TipoDesconto && (valor + ja).Round(2) > situacao_.LimiteDesconto.Round(2)) {
        // The cashier is told how far the form goes.
        Dialogs().ShowMessage("Valor não permitido! Desconto máximo " + FormatBR::Mascara(forma_.desconto, "0.##") +
                              "% = " + FormatBR::Moeda(situacao_.LimiteDesconto.Round(2)) +
                              (ja > Currency() ? " (já lançados " + FormatBR::Moeda(ja.Round(2)) + ")" : "") + ".");
        return false;
    }
    // Within the rest and within any discount limit, the payment is recorded with its second field
    // true.
    resultado_ = TPagamentoLancado{valor, true};
    return true;
}
