/*
 * Dialog that changes the people count of an open tab. It shows the tab and its current count,
 * read-only and editable. On confirmation, gravacao_ first settles a change left in doubt by an
 * earlier confirmation. Then the couvert password is asked for when the count does not rise, and
 * the count is written through TComandaAberta inside gravacao_. A refused password or an error
 * leaves the dialog open with any message; every other outcome closes it.
 */
#include "pos/mapa/uMudaPessoas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/funcoesSistema.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uCampoPasso.h"
#include "pos/comum/uSenhaCouvert.h"
#include "pos/core/udm.h"

TfMudaPessoas::TfMudaPessoas(int cliente, int pessoas, std::function<void(QDialog&)> exibeModal, QWidget* parent)
    : QDialog(parent), vqtdpessoasAnt(pessoas), exibeModal_(std::move(exibeModal)) {
    setWindowTitle("Qtde de Pessoas");
    auto* titulo = new QLabel("Mudar Qtde de Pessoas na Mesa");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    edtCli = new QLineEdit;
    edtCli->setObjectName("edtCli");
    edtCli->setReadOnly(true);
    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel("Cliente/Ficha"), 0, 0);
    grade->addWidget(edtCli, 0, 2);
    edtpessoas = CampoComPasso(*grade, 1, "Pessoas na Mesa", "edtpessoas");
    edtCli->setText(QString::number(cliente));
    edtpessoas->setText(QString::number(pessoas));

    auto* botoes = LinhaDeBotoes(this, {{"Confirmar", [this] { btnConfirmarClick(); }},
                                        {"Cancelar", [this] { btnCancelarClick(); }}});
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(titulo);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);
}

TGravacaoDe TfMudaPessoas::Aviso(int pessoas) const {
    const std::string comanda = "A comanda " + edtCli->text().toStdString();
    // The first message is for a change found stored after its answer was lost, and the second for
    // one found not stored. The third, "Nada foi alterado.", is appended when nothing was written.
    return {comanda + " passou a ter " + std::to_string(pessoas) + " pessoas (a conexão caiu depois da gravação).",
            comanda + " não passou a ter " + std::to_string(pessoas) +
                " pessoas: a conexão caiu antes de o servidor gravar a mudança. Altere de novo.",
            "Nada foi alterado."};
}

void TfMudaPessoas::btnConfirmarClick() {
    try {
        const int pessoas = LeInteiro(edtpessoas->text().toStdString());
        // A change from an earlier confirmation whose commit answer was lost is resolved before
        // any new write. When this reports it handled, the dialog closes without writing again.
        if (gravacao_.JaGravada(Aviso(pessoas))) {
            close();
            return;
        }
        // Equal counts also ask: for example 4 to 4 or 4 to 3 needs the password, while 4 to 5
        // never does.
        if (pessoas <= vqtdpessoasAnt && DM->vpedesenhacouvert != "N") {
            TfSenhaCouvert senha(this);
            exibeModal_(senha);
            vsenhaok = senha.Confirmada();
            if (!vsenhaok) return;
        }
        // False means the tab had no open line left, so the cashier gets the reason and the dialog
        // still closes.
        if (!Grava(pessoas))
            Mensagem(1, MotivoComandaAusente(LeInteiro(edtCli->text().toStdString())) + " Nada foi alterado.");
        close();
    } catch (const EGravacaoPerdida& e) {
        Mensagem(1, e.Message());
    } catch (const EDbConnectionLost& e) {
        // the change before, in doubt, could not be asked about
        Mensagem(1, AvisoDePerda(e));
    } catch (const Exception&) {
        try {
            // RollbackRetaining undoes the failed unit but keeps the transaction usable for the
            // next attempt.
            DM->transacao.RollbackRetaining();
        } catch (const Exception&) {
            // the message below is what the user needs
        }
        Mensagem(1, "Erro ao processar operação!");
    }
}

bool TfMudaPessoas::Grava(int pessoas) {
    return gravacao_.GravaSeHouver(DM->transacao, Aviso(pessoas), [&] {
        // The tab code is read again from edtCli, which is read-only and holds the code given to
        // the constructor.
        return TComandaAberta(DM->Banco, DM->transacao).MudaPessoas(LeInteiro(edtCli->text().toStdString()), pessoas);
    });
}

void TfMudaPessoas::btnCancelarClick() { close(); }
