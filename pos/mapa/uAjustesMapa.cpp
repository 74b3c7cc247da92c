/*
 * A dialog that edits the orders map's tile grid (columns and rows) and its refresh interval.
 * FormShow copies the terminal's current values from DM->rota into the three fields and into
 * vcolunas, vlinhas and vtempo. btnGravarClick reads the fields back and checks each against its
 * limit. Only when some value differs does it write all three to DM->rota and to the GRIDMAPA
 * section of rota.ini, and set the flag that Gravou() reports. The map reads that flag after the
 * dialog closes and then applies the grid and the timer again.
 */
#include "pos/mapa/uAjustesMapa.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/IniFile.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uCampoPasso.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

constexpr TLimite LimiteColunas{"Colunas", 1, MaximoColunasGrade};
constexpr TLimite LimiteLinhas{"Linhas", 1, MaximoLinhasGrade};
// The refresh interval between one second and ten minutes.
constexpr TLimite LimiteTempo{"Segundos", 1, 600};

} // namespace

TfAjustesMapa::TfAjustesMapa(QWidget* parent) : TFormulario(parent) {
    setWindowTitle("Ajuste da Tela");
    auto* grade = new QGroupBox(" Grade de Pedidos");
    auto* gradeCampos = new QGridLayout(grade);
    edtColunas = CampoComPasso(*gradeCampos, 0, "Colunas", "edtColunas");
    edtLinhas = CampoComPasso(*gradeCampos, 1, "Linhas", "edtLinhas");
    auto* tempo = new QGroupBox(" Tempo de Atualização da Tela ");
    auto* tempoCampos = new QGridLayout(tempo);
    edtTempo = CampoComPasso(*tempoCampos, 0, "Segundos", "edtTempo");

    auto* botoes = LinhaDeBotoes(this, {{"Gravar", [this] { btnGravarClick(); }},
                                        {"Cancelar", [this] { btnCancelarClick(); }}});
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grade);
    tudo->addWidget(tempo);
    tudo->addLayout(botoes);
}

void TfAjustesMapa::FormShow() {
    // The values shown are kept as the baseline that btnGravarClick compares against, so saving
    // unchanged values writes nothing and leaves Gravou() false.
    vcolunas = DM->rota.vcGridMapa;
    vlinhas = DM->rota.vlGridMapa;
    vtempo = DM->rota.vtReload;
    edtColunas->setText(QString::number(vcolunas));
    edtLinhas->setText(QString::number(vlinhas));
    edtTempo->setText(QString::number(vtempo));
}

void TfAjustesMapa::btnGravarClick() {
    ExecutaComGuarda([this] {
        const int colunas = LeInteiro(edtColunas), linhas = LeInteiro(edtLinhas), tempo = LeInteiro(edtTempo);
        // When Aceita refuses any of the three numbers, nothing is saved, Gravou() keeps its value
        // and the dialog stays open.
        if (!Aceita(LimiteColunas, colunas) || !Aceita(LimiteLinhas, linhas) || !Aceita(LimiteTempo, tempo)) return;
        // All three values are written together even when only one changed, so DM->rota and the
        // file never hold a mix of old and new values.
        if (colunas != vcolunas || linhas != vlinhas || tempo != vtempo) {
            DM->rota.vcGridMapa = vcolunas = colunas;
            DM->rota.vlGridMapa = vlinhas = linhas;
            DM->rota.vtReload = vtempo = tempo;
            // The file sits under the terminal's path DM->vcam. DM->rota is set first, so the map
            // can apply the new values without reading the file again.
            TIniFile rota(DM->vcam + "rota.ini");
            rota.WriteInteger("GRIDMAPA", "COLUNAS", colunas);
            rota.WriteInteger("GRIDMAPA", "LINHAS", linhas);
            rota.WriteInteger("GRIDMAPA", "TEMPO", tempo);
            gravou_ = true;
        }
        close();
    });
}

void TfAjustesMapa::btnCancelarClick() { close(); }
