/*
 * A dialog that edits the row and column counts of the sales screen's group grid and product grid.
 * Each show made by code copies the four values from DM into the dialog's own v* fields and into
 * the edits. Gravar compares the edits with those remembered values. Only on a change does it
 * write all four to DM and to rota.ini (sections GRIDPRODUTOS and GRIDGRUPOS) and call the sales
 * form's AplicaGrades. It closes the dialog either way.
 */
#include "pos/uAjusteVendas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/IniFile.h"
#include "pos/uCampoNumerico.h"
#include "pos/uGuarda.h"
#include "pos/uVendaRapida.h"
#include "pos/udm.h"

namespace {

// A digits field with its − and + buttons, on one row of the group.
QLineEdit* Campo(QGridLayout* grade, int linha, const char* rotulo, QObject* dono) {
    auto* campo = new QLineEdit;
    // Up to six digits, empty included, so the number can never overflow an int.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), campo));
    auto* menos = new QPushButton("-");
    auto* mais = new QPushButton("+");
    // As in CampoComPasso: an unreadable value steps to 1, and − acts only above 1.
    auto passo = [campo](int p) {
        campo->setText(QString::fromStdString(PassoNumero(campo->text().toStdString(), p, 0)));
    };
    // With the dialog as context, the connections end when it is destroyed.
    QObject::connect(menos, &QPushButton::clicked, dono, [passo] { passo(-1); });
    QObject::connect(mais, &QPushButton::clicked, dono, [passo] { passo(1); });
    // Columns: 0 label, 1 −, 2 field, 3 +.
    grade->addWidget(new QLabel(rotulo), linha, 0);
    grade->addWidget(menos, linha, 1);
    grade->addWidget(campo, linha, 2);
    grade->addWidget(mais, linha, 3);
    return campo;
}

void Mostra(QLineEdit* campo, int valor) { campo->setText(QString::number(valor)); }

int Le(const QLineEdit* campo) { return LeInteiro(campo->text().toStdString()); }

} // namespace

TfAjusteVendas::TfAjusteVendas(TfVendaRapida& venda, QWidget* parent) : QDialog(parent), venda_(venda) {
    setWindowTitle("Ajuste da Tela de Vendas");
    // The widgets are created without a parent; the layouts installed on the group boxes and on
    // the dialog reparent them.
    auto* grupos = new QGroupBox(" Grade de Grupo de Produtos ");
    auto* gradeGrupos = new QGridLayout(grupos);
    edtLinhasGP = Campo(gradeGrupos, 0, "Linhas", this);
    edtColunasGP = Campo(gradeGrupos, 1, "Colunas", this);
    auto* produtos = new QGroupBox(" Grade de Produtos ");
    auto* gradeProdutos = new QGridLayout(produtos);
    edtLinhasP = Campo(gradeProdutos, 0, "Linhas", this);
    edtColunasP = Campo(gradeProdutos, 1, "Colunas", this);

    auto* gravar = new QPushButton("Gravar");
    connect(gravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    auto* fechar = new QPushButton("Fechar");
    connect(fechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(gravar);
    botoes->addWidget(fechar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grupos);
    tudo->addWidget(produtos);
    tudo->addLayout(botoes);
}

void TfAjusteVendas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized dialog;
    // skipping them keeps what was typed instead of reloading DM's values.
    if (!event->spontaneous()) FormShow();
}

void TfAjusteVendas::FormShow() {
    // These remembered values are what Gravar compares the edits against.
    vcgrupo = DM->vCGridGrupos;
    vlgrupo = DM->vLGridGrupos;
    vlprod = DM->vlGridprod;
    vcprod = DM->vcGridProd;
    Mostra(edtColunasGP, vcgrupo);
    Mostra(edtLinhasGP, vlgrupo);
    Mostra(edtLinhasP, vlprod);
    Mostra(edtColunasP, vcprod);
}

void TfAjusteVendas::btnGravarClick() {
    ExecutaComGuarda([this] {
        const int cgrupo = Le(edtColunasGP), lgrupo = Le(edtLinhasGP);
        const int cprod = Le(edtColunasP), lprod = Le(edtLinhasP);
        // Example: product columns changed from 4 to 5 and nothing else; all four values are still
        // written. With no change nothing is written.
        if (cgrupo != vcgrupo || lgrupo != vlgrupo || cprod != vcprod || lprod != vlprod) {
            // The members are updated along with DM, so a second Gravar without another show
            // compares against what was just saved.
            DM->vcGridProd = vcprod = cprod;
            DM->vlGridprod = vlprod = lprod;
            DM->vCGridGrupos = vcgrupo = cgrupo;
            DM->vLGridGrupos = vlgrupo = lgrupo;
            TIniFile rota(DM->vcam + "rota.ini");
            rota.WriteInteger("GRIDPRODUTOS", "COLUNAS", cprod);
            rota.WriteInteger("GRIDPRODUTOS", "LINHAS", lprod);
            rota.WriteInteger("GRIDGRUPOS", "COLUNAS", cgrupo);
            rota.WriteInteger("GRIDGRUPOS", "LINHAS", lgrupo);
            venda_.AplicaGrades();
        }
        // Reached whether or not anything changed.
        close();
    });
}

void TfAjusteVendas::btnFecharClick() { close(); }
