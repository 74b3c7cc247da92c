/*
 * Builds the supplier registration form on the shared registration base. The description names the
 * table, the data set and three search columns, and the constructor binds each edit to its field
 * through the base's bindings. The CPF/CNPJ edit is filtered for focus-in, which sets a mask
 * chosen from the PESSOA field, but only while the record is edited or inserted. A watcher on the
 * data set drops that mask again once the record leaves those states. Before saving, the number is
 * checked against the person type, and a failure throws its reason. Deletion first asks the
 * database whether any goods receipt cites the supplier.
 */
#include "backoffice/cadastros/cadFornecedores.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "backoffice/cadastros/uDocumentoPessoa.h"
#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoFornecedores(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Fornecedores";
    d.tabela = "fornecedores";
    d.registro = "O fornecedor";
    d.dados = &dm.qFornecedores;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"&CPF/CNPJ", "cpfcnpg", TTipoPesquisa::Texto}};
    return d;
}

// True only in the Edit and Insert states. Browsing, or a closed set, gives false, so the mask and
// its removal depend on whether the user can type into the record.
bool Editando(const TDbRecordSet& q) {
    return q.State() == TDataSetState::Edit || q.State() == TDataSetState::Insert;
}

} // namespace

TfcadFornecedores::TfcadFornecedores(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoFornecedores(dm), dono) {
    // Creates the edit through the base's Edita with the given binding options, then adds it under
    // its label. The order of these calls is therefore the order of the rows on the form.
    auto edit = [this](const char* nome, const char* rotulo, const char* campo, TDbBinding::TEdit opcoes = {}) {
        QLineEdit* e = Edita(nome, campo, opcoes);
        Campo(rotulo, e);
        return e;
    };
    // Six digits and read-only: the user never types the code.
    dbedtCODIGO = edit("dbedtCODIGO", "Código:", "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura());
    dbedtCODIGO->setMaximumWidth(110);
    dbedtNOME = edit("dbedtNOME", "Nome/Razão:", "NOME");

    dbrgrpPESSOA = new QGroupBox(" Pessoa ", pgCadastro);
    dbrgrpPESSOA->setObjectName("dbrgrpPESSOA");
    dbrgrpPESSOA->setAccessibleName("Pessoa");
    dbrgrpPESSOABotoes = new QButtonGroup(this);
    auto* pessoas = new QHBoxLayout(dbrgrpPESSOA);
    // The button id is the index into the value list given to Opcoes below, so id 0 stores "F" and
    // id 1 stores "J". A new person type needs its label and its value in the same position.
    int id = 0;
    for (const char* rotulo : {"Física", "Jurídica"}) {
        auto* opcao = new QRadioButton(rotulo, dbrgrpPESSOA);
        opcao->setObjectName("dbrgrpPESSOA" + QString::number(id));
        opcao->setAccessibleName(rotulo);
        dbrgrpPESSOABotoes->addButton(opcao, id++);
        pessoas->addWidget(opcao);
    }
    pessoas->addStretch(1);
    ligacoes->Opcoes(dbrgrpPESSOABotoes, "PESSOA", {TDbValue("F"), TDbValue("J")});
    Formulario()->addRow(dbrgrpPESSOA);

    edtCPFCNPG = edit("edtCPFCNPG", "CPF/CNPJ:", "CPFCNPG");
    edtCPFCNPG->setMaximumWidth(220);
    // The filter sends this edit's focus-in to edtCPFCNPGEnter, through eventFilter.
    edtCPFCNPG->installEventFilter(this);
    dbedtENDERECO = edit("dbedtENDERECO", "Endereço:", "ENDERECO");
    dbedtBAIRRO = edit("dbedtBAIRRO", "Bairro:", "BAIRRO");
    dbedtCIDADE = edit("dbedtCIDADE", "Cidade:", "CIDADE");
    dbedtUF = edit("dbedtUF", "UF:", "UF");
    dbedtUF->setMaximumWidth(50);
    dbedtCEP = edit("dbedtCEP", "CEP:", "CEP", TDbBinding::TEdit().Mascara("00.000-000;1;_"));
    dbedtCEP->setMaximumWidth(120);
    dbedtTELEFONE = edit("dbedtTELEFONE", "Telefones:", "TELEFONE");
    dbedtEMAIL = edit("dbedtEMAIL", "Email:", "EMAIL");

    auto* contato = new QGroupBox("Contato", pgCadastro);
    contato->setObjectName("gbContato");
    auto* linhas = new QFormLayout(contato);
    // Unlike edit above, these edits go into the contact group's own form layout. Their accessible
    // name is the label without its colon, followed by " do contato", so they are told apart from
    // the supplier's own Telefones and Email.
    auto editContato = [&](const char* nome, const char* rotulo, const char* campo) {
        auto* e = new QLineEdit(contato);
        e->setObjectName(nome);
        e->setAccessibleName(QString(rotulo).remove(':') + " do contato");
        ligacoes->Edit(e, campo);
        linhas->addRow(rotulo, e);
        return e;
    };
    dbedtCONTATO = editContato("dbedtCONTATO", "Contato:", "CONTATO");
    dbedtCARGO = editContato("dbedtCARGO", "Cargo:", "CARGO");
    dbedtTELCONTATO = editContato("dbedtTELCONTATO", "Telefones:", "TELCONTATO");
    dbedtEMAILCONTATO = editContato("dbedtEMAILCONTATO", "Email:", "EMAILCONTATO");
    Formulario()->addRow(contato);

    // Browsing shows the stored number as it is: the mask goes whenever the
    // record leaves editing and inserting.
    vigia_ = dados_.AddWatcher([this](TDataChange mudanca, int) {
        // Field changes are skipped, so typing never resets the mask mid-edit. Any other change
        // while the record is not edited or inserted sets an empty mask.
        if (mudanca != TDataChange::Field && !Editando(dados_)) ligacoes->Mascara(edtCPFCNPG, "");
    });
}

// The watcher's lambda captures this, so it is removed before the form is gone.
TfcadFornecedores::~TfcadFornecedores() { dados_.RemoveWatcher(vigia_); }

// Does nothing while browsing. The mask comes from MascaraCPFCNPJ for the record's current PESSOA
// letter, so a change of person type takes effect the next time the edit is entered.
void TfcadFornecedores::edtCPFCNPGEnter() {
    if (!Editando(dados_)) return;
    ligacoes->Mascara(edtCPFCNPG, MascaraCPFCNPJ(dados_.FieldByName("PESSOA").AsString(), true));
}

bool TfcadFornecedores::PodeExcluir() {
    // A closed or empty set cannot be deleted, and neither can a record whose CODIGO is null or
    // not above 0, such as a new record still unsaved. These cases return false with no message.
    if (!dados_.Active() || dados_.IsEmpty()) return false;
    const TDbField& codigo = dados_.FieldByName("CODIGO");
    if (codigo.IsNull() || codigo.AsInteger() <= 0) return false;
    if (TemEntradas(codigo.AsInteger())) {
        Mensagem(1, "Desculpe, você não pode excluir um fornecedor que tem entradas de mercadorias lançadas!");
        return false;
    }
    return true;
}

// Fetches at most one row ("first 1"), so the answer needs no count of all receipts. It runs in
// the data module's transaction.
bool TfcadFornecedores::TemEntradas(int fornecedor) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select first 1 1 from entrada where fornecedor = :fornecedor");
    q.ParamByName("fornecedor").SetInteger(fornecedor);
    q.Open();
    return !q.IsEmpty();
}

// An empty reason means the number passes. Otherwise the focus moves to the edit before the throw,
// so the user lands on the field to correct when the save stops.
void TfcadFornecedores::AntesDeGravar() {
    const std::string motivo =
        ConfereCPFCNPJ(dados_.FieldByName("PESSOA").AsString(), dados_.FieldByName("CPFCNPG").AsString());
    if (motivo.empty()) return;
    edtCPFCNPG->setFocus();
    throw Exception(motivo);
}

bool TfcadFornecedores::eventFilter(QObject* objeto, QEvent* evento) {
    // Focus-in on the CPF/CNPJ edit runs its handler inside ExecutaComGuarda. The event then goes
    // on to the base filter, so the edit still takes the focus.
    if (objeto == edtCPFCNPG && evento->type() == QEvent::FocusIn) ExecutaComGuarda([this] { edtCPFCNPGEnter(); });
    return TfCadastroBase::eventFilter(objeto, evento);
}
