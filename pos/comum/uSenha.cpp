/*
 * Builds a password dialog: a masked field that forces upper case, two on-screen keyboards of
 * which only one is shown, and buttons to confirm, cancel and switch keyboards. Confirming calls
 * the subclass's Confere inside ExecutaComGuarda and closes the dialog on every path; confirmada_
 * is set only when Confere returns true. SenhaGuardadaConfere is the check shared by passwords
 * kept in the settings row: it accepts plain old values only and passes the new hash to
 * TrocaSenhaAntiga.
 */
#include "pos/comum/uSenha.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/DbValue.h"
#include "platform/ui/Dialogs.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGuarda.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"

namespace {

QPushButton* BotaoDaSenha(const char* texto, QDialog* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);  // Enter belongs to the password field
    // The action is moved into the lambda, and `dono` is the connection's context, so the
    // connection ends when the dialog is destroyed.
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

} // namespace

TfSenha::TfSenha(const char* rotulo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(rotulo);
    lblSenha = new QLabel(rotulo);
    edtSenha = new QLineEdit;
    edtSenha->setObjectName("edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    connect(edtSenha, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtSenha->setText(t.toUpper());
    });
    connect(edtSenha, &QLineEdit::returnPressed, this, [this] { btnConfirmarClick(); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoDaSenha("Confirmar", this, [this] { btnConfirmarClick(); }));
    botoes->addWidget(BotaoDaSenha("Cancelar", this, [this] { btnCancelarClick(); }));
    botoes->addWidget(BotaoDaSenha("Layout do Teclado", this, [this] { btnLayoutTecladoClick(); }));

    // Both keyboards are created and added to the layout; only the visible one types, and
    // `teclado` points to it.
    tecladoPadrao_ = new TTeclado(TTeclado::Padrao());
    tecladoNumerico_ = new TTeclado(TTeclado::Numerico());
    tecladoNumerico_->hide();
    teclado = tecladoPadrao_;

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(lblSenha);
    tudo->addWidget(edtSenha);
    tudo->addWidget(tecladoPadrao_, 1);
    tudo->addWidget(tecladoNumerico_, 1);
    tudo->addLayout(botoes);
    edtSenha->setFocus();
}

void TfSenha::btnConfirmarClick() {
    // The dialog closes whatever the answer, also after a check that failed.
    struct TFecha {
        TfSenha* f;
        ~TFecha() { f->close(); }
    } fecha{this};
    ExecutaComGuarda([this] {
        if (Confere(edtSenha->text().toStdString()))
            confirmada_ = true;
        else
            Dialogs().ShowMessage("Senha Inválida!");
    });
}

void TfSenha::btnCancelarClick() { close(); }

void TfSenha::btnLayoutTecladoClick() {
    // The layout flips: starting from "Standard", padrao is false, so NumPad is shown and the
    // standard keyboard is hidden; the next click brings Standard back.
    const bool padrao = layout_ != "Standard";
    layout_ = padrao ? "Standard" : "NumPad";
    teclado = padrao ? tecladoPadrao_ : tecladoNumerico_;
    tecladoPadrao_->setVisible(padrao);
    tecladoNumerico_->setVisible(!padrao);
}

bool TfSenha::SenhaGuardadaConfere(const char* coluna, const std::string& digitada, std::string& guardada) {
    // Passing false means old values are accepted only when they equal the typed text, not in
    // their scrambled form; the configuracao row is updated with an empty key.
    return ConfereSenhaGuardada(digitada, guardada, false, [&](const std::string& hash) {
        TrocaSenhaAntiga(DM->Banco, "configuracao", coluna, "", {}, guardada, hash);
        guardada = hash;  // written here or by another terminal: a hash of the same password
    });
}
