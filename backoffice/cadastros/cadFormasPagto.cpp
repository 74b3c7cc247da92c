/*
 * Payment-method register on TfCadastroBase. The description and constructor set up the grid,
 * search and record page, with a NFC-e payment lookup from qFpagNFCE. Two rules guard figures
 * already recorded. PodeExcluir refuses the cash form and any form with payments in pagcaixa or
 * sangria. AntesDeGravar refuses changing the type of a used form. Both check with direct queries
 * that run on dm_.Banco in dm_.transacao.
 */
#include "backoffice/cadastros/cadFormasPagto.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/DbImagem.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/receb/uFormaPagto.h"

namespace {

TDescricaoCadastro DescricaoFormasPagto(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Formas de Pagamento";
    d.tabela = "formapagto";
    d.registro = "A forma de pagamento";
    d.feminino = true;
    d.dados = &dm.qFormasPagto;
    d.pesquisa = {{"Có&digo", "codigo", TTipoPesquisa::Codigo}, {"&Descrição", "descricao", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"TIPO", "Tipo"}, {"VEZES", "Vezes"}, {"DESCONTO", "Desconto"}, {"SENHA", "Pedir Senha"}};
    // qFpagNFCE feeds the NFC-e payment combo below.
    d.consultas = {&dm.qFpagNFCE};
    d.ocultasNaGrade = {"FOTO"};
    return d;
}

} // namespace

TfcadFormasPagto::TfcadFormasPagto(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoFormasPagto(dm), dono) {
    dbedtCODIGO = new QLineEdit(pgCadastro);
    dbedtCODIGO->setObjectName("dbedtCODIGO");
    dbedtCODIGO->setMaximumWidth(90);
    ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(3).SomenteLeitura());
    Campo("Código:", dbedtCODIGO);

    dbedtDESCRICAO = new QLineEdit(pgCadastro);
    dbedtDESCRICAO->setObjectName("dbedtDESCRICAO");
    ligacoes->Edit(dbedtDESCRICAO, "DESCRICAO");
    Campo("Descrição:", dbedtDESCRICAO);

    auto* tipo = new QGroupBox(" Tipo ", pgCadastro);
    tipo->setObjectName("dbrgrpTIPO");
    dbrgrpTIPO = new QButtonGroup(this);
    rbCredito = new QRadioButton("Crédito", tipo);
    rbCredito->setObjectName("rbCredito");
    rbDebito = new QRadioButton("Débito", tipo);
    rbDebito->setObjectName("rbDebito");
    // Ids 0 and 1 are the stored TIPO values, given to the binding as {0, 1}: 0 for Crédito, 1 for
    // Débito.
    dbrgrpTIPO->addButton(rbCredito, 0);
    dbrgrpTIPO->addButton(rbDebito, 1);
    auto* tipos = new QHBoxLayout(tipo);
    tipos->addWidget(rbCredito);
    tipos->addWidget(rbDebito);
    tipos->addStretch(1);
    ligacoes->Opcoes(dbrgrpTIPO, "TIPO", {0, 1});
    Formulario()->addRow(tipo);

    dbspnVEZES = new QSpinBox(pgCadastro);
    dbspnVEZES->setObjectName("dbspnVEZES");
    // The spin box can't show or enter a value outside 1 to 99.
    dbspnVEZES->setRange(1, 99);
    dbspnVEZES->setMaximumWidth(90);
    ligacoes->Numero(dbspnVEZES, "VEZES");
    Campo("Vezes:", dbspnVEZES);

    dbedtDESCONTO = new QLineEdit(pgCadastro);
    dbedtDESCONTO->setObjectName("dbedtDESCONTO");
    dbedtDESCONTO->setMaximumWidth(120);
    dbedtDESCONTO->setAlignment(Qt::AlignRight);
    ligacoes->Edit(dbedtDESCONTO, "DESCONTO", TDbBinding::TEdit().Casas(2));
    Campo("Desconto:", dbedtDESCONTO);

    dbchkSENHA = new QCheckBox("Pedir Senha", pgCadastro);
    dbchkSENHA->setObjectName("dbchkSENHA");
    ligacoes->Marca(dbchkSENHA, "SENHA");
    dbchkNFCE = new QCheckBox("Obrigatória NFCe", pgCadastro);
    dbchkNFCE->setObjectName("dbchkNFCE");
    ligacoes->Marca(dbchkNFCE, "NFCE");
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(dbchkSENHA);
    marcas->addWidget(dbchkNFCE);
    marcas->addStretch(1);
    Formulario()->addRow(marcas);

    dblkcbbFPAG_NFCE = new QComboBox(pgCadastro);
    dblkcbbFPAG_NFCE->setObjectName("dblkcbbFPAG_NFCE");
    dblkcbbFPAG_NFCE->setMinimumWidth(300);
    dblkcbbFPAG_NFCE->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The combo stores the NFC-e code in FPAG_NFCE and shows its DESCRICAO.
    ligacoes->Lookup(dblkcbbFPAG_NFCE, "FPAG_NFCE", dm.qFpagNFCE, "CODIGO", "DESCRICAO");
    Campo("Forma de pagamento na NFC-e:", dblkcbbFPAG_NFCE);

    dbimgFOTO = new TDbImagem(pgCadastro);
    dbimgFOTO->setObjectName("dbimgFOTO");
    dbimgFOTO->setAccessibleName("Imagem");
    dbimgFOTO->setFixedSize(140, 140);
    ligacoes->Imagem(dbimgFOTO, "FOTO");
    auto* foto = new QHBoxLayout;
    foto->addWidget(dbimgFOTO);
    foto->addWidget(new QLabel("Botão direito do Mouse\npara opções.", pgCadastro));
    foto->addStretch(1);
    Campo("Imagem", foto);
}

bool TfcadFormasPagto::Usada(int codigo) {
    // Returns one row when any pagcaixa or sangria row uses the form, and none otherwise. The same
    // :codigo is used in both subqueries.
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select first 1 1 from rdb$database where exists (select 1 from pagcaixa where forma = :codigo) "
             "or exists (select 1 from sangria where forma = :codigo)");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    return !q.IsEmpty();
}

// Returns -1 when no stored row has that code. TIPO only takes 0 or 1, so -1 never equals it.
int TfcadFormasPagto::TipoGravado(int codigo) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select tipo from formapagto where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    return q.IsEmpty() ? -1 : q.Fields(0).AsInteger();
}

bool TfcadFormasPagto::PodeExcluir() {
    // Reads the record the user is on, the one the base is about to delete.
    const int codigo = dados_.FieldByName("CODIGO").AsInteger();
    const std::string nome = dados_.FieldByName("DESCRICAO").AsString();
    // The cash form is refused before any query. The code in the message and FormaDinheiro must
    // stay in step.
    if (codigo == FormaDinheiro) {
        Mensagem(2, "A forma de pagamento " + nome + " é a do dinheiro (código 1) e não pode ser excluída: é a única "
                    "que aceita troco e a que o fechamento do caixa conta na gaveta.");
        return false;
    }
    if (Usada(codigo)) {
        Mensagem(2, "A forma de pagamento " + nome + " tem pagamentos lançados e não pode ser excluída: os caixas "
                    "fechados a mostram pelo nome.");
        return false;
    }
    return true;
}

// A closed register's figures never change: its payments are added up by
// the type of their form as it is now.
void TfcadFormasPagto::AntesDeGravar() {
    // Only edits of stored records are checked; a new form can take any type.
    if (dados_.State() != TDataSetState::Edit) return;
    const int codigo = dados_.FieldByName("CODIGO").AsInteger();
    const TDbField& tipo = dados_.FieldByName("TIPO");
    // A null type, an unchanged type, or a form never used lets the save go on. Usada only runs
    // once the type differs: stored 0, edited to 1, used gives the throw; stored 0 kept as 0
    // returns after one query.
    if (tipo.IsNull() || tipo.AsInteger() == TipoGravado(codigo) || !Usada(codigo)) return;
    throw Exception("O tipo da forma de pagamento " + dados_.FieldByName("DESCRICAO").AsString() +
                    " não pode ser mudado: ela tem pagamentos lançados, e os caixas já fechados mudariam. "
                    "Para o outro tipo, cadastre uma nova forma de pagamento.");
}
