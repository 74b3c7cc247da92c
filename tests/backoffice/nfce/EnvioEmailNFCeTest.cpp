// The NFC-e files screen: the period's list by status, the attachment list,
// the e-mail through the bulk account typed on the settings form to a real
// SMTP peer that asks for a login, the ZIP checked with unzip, the copy and the PDFs read
// back with pdfinfo and zbarimg.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QAbstractButton>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>

#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/nfce/envioemail.h"
#include "platform/Exception.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/comum/uGradeDados.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "tests/backoffice/nfce/GestaoNFCeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/ServidorSmtpTeste.h"

namespace {

namespace fs = std::filesystem;

// Line breaks are stripped first because a MIME body wraps its base64 text every few dozen
// characters, and EVP_DecodeBlock must get one unbroken block. The buffer of input size plus 3 is
// always large enough, since every 4 characters decode to at most 3 bytes. On input it cannot
// decode, the result is an empty string.
std::string DeBase64(std::string texto) {
    std::erase_if(texto, [](char c) { return c == '\r' || c == '\n'; });
    std::string saida(texto.size() + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is dropped for each
    // trailing '='. For example, 8 characters ending in "==" give n = 6, and the result is cut to
    // 4 bytes.
    n -= texto.ends_with("==") ? 2 : texto.ends_with("=") ? 1 : 0;
    saida.resize(static_cast<size_t>(n));
    return saida;
}

// The decoded text part of a message and its header line.
std::pair<std::string, std::string> ParteTexto(const std::string& dados) {
    // Only the first text/plain part is read. Its header is the text from "Content-Type" up to the
    // end of that line. Its body runs from the blank line after the header to the next "\r\n--"
    // boundary, and that body is decoded as base64. With no text part, both strings come back
    // empty.
    const size_t tipo = dados.find("Content-Type: text/plain");
    if (tipo == std::string::npos) return {};
    const std::string cabecalho = dados.substr(tipo, dados.find("\r\n", tipo) - tipo);
    const size_t corpo = dados.find("\r\n\r\n", tipo) + 4;
    return {cabecalho, DeBase64(dados.substr(corpo, dados.find("\r\n--", corpo) - corpo))};
}

class EnvioEmailNFCeTest : public GestaoNFCeFixture {
protected:
    // The company name written here is the one the sent message must carry, which the UTF-8
    // sending test checks. The screen is built on the fixture's data module and shown before any
    // test touches its widgets.
    void SetUp() override {
        GestaoNFCeFixture::SetUp();
        pasta_ = instalacao_->Pasta() / "arquivos";
        fs::create_directories(pasta_);
        Grava("update configuracao set cnpj = '11.222.333/0001-81', empresa = 'BAR BOA MESA'");
        tela_ = std::make_unique<Tfenvioemail>(*dm_, nullptr);
        tela_->FormShow();
    }
    // The screen is closed and freed before the base fixture's TearDown, because it holds a
    // reference to the fixture's data module.
    void TearDown() override {
        tela_->FormClose();
        tela_.reset();
        GestaoNFCeFixture::TearDown();
    }
    // A file of `bytes` bytes under the test's folder.
    std::string Arquivo(const std::string& nome, size_t bytes = 300) const {
        // Parent folders are created so that nested names such as "2026-11/um-nfe.xml" work. The
        // file holds `bytes` copies of 'x', so content that large compresses well.
        const fs::path p = pasta_ / nome;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << std::string(bytes, 'x');
        return p.string();
    }
    // An NFCE row of today with its status and XML path.
    static void Linha(int codigo, const std::string& status, const std::string& xml) {
        std::string literal = xml;
        // Each single quote is doubled for the SQL literal. The step of 2 skips both the inserted
        // quote and the original one. For example, "a'b" becomes "a''b", and the next search
        // starts at index 3.
        for (size_t i = 0; (i = literal.find('\'', i)) != std::string::npos; i += 2) literal.insert(i, "'");
        // The code is reused as the number, the series is 1, and the date is current_date, so each
        // row falls inside the yesterday-to-today period that Filtra sets.
        Grava("insert into nfce (codigo, numero, serie, data, hora, status, xml) values (" + std::to_string(codigo) +
              ", " + std::to_string(codigo) + ", 1, current_date, '10:00:00', '" + status + "', '" + literal + "')");
    }
    void Filtra(int filtro) {
        // The filter id selects a button of the screen's button group. In these tests, 0 lists
        // every status, 1 lists only "A" and 2 lists only "C".
        tela_->filtro->button(filtro)->setChecked(true);
        tela_->edataini->setDate(QDate::currentDate().addDays(-1));
        tela_->edatafim->setDate(QDate::currentDate());
        tela_->btfiltrarClick();
    }
    // Gathers every row of the filter.
    std::vector<std::string> Junta(int filtro = 0) {
        Filtra(filtro);
        // BitBtn3Click builds the attachment list from the filtered rows, and Anexos returns those
        // paths in row order.
        tela_->BitBtn3Click();
        return tela_->Anexos();
    }
    std::string Memo() const { return tela_->Mensagem->toPlainText().toStdString(); }
    // This needs at least one dialog to have been shown, since back() on an empty list is
    // undefined.
    const DialogRecord& Ultimo() const { return dialogos_->Shown().back(); }
    // This points the settings account at the local SMTP server's port with SSL off. The password
    // is passed in so that a wrong one can be tested.
    void Conta(const TServidorSmtpTeste& smtp, const std::string& senha) {
        Grava("update configuracao set mail_host = '127.0.0.1', mail_porta = '" +
              std::to_string(smtp.Porta()) + "', mail_user = 'contador@boamesa.com.br', mail_senha = '" + senha +
              "', mail_ssl = 'N'");
    }

    fs::path pasta_;
    std::unique_ptr<Tfenvioemail> tela_;
};

TEST_F(EnvioEmailNFCeTest, FiltersByStatusAndGivesTheListBackItsText) {
    // The query's SQL is saved before filtering so the end of the test can check that closing the
    // screen puts it back.
    const std::string base = dm_->qconsNFCe.SQL();
    Linha(1, "A", "/x/a.xml");
    Linha(2, "C", "/x/c.xml");
    Linha(3, "R", "/x/r.xml");
    Linha(4, "O", "/x/o.xml");
    EXPECT_EQ(Junta(0), (std::vector<std::string>{"/x/a.xml", "/x/c.xml", "/x/r.xml", "/x/o.xml"}));
    EXPECT_EQ(tela_->statusConsulta->text().toStdString(), "Total de Registros Encontrados = 4");
    EXPECT_EQ(Junta(1), std::vector<std::string>{"/x/a.xml"});
    EXPECT_TRUE(Memo().starts_with("Enviamos em anexo os arquivos XML das NFCe's Autorizadas, emitidas no período de " +
                                   QDate::currentDate().addDays(-1).toString("dd/MM/yyyy").toStdString() + " até " +
                                   QDate::currentDate().toString("dd/MM/yyyy").toStdString() + "."))
        << Memo();
    // A line holding a single space surrounds the closing "Atenciosamente,".
    EXPECT_NE(Memo().find("\n \nAtenciosamente,\n \n"), std::string::npos);
    EXPECT_EQ(Junta(2), std::vector<std::string>{"/x/c.xml"});
    EXPECT_EQ(tela_->statusAnexos->text().toStdString(), "1 Arquivos selecionados");
    // After gathering, the screen moves to its second tab, the attachment page.
    EXPECT_EQ(tela_->paginas->currentIndex(), 1);
    tela_->FormClose();
    // Filtering changes the shared query's SQL, and FormClose must restore it, or other screens
    // that use qconsNFCe would see the filtered text.
    EXPECT_EQ(dm_->qconsNFCe.SQL(), base);
}

// The message shows the period of the screen from the start, never a date
// of its own.
TEST_F(EnvioEmailNFCeTest, TheMessageShowsTheScreensPeriodFromTheStart) {
    const std::string periodo = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy").toStdString() + " até " +
                                QDate::currentDate().toString("dd/MM/yyyy").toStdString() + ".";
    EXPECT_TRUE(Memo().starts_with(
        "Enviamos em anexo os arquivos XML de todas as NFCe's, emitidas no período de " + periodo))
        << Memo();
    // No fixed year may appear, so any date in the message must come from the period fields.
    EXPECT_EQ(Memo().find("2019"), std::string::npos) << Memo();
}

TEST_F(EnvioEmailNFCeTest, GatheringKeepsWholePathsAndNothingSelectedGathersNothing) {
    // A path past 200 characters is kept whole.
    const size_t resto = 240 - pasta_.string().size();
    ASSERT_GT(resto, 60u);
    const std::string longo = Arquivo(std::string(40, 'p') + "/" + std::string(resto - 50, 'q') + "-nfe.xml");
    ASSERT_EQ(longo.size(), 240u);
    Linha(1, "A", longo);
    EXPECT_EQ(Junta(), std::vector<std::string>{longo});
    // Back on the list page with nothing selected, BitBtn4Click gathers only the selected rows, so
    // the list comes out empty.
    tela_->paginas->setCurrentIndex(0);
    tela_->grade->clearSelection();
    tela_->BitBtn4Click();
    EXPECT_TRUE(tela_->Anexos().empty());
    EXPECT_EQ(tela_->statusAnexos->text().toStdString(), "0 Arquivos selecionados");
    // An empty period: an empty list, the text still written.
    Grava("delete from nfce");
    EXPECT_TRUE(Junta().empty());
    EXPECT_TRUE(Memo().starts_with("Enviamos em anexo os arquivos XML de todas as NFCe's")) << Memo();
}

TEST_F(EnvioEmailNFCeTest, SendsTheFilesThroughTheSettingsAccountInUtf8) {
    TServidorSmtpTeste smtp;
    smtp.ExigirLogin("contador@boamesa.com.br", "s3gr3d0");
    Conta(smtp, "s3gr3d0");
    Linha(1, "A", Arquivo("um-nfe.xml"));
    Linha(2, "A", Arquivo("dois-nfe.xml"));
    // This file is never created. It must be named in the success message but left out of the
    // message sent.
    Linha(3, "A", (pasta_ / "sumiu-nfe.xml").string());
    Junta();
    tela_->EdtEmail->setText("escritorio@contabil.com.br");
    tela_->EdtAssunto->setText("NFC-e de dezembro");
    tela_->BitBtn1Click();
    EXPECT_EQ(Ultimo().kind, DialogKind::Information) << Ultimo().text;
    EXPECT_TRUE(Ultimo().text.starts_with("Mensagem enviada com sucesso!")) << Ultimo().text;
    // The missing file's full path appears in the success dialog.
    EXPECT_NE(Ultimo().text.find((pasta_ / "sumiu-nfe.xml").string()), std::string::npos) << Ultimo().text;
    const auto msgs = smtp.Mensagens();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].de, "contador@boamesa.com.br");
    EXPECT_EQ(msgs[0].para, std::vector<std::string>{"escritorio@contabil.com.br"});
    const std::string& d = msgs[0].dados;
    EXPECT_NE(d.find("Subject: NFC-e de dezembro"), std::string::npos);
    EXPECT_NE(d.find("Reply-To: contador@boamesa.com.br"), std::string::npos) << d.substr(0, 600);
    EXPECT_NE(d.find("filename=\"um-nfe.xml\""), std::string::npos);
    EXPECT_NE(d.find("filename=\"dois-nfe.xml\""), std::string::npos);
    // The missing file does not appear anywhere in the message data, not even as a name.
    EXPECT_EQ(d.find("sumiu-nfe.xml"), std::string::npos);
    // The text part's header must declare UTF-8, and its decoded body must keep the accented
    // "período" and the company name.
    const auto [cabecalho, texto] = ParteTexto(d);
    EXPECT_NE(cabecalho.find("charset=UTF-8"), std::string::npos) << cabecalho;
    EXPECT_NE(texto.find("emitidas no período de"), std::string::npos) << texto;
    EXPECT_NE(texto.find("BAR BOA MESA"), std::string::npos) << texto;
}

// The account typed on the settings form, with a sender address of its own
// (the user name is a login, not necessarily an address).
TEST_F(EnvioEmailNFCeTest, TheAccountIsTypedOnTheSettingsForm) {
    TServidorSmtpTeste smtp;
    // The login is not an e-mail address, so the sender must come from the separate e-mail field
    // and not from the user name.
    smtp.ExigirLogin("bar.boamesa", "s3gr3d0");
    Grava("update configuracao set mail_host = null, mail_porta = null, mail_user = null, mail_senha = null, "
          "endereco = 'RUA A', servico = 10, vcouvert = 0, danfe_copias = 1, promocao = 1, visitas = 0, "
          "descpromo = 0, pontovalor = 0, limitepontos = 0, aliquota_simples = 0");
    {
        // The settings form sits in its own scope so it is closed and destroyed before the screen
        // sends anything.
        TfcadConfiguracao config(*dm_, nullptr);
        config.FormShow();
        config.btnEditarClick();
        const std::pair<const char*, std::string> campos[] = {
            {"edtMAIL_HOST", "127.0.0.1"},
            {"edtMAIL_PORTA", std::to_string(smtp.Porta())},
            {"edtMAIL_USER", "bar.boamesa"},
            {"edtMAIL_SENHA", "s3gr3d0"},
            {"edtMAIL_EMAIL", "notas@boamesa.com.br"},
        };
        for (const auto& [nome, valor] : campos) {
            auto* e = config.findChild<QLineEdit*>(nome);
            // A missing field stops the test by name here, because an ASSERT inside the loop
            // returns from the test body.
            ASSERT_TRUE(e) << nome;
            e->setText(QString::fromStdString(valor));
        }
        config.advglwbtnbgravarClick();
        config.FormClose();
    }
    // Saving the settings shows the restart notice as its last dialog.
    ASSERT_EQ(Ultimo().text, "As configurações só terão efeito depois da reinicialização do sistema!");
    Linha(1, "A", Arquivo("um-nfe.xml"));
    Junta();
    tela_->EdtEmail->setText("escritorio@contabil.com.br");
    tela_->BitBtn1Click();
    EXPECT_TRUE(Ultimo().text.starts_with("Mensagem enviada com sucesso!")) << Ultimo().text;
    const auto msgs = smtp.Mensagens();
    ASSERT_EQ(msgs.size(), 1u);
    // Both the envelope sender and the Reply-To use the typed e-mail field.
    EXPECT_EQ(msgs[0].de, "notas@boamesa.com.br");
    EXPECT_NE(msgs[0].dados.find("Reply-To: notas@boamesa.com.br"), std::string::npos);
}

// Four failures are checked in turn: a wrong password, a port where nothing answers, a server that
// rejects the message, and no host at all. None of them may deliver a message.
TEST_F(EnvioEmailNFCeTest, ALoginRefusedOrAServerDownSendsNothingAndSaysWhy) {
    Linha(1, "A", Arquivo("um-nfe.xml"));
    Junta();
    tela_->EdtEmail->setText("escritorio@contabil.com.br");
    {
        TServidorSmtpTeste smtp;
        smtp.ExigirLogin("contador@boamesa.com.br", "certa");
        Conta(smtp, "errada");
        tela_->BitBtn1Click();
        EXPECT_EQ(Ultimo().kind, DialogKind::Warning);
        EXPECT_EQ(Ultimo().text, "O servidor de e-mail recusou o usuário ou a senha: confira-os nas configurações.");
        // The rejected password never appears in the text shown to the user.
        EXPECT_EQ(Ultimo().text.find("errada"), std::string::npos);
        EXPECT_EQ(smtp.LoginsRecusados(), 1);
        EXPECT_TRUE(smtp.Mensagens().empty());
    }
    // The inner server has been destroyed by now, and the port from PortaLivre is expected to have
    // no listener, so connecting fails.
    Grava("update configuracao set mail_porta = '" + std::to_string(PortaLivre()) + "'");
    tela_->BitBtn1Click();
    EXPECT_EQ(Ultimo().kind, DialogKind::Warning);
    // In Portuguese, saying what to check; libcurl's own words only in the log.
    EXPECT_EQ(Ultimo().text, "Não foi possível conectar ao servidor de e-mail: verifique a conexão com a internet, o "
                             "servidor e a porta SMTP nas configurações.");
    // Only the log keeps the raw error, after this fixed prefix.
    const std::string log = LerArquivo(ArquivoFalhas());
    EXPECT_NE(log.find("E-mail: Erro ao enviar e-mail: "), std::string::npos) << log;
    {
        // The true argument makes this server refuse the message itself rather than the login.
        TServidorSmtpTeste recusa(true);
        Conta(recusa, "x");
        tela_->BitBtn1Click();
        EXPECT_EQ(Ultimo().kind, DialogKind::Warning);
        EXPECT_TRUE(Ultimo().text.starts_with("O servidor de e-mail não aceitou a mensagem")) << Ultimo().text;
        EXPECT_TRUE(recusa.Mensagens().empty());
    }
    // With the host cleared, the account counts as unconfigured, and the send stops before any
    // connection.
    Grava("update configuracao set mail_host = null");
    tela_->BitBtn1Click();
    EXPECT_NE(Ultimo().text.find("não configurada"), std::string::npos) << Ultimo().text;
}

// A port no socket has, typed in the settings, is refused by name before
// anything is sent: a ten-digit one once ended the program.
TEST_F(EnvioEmailNFCeTest, APortOutsideOneTo65535IsRefusedAndNothingIsSent) {
    TServidorSmtpTeste smtp;
    Conta(smtp, "x");
    Linha(1, "A", Arquivo("um-nfe.xml"));
    Junta();
    tela_->EdtEmail->setText("escritorio@contabil.com.br");
    // The cases are too large for 32 bits, zero, one past the maximum, a value that becomes 587
    // when cut to 32 bits (4294967883 − 4294967296), and a value with an inner space. Each must be
    // refused by the exact text, with the text as typed quoted back.
    for (const std::string porta : {"9999999999", "0", "65536", "4294967883", "58 7"}) {
        Grava("update configuracao set mail_porta = '" + porta + "'");
        tela_->BitBtn1Click();
        EXPECT_EQ(Ultimo().kind, DialogKind::Error) << porta;
        EXPECT_EQ(Ultimo().text, "Porta da conta de e-mail do envio de NFC-e inválida: \"" + porta +
                                     "\". Informe um número de 1 a 65535.");
    }
    // Even the value that would wrap to a valid port never reaches the server.
    EXPECT_TRUE(smtp.Mensagens().empty());
}

TEST_F(EnvioEmailNFCeTest, ZipIsNamedZipOnceKeepsFoldersAndListsMissingFiles) {
    // Two files with the same name in different folders must both survive in the archive, which
    // only works if entries keep their folders.
    Linha(1, "A", Arquivo("2026-11/um-nfe.xml", 8192));
    Linha(2, "A", Arquivo("2026-12/um-nfe.xml", 8192));
    Linha(3, "A", (pasta_ / "sumiu-nfe.xml").string());
    Junta();
    const struct {
        std::string escolhido, criado;
    } nomes[] = {{(pasta_ / "NFCes.zip").string(), (pasta_ / "NFCes.zip").string()},
                 {(pasta_ / "dezembro").string(), (pasta_ / "dezembro.zip").string()}};
    for (const auto& n : nomes) {
        tela_->EscolheArquivo = [&](const std::string& inicial) -> std::optional<std::string> {
            // The save dialog is always offered "NFCes.zip" as the starting name.
            EXPECT_EQ(inicial, "NFCes.zip");
            return n.escolhido;
        };
        tela_->BitBtn6Click();
        EXPECT_TRUE(Ultimo().text.starts_with("Arquivos criado com sucesso!")) << Ultimo().text;
        EXPECT_NE(Ultimo().text.find("sumiu-nfe.xml"), std::string::npos);
        ASSERT_TRUE(fs::is_regular_file(n.criado)) << n.criado;
        EXPECT_NE(SaidaComando("unzip -t " + Aspas(n.criado)).find("No errors detected"), std::string::npos);
        const std::string lista = SaidaComando("unzip -Z1 " + Aspas(n.criado));
        // Entries are named relative to the folder the files share, as the list of entries shows.
        EXPECT_EQ(lista, "2026-11/um-nfe.xml\n2026-12/um-nfe.xml\n");
        // Deflated: 8 KB of one letter shrink.
        EXPECT_LT(fs::file_size(n.criado), 2000u);
    }
    // After both rounds, no name has ".zip" added twice.
    EXPECT_FALSE(fs::exists(pasta_ / "NFCes.zip.zip"));
    // Every file missing: an empty archive, still made.
    Grava("delete from nfce");
    Linha(9, "A", "/nao/existe-nfe.xml");
    Junta();
    tela_->EscolheArquivo = [&](const std::string&) -> std::optional<std::string> {
        return (pasta_ / "vazio.zip").string();
    };
    tela_->BitBtn6Click();
    EXPECT_TRUE(Ultimo().text.starts_with("Arquivos criado com sucesso!"));
    // The output of "2>&1; true" folds unzip's messages and exit code for an empty archive into
    // the checked output, so only the absence of ".xml" is tested.
    EXPECT_EQ(SaidaComando("unzip -Z1 " + Aspas((pasta_ / "vazio.zip").string()) + " 2>&1; true").find(".xml"),
              std::string::npos);
    // Cancelled: nothing.
    const size_t antes = dialogos_->Shown().size();
    // When the chooser is cancelled, BitBtn6Click shows no dialog at all.
    tela_->EscolheArquivo = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    tela_->BitBtn6Click();
    EXPECT_EQ(dialogos_->Shown().size(), antes);
}

// An NFC-e saved for later on the last day of a month and sent after
// midnight is built with the time of its send: its row takes the document's
// date and time, so it is listed and handed to the accountant in the new
// month, its key's. The signed document of its first send (never
// authorised) and the query files stay in the NFC-e folders and never go
// into the export.
TEST_F(EnvioEmailNFCeTest, ARebuiltNFCeIsListedAndExportedInTheMonthOfItsDocument) {
    // The clock is fixed one minute before midnight on the year's last day, and the row is then
    // moved back to 23:58 on that day.
    FixaRelogio(EncodeDateTime(2026, 12, 31, 23, 59, 0));
    Pedido(70, {{1, "2", "10", "20"}}, {{1, "20"}});
    ASSERT_TRUE(EmitirNFCe(70, "", "", Currency(0), {}, false, true));
    Grava("update nfce set data = '2026-12-31', hora = '23:58:00', dtsaientra = '2026-12-31', "
          "hsaientra = '23:58:00'");
    const int codigo = std::stoi(Consulta("select codigo from nfce"));
    std::string erro;
    ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
    // The authority is set to fail authorisation with a 500, so the resend throws and leaves the
    // first signed XML path in the row.
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_THROW(ReenviaNFCe(codigo), Exception);
    const std::string primeiro = Consulta("select xml from nfce");
    // The row's creation time is moved back six minutes before the pending check runs, and that
    // check then leaves the row in status "O".
    Grava("update nfce set criado = dateadd(-6 minute to criado)");
    ConsultaNFCePendentes();
    ASSERT_EQ(Status(codigo), "O");

    const TDateTime envio = EncodeDateTime(2027, 1, 1, 0, 0, 30);
    FixaRelogio(envio);
    // The second resend, 30 seconds after midnight, sets the row's date, time and exit date and
    // time all to the send time.
    ReenviaNFCe(codigo);
    EXPECT_EQ(Linhas("select status, data, hora, dtsaientra, hsaientra from nfce"),
              std::vector<std::string>{"A|" + DataHoraDaLinha(envio) + "|" + DataHoraDaLinha(envio)});
    const std::string xml = Consulta("select xml from nfce");
    ASSERT_NE(xml, primeiro);
    // The first XML stays on disk but is no longer the row's path.
    EXPECT_TRUE(fs::is_regular_file(primeiro)) << primeiro;

    // This lambda sets only the dates, so the status filter keeps whatever FormShow set.
    const auto lista = [this](QDate ini, QDate fim) {
        tela_->edataini->setDate(ini);
        tela_->edatafim->setDate(fim);
        tela_->btfiltrarClick();
        tela_->BitBtn3Click();
        return tela_->Anexos();
    };
    EXPECT_EQ(lista(QDate(2026, 12, 1), QDate(2026, 12, 31)), std::vector<std::string>{});
    EXPECT_EQ(lista(QDate(2027, 1, 1), QDate(2027, 1, 31)), std::vector<std::string>{xml});
    const std::string zip = (pasta_ / "janeiro.zip").string();
    tela_->EscolheArquivo = [&](const std::string&) -> std::optional<std::string> { return zip; };
    tela_->BitBtn6Click();
    // With one file, the archive entry is just its file name.
    EXPECT_EQ(SaidaComando("unzip -Z1 " + Aspas(zip)), fs::path(xml).filename().string() + "\n");
}

// Paths with "." or ".." parts, relative to the working folder or not, are
// placed in the archive by where their files are: no entry climbs out.
TEST_F(EnvioEmailNFCeTest, ZipEntriesOfPathsThatClimbStayInsideTheArchive) {
    const std::string um = Arquivo("um-nfe.xml");
    Arquivo("x/d-nfe.xml");
    Arquivo("y/e-nfe.xml");
    // This folder exists so that the path through "2026-12/.." also resolves on disk.
    fs::create_directories(pasta_ / "2026-12");
    Linha(1, "A", um);
    // fs::relative works from the process's working folder, so this path starts with "../", as
    // checked below.
    Linha(2, "A", fs::relative(pasta_ / "x" / "d-nfe.xml").string());
    Linha(3, "A", (pasta_ / "2026-12" / ".." / "y" / "." / "e-nfe.xml").string());
    Junta();
    ASSERT_TRUE(tela_->Anexos()[1].starts_with("../")) << tela_->Anexos()[1];
    tela_->EscolheArquivo = [&](const std::string&) -> std::optional<std::string> {
        return (pasta_ / "NFCes.zip").string();
    };
    tela_->BitBtn6Click();
    EXPECT_TRUE(Ultimo().text.starts_with("Arquivos criado com sucesso!")) << Ultimo().text;
    // Each entry is placed by where its file really is, so the "." and ".." parts and the relative
    // form all end up under the shared folder.
    EXPECT_EQ(SaidaComando("unzip -Z1 " + Aspas((pasta_ / "NFCes.zip").string())),
              "um-nfe.xml\nx/d-nfe.xml\ny/e-nfe.xml\n");
}

TEST_F(EnvioEmailNFCeTest, CopyReportsEachFailedFileAndGoesOn) {
    const std::string um = Arquivo("um-nfe.xml"), dois = Arquivo("dois-nfe.xml");
    Linha(1, "A", um);
    Linha(2, "A", dois);
    Junta();
    const fs::path destino = instalacao_->Pasta() / "contador";
    // A folder with the file's name makes copying that one file fail while the other still copies.
    fs::create_directories(destino / "dois-nfe.xml");  // a folder where a file should go
    // A folder is chosen, not a file name.
    tela_->EscolheArquivo = [](const std::string&) -> std::optional<std::string> {
        // The copy must ask only for a folder, so any call to the file chooser fails the test.
        ADD_FAILURE() << "a file name asked to choose a folder";
        return std::nullopt;
    };
    tela_->EscolhePasta = [&]() -> std::optional<std::string> { return destino.string(); };
    tela_->BitBtn7Click();
    EXPECT_TRUE(fs::is_regular_file(destino / "um-nfe.xml"));
    const auto& mostrados = dialogos_->Shown();
    ASSERT_GE(mostrados.size(), 2u);
    // The error dialog for the file comes second to last, and the closing warning with the count
    // of files not copied comes last.
    EXPECT_TRUE(mostrados[mostrados.size() - 2].text.starts_with("Erro ao copiar o arquivo: " + dois))
        << mostrados[mostrados.size() - 2].text;
    // The message area also keeps the path of the file that failed.
    EXPECT_NE(Memo().find(dois), std::string::npos);
    EXPECT_EQ(Ultimo().kind, DialogKind::Warning);
    EXPECT_NE(Ultimo().text.find("1 arquivo(s) não copiado(s)"), std::string::npos) << Ultimo().text;

    // All copied, an older copy replaced.
    fs::remove_all(destino / "dois-nfe.xml");
    // Stale content in the destination is overwritten, so the second copy matches the source byte
    // for byte.
    std::ofstream(destino / "um-nfe.xml") << "antigo";
    tela_->BitBtn7Click();
    EXPECT_EQ(Ultimo().text, "Cópia realizada com sucesso!");
    EXPECT_EQ(LerArquivo(destino / "um-nfe.xml"), LerArquivo(um));
}

TEST_F(EnvioEmailNFCeTest, PdfsOfThePeriodWithTheirQrCodes) {
    // Both orders are issued through the counter routine, so their rows have keys and real XMLs.
    const int a = Emite(60), b = Emite(61);
    ASSERT_EQ(Status(a), "A");
    ASSERT_EQ(Status(b), "A");
    Linha(99, "A", (pasta_ / "sumiu-nfe.xml").string());
    Junta();
    const fs::path destino = instalacao_->Pasta() / "pdfs";
    fs::create_directories(destino);
    tela_->EscolhePasta = [&]() -> std::optional<std::string> { return destino.string(); };
    tela_->Button1Click();
    // Missing files are listed in the message area under a fixed header. Only the two real notes
    // give PDFs.
    EXPECT_EQ(Memo(), "******** Arquivos não Encontrados **********\n" + (pasta_ / "sumiu-nfe.xml").string());
    std::vector<std::string> pdfs;
    for (const auto& e : fs::directory_iterator(destino))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path().string());
    ASSERT_EQ(pdfs.size(), 2u);
    for (const std::string& chave : Linhas("select chave from nfce where codigo <> 99")) {
        // Each PDF is named by the row's key plus "-nfe.pdf".
        const fs::path pdf = destino / (chave + "-nfe.pdf");
        ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
        EXPECT_NE(SaidaComando("pdfinfo " + Aspas(pdf.string())).find("Pages:"), std::string::npos);
        // Each PDF's QR code must contain its note's key.
        EXPECT_NE(QRCodesPdf(pdf.string()).find(chave), std::string::npos);
        // The item lines too are readable: no word under the smallest font of
        // the receipt (a line squeezed to fit stops at 5 points).
        EXPECT_GT(MenorPalavraPdf(pdf.string()), 5.0) << TextoPdf(pdf.string());
    }
    // Once the PDFs are made, the NotasFiscais list of DM->NFCe is left with no entries.
    EXPECT_EQ(DM->NFCe.NotasFiscais().Count(), 0);
}

} // namespace
