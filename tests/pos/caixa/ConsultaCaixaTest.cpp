// The cash-register consultation on a real database: the registers of the
// last seven days with the summaries of the one selected, sorting, deleting
// a sale behind the supervisor password, the print requests, the reports
// read back from their exports, the stock and the supplies pages.
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/ui/ShellOpen.h"
#include "pos/core/uFormularios.h"
#include "app/uRegistro.h"
#include "pos/nfce/useleDadosNFCe.h"
#include "pos/principal/uPrincipal.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/pos/caixa/ConsultaFixture.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/ServidorSmtpTeste.h"

namespace {

using Lista = std::vector<std::string>;

TEST_F(ConsultaFixture, OpensOnTheLastSevenDaysAndFollowsTheSelectedRegister) {
    Abre();
    EXPECT_EQ(form_->PageControl1->currentIndex(), Tfrel_caixa::Consulta);
    EXPECT_EQ(form_->pnlTotal->text(), "Total de Registros = 2");
    ASSERT_EQ(form_->gridCaixas->Modelo().rowCount(), 2);
    EXPECT_EQ(form_->gridCaixas->Modelo().Texto(0, 0), "7") << "by opening date; 6 is older than a week";
    // Codes spelled out: the operator's login and what the situation means.
    EXPECT_EQ(form_->gridCaixas->Modelo().Texto(1, 5), "ana");
    EXPECT_EQ(form_->gridCaixas->Modelo().Texto(1, 8), "Aberto");

    // Register 7: two waiters, service, couvert, three orders, one loss.
    EXPECT_EQ(Celulas(*form_->gridGarcons), (Lista{"João|50,00|10,00|5,00", "Rita|129,90|5,00|6,50"}));
    EXPECT_EQ(Celulas(*form_->gridServicos), (Lista{"1|10,00|11,49|0,00|11,49"}));
    EXPECT_EQ(Celulas(*form_->gridCouvert), (Lista{"2|10,00|0,00|10,00"}));
    EXPECT_EQ(Celulas(*form_->gridPedidos).size(), 3u);
    EXPECT_EQ(Celulas(*form_->gridItens), (Lista{"1|Cerveja Long Neck|12,50|2,000|25,00",
                                                  "2|Picanha na chapa|89,90|1,000|89,90"}));
    EXPECT_EQ(Celulas(*form_->gridPerdas), (Lista{"1|CERVEJA|1,000|12,50"}));
    EXPECT_TRUE(Celulas(*form_->gridCancelamentos).empty());

    // Orders with an NFC-e are painted yellow.
    TModeloDados& pedidos = form_->gridPedidos->Modelo();
    const char* nfce[] = {"Não", "Sim", "+1"};
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(pedidos.Texto(l, 14), nfce[l]);
        QVariant cor = pedidos.data(pedidos.index(l, 0), Qt::BackgroundRole);
        EXPECT_EQ(cor.isValid() && cor.value<QColor>() == QColor(Qt::yellow), l > 0) << nfce[l];
    }
    VaiParaPedido(503);
    EXPECT_EQ(Celulas(*form_->gridItens), (Lista{"1|Cerveja Long Neck|10,00|4,000|40,00"}));

    // Register 8, then back to 7.
    VaiParaCaixa(8);
    EXPECT_EQ(Celulas(*form_->gridGarcons), (Lista{"Rita|89,90|5,00|4,50"}));
    EXPECT_TRUE(Celulas(*form_->gridServicos).empty());
    EXPECT_TRUE(Celulas(*form_->gridCouvert).empty());
    ASSERT_EQ(Celulas(*form_->gridPedidos).size(), 1u);
    EXPECT_EQ(pedidos.Texto(0, 0), "601");
    EXPECT_EQ(Celulas(*form_->gridItens), (Lista{"2|Picanha na chapa|89,90|1,000|89,90"}));
    EXPECT_TRUE(Celulas(*form_->gridPerdas).empty());
    EXPECT_EQ(Celulas(*form_->gridCancelamentos), (Lista{"2|PICANHA|1,000|89,90"}));
    VaiParaCaixa(7);
    EXPECT_EQ(Celulas(*form_->gridPedidos).size(), 3u);
    EXPECT_EQ(Celulas(*form_->gridGarcons).size(), 2u);

    form_->close();
    EXPECT_FALSE(dm_->qConsCaixas.Active());
    EXPECT_FALSE(dm_->qResumoPedidos.Active());
}

TEST_F(ConsultaFixture, FilterWithAnotherPeriod) {
    Abre();
    form_->dtini->setDate(QDate::currentDate().addDays(-30));
    form_->btnFiltrarClick();
    EXPECT_EQ(form_->pnlTotal->text(), "Total de Registros = 3");
    form_->dtini->setDate(QDate::currentDate().addDays(1));
    form_->btnFiltrarClick();
    EXPECT_EQ(form_->pnlTotal->text(), "Total de Registros = 0");
    EXPECT_TRUE(Celulas(*form_->gridPedidos).empty());
}

TEST_F(ConsultaFixture, TitleClicksSortAscendingDescendingAndAscendingAgain) {
    Abre();
    TGradeDados& g = *form_->gridPedidos;
    const int total = 6;
    auto ordem = [&] {
        std::string r;
        for (int l = 0; l < g.Modelo().rowCount(); ++l) r += g.Modelo().Texto(l, 0) + " ";
        return r;
    };
    g.ClicaTitulo(total);
    EXPECT_EQ(g.Indice(), "TOTAL");
    EXPECT_EQ(ordem(), "502 503 501 ");
    g.ClicaTitulo(total);
    EXPECT_EQ(g.Indice(), "TOTAL:D");
    EXPECT_EQ(ordem(), "501 503 502 ");
    g.ClicaTitulo(total);
    EXPECT_EQ(g.Indice(), "TOTAL");
    g.ClicaTitulo(14);
    EXPECT_EQ(g.Indice(), "NFCE") << "another column starts ascending";
    EXPECT_EQ(ordem(), "503 501 502 ");

    // The row picked in the sorted grid is the order the lines follow.
    g.SelecionaLinha(0);
    EXPECT_EQ(dm_->qResumoPedidos.FieldByName("CODIGO").AsInteger(), 503);
    EXPECT_EQ(Celulas(*form_->gridItens).size(), 1u);

    // The order stays when the register changes.
    VaiParaCaixa(8);
    VaiParaCaixa(7);
    EXPECT_EQ(ordem(), "503 501 502 ");

    form_->gridCaixas->ClicaTitulo(0);
    form_->gridCaixas->ClicaTitulo(0);
    EXPECT_EQ(form_->gridCaixas->Indice(), "CODIGO:D");
    EXPECT_EQ(form_->gridCaixas->Modelo().Texto(0, 0), "8");
}

TEST_F(ConsultaFixture, DeletingASaleRemovesExactlyItsRowsAndReturnsTheStock) {
    // Another terminal has open work in its own transaction while the sale goes.
    auto outro = db_->Connect();
    TDbTransaction trabalho(*outro);
    TDbQuery aberta(*outro, &trabalho);
    aberta.SetSQL("insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (41, 3, 2, 1, '')");
    aberta.ExecSQL();

    Caixa7Aberto();
    Abre();
    VaiParaPedido(501);
    RespondeSenha("4321");
    form_->btnExcluirVendaClick();
    EXPECT_EQ(titulosSenha_, (Lista{"Excluir venda nº 501"}));

    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 501"), "0");
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 501"), "0");
    EXPECT_EQ(Linhas("select codigo from pedido order by codigo"), (Lista{"502", "503", "601"}));
    EXPECT_EQ(Consulta("select count(*) from itenspedido"), "3");
    // Its payments leave the register's receipts with it; NFC-e rows stay.
    EXPECT_EQ(Consulta("select count(*) from pagcaixa where pedido = 501"), "0");
    EXPECT_EQ(Linhas("select pedido from pagcaixa order by pedido"), (Lista{"502", "503", "601"}));
    EXPECT_EQ(Consulta("select sum(valor) from relcaixaforma(7) where tipo = 0"), "65.00");
    EXPECT_EQ(Consulta("select count(*) from nfce"), "3");
    // The lines' quantities are back in stock (2 beers, 1 picanha).
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|22.000", "2|11.000"}));
    EXPECT_EQ(Linhas("select cliente from pedidotemp order by cliente"), (Lista{"40"}));
    trabalho.Commit();
    EXPECT_EQ(Linhas("select cliente from pedidotemp order by cliente"), (Lista{"40", "41"}));

    TModeloDados& pedidos = form_->gridPedidos->Modelo();
    ASSERT_EQ(pedidos.rowCount(), 2);
    EXPECT_EQ(pedidos.Texto(0, 0), "502");
    EXPECT_EQ(Celulas(*form_->gridItens), (Lista{"1|Cerveja Long Neck|12,50|2,000|25,00"}));
}

TEST_F(ConsultaFixture, ASaleThatCannotBeDeletedWholeKeepsItsLinesAndStock) {
    // Another terminal holds the order's row past the lock wait: the
    // deletion says so, and nothing of the sale (lines, stock) moves. The
    // wait is 2 s here rather than the default 10: the row is held
    // throughout, so its length changes only how soon that is said.
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 2;
    auto outro = db_->Connect();
    TDbTransaction trabalho(*outro);
    TDbQuery trava(*outro, &trabalho);
    trava.SetSQL("update pedido set pessoas = 3 where codigo = 501");
    trava.ExecSQL();

    Caixa7Aberto();
    Abre();
    VaiParaPedido(501);
    RespondeSenha("4321");
    form_->btnExcluirVendaClick();
    ASSERT_FALSE(dialogos_->Shown().empty());
    EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Error);
    EXPECT_EQ(dialogos_->Shown().back().text,
              "O registro da venda nº 501 está preso por uma gravação em andamento no computador do servidor: nada "
              "foi excluído. Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou "
              "perdeu a rede, o servidor desfaz a gravação dele em cerca de 2 minutos.");
    trabalho.Rollback();

    EXPECT_EQ(Consulta("select count(*) from pedido"), "4");
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 501"), "2");
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|20.000", "2|10.000"}));
    EXPECT_EQ(form_->gridPedidos->Modelo().rowCount(), 3);
    EXPECT_EQ(Celulas(*form_->gridItens).size(), 2u);
}

// The other terminal changes the order's row and commits while the deletion
// waits for it: the deletion goes on with the row as it was left and deletes
// the sale, nothing said.
TEST_F(ConsultaFixture, ASaleReleasedWhileTheDeletionWaitsIsDeleted) {
    Caixa7Aberto();
    Abre();
    VaiParaPedido(501);
    RespondeSenha("4321");
    const auto altera = [](TDbConnection& outro, TDbTransaction& unidade) {
        TDbQuery q(outro, &unidade);
        q.SetSQL("update pedido set pessoas = 3 where codigo = 501");
        q.ExecSQL();
    };
    EXPECT_TRUE(NoOutroTerminalDurante(*db_, 2, altera, "select codigo from pedido where codigo",
                                       [this] { form_->btnExcluirVendaClick(); }));
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->ShownTexts();
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 501"), "0");
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 501"), "0");
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|22.000", "2|11.000"}));
}

// A closed register's figures never change: its sales are not deleted (as
// its supplies are not), nor is a sale an authorised NFC-e names, or one
// whose NFC-e may still be authorised; the password is not even asked.
TEST_F(ConsultaFixture, NoSaleOfAClosedRegisterNorWithAnNFCeIsDeleted) {
    GravaTodos({"update nfce set numero = 12, status = 'A' where codigo = 1",
                "insert into nfce (codigo, pedido, numero, status) values (4, 601, 13, 'C')",
                "insert into nfce (codigo, pedido, numero, status) values (5, 601, 14, 'R')"});
    const std::string totalAntes = Consulta("select total from caixa where codigo = 7");
    Abre();
    const struct {
        int caixa, pedido;
        std::string recusa;
    } casos[] = {
        {7, 501, "Caixa já fechado!"},
        {7, 502, "Caixa já fechado!"},
        {8, 601, "A venda nº 601 tem a NFC-e nº 14 ainda não resolvida (aguardando envio ou resposta da SEFAZ). "
                 "Resolva-a na tela de NFCe antes de excluir a venda."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedido);
        VaiParaCaixa(c.caixa);
        VaiParaPedido(c.pedido);
        RespondeSenha("4321");
        dialogos_->ClearShown();
        form_->btnExcluirVendaClick();
        ASSERT_EQ(dialogos_->Shown().size(), 1u);
        EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogos_->Shown()[0].text, c.recusa);
    }
    EXPECT_TRUE(titulosSenha_.empty());
    EXPECT_EQ(Consulta("select count(*) from pedido"), "4");
    EXPECT_EQ(Consulta("select count(*) from itenspedido"), "5");
    EXPECT_EQ(Consulta("select count(*) from pagcaixa"), "4");
    EXPECT_EQ(Consulta("select total from caixa where codigo = 7"), totalAntes);

    // Authorised, on an open register: the document is named.
    Grava("update nfce set status = 'N' where codigo = 5");
    Caixa7Aberto();
    form_->btnFiltrarClick();
    VaiParaCaixa(7);
    VaiParaPedido(502);
    dialogos_->ClearShown();
    form_->btnExcluirVendaClick();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "A venda nº 502 tem a NFC-e nº 12 autorizada. Cancele a NFC-e na "
                                           "tela de NFCe antes de excluir a venda."));
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 502"), "1");
    // A cancelled or rejected NFC-e stops nothing.
    Grava("update nfce set status = 'C' where codigo = 1");
    RespondeSenha("4321");
    form_->btnExcluirVendaClick();
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 502"), "0");
}

// The register on screen still reads "Aberto" when the server terminal
// closes it: the deletion asked for then is refused, and one asked for while
// the closing is under way waits for it and is refused too. The closing's
// total and its report stay as they were.
TEST_F(ConsultaFixture, ASaleIsNotDeletedOnceAnotherTerminalClosesItsRegister) {
    Abre();
    VaiParaCaixa(8);
    VaiParaPedido(601);
    RespondeSenha("4321");
    EXPECT_TRUE(ServidorFechaCaixa8Durante("execute procedure confere_caixa_aberto",
                                           [this] { form_->btnExcluirVendaClick(); }));
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Caixa já fechado!"));
    EXPECT_EQ(Consulta("select total from caixa where codigo = 8"), "89.90");
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 601"), "1");
    EXPECT_EQ(Consulta("select count(*) from pagcaixa where pedido = 601"), "1");

    // Asked again on the same screen (still "Aberto" there): refused.
    dialogos_->ClearShown();
    form_->btnExcluirVendaClick();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Caixa já fechado!"));
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 601"), "1");
}

TEST_F(ConsultaFixture, ARefusedPasswordChangesNothing) {
    Caixa7Aberto();
    Abre();
    VaiParaPedido(502);
    for (const char* senha : {"1234", ""}) {
        RespondeSenha(senha);
        form_->btnExcluirVendaClick();
        EXPECT_TRUE(Mostrou(DialogKind::Message, "Senha Inválida!"));
    }
    form_->ExibeModal = [](QDialog& d) { dynamic_cast<TfSenhaMaster&>(d).btnCancelarClick(); };
    form_->btnExcluirVendaClick();
    EXPECT_EQ(Consulta("select count(*) from pedido"), "4");
    EXPECT_EQ(Consulta("select count(*) from itenspedido"), "5");
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|20.000", "2|10.000"}));
    EXPECT_EQ(form_->gridPedidos->Modelo().rowCount(), 3);
}

// With no supervisor password set, no entry passes it (an empty one least of
// all): the deletion is refused saying the password must be set first.
TEST_F(ConsultaFixture, WithoutASupervisorPasswordNoSaleIsDeleted) {
    auto defineSenha = [this](const char* valor) {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL(std::string("update configuracao set senhamaster = ") + valor);
        q.ExecSQL();
        dm_->transacao.CommitRetaining();
    };
    auto avisos = [this] {
        int n = 0;
        for (const DialogRecord& r : dialogos_->Shown())
            n += r.kind == DialogKind::Error && r.text == "Senha master não definida! Defina a senha do supervisor nas "
                                                          "configurações para usar esta operação.";
        return n;
    };
    Caixa7Aberto();
    Abre();
    VaiParaPedido(501);
    int esperados = 0;
    for (const char* guardada : {"null", "''"}) {
        defineSenha(guardada);
        for (const char* senha : {"", "4321"}) {
            SCOPED_TRACE(std::string(guardada) + " / '" + senha + "'");
            RespondeSenha(senha);
            form_->btnExcluirVendaClick();
            EXPECT_EQ(avisos(), ++esperados);
            EXPECT_FALSE(Mostrou(DialogKind::Message, "Senha Inválida!"));
            EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 501"), "1");
            EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 501"), "2");
            EXPECT_EQ(Consulta("select count(*) from pagcaixa where pedido = 501"), "1");
        }
    }
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|20.000", "2|10.000"}));
    EXPECT_EQ(form_->gridPedidos->Modelo().rowCount(), 3);

    // Once a password is set, the same deletion passes with it.
    defineSenha("'4321'");
    RespondeSenha("4321");
    form_->btnExcluirVendaClick();
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 501"), "0");
    EXPECT_EQ(Consulta("select count(*) from pagcaixa where pedido = 501"), "0");
    EXPECT_EQ(Linhas("select codigo, estoque from produtos order by codigo"), (Lista{"1|22.000", "2|11.000"}));
}

// An order that has an NFC-e is refused; another asks the buyer's data,
// and without internet nothing is issued.
TEST_F(ConsultaFixture, NFCeOfAnOrderThatHasOneIsRefusedAndANewOneAsksTheBuyersData) {
    Abre();
    VaiParaPedido(503);
    // The cashier is taken to the NFC-e screen, by its registered name.
    int telasNFCe = 0;
    RegistraFormulario("TfPesqNFCe", [&](QWidget*) {
        ++telasNFCe;
        WhenModalShown<QDialog>([](QDialog* d) { d->reject(); });
        return std::make_unique<QDialog>();
    });
    form_->btnGerarNFCeClick();
    RegistraFormulario("TfPesqNFCe", nullptr);
    EXPECT_TRUE(
        Mostrou(DialogKind::Message, "Já existe NFCe vinculada. Acesse a tela de NFCe para ter acesso aos dados!"));
    EXPECT_EQ(telasNFCe, 1);
    dialogos_->ClearShown();
    VaiParaPedido(501);
    int pedidos = 0;
    form_->ExibeModal = [&](QDialog& d) {
        ++pedidos;
        auto& dados = dynamic_cast<TfseleDadosNFCe&>(d);
        if (pedidos == 1) dados.btnCancelarClick();
        else dados.btnConfirmarClick();
    };
    form_->btnGerarNFCeClick();  // cancelled
    EXPECT_TRUE(dialogos_->Shown().empty());
    dm_->rota.vcknet = "http://127.0.0.1:1/";
    form_->btnGerarNFCeClick();  // confirmed, no internet
    EXPECT_EQ(pedidos, 2);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Sem conexão com a internet! Teste em: http://127.0.0.1:1/"));
    EXPECT_EQ(Consulta("select count(*) from nfce"), "3");
}

TEST_F(ConsultaFixture, ReceiptIsQueuedForThePrintServerOrPrintedHere) {
    Abre();
    VaiParaPedido(501);
    form_->btnComprovanteClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Impressão enviada!"));
    EXPECT_EQ(Linhas("select mesa, cliente, garcon, tipo, pedido from prefechamento"), (Lista{"0|15|0|2|501"}));

    dm_->rota.vimpcaixa = "Local";
    dm_->rota.vimpcaixaNome = "CAIXA-01";
    std::string impressora, pdf = pasta_ + "recibo.pdf";
    form_->ImprimeComDialogo = [&](TReport& r, const std::string& nome) {
        impressora = nome;
        r.SalvarPDF(pdf);
    };
    form_->btnComprovanteClick();
    EXPECT_EQ(impressora, "CAIXA-01");
    std::string texto = TextoPdf(pdf);
    EXPECT_NE(texto.find("Fechamento Nº 501"), std::string::npos) << texto;
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "1");
}

TEST_F(ConsultaFixture, PrintMenuQueuesOneRequestPerSelectedRegister) {
    struct Caso {
        void (Tfrel_caixa::*acao)();
        int tipo;
    } casos[] = {{&Tfrel_caixa::NaBobinaClick, 4},
                 {&Tfrel_caixa::DetalhesPesadosClick, 9},
                 {&Tfrel_caixa::ResumoPesadosClick, 10}};
    Abre();
    form_->dtini->setDate(QDate::currentDate().addDays(-30));
    form_->btnFiltrarClick();
    form_->gridCaixas->selectAll();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        Grava("delete from prefechamento");
        (form_.get()->*c.acao)();
        const std::string t = std::to_string(c.tipo);
        EXPECT_EQ(Linhas("select garcon, tipo, pedido from prefechamento order by codigo"),
                  (Lista{"0|" + t + "|6", "0|" + t + "|7", "0|" + t + "|8"}));
    }
    EXPECT_TRUE(dialogos_->Shown().empty());
}

TEST_F(ConsultaFixture, A4CashReportReadsBackFromItsPdfAndSpreadsheetExports) {
    Abre();
    form_->RelatorioA4Click();
    ASSERT_EQ(visualizados_.size(), 1u);
    EXPECT_FALSE(rel_->qcaixa.Active());

    std::string texto = TextoPdf(Exporta(visualizados_[0], "Documento PDF", "caixa"));
    for (const char* parte : {"Relatório do Caixa ( 7 )", "Suprimento: 100,00", "Resumo dos Garçons", "João",
                              "Rita", "(-) Sangria =>"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;

    std::string xlsx = Exporta(visualizados_[0], "Planilha Excel", "caixa");
    std::string textos = SaidaComando("unzip -p " + Aspas(xlsx) + " xl/sharedStrings.xml");
    // The page header stays out of the sheet; the bodies are there.
    for (const char* parte : {"3-João", "4-Rita", "1 - CERVEJA", "DINHEIRO -&gt; "})
        EXPECT_NE(textos.find(parte), std::string::npos) << parte << "\n" << textos;
}

// The sheet as a spreadsheet reads it (openpyxl, not the library that wrote
// it): one line per row, its cells "A:text" or "B=number [format]".
std::vector<std::string> LinhasDaPlanilha(const std::string& arquivo) {
    const std::string script =
        "import sys, openpyxl\n"
        "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows():\n"
        "    cells = []\n"
        "    for c in row:\n"
        "        if c.value is None: continue\n"
        "        if isinstance(c.value, str): cells.append(c.column_letter + ':' + c.value)\n"
        "        else: cells.append('%s=%g [%s]' % (c.column_letter, c.value, c.number_format))\n"
        "    print(' | '.join(cells))\n";
    std::vector<std::string> linhas;
    std::stringstream saida(
        SaidaComando("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c " + Aspas(script) + " " + Aspas(arquivo)));
    for (std::string l; std::getline(saida, l);) linhas.push_back(l);
    return linhas;
}

// The spreadsheet of the register's report keeps what tells its rows apart:
// each section's title and column headers above its rows, the users' groups,
// and the numbers (totals included, their labels beside them) as numbers.
TEST_F(ConsultaFixture, A4CashReportSpreadsheetKeepsSectionsHeadersAndNumbers) {
    Abre();
    form_->RelatorioA4Click();
    ASSERT_EQ(visualizados_.size(), 1u);
    const std::vector<std::string> linhas = LinhasDaPlanilha(Exporta(visualizados_[0], "Planilha Excel", "caixa"));
    std::string todas;
    for (const std::string& l : linhas) todas += l + "\n";
    auto posicao = [&](const std::string& linha) {
        auto it = std::find(linhas.begin(), linhas.end(), linha);
        EXPECT_NE(it, linhas.end()) << linha << "\n" << todas;
        return it - linhas.begin();
    };
    EXPECT_EQ(linhas.at(0), "A:Relatório do Caixa ( 7 )");
    posicao("A:Suprimento: | B=100 [#,##0.00]");
    // Waiters: title, headers, a row per waiter with its numbers.
    const auto garcons = posicao("A:Resumo dos Garçons");
    EXPECT_EQ(posicao("A:Garçon | B:Vendido | C:% Comissão | D:$ Comissão"), garcons + 1);
    EXPECT_EQ(posicao("A:3-João | B=50 [#,##0.00] | C=10 [#,##0.00] | D=5 [#,##0.00]"), garcons + 2);
    // Sales, then losses: each under its own title and headers, with its total.
    const auto produtos = posicao("A:Resumo dos Produtos");
    EXPECT_EQ(posicao("A:Cód - Descrição | B:Quantidade | C:$ Vendido"), produtos + 1);
    const auto perdas = posicao("A:Resumo das Perdas");
    EXPECT_GT(perdas, produtos);
    EXPECT_EQ(posicao("A:Cód - Descrição | B:Quantidade | C:$ Perdido"), perdas + 1);
    EXPECT_EQ(linhas.at(static_cast<size_t>(perdas) + 2), "A:1 - CERVEJA | B=1 [#,##0.000] | C=12.5 [#,##0.00]");
    EXPECT_EQ(linhas.at(static_cast<size_t>(perdas) + 3), "B:TOTAL => | C=12.5 [#,##0.00]");
    EXPECT_GT(posicao("A:Resumo dos Cancelamentos"), perdas);
    for (const char* titulo : {"A:************* FECHAMENTO *************", "A:(+) Recebimentos",
                               "A:Recebimentos por Usuário", "A:(-) Abatimentos"})
        posicao(titulo);
    // The sales total of the closing is a number beside its label.
    EXPECT_NE(todas.find("A:(+) Vendas ==>  | C=179.9 [#,##0.00]\n"), std::string::npos) << todas;
}

// The register's spreadsheet as a spreadsheet program shows it: the sheet
// named after the register, titles, headers and totals in bold, each column
// at least as wide as its longest text; a register without couvert or
// service shows them as 0,00, and the cash per user is what stayed after
// the change (100,00 handed over, 10,10 back).
TEST_F(ConsultaFixture, A4CashReportSpreadsheetReadsWellInASpreadsheetProgram) {
    Abre();
    VaiParaCaixa(8);
    form_->RelatorioA4Click();
    ASSERT_EQ(visualizados_.size(), 1u);
    const std::string xlsx = Exporta(visualizados_[0], "Planilha Excel", "caixa8");
    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print('folha:' + ws.title)\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if not isinstance(c.value, str): continue\n"
        "        if c.font.b: print('negrito:' + c.value)\n"
        "        w = ws.column_dimensions[c.column_letter].width if c.column_letter in ws.column_dimensions else None\n"
        "        if len(c.value) > (w or 8.43): print('estreita:' + c.value)\n";
    std::stringstream saida(
        SaidaComando("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c " + Aspas(script) + " " + Aspas(xlsx)));
    std::vector<std::string> negrito, estreitas;
    std::string folha;
    for (std::string l; std::getline(saida, l);) {
        if (l.rfind("folha:", 0) == 0) folha = l.substr(6);
        if (l.rfind("negrito:", 0) == 0) negrito.push_back(l.substr(8));
        if (l.rfind("estreita:", 0) == 0) estreitas.push_back(l.substr(9));
    }
    EXPECT_EQ(folha, "Caixa 8");
    for (const char* titulo : {"Relatório do Caixa ( 8 )", "Resumo dos Garçons", "Cód - Descrição", "% Comissão",
                               "Recebimentos por Usuário"})
        EXPECT_NE(std::find(negrito.begin(), negrito.end(), titulo), negrito.end()) << titulo;
    EXPECT_EQ(std::find(negrito.begin(), negrito.end(), "2 - PICANHA"), negrito.end());
    EXPECT_TRUE(estreitas.empty()) << estreitas.front();

    // The label in column A and the number under the value column.
    const std::vector<std::string> linhas = LinhasDaPlanilha(xlsx);
    std::string todas;
    for (const std::string& l : linhas) todas += l + "\n";
    auto posicao = [&](const std::string& rotulo, const std::string& numero, size_t depois = 0) {
        for (size_t i = depois; i < linhas.size(); ++i)
            if (linhas[i].rfind("A:" + rotulo + " | ", 0) == 0 && linhas[i].size() > numero.size() &&
                linhas[i].compare(linhas[i].size() - numero.size(), numero.size(), numero) == 0)
                return i;
        ADD_FAILURE() << rotulo << " " << numero << "\n" << todas;
        return linhas.size();
    };
    for (const char* rotulo : {"(+)Total do Couvert -> ", "(-)Quebras/Couvert -> ", "(=)Total Apurado -> ",
                               "(-) Quebra de Serviço -> ", "Realizado -> "})
        posicao(rotulo, "=0 [#,##0.00]");
    posicao("Quantidade de Pessoas -> ", "=0 [0]");
    const auto usuarios = std::find(linhas.begin(), linhas.end(), "A:Recebimentos por Usuário") - linhas.begin();
    posicao("DINHEIRO", "=89.9 [#,##0.00]", static_cast<size_t>(usuarios));
}

// On a 1366x768 screen, "Resumo dos Cancelamentos" shows the cancelled
// lines, the deleted sales and the lines of the deleted sale picked with
// every column whole: a product name as long as a product can have (60
// characters) not elided, no column behind a sideways scroll bar.
TEST_F(ConsultaFixture, CancellationsPageShowsEveryColumnWholeAt1366x768) {
    const std::string nome = "REFRIGERANTE LATA COCA-COLA SEM ACUCAR 350ML GELADO COM GELO";
    ASSERT_EQ(nome.size(), 60u);
    GravaTodos({"update produtos set nome = '" + nome + "' where codigo = 2",
                "insert into vendaexcluida (codigo, pedido, caixa, dataexc, horaexc, usuario, responsavel, terminal, "
                "cliente, total, apagar, pago, troco) values (1, 700, 8, current_date - 1, '20:00:00', 1, "
                "'ana', 3, 0, 89.90, 89.90, 100, 10.10)",
                "insert into vendaexcluida_itens (venda, produto, punitario, quantidade, ptotal, garcon) "
                "values (1, 2, 89.90, 1, 89.90, 4)"});
    Abre();
    const QRect janela = form_->frameGeometry();
    EXPECT_LE(janela.width(), 1366);
    EXPECT_LE(janela.height(), 768);
    VaiParaCaixa(8);
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Cancelamentos);
    QApplication::processEvents();
    ASSERT_EQ(Celulas(*form_->gridItensExcluidos).size(), 1u);
    EXPECT_NE(Celulas(*form_->gridItensExcluidos)[0].find(nome), std::string::npos);
    for (TGradeDados* grade : {form_->gridCancelamentos, form_->gridExcluidas, form_->gridItensExcluidos}) {
        SCOPED_TRACE(grade->objectName().toStdString());
        TModeloDados& m = grade->Modelo();
        ASSERT_GT(m.rowCount(), 0);
        QHeaderView* titulos = grade->horizontalHeader();
        int total = 0;
        for (int c = 0; c < m.columnCount(); ++c) {
            const QString titulo = m.headerData(c, Qt::Horizontal).toString();
            int largura = titulos->fontMetrics().horizontalAdvance(titulo);
            for (int l = 0; l < m.rowCount(); ++l)
                largura = std::max(largura, grade->fontMetrics().horizontalAdvance(QString::fromStdString(m.Texto(l, c))));
            EXPECT_GE(titulos->sectionSize(c), largura + 8) << titulo.toStdString() << " cut";
            total += titulos->sectionSize(c);
        }
        EXPECT_LE(total, grade->viewport()->width()) << "scrolls sideways";
        EXPECT_EQ(grade->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
    }
}

// A discount of 4,40 on register 8: in the A4 report and its spreadsheet
// the discount is a figure as the others are (a number in the sheet), the
// per-user section heads it "(-) Abatimentos" as the printed closing does
// ("Saídas" are withdrawals), and the sheet prints one page wide.
TEST_F(ConsultaFixture, A4CashReportDiscountIsAFigureUnderThePrintedClosingsName) {
    GravaTodos({"insert into formapagto (codigo, descricao, tipo) values (3, 'DESCONTO', 1)",
                "insert into pagcaixa values (3, 4.40, 8, 601, 1)"});
    Abre();
    VaiParaCaixa(8);
    form_->RelatorioA4Click();
    ASSERT_EQ(visualizados_.size(), 1u);

    const std::string pdf = TextoPdf(Exporta(visualizados_[0], "Documento PDF", "caixa8"));
    EXPECT_TRUE(std::regex_search(pdf, std::regex("DESCONTO ->\\s+4,40\n"))) << pdf;
    const size_t usuarios = pdf.find("Recebimentos por Usuário");
    ASSERT_NE(usuarios, std::string::npos) << pdf;
    EXPECT_NE(pdf.find("(-) Abatimentos", usuarios), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("Saídas"), std::string::npos) << pdf;

    const std::string xlsx = Exporta(visualizados_[0], "Planilha Excel", "caixa8");
    const std::vector<std::string> linhas = LinhasDaPlanilha(xlsx);
    std::string todas;
    for (const std::string& l : linhas) todas += l + "\n";
    EXPECT_TRUE(std::regex_search(todas, std::regex("\nA:DESCONTO ->  \\| [A-Z]=4\\.4 \\[#,##0\\.00\\]\n"))) << todas;
    EXPECT_EQ(todas.find("4,40"), std::string::npos) << "the discount as text\n" << todas;
    const auto titulo = std::find(linhas.begin(), linhas.end(), "A:Recebimentos por Usuário");
    ASSERT_NE(titulo, linhas.end()) << todas;
    EXPECT_NE(std::find(titulo, linhas.end(), "A:(-) Abatimentos"), linhas.end()) << todas;
    EXPECT_EQ(todas.find("Saídas"), std::string::npos) << todas;

    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "w = ws.page_setup.fitToWidth\n"  // absent: 1, the format's default
        "print(ws.sheet_properties.pageSetUpPr.fitToPage, 1 if w is None else w, ws.page_setup.fitToHeight)\n";
    EXPECT_EQ(SaidaComando("/usr/bin/python3 -c " + Aspas(script) + " " + Aspas(xlsx)), "True 1 0\n")
        << "one page wide, as many down as the rows take";
}

TEST_F(ConsultaFixture, ExportWritesTheClosingReportOfEverySelectedRegister) {
    std::vector<std::string> abertos;
    ShellOpenHandler anterior = SetShellOpenHandler([&](const std::string& alvo) {
        abertos.push_back(alvo);
        return true;
    });
    Abre();
    form_->gridCaixas->selectAll();
    form_->btnExportarClick();
    SetShellOpenHandler(anterior);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Exportação realizada com sucesso!"));
    ASSERT_EQ(abertos.size(), 2u);
    EXPECT_NE(abertos[0].find("Caixa_000007-"), std::string::npos);
    EXPECT_NE(abertos[1].find("Caixa_000008-"), std::string::npos);
    std::stringstream conteudo;
    conteudo << std::ifstream(abertos[0]).rdbuf();
    EXPECT_NE(conteudo.str().find("PICANHA"), std::string::npos) << conteudo.str();
}

// The message as a mail reader takes it: for each part its type, declared
// charset and file name, then its text decoded with that charset.
std::string LidoPeloLeitor(const std::string& mensagem, const std::string& pasta) {
    const std::string arquivo = pasta + "mensagem.eml";
    std::ofstream(arquivo, std::ios::binary) << mensagem;
    return SaidaComando("PYTHONIOENCODING=utf-8 python3 -c " +
                        Aspas("import sys, email\n"
                              "from email import policy\n"
                              "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
                              "for p in m.walk():\n"
                              "    if p.is_multipart(): continue\n"
                              "    print('PARTE', p.get_content_type(), p.get_content_charset(), p.get_filename())\n"
                              "    print(p.get_content())\n") +
                        " " + Aspas(arquivo));
}

// "Email": the closing reports of the selected registers go as the plain
// text of one message, through the settings' NFC-e mail account, to the
// address typed: UTF-8 declared, none of the cashier printer's tags.
TEST_F(ConsultaFixture, EmailSendsTheClosingReportsOfTheSelectedRegisters) {
    TServidorSmtpTeste smtp;
    Grava("update configuracao set smtphost = '127.0.0.1', smtpporta = '" + std::to_string(smtp.Porta()) +
          "', smtpemail = 'caixa@boamesa.com.br', smtpseguro = 'N', smtptls = 'N'");
    // A cashier printer that cuts: its tags are in the report's file, never in the mail.
    Grava("insert into impressoras (codigo, nome, colunas, linhas, caixa, guilhotina) "
          "values (1, 'CAIXA', 48, 3, 'S', 'S')");
    Abre();
    form_->gridCaixas->clearSelection();
    form_->btnEmailClick();
    EXPECT_TRUE(Mostrou(DialogKind::Warning, "Selecione na lista os caixas que serão enviados!"));

    form_->gridCaixas->selectAll();
    dialogos_->QueueInput("contador@escritorio.com.br");
    form_->btnEmailClick();
    ASSERT_TRUE(Mostrou(DialogKind::Message, "Email enviado com sucesso!")) << dialogos_->Shown().back().text;
    EXPECT_EQ(dialogos_->Shown()[dialogos_->Shown().size() - 2].text, "Email de destino");
    const auto mensagens = smtp.Mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].para, std::vector<std::string>{"contador@escritorio.com.br"});
    const std::string& dados = mensagens[0].dados;
    EXPECT_NE(dados.find("Subject: Fechamento dos caixas 000007, 000008"), std::string::npos) << dados;
    const std::string lido = LidoPeloLeitor(dados, pasta_);
    EXPECT_TRUE(lido.starts_with("PARTE text/plain utf-8 None\n")) << lido;
    EXPECT_EQ(lido.find("PARTE", 1), std::string::npos) << "one text, no attachment\n" << lido;
    for (const char* parte : {"Seguem os relatórios de fechamento (000007, 000008).", "Fechamento do Caixa [ 000007 ]",
                              "Fechamento do Caixa [ 000008 ]", "003-João", "PICANHA",
                              "PDV Vantora - Automação para Bares e Restaurantes", "Bar do Zé Ltda"})
        EXPECT_NE(lido.find(parte), std::string::npos) << parte << "\n" << lido;
    for (const char* tag : {"<c>", "<i>", "</i>", "</c>", "corte_parcial", "ignorar_tags"})
        EXPECT_EQ(lido.find(tag), std::string::npos) << tag << "\n" << lido;

    // Cancelled address: nothing sent; no account: said before asking.
    dialogos_->QueueInput(std::nullopt);
    form_->btnEmailClick();
    EXPECT_EQ(smtp.Mensagens().size(), 1u);
    Grava("update configuracao set smtphost = null");
    form_->btnEmailClick();
    EXPECT_TRUE(Mostrou(DialogKind::Warning, "Informe o servidor SMTP nas configurações (página \"Funções Fiscais\", "
                                             "grupo \"Configuração para envio de NFCe por Email\") antes de enviar."));
    // A server that is not there: what to check, in Portuguese.
    Grava("update configuracao set smtphost = '127.0.0.1', smtpporta = '" + std::to_string(PortaLivre()) + "'");
    dialogos_->QueueInput("contador@escritorio.com.br");
    form_->btnEmailClick();
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Não foi possível conectar ao servidor de e-mail: verifique a conexão com "
                                           "a internet, o servidor e a porta SMTP nas configurações."))
        << dialogos_->Shown().back().text;
}

TEST_F(ConsultaFixture, ClientSummaryShowsTheClientsOrdersOrSaysThereAreNone) {
    Abre();
    form_->edtCliente->setText("15");
    form_->btnProcurarClick();
    ASSERT_EQ(visualizados_.size(), 1u);
    EXPECT_FALSE(rel_->qResCli.Active());
    std::string texto = TextoPdf(Exporta(visualizados_[0], "Documento PDF", "cliente"));
    EXPECT_NE(texto.find("Cliente/Ficha: 15"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Pedido: 501"), std::string::npos) << texto;

    form_->edtCliente->setText("99");
    form_->btnProcurarClick();
    EXPECT_EQ(visualizados_.size(), 1u);
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Nenhum dado encontrado para o cliente/ficha informado!"));
    EXPECT_FALSE(rel_->qResCli.Active());
}

TEST_F(ConsultaFixture, StockReportOfTheTickedGroups) {
    Abre();
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Estoque);
    ASSERT_EQ(form_->lstGrupos->count(), 3);
    EXPECT_EQ(form_->lstGrupos->item(2)->text(), "Pão d'Água") << "binary order, as stored";

    form_->btnImprimirEstoqueClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Selecione os grupos para impressão!"));
    EXPECT_TRUE(visualizados_.empty());

    form_->ckMarcarTodos->setChecked(true);
    form_->ckMarcarTodosClick();
    form_->lstGrupos->item(1)->setCheckState(Qt::Unchecked);  // Pratos
    form_->rgTipo->button(1)->setChecked(true);
    form_->btnImprimirEstoqueClick();
    ASSERT_EQ(visualizados_.size(), 1u);
    std::string texto = TextoPdf(Exporta(visualizados_[0], "Documento PDF", "estoque"));
    EXPECT_NE(texto.find("INVENTÁRIO DE ESTOQUE - FECHAMENTO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Cerveja Long Neck"), std::string::npos);
    EXPECT_NE(texto.find("Pão francês"), std::string::npos);
    EXPECT_EQ(texto.find("Picanha"), std::string::npos);

    form_->rgModo->button(1)->setChecked(true);
    form_->rgTipo->button(0)->setChecked(true);
    form_->btnImprimirEstoqueClick();
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Solicitação enviada para a impressora!"));
    EXPECT_EQ(Linhas("select tipo, pedido, filtro from prefechamento"), (Lista{"6|7|'Bebidas', 'Pão d''Água'"}));
}

TEST_F(ConsultaFixture, SuppliesOnlyForAnOpenRegister) {
    Abre();
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
    ASSERT_EQ(Celulas(*form_->gridSangria).size(), 1u);
    EXPECT_EQ(form_->gridSangria->Modelo().Texto(0, 3), "Saída");
    form_->btnNovoClick();
    form_->btnExcluirSangriaClick();
    EXPECT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Caixa já fechado!"));
    EXPECT_FALSE(form_->Editando());
    EXPECT_EQ(Consulta("select count(*) from sangria"), "2");

    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Consulta);
    VaiParaCaixa(8);
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
    EXPECT_EQ(form_->edtDescricao->text(), "TROCO");
    EXPECT_EQ(form_->cbForma->count(), 2);

    form_->btnNovoClick();
    EXPECT_EQ(form_->btnNovo->text(), "Gravar");
    EXPECT_EQ(form_->btnExcluir->text(), "Cancelar");
    form_->rgTipoSangria->button(0)->setChecked(true);
    form_->edtDescricao->setText("moedas");
    form_->cbForma->setCurrentIndex(form_->cbForma->findText("CARTAO"));
    form_->edtValor->setText("abc");
    form_->btnNovoClick();  // refused: still editing, nothing stored
    EXPECT_TRUE(form_->Editando());
    EXPECT_EQ(Consulta("select count(*) from sangria"), "2");
    form_->edtValor->setText("12,50");
    form_->btnNovoClick();
    EXPECT_FALSE(form_->Editando());
    EXPECT_EQ(form_->btnNovo->text(), "Novo");
    EXPECT_EQ(Linhas("select caixa, tipo, descricao, forma, valor, usuario from sangria where codigo = 3"),
              (Lista{"8|E|MOEDAS|2|12.50|"}));
    EXPECT_EQ(Celulas(*form_->gridSangria).size(), 2u);

    form_->btnNovoClick();
    form_->btnExcluirSangriaClick();  // "Cancelar"
    EXPECT_FALSE(form_->Editando());
    EXPECT_EQ(Consulta("select count(*) from sangria"), "3");

    dialogos_->QueueAnswer(DialogResult::No);
    form_->btnExcluirSangriaClick();
    EXPECT_EQ(Consulta("select count(*) from sangria"), "3");
    dialogos_->QueueAnswer(DialogResult::Yes);
    form_->btnExcluirSangriaClick();
    EXPECT_EQ(Consulta("select count(*) from sangria"), "2");
    EXPECT_EQ(dialogos_->Shown().back().title, "Caixa");

    form_->btnImprimirSangriaClick();
    EXPECT_TRUE(Mostrou(DialogKind::Information, "Impressão solicitada!"));
    EXPECT_EQ(Linhas("select garcon, tipo, pedido from prefechamento"), (Lista{"0|8|8"}));
}

// The server terminal closes the register while a supply is being saved
// here: the save waits for the closing and is refused as into a closed
// register; nothing is stored.
TEST_F(ConsultaFixture, ASupplySavedWhileTheRegisterClosesWaitsAndIsRefused) {
    Abre();
    VaiParaCaixa(8);
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
    form_->btnNovoClick();
    form_->edtDescricao->setText("moedas");
    form_->edtValor->setText("12,50");
    EXPECT_TRUE(ServidorFechaCaixa8Durante("insert into \"SANGRIA\"", [this] { form_->btnNovoClick(); }));
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Caixa já fechado!")) << dialogos_->Shown().back().text;
    EXPECT_EQ(Consulta("select count(*) from sangria"), "2");
}

// A supply deleted on another terminal after the list was read, before the
// click or while the click waits for its row: the deletion here is refused
// with the reason and the list shows what is left.
TEST_F(ConsultaFixture, ASupplyDeletedElsewhereSinceTheListWasReadIsTold) {
    Abre();
    VaiParaCaixa(8);
    for (bool duranteOClique : {false, true}) {
        SCOPED_TRACE(duranteOClique ? "esperando a exclusão" : "antes do clique");
        GravaTodos({"update or insert into sangria (codigo, caixa, data, hora, forma, descricao, tipo, valor, usuario) "
                    "values (1, 8, current_date - 1, '18:10:00', 1, 'TROCO', 'E', 30, 1) matching (codigo)"});
        form_->PageControl1->setCurrentIndex(Tfrel_caixa::Consulta);
        form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
        ASSERT_EQ(form_->edtDescricao->text(), "TROCO");
        dialogos_->ClearShown();
        if (duranteOClique) {
            dialogos_->QueueAnswer(DialogResult::Yes);
            EXPECT_TRUE(OutroTerminalDurante({"delete from sangria where codigo = 1"},
                                             "select codigo from sangria where codigo",
                                             [this] { form_->btnExcluirSangriaClick(); }));
        } else {
            Grava("delete from sangria where codigo = 1");
            form_->btnExcluirSangriaClick();
        }
        // Asked only while the supply was still there.
        ASSERT_EQ(dialogos_->Shown().size(), duranteOClique ? 2u : 1u);
        EXPECT_EQ(dialogos_->Shown().back().kind, DialogKind::Error);
        EXPECT_EQ(dialogos_->Shown().back().text,
                  "A entrada nº 1 de R$ 30,00 já foi excluída em outro terminal: nada foi excluído. A lista foi "
                  "atualizada.");
        EXPECT_TRUE(Celulas(*form_->gridSangria).empty());
        EXPECT_EQ(Consulta("select count(*) from sangria"), "1");
    }
}

// Another terminal holds the supply past the lock wait (its deletion under
// way): the deletion here says so and deletes nothing.
TEST_F(ConsultaFixture, ASupplyHeldByAnotherTerminalIsToldInUse) {
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 1;
    Abre();
    VaiParaCaixa(8);
    form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
    ASSERT_EQ(form_->edtDescricao->text(), "TROCO");
    auto outro = db_->Connect();
    TDbTransaction exclusao(*outro);
    TDbQuery exclui(*outro, &exclusao);
    exclui.SetSQL("delete from sangria where codigo = 1");
    exclui.ExecSQL();
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::Yes);
    form_->btnExcluirSangriaClick();
    exclusao.Rollback();
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_EQ(dialogos_->Shown().back().text,
              "O registro da entrada nº 1 de R$ 30,00 está preso por uma gravação em andamento no computador do "
              "servidor: nada foi excluído. Espere essa gravação terminar e tente de novo; se aquele terminal foi "
              "desligado ou perdeu a rede, o servidor desfaz a gravação dele em cerca de 2 minutos.");
    EXPECT_EQ(Consulta("select count(*) from sangria"), "2");
    EXPECT_EQ(Celulas(*form_->gridSangria).size(), 1u);
}

// What another terminal's save in progress holds (its commit not yet come,
// or never to come: a terminal switched off in the middle of it keeps its
// locks until the server drops its connection), met by each action of the
// consultation that takes it: the action says what it did not do, whose save
// holds the record (on this machine: the server's own computer) and what to
// do, in Portuguese only, and changes nothing.
TEST_F(ConsultaFixture, ARecordHeldByAnotherTerminalsSaveIsToldWithItsHolderInEveryAction) {
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 1;
    Abre();
    const std::string espera =
        "Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o "
        "servidor desfaz a gravação dele em cerca de 2 minutos.";
    const std::string presoNoServidor = " está preso por uma gravação em andamento no computador do servidor: ";
    const struct {
        const char* acao;
        const char* segura;  // the other terminal's save, left uncommitted
        std::function<void()> executa;
        std::string mensagem;
    } casos[] = {
        {"exclusão da entrada do caixa", "delete from sangria where codigo = 1",
         [&] {
             VaiParaCaixa(8);
             form_->PageControl1->setCurrentIndex(Tfrel_caixa::Sangria);
             dialogos_->QueueAnswer(DialogResult::Yes);
             form_->btnExcluirSangriaClick();
         },
         "O registro da entrada nº 1 de R$ 30,00" + presoNoServidor + "nada foi excluído. " + espera},
        {"comprovante", "select codigo from pedido where codigo = 501 with lock",
         [&] {
             VaiParaCaixa(7);
             VaiParaPedido(501);
             form_->btnComprovanteClick();
         },
         "O registro da venda nº 501" + presoNoServidor + "nenhum comprovante foi impresso. " + espera},
        {"exclusão da venda", "update pedido set pessoas = 3 where codigo = 501",
         [&] {
             // Only a sale of the open register can be deleted.
             Caixa7Aberto();
             form_->btnFiltrarClick();
             VaiParaCaixa(7);
             VaiParaPedido(501);
             RespondeSenha("4321");
             form_->btnExcluirVendaClick();
         },
         "O registro da venda nº 501" + presoNoServidor + "nada foi excluído. " + espera},
    };
    const std::regex ingles(R"(deadlock|conflict|lock|transaction|concurrent|Firebird)", std::regex::icase);
    const std::string contagem = "select (select count(*) from pedido) || '|' || (select count(*) from "
                                 "prefechamento) || '|' || (select count(*) from sangria) from rdb$database";
    const std::string antes = Consulta(contagem);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.acao);
        auto outro = db_->Connect();
        TDbTransaction gravacao(*outro);
        TDbQuery segura(*outro, &gravacao);
        segura.SetSQL(c.segura);
        if (std::string(c.segura).starts_with("select"))
            segura.Open();
        else
            segura.ExecSQL();
        dialogos_->ClearShown();
        c.executa();
        gravacao.Rollback();
        ASSERT_FALSE(dialogos_->Shown().empty());
        const DialogRecord& dito = dialogos_->Shown().back();
        EXPECT_EQ(dito.kind, DialogKind::Error);
        EXPECT_EQ(dito.text, c.mensagem);
        EXPECT_FALSE(std::regex_search(dito.text, ingles)) << dito.text;
        EXPECT_EQ(Consulta(contagem), antes);
    }
}

TEST_F(ConsultaFixture, TheManagementMenuOpensTheRealForm) {
    auto principal = std::make_unique<TfPrincipal>();
    principal->statusServer->stop();
    RegistraVisoesEFormularios(*principal);
    std::string titulo;
    WhenModalShown<QWidget>([&](QWidget* w) {
        titulo = w->windowTitle().toStdString();
        w->close();
    });
    AbreFormulario("Tfrel_caixa", "Caixas", nullptr);
    EXPECT_EQ(titulo, "Caixas");
    EXPECT_TRUE(dialogos_->Shown().empty());
    // The registry is the program's: the other tests find it as they left it.
    RegistraFormulario("Tfrel_caixa", nullptr);
    RegistraVisao("TfVendaRapida", nullptr);
    RegistraVisao("TfMapaPedidos", nullptr);
}

} // namespace
