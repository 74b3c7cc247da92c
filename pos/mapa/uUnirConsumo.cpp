/*
 * Dialog that moves the lines of one tab onto another; the two codes are typed with an on-screen
 * numeric keypad. Confirming runs validauniao under ExecutaComGuarda. First, uniao_ settles a
 * union left in doubt by the previous confirmation. The source must have an open tab, and the
 * target must have one or exist as a client. The union is then written with the target's people
 * count, or with the source's when the target has none open.
 */
#include "pos/mapa/uUnirConsumo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/udm.h"

namespace {

QLineEdit* Campo() {
    auto* campo = new QLineEdit;
    // Accepts zero to six digits, so an empty field passes the validator and reaches LeInteiro as
    // is.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), campo));
    return campo;
}

} // namespace

TfUnirConsumo::TfUnirConsumo(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Unir Consumo");
    edtDe = Campo();
    edtDe->setObjectName("edtDe");
    edtPara = Campo();
    edtPara->setObjectName("edtPara");
    teclado = new TTeclado(TTeclado::Numerico());

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel("Do Cliente"), 0, 0);
    campos->addWidget(edtDe, 0, 1);
    campos->addWidget(new QLabel("para o Cliente"), 1, 0);
    campos->addWidget(edtPara, 1, 1);
    auto* confirmar = new QPushButton("Confirmar");
    // With autoDefault off, neither button becomes the dialog's default, so Enter pressed in a
    // field does not confirm or cancel.
    confirmar->setAutoDefault(false);
    connect(confirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    auto* cancelar = new QPushButton("Cancelar");
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addWidget(teclado, 1);
    tudo->addLayout(botoes);
    edtPara->setFocus();
}

void TfUnirConsumo::btnConfirmarClick() {
    ExecutaComGuarda([this] {
        validauniao(LeInteiro(edtDe->text().toStdString()), LeInteiro(edtPara->text().toStdString()));
        // Closes whether validauniao returned true or false; only an exception skips the close.
        close();
    });
}

void TfUnirConsumo::btnCancelarClick() { close(); }

bool TfUnirConsumo::validauniao(int de, int para) {
    const std::string itens = "Os itens da comanda " + std::to_string(de);
    const std::string destino = "a comanda " + std::to_string(para);
    const TGravacaoDe aviso{itens + " passaram para " + destino + " (a conexão caiu depois da gravação).",
                               itens + " não passaram para " + destino +
                                   ": a conexão caiu antes de o servidor gravar a união. Una-as de novo.",
                               "Nada foi unido."};
    // A union from the previous confirmation whose commit answer was lost is settled here, and
    // nothing new is written.
    if (uniao_.JaGravada(aviso)) return true;
    TComandaAberta comanda(DM->Banco, DM->transacao);
    // Pessoas gives no value when the tab has no open line; -1 marks that case.
    vPessoasDe = comanda.Pessoas(de).value_or(-1);
    if (vPessoasDe < 0) {
        Mensagem(1, "Cliente Informado não tem pedidos!");
        return false;
    }
    int pessoas = vPessoasDe;
    vPessoasPara = comanda.Pessoas(para).value_or(-1);
    // For example, source 12 with 3 people onto target 40 with 5 keeps 5. If 40 has no open tab
    // but exists as a client, it gets 3.
    if (vPessoasPara >= 0) {
        pessoas = vPessoasPara;
    } else if (BuscaCampo(DM->Banco, "clientes", "codigo", std::to_string(para), "codigo", "I").empty()) {
        Mensagem(1, "Cliente informado não existe!");
        return false;
    }
    // Closed on another terminal since its people count was read.
    if (!uniao_.GravaSeHouver(DM->transacao, aviso, [&] { return comanda.Une(de, para, pessoas); })) {
        Mensagem(1, MotivoComandaAusente(de) + " " + aviso.NadaFeito);
        return false;
    }
    return true;
}
