// The main window: exit question, print-server and REST-server buttons, the
// views, and the register opening form.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/ProcessList.h"
#include "platform/ui/InputLock.h"
#include "pos/core/funcoesSistema.h"
#include "pos/caixa/uAbreCaixa.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/uFormularios.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/uServidorRest.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/caixa/CaixaFixture.h"
#include "tests/support/EsperaQue.h"

using PrincipalTeste = CaixaTeste;

namespace {

// The real REST server registered for the test's lifetime.
struct ServidorRegistrado {
    explicit ServidorRegistrado(const TDM& dm) : servidor(dm) { DefineServidorRest(&servidor); }
    ~ServidorRegistrado() { DefineServidorRest(nullptr); }
    TServerComandas servidor;
};

} // namespace

TEST_F(PrincipalTeste, ExitQuestionNoKeepsTheServerRunningAndYesStopsIt) {
    ServidorRegistrado rest(*dm_);
    dm_->rota.vPortaRDW = 0;  // any free port
    principal_->AtivaServidorRDW();
    ASSERT_TRUE(rest.servidor.Active());
    EXPECT_EQ(Cor(principal_->btnServerComanda), Verde);

    dialogos_->QueueAnswer(DialogResult::No);
    EXPECT_FALSE(principal_->FormCloseQuery());
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Question);
    EXPECT_EQ(dialogos_->Shown()[0].title, "Saída");
    EXPECT_EQ(dialogos_->Shown()[0].text, "Deseja sair do sistema?");
    EXPECT_TRUE(rest.servidor.Active());

    dialogos_->QueueAnswer(DialogResult::Yes);
    EXPECT_TRUE(principal_->FormCloseQuery());
    EXPECT_FALSE(rest.servidor.Active());
}

TEST_F(PrincipalTeste, RestButtonTogglesTheServerOnlyOnTheServerTerminal) {
    // No server registered: the button's guard shows it as not built.
    principal_->btnServerComanda->click();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Servidor de comandas ainda não disponível nesta versão"));

    ServidorRegistrado rest(*dm_);
    dm_->rota.vPortaRDW = 0;
    const size_t dialogos = dialogos_->Shown().size();
    principal_->btnServerComandaClick();
    EXPECT_TRUE(rest.servidor.Active());
    // The pair the start generated is told on the status line (where to see
    // it), with no dialog in the way, and again at the next start while the
    // settings screen has not shown it.
    const QString aviso = "Senha do app: Configurações > Empresa > Comanda Mobile";
    EXPECT_EQ(principal_->barStatus[1]->text(), aviso);
    EXPECT_EQ(principal_->barStatus[1]->toolTip(), aviso);
    EXPECT_EQ(dialogos_->Shown().size(), dialogos);
    principal_->btnServerComandaClick();
    EXPECT_FALSE(rest.servidor.Active());
    EXPECT_EQ(Cor(principal_->btnServerComanda), Vermelho);
    EXPECT_EQ(principal_->barStatus[1]->text(), "");
    principal_->btnServerComandaClick();
    EXPECT_EQ(principal_->barStatus[1]->text(), aviso);
    // Once the settings screen has shown it (as when the management menu closes), nothing to tell.
    TParDoApp::MarcaVisto(Rota());
    principal_->MostraAvisoServidor();
    EXPECT_EQ(principal_->barStatus[1]->text(), "");
    principal_->btnServerComandaClick();
    principal_->btnServerComandaClick();
    EXPECT_TRUE(rest.servidor.Active());
    EXPECT_EQ(principal_->barStatus[1]->text(), "");
    principal_->btnServerComandaClick();

    dm_->rota.vmodulo = "CLIENTE";
    principal_->btnServerComandaClick();
    EXPECT_FALSE(rest.servidor.Active());
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Este terminal não é o servidor!"));
}

// A copy of sleep under the configured name stands for the print server.
TEST_F(PrincipalTeste, PrintServerButtonStartsWatchesAndClosesTheProgram) {
    const std::string nome = "impsrv" + std::to_string(getpid());
    std::filesystem::create_directories(pasta_ + "Impressao");
    const std::string programa = pasta_ + "Impressao/" + nome;
    std::filesystem::copy_file("/bin/sleep", programa);
    dm_->rota.vImpressao = programa + " 30";
    dm_->rota.vImpressao_nome = nome;

    principal_->statusServerTimer();
    EXPECT_EQ(Cor(principal_->btnServerPrinter), Vermelho);
    principal_->btnServerPrinterClick();
    EXPECT_TRUE(ProgramaAtivo(nome));
    EXPECT_EQ(Cor(principal_->btnServerPrinter), Verde);
    principal_->btnServerPrinterClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Servidor de impressão já em execução!"));
    EXPECT_EQ(FindProcesses(nome).size(), 1u);

    dialogos_->QueueAnswer(DialogResult::Yes);
    EXPECT_TRUE(principal_->FormCloseQuery());
    EXPECT_TRUE(EsperaQue([&] { return !ProgramaAtivo(nome); }));
    for (pid_t p : FindProcesses(nome)) kill(p, SIGKILL);
}

// The print-server program is installed apart: where rota.ini points at
// nothing the message says so; a file that does not run is a failed start.
TEST_F(PrincipalTeste, PrintServerThatCannotStartStaysRed) {
    dm_->rota.vImpressao = pasta_ + "Impressao/nao-existe --porta 9";
    dm_->rota.vImpressao_nome = "nao-existe";
    principal_->btnServerPrinterClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Programa do servidor de impressão não encontrado em \"" + pasta_ +
                                                 "Impressao/nao-existe\" (rota.ini, seção IMPRESSAO, chave PROGRAMA)."));
    EXPECT_EQ(Cor(principal_->btnServerPrinter), Vermelho);
    std::filesystem::create_directories(pasta_ + "Impressao");
    std::ofstream(pasta_ + "Impressao/nao-executa") << "texto";
    dm_->rota.vImpressao = pasta_ + "Impressao/nao-executa";
    principal_->btnServerPrinterClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Erro ao abrir programa"));
    EXPECT_EQ(Cor(principal_->btnServerPrinter), Vermelho);

    dm_->rota.vmodulo = "CLIENTE";
    principal_->btnServerPrinterClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Este terminal não é o servidor!"));
}

TEST_F(PrincipalTeste, ViewsOpenThroughTheirFactoryAndAMissingOneIsReported) {
    Entra(1);
    Executa("insert into caixa (codigo, sit) values (7, 'A')");
    principal_->Iniciar();  // opens the quick sale, which is not registered here
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Venda Rápida ainda não disponível nesta versão"));
    EXPECT_EQ(principal_->vncaixa, 7);

    principal_->btnMapaPedidos->click();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Mapa de Pedidos ainda não disponível nesta versão"));
    EXPECT_EQ(principal_->Visao("TfMapaPedidos"), nullptr);
    EXPECT_TRUE(principal_->btnMapaPedidos->isEnabled());

    int criadas = 0;
    RegistraVisao("TfMapaPedidos", [&](QWidget* pai) {
        ++criadas;
        return std::make_unique<QWidget>(pai);
    });
    RegistraVisao("TfDashBoard", [&](QWidget* pai) { return std::make_unique<QWidget>(pai); });
    principal_->btnMapaPedidosClick();
    QWidget* mapa = principal_->Visao("TfMapaPedidos");
    ASSERT_NE(mapa, nullptr);
    EXPECT_EQ(mapa->parentWidget(), principal_->pnlfundo);
    EXPECT_FALSE(mapa->isHidden());
    EXPECT_FALSE(principal_->btnMapaPedidos->isEnabled());
    EXPECT_TRUE(principal_->btnVendaRapida->isEnabled());
    EXPECT_TRUE(principal_->btnDashBoard->isEnabled());
    EXPECT_EQ(principal_->pbarra->palette().color(QPalette::Window), QColor(0, 0, 255));

    principal_->btnDashBoardClick();
    EXPECT_TRUE(mapa->isHidden());
    EXPECT_FALSE(principal_->Visao("TfDashBoard")->isHidden());
    principal_->btnMapaPedidosClick();
    EXPECT_EQ(criadas, 1);  // created once, then only shown
    EXPECT_FALSE(mapa->isHidden());
    RegistraVisao("TfMapaPedidos", nullptr);
    RegistraVisao("TfDashBoard", nullptr);
}

// Closing and reopening the register with the quick sale on screen: the
// quick-sale button stays off and the map and dashboard buttons on. Opening
// the register while the program runs does not start the REST server (it
// starts at log-in, or with its button). The closing stores the register's
// total (its orders less their discounts), kept right when a sale goes later.
TEST_F(PrincipalTeste, ReopeningWithTheQuickSaleKeepsTheViewButtonsAndTheClosingStoresTheTotal) {
    for (const char* visao : {"TfVendaRapida", "TfMapaPedidos", "TfDashBoard"})
        RegistraVisao(visao, [](QWidget* pai) { return std::make_unique<QWidget>(pai); });
    ServidorRegistrado rest(*dm_);
    dm_->rota.vPortaRDW = 0;
    dm_->rota.vAbreRDW = "S";
    Entra(1);
    AbreCaixa(5);
    auto botoes = [this] {
        return std::vector<bool>{principal_->btnVendaRapida->isEnabled(), principal_->btnMapaPedidos->isEnabled(),
                                 principal_->btnDashBoard->isEnabled()};
    };
    EXPECT_EQ(botoes(), (std::vector<bool>{false, true, true}));
    Executa("insert into pedido (codigo, caixa, total, apagar, desconto) values (1, 5, 100, 110, 10)");
    Executa("insert into pedido (codigo, caixa, total, apagar, desconto) values (2, 5, 50.25, 50.25, 0)");
    Executa("insert into pedido (codigo, caixa, total, apagar, desconto) values (3, 4, 70, 70, 0)");

    dialogos_->QueueAnswer(DialogResult::Yes);
    principal_->btnCaixaClick();
    ASSERT_EQ(principal_->vcaixaaberto, "N") << ::testing::PrintToString(dialogos_->Shown().back().text);
    EXPECT_EQ(Texto("select total from caixa where codigo = 5"), "150.25");

    Executa("insert into caixa (codigo, sit) values (6, 'A')");
    principal_->CaixaAberto(6);
    EXPECT_EQ(botoes(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(rest.servidor.Active());
    principal_->btnMapaPedidosClick();
    EXPECT_EQ(botoes(), (std::vector<bool>{true, false, true}));
    principal_->btnVendaRapidaClick();
    EXPECT_EQ(botoes(), (std::vector<bool>{false, true, true}));

    Executa("delete from pedido where codigo = 2");
    EXPECT_EQ(Texto("select total from caixa where codigo = 5"), "100.00");
    for (const char* visao : {"TfVendaRapida", "TfMapaPedidos", "TfDashBoard"}) RegistraVisao(visao, nullptr);
}

TEST_F(PrincipalTeste, OpeningWritesTheRegisterAndShowsItOpen) {
    Entra(2);
    principal_->Iniciar();
    TfAbreCaixa abertura(principal_->vusucod);
    abertura.edtvalor->setText("1.150,50");
    dialogos_->QueueAnswer(DialogResult::No);
    abertura.btnAbreClick();
    EXPECT_EQ(Numero("select count(*) from caixa"), 0);
    EXPECT_TRUE(abertura.btnAbre->isEnabled());
    EXPECT_FALSE(abertura.Resultado());

    dialogos_->QueueAnswer(DialogResult::Yes);
    abertura.btnAbreClick();
    EXPECT_EQ(abertura.Resultado(), 1);
    EXPECT_EQ(abertura.result(), QDialog::Accepted);
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_TRUE(abertura.btnAbre->isEnabled());
    principal_->CaixaAberto(*abertura.Resultado());
    EXPECT_EQ(dialogos_->Shown()[0].title, "Caixa");
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma a abertura do caixa?");
    EXPECT_EQ(Numero("select count(*) from caixa where codigo = 1 and sit = 'A' and operador = 2 and "
                     "suprimento = 1150.50 and total = 0 and dataabertura = current_date"),
              1);
    EXPECT_EQ(principal_->vcaixaaberto, "S");
    EXPECT_EQ(principal_->vncaixa, 1);
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa:000001");
    EXPECT_EQ(Cor(principal_->btnCaixa), Verde);
}

// Digits typed into the float (as its keypad types them): the zero gives way
// to the first digit.
TEST_F(PrincipalTeste, DigitsTypedGiveTheAmountMeant) {
    Entra(1);
    TfAbreCaixa abertura(principal_->vusucod);
    for (const char* digito : {"1", "0", "0"}) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_0 + (digito[0] - '0'), Qt::NoModifier, digito);
        QApplication::sendEvent(abertura.edtvalor, &tecla);
    }
    EXPECT_EQ(abertura.edtvalor->text(), "100");
}

TEST_F(PrincipalTeste, OpeningFailureRollsBackAndUnlocks) {
    Entra(1);
    TfAbreCaixa abertura(1);
    // A float that is not a number, or is negative, is refused before the question.
    for (auto [texto, mensagem] : {std::pair{"abc", "Valor do suprimento inválido!"},
                                   std::pair{"-50,00", "O suprimento não pode ser negativo!"}}) {
        dialogos_->ClearShown();
        abertura.edtvalor->setText(texto);
        abertura.btnAbreClick();
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << texto;
        EXPECT_EQ(dialogos_->Shown()[0].text, mensagem);
        EXPECT_EQ(Numero("select count(*) from caixa"), 0);
        EXPECT_FALSE(abertura.Resultado());
        EXPECT_FALSE(InputLock::IsLocked());
        EXPECT_TRUE(abertura.btnAbre->isEnabled());
    }

    abertura.edtvalor->setText("0");
    dialogos_->QueueAnswer(DialogResult::Yes);
    abertura.btnAbreClick();
    EXPECT_EQ(Numero("select count(*) from caixa where suprimento = 0 and sit = 'A'"), 1);

    // A second open register is refused by the database itself.
    dialogos_->QueueAnswer(DialogResult::Yes);
    abertura.btnAbreClick();
    EXPECT_EQ(dialogos_->Shown().back().text, "Erro ao abrir caixa!");
    EXPECT_EQ(Numero("select count(*) from caixa"), 1);
    EXPECT_FALSE(InputLock::IsLocked());
}

// A click on "Confirmar" takes the focus; after a refused amount the keypad
// must type into the amount again, without a tap on the field first.
TEST_F(PrincipalTeste, KeypadTypesIntoTheAmountAgainAfterARefusal) {
    Entra(1);
    TfAbreCaixa abertura(1);
    abertura.show();
    abertura.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &abertura);
    abertura.edtvalor->setText("abc");
    abertura.btnAbre->setFocus();
    abertura.btnAbre->click();
    ASSERT_EQ(dialogos_->Shown().back().text, "Valor do suprimento inválido!");
    for (const char* tecla : {"2", "5"}) TTeclado::Tecla(tecla);
    EXPECT_EQ(abertura.edtvalor->text(), "25");
}

TEST_F(PrincipalTeste, ClientTerminalNeitherOpensNorClosesTheRegister) {
    dm_->rota.vmodulo = "CLIENTE";
    principal_->btnCaixaClick();
    AbreCaixa(3);
    dm_->rota.vmodulo = "CLIENTE";
    principal_->btnCaixaClick();
    EXPECT_EQ(Conta(DialogKind::Message, "O CAIXA só pode ser fechado no Servidor!"), 1);
    EXPECT_EQ(Texto("select sit from caixa where codigo = 3"), "A");
}

// The register button checks the user's right before opening or closing.
TEST_F(PrincipalTeste, RegisterNeedsItsRightToOpenAndToClose) {
    const char* const SemAcesso = "Você não tem acesso a esse módulo!";
    bool abriuFormulario = false;
    auto vigiaAbertura = [&] {
        WhenModalShown<TfAbreCaixa>([&](TfAbreCaixa* f) {
            abriuFormulario = true;
            f->reject();
        });
    };
    Entra(2);
    vigiaAbertura();
    principal_->btnCaixaClick();
    EXPECT_FALSE(abriuFormulario);
    EXPECT_EQ(dialogos_->Shown().back().text, SemAcesso);

    AbreCaixa(3);
    principal_->btnCaixaClick();
    EXPECT_EQ(Texto("select sit from caixa where codigo = 3"), "A");
    ASSERT_FALSE(dialogos_->Shown().empty());
    EXPECT_EQ(dialogos_->Shown().back().text, SemAcesso);

    Executa("delete from caixa");
    principal_->Iniciar();
    Executa("update usuarios set entrasaicaixa = 'S' where codigo = 2");
    Entra(2);
    vigiaAbertura();
    principal_->btnCaixaClick();
    EXPECT_TRUE(abriuFormulario);
}
