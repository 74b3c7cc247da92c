/*
 * Builds the fiscal page from three group boxes of labelled edits and combo lists, each bound to a
 * field of the form's record through TDbBinding. The three "..." buttons open NCM, CEST or CFOP
 * searches through ExibeModal. Escolhe then applies a chosen result to the bound data inside
 * ExecutaComGuarda. HabilitaPesquisas toggles only those buttons.
 */
#include "backoffice/cadastros/uPaginaFiscal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "backoffice/pesquisas/uPesqCEST.h"
#include "backoffice/pesquisas/uPesqCFOP.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "platform/ui/DbBinding.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Object names repeat the member names and accessible names repeat the label text, so the controls
// can be found by name.
QLineEdit* Edit(QWidget* pai, const char* nome, const char* rotulo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setAccessibleName(rotulo);
    return e;
}

QComboBox* Lista(QWidget* pai, const char* nome, const char* rotulo) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setAccessibleName(rotulo);
    // The combo is sized to 30 characters instead of to its longest description.
    c->setMinimumContentsLength(30);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QPushButton* BotaoDaPaginaFiscal(QWidget* pai, const char* nome, const char* rotulo) {
    auto* b = new QPushButton("...", pai);
    b->setObjectName(nome);
    b->setAccessibleName(rotulo);
    // Keeps the button from becoming the default button when focused, so Enter does not open a
    // lookup.
    b->setAutoDefault(false);
    b->setFixedWidth(36);
    return b;
}

// A label above its control.
QWidget* Rotulado(const char* rotulo, QWidget* controle, QWidget* botao = nullptr) {
    // Created without a parent; the layout it is added to reparents it.
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(rotulo));
    if (!botao) {
        v->addWidget(controle);
        return w;
    }
    auto* h = new QHBoxLayout;
    // The control takes the spare width, and the fixed-width button stays beside it.
    h->addWidget(controle, 1);
    h->addWidget(botao);
    v->addLayout(h);
    return w;
}

} // namespace

TPaginaFiscal::TPaginaFiscal(TDM& dm, TDbBinding& ligacoes, QWidget* pai)
    : QWidget(pai), ExibeModal([](QDialog& d) { d.exec(); }), ligacoes_(ligacoes) {
    // Shared by the rate edits (federal, state and municipal taxes, ICMS, RDBC, PIS, COFINS, IPI);
    // NCM, CEST, CFOP and IPFONTE are bound without it.
    const auto taxa = TDbBinding::TEdit().Casas(2);

    auto* classificacao = new QGroupBox(" Classificação ", this);
    auto* gc = new QHBoxLayout(classificacao);
    // Controls are parented to the page, then moved into their group box by the layouts Rotulado
    // builds.
    dbedtNCM = Edit(this, "dbedtNCM", "NCM");
    ligacoes.Edit(dbedtNCM, "NCM");
    // Accepts up to eight digits and nothing else: "12345678" is accepted, while a ninth digit or
    // a letter is rejected.
    dbedtNCM->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,8}"), dbedtNCM));
    btNCM = BotaoDaPaginaFiscal(this, "btNCM", "Pesquisar NCM");
    gc->addWidget(Rotulado("NCM", dbedtNCM, btNCM));
    dbedtCEST = Edit(this, "dbedtCEST", "CEST");
    ligacoes.Edit(dbedtCEST, "CEST");
    btCEST = BotaoDaPaginaFiscal(this, "btCEST", "Pesquisar CEST");
    gc->addWidget(Rotulado("CEST", dbedtCEST, btCEST));
    dbedtCFOP = Edit(this, "dbedtCFOP", "CFOP");
    ligacoes.Edit(dbedtCFOP, "CFOP");
    btcfop = BotaoDaPaginaFiscal(this, "btcfop", "Pesquisar CFOP");
    gc->addWidget(Rotulado("CFOP", dbedtCFOP, btcfop));
    // With the page as context, the connections end when the page is destroyed.
    connect(btNCM, &QPushButton::clicked, this, [this] { btNCMClick(); });
    connect(btCEST, &QPushButton::clicked, this, [this] { btCESTClick(); });
    connect(btcfop, &QPushButton::clicked, this, [this] { btcfopClick(); });

    auto* transparencia = new QGroupBox(" Lei da Transparência dos Impostos ", this);
    auto* gt = new QHBoxLayout(transparencia);
    dbedtIPFEDERAL = Edit(this, "dbedtIPFEDERAL", "Imposto Federal");
    ligacoes.Edit(dbedtIPFEDERAL, "IPFEDERAL", taxa);
    gt->addWidget(Rotulado("Imposto Federal", dbedtIPFEDERAL));
    dbedtIPESTADUAL = Edit(this, "dbedtIPESTADUAL", "Imposto Estadual");
    ligacoes.Edit(dbedtIPESTADUAL, "IPESTADUAL", taxa);
    gt->addWidget(Rotulado("Imposto Estadual", dbedtIPESTADUAL));
    dbedtIPMUNICIPAL = Edit(this, "dbedtIPMUNICIPAL", "Imposto Municipal");
    ligacoes.Edit(dbedtIPMUNICIPAL, "IPMUNICIPAL", taxa);
    gt->addWidget(Rotulado("Imposto Municipal", dbedtIPMUNICIPAL));
    dbedtIPFONTE = Edit(this, "dbedtIPFONTE", "Fonte do Imposto");
    ligacoes.Edit(dbedtIPFONTE, "IPFONTE");
    // Only the source field has stretch, so it takes the row's spare width.
    gt->addWidget(Rotulado("Fonte do Imposto", dbedtIPFONTE), 2);

    auto* tributos = new QGroupBox(" Tributação ", this);
    auto* g = new QGridLayout(tributos);
    dblkcbbPROD_ORIG = Lista(this, "dblkcbbPROD_ORIG", "Origem da Mercadoria");
    ligacoes.Lookup(dblkcbbPROD_ORIG, "PROD_ORIG", dm.qProdOrig, "CODIGO", "DESCRICAO");
    // Origin and CSOSN span the grid's three columns; the other rows pair a situation list with
    // its rate.
    g->addWidget(Rotulado("Origem da Mercadoria", dblkcbbPROD_ORIG), 0, 0, 1, 3);
    dblkcbbCSTICMS = Lista(this, "dblkcbbCSTICMS", "ICMS-ST ( Situação Tributária )");
    ligacoes.Lookup(dblkcbbCSTICMS, "CSTICMS", dm.qCSTICMS, "CODIGO", "DESCRICAO");
    g->addWidget(Rotulado("ICMS-ST ( Situação Tributária )", dblkcbbCSTICMS), 1, 0);
    dbedtICMS = Edit(this, "dbedtICMS", "ICMS %");
    ligacoes.Edit(dbedtICMS, "ICMS", taxa);
    g->addWidget(Rotulado("ICMS %", dbedtICMS), 1, 1);
    dbedtRDBC = Edit(this, "dbedtRDBC", "ICMS-RBC %");
    dbedtRDBC->setToolTip("% Redução da Base de Cálculo");
    ligacoes.Edit(dbedtRDBC, "RDBC", taxa);
    g->addWidget(Rotulado("ICMS-RBC %", dbedtRDBC), 1, 2);
    dblkcbbCSOSN = Lista(this, "dblkcbbCSOSN", "ICMS-CSOSN");
    ligacoes.Lookup(dblkcbbCSOSN, "CSOSN", dm.qCSOSN, "CODIGO", "DESCRICAO");
    g->addWidget(Rotulado("ICMS-CSOSN ( Código de Situação da Operação no Simples Nacional )", dblkcbbCSOSN), 2, 0,
                 1, 3);
    dblkcbbCSTPIS = Lista(this, "dblkcbbCSTPIS", "PIS-ST ( Situação Tributária )");
    // PIS and COFINS read their situation codes from the same list, dm.qCSTPISCOFINS.
    ligacoes.Lookup(dblkcbbCSTPIS, "CSTPIS", dm.qCSTPISCOFINS, "CODIGO", "DESCRICAO");
    g->addWidget(Rotulado("PIS-ST ( Situação Tributária )", dblkcbbCSTPIS), 3, 0);
    dbedtPIS = Edit(this, "dbedtPIS", "PIS %");
    ligacoes.Edit(dbedtPIS, "PIS", taxa);
    g->addWidget(Rotulado("PIS %", dbedtPIS), 3, 1);
    dblkcbbCSTCOFINS = Lista(this, "dblkcbbCSTCOFINS", "COFINS-ST ( Situação Tributária )");
    ligacoes.Lookup(dblkcbbCSTCOFINS, "CSTCOFINS", dm.qCSTPISCOFINS, "CODIGO", "DESCRICAO");
    g->addWidget(Rotulado("COFINS-ST ( Situação Tributária )", dblkcbbCSTCOFINS), 4, 0);
    dbedtCOFINS = Edit(this, "dbedtCOFINS", "COFINS %");
    ligacoes.Edit(dbedtCOFINS, "COFINS", taxa);
    g->addWidget(Rotulado("COFINS %", dbedtCOFINS), 4, 1);
    dblkcbbCSTIPI = Lista(this, "dblkcbbCSTIPI", "IPI-ST ( Situação Tributária )");
    ligacoes.Lookup(dblkcbbCSTIPI, "CSTIPI", dm.qCSTIPI, "CODIGO", "DESCRICAO");
    g->addWidget(Rotulado("IPI-ST ( Situação Tributária )", dblkcbbCSTIPI), 5, 0);
    dbedtIPI = Edit(this, "dbedtIPI", "IPI %");
    ligacoes.Edit(dbedtIPI, "IPI", taxa);
    g->addWidget(Rotulado("IPI %", dbedtIPI), 5, 1);
    // The list column gets three parts of the spare width for each rate column's one.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(classificacao);
    tudo->addWidget(transparencia);
    tudo->addWidget(tributos);
    // The stretch keeps the groups at the top when the page is taller than they need.
    tudo->addStretch(1);
}

template <class TPesquisa>
void TPaginaFiscal::Escolhe(TPesquisa& pesquisa) {
    // With the default ExibeModal, exec() has closed the dialog before the result is read; no
    // result means nothing is written.
    ExibeModal(pesquisa);
    // The pick is written through ligacoes_.Dados(), the record the controls are bound to.
    if (pesquisa.Resultado()) ExecutaComGuarda([&] { pesquisa.Resultado()->Aplica(ligacoes_.Dados()); });
}

void TPaginaFiscal::btNCMClick() {
    TfPesqNCM pesquisa(window());
    Escolhe(pesquisa);
}

void TPaginaFiscal::btCESTClick() {
    // An empty NCM edit presets an empty text.
    TfPesqCEST pesquisa(dbedtNCM->text().toStdString(), window());
    Escolhe(pesquisa);
}

void TPaginaFiscal::btcfopClick() {
    TfPesqCFOP pesquisa("", window());
    Escolhe(pesquisa);
}

// The bound edits and lists keep their state.
void TPaginaFiscal::HabilitaPesquisas(bool habilita) {
    btNCM->setEnabled(habilita);
    btCEST->setEnabled(habilita);
    btcfop->setEnabled(habilita);
}
