/*
 * Drives the orders map on the fixture's three tabs through its click and timer handlers, without
 * an event loop, and checks what it shows and what it writes. The cases cover the tiles and their
 * totals, the filter, and refreshes that follow other connections' commits. They also cover
 * merging tabs, cancelling a line and changing the people count behind passwords that turn from
 * plain text into hashes, the bill queued or printed, and the grid settings in the rota file.
 * Reprints, the details dialog, the last receipt and the hand-off to the quick sale and the
 * payment are checked too, with dialogs answered through acoes_ and read back through dialogos_.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTableWidget>
#include <QTimer>

#include <QPushButton>

#include <chrono>
#include <filesystem>

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/ui/InputLock.h"
#include "pos/mapa/uAjustesMapa.h"
#include "pos/mapa/uDadosPedido.h"
#include "pos/mapa/uMudaPessoas.h"
#include "pos/comum/uSenhaCouvert.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/comum/uTeclado.h"
#include "pos/mapa/uUnirConsumo.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urCupom.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/LinhasPresas.h"
#include "tests/pos/mapa/MapaFixture.h"
#include "tests/support/pos/VendaExcluidaOutroTerminal.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/LeituraPdf.h"

namespace {

using MapaPedidos = MapaFixture;

// Gives the text of a grid cell as shown, with a comma for decimals.
std::string Celula(QTableWidget* grade, int linha, int coluna) {
    return grade->item(linha, coluna)->text().toStdString();
}

std::string Texto(const QLabel* l) { return l->text().toStdString(); }

// Types the text into the widget as keys.
void Digita(QWidget* alvo, const std::string& texto) {
    for (char c : texto) {
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(alvo, &tecla);
    }
}


TEST_F(MapaPedidos, OneTileForEachOpenTabWithTheViewsTotals) {
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 3);
    EXPECT_FALSE(mapa_->gridMapa->isHidden());
    // Tab 10 consumes 2 x 12.50 + 30.00 = 55.00, plus 10 % service of 5.50 and a couvert of 2
    // people x 5.00 = 10.00, which gives 70.50.
    EXPECT_EQ(TextoTile(0), "10\nANA\nPessoas: 2\nR$ 70,50");
    // Tab 20 has no client record, hence CONSUMIDOR: 12.50 + 1.25 + 1 x 5.00 = 18.75.
    EXPECT_EQ(TextoTile(1), "20\nCONSUMIDOR\nPessoas: 1\nR$ 18,75");
    // Tab 30 is 3 x 30.00 = 90.00, plus 9.00 service and 4 x 5.00 couvert, which gives 119.00.
    EXPECT_EQ(TextoTile(2), "30\nBETO\nPessoas: 4\nR$ 119,00");
    // 4 columns by 6 rows and 5 seconds, the values the settings dialog later shows as the current
    // ones.
    EXPECT_EQ(mapa_->gridMapa->Colunas(), 4);
    EXPECT_EQ(mapa_->gridMapa->Linhas(), 6);
    // The interval is in milliseconds: 5 seconds x 1000.
    EXPECT_EQ(mapa_->treload->interval(), 5000);
    EXPECT_TRUE(mapa_->treload->isActive());

    // The first tab is current: its lines and totals, its tile painted.
    ASSERT_EQ(mapa_->DBGrid1->rowCount(), 2);
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 0), "1");
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 1), "CERVEJA LONG NECK");
    // Quantities are shown with three decimals.
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 2), "2,000");
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 4), "12,50");
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 5), "25,00");
    EXPECT_EQ(Texto(mapa_->lblConsumo), "55,00");
    EXPECT_EQ(Texto(mapa_->lblServico), "5,50");
    EXPECT_EQ(Texto(mapa_->lblCouvert), "10,00");
    EXPECT_EQ(Texto(mapa_->lblTotal), "70,50");
    // Only the current tab's tile carries a style sheet; the others have none.
    EXPECT_FALSE(mapa_->gridMapa->Botao(0)->styleSheet().isEmpty());
    EXPECT_TRUE(mapa_->gridMapa->Botao(2)->styleSheet().isEmpty());

    Seleciona(30);
    ASSERT_EQ(mapa_->DBGrid1->rowCount(), 1);
    EXPECT_EQ(Celula(mapa_->DBGrid1, 0, 1), "PORÇÃO DE FRITAS");
    EXPECT_EQ(Texto(mapa_->lblTotal), "119,00");
    EXPECT_TRUE(mapa_->gridMapa->Botao(0)->styleSheet().isEmpty());
    EXPECT_FALSE(mapa_->gridMapa->Botao(2)->styleSheet().isEmpty());
}

TEST_F(MapaPedidos, FilterShowsOneTabAndAMissHidesTheGrid) {
    // Each change of the filter text rebuilds the map at once, and the one tab left becomes
    // current.
    mapa_->edtFiltro->setText("20");
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 1);
    EXPECT_EQ(TextoTile(0), "20\nCONSUMIDOR\nPessoas: 1\nR$ 18,75");
    EXPECT_EQ(mapa_->ClienteAtual(), 20);
    EXPECT_EQ(Texto(mapa_->lblTotal), "18,75");

    mapa_->edtFiltro->setText("99");
    // A filter matching no tab hides the grid and leaves no tab current, so the lines and totals
    // empty out.
    EXPECT_TRUE(mapa_->gridMapa->isHidden());
    EXPECT_FALSE(mapa_->TemPedido());
    EXPECT_EQ(mapa_->DBGrid1->rowCount(), 0);
    EXPECT_EQ(Texto(mapa_->lblTotal), "0,00");
    // Nothing is current: these do nothing.
    mapa_->btnReceberClick();
    mapa_->btnPreFechamentoClick();
    mapa_->btnCancelarItemClick();
    mapa_->btnQtdePessoasClick();
    EXPECT_TRUE(recebimentos_.empty());
    EXPECT_EQ(modais_, 0);
    EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());

    mapa_->edtFiltro->clear();
    EXPECT_EQ(mapa_->gridMapa->Quantidade(), 3);
    EXPECT_FALSE(mapa_->gridMapa->isHidden());
    // No action above showed any dialog, not even a warning.
    EXPECT_TRUE(dialogos_->Shown().empty());
}

TEST_F(MapaPedidos, WithNoOpenTabTheGridIsHiddenAndTheActionsDoNothing) {
    // Lines are set to cancelamento 'N' before the delete, as the fixture does.
    GravaTodos({"update pedidotemp set cancelamento = 'N'", "delete from pedidotemp"});
    // The timer's handler is called directly rather than waiting for its interval.
    mapa_->treloadTimer();
    EXPECT_TRUE(mapa_->gridMapa->isHidden());
    EXPECT_EQ(mapa_->DBGrid1->rowCount(), 0);
    mapa_->btnReceberClick();
    mapa_->btnPreFechamentoClick();
    mapa_->btnCancelarItemClick();
    mapa_->btnUltimoComprovanteClick();  // no closed order either
    EXPECT_TRUE(recebimentos_.empty());
    EXPECT_EQ(modais_, 0);
    EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());
    EXPECT_TRUE(dialogos_->Shown().empty());
    // The empty map keeps refreshing.
    EXPECT_TRUE(mapa_->treload->isActive());
}

TEST_F(MapaPedidos, RefreshShowsLinesWrittenByAnotherTerminalAndKeepsTheCurrentTab) {
    Seleciona(30);
    // Tab 25 is new, and tab 30 gets a second line with the same 4 people.
    GravaTodos({"insert into pedidotemp (cliente, produto, quantidade, pessoas) values (25, 1, 1, 1)",
             "insert into pedidotemp (cliente, produto, quantidade, pessoas) values (30, 1, 2, 4)"});
    mapa_->treloadTimer();
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 4);
    EXPECT_EQ(TextoTile(Tile(25)), "25\nCONSUMIDOR\nPessoas: 1\nR$ 18,75");
    // Tab 30 stays current although the new tile of 25 now comes before it.
    EXPECT_EQ(mapa_->ClienteAtual(), 30);
    EXPECT_EQ(mapa_->DBGrid1->rowCount(), 2);
    // 90 + 25 consumed, 10 % service, 4 x 5 couvert.
    EXPECT_EQ(Texto(mapa_->lblTotal), "146,50");
    EXPECT_FALSE(mapa_->gridMapa->Botao(Tile(30))->styleSheet().isEmpty());
    EXPECT_TRUE(mapa_->treload->isActive());
}

// What other terminals change reaches the map at the next tick whatever the
// order in which they commit: a write made first and committed after a later
// one is not lost. A new tab takes its place by code, a closed one loses its
// tile, a renamed client renames the tile, and the couvert's price changes
// every tab.
TEST_F(MapaPedidos, RefreshFollowsTheChangesWhateverTheCommitOrder) {
    // Two more connections: the first changes tab 20 and holds its transaction open, the second
    // adds tab 15 and commits.
    auto primeiro = db_->Connect();
    auto segundo = db_->Connect();
    TDbTransaction t1(*primeiro), t2(*segundo);
    TDbQuery q1(*primeiro, &t1), q2(*segundo, &t2);
    q1.SetSQL("update pedidotemp set quantidade = 5 where cliente = 20");
    q1.ExecSQL();  // not committed yet
    q2.SetSQL("insert into pedidotemp (cliente, produto, quantidade, pessoas) values (15, 1, 1, 1)");
    q2.ExecSQL();
    t2.Commit();
    // The refresh sees tab 15 but not the uncommitted quantity.
    mapa_->treloadTimer();
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 4);
    // Tiles follow the tab codes 10, 15, 20 and 30, so 15 sits at index 1, and tab 20 still reads
    // its committed 18.75.
    EXPECT_EQ(Tile(15), 1);
    EXPECT_EQ(TextoTile(1), "15\nCONSUMIDOR\nPessoas: 1\nR$ 18,75");
    EXPECT_EQ(TextoTile(Tile(20)), "20\nCONSUMIDOR\nPessoas: 1\nR$ 18,75");
    // Once the first write commits, the next refresh picks it up although it was made before tab
    // 15's.
    t1.Commit();
    mapa_->treloadTimer();
    // 5 x 12.50, 10 % service, one couvert of 5.00.
    EXPECT_EQ(TextoTile(Tile(20)), "20\nCONSUMIDOR\nPessoas: 1\nR$ 73,75");

    GravaTodos({"update pedidotemp set cancelamento = 'N' where cliente = 15",
                "delete from pedidotemp where cliente = 15", "update clientes set nome = 'ANA MARIA' where codigo = 10",
                "update configuracao set vcouvert = 6"});
    mapa_->treloadTimer();
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 3);
    EXPECT_EQ(TextoTile(0).rfind("10\nANA MARIA\n", 0), 0u) << TextoTile(0);
    // With the couvert at 6.00, tab 20 is 62.50 + 6.25 + 6.00 = 74.75.
    EXPECT_EQ(TextoTile(Tile(20)), "20\nCONSUMIDOR\nPessoas: 1\nR$ 74,75");
    // The catalog is shared by the suite, so the client name and couvert price are put back.
    GravaTodos({"update clientes set nome = 'ANA' where codigo = 10", "update configuracao set vcouvert = 5"});
}

TEST_F(MapaPedidos, MergeMovesEveryLineAndPicksThePeopleCount) {
    // Merging moves lines without changing their value, so the sum and count of all lines are
    // checked unchanged after every case.
    const auto total = [] { return Linhas("select sum(ptotal), count(*) from pedidotemp"); };
    const auto antes = total();
    struct TCaso {
        int de, para;
        bool move;
        std::string pessoas;  // of the moved lines
        std::string erro;
    };
    // The cases run in order on the same tabs: after 10 -> 30, tab 10 is gone and 30 has three
    // lines.
    const TCaso casos[] = {
        {10, 30, true, "4", ""},                                     // into an open tab: its count
        {20, 40, true, "1", ""},                                     // into a client with no open line: the source's
        {40, 99, false, "", "Cliente informado não existe!"},        // unknown target
        {77, 10, false, "", "Cliente Informado não tem pedidos!"},  // source without lines
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::to_string(c.de) + " -> " + std::to_string(c.para));
        dialogos_->ClearShown();
        const auto deAntes = Linhas("select codigo from pedidotemp where cliente = " + std::to_string(c.de));
        TfUnirConsumo unir;
        // validauniao is called directly, without showing the dialog, and reports whether it moved
        // the lines.
        EXPECT_EQ(unir.validauniao(c.de, c.para), c.move);
        if (c.move) {
            EXPECT_TRUE(Linhas("select codigo from pedidotemp where cliente = " + std::to_string(c.de)).empty());
            // Each moved line now belongs to the target, with the people count of the case.
            for (const std::string& codigo : deAntes)
                EXPECT_EQ(Linhas("select cliente, pessoas from pedidotemp where codigo = " + codigo),
                          std::vector<std::string>{std::to_string(c.para) + "|" + c.pessoas});
            EXPECT_TRUE(Mostrados(DialogKind::Error).empty());
        } else {
            EXPECT_EQ(Mostrados(DialogKind::Error), std::vector<std::string>{c.erro});
        }
        EXPECT_EQ(total(), antes);
    }
    // The target's own line kept its count; nothing was cancelled.
    EXPECT_EQ(Linhas("select distinct pessoas from pedidotemp where cliente = 30"), std::vector<std::string>{"4"});
    EXPECT_TRUE(Linhas("select codigo from pedidoscanc").empty());
}

TEST_F(MapaPedidos, MergeDialogStartsFromTheCurrentTabAndTheMapFollows) {
    // Tab 10 is current after FormShow, so the dialog opens with it as the source.
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfUnirConsumo&>(d);
        EXPECT_EQ(dlg.edtDe->text().toStdString(), "10");
        dlg.edtPara->setText("30");
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.isVisible());
        // The dialog keeps both people counts it read, 2 for tab 10 and 4 for tab 30, and the
        // merged lines take the target's 4.
        EXPECT_EQ(dlg.vPessoasDe, 2);
        EXPECT_EQ(dlg.vPessoasPara, 4);
    });
    mapa_->btnUnirConsumoClick();
    // Tab 10's tile is gone, leaving 20 and 30.
    ASSERT_EQ(mapa_->gridMapa->Quantidade(), 2);
    // 25 + 30 + 90 consumed, 10 % service, 4 x 5 couvert.
    EXPECT_EQ(TextoTile(Tile(30)), "30\nBETO\nPessoas: 4\nR$ 179,50");
}

TEST_F(MapaPedidos, CancellingALineNeedsTheSupervisorPasswordWhichIsThenHashed) {
    Seleciona(10);
    mapa_->DBGrid1->setCurrentCell(1, 0);  // the fries

    // A wrong password cancels nothing and leaves the stored plain value as it was.
    acoes_.push_back(Senha("ERRADA"));
    mapa_->btnCancelarItemClick();
    EXPECT_FALSE(mapa_->vSenhaMaster);
    EXPECT_EQ(dialogos_->Shown().back().text, "Senha Inválida!");
    EXPECT_EQ(Linhas("select count(*) from pedidotemp"), std::vector<std::string>{"4"});
    EXPECT_EQ(Linhas("select senhamaster from configuracao"), std::vector<std::string>{"CHEFE"});

    // The old plain value is accepted once and replaced by its hash.
    acoes_.push_back(Senha("CHEFE"));
    mapa_->btnCancelarItemClick();
    EXPECT_TRUE(mapa_->vSenhaMaster);
    // Only the beer is left on tab 10, and the fries moved to pedidoscanc.
    EXPECT_EQ(Linhas("select produto from pedidotemp where cliente = 10"), std::vector<std::string>{"1"});
    EXPECT_EQ(Linhas("select cliente, produto from pedidoscanc"), std::vector<std::string>{"10|2"});
    const std::string hash = Linhas("select senhamaster from configuracao").at(0);
    EXPECT_TRUE(PasswordHash::IsHash(hash));
    EXPECT_TRUE(PasswordHash::Verify("CHEFE", hash));
    // Tab 10 without the fries is 25.00 + 2.50 service + 2 x 5.00 couvert = 37.50.
    EXPECT_EQ(Texto(mapa_->lblTotal), "37,50");
    EXPECT_EQ(mapa_->DBGrid1->rowCount(), 1);

    // The stored text itself is no password; the right one still is.
    acoes_.push_back(Senha(hash));
    mapa_->btnCancelarItemClick();
    EXPECT_FALSE(mapa_->vSenhaMaster);
    EXPECT_EQ(Linhas("select count(*) from pedidotemp where cliente = 10"), std::vector<std::string>{"1"});
    acoes_.push_back(Senha("CHEFE"));
    mapa_->btnCancelarItemClick();
    // With the beer cancelled too, tab 10 has no line left and its tile goes, leaving 2.
    EXPECT_TRUE(Linhas("select codigo from pedidotemp where cliente = 10").empty());
    EXPECT_EQ(mapa_->gridMapa->Quantidade(), 2);
    // A check against the hash leaves the stored hash as it is.
    EXPECT_EQ(Linhas("select senhamaster from configuracao"), std::vector<std::string>{hash});
}

TEST_F(MapaPedidos, PasswordDialogTypesUpperCaseAndSwitchesTheKeyboardLayout) {
    TfSenhaMaster senha;
    Digita(senha.edtSenha, "chefe");
    // Typed in lower case, the password is stored in upper case and shown masked.
    EXPECT_EQ(senha.edtSenha->text().toStdString(), "CHEFE");
    EXPECT_EQ(senha.edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(senha.LayoutTeclado(), "Standard");
    // Switching layouts swaps the keyboard object; switching back gives the same Standard
    // keyboard, not a new one.
    TTeclado* padrao = senha.teclado;
    senha.btnLayoutTecladoClick();
    EXPECT_EQ(senha.LayoutTeclado(), "NumPad");
    EXPECT_NE(senha.teclado, padrao);
    senha.btnLayoutTecladoClick();
    EXPECT_EQ(senha.LayoutTeclado(), "Standard");
    EXPECT_EQ(senha.teclado, padrao);

    senha.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(senha.edtSenha, &enter);  // Enter confirms
    EXPECT_TRUE(senha.Confirmada());
    EXPECT_FALSE(senha.isVisible());
}

// The supervisor's and the cover charge's passwords still kept in the clear
// are accepted while another terminal holds the settings row (it is writing
// their hash, or changing anything else there), without waiting for it; the
// hash is written by the next check once the row is free.
TEST_F(MapaPedidos, OldSettingsPasswordsPassWhileAnotherTerminalHoldsTheRow) {
    // Types the password, confirms it and reports whether the dialog accepted it.
    const auto confirma = [](TfSenha& senha, const char* digitada) {
        Digita(senha.edtSenha, digitada);
        senha.btnConfirmarClick();
        return senha.Confirmada();
    };
    {
        // Inside this block another connection holds the settings row through an update, yet the
        // plain passwords still pass and are left unhashed.
        const LinhasPresas outroTerminal(*db_, "update configuracao set mei = mei");
        TfSenhaMaster master;
        EXPECT_TRUE(confirma(master, "CHEFE"));
        TfSenhaCouvert couvert;
        EXPECT_TRUE(confirma(couvert, "CV"));
        EXPECT_EQ(Linhas("select senhamaster || '|' || senhacouvert from configuracao"),
                  std::vector<std::string>{"CHEFE|CV"});
    }
    // With the row free again, each check writes the hash of the password it accepted.
    TfSenhaMaster master;
    EXPECT_TRUE(confirma(master, "CHEFE"));
    TfSenhaCouvert couvert;
    EXPECT_TRUE(confirma(couvert, "CV"));
    EXPECT_TRUE(PasswordHash::Verify("CHEFE", Linhas("select senhamaster from configuracao").at(0)));
    EXPECT_TRUE(PasswordHash::Verify("CV", Linhas("select senhacouvert from configuracao").at(0)));
}

TEST_F(MapaPedidos, PreClosingBillIsQueuedOnAServerPrintTerminal) {
    int impressas = 0;
    // ImprimeConta counts local prints; with the Servidor route it stays at zero.
    mapa_->ImprimeConta = [&](TReport&) { ++impressas; };
    dm_->rota.vimpcaixa = "Servidor";
    Seleciona(20);
    mapa_->btnPreFechamentoClick();
    // Tab 20's line has no waiter or table, hence 0 for both; tipo 1 here, while the last receipt
    // below is queued with tipo 2.
    EXPECT_EQ(Linhas("select cliente, garcon, tipo, mesa from prefechamento"), std::vector<std::string>{"20|0|1|0"});
    EXPECT_EQ(impressas, 0);
    // Input is left unlocked after the request.
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_TRUE(dialogos_->Shown().empty());
    // The tile shows the request from the next refresh on.
    mapa_->treloadTimer();
    // Only the requested tab's tile gains a PRÉ-FECHAMENTO line.
    EXPECT_NE(TextoTile(Tile(20)).find("\nPRÉ-FECHAMENTO "), std::string::npos);
    EXPECT_EQ(TextoTile(Tile(10)).find("PRÉ-FECHAMENTO"), std::string::npos);
}

// The tab closed on another terminal after the map showed it: its bill is
// neither queued nor printed, the cashier is told and the tile goes.
TEST_F(MapaPedidos, PreClosingBillOfATabClosedElsewhereSinceTheMapReadIsRefused) {
    int impressas = 0;
    mapa_->ImprimeConta = [&](TReport&) { ++impressas; };
    // Each print route is tried in turn.
    for (const char* impressao : {"Servidor", "Local"}) {
        SCOPED_TRACE(impressao);
        // Tab 20 is added again each round because the round before deletes it; the refresh shows
        // it before it is selected.
        GravaTodos({"insert into pedidotemp (cliente, produto, quantidade, pessoas) values (20, 1, 1, 1)"});
        mapa_->treloadTimer();
        dm_->rota.vimpcaixa = impressao;
        Seleciona(20);
        dialogos_->ClearShown();
        // The lines are deleted behind the map's back, so the map still shows tab 20.
        GravaTodos({"update pedidotemp set cancelamento = 'N' where cliente = 20",
                    "delete from pedidotemp where cliente = 20"});
        mapa_->btnPreFechamentoClick();
        EXPECT_EQ(Mostrados(DialogKind::Error),
                  std::vector<std::string>{"A comanda 20 não tem mais itens abertos: foi fechada, unida a outra ou "
                                           "cancelada em outro terminal. Nenhuma conta foi impressa."});
        EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());
        EXPECT_EQ(impressas, 0);
        // The refused click also drops the closed tab's tile, leaving those of 10 and 30.
        EXPECT_EQ(mapa_->gridMapa->Quantidade(), 2);
    }
}

TEST_F(MapaPedidos, PreClosingBillIsPrintedHereOtherwise) {
    // The report data module is built so that its pre-receipt query can be checked closed after a
    // failed print.
    Tdmrel rel(*dm_);
    const std::string pdf = pasta_ + "conta.pdf";
    // Prints the report to a PDF file whose text is then searched.
    mapa_->ImprimeConta = [&](TReport& r) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(QString::fromStdString(pdf));
        r.Imprimir(impressora);
    };
    dm_->rota.vimpcaixa = "Local";
    Seleciona(10);
    mapa_->btnPreFechamentoClick();
    const std::string texto = TextoPdf(pdf);
    EXPECT_NE(texto.find("Cartão/Cliente [ 10 ]"), std::string::npos) << texto;
    EXPECT_NE(texto.find("PRÉ FECHAMENTO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("CERVEJA LONG NECK"), std::string::npos) << texto;
    EXPECT_NE(texto.find("70,50"), std::string::npos) << texto;
    // A local print queues nothing for the server.
    EXPECT_TRUE(Linhas("select codigo from prefechamento").empty());

    // A printer failure is told and leaves the input unlocked.
    mapa_->ImprimeConta = [](TReport&) { throw Exception("impressora fora de linha"); };
    mapa_->btnPreFechamentoClick();
    // The exception's message follows the fixed text of the error shown.
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{"A conta da comanda 10 não foi impressa: impressora fora de linha"});
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_FALSE(rel.qPedidosPreRecibo.Active());
}

TEST_F(MapaPedidos, RaisingThePeopleCountNeedsNoPassword) {
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfMudaPessoas&>(d);
        // The dialog opens with the current tab and its people count, which it also keeps as the
        // previous count.
        EXPECT_EQ(dlg.edtCli->text().toStdString(), "10");
        EXPECT_EQ(dlg.edtpessoas->text().toStdString(), "2");
        EXPECT_EQ(dlg.vqtdpessoasAnt, 2);
        // The plus button raises 2 to 3; raising asks for no password, so only this one dialog is
        // shown.
        dlg.findChild<QPushButton*>("edtpessoasMais")->click();
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.isVisible());
    });
    mapa_->btnQtdePessoasClick();
    EXPECT_EQ(modais_, 1);
    EXPECT_EQ(Linhas("select distinct pessoas from pedidotemp where cliente = 10"), std::vector<std::string>{"3"});
    // 55.00 + 5.50 + 3 x 5.00 = 75.50.
    EXPECT_EQ(TextoTile(Tile(10)), "10\nANA\nPessoas: 3\nR$ 75,50");
    EXPECT_EQ(Texto(mapa_->lblCouvert), "15,00");
}

TEST_F(MapaPedidos, LoweringThePeopleCountAsksForTheCouvertPassword) {
    // Wrong password: the people dialog stays open and nothing changes.
    acoes_.push_back([this](QDialog& d) {
        // Actions queued inside this one answer, in order, the password dialogs that the confirm
        // button opens.
        auto& dlg = dynamic_cast<TfMudaPessoas&>(d);
        dlg.edtpessoas->setText("1");
        acoes_.push_back(Senha("XX"));
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.vsenhaok);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dialogos_->Shown().back().text, "Senha Inválida!");
        EXPECT_EQ(Linhas("select distinct pessoas from pedidotemp where cliente = 10"),
                  std::vector<std::string>{"2"});
        // The old plain value is accepted once and replaced by its hash.
        acoes_.push_back(Senha("CV"));
        dlg.btnConfirmarClick();
        EXPECT_TRUE(dlg.vsenhaok);
        EXPECT_FALSE(dlg.isVisible());
    });
    mapa_->btnQtdePessoasClick();
    // Three dialogs: people, wrong password, right password.
    EXPECT_EQ(modais_, 3);
    EXPECT_EQ(Linhas("select distinct pessoas from pedidotemp where cliente = 10"), std::vector<std::string>{"1"});
    const std::string hash = Linhas("select senhacouvert from configuracao").at(0);
    EXPECT_TRUE(PasswordHash::Verify("CV", hash));
    // The data module's copy of the couvert password is the new hash too.
    EXPECT_EQ(dm_->vsenhacouvert, hash);

    // Unchanged asks too, and now the hash is checked.
    acoes_.push_back([this](QDialog& d) {
        acoes_.push_back(Senha("CV"));
        dynamic_cast<TfMudaPessoas&>(d).btnConfirmarClick();
    });
    mapa_->btnQtdePessoasClick();
    // Two more dialogs: people and password.
    EXPECT_EQ(modais_, 5);
    EXPECT_FALSE(mapa_->ClienteAtual() != 10);

    // Not asked when the settings say so.
    dm_->vpedesenhacouvert = "N";
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfMudaPessoas&>(d);
        dlg.findChild<QPushButton*>("edtpessoasMenos")->click();  // stays 1
        dlg.btnConfirmarClick();
        EXPECT_FALSE(dlg.isVisible());
    });
    mapa_->btnQtdePessoasClick();
    EXPECT_EQ(modais_, 6);
}

TEST_F(MapaPedidos, UnreadablePeopleCountShowsTheOperationError) {
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfMudaPessoas&>(d);
        // An empty count cannot be read, so the dialog stays open and nothing is saved.
        dlg.edtpessoas->clear();
        dlg.btnConfirmarClick();
        EXPECT_TRUE(dlg.isVisible());
    });
    mapa_->btnQtdePessoasClick();
    EXPECT_EQ(Mostrados(DialogKind::Error), std::vector<std::string>{"Erro ao processar operação!"});
    EXPECT_EQ(Linhas("select distinct pessoas from pedidotemp where cliente = 10"), std::vector<std::string>{"2"});
}

TEST_F(MapaPedidos, GridSettingsAreWrittenToRotaIniAndAppliedAtOnce) {
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfAjustesMapa&>(d);
        // The dialog opens with the current 4, 6 and 5.
        EXPECT_EQ(dlg.edtColunas->text().toStdString(), "4");
        EXPECT_EQ(dlg.edtLinhas->text().toStdString(), "6");
        EXPECT_EQ(dlg.edtTempo->text().toStdString(), "5");
        // Columns go from 4 to 5, rows from 6 to 5 and seconds from 5 to 12.
        dlg.findChild<QPushButton*>("edtColunasMais")->click();
        dlg.findChild<QPushButton*>("edtLinhasMenos")->click();
        dlg.edtTempo->setText("12");
        dlg.btnGravarClick();
        EXPECT_FALSE(dlg.isVisible());
    });
    mapa_->btnAjustesClick();
    TIniFile rota(Rota());
    EXPECT_EQ(rota.ReadInteger("GRIDMAPA", "COLUNAS", 0), 5);
    EXPECT_EQ(rota.ReadInteger("GRIDMAPA", "LINHAS", 0), 5);
    EXPECT_EQ(rota.ReadInteger("GRIDMAPA", "TEMPO", 0), 12);
    EXPECT_EQ(dm_->rota.vcGridMapa, 5);
    EXPECT_EQ(dm_->rota.vlGridMapa, 5);
    EXPECT_EQ(dm_->rota.vtReload, 12);
    EXPECT_EQ(mapa_->gridMapa->Colunas(), 5);
    EXPECT_EQ(mapa_->gridMapa->Linhas(), 5);
    // 12 seconds x 1000 = 12000 ms.
    EXPECT_EQ(mapa_->treload->interval(), 12000);
    EXPECT_TRUE(mapa_->treload->isActive());

    // Saved unchanged: the file is not touched.
    const auto antigo = std::filesystem::last_write_time(Rota()) - std::chrono::hours(1);
    std::filesystem::last_write_time(Rota(), antigo);
    const std::string conteudo = LeRota();
    acoes_.push_back([](QDialog& d) { dynamic_cast<TfAjustesMapa&>(d).btnGravarClick(); });
    mapa_->btnAjustesClick();
    EXPECT_EQ(std::filesystem::last_write_time(Rota()), antigo);
    EXPECT_EQ(LeRota(), conteudo);
    EXPECT_TRUE(mapa_->treload->isActive());
    EXPECT_EQ(mapa_->treload->interval(), 12000);
}

// Out of the bounds that keep the tiles readable at 1366 x 768 nothing is
// saved and the dialog stays open; the bounds themselves are accepted.
TEST_F(MapaPedidos, GridSettingsOutOfBoundsAreRefused) {
    // Limits are 1 to 5 columns, 1 to 6 rows and 1 to 600 seconds; each case breaks just one of
    // them, below, just above or far above.
    struct {
        const char *colunas, *linhas, *tempo, *aviso;
    } casos[] = {
        {"0", "6", "5", "Colunas: informe um número de 1 a 5."},
        {"99999", "6", "5", "Colunas: informe um número de 1 a 5."},
        {"6", "6", "5", "Colunas: informe um número de 1 a 5."},
        {"4", "0", "5", "Linhas: informe um número de 1 a 6."},
        {"4", "7", "5", "Linhas: informe um número de 1 a 6."},
        {"4", "6", "0", "Segundos: informe um número de 1 a 600."},
        {"4", "6", "601", "Segundos: informe um número de 1 a 600."},
    };
    const std::string conteudo = LeRota();
    for (const auto& c : casos) {
        // A fresh dialog per case, shown so that staying open can be checked.
        TfAjustesMapa dlg;
        dlg.show();
        dlg.edtColunas->setText(c.colunas);
        dlg.edtLinhas->setText(c.linhas);
        dlg.edtTempo->setText(c.tempo);
        dlg.btnGravarClick();
        EXPECT_TRUE(dlg.isVisible()) << c.colunas << " " << c.linhas << " " << c.tempo;
        EXPECT_FALSE(dlg.Gravou());
        EXPECT_EQ(dialogos_->Shown().back().text, c.aviso);
        EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Warning);
    }
    // No refusal wrote anything to the rota file.
    EXPECT_EQ(LeRota(), conteudo);
    // Both ends of each range are accepted and applied to the data module.
    for (const auto& [colunas, linhas, tempo] : {std::tuple{"5", "6", "600"}, std::tuple{"1", "1", "1"}}) {
        TfAjustesMapa dlg;
        dlg.show();
        dlg.edtColunas->setText(colunas);
        dlg.edtLinhas->setText(linhas);
        dlg.edtTempo->setText(tempo);
        dlg.btnGravarClick();
        EXPECT_TRUE(dlg.Gravou()) << colunas;
        EXPECT_EQ(dm_->rota.vcGridMapa, std::stoi(colunas));
        EXPECT_EQ(dm_->rota.vtReload, std::stoi(tempo));
    }
}

TEST_F(MapaPedidos, ReprintsQueueKitchenTicketsWithTheLinesValuesBound) {
    // A note from the waiters' app that looks like SQL is only text.
    const std::string nota = "x'); delete from pedidotemp; --";
    // The doubled quote inside the SQL literal stores the note exactly as nota.
    GravaTodos({"update pedidotemp set obs = 'x''); delete from pedidotemp; --' where cliente = 10 and produto = 2"});
    mapa_->treloadTimer();
    const std::string codigo = Linhas("select codigo from pedidotemp where cliente = 10 and produto = 1").at(0);
    // pedido holds the code of the reprinted line; the last two columns give 1 when the queued
    // date and time equal that line's.
    const std::string colunas =
        "select garcon, pedido, acabamento, cliente, mesa, produto, quantidade, tipo, obs, "
        "case when data = (select data from pedidotemp where codigo = i.pedido) then 1 else 0 end, "
        "case when hora = (select hora from pedidotemp where codigo = i.pedido) then 1 else 0 end "
        "from impressao i order by codigo";

    mapa_->ImprimirPedidoNovamenteClick();  // the current line: the first
    ASSERT_EQ(Linhas(colunas).size(), 1u);
    // The fields are waiter 3, the line's code, the finish BEM GELADA, tab 10, table 5, product 1,
    // quantity 2.000, type 0, an empty note, and the line's date and time.
    EXPECT_EQ(Linhas(colunas)[0], "3|" + codigo + "|BEM GELADA|10|5|1|2.000|0||1|1");

    mapa_->DBGrid1->selectRow(0);
    mapa_->DBGrid1->selectRow(1);
    // With both rows selected, one more ticket is queued for each, after the first.
    mapa_->btnReimprimirSelecionadosClick();
    EXPECT_EQ(dialogos_->Shown().back().text, "Reimpressão solicitada!");
    auto linhas = Linhas(colunas);
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], "3|" + codigo + "|BEM GELADA|10|5|1|2.000|0|sem gelo|1|1");
    // The fries have no finish, so that field is empty, and the note is stored as the text it is.
    EXPECT_NE(linhas[2].find("||10|5|2|1.000|0|" + nota + "|1|1"), std::string::npos) << linhas[2];
    // All four lines are still there: the note ran as no statement.
    EXPECT_EQ(Linhas("select count(*) from pedidotemp"), std::vector<std::string>{"4"});
}

TEST_F(MapaPedidos, LineDetailsShowTheCurrentLineAndReprintIt) {
    Seleciona(10);
    // The fries line of tab 10 is current, and the double click opens its details.
    mapa_->DBGrid1->setCurrentCell(1, 0);
    acoes_.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<TfDadosPedido&>(d);
        EXPECT_EQ(dlg.campos.at("CODCLIENTE")->text().toStdString(), "10");
        EXPECT_EQ(dlg.campos.at("NOMECLIENTE")->text().toStdString(), "ANA");
        EXPECT_EQ(dlg.campos.at("PRODUTO")->text().toStdString(), "PORÇÃO DE FRITAS");
        EXPECT_EQ(dlg.campos.at("PUNITARIO")->text().toStdString(), "30,00");
        EXPECT_EQ(dlg.campos.at("QUANTIDADE")->text().toStdString(), "1,000");
        EXPECT_EQ(dlg.campos.at("GARCON")->text().toStdString(), "JOAO");
        EXPECT_EQ(dlg.campos.at("MESA")->text().toStdString(), "5");
        EXPECT_EQ(dlg.campos.at("DATA")->text().size(), 10);
        EXPECT_TRUE(dlg.campos.at("PTOTAL")->isReadOnly());
        // Reprinting from the details keeps the dialog open; Sair closes it.
        dlg.btnReimprimirClick();
        EXPECT_TRUE(dlg.isVisible());
        dlg.btnSairClick();
    });
    ASSERT_TRUE(mapa_->treload->isActive());
    mapa_->DBGrid1DblClick();
    // One ticket of type 0, for the fries.
    EXPECT_EQ(Linhas("select cliente, produto, tipo from impressao"), std::vector<std::string>{"10|2|0"});
    EXPECT_TRUE(mapa_->treload->isActive());
}

// A refresh during a dialog of the map would move the lines under it (the
// reprint would queue another line, or another tab's): the refresh waits.
TEST_F(MapaPedidos, RefreshWaitsWhileADialogIsOpen) {
    Seleciona(10);
    ASSERT_TRUE(mapa_->treload->isActive());
    bool pausado = false;
    acoes_.push_back([&](QDialog& d) {
        // Read inside the dialog: true when the timer was stopped while it was open.
        pausado = !mapa_->treload->isActive();
        dynamic_cast<TfDadosPedido&>(d).btnSairClick();
    });
    mapa_->DBGrid1DblClick();
    EXPECT_TRUE(pausado);
    EXPECT_TRUE(mapa_->treload->isActive());
}

// This terminal's last closed order, whatever the other terminals closed
// after it; an order that no terminal recorded is nobody's last.
TEST_F(MapaPedidos, LastReceiptIsThisTerminalsLastOrderQueuedWithTheNextCode) {
    ASSERT_EQ(DM->rota.vTerminal, 1);
    // Orders 500 and 501 were closed on terminal 1, 502 on terminal 2 and 503 by no terminal, so
    // 501 is this terminal's last although 502 and 503 come after it.
    GravaTodos({"insert into pedido values (500, current_date, current_time, 20, 10, 0, 0, 10, 10, 0, 7, 0, 0, 1)",
                "insert into pedido values (501, current_date, current_time, 10, 55, 0, 0, 70.50, 70.50, 0, 7, 5.50, "
                "10, 2)",
                "insert into pedido values (502, current_date, current_time, 30, 90, 0, 0, 119, 120, 1, 7, 9, 20, 4)",
                "insert into pedido values (503, current_date, current_time, 40, 10, 0, 0, 10, 10, 0, 7, 0, 0, 1)",
                "insert into pedido_terminal (pedido, terminal) values (500, 1)",
                "insert into pedido_terminal (pedido, terminal) values (501, 1)",
                "insert into pedido_terminal (pedido, terminal) values (502, 2)",
                "insert into prefechamento (codigo, cliente) values (7, 20)"});
    mapa_->btnUltimoComprovanteClick();
    // The queued receipt takes code 8, the next after the 7 already there, with tipo 2, order 501
    // and that order's client 10.
    EXPECT_EQ(Linhas("select codigo, mesa, cliente, garcon, tipo, pedido from prefechamento where tipo = 2"),
              std::vector<std::string>{"8|0|10|0|2|501"});
    EXPECT_TRUE(dialogos_->Shown().empty());
}

// This terminal's last sale deleted on another terminal after the map
// showed, before the click or while the click waits for the order:
// "Último Comprovante" tells who deleted it, where and when and queues
// nothing (never the sale before it) until this terminal closes another.
TEST_F(MapaPedidos, LastReceiptOfASaleDeletedElsewhereIsRefusedWithTheReason) {
    ASSERT_EQ(DM->rota.vTerminal, 1);
    // Round false deletes 501 before the click; round true deletes it while the click waits for
    // the order.
    for (bool duranteOClique : {false, true}) {
        SCOPED_TRACE(duranteOClique ? "esperando a exclusão" : "antes do clique");
        // Each round starts over with the same three orders, 501 being the last of terminal 1.
        GravaTodos({"update or insert into usuarios (codigo, login, senha) values (2, 'bia', 'x') matching (codigo)",
                    "delete from vendaexcluida_itens", "delete from vendaexcluida_pag", "delete from vendaexcluida",
                    "delete from prefechamento", "delete from pedido",
                    "insert into pedido values (500, current_date, current_time, 20, 10, 0, 0, 10, 10, 0, 7, 0, 0, 1)",
                    "insert into pedido values (501, current_date, current_time, 10, 55, 0, 0, 55, 55, 0, 7, 0, 0, 2)",
                    "insert into pedido values (502, current_date, current_time, 30, 90, 0, 0, 90, 90, 0, 7, 0, 0, 4)",
                    "insert into pedido_terminal (pedido, terminal) values (500, 1)",
                    "insert into pedido_terminal (pedido, terminal) values (501, 1)",
                    "insert into pedido_terminal (pedido, terminal) values (502, 2)"});
        mapa_->FormShow();
        dialogos_->ClearShown();
        if (duranteOClique)
            EXPECT_TRUE(ExclusaoDurante(*db_, 501, 2, 2, [&] { mapa_->btnUltimoComprovanteClick(); }));
        else {
            ExcluiNoOutroTerminal(*db_, 501, 2, 2);
            mapa_->btnUltimoComprovanteClick();
        }
        EXPECT_EQ(Mostrados(DialogKind::Error),
                  std::vector<std::string>{ExcluidaNoOutroTerminal(*db_, 501, 2, "bia") +
                                           " Nenhum comprovante foi impresso."});
        EXPECT_TRUE(Linhas("select pedido from prefechamento").empty());
        mapa_->btnUltimoComprovanteClick();  // still the last one: refused again
        // The second refusal makes two errors in all this round.
        EXPECT_EQ(Mostrados(DialogKind::Error).size(), 2u);
        EXPECT_TRUE(Linhas("select pedido from prefechamento").empty());
    }
    // This terminal closes another sale: that one is the last.
    GravaTodos({"insert into pedido values (503, current_date, current_time, 40, 10, 0, 0, 10, 10, 0, 7, 0, 0, 1)",
                "insert into pedido_terminal (pedido, terminal) values (503, 1)"});
    dialogos_->ClearShown();
    mapa_->btnUltimoComprovanteClick();
    EXPECT_TRUE(dialogos_->Shown().empty());
    EXPECT_EQ(Linhas("select cliente, tipo, pedido from prefechamento"), std::vector<std::string>{"40|2|503"});
}

// The terminal's last sale deleted before the map is built (the program
// started again, or a quick sale closed and deleted before the map showed):
// the deleted sale keeps the terminal that closed it, so it is still this
// terminal's last and is refused with the reason, never the one before it;
// a later sale of another terminal, deleted too, is not this terminal's.
TEST_F(MapaPedidos, LastReceiptOfASaleDeletedBeforeTheMapWasBuiltIsRefusedWithTheReason) {
    ASSERT_EQ(DM->rota.vTerminal, 1);
    GravaTodos({"update or insert into usuarios (codigo, login, senha) values (2, 'bia', 'x') matching (codigo)",
                "delete from vendaexcluida_itens", "delete from vendaexcluida_pag", "delete from vendaexcluida",
                "delete from prefechamento", "delete from pedido",
                "insert into pedido values (500, current_date, current_time, 20, 10, 0, 0, 10, 10, 0, 7, 0, 0, 1)",
                "insert into pedido values (501, current_date, current_time, 10, 55, 0, 0, 55, 55, 0, 7, 0, 0, 2)",
                "insert into pedido values (502, current_date, current_time, 30, 90, 0, 0, 90, 90, 0, 7, 0, 0, 4)",
                "insert into pedido_terminal (pedido, terminal) values (500, 1)",
                "insert into pedido_terminal (pedido, terminal) values (501, 1)",
                "insert into pedido_terminal (pedido, terminal) values (502, 2)"});
    // The map is destroyed so that the deletions happen before a new one is built.
    mapa_.reset();
    ExcluiNoOutroTerminal(*db_, 501, 2, 2);
    ExcluiNoOutroTerminal(*db_, 502, 2, 2);
    // vendaexcluida keeps both the deleting terminal (2) and the one that closed the sale: 1 for
    // 501, 2 for 502.
    EXPECT_EQ(Linhas("select pedido, terminal, terminal_venda from vendaexcluida order by pedido"),
              (std::vector<std::string>{"501|2|1", "502|2|2"}));
    mapa_ = std::make_unique<TfMapaPedidos>(Principal());
    mapa_->FormShow();
    dialogos_->ClearShown();
    // 501 is still terminal 1's last sale, so it is refused with the reason and 500 is not queued.
    mapa_->btnUltimoComprovanteClick();
    EXPECT_EQ(Mostrados(DialogKind::Error),
              std::vector<std::string>{ExcluidaNoOutroTerminal(*db_, 501, 2, "bia") +
                                       " Nenhum comprovante foi impresso."});
    EXPECT_TRUE(Linhas("select pedido from prefechamento").empty());
}

TEST_F(MapaPedidos, OrderOpensTheQuickSaleForTheTab) {
    // With the register closed, the order button only warns.
    caixaAberto_ = "N";
    mapa_->btnPedidoClick();
    EXPECT_EQ(dialogos_->Shown().back().text, "Abra o caixa!");
    EXPECT_EQ(vendasDoMapa_, 0);

    caixaAberto_ = "S";
    // Shown so that the map hiding itself can be checked.
    mapa_->show();
    Seleciona(30);
    mapa_->btnPedidoClick();
    ASSERT_EQ(vendasDoMapa_, 1);
    // The quick sale gets tab 30's client, name and people count.
    EXPECT_EQ(venda_->vcodcli, 30);
    EXPECT_EQ(venda_->vnomecli, "BETO");
    EXPECT_EQ(venda_->lblNomeCli->text().toStdString(), "BETO");
    EXPECT_EQ(venda_->edtCodCli->text().toStdString(), "30");
    EXPECT_EQ(venda_->edtpessoas->text().toStdString(), "4");
    EXPECT_TRUE(venda_->isVisible());
    // The map closed: timer stopped and tabs closed.
    EXPECT_FALSE(mapa_->isVisible());
    EXPECT_FALSE(mapa_->treload->isActive());
    EXPECT_FALSE(dm_->qpedidos.Active());
}

TEST_F(MapaPedidos, ReceivingOpensThePaymentAndRestartsTheTimer) {
    // The payment callback gets the current tab's code, which the fixture records.
    Seleciona(20);
    mapa_->btnReceberClick();
    EXPECT_EQ(recebimentos_, std::vector<int>{20});
    EXPECT_TRUE(mapa_->treload->isActive());

    // Until the payment form is built the map says so.
    TfMapaPedidos semRecebimento(TMapaPedidosPrincipal{});
    semRecebimento.FormShow();
    semRecebimento.btnReceberClick();
    ASSERT_FALSE(Mostrados(DialogKind::Error).empty());
    EXPECT_NE(Mostrados(DialogKind::Error).back().find("ainda não disponível nesta versão"), std::string::npos);
    EXPECT_TRUE(semRecebimento.treload->isActive());
}

} // namespace
