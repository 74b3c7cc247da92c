/*
 * Builds the register-opening dialog and carries out the opening. The typed float is checked,
 * confirmed, and written as a new row of caixa with situation 'A' on DM's shared transaction,
 * inside abertura_'s recording. numero_ holds the number drawn for the last attempt not yet known
 * to be stored. On the next click btnAbreClick first asks abertura_ whether that attempt was
 * stored, and only if it was not does it take an amount again. Aberto moves numero_ into
 * resultado_ and accepts the dialog, so Resultado is set only on success.
 */
#include "pos/caixa/uAbreCaixa.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputLock.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"

TfAbreCaixa::TfAbreCaixa(int operador, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), operador_(operador) {
    setObjectName("fAbreCaixa");
    setWindowTitle("Abertura de Caixa");
    setFixedSize(466, 547);
    QPalette cor = palette();
    cor.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(cor);
    setAutoFillBackground(true);

    auto* titulo = new QLabel("Abertura de Caixa", this);
    titulo->setAlignment(Qt::AlignCenter);
    QFont fonte = titulo->font();
    fonte.setPointSize(18);
    fonte.setBold(true);
    titulo->setFont(fonte);

    // The field starts as zero in FormatBR's two-decimal form.
    edtvalor = new QLineEdit(FormatBR::Numero(Currency(0), 2).c_str(), this);
    edtvalor->setObjectName("edtvalor");
    edtvalor->setAlignment(Qt::AlignRight);
    // The zero is selected, so the first digit typed replaces it.
    edtvalor->selectAll();
    // Focus given to the dialog goes to the amount field, so what the keypad types lands there.
    setFocusProxy(edtvalor);
    btnAbre = new QPushButton("Confirmar", this);
    btnAbre->setObjectName("btnAbre");
    // Neither button is auto-default, so pressing Enter in the amount field presses no button;
    // only a click confirms or cancels.
    btnAbre->setAutoDefault(false);
    btnCancelar = new QPushButton("Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    btnCancelar->setAutoDefault(false);
    teclado = new TTeclado(TTeclado::Numerico(), this);
    teclado->setObjectName("teclado");

    auto* valor = new QHBoxLayout;
    valor->addWidget(new QLabel("Suprimento: ", this));
    valor->addWidget(edtvalor, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAbre);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(valor);
    layout->addLayout(botoes);
    layout->addWidget(teclado, 1);

    connect(btnAbre, &QPushButton::clicked, this, [this] { btnAbreClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Centred on the primary screen's usable area; without a screen the dialog stays where Qt
    // placed it.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// The opening float as typed: empty is zero; a negative amount or a text
// that is not a number is refused with its reason.
std::optional<Currency> TfAbreCaixa::Suprimento() const {
    // Blanks are trimmed first, so a field holding only spaces counts as empty and gives zero.
    const std::string texto = edtvalor->text().trimmed().toStdString();
    Currency valor;
    try {
        // FormatBR::ParaMoeda throws on text that is not a number; any std::exception it raises is
        // turned into the message below.
        valor = texto.empty() ? Currency(0) : FormatBR::ParaMoeda(texto);
    } catch (const std::exception&) {
        Dialogs().ShowMessage("Valor do suprimento inválido!");
        return std::nullopt;
    }
    if (valor < Currency(0)) {
        Dialogs().ShowMessage("O suprimento não pode ser negativo!");
        return std::nullopt;
    }
    return valor;
}

void TfAbreCaixa::btnAbreClick() {
    // Disabled for the whole attempt so a second click cannot start another opening while this one
    // runs. It is re-enabled after every outcome, including caught failures.
    btnAbre->setEnabled(false);
    try {
        // The opening before, left in doubt, is asked about first: found
        // stored, that register is the one opened.
        if (numero_ && abertura_.JaGravada(Aviso())) {
            Aberto();
        } else if (const std::optional<Currency> suprimento = Suprimento();
                   suprimento && Dialogs().Ask("Confirma a abertura do caixa?", "Caixa")) {
            Abre(*suprimento);
        }
    } catch (const EGravacaoPerdida& e) {
        Dialogs().ShowMessage(e.Message());
    } catch (const EDbConnectionLost& e) {
        // the opening before, in doubt, could not be asked about
        Dialogs().ShowMessage(AvisoDePerda(e));
    } catch (const std::exception&) {
        DM->transacao.RollbackRetaining();
        Dialogs().ShowMessage("Erro ao abrir caixa!");
    }
    btnAbre->setEnabled(true);
    // Still open: the keypad types into the amount again, as before the click.
    if (!resultado_) {
        edtvalor->setFocus();
        edtvalor->selectAll();
    }
}

// Dereferences numero_, so it may be called only after a number was drawn.
TGravacaoDe TfAbreCaixa::Aviso() const {
    const std::string caixa = "O caixa " + std::to_string(*numero_);
    return {caixa + " foi aberto (a conexão caiu depois da gravação).",
            caixa + " não foi aberto: a conexão caiu antes de o servidor gravar a abertura. Abra-o de novo.",
            "O caixa não foi aberto."};
}

void TfAbreCaixa::Aberto() {
    // resultado_ takes the number before numero_ is cleared, so the next opening starts with no
    // pending attempt.
    resultado_ = numero_;
    numero_.reset();
    accept();
}

void TfAbreCaixa::Abre(Currency suprimento) {
    InputLock::Guard trava;  // keyboard and mouse locked until the end, also on failure
    // A number drawn by an attempt that stored nothing is kept for the next.
    if (!numero_) numero_ = CodigoGerado(DM->Banco, "caixa");
    abertura_.GravaSeHouver(DM->transacao, Aviso(), [&] {
        Insere(suprimento);
        return true;
    });
    Aberto();
}

void TfAbreCaixa::Insere(Currency suprimento) {
    TDbQuery abre(DM->Banco, &DM->transacao);
    abre.SetSQL("insert into caixa (codigo,dataabertura,horaabertura,operador,suprimento,total,sit)values"
                "(:codigo,:dataabertura,:horaabertura,:operador,:suprimento,:total,:sit)");
    // A single Now() feeds both the date and the time, so the two fields cannot fall on opposite
    // sides of midnight.
    TDateTime agora = Now();
    abre.ParamByName("codigo").SetInteger(*numero_);
    abre.ParamByName("dataabertura").SetDate(agora);
    abre.ParamByName("horaabertura").SetTime(agora);
    abre.ParamByName("operador").SetInteger(operador_);
    abre.ParamByName("suprimento").SetCurrency(suprimento);
    // A new register starts with a total of zero and situation "A" (open).
    abre.ParamByName("total").SetCurrency(Currency(0));
    abre.ParamByName("sit").SetString("A");
    abre.ExecSQL();
}
