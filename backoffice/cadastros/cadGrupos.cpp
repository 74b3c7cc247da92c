/*
 * Builds the product-group form and, on the same page, an editor for the complements of the
 * current group. The group's fields are bound through the base's bindings. The complements use a
 * grid over the data module's complements set and a second binding, complemento_, whose edits sit
 * on a panel that stays hidden until a complement is added or altered. Each complement action goes
 * through regras_. EditandoComplemento opens the panel and disables the group controls, the grid
 * and the tab bar, so no other record becomes current mid-edit. Two watchers keep things in step:
 * complement data changes redraw the grid, and group state or data changes re-run
 * controleStateChange.
 */
#include "backoffice/cadastros/cadGrupos.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/ui/DbImagem.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoGrupos(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Grupos";
    d.tabela = "grupos";
    d.registro = "O grupo";
    d.dados = &dm.qGrupos;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo}, {"&Nome do Grupo", "nome", TTipoPesquisa::Texto}};
    d.abreEmConsulta = true;
    d.ocultasNaGrade = {"FOTO"};
    return d;
}

// The accessible name adds " complemento" to tell these from the group's own buttons. autoDefault
// is off so that Enter in an edit does not click them.
QPushButton* BotaoDosGrupos(const char* texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAccessibleName(QString(texto) + " complemento");
    b->setAutoDefault(false);
    return b;
}

// The column "Ativo" of the complements shows an icon in place of the
// letter: a tick for "S", a cross for "N", 10 pixels from the cell's left
// edge and 1 below its top.
class TColunaAtivo : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style first draws the cell's background, selection and focus with the text cleared, so
    // the letter never shows, and then the icon is painted over it. Any value other than "S" after
    // trimming, including an empty cell, gets the cross.
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyleOptionViewItem fundo = opcao;
        initStyleOption(&fundo, indice);
        const QString valor = fundo.text.trimmed();
        fundo.text.clear();
        QStyle* estilo = fundo.widget ? fundo.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &fundo, pintor, fundo.widget);
        const QIcon icone = estilo->standardIcon(valor == "S" ? QStyle::SP_DialogApplyButton
                                                              : QStyle::SP_DialogCancelButton);
        // The icon side is the row height less 2, held between 8 and 16. For example, a 20-pixel
        // row gives 16, a 14-pixel row gives 12 and a 6-pixel row gives 8.
        const int lado = std::max(8, std::min(16, opcao.rect.height() - 2));
        icone.paint(pintor, QRect(opcao.rect.left() + 10, opcao.rect.top() + 1, lado, lado));
    }
};

} // namespace

TfcadGrupos::TfcadGrupos(TDM& dm, QWidget* dono)
    : TfCadastroBase(dm, DescricaoGrupos(dm), dono), regras_(dm) {
    dbedtCODIGO = new QLineEdit(pgCadastro);
    dbedtCODIGO->setObjectName("dbedtCODIGO");
    dbedtCODIGO->setMaximumWidth(90);
    ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura());
    Campo("Código:", dbedtCODIGO);

    dbedtNOME = new QLineEdit(pgCadastro);
    dbedtNOME->setObjectName("dbedtNOME");
    ligacoes->Edit(dbedtNOME, "NOME");
    Campo("Nome:", dbedtNOME);

    dbimgFOTO = new TDbImagem(pgCadastro);
    dbimgFOTO->setObjectName("dbimgFOTO");
    dbimgFOTO->setAccessibleName("Foto");
    dbimgFOTO->setFixedSize(140, 110);
    ligacoes->Imagem(dbimgFOTO, "FOTO");
    auto* foto = new QHBoxLayout;
    foto->addWidget(dbimgFOTO);
    foto->addWidget(new QLabel("Botão direito do Mouse\npara opções.", pgCadastro));
    foto->addStretch(1);
    Campo("Foto", foto);

    // The complements box is the last row of the group form.
    Formulario()->addRow(MontaComplementos());

    // Only Data changes redraw the grid; state changes are left to the grid itself.
    vigiaComplementos_ = dm.qComplementos.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca == TDataChange::Data) DBGrid1->Mostra();
    });
    // Both state and data changes of the groups re-run controleStateChange, so the complement
    // buttons follow the group whether it enters editing or the cursor moves.
    vigiaGrupos_ = dm.qGrupos.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca == TDataChange::State || mudanca == TDataChange::Data) controleStateChange();
    });
    // Run once now, so the buttons have their state before any change arrives.
    controleStateChange();
}

// Both watchers capture this and sit on sets of the data module, so they are removed before the
// form is destroyed.
TfcadGrupos::~TfcadGrupos() {
    dm_.qGrupos.RemoveWatcher(vigiaGrupos_);
    dm_.qComplementos.RemoveWatcher(vigiaComplementos_);
}

QWidget* TfcadGrupos::MontaComplementos() {
    pnlComplementos = new QGroupBox("Complementos do Grupo", pgCadastro);
    pnlComplementos->setObjectName("pnlComplementos");
    btIncluirComp = BotaoDosGrupos("Novo", "btIncluirComp", pnlComplementos);
    btAlterarComp = BotaoDosGrupos("Alterar", "btAlterarComp", pnlComplementos);
    btExcluirComp = BotaoDosGrupos("Excluir", "btExcluirComp", pnlComplementos);
    connect(btIncluirComp, &QPushButton::clicked, this, [this] { btIncluirCompClick(); });
    connect(btAlterarComp, &QPushButton::clicked, this, [this] { btAlterarCompClick(); });
    connect(btExcluirComp, &QPushButton::clicked, this, [this] { btExcluirCompClick(); });

    DBGrid1 = new TGradeDados(dm_.qComplementos,
                              {{"DESCRICAO", "Descrição", -1, 40}, {"VALOR", "Valor", 2, 10}, {"ATIVO", "Ativo", -1, 6}},
                              pnlComplementos);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setAccessibleName("Complementos do grupo");
    // Column 2 is ATIVO, the third entry in the list above. Reordering the columns means changing
    // this index too.
    DBGrid1->setItemDelegateForColumn(2, new TColunaAtivo(DBGrid1));
    DBGrid1->setMinimumHeight(130);

    pcadComplemento = new QWidget(pnlComplementos);
    pcadComplemento->setObjectName("pcadComplemento");
    // A binding separate from ligacoes, on the complements set. Its edits reach the record only
    // through its own Grava in btGravaCompClick.
    complemento_ = new TDbBinding(dm_.qComplementos, this);
    edtDescricaoComp = new QLineEdit(pcadComplemento);
    edtDescricaoComp->setObjectName("edtDescricaoComp");
    edtDescricaoComp->setAccessibleName("Descrição do complemento");
    complemento_->Edit(edtDescricaoComp, "DESCRICAO");
    edtValorComp = new QLineEdit(pcadComplemento);
    edtValorComp->setObjectName("edtValorComp");
    edtValorComp->setAccessibleName("Valor do complemento");
    edtValorComp->setMaximumWidth(110);
    complemento_->Edit(edtValorComp, "VALOR", TDbBinding::TEdit().Casas(2));
    chkAtivoComp = new QCheckBox("Ativo", pcadComplemento);
    chkAtivoComp->setObjectName("chkAtivoComp");
    complemento_->Marca(chkAtivoComp, "ATIVO");
    btGravaComp = new QPushButton("Gravar", pcadComplemento);
    btGravaComp->setObjectName("btGravaComp");
    btGravaComp->setAccessibleName("Gravar complemento");
    btGravaComp->setAutoDefault(false);
    btCancelaComp = new QPushButton("Cancelar", pcadComplemento);
    btCancelaComp->setObjectName("btCancelaComp");
    btCancelaComp->setAccessibleName("Cancelar complemento");
    btCancelaComp->setAutoDefault(false);
    connect(btGravaComp, &QPushButton::clicked, this, [this] { btGravaCompClick(); });
    connect(btCancelaComp, &QPushButton::clicked, this, [this] { btCancelaCompClick(); });
    auto* edicao = new QHBoxLayout(pcadComplemento);
    edicao->setContentsMargins(0, 0, 0, 0);
    edicao->addWidget(new QLabel("Descrição", pcadComplemento));
    edicao->addWidget(edtDescricaoComp, 1);
    edicao->addWidget(new QLabel("Valor", pcadComplemento));
    edicao->addWidget(edtValorComp);
    edicao->addWidget(chkAtivoComp);
    edicao->addWidget(btGravaComp);
    edicao->addWidget(btCancelaComp);
    // Hidden until Novo or Alterar succeeds. controleStateChange reads this visibility.
    pcadComplemento->hide();

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btIncluirComp);
    botoes->addWidget(btAlterarComp);
    botoes->addWidget(btExcluirComp);
    botoes->addStretch(1);
    auto* lista = new QHBoxLayout;
    lista->addWidget(DBGrid1, 1);
    lista->addLayout(botoes);
    auto* painel = new QVBoxLayout(pnlComplementos);
    painel->addLayout(lista, 1);
    painel->addWidget(pcadComplemento);
    return pnlComplementos;
}

// Each showing starts with the panel closed and the group's controls enabled.
void TfcadGrupos::AoMostrar() { EditandoComplemento(false); }

// The complements set is closed when the form closes.
void TfcadGrupos::AoFechar() { dm_.qComplementos.Close(); }

void TfcadGrupos::controleStateChange() {
    // The three buttons work only when regras_.BotoesHabilitados() is true and the panel is
    // hidden. Either a false result or an open panel disables all three.
    const bool livre = regras_.BotoesHabilitados() && pcadComplemento->isHidden();
    for (QPushButton* b : {btIncluirComp, btAlterarComp, btExcluirComp}) b->setEnabled(livre);
}

// The panel's visibility is set before controleStateChange, because that method reads it. pnl1,
// the grid and the tab bar rest while the panel shows, so neither the group nor the page can
// change under the complement being edited.
void TfcadGrupos::EditandoComplemento(bool editando) {
    pcadComplemento->setVisible(editando);
    pnl1->setEnabled(!editando);
    DBGrid1->setEnabled(!editando);
    pgPaginas->tabBar()->setEnabled(!editando);
    controleStateChange();
    if (editando) edtDescricaoComp->setFocus();
}

void TfcadGrupos::btIncluirCompClick() {
    ExecutaComGuarda([this] {
        // The panel opens only when Novo reports success. A false return leaves the form as it
        // was.
        if (regras_.Novo()) EditandoComplemento(true);
    });
}

void TfcadGrupos::btAlterarCompClick() {
    ExecutaComGuarda([this] {
        if (regras_.Alterar()) EditandoComplemento(true);
    });
}

void TfcadGrupos::btExcluirCompClick() {
    // No panel is needed: regras_ alone decides on and performs the deletion.
    ExecutaComGuarda([this] { regras_.Excluir(); });
}

void TfcadGrupos::btGravaCompClick() {
    // The edits are written into the record first, then regras_ saves it. If either throws, the
    // remaining steps are skipped and the panel stays open for correction.
    ExecutaComGuarda([this] {
        complemento_->Grava();
        regras_.Gravar();
        EditandoComplemento(false);
    });
}

void TfcadGrupos::btCancelaCompClick() {
    ExecutaComGuarda([this] {
        // If Cancelar throws, the panel stays open; otherwise it closes.
        regras_.Cancelar();
        EditandoComplemento(false);
    });
}
