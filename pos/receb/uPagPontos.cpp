/*
 * Builds and runs the points dialog. The card is typed, regrouped on each edit and looked up on
 * Enter, or it is picked through TfPesqCartoes. Either way MostraCartao fills the memo, sets
 * vvpontos and the suggested amount, and enables Confirmar. FormShow resets vvpontos and shows
 * whether the loyalty server answers. btnConfirmarClick checks the amount against zero and
 * vvpontos; when it passes, it stores the amount and the card digits as Resultado and accepts.
 */
#include "pos/receb/uPagPontos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbRecordSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextoDoCampo.h"
#include "pos/core/funcoes.h"
#include "pos/receb/uDMRest.h"
#include "pos/core/uGuarda.h"
#include "pos/receb/uPesqCartoes.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"

namespace {

// Dialog heights with the on-screen keyboard hidden and shown, applied by FormShow and
// btnTecladoClick.
constexpr int AlturaSemTeclado = 295;
constexpr int AlturaComTeclado = 650;

// A typed amount; an empty field is 0.
Currency LeValor(const QLineEdit* campo) {
    const std::string texto = TextoDoCampo(campo);
    // Example: "" gives 0, and "12,50" gives 12.50 through the Brazilian-format parser.
    return texto.empty() ? Currency() : FormatBR::ParaMoeda(texto);
}

} // namespace

TfPagPontos::TfPagPontos(Currency valorCompra, std::function<void(QDialog&)> exibeModal, QWidget* parent)
    : QDialog(parent), exibeModal_(std::move(exibeModal)) {
    setWindowTitle("Resgate de Pontos");
    auto* titulo = new QLabel("Resgate de Pontos");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    imgStatus = new QLabel;
    memo = new QPlainTextEdit("Informe o Número do Cartão");
    memo->setReadOnly(true);
    edtcartao = new QLineEdit;
    edtcartao->setObjectName("edtcartao");
    // textEdited fires only on user edits and not on the setText in edtcartaoChange, so the
    // reformatting does not recurse.
    connect(edtcartao, &QLineEdit::textEdited, this, [this] { edtcartaoChange(); });
    connect(edtcartao, &QLineEdit::returnPressed, this, [this] { edtcartaoEnter(); });
    auto* btnPesq = new QToolButton;
    btnPesq->setText("...");
    connect(btnPesq, &QToolButton::clicked, this, [this] { btnPesqClick(); });
    // Starts at 0,00 until a card is found.
    edtvalor = new QLineEdit("0,00");
    edtvalor->setObjectName("edtvalor");
    edtVCompra = new QLineEdit(QString::fromStdString(FormatBR::Numero(valorCompra, 2)));
    edtVCompra->setObjectName("edtVCompra");
    edtVCompra->setReadOnly(true);
    btnConfirmar = new QPushButton("Confirmar (F12)");
    btnConfirmar->setEnabled(false);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    auto* btnTeclado = new QPushButton("Teclado");
    connect(btnTeclado, &QPushButton::clicked, this, [this] { btnTecladoClick(); });
    auto* btnFechar = new QPushButton("Fechar");
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    // Not auto-default, so Enter in edtcartao triggers only the card lookup and not a button.
    for (QPushButton* b : {btnConfirmar, btnTeclado, btnFechar}) b->setAutoDefault(false);
    // Built hidden; btnTecladoClick shows it and grows the dialog.
    teclado = new TTeclado(TTeclado::Padrao());
    teclado->hide();

    auto* cartao = new QHBoxLayout;
    cartao->addWidget(new QLabel("Nº do Cartão"));
    cartao->addWidget(edtcartao, 1);
    cartao->addWidget(btnPesq);
    auto* valores = new QHBoxLayout;
    valores->addWidget(new QLabel("Valor do Resgate"));
    valores->addWidget(edtvalor);
    valores->addWidget(new QLabel("Valor da Compra"));
    valores->addWidget(edtVCompra);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnTeclado);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnFechar);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(titulo, 1);
    cabecalho->addWidget(imgStatus);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(cabecalho);
    tudo->addWidget(new QLabel("Dados do Cartão"));
    tudo->addWidget(memo, 1);
    tudo->addLayout(cartao);
    tudo->addLayout(valores);
    tudo->addWidget(teclado);
    tudo->addLayout(botoes);
}

void TfPagPontos::FormShow() {
    ExecutaComGuarda([this] {
        // Resets the points value for this showing; while it is 0, only an amount of 0 passes
        // btnConfirmarClick.
        vvpontos = Currency();
        resize(width(), AlturaSemTeclado);
        // The result only sets the status label; nothing else here depends on it.
        const bool ativo = ModuloFidelidade().ServidorFidelidadeAtivo();
        imgStatus->setText(ativo ? "OnLine" : "Off-Line");
        imgStatus->setStyleSheet(ativo ? "color: green; font-weight: bold;" : "color: red; font-weight: bold;");
        imgStatus->setToolTip(ativo ? "Servidor Fidelidade OnLine!" : "Servidor Fidelidade Off-Line!");
        edtcartao->setFocus();
    });
}

std::string TfPagPontos::FormataCartao(const std::string& texto) {
    // Example: "12a3456789" has digits 123456789 and gives "123-456-789"; seven digits give
    // "123-456-7"; sixteen give ""; up to three digits come back ungrouped.
    const std::string digitos = SoNumeros(texto);
    if (digitos.size() > 15) return "";
    if (digitos.size() <= 3) return digitos;
    std::string r;
    for (size_t i = 0; i < digitos.size(); i += 3) {
        if (!r.empty()) r += "-";
        r += digitos.substr(i, 3);
    }
    return r;
}

void TfPagPontos::edtcartaoChange() {
    edtcartao->setText(QString::fromStdString(FormataCartao(TextoDoCampo(edtcartao))));
    // Puts the cursor at the end so typing continues after the last group.
    edtcartao->setCursorPosition(edtcartao->text().size());
}

void TfPagPontos::edtcartaoEnter() {
    ExecutaComGuarda([this] {
        TDMRest& fidelidade = ModuloFidelidade();
        // The lookup uses only the field's digits, so the separators added by FormataCartao never
        // reach the query.
        fidelidade.AbreCartoes(" and c.codigo = :codigo order by codigo",
                               {{"codigo", TDbValue(SoNumeros(TextoDoCampo(edtcartao)))}});
        TDbRecordSet& q = fidelidade.qRDWCartoes;
        // STATUS is computed by SqlCartoes: "S" when the card's visits reach its company's visit
        // count.
        if (q.IsEmpty())
            Dialogs().ShowMessage("Cartão Inválido ou não localizado!");
        else if (q.FieldByName("STATUS").AsString() != "S")
            Dialogs().ShowMessage("Cartão sem direito a resgate!");
        else
            MostraCartao(q);
        // The query is closed on each of the three outcomes, after MostraCartao has copied what it
        // needs.
        fidelidade.FechaCartoes();
    });
}

void TfPagPontos::MostraCartao(TDbRecordSet& cartao) {
    auto campo = [&cartao](const char* nome) { return cartao.FieldByName(nome).AsString(); };
    // Replaces the typed text with the stored code, which also covers cards picked in the search.
    edtcartao->setText(QString::fromStdString(campo("CODIGO")));
    vstatus = "S";
    vvpontos = cartao.FieldByName("VPONTOS").AsCurrency();
    // Suggests the smaller of bill and points: a bill of 80,00 with points worth 50,00 suggests
    // 50,00, while a bill of 30,00 suggests 30,00.
    edtvalor->setText(QString::fromStdString(FormatBR::Numero(std::min(LeValor(edtVCompra), vvpontos), 2)));
    memo->setPlainText(QString::fromStdString("Cartão   : " + campo("CODIGO") + "\nNome     : " + campo("NOME") +
                                              "\nEndereço : " + campo("ENDERECO") + "\nCelular  : " +
                                              campo("TEL_CELULAR") + "\nPontuação: " + campo("PONTOS") +
                                              "\nV.Pontos : " + FormatBR::Moeda(vvpontos)));
    btnConfirmar->setEnabled(true);
    edtvalor->setFocus();
    edtvalor->selectAll();
}

void TfPagPontos::btnPesqClick() {
    ExecutaComGuarda([this] {
        // The chosen card comes back through MostraCartao; exibeModal_ decides how the search is
        // shown.
        TfPesqCartoes pesquisa(1, [this](TDbRecordSet& cartao) { MostraCartao(cartao); },
                               this);
        exibeModal_(pesquisa);
    });
}

void TfPagPontos::btnTecladoClick() {
    const bool mostra = !teclado->isVisible();
    teclado->setVisible(mostra);
    // Toggles between the two heights and keeps the width.
    resize(width(), mostra ? AlturaComTeclado : AlturaSemTeclado);
}

void TfPagPontos::btnConfirmarClick() {
    ExecutaComGuarda([this] {
        // Rounded to two decimals before both checks; an amount of 0 passes them.
        const Currency valor = LeValor(edtvalor).Round(2);
        if (valor < Currency(0)) {
            Dialogs().ShowMessage("Valor não permitido!");
            edtvalor->setFocus();
            return;
        }
        // The points are rounded the same way, so 50,004 in points allows up to 50,00.
        if (valor > vvpontos.Round(2)) {
            Dialogs().ShowMessage("Valor informado, meno que saldo em pontos!");
            edtvalor->setFocus();
            return;
        }
        // Only the card's digits go into the result, as TResgatePontos expects.
        resultado_ = TResgatePontos{valor, SoNumeros(TextoDoCampo(edtcartao))};
        accept();
    });
}

void TfPagPontos::keyPressEvent(QKeyEvent* event) {
    // F12 runs the same confirmation as the button; every other key keeps QDialog's handling, such
    // as Esc closing the dialog.
    if (event->key() == Qt::Key_F12) {
        btnConfirmarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
