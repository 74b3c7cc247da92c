// The NFC-e management screen against the fake tax authority: list, colours,
// print queue, send again, cancel (with a lost answer too, and across
// midnight), consult of a draft left without an answer, the numbers never
// authorised until they are disabled, and the e-mail of one document.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>

#include <sys/inotify.h>

#include <filesystem>

#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/nfce/uListaNFCe.h"
#include "backoffice/nfce/uPesqNFCe.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "pos/comum/uGradeDados.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uDonoNFCe.h"
#include "tests/backoffice/config/JanelaResposta.h"
#include "tests/backoffice/nfce/GestaoNFCeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/TimeZoneGuard.h"
#include "tests/support/ServidorSmtpTeste.h"
#include "tests/support/VigiaPasta.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

namespace fs = std::filesystem;

// Thirty minutes of elapsed time between two instants, across midnight too.
TEST(PrazoCancelamentoNFCe, ThirtyMinutesOfElapsedTime) {
    const struct {
        TDateTime emissao, agora;
        bool pode;
    } casos[] = {
        {EncodeDateTime(2026, 12, 13, 10, 0, 0), EncodeDateTime(2026, 12, 13, 10, 0, 0), true},
        {EncodeDateTime(2026, 12, 13, 10, 0, 0), EncodeDateTime(2026, 12, 13, 10, 30, 0), true},
        {EncodeDateTime(2026, 12, 13, 10, 0, 0), EncodeDateTime(2026, 12, 13, 10, 30, 1), false},
        {EncodeDateTime(2026, 12, 13, 10, 0, 0), EncodeDateTime(2026, 12, 13, 10, 31, 0), false},
        {EncodeDateTime(2026, 12, 12, 23, 50, 0), EncodeDateTime(2026, 12, 13, 0, 5, 0), true},
        {EncodeDateTime(2026, 12, 12, 23, 50, 0), EncodeDateTime(2026, 12, 13, 0, 20, 1), false},
        {EncodeDateTime(2026, 12, 31, 23, 45, 0), EncodeDateTime(2027, 1, 1, 0, 10, 0), true},
        {EncodeDateTime(2026, 12, 13, 10, 0, 0), EncodeDateTime(2026, 12, 14, 10, 0, 0), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TfPesqNFCe::DentroDoPrazoDeCancelamento(c.emissao, c.agora), c.pode)
            << FormatBR::DataHora(c.emissao) << " " << FormatBR::DataHora(c.agora);
}

TEST(CorDaNFCe, ByStatus) {
    EXPECT_EQ(CorDaNFCe("R"), QColor(Qt::white));
    EXPECT_EQ(CorDaNFCe("A"), QColor(173, 241, 216));
    EXPECT_EQ(CorDaNFCe("N"), QColor(253, 172, 186));
    for (const char* s : {"O", "C", "X", ""}) EXPECT_EQ(CorDaNFCe(s), QColor(255, 255, 0)) << s;
}

class PesqNFCeTest : public GestaoNFCeFixture {
protected:
    void SetUp() override {
        GestaoNFCeFixture::SetUp();
        tela_ = std::make_unique<TfPesqNFCe>(*dm_, nullptr);
    }
    void TearDown() override {
        tela_.reset();
        GestaoNFCeFixture::TearDown();
    }
    // The screen shown on today, on the row of `codigo`.
    void Mostra(int codigo) {
        tela_->FormShow();
        ASSERT_TRUE(dm_->qconsNFCe.Locate("CODIGO", TDbValue(codigo)));
        tela_->gridNFCe->SelecionaLinha(tela_->gridNFCe->Modelo().Linha(dm_->qconsNFCe.RecNo() - 1));
        ASSERT_EQ(dm_->qconsNFCe.FieldByName("CODIGO").AsInteger(), codigo);
        dialogos_->ClearShown();
    }
    // Cancels the row under the cursor, confirmed with `motivo`.
    void Cancela(const std::string& motivo) {
        dialogos_->QueueAnswer(DialogResult::Yes);
        dialogos_->QueueInput(motivo);
        tela_->btnCancelarClick();
    }
    // The file of the cancellation kept next to the documents for `chave`
    // (empty when none).
    fs::path ArquivoEvento(const std::string& chave) const {
        for (const auto& e : fs::recursive_directory_iterator(instalacao_->Pasta()))
            if (e.path().filename() == chave + "-110111-procEventoNFe.xml") return e.path();
        return {};
    }
    // That cancellation ("" when none).
    std::string EventoGuardado(const std::string& chave) const { return LerArquivo(ArquivoEvento(chave)); }
    // A processed cancellation event, valid against the official schema.
    static void ConfereEventoDeCancelamento(const std::string& xml, const std::string& protocolo) {
        EXPECT_TRUE(xml.find("<procEventoNFe") != std::string::npos && xml.find("<retConsSitNFe") == std::string::npos)
            << xml;
        EXPECT_EQ(ErrosEsquemaXsd(xml, SchemasNFe + "/procEventoCancNFe_v1.00.xsd"), std::vector<std::string>{});
        EXPECT_NE(xml.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << xml;
    }
    std::unique_ptr<TfPesqNFCe> tela_;
};

TEST_F(PesqNFCeTest, ListsTheDayColouredAndSortsByAColumnTitle) {
    GravaTodos({
        "insert into nfce (codigo, numero, serie, lote, data, hora, status, nome, indpag, tiponota, tipoemissao, "
        "ambiente) values (901, 5, 1, 3, current_date, '09:05:00', 'R', 'BRUNA', 0, 1, 0, 2)",
        "insert into nfce (codigo, numero, serie, lote, data, hora, status, nome, indpag, tiponota, tipoemissao, "
        "ambiente) values (902, 6, 1, 4, current_date, '09:06:00', 'A', 'ANA', 1, 0, 9, 1)",
        "insert into nfce (codigo, numero, serie, data, hora, status, nome) "
        "values (903, 7, 1, current_date, '09:07:00', 'C', 'CARLA')",
        "insert into nfce (codigo, numero, serie, data, hora, status, nome) "
        "values (904, 8, 1, current_date - 1, '09:08:00', 'A', 'ONTEM')",
    });
    tela_->FormShow();
    EXPECT_EQ(tela_->pnlTotalReg->text().toStdString(), "Total de Registros Encontrados = 3");
    TModeloDados& m = tela_->gridNFCe->Modelo();
    auto cor = [&](int linha) { return m.data(m.index(linha, 0), Qt::BackgroundRole).value<QColor>(); };
    EXPECT_EQ(cor(0), QColor(Qt::white));
    EXPECT_EQ(cor(1), QColor(173, 241, 216));
    EXPECT_EQ(cor(2), QColor(255, 255, 0));
    EXPECT_TRUE(m.Texto(0, 3).ends_with("-09:05")) << m.Texto(0, 3);
    EXPECT_EQ(m.Texto(0, 3).size(), 16u);
    EXPECT_EQ(m.Texto(1, 4), "000000006-001");
    EXPECT_EQ(m.Texto(1, 0), "000000902");
    EXPECT_EQ(m.Texto(1, 9), "A PRAZO");
    EXPECT_EQ(m.Texto(1, 8), "OFF-LINE");
    EXPECT_EQ(m.Texto(1, 7), "PRODUÇÃO");

    const int nome = 10;
    for (const char* esperado : {"NOME", "NOME:D", "NOME"}) {
        tela_->gridNFCe->ClicaTitulo(nome);
        EXPECT_EQ(tela_->gridNFCe->Indice(), esperado);
    }
    EXPECT_EQ(m.Texto(0, nome), "ANA");

    tela_->dataini->setDate(QDate(2001, 1, 1));
    tela_->datafim->setDate(QDate(2001, 1, 31));
    tela_->btnlocalizarClick();
    EXPECT_EQ(tela_->pnlTotalReg->text().toStdString(), "Total de Registros Encontrados = 0");
}

TEST_F(PesqNFCeTest, PrintQueuesOneRequestPerClickOnlyForAuthorisedOrOffLine) {
    GravaTodos({"insert into nfce (codigo, data, hora, status, xml) values (1, current_date, current_time, 'A', "
                "'/pasta/d''agua.xml')",
                "insert into nfce (codigo, data, hora, status, xml) values (2, current_date, current_time, 'C', "
                "'/pasta/c.xml')",
                "insert into nfce (codigo, data, hora, status, adiada) values (3, current_date, current_time, 'O', "
                "'S')"});
    Mostra(1);
    tela_->btnPrintClick();
    tela_->btnPrintClick();
    EXPECT_EQ(Linhas("select xml from nfce_impressao order by codigo"),
              (std::vector<std::string>{"/pasta/d'agua.xml", "/pasta/d'agua.xml"}));
    // Queued, not printed: nothing says the print server is running.
    EXPECT_TRUE(Mostrou("NFCe colocada na fila de impressão: o servidor de impressão a imprime quando estiver em "
                        "execução."));
    Mostra(2);
    tela_->btnPrintClick();
    tela_->btnEnviarClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Observe o Status da NFCe!", "Observe o Status da NFCe!"}));
    // Kept to be sent later: no document to print yet.
    Mostra(3);
    tela_->btnPrintClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"Esta NFCe foi guardada para envio e ainda não tem documento: "
                                                    "envie-a com \"Enviar NFCe\" antes de imprimir."});
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "2");
}

TEST_F(PesqNFCeTest, CancelsAnAuthorisedNFCeStoringTheEventFirst) {
    const int codigo = Emite(40);
    ASSERT_EQ(Status(codigo), "A");
    Mostra(codigo);
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueInput("Cliente desistiu da compra");
    tela_->btnCancelarClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Confirma o cancelamento da NFCe?", "Motivo:",
                                                     "NFCe cancelada com sucesso!"}));
    EXPECT_EQ(Status(codigo), "C");
    const std::string protocolo = Consulta("select protocolo from nfce where codigo = " + std::to_string(codigo));
    EXPECT_EQ(protocolo.size(), 15u);
    EXPECT_NE(protocolo, autoridade_->ProtocoloDe(Consulta("select chave from nfce")));
    const auto eventos = autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_NE(eventos[0].Dados.find("<xJust>Cliente desistiu da compra</xJust>"), std::string::npos);
    // The registered event is on disk.
    bool achou = false;
    for (const auto& e : fs::recursive_directory_iterator(instalacao_->Pasta()))
        if (e.path().string().ends_with("procEventoNFe.xml") &&
            LerArquivo(e.path()).find(protocolo) != std::string::npos)
            achou = true;
    EXPECT_TRUE(achou);

    // Cancelled: yellow, and neither printed nor sent again; consulted, the
    // authority says so.
    Mostra(codigo);
    EXPECT_EQ(CorDaNFCe(dm_->qconsNFCe.FieldByName("STATUS").AsString()), QColor(255, 255, 0));
    tela_->btnPrintClick();
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Observe o Status da NFCe!",
                                                     "Motivo: Cancelamento de NF-e homologado"}));
}

TEST_F(PesqNFCeTest, CancelRulesComeInTheirOrder) {
    const int codigo = Emite(41);
    Mostra(codigo);
    // Past the 30 minutes: refused before any question.
    tela_->Agora = [] { return Now() + 31.0 / 1440; };
    tela_->btnCancelarClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"A NFCe só poderá ser cancelada até 30 minutos após a emissão!"});
    // An off-line row within the time: the question first, then the status.
    tela_->Agora = [] { return Now(); };
    Grava("update nfce set status = 'O' where codigo = " + std::to_string(codigo));
    Mostra(codigo);
    dialogos_->QueueAnswer(DialogResult::Yes);
    tela_->btnCancelarClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Confirma o cancelamento da NFCe?", "Observe o Status da NFCe!"}));
    // Answered No, or the reason cancelled: nothing is sent.
    Grava("update nfce set status = 'A' where codigo = " + std::to_string(codigo));
    Mostra(codigo);
    dialogos_->QueueAnswer(DialogResult::No);
    tela_->btnCancelarClick();
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueInput(std::nullopt);
    tela_->btnCancelarClick();
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());
    EXPECT_EQ(Status(codigo), "A");
}

// The time limit goes by the instant of the emission, whatever the zone of
// the terminal that issued the NFC-e and of the one that cancels it.
TEST_F(PesqNFCeTest, TheCancellationLimitIsTheSameWhateverTheZoneOfEitherTerminal) {
    const struct {
        const char* emite;
        const char* cancela;
        int minutos;  // after the emission
        bool pode;
    } casos[] = {
        {"America/Sao_Paulo", "UTC", 10, true},
        {"America/Sao_Paulo", "America/Noronha", 29, true},
        {"UTC", "America/Sao_Paulo", 40, false},
        {"America/Noronha", "America/Sao_Paulo", 31, false},
        {"America/Sao_Paulo", "America/Sao_Paulo", 31, false},
    };
    int pedido = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("emitida em ") + c.emite + ", cancelada em " + c.cancela + " " +
                     std::to_string(c.minutos) + " minutos depois");
        int codigo = 0;
        {
            TimeZoneGuard zona(c.emite);
            codigo = Emite(pedido++);
        }
        TimeZoneGuard zona(c.cancela);
        tela_->Agora = [m = c.minutos] { return Now() + m / 1440.0; };
        tela_->FormShow();
        tela_->dataini->setDate(tela_->dataini->date().addDays(-1));
        tela_->datafim->setDate(tela_->datafim->date().addDays(1));
        tela_->btnlocalizarClick();
        ASSERT_TRUE(dm_->qconsNFCe.Locate("CODIGO", TDbValue(codigo)));
        tela_->gridNFCe->SelecionaLinha(tela_->gridNFCe->Modelo().Linha(dm_->qconsNFCe.RecNo() - 1));
        dialogos_->ClearShown();
        dialogos_->QueueAnswer(DialogResult::No);
        tela_->btnCancelarClick();
        EXPECT_EQ(Mostrados(), std::vector<std::string>{c.pode ? "Confirma o cancelamento da NFCe?"
                                                               : "A NFCe só poderá ser cancelada até 30 minutos "
                                                                 "após a emissão!"});
    }
    tela_->Agora = [] { return Now(); };
}

// A row of an older version, without its emission instant, goes by the wall
// time it keeps, read on this terminal's clock.
TEST_F(PesqNFCeTest, AnNFCeIssuedBeforeMidnightIsCancelledAfterIt) {
    const int codigo = Emite(43);
    Grava("update nfce set data = current_date - 1, hora = '23:50:00', emitida_utc = null where codigo = " +
          std::to_string(codigo));
    tela_->Agora = [] { return Date() + 5.0 / 1440; };
    tela_->FormShow();
    tela_->dataini->setDate(tela_->dataini->date().addDays(-1));
    tela_->btnlocalizarClick();
    ASSERT_TRUE(dm_->qconsNFCe.Locate("CODIGO", TDbValue(codigo)));
    dialogos_->ClearShown();
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueInput("Erro nos valores informados");
    tela_->btnCancelarClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Confirma o cancelamento da NFCe?", "Motivo:",
                                                     "NFCe cancelada com sucesso!"}));
    EXPECT_EQ(Status(codigo), "C");
}

// A rejected NFC-e uses its number up: the screen names it until the
// settings' disablement of its range is accepted by the authority.
TEST_F(PesqNFCeTest, NumbersNeverAuthorisedAreNamedUntilDisabled) {
    Grava("delete from nfce_nao_autorizadas");
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                           {TModo::Rejeitar, 539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"});
    Emite(44);
    const int codigo = Emite(45);
    ASSERT_EQ(Status(codigo), "A");
    const std::string perdido = Consulta("select numero from nfce_nao_autorizadas");
    const std::string serie = Consulta("select serie from nfce_nao_autorizadas");
    ASSERT_EQ(std::stoi(perdido) + 1,
              std::stoi(Consulta("select numero from nfce where codigo = " + std::to_string(codigo))));
    Mostra(codigo);
    EXPECT_FALSE(tela_->lblNaoAutorizadas->isHidden());
    const std::string aviso = tela_->lblNaoAutorizadas->text().toStdString();
    EXPECT_NE(aviso.find("Inutilizar Numeração"), std::string::npos) << aviso;
    EXPECT_TRUE(aviso.ends_with("série " + serie + " (homologação): " + perdido)) << aviso;

    {
        TfcadConfiguracao config(*dm_, nullptr);
        config.FormShow();
        for (const std::string& entrada :
             {std::to_string(QDate::currentDate().year() % 100), std::string("65"), serie, perdido,
              perdido, std::string("Numero pulado por NFC-e rejeitada")})
            dialogos_->QueueInput(entrada);
        const std::string resposta = TextoDaResposta([&] { config.btnInutilizarClick(); });
        EXPECT_NE(resposta.find("cStat: 102"), std::string::npos) << resposta;
        config.FormClose();
    }
    tela_->btnlocalizarClick();
    EXPECT_TRUE(tela_->lblNaoAutorizadas->isHidden());
    EXPECT_EQ(Consulta("select count(*) from nfce_nao_autorizadas"), "0");
}

TEST_F(PesqNFCeTest, ACancellationWhoseAnswerIsLostIsResolvedByQuery) {
    const int codigo = Emite(42);
    Mostra(codigo);
    autoridade_->Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {TModo::Cortar});
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueInput("Erro nos valores informados");
    tela_->btnCancelarClick();
    EXPECT_EQ(Status(codigo), "C") << ::testing::PrintToString(Mostrados());
    EXPECT_TRUE(Mostrou("NFCe cancelada com sucesso!"));
    const std::string protocolo = Consulta("select protocolo from nfce where codigo = " + std::to_string(codigo));
    EXPECT_EQ(protocolo.size(), 15u);
    // What is kept under the event's name is the event the query returned.
    ConfereEventoDeCancelamento(EventoGuardado(Consulta("select chave from nfce")), protocolo);
}

// The terminal died after the authority registered the cancellation and
// before its row changed: the cashier's retry meets "Duplicidade de Evento",
// which the protocol query resolves.
TEST_F(PesqNFCeTest, ARetryOfACancellationTheAuthorityAlreadyRegisteredCompletesIt) {
    const int codigo = Emite(48);
    const std::string autorizacao = Consulta("select protocolo from nfce");
    Mostra(codigo);
    Cancela("Cliente desistiu da compra");
    ASSERT_EQ(Status(codigo), "C");
    const std::string cancelamento = Consulta("select protocolo from nfce");
    for (const auto& e : fs::recursive_directory_iterator(instalacao_->Pasta() / "evento"))
        if (e.is_regular_file()) fs::remove(e.path());
    Grava("update nfce set status = 'A', protocolo = '" + autorizacao + "'");

    // The query that would complete it fails: the cashier is told it is
    // registered and how to finish, the row stays as it was.
    Mostra(codigo);
    autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Falha500});
    Cancela("Cliente desistiu da compra");
    EXPECT_EQ(Mostrados().back(), "A SEFAZ já registrou o cancelamento desta NFCe, mas não foi possível confirmá-lo "
                                  "agora. Tente cancelar de novo ou use \"Consultar NFCe\" para concluir.")
        << ::testing::PrintToString(Mostrados());
    EXPECT_EQ(Status(codigo), "A");

    Mostra(codigo);
    Cancela("Cliente desistiu da compra");
    EXPECT_EQ(Mostrados().back(), "NFCe cancelada com sucesso!") << ::testing::PrintToString(Mostrados());
    EXPECT_EQ(Linhas("select status, protocolo from nfce"), std::vector<std::string>{"C|" + cancelamento});
    ConfereEventoDeCancelamento(EventoGuardado(Consulta("select chave from nfce")), cancelamento);
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).size(), 3u);
}

// Another terminal cancelled the NFC-e while this screen's list still shows
// it authorised: the row is read again before it is acted on. Cancelling
// says to observe the status and sends nothing; consulting leaves the event
// kept for it as it is, and writes it again only where it is empty (a write
// cut short earlier), whole, by a rename over the name.
TEST_F(PesqNFCeTest, ARowCancelledElsewhereIsReadAgainBeforeItIsActedOn) {
    const int codigo = Emite(49);
    const std::string onde = " where codigo = " + std::to_string(codigo);
    Mostra(codigo);
    Cancela("Cliente desistiu da compra");
    ASSERT_EQ(Status(codigo), "C");
    const std::string cancelamento = Consulta("select protocolo from nfce" + onde);
    const std::string chave = Consulta("select chave from nfce" + onde);
    const fs::path evento = ArquivoEvento(chave);
    ASSERT_FALSE(evento.empty());
    const std::string guardado = LerArquivo(evento);
    // The list read while the row was still authorised.
    const auto listaDesatualizada = [&] {
        Grava("update nfce set status = 'A'" + onde);
        Mostra(codigo);
        Grava("update nfce set status = 'C'" + onde);
    };
    const TVigiaPasta vigia(evento.parent_path(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
    const auto escritas = [&] {
        std::vector<std::string> r;
        for (const auto& e : vigia.Eventos())
            if (e.Nome == evento.filename()) r.push_back(e.Mascara & IN_MOVED_TO ? "renomeado" : "escrito");
        return r;
    };

    listaDesatualizada();
    dialogos_->QueueAnswer(DialogResult::Yes);
    tela_->btnCancelarClick();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Confirma o cancelamento da NFCe?", "Observe o Status da NFCe!"}));
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).size(), 1u);
    EXPECT_EQ(dm_->qconsNFCe.FieldByName("STATUS").AsString(), "C");

    listaDesatualizada();
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"Motivo: Cancelamento de NF-e homologado"});
    EXPECT_EQ(escritas(), std::vector<std::string>{});
    EXPECT_EQ(LerArquivo(evento), guardado);

    fs::resize_file(evento, 0);
    escritas();  // the cut made here
    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(escritas(), std::vector<std::string>{"renomeado"});
    ConfereEventoDeCancelamento(LerArquivo(evento), cancelamento);
    EXPECT_EQ(Linhas("select status, protocolo from nfce" + onde), std::vector<std::string>{"C|" + cancelamento});
}

TEST_F(PesqNFCeTest, ACancellationRefusedLeavesTheRowAuthorised) {
    const int codigo = Emite(43);
    Mostra(codigo);
    autoridade_->Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {TModo::Rejeitar, 501, "Rejeição: Prazo de "
                                                                                          "cancelamento superior"});
    dialogos_->QueueAnswer(DialogResult::Yes);
    dialogos_->QueueInput("Erro nos valores informados");
    tela_->btnCancelarClick();
    EXPECT_EQ(Status(codigo), "A");
    ASSERT_FALSE(Mostrados().empty());
    EXPECT_TRUE(Mostrados().back().starts_with("Erro no cancelamento:")) << Mostrados().back();
}

TEST_F(PesqNFCeTest, ConsultResolvesADraftWhoseAnswerWasLostAndWritesItsPdf) {
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Cortar});
    const int codigo = Emite(44);
    ASSERT_EQ(Status(codigo), "R");
    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"NFCe Autorizada!"});
    EXPECT_EQ(Status(codigo), "A");
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_EQ(Consulta("select protocolo from nfce"), autoridade_->ProtocoloDe(chave));
    const std::string pdf = Consulta("select pdf from nfce");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
    EXPECT_NE(SaidaComando("pdfinfo " + Aspas(pdf)).find("Pages:"), std::string::npos);
    EXPECT_NE(QRCodesPdf(pdf).find(chave), std::string::npos);
    EXPECT_NE(TextoPdf(pdf).find(autoridade_->ProtocoloDe(chave)), std::string::npos);

    // An authorised row consulted again changes nothing.
    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"NFCe Autorizada!"});
    EXPECT_EQ(Status(codigo), "A");
}

TEST_F(PesqNFCeTest, SendAgainAuthorisesAnOffLineDocumentAndQueuesItsReceipt) {
    // A document signed and kept whose sending never reached the authority.
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    const int codigo = Emite(45);
    ASSERT_EQ(Status(codigo), "R");
    Grava("update nfce set status = 'O' where codigo = " + std::to_string(codigo));
    Grava("delete from nfce_impressao");
    Mostra(codigo);
    // The authority's answer in the fiscal answer window, nothing else shown.
    const std::string resposta = TextoDaResposta([&] { tela_->btnEnviarClick(); });
    EXPECT_EQ(Status(codigo), "A") << ::testing::PrintToString(Mostrados());
    EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
    EXPECT_TRUE(dialogos_->Shown().empty()) << ::testing::PrintToString(Mostrados());
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_EQ(Consulta("select protocolo from nfce"), autoridade_->ProtocoloDe(chave));
    EXPECT_EQ(Linhas("select xml from nfce_impressao"), std::vector<std::string>{Consulta("select xml from nfce")});
}

// Sent again while the authority registers the first send late (right after
// the send's query said its key was unknown): the document built anew meets
// the number authorised under the old key, and the cashier reads that
// authorisation in the answer window, nothing else; the row keeps the old
// key with the document that went out under it and its receipt, and
// "Consulta NFCe" says it is authorised.
TEST_F(PesqNFCeTest, SendAgainShowsTheAuthorisationOfAFirstSendRegisteredLate) {
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                           TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    const int codigo = Emite(48);
    ASSERT_EQ(Status(codigo), "R");
    const std::string chave = Consulta("select chave from nfce");
    const std::string xml = Consulta("select xml from nfce");
    Grava("update nfce set status = 'O' where codigo = " + std::to_string(codigo));
    Grava("delete from nfce_impressao");
    Mostra(codigo);
    const std::string resposta = TextoDaResposta([&] { tela_->btnEnviarClick(); });
    EXPECT_TRUE(dialogos_->Shown().empty()) << ::testing::PrintToString(Mostrados());
    EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
    EXPECT_NE(resposta.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << resposta;
    EXPECT_EQ(Linhas("select status, chave, protocolo, xml from nfce"),
              std::vector<std::string>{"A|" + chave + "|" + autoridade_->ProtocoloDe(chave) + "|" + xml});
    EXPECT_EQ(Linhas("select xml from nfce_impressao"), std::vector<std::string>{xml});
    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"NFCe Autorizada!"});
}

// Sent again and never processed (a SOAP Fault): the row waits 'R', young
// again, so the counter's resolution leaves it to the live send; the
// consultation that learns the authority never got it puts it back 'O' with
// its number and rows, as a refusal would.
TEST_F(PesqNFCeTest, ASendAgainThatNeverArrivedGoesBackOffLineKeepingItsNumber) {
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    const int codigo = Emite(49);
    const std::string numero = Consulta("select numero from nfce");
    Grava("update nfce set status = 'O', criado = dateadd(-1 day to criado)");
    Mostra(codigo);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    tela_->btnEnviarClick();
    EXPECT_EQ(Status(codigo), "R");
    // The send asked the key sent before (unknown) and built the document anew.
    const size_t consultas = autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size();
    EXPECT_EQ(consultas, 1u);

    ConsultaNFCePendentes();
    EXPECT_EQ(Status(codigo), "R");
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size(), consultas);

    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"Motivo: Rejeição: NF-e não consta na base de dados da SEFAZ"});
    EXPECT_EQ(Linhas("select status, numero from nfce"), std::vector<std::string>{"O|" + numero});
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "2");
}

// "Consulta NFCe" of a draft whose counter send the authority kept (HTTP
// 500) and registers right after the query that said it did not know the
// key: the draft is kept while the authority may still register its
// document, and the manager is told so, never invited to issue the order
// again; the next query stores the authorisation with the row's own XML and
// one receipt. A draft never registered is deleted only once the authority
// could no longer register it (ten minutes after its send on the database
// server's clock, however late the authority's answers are dated), and only
// then is the manager told that the order may be issued again.
TEST_F(PesqNFCeTest, ConsultOfADraftRegisteredLateNeverInvitesASecondNFCe) {
    const TDateTime inicio(Date().Value() + 0.5);
    const auto depois = [&inicio](int minutos) { return TDateTime(inicio.Value() + minutos / 1440.0); };
    const auto aguarda = [this] {
        ASSERT_EQ(Mostrados().size(), 1u) << ::testing::PrintToString(Mostrados());
        EXPECT_TRUE(Mostrados()[0].starts_with("Motivo: Ainda não registrada pela SEFAZ, que pode registrá-la até "))
            << Mostrados()[0];
        EXPECT_NE(Mostrados()[0].find("não emita outra NFC-e para este pedido"), std::string::npos) << Mostrados()[0];
    };
    FixaRelogio(inicio);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                           TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    const int codigo = Emite(50);
    ASSERT_EQ(Status(codigo), "R");
    const std::string chave = Consulta("select chave from nfce");
    FixaRelogio(depois(4));
    Mostra(codigo);
    tela_->btnConsultaClick();
    ASSERT_FALSE(autoridade_->ProtocoloDe(chave).empty()) << "a autoridade não registrou o envio";
    EXPECT_EQ(Status(codigo), "R");
    aguarda();

    Mostra(codigo);
    tela_->btnConsultaClick();
    EXPECT_EQ(Status(codigo), "A");
    EXPECT_TRUE(Mostrou("NFCe Autorizada!")) << ::testing::PrintToString(Mostrados());
    ConfereAutorizacoes();

    FixaRelogio(depois(20));
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    const int outra = Emite(51);
    ASSERT_EQ(Status(outra), "R");
    FixaRelogio(depois(30));
    Mostra(outra);
    tela_->btnConsultaClick();
    EXPECT_EQ(Status(outra), "R");
    aguarda();
    Grava("update nfce set criado = dateadd(-11 minute to current_timestamp) where codigo = " + std::to_string(outra));
    FixaRelogio(depois(31));
    Mostra(outra);
    tela_->btnConsultaClick();
    EXPECT_EQ(Status(outra), "(nenhuma)");
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"A SEFAZ não recebeu esta NFC-e: o rascunho foi excluído e o "
                                                    "pedido pode ter a NFC-e emitida de novo."});
    ConfereAutorizacoes();
}

// "Consulta NFCe" of an off-line row that sent two documents (under an
// earlier key and under its current one) asks every key it sent, as
// "Enviar NFCe" does, whichever of them the authority registered late, and
// stores that authorisation exactly as "Enviar NFCe" would: the document
// that went out under that key, the receipt queued once, the row dated as
// that document. Consulted again, it is authorised and nothing more is
// queued.
TEST_F(PesqNFCeTest, ConsultOfAnOffLineRowAsksEveryKeyItSent) {
    using TProgramacao = TAutoridadeFiscalTeste::TProgramacao;
    const TDateTime inicio(Date().Value() + 0.5);
    const TDateTime reenvio(inicio.Value() + 2 / 1440.0);
    const struct {
        const char* caso;
        bool anterior;  // the earlier key is the one registered
    } casos[] = {{"chave anterior registrada", true}, {"chave atual registrada", false}};
    int pedido = 60;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++pedido;
        FixaRelogio(inicio);
        autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                               c.anterior ? TProgramacao::RegistroTardio(2) : TProgramacao(TModo::Falha500));
        const int codigo = Emite(pedido);
        const std::string daLinha = " from nfce where codigo = " + std::to_string(codigo);
        const std::string primeira = Consulta("select chave" + daLinha), primeiroXml = Consulta("select xml" + daLinha);
        Grava("update nfce set status = 'O', adiada = 'S' where codigo = " + std::to_string(codigo));
        // Sent again: the first key unknown (217), the document built anew.
        FixaRelogio(reenvio);
        std::string erro;
        ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
        autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                               c.anterior ? TProgramacao(TModo::Falha500) : TProgramacao::RegistroTardio(1));
        EXPECT_THROW(ReenviaNFCe(codigo), Exception);
        ASSERT_EQ(Status(codigo), "R");
        const std::string segunda = Consulta("select chave" + daLinha), segundoXml = Consulta("select xml" + daLinha);
        ASSERT_NE(segunda, primeira);
        // The resolution asks both keys, each unknown then, and the row goes
        // back 'O'; the authority registers the one it kept right after.
        Grava("update nfce set criado = dateadd(-6 minute to criado)" + daLinha.substr(daLinha.find(" where")));
        FixaRelogio(TDateTime(inicio.Value() + 3 / 1440.0));
        ConsultaNFCePendentes();
        ASSERT_EQ(Status(codigo), "O");
        const std::string registrada = c.anterior ? primeira : segunda;
        const std::string xml = c.anterior ? primeiroXml : segundoXml;
        const std::string protocolo = autoridade_->ProtocoloDe(registrada);
        ASSERT_FALSE(protocolo.empty());

        // While another terminal works on the row (sending it again), the
        // query leaves it alone and says so.
        {
            auto outro = db_->Connect();
            TDonoNFCe dono(*outro);
            ASSERT_TRUE(dono.Toma(codigo));
            const size_t consultas = autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size();
            Mostra(codigo);
            tela_->btnConsultaClick();
            EXPECT_EQ(Status(codigo), "O");
            EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size(), consultas);
            ASSERT_EQ(Mostrados().size(), 1u);
            EXPECT_NE(Mostrados()[0].find("A NFC-e está sendo enviada ou consultada por outro terminal."),
                      std::string::npos)
                << Mostrados()[0];
        }
        for (int vez = 0; vez < 2; ++vez) {
            Mostra(codigo);
            tela_->btnConsultaClick();
            EXPECT_EQ(Mostrados(), std::vector<std::string>{"NFCe Autorizada!"}) << vez;
            EXPECT_EQ(Linhas("select status, chave, protocolo, xml, data, hora" + daLinha),
                      std::vector<std::string>{"A|" + registrada + "|" + protocolo + "|" + xml + "|" +
                                               DataHoraDaLinha(c.anterior ? inicio : reenvio)});
            EXPECT_EQ(Consulta("select count(*) from nfce_impressao where xml = '" + xml + "'"), "1");
        }
        EXPECT_EQ(autoridade_->ProtocoloDe(c.anterior ? segunda : primeira), "");
    }
    ConfereAutorizacoes();
}

TEST_F(PesqNFCeTest, SendAgainRefusedLeavesTheRowOffLine) {
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    const int codigo = Emite(46);
    Grava("update nfce set status = 'O' where codigo = " + std::to_string(codigo));
    Mostra(codigo);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Rejeitar, 539, "Rejeição: Duplicidade de "
                                                                                      "NF-e com diferença na Chave"});
    tela_->btnEnviarClick();
    EXPECT_EQ(Status(codigo), "O");
    ASSERT_EQ(Mostrados().size(), 1u);
    EXPECT_NE(Mostrados()[0].find("Duplicidade de NF-e com diferença na Chave"), std::string::npos) << Mostrados()[0];
}

TEST_F(PesqNFCeTest, EmailsTheDocumentWithItsXmlAndPdf) {
    const int codigo = Emite(47);
    TServidorSmtpTeste smtp;
    smtp.ExigirLogin("nfce@boamesa.com.br", "s3nh@");
    Grava("update configuracao set smtphost = '127.0.0.1', smtpporta = '" + std::to_string(smtp.Porta()) +
          "', smtpuser = 'nfce@boamesa.com.br', smtpsenha = 's3nh@', smtpemail = '  nfce@boamesa.com.br ', "
          "smtpassunto = 'Sua NFC-e', smtpmensagem = 'Obrigado pela preferência!', smtpseguro = 'N', smtptls = 'N'");
    Mostra(codigo);
    dialogos_->QueueInput("cliente@exemplo.com.br");
    tela_->AdvGlowButton1Click();
    EXPECT_EQ(Mostrados(), (std::vector<std::string>{"Email de destino", "Email enviado com sucesso!"}));
    const auto msgs = smtp.Mensagens();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].de, "nfce@boamesa.com.br");
    EXPECT_EQ(msgs[0].para, std::vector<std::string>{"cliente@exemplo.com.br"});
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_NE(msgs[0].dados.find(chave + "-nfe.xml"), std::string::npos);
    EXPECT_NE(msgs[0].dados.find(".pdf"), std::string::npos);
    EXPECT_NE(msgs[0].dados.find("Subject: Sua NFC-e"), std::string::npos);

    // A port no socket has: refused by name before the address is asked, nothing sent.
    Grava("update configuracao set smtpporta = '9999999999'");
    Mostra(codigo);
    tela_->AdvGlowButton1Click();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{
                               "Porta SMTP das configurações inválida: \"9999999999\". Informe um número de 1 a 65535."});
    EXPECT_EQ(smtp.Mensagens().size(), 1u);

    // A file gone from disk: said, nothing asked or sent.
    Grava("update configuracao set smtpporta = '" + std::to_string(smtp.Porta()) + "'");
    fs::remove(Consulta("select xml from nfce"));
    Mostra(codigo);
    tela_->AdvGlowButton1Click();
    EXPECT_EQ(Mostrados(), std::vector<std::string>{"Arquivo não existe!"});
    EXPECT_EQ(smtp.Mensagens().size(), 1u);
}

// Without the account's server or sender nothing is asked or sent: the
// screen says what is missing and where it is set.
TEST_F(PesqNFCeTest, EmailWithoutTheAccountSaysWhatIsMissing) {
    const int codigo = Emite(48);
    TServidorSmtpTeste smtp;
    const std::string porta = std::to_string(smtp.Porta());
    const std::string onde =
        " nas configurações (página \"Funções Fiscais\", grupo \"Configuração para envio de NFCe por Email\") antes "
        "de enviar.";
    const struct {
        const char* host;
        const char* email;
        std::string aviso;
    } casos[] = {
        {"null", "null", "Informe o servidor SMTP e o e-mail de envio" + onde},
        {"null", "'nfce@boamesa.com.br'", "Informe o servidor SMTP" + onde},
        {"'127.0.0.1'", "'   '", "Informe o e-mail de envio" + onde},
    };
    for (const auto& caso : casos) {
        Grava(std::string("update configuracao set smtphost = ") + caso.host + ", smtpemail = " + caso.email +
              ", smtpporta = '" + porta + "', smtpseguro = 'N', smtptls = 'N'");
        Mostra(codigo);
        tela_->AdvGlowButton1Click();
        EXPECT_EQ(Mostrados(), std::vector<std::string>{caso.aviso}) << caso.host << " " << caso.email;
    }
    EXPECT_TRUE(smtp.Mensagens().empty());
}

} // namespace
