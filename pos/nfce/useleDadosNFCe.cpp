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

#include "platform/db/DbQuery.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uRotinasNFCe.h"

TfseleDadosNFCe::TfseleDadosNFCe(int vFormaPagto, QWidget* parent)
    : TFormulario(parent), vFormaPagto_(vFormaPagto) {
    MontaTela();
}

void TfseleDadosNFCe::MontaTela() {
    setWindowTitle("Dados para a NFCe");
    edtCPF = new QLineEdit;
    edtCPF->setObjectName("edtCPF");
    edtCPF->setMaxLength(14);
    edtCPF->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtCPF));
    edtNome = new QLineEdit;
    edtNome->setObjectName("edtNome");
    edtNome->setMaxLength(100);
    cbBandeira = new QComboBox;
    cbBandeira->setObjectName("cbBandeira");
    edtAutorizacao = new QLineEdit;
    edtAutorizacao->setObjectName("edtAutorizacao");
    connect(edtAutorizacao, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtAutorizacao->cursorPosition();
        edtAutorizacao->setText(texto.toUpper());
        edtAutorizacao->setCursorPosition(cursor);
    });
    lblBandeira_ = new QLabel("BANDEIRA:");
    lblAutorizacao_ = new QLabel("AUTORIZAÇÃO:");

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel("CPF/CNPJ: "), 0, 0);
    campos->addWidget(edtCPF, 0, 1);
    campos->addWidget(new QLabel("NOME/RAZÃO: "), 1, 0);
    campos->addWidget(edtNome, 1, 1);
    campos->addWidget(lblBandeira_, 2, 0);
    campos->addWidget(cbBandeira, 2, 1);
    campos->addWidget(lblAutorizacao_, 3, 0);
    campos->addWidget(edtAutorizacao, 3, 1);

    btnConfirmar = new QPushButton("Confirmar");
    btnCancelar = new QPushButton("Cancelar");
    for (QPushButton* b : {btnConfirmar, btnCancelar}) b->setAutoDefault(false);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);

    auto* tela = new QVBoxLayout(this);
    tela->addLayout(campos);
    tela->addLayout(botoes);
}

void TfseleDadosNFCe::FormShow() {
    const bool cartao = FormaCartao(vFormaPagto_);
    for (QWidget* w : std::initializer_list<QWidget*>{lblBandeira_, cbBandeira, lblAutorizacao_, edtAutorizacao})
        w->setVisible(cartao);
    if (cartao) ExecutaComGuarda([this] { CarregaBandeiras(); });
    edtCPF->setFocus();
}

void TfseleDadosNFCe::CarregaBandeiras() {
    cbBandeira->clear();
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select codigo, descricao from card_bandeira order by codigo");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        cbBandeira->addItem(QString::fromStdString(q.FieldByName("DESCRICAO").AsString()),
                            q.FieldByName("CODIGO").AsInteger());
    if (cbBandeira->count() > 0) cbBandeira->setCurrentIndex(0);
}

void TfseleDadosNFCe::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (auto* botao = qobject_cast<QPushButton*>(focusWidget()))
        botao->click();
    else
        focusNextChild();
}

void TfseleDadosNFCe::btnConfirmarClick() {
    TDadosNFCe dados;
    dados.CPF = SoNumeros(edtCPF->text().toStdString());
    dados.Nome = edtNome->text().toStdString();
    if (FormaCartao(vFormaPagto_)) {
        if (cbBandeira->currentIndex() >= 0) dados.Bandeira = cbBandeira->currentData().toInt();
        dados.Autorizacao = edtAutorizacao->text().toUpper().toStdString();
    }
    resultado_ = std::move(dados);
    accept();
}

void TfseleDadosNFCe::btnCancelarClick() { reject(); }
