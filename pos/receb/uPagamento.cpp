#include "pos/receb/uPagamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/uGuarda.h"
#include "pos/comum/uSenhaMaster.h"

namespace {

constexpr int FormaDinheiro = 1;
constexpr int TipoDesconto = 1;

} // namespace

TfPagamento::TfPagamento(TfRecebimento& recebimento, TFormaPagto forma, QWidget* parent)
    : QDialog(parent), recebimento_(recebimento), forma_(std::move(forma)) {
    setWindowTitle(QString::fromStdString(forma_.descricao));
    auto* titulo = new QLabel("Pagamento");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    edtValor = new QLineEdit(QString::fromStdString(FormatBR::Numero(recebimento_.vResto.Round(2), 2)));
    edtValor->setObjectName("edtValor");
    edtValor->setAlignment(Qt::AlignRight);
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
    QPushButton* botao = tipo == 1 ? btnConfirmarPercento : btnConfirmarValor;
    botao->setEnabled(false);
    ExecutaComGuarda([this, tipo] {
        if (forma_.nfce == "S") recebimento_.vEnviarNFCE = true;
        const Currency digitado = FormatBR::ParaMoeda(edtValor->text().toStdString());
        const Currency valor =
            (tipo == 1 ? recebimento_.vTotalBruto * (digitado.ToDouble() / 100) : digitado).Round(2);
        // A negative amount would pass every limit below and turn a payment or
        // a discount into a surcharge.
        if (valor < Currency(0)) {
            Dialogs().ShowMessage("Valor não permitido!");
            return;
        }
        if (!Autorizado()) return;
        if (Registra(valor)) accept();
    });
    botao->setEnabled(true);
}

bool TfPagamento::Autorizado() {
    if (forma_.senha != "S") return true;
    TfSenhaMaster senha(this);
    recebimento_.ExibeModal(senha);
    vSenhaMaster = senha.Confirmada();
    return vSenhaMaster;
}

bool TfPagamento::Registra(Currency valor) {
    const bool existe = recebimento_.LocalizaPagamento(forma_.codigo);
    if (valor > recebimento_.vResto) {
        if (forma_.codigo != FormaDinheiro) {
            Dialogs().ShowMessage("Para valores maiores que a pagar, somente dinheiro!");
            return true;
        }
        if (existe)
            recebimento_.SomaPagamento(valor);
        else
            recebimento_.IncluiPagamento(forma_, valor, false);
        return true;
    }
    if (existe) {
        if (forma_.tipo == TipoDesconto) {
            const Currency ja = recebimento_.tabpagamentos.FieldByName("valor").AsCurrency();
            const Currency limite = recebimento_.tabpagamentos.FieldByName("desconto").AsCurrency();
            if ((valor + ja).Round(2) > limite.Round(2)) {
                Dialogs().ShowMessage("Valor não permitido!");
                return false;
            }
        }
        recebimento_.SomaPagamento(valor);
        return true;
    }
    if (forma_.tipo == TipoDesconto && valor > recebimento_.LimiteDesconto(forma_).Round(2)) {
        Dialogs().ShowMessage("Valor não permitido!");
        return false;
    }
    recebimento_.IncluiPagamento(forma_, valor, true);
    return true;
}
