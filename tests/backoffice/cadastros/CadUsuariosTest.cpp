// The users form: the password kept as a hash and never shown, the master
// box and the rights, required fields and the search.
#include "backoffice/cadastros/cadUsuarios.h"

#include <QCheckBox>

#include "platform/PasswordHash.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uDireitosUsuario.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadUsuarios : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("usuarios");
    }
    std::string Direitos(const std::string& login) {
        std::string colunas;
        for (const TDireitoUsuario& d : DireitosUsuario()) colunas += std::string(colunas.empty() ? "" : " || ") + d.campo;
        return Committed("select " + colunas + " from usuarios where login = " + Literal(login));
    }
    std::string Senha(const std::string& login) {
        return Committed("select senha from usuarios where login = " + Literal(login));
    }
};

TEST_F(CadUsuarios, NewUserPasswordIsStoredAsTheHashOfWhatWasTypedInCapitals) {
    Grava("insert into usuarios (codigo, login, senha) values (3, 'ANA', 'x')");
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Usuários do Sistema");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    f.acoes(1);
    EXPECT_EQ(f.focusWidget(), f.edtLOGIN);
    Digita(f.edtLOGIN, "bia");
    EXPECT_EQ(f.edtSENHA->placeholderText(), "") << "a new user has no password to keep";
    Digita(f.edtSENHA, "abc");
    EXPECT_EQ(f.edtSENHA->echoMode(), QLineEdit::Password);
    f.acoes(4);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(f.dbedtCODIGO->text(), "0004");
    // The count follows the rows the grid shows.
    EXPECT_EQ(f.dbgrd1->model()->rowCount(), 2);
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");
    const std::string guardada = Senha("BIA");
    EXPECT_TRUE(PasswordHash::IsHash(guardada));
    EXPECT_TRUE(PasswordHash::Verify("ABC", guardada));
    EXPECT_FALSE(PasswordHash::Verify("abc", guardada));
    EXPECT_EQ(Direitos("BIA"), std::string(17, 'N'));
    EXPECT_EQ(Committed("select master from usuarios where login = 'BIA'"), "N");
    // Nothing of the password is on screen: not in its edit, not in the grid.
    EXPECT_EQ(f.edtSENHA->text(), "");
    for (int c = 0; c < f.dbgrd1->model()->columnCount(); ++c)
        EXPECT_NE(f.dbgrd1->model()->headerData(c, Qt::Horizontal).toString().toUpper(), "SENHA");
}

// A login already taken: the refusal names the login, what was typed stays
// in editing, and the corrected login is saved once.
TEST_F(CadUsuarios, LoginRepetidoDitoPeloNome) {
    Grava("insert into usuarios (codigo, login, senha) values (3, 'ANA', 'x')");
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.edtLOGIN, "ana");
    Digita(f.edtSENHA, "abc");
    EXPECT_EQ(Gravar(f), "Não foi possível gravar: já existe um usuário com este login.");
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(f.edtLOGIN->text(), "ANA");
    EXPECT_EQ(Committed("select count(*) from usuarios"), "1");
    Digita(f.edtLOGIN, "ana maria");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(Committed("select list(login, '|') from (select login from usuarios order by codigo)"), "ANA|ANA MARIA");
}

TEST_F(CadUsuarios, EditingKeepsThePasswordUnlessANewOneIsTyped) {
    Grava("insert into usuarios (codigo, login, senha) values (1, 'ANA', '" + PasswordHash::Hash("1234", 1000) + "')");
    const std::string antes = Senha("ANA");
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    f.acoes(2);
    EXPECT_EQ(f.edtSENHA->text(), "") << "the stored hash is never shown";
    EXPECT_EQ(f.edtSENHA->placeholderText(), "(mantém a senha atual)");
    Digita(f.edtLOGIN, "ANA PAULA");
    f.acoes(4);
    EXPECT_EQ(Senha("ANA PAULA"), antes);

    f.acoes(2);
    Digita(f.edtSENHA, "nova");
    f.acoes(4);
    EXPECT_NE(Senha("ANA PAULA"), antes);
    EXPECT_TRUE(PasswordHash::Verify("NOVA", Senha("ANA PAULA")));
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
}

TEST_F(CadUsuarios, MasterBoxSetsEveryRightOnlyWhileEditing) {
    Grava("insert into usuarios (codigo, login, senha) values (1, 'ANA', 'x')");
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    // Browsing: nothing changes.
    f.dbchkBLOQUEIO->click();
    f.dbchkBLOQUEIOClick();
    EXPECT_EQ(dm_->qUsuarios.State(), TDataSetState::Browse);
    EXPECT_EQ(dm_->qUsuarios.FieldByName("MASTER").AsString(), "N");
    for (QCheckBox* c : f.dbchkDireitos) EXPECT_FALSE(c->isChecked());

    f.acoes(2);
    f.dbchkBLOQUEIO->click();
    for (QCheckBox* c : f.dbchkDireitos) EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    for (const TDireitoUsuario& d : DireitosUsuario()) EXPECT_EQ(dm_->qUsuarios.FieldByName(d.campo).AsString(), "S");
    f.dbchkBLOQUEIO->click();
    for (QCheckBox* c : f.dbchkDireitos) EXPECT_FALSE(c->isChecked());
    f.dbchkBLOQUEIO->click();
    f.dbchkDireitos[3]->click();  // one right cleared by hand: MASTER still rules on save
    f.acoes(4);
    EXPECT_EQ(Committed("select master from usuarios where codigo = 1"), "S");
    EXPECT_EQ(Direitos("ANA"), std::string(17, 'S'));
}

// Rights ticked one by one, without MASTER, are stored as ticked and shown
// again when the user is read back; clearing one later stores that too.
TEST_F(CadUsuarios, RightsTickedOneByOneAreStoredAndReadBack) {
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.edtLOGIN, "CAIXA");
    Digita(f.edtSENHA, "123");
    const std::vector<size_t> marcados = {0, 7, 8, 13};  // Vendas, Operacional, Realiza Pedidos, Pedidos Rápidos
    for (size_t i : marcados) f.dbchkDireitos[i]->click();
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    std::string esperado(17, 'N');
    for (size_t i : marcados) esperado[i] = 'S';
    EXPECT_EQ(Direitos("CAIXA"), esperado);
    EXPECT_EQ(Committed("select master from usuarios where login = 'CAIXA'"), "N");

    TfcadUsuarios outro(*dm_, nullptr);
    outro.FormShow();
    ASSERT_TRUE(dm_->qUsuarios.Locate("LOGIN", TDbValue(std::string("CAIXA"))));
    for (size_t i = 0; i < outro.dbchkDireitos.size(); ++i)
        EXPECT_EQ(outro.dbchkDireitos[i]->isChecked(), esperado[i] == 'S') << i;
    outro.acoes(2);
    outro.dbchkDireitos[7]->click();
    outro.acoes(4);
    esperado[7] = 'N';
    EXPECT_EQ(Direitos("CAIXA"), esperado);
}

TEST_F(CadUsuarios, LoginAndPasswordAreRequired) {
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.edtSENHA, "123");
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Login\" deve ser preenchido.");
    EXPECT_EQ(dm_->qUsuarios.State(), TDataSetState::Insert);
    f.acoes(2);  // "Alterar" brings the save panel back without leaving the insert
    EXPECT_TRUE(f.GravarVisivel());
    Digita(f.edtLOGIN, "CAIO");
    Digita(f.edtSENHA, "");
    dm_->qUsuarios.FieldByName("SENHA").Clear();
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Senha\" deve ser preenchido.");
    EXPECT_EQ(Committed("select count(*) from usuarios"), "0");
    Digita(f.edtSENHA, "9");
    f.acoes(4);
    EXPECT_EQ(Committed("select count(*) from usuarios"), "1");
}

// The user logged in on this terminal and the last master stay, each with a
// message saying why (and nothing asked); any other user goes on Yes. Without
// a master nobody could give the rights back.
TEST_F(CadUsuarios, TheLoggedInUserAndTheLastMasterAreNotDeleted) {
    GravaTodos({"insert into usuarios (codigo, login, senha, master) values (1, 'ANA', 'x', 'S')",
                "insert into usuarios (codigo, login, senha, master) values (2, 'BIA', 'x', 'N')",
                "insert into usuarios (codigo, login, senha, master) values (3, 'CAIO', 'x', 'S')",
                "insert into usuarios (codigo, login, senha, master) values (4, 'DUDA', 'x', 'N')"});
    Loga(*dm_, 2);  // BIA
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    const struct {
        const char* login;
        const char* recusa;  // nullptr: asked and deleted
    } casos[] = {
        {"BIA", "O usuário BIA está conectado neste terminal e não pode ser excluído."},
        {"DUDA", nullptr},
        {"CAIO", nullptr},  // ANA is master too
        {"ANA", "O usuário ANA é o único usuário master e não pode ser excluído: sem um master, ninguém mais dá "
                "acesso à retaguarda. Marque outro usuário como master antes."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.login);
        Pesquisa(f, 1, c.login);
        ASSERT_EQ(dm_->qUsuarios.FieldByName("LOGIN").AsString(), c.login);
        ASSERT_NO_FATAL_FAILURE(ExcluiOuRecusa(f, c.recusa));
        EXPECT_EQ(Committed("select count(*) from usuarios where login = " + Literal(c.login)), c.recusa ? "1" : "0");
    }
}

// A save that would leave no master, or take from the user logged in here
// the users form, is refused saying why, and the row stays as stored; the
// same changes to another user, or with another master left, are saved.
TEST_F(CadUsuarios, NoSaveLeavesNoMasterNorTheLoggedInUserWithoutTheUsersForm) {
    GravaTodos({"insert into usuarios (codigo, login, senha, master) values (1, 'ADMIN', 'x', 'S')",
                "insert into usuarios (codigo, login, senha, master, usuarios) values (2, 'BIA', 'x', 'N', 'S')"});
    Grava("update usuarios set " + [] {
        std::string s;
        for (const TDireitoUsuario& d : DireitosUsuario()) s += std::string(s.empty() ? "" : ", ") + d.campo + " = 'S'";
        return s;
    }() + " where codigo = 1");
    Loga(*dm_, 1);
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    const std::string unico = "O usuário ADMIN é o único usuário master e não pode deixar de ser: sem um master, "
                              "ninguém mais dá acesso à retaguarda. Marque outro usuário como master antes.";
    const std::string proprio = "O usuário ADMIN está conectado neste terminal e não pode retirar de si mesmo o "
                                "acesso a \"Controle de Usuários\": não poderia mais abrir esta tela para devolvê-lo.";
    const size_t usuarios = 6;  // "Controle de Usuários"
    ASSERT_EQ(std::string(DireitosUsuario()[usuarios].campo), "USUARIOS");

    Pesquisa(f, 1, "ADMIN");
    f.acoes(2);
    f.dbchkBLOQUEIO->click();  // every right goes with it
    EXPECT_EQ(Gravar(f), unico);
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(Committed("select master from usuarios where codigo = 1"), "S");
    f.dbchkDireitos[usuarios]->click();  // with the users form kept, still the only master
    EXPECT_EQ(Gravar(f), unico);
    f.acoes(3);

    // BIA becomes master: ADMIN may stop being one, but keeps the users form.
    Pesquisa(f, 1, "BIA");
    f.acoes(2);
    f.dbchkBLOQUEIO->click();
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select master from usuarios where codigo = 2"), "S");
    Pesquisa(f, 1, "ADMIN");
    f.acoes(2);
    f.dbchkBLOQUEIO->click();
    EXPECT_EQ(Gravar(f), proprio);
    EXPECT_EQ(Committed("select master || usuarios from usuarios where codigo = 1"), "SS");
    f.dbchkDireitos[usuarios]->click();
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select master || usuarios || vendas from usuarios where codigo = 1"), "NSN");

    // BIA, now the only master, is kept one the same way.
    Pesquisa(f, 1, "BIA");
    f.acoes(2);
    f.dbchkBLOQUEIO->click();
    EXPECT_EQ(Gravar(f), "O usuário BIA é o único usuário master e não pode deixar de ser: sem um master, "
                               "ninguém mais dá acesso à retaguarda. Marque outro usuário como master antes.");
    f.acoes(3);
}

TEST_F(CadUsuarios, SearchByCodeAndLogin) {
    GravaTodos({"insert into usuarios (codigo, login, senha) values (1, 'ANA', 'x')",
                "insert into usuarios (codigo, login, senha) values (2, 'MARIANA', 'x')",
                "insert into usuarios (codigo, login, senha) values (3, 'JOÃO', 'x')"});
    TfcadUsuarios f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "ana");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");
    Pesquisa(f, 1, "joão");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    Pesquisa(f, 0, "2");
    EXPECT_EQ(dm_->qUsuarios.FieldByName("LOGIN").AsString(), "MARIANA");
    Pesquisa(f, 0, "dois");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
}

} // namespace
