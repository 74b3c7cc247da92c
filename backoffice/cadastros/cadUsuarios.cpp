/*
 * Builds the user form on the generic registration base and guards its delete and save. The
 * constructor binds the code, login and password edits, the master box and a three-column grid
 * with one box for each entry of DireitosUsuario(). The master box's click handler copies its
 * state to the rights, but only while the row is being edited or inserted. PodeExcluir and
 * AntesDeGravar both rely on helpers: two query the usuarios table in dm_.transacao, and one reads
 * the login table in memory.
 */
#include "backoffice/cadastros/cadUsuarios.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

#include "platform/Exception.h"
#include "platform/db/DbQuery.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uDireitosUsuario.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// The base receives this description: the users table, the qUsuarios dataset and a search either
// by numeric code or by login text.
TDescricaoCadastro DescricaoUsuarios(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Usuários do Sistema";
    d.tabela = "usuarios";
    d.registro = "O usuário";
    d.dados = &dm.qUsuarios;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo}, {"&Login", "login", TTipoPesquisa::Texto}};
    // The stored password (a hash) is shown nowhere.
    d.ocultasNaGrade = {"SENHA"};
    return d;
}

} // namespace

TfcadUsuarios::TfcadUsuarios(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoUsuarios(dm), dono) {
    dbedtCODIGO = Edita("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura(), 90);
    Campo("Código:", dbedtCODIGO);

    edtLOGIN = Edita("edtLOGIN", "LOGIN", {}, 260);
    edtLOGIN->setMaxLength(15);
    Campo("Login:", edtLOGIN);

    edtSENHA = Edita("edtSENHA", "SENHA", TDbBinding::TEdit().Senha(), 260);
    edtSENHA->setMaxLength(10);
    Campo("Senha:", edtSENHA);

    dbchkBLOQUEIO = new QCheckBox("Usuário Master (Acesso a tudo)", pgCadastro);
    dbchkBLOQUEIO->setObjectName("dbchkBLOQUEIO");
    ligacoes->Marca(dbchkBLOQUEIO, "MASTER");
    dbchkBLOQUEIO->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // clickable where it shows
    connect(dbchkBLOQUEIO, &QCheckBox::clicked, this, [this] { dbchkBLOQUEIOClick(); });
    Formulario()->addRow(dbchkBLOQUEIO);

    auto* acessos = new QGroupBox("Acessos do Usuário", pgCadastro);
    acessos->setObjectName("gbAcessos");
    auto* grade = new QGridLayout(acessos);
    // The i-th right goes to row i / 3, column i % 3, so the fifth right (i = 4) lands at row 1,
    // column 1.
    constexpr int colunas = 3;
    int i = 0;
    for (const TDireitoUsuario& d : DireitosUsuario()) {
        auto* marca = new QCheckBox(QString::fromUtf8(d.legenda), acessos);
        marca->setObjectName(QString("dbchk") + d.campo);
        ligacoes->Marca(marca, d.campo);
        marca->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // clickable where it shows
        grade->addWidget(marca, i / colunas, i % colunas);
        dbchkDireitos.push_back(marca);
        ++i;
    }
    Formulario()->addRow(acessos);
}

void TfcadUsuarios::dbchkBLOQUEIOClick() {
    ExecutaComGuarda([this] {
        const TDataSetState estado = dados_.State();
        // While browsing, a click changes no stored right, so rights are only rewritten inside an
        // edit or insert that can still be cancelled.
        if (estado != TDataSetState::Edit && estado != TDataSetState::Insert) return;
        MarcaDireitos(dados_, dbchkBLOQUEIO->isChecked());
    });
}

bool TfcadUsuarios::UsuarioConectado(int codigo) const {
    TDbMemTable& login = dm_.tabLogin;
    // An inactive or empty login table counts as nobody connected; otherwise only the CODIGO of
    // its current row is compared.
    return login.Active() && !login.IsEmpty() && login.FieldByName("CODIGO").AsInteger() == codigo;
}

bool TfcadUsuarios::UltimoMaster(int codigo) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    // Zero other masters also results when no master exists at all, so a true result does not
    // prove this user is master; both callers check MASTER first.
    q.SetSQL("select count(*) from usuarios where master = 'S' and codigo <> :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    return q.Fields(0).AsInteger() == 0;
}

bool TfcadUsuarios::PodeExcluir() {
    const int codigo = dados_.FieldByName("CODIGO").AsInteger();
    const std::string login = dados_.FieldByName("LOGIN").AsString();
    if (UsuarioConectado(codigo)) {
        Mensagem(2, "O usuário " + login + " está conectado neste terminal e não pode ser excluído.");
        return false;
    }
    if (dados_.FieldByName("MASTER").AsString() == "S" && UltimoMaster(codigo)) {
        Mensagem(2, "O usuário " + login + " é o único usuário master e não pode ser excluído: sem um master, "
                    "ninguém mais dá acesso à retaguarda. Marque outro usuário como master antes.");
        return false;
    }
    return true;
}

bool TfcadUsuarios::MasterGravado(int codigo) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select master from usuarios where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    // Reads the stored row, not the edit buffer, so a user whose master box was just cleared still
    // counts; a code not yet stored gives false.
    return !q.IsEmpty() && q.Fields(0).AsString() == "S";
}

// A save never leaves the system without a master, nor the user logged in
// here without the users form: nobody could give the rights back but by
// editing the database.
void TfcadUsuarios::AntesDeGravar() {
    // A row being saved as master passes both checks below.
    if (dados_.FieldByName("MASTER").AsString() == "S") return;
    const int codigo = dados_.FieldByName("CODIGO").AsInteger();
    const bool editando = dados_.State() == TDataSetState::Edit;
    const std::string login = dados_.FieldByName("LOGIN").AsString();
    // Only an edit can demote a stored master. Example: user 1 is stored as the sole master and
    // the box is cleared, so MasterGravado is true, UltimoMaster is true and the save is refused.
    if (editando && MasterGravado(codigo) && UltimoMaster(codigo)) {
        // The focus moves before the throw, so the form shows the box that caused the refusal.
        dbchkBLOQUEIO->setFocus();
        throw Exception("O usuário " + login + " é o único usuário master e não pode deixar de ser: sem um master, "
                        "ninguém mais dá acesso à retaguarda. Marque outro usuário como master antes.");
    }
    // USUARIOS is the right the message calls "Controle de Usuários"; inserts are checked too,
    // because the check compares codes and does not look at the dataset state.
    if (UsuarioConectado(codigo) && dados_.FieldByName("USUARIOS").AsString() != "S") {
        throw Exception("O usuário " + login + " está conectado neste terminal e não pode retirar de si mesmo o "
                        "acesso a \"Controle de Usuários\": não poderia mais abrir esta tela para devolvê-lo.");
    }
}
