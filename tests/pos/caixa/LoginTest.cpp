// Login: the password check against usuarios, old passwords replaced by their
// hash, the greeting, the style chooser and the main window's first showing.
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "pos/core/funcoes.h"
#include "pos/principal/uLogin.h"
#include "tests/support/LinhasPresas.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/caixa/CaixaFixture.h"

using LoginTeste = CaixaTeste;

namespace {
void Digita(TfLogin& login, const std::string& usuario, const std::string& senha) {
    login.edtusu->setText(QString::fromStdString(usuario));
    login.edtsenha->setText(QString::fromStdString(senha));
}
} // namespace

TEST_F(LoginTeste, RightPasswordLogsInAndWrongOneIsRefused) {
    TfLogin login;
    Digita(login, "ADMIN", "9999");
    login.btnacessarClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Usuário/Senha Inválidos!"));
    EXPECT_FALSE(login.Resultado());
    EXPECT_FALSE(login.vfechar);
    EXPECT_TRUE(login.btnacessar->isEnabled());

    Digita(login, "NINGUEM", "1234");
    login.btnacessarClick();
    EXPECT_EQ(Conta(DialogKind::Message, "Usuário/Senha Inválidos!"), 2);

    Digita(login, "ADMIN", "1234");
    login.btnacessarClick();
    ASSERT_TRUE(login.Resultado());
    EXPECT_EQ(login.Resultado()->Codigo, 1);
    EXPECT_EQ(login.Resultado()->Login, "ADMIN");
    EXPECT_TRUE(login.vfechar);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(dm_->tabLogin.FieldByName("MASTER").AsString(), "S");
    EXPECT_TRUE(login.btnacessar->isEnabled());
}

// A pasted 10,000-character name: the field keeps the column's length, and a
// name past it (a field that would not cut it) is refused as any wrong login,
// never with the database's own error text.
TEST_F(LoginTeste, AnOverlongUserNameIsAnInvalidLoginNotADatabaseError) {
    EXPECT_EQ(Texto("select f.rdb$character_length from rdb$relation_fields r join rdb$fields f "
                    "on f.rdb$field_name = r.rdb$field_source "
                    "where r.rdb$relation_name = 'USUARIOS' and r.rdb$field_name = 'LOGIN'"),
              "15");
    const std::string longo = "ADMIN" + std::string(9995, 'X');
    TfLogin login;
    Digita(login, longo, "1234");
    EXPECT_EQ(login.edtusu->text().size(), 15);
    login.btnacessarClick();
    EXPECT_EQ(Conta(DialogKind::Message, "Usuário/Senha Inválidos!"), 1);

    login.edtusu->setMaxLength(32767);
    Digita(login, longo, "1234");
    ASSERT_EQ(login.edtusu->text().size(), 10000);
    login.btnacessarClick();
    EXPECT_EQ(Conta(DialogKind::Message, "Usuário/Senha Inválidos!"), 2);
    for (const DialogRecord& d : dialogos_->Shown()) EXPECT_NE(d.kind, DialogKind::Error) << d.text;
    EXPECT_FALSE(login.Resultado());
    EXPECT_FALSE(login.vfechar);
}

// A cancelled line records the operator logged in on the terminal and the
// terminal's number, also after the connection was made again; another
// connection without a login records its database user and no terminal.
TEST_F(LoginTeste, CancelledLineRecordsTheOperatorLoggedIn) {
    auto cancela = [this](TDbConnection& conexao, int cliente) {
        TDbTransaction t(conexao);
        TDbQuery q(conexao, &t);
        q.SetSQL("insert into pedidotemp (cliente, produto, quantidade) values (:cliente, 1, 1)");
        q.ParamByName("cliente").SetInteger(cliente);
        q.ExecSQL();
        q.SetSQL("delete from pedidotemp where cliente = :cliente");
        q.ExecSQL();
        t.Commit();
        return Texto("select responsavel || '|' || coalesce(terminal, '') from pedidoscanc where cliente = " +
                     std::to_string(cliente));
    };
    dm_->rota.vTerminal = 3;  // rota.ini [CONEXAO] TERMINAL=3
    TfLogin login;
    Digita(login, "CAIXA", "1111");
    login.btnacessarClick();
    ASSERT_TRUE(login.Resultado());
    EXPECT_EQ(cancela(dm_->Banco, 41), "CAIXA|3");
    dm_->Banco.Disconnect();
    dm_->Banco.Connect();
    EXPECT_EQ(cancela(dm_->Banco, 42), "CAIXA|3");
    auto outra = db_->Connect();
    EXPECT_EQ(cancela(*outra, 43), "SYSDBA|");
}

// Old stored values (scrambled or plain) are accepted once and replaced by
// the hash of the password typed; afterwards only the password itself works.
TEST_F(LoginTeste, OldPasswordIsAcceptedOnceThenHashed) {
    struct Caso {
        const char* nome;
        std::string gravada;
    } casos[] = {{"scrambled", CodificaSenha("SEGREDO")}, {"plain", "SEGREDO"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from usuarios where codigo = 3");
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("insert into usuarios (codigo, login, senha) values (3, 'ANTIGO', :senha)");
        q.ParamByName("senha").SetString(c.gravada);
        q.ExecSQL();
        dm_->transacao.CommitRetaining();

        TfLogin errado;
        Digita(errado, "ANTIGO", "OUTRA");
        errado.btnacessarClick();
        EXPECT_FALSE(errado.vfechar);
        EXPECT_EQ(Texto("select senha from usuarios where codigo = 3"), c.gravada);

        TfLogin login;
        Digita(login, "ANTIGO", "SEGREDO");
        login.btnacessarClick();
        EXPECT_TRUE(login.vfechar);
        std::string agora = Texto("select senha from usuarios where codigo = 3");
        EXPECT_TRUE(PasswordHash::Verify("SEGREDO", agora)) << agora;
        EXPECT_EQ(dm_->tabLogin.FieldByName("SENHA").AsString(), agora);

        // The scrambled text typed as such no longer matches anything.
        TfLogin depois;
        Digita(depois, "ANTIGO", CodificaSenha("SEGREDO"));
        depois.btnacessarClick();
        EXPECT_FALSE(depois.vfechar);
    }
}

// An old password is accepted while another terminal holds the user's row
// (logging in the same user, writing its hash), without waiting for it; the
// next login writes the hash.
TEST_F(LoginTeste, OldPasswordPassesWhileAnotherTerminalHoldsTheRow) {
    Executa("delete from usuarios where codigo = 3");
    Executa("insert into usuarios (codigo, login, senha) values (3, 'ANTIGO', 'SEGREDO')");
    {
        const LinhasPresas outroTerminal(*db_, "update usuarios set login = login where codigo = 3");
        TfLogin login;
        Digita(login, "ANTIGO", "SEGREDO");
        login.btnacessarClick();
        EXPECT_TRUE(login.vfechar);
        EXPECT_EQ(Texto("select senha from usuarios where codigo = 3"), "SEGREDO");
    }
    TfLogin login;
    Digita(login, "ANTIGO", "SEGREDO");
    login.btnacessarClick();
    EXPECT_TRUE(login.vfechar);
    EXPECT_TRUE(PasswordHash::Verify("SEGREDO", Texto("select senha from usuarios where codigo = 3")));
}

TEST(Saudacao, ChangesAtTheHoursOfTheDay) {
    struct {
        int h, m, s, ms;
        const char* saudacao;
    } casos[] = {
        {0, 0, 0, 0, "Boa Noite!"},      {5, 59, 59, 0, "Boa Noite!"},   {6, 0, 0, 0, "Bom Dia!"},
        {11, 59, 59, 999, "Bom Dia!"},   {12, 0, 0, 0, "Boa Tarde!"},    {18, 0, 0, 0, "Boa Tarde!"},
        {18, 0, 1, 0, "Boa Noite!"},     {23, 59, 59, 0, "Boa Noite!"},
    };
    for (auto& c : casos)
        EXPECT_EQ(TfLogin::Saudacao(EncodeDateTime(2024, 5, 10, c.h, c.m, c.s, c.ms)), c.saudacao)
            << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
}

TEST_F(LoginTeste, StyleChoiceIsWrittenAndUnknownStyleFallsBackToFusion) {
    TfLogin login;
    login.cbEstilo->setCurrentText("Fusion");
    EXPECT_EQ(TIniFile(Rota()).ReadString("ESTILO", "TEMA", ""), "Fusion");
    login.cbEstilo->setCurrentText("Windows");
    EXPECT_EQ(TIniFile(Rota()).ReadString("ESTILO", "TEMA", ""), "Windows");
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");

    TfLogin::AplicaEstilo("Aero Inexistente");
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
}

TEST_F(LoginTeste, TypedTextIsUpperCaseAndTheKeyboardPanelToggles) {
    TfLogin login;
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(login.edtsenha, &tecla);
    EXPECT_EQ(login.edtsenha->text(), "A");

    EXPECT_EQ(login.height(), 300);
    login.btTecladoClick();
    EXPECT_EQ(login.height(), 535);
    EXPECT_FALSE(login.pnlteclado->isHidden());
    login.btTecladoClick();
    EXPECT_EQ(login.height(), 300);
    EXPECT_TRUE(login.pnlteclado->isHidden());
}

// Cancelling ends the run: the main window then closes without asking,
// since nobody is logged in.
TEST_F(LoginTeste, CancelEndsTheDialogWithoutLogin) {
    TfLogin login;
    login.btncancelarClick();
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.Resultado());
    EXPECT_EQ(principal_->vlogado, "N");
    principal_->show();
    EXPECT_TRUE(principal_->close());
    EXPECT_TRUE(dialogos_->Shown().empty());
}

// Enter in the password field moves to "Acessar"; Enter there logs in.
TEST_F(LoginTeste, EnterOnTheFocusedButtonPressesIt) {
    TfLogin login;
    login.show();
    Digita(login, "ADMIN", "1234");
    login.edtsenha->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(login.edtsenha, &enter);
    EXPECT_FALSE(login.Resultado());
    ASSERT_EQ(login.focusWidget(), login.btnacessar);
    QApplication::sendEvent(login.btnacessar, &enter);
    ASSERT_TRUE(login.Resultado());
    EXPECT_EQ(login.Resultado()->Login, "ADMIN");
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

// The first showing runs the login; with no open register it says so and
// the view buttons refuse.
TEST_F(LoginTeste, FirstShowingLogsInAndReportsNoOpenRegister) {
    WhenModalShown<TfLogin>([](TfLogin* login) {
        login->edtusu->setText("CAIXA");
        login->edtsenha->setText("1111");
        login->btnacessarClick();
    });
    principal_->FormShow();
    EXPECT_EQ(principal_->vlogado, "S");
    EXPECT_EQ(principal_->vusunome, "CAIXA");
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Não existe caixa aberto!"));
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    EXPECT_EQ(principal_->barStatus[4]->text(), "Usuário: CAIXA");
    EXPECT_EQ(Cor(principal_->btnCaixa), Vermelho);

    // On a 1366-wide screen every panel shows its whole text; the database's
    // path gets the rest, shortened in the middle, whole in its tooltip.
    WhenModalShown<TfLogin>([](TfLogin* login) {  // showing the window logs in again
        login->edtusu->setText("CAIXA");
        login->edtsenha->setText("1111");
        login->btnacessarClick();
    });
    principal_->resize(1366, 740);
    principal_->show();
    QApplication::processEvents();
    QApplication::processEvents();
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(principal_->barStatus[i]->width(), principal_->barStatus[i]->sizeHint().width()) << "panel " << i;
    const QString banco = QString::fromStdString(dm_->rota.vserver + ":" + dm_->rota.vporta + ":" + dm_->rota.vbanco);
    EXPECT_EQ(principal_->barStatus[6]->toolTip(), banco);
    const QString mostrado = principal_->barStatus[6]->text();
    EXPECT_TRUE(mostrado == banco || mostrado.contains(QChar(0x2026))) << mostrado.toStdString();
    EXPECT_LE(principal_->barStatus[6]->geometry().right(), principal_->width());

    principal_->btnVendaRapidaClick();
    principal_->btnMapaPedidosClick();
    EXPECT_EQ(Conta(DialogKind::Message, "Abra o caixa!"), 2);
    principal_->btnDashBoardClick();  // no MASTER right
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Você não tem acesso a esse módulo!"));
}
