/*
 * Shared period screen: a subclass passes its query, its grid columns and two member pointers that
 * choose which Tfrel report and which label receive the period. Localizar stores the two dates,
 * binds them as dataini and datafim and opens the query. Imprimir works only while the query is
 * open and hands the chosen report, labelled with the stored period, to Visualiza. The query is
 * held by reference, and both closing and destroying the screen close it.
 */
#include "backoffice/relatorios/uConsPeriodo.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/relatorios/uTelaRelatorio.h"
#include "platform/FormatBR.h"
#include "platform/db/DbDataSet.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/relatorios/urel.h"

using namespace TelaRelatorio;

TfConsPeriodo::TfConsPeriodo(TDM& dm, Tdmrel& rel, const char* titulo, const char* nome, TDbDataSet& dados,
                             std::vector<TColunaGrade> colunas, TReport Tfrel::*relatorio,
                             std::string Tfrel::*rotulo, QWidget* parent)
    : TFormulario<QDialog>(parent),
      Visualiza([this](TReport& r) { r.Visualizar(this); }),
      dm_(dm),
      rel_(rel),
      dados_(dados),
      relatorio_(relatorio),
      rotulo_(rotulo) {
    setWindowTitle(QString::fromUtf8(titulo));
    setObjectName(nome);
    auto* tudo = new QVBoxLayout(this);
    lblTitulo = BarraDeTitulo(*this, titulo, *tudo);

    edataini = CampoData("edataini");
    edatafim = CampoData("edatafim");
    auto* periodo = new QGroupBox(QString::fromUtf8("Informe o Período"));
    auto* linha = new QHBoxLayout(periodo);
    linha->addWidget(edataini);
    linha->addWidget(new QLabel(QString::fromUtf8("até")));
    linha->addWidget(edatafim);

    btnLocalizar = Botao("Localizar", "btnLocalizar", this, [this] { ExecutaComGuarda([this] { btnLocalizarClick(); }); });
    btnImprimir = Botao("Imprimir", "btnImprimir", this, [this] { ExecutaComGuarda([this] { btnImprimirClick(); }); });
    botoes_ = new QHBoxLayout;
    botoes_->addWidget(periodo);
    botoes_->addWidget(btnLocalizar);
    botoes_->addWidget(btnImprimir);
    botoes_->addStretch(1);
    tudo->addLayout(botoes_);

    grid = new TGradeDados(dados_, std::move(colunas));
    grid->setObjectName("grid");
    tudo->addWidget(grid, 1);
    pnlTotal = PainelContagem();
    tudo->addWidget(pnlTotal);
    resize(1000, 600);
}

TfConsPeriodo::~TfConsPeriodo() { dados_.Close(); }

void TfConsPeriodo::FormShow() {
    edataini->setDate(QDate::currentDate());
    edatafim->setDate(QDate::currentDate());
}

void TfConsPeriodo::FormClose() {
    dados_.Close();
    grid->Mostra();
}

TDateTime TfConsPeriodo::DataIni() const { return ParaData(edataini->date()); }
TDateTime TfConsPeriodo::DataFim() const { return ParaData(edatafim->date()); }

std::string TfConsPeriodo::Periodo() const {
    return FormatBR::Data(iniPesquisado_) + " até " + FormatBR::Data(fimPesquisado_);
}

void TfConsPeriodo::btnLocalizarClick() {
    dados_.Close();
    // Stored before binding so Periodo describes the rows shown even if the fields change after
    // the search.
    iniPesquisado_ = DataIni();
    fimPesquisado_ = DataFim();
    dados_.ParamByName("dataini").SetDate(iniPesquisado_);
    dados_.ParamByName("datafim").SetDate(fimPesquisado_);
    dados_.Open();
    grid->Mostra();
    MostraContagem(*pnlTotal, dados_);
}

// Open means searched: FormClose closes the query, so after it Imprimir does nothing until a new
// search.
bool TfConsPeriodo::Pesquisado() const { return dados_.Active(); }

void TfConsPeriodo::btnImprimirClick() {
    if (Pesquisado()) ImprimeLista();
}

void TfConsPeriodo::ImprimeLista() {
    Tfrel rel(rel_);
    // rotulo_ and relatorio_ pick members of this fresh Tfrel, so the label is set on the same
    // object whose report is shown.
    rel.*rotulo_ = Periodo();
    Visualiza(rel.*relatorio_);
}
