/*
 * Collects the buyer's CPF or CNPJ and name for an NFC-e and, when the order's payment code is a
 * card code, one brand and one authorisation per card payment. MontaTela builds the fields once
 * from the card payments given; FormShow shows or hides the card fields by the payment code and
 * loads the brands; confirming checks the document, gathers everything into resultado_ and
 * accepts. Enter moves from field to field instead of closing the dialog.
 */
#include "pos/nfce/useleDadosNFCe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "fiscal/base/FiscValidador.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uRotinasNFCe.h"

namespace {

// The longest buyer's name the document takes.
constexpr int TamanhoNome = 60;

// Upper case as it is typed, the cursor kept.
void MaiusculasAoDigitar(QLineEdit* campo) {
    // textEdited fires only on the cashier's edits, not on setText, so rewriting the text here
    // does not call this again; setText moves the cursor to the end, hence it is put back.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const int cursor = campo->cursorPosition();
        campo->setText(texto.toUpper());
        campo->setCursorPosition(cursor);
    });
}

} // namespace

TfseleDadosNFCe::TfseleDadosNFCe(int vFormaPagto, std::vector<TPagamentoCartao> cartoes, const std::string& qual,
                                 QWidget* parent)
    : TFormulario(parent), vFormaPagto_(vFormaPagto), cartoes_(std::move(cartoes)) {
    MontaTela(qual);
}

void TfseleDadosNFCe::MontaTela(const std::string& qual) {
    setWindowTitle("Dados para a NFCe");
    edtCPF = new QLineEdit;
    edtCPF->setObjectName("edtCPF");
    // Fourteen digits is the longest document, a CNPJ; the validator lets only digits in.
    edtCPF->setMaxLength(14);
    edtCPF->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtCPF));
    edtNome = new QLineEdit;
    edtNome->setObjectName("edtNome");
    edtNome->setMaxLength(TamanhoNome);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel("CPF/CNPJ: "), 0, 0);
    campos->addWidget(edtCPF, 0, 1);
    campos->addWidget(new QLabel("NOME/RAZÃO: "), 1, 0);
    campos->addWidget(edtNome, 1, 1);
    // One brand and one authorisation per card payment, under the payment's
    // description and value when the order has more than one.
    const size_t quantos = std::max<size_t>(cartoes_.size(), 1);
    // At least one pair is built even with no card payments listed, so front() below always has a
    // widget. With two payments the rows run: title 2, brand 3, authorisation 4, title 5, brand 6,
    // authorisation 7.
    int linha = 2;
    for (size_t i = 0; i < quantos; ++i) {
        if (cartoes_.size() > 1) {
            auto* titulo = new QLabel(QString::fromStdString("CARTÃO " + std::to_string(i + 1) + ": " +
                                                             cartoes_[i].Descricao + " " +
                                                             FormatBR::Moeda(cartoes_[i].Valor)));
            campos->addWidget(titulo, linha++, 0, 1, 2);
            controlesCartao_.push_back(titulo);
        }
        auto* bandeira = new QComboBox;
        // The first pair keeps the plain names, the following ones carry their number
        // (cbBandeira2, edtAutorizacao2…).
        bandeira->setObjectName(i == 0 ? "cbBandeira" : QString("cbBandeira%1").arg(i + 1));
        auto* autorizacao = new QLineEdit;
        autorizacao->setObjectName(i == 0 ? "edtAutorizacao" : QString("edtAutorizacao%1").arg(i + 1));
        MaiusculasAoDigitar(autorizacao);
        auto* lblBandeira = new QLabel("BANDEIRA:");
        auto* lblAutorizacao = new QLabel("AUTORIZAÇÃO:");
        campos->addWidget(lblBandeira, linha, 0);
        campos->addWidget(bandeira, linha++, 1);
        campos->addWidget(lblAutorizacao, linha, 0);
        campos->addWidget(autorizacao, linha++, 1);
        cbBandeiras.push_back(bandeira);
        edtAutorizacoes.push_back(autorizacao);
        controlesCartao_.insert(controlesCartao_.end(), {lblBandeira, bandeira, lblAutorizacao, autorizacao});
    }
    cbBandeira = cbBandeiras.front();
    edtAutorizacao = edtAutorizacoes.front();

    btnConfirmar = new QPushButton("Confirmar");
    btnCancelar = new QPushButton("Cancelar");
    // Without auto-default Enter reaches keyPressEvent instead of pressing a button.
    for (QPushButton* b : {btnConfirmar, btnCancelar}) b->setAutoDefault(false);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);

    auto* tela = new QVBoxLayout(this);
    if (!qual.empty()) {
        auto* pedido = new QLabel(QString::fromStdString(qual));
        pedido->setObjectName("lblPedido");
        tela->addWidget(pedido);
    }
    tela->addLayout(campos);
    tela->addLayout(botoes);
}

void TfseleDadosNFCe::FormShow() {
    // The card fields, titles included, are visible only for codes 2 and 3, and only then are the
    // brands read.
    const bool cartao = FormaCartao(vFormaPagto_);
    for (QWidget* w : controlesCartao_) w->setVisible(cartao);
    if (cartao) ExecutaComGuarda([this] { CarregaBandeiras(); });
    edtCPF->setFocus();
}

void TfseleDadosNFCe::CarregaBandeiras() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select codigo, descricao from card_bandeira order by codigo");
    q.Open();
    // The query is opened once and read again from the first row for each combo.
    for (QComboBox* bandeira : cbBandeiras) {
        bandeira->clear();
        for (q.First(); !q.Eof(); q.Next())
            bandeira->addItem(QString::fromStdString(q.FieldByName("DESCRICAO").AsString()),
                              q.FieldByName("CODIGO").AsInteger());
        if (bandeira->count() > 0) bandeira->setCurrentIndex(0);
    }
}

// Returns the message to show, empty when the document is fine; no document at all is accepted.
// The length picks the check: 11 digits CPF, 14 CNPJ, any other length is refused.
std::string TfseleDadosNFCe::ConfereDocumento(const std::string& digitos) const {
    if (digitos.empty()) return {};
    if (digitos.size() == 11)
        return ValidarDocumento(TFiscTipoDocumento::docCPF, digitos).empty() ? "" : "CPF inválido: confira os dígitos.";
    if (digitos.size() == 14)
        return ValidarDocumento(TFiscTipoDocumento::docCNPJ, digitos).empty() ? "" : "CNPJ inválido: confira os dígitos.";
    return "Informe o CPF com 11 dígitos ou o CNPJ com 14 dígitos.";
}

void TfseleDadosNFCe::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter on a focused button presses it; anywhere else it moves to the next field.
    if (auto* botao = qobject_cast<QPushButton*>(focusWidget()))
        botao->click();
    else
        focusNextChild();
}

void TfseleDadosNFCe::btnConfirmarClick() {
    TDadosNFCe dados;
    dados.CPF = SoNumeros(edtCPF->text().toStdString());
    if (const std::string erro = ConfereDocumento(dados.CPF); !erro.empty()) {
        Dialogs().ShowMessage(erro);
        edtCPF->setFocus();
        return;
    }
    dados.Nome = edtNome->text().toStdString();
    // The card data is taken only for card codes, one entry per combo in the order the payments
    // were given, so the entries line up with the card payments.
    if (FormaCartao(vFormaPagto_)) {
        for (size_t i = 0; i < cbBandeiras.size(); ++i) {
            TCartaoPagamento cartao;
            // A combo with no brand loaded (index -1) leaves the entry's Bandeira at its default.
            if (cbBandeiras[i]->currentIndex() >= 0) cartao.Bandeira = cbBandeiras[i]->currentData().toInt();
            cartao.Autorizacao = edtAutorizacoes[i]->text().toUpper().toStdString();
            dados.Cartoes.push_back(std::move(cartao));
        }
    }
    resultado_ = std::move(dados);
    accept();
}

void TfseleDadosNFCe::btnCancelarClick() { reject(); }
