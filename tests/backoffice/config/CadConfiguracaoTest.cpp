// The settings form on a real database and a real rota.ini: what a save
// writes (and only that), what it compares with, the secrets, and a save
// that fails leaving both the row and the file as they were.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "backoffice/config/USeleCertificado.h"
#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/pesquisas/uPesquisaCidades.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/uServidorRest.h"
#include "pos/rest/uParDoApp.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/pos/udmFixture.h"
#include "tests/support/EscolhaLista.h"

namespace {

namespace fs = std::filesystem;

// Columns of the settings row the form never shows, with a value each.
const std::map<std::string, std::string> Ocultas = {
    {"BANCO", "C:\\DADOS\\VANTORA.FDB"}, {"CODCIDADE", "3550308"}, {"CERT_CAMINHO", "/opt/cert.pfx"},
    {"GERAL_DIRSALVAR", "/srv/salvar"},  {"WS_UF", "SP"},           {"PROXY_HOST", "proxy.local"},
    {"PROXY_PORTA", "3128"},             {"PROXY_USER", "joao"},    {"PROXY_SENHA", "Proxy#Segredo"},
    {"ARQ_EMISSAOPATCHNFE", "S"},
};

class ServidorFalso : public TServidorRest {
public:
    void Start(int port) override { porta_ = port, ativo_ = true; }
    void Stop() override { ativo_ = false, ++paradas; }
    bool Active() const override { return ativo_; }
    int Port() const override { return porta_; }
    std::string Aviso() const override { return {}; }
    int paradas = 0;

private:
    bool ativo_ = false;
    int porta_ = 0;
};

class CadConfiguracaoTest : public ModuloDados {
protected:
    void SetUp() override {
        std::string sql = "update configuracao set empresa = 'BAR DO ZE', endereco = 'RUA A', servico = 10, "
                          "vcouvert = 0, danfe_copias = 1, promocao = 1, visitas = 0, descpromo = 0, pontovalor = 0, "
                          "limitepontos = 0, aliquota_simples = 0, cert_senha = 'Cert#Segredo', "
                          "geral_token = 'CSC#Segredo', smtpsenha = 'Smtp#Segredo', mail_senha = 'Mail#Segredo', "
                          "smtpmensagem = 'Segue a nota.' || ascii_char(13) || ascii_char(10) || 'Obrigado!'";
        for (const auto& [coluna, valor] : Ocultas) sql += ", " + coluna + " = '" + valor + "'";
        sql += ", senhacouvert = '" + PasswordHash::Hash("couvert") + "'";
        Grava(sql);
        ModuloDados::SetUp();
        // The file as the data module left it, plus a key and a comment of another program.
        std::ofstream(Rota(), std::ios::app) << "; mantido pela instalacao\r\n[OUTRO]\r\nChave=valor\r\n";
        form_ = std::make_unique<TfcadConfiguracao>(*dm_, nullptr);
        form_->show();
        antes_ = LeRota();
    }
    void TearDown() override {
        form_.reset();
        ModuloDados::TearDown();
    }
    template <class T>
    T* Controle(const char* nome) const {
        T* c = form_->findChild<T*>(nome);
        EXPECT_TRUE(c) << nome;
        return c;
    }
    void Altera(const char* nome, const std::string& texto) const {
        QLineEdit* e = Controle<QLineEdit>(nome);
        e->setText(QString::fromStdString(texto));
        e->editingFinished();
    }
    std::string Ini(const char* secao, const char* chave) const {
        return TIniFile(Rota()).ReadString(secao, chave, "<nada>");
    }
    std::string UltimaMensagem() const { return dialogos_->Shown().empty() ? "" : dialogos_->Shown().back().text; }

    std::unique_ptr<TfcadConfiguracao> form_;
    std::string antes_;
};

TEST_F(CadConfiguracaoTest, SavingUntouchedChangesNeitherTheFileNorTheRow) {
    const auto linha = Linhas("select * from configuracao");
    form_->btnEditarClick();
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(UltimaMensagem(), "As configurações só terão efeito depois da reinicialização do sistema!");
    EXPECT_EQ(LeRota(), antes_);
    // Only flags never set read as "not ticked" and are stored so.
    const auto depois = Linhas("select * from configuracao");
    ASSERT_EQ(depois.size(), 1u);
    QStringList a = QString::fromStdString(linha[0]).split('|'), d = QString::fromStdString(depois[0]).split('|');
    ASSERT_EQ(a.size(), d.size());
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] != d[i]) {
            EXPECT_TRUE(a[i].isEmpty() && d[i] == "N")
                << i << ": " << a[i].toStdString() << " -> " << d[i].toStdString();
        }
    }
    EXPECT_EQ(dm_->qConfig.State(), TDataSetState::Browse);
    EXPECT_FALSE(form_->advglwbtnbgravar->isEnabled());
    EXPECT_TRUE(form_->btnEditar->isEnabled());
}

// Another terminal saves while the form is open: "Editar" starts from its
// values, so typing one of them back is no change and a value typed over it
// is saved.
TEST_F(CadConfiguracaoTest, EditingStartsFromTheRowAsItIsNow) {
    Grava("update configuracao set mail_host = '127.0.0.1'");
    form_->FormClose();
    form_->FormShow();
    ASSERT_EQ(Controle<QLineEdit>("edtMAIL_HOST")->text(), "127.0.0.1");
    Grava("update configuracao set smtphost = 'smtp.outro.com.br', mail_host = null");
    form_->btnEditarClick();
    EXPECT_EQ(Controle<QLineEdit>("edtSMTPHOST")->text(), "smtp.outro.com.br");
    EXPECT_EQ(Controle<QLineEdit>("edtMAIL_HOST")->text(), "");
    Altera("edtMAIL_HOST", "127.0.0.1");
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Linhas("select smtphost, mail_host from configuracao"),
              std::vector<std::string>{"smtp.outro.com.br|127.0.0.1"});
}

// Every control of the row reaches its column, the columns the form does not
// show keep their values, and rota.ini gets the terminal's keys and nothing
// else: another program's key and comment stay, the file is the owner's alone.
TEST_F(CadConfiguracaoTest, SavingWritesTheRowColumnsAndTheTerminalKeysOnly) {
    form_->btnEditarClick();
    Altera("edtEMPRESA", "BOA MESA LTDA");
    Altera("edtCNPJ", "11.222.333/0001-81");
    Altera("edtGERAL_SERIE", "3");
    Altera("edtARQ_DIRNFE", "/srv/nfce");
    Altera("edtSMTPHOST", "smtp.boamesa.com.br");
    Controle<QCheckBox>("cbESTOQUE")->click();
    EscolheNaLista(*Controle<QComboBox>("cbSSL"), 6);
    form_->edtServidor->setText("192.168.0.10");
    form_->edtPorta->setText("3051");
    form_->cbComportamento->setCurrentText("CLIENTE");
    form_->ckImpLocal->setChecked(false);
    form_->cbImpressora->setCurrentText("Caixa-Termica");
    form_->ckVisualizar->setChecked(true);
    form_->edtPortaRDW->setText("9090");
    form_->swAbreRDW->setChecked(false);
    form_->edtGrupo->setText("12");
    form_->edtEmpresaFidelidade->setText("34");
    form_->cbFidelidade->click();
    form_->advglwbtnbgravarClick();
    ASSERT_EQ(UltimaMensagem(), "As configurações só terão efeito depois da reinicialização do sistema!");

    EXPECT_EQ(Consulta("select empresa || '|' || cnpj || '|' || geral_serie || '|' || arq_dirnfe || '|' || smtphost "
                       "|| '|' || estoque || '|' || wsssl from configuracao"),
              "BOA MESA LTDA|11.222.333/0001-81|3|/srv/nfce|smtp.boamesa.com.br|S|6");
    for (const auto& [coluna, valor] : Ocultas)
        EXPECT_EQ(Consulta("select " + coluna + " from configuracao"), valor) << coluna;

    const std::map<std::pair<std::string, std::string>, std::string> esperadas = {
        {{"CONEXAO", "SERVIDOR"}, "192.168.0.10"}, {{"CONEXAO", "PORTA"}, "3051"},
        {{"CONEXAO", "MODULO"}, "CLIENTE"},        {{"IMPRESSAO", "CAIXA"}, "Servidor"},
        {{"IMPRESSAO", "PRINTNOME"}, "Caixa-Termica"}, {{"IMPRESSAO", "VISUALIZAR"}, "S"},
        {{"RDW", "Porta"}, "9090"},                {{"RDW", "Abre"}, "N"},
        {{"FIDELIDADE", "GRUPO"}, "12"},           {{"FIDELIDADE", "EMPRESA"}, "34"},
        {{"FIDELIDADE", "ATIVO"}, dm_->rota.vFidelidade}};
    for (const auto& [chave, valor] : esperadas) EXPECT_EQ(Ini(chave.first.c_str(), chave.second.c_str()), valor);
    // Every other key of the file reads as before.
    const TIniFile antes = [&] {
        std::ofstream(pasta_ + "antes.ini", std::ios::binary) << antes_;
        return TIniFile(pasta_ + "antes.ini");
    }();
    const TIniFile depois(Rota());
    for (const std::string& secao : antes.ReadSections())
        for (const std::string& chave : antes.ReadSection(secao))
            if (!esperadas.count({secao, chave})) {
                EXPECT_EQ(depois.ReadString(secao, chave, "<nada>"), antes.ReadString(secao, chave, ""))
                    << secao << chave;
            }
    std::vector<std::string> secoes = antes.ReadSections();
    secoes.push_back("RDW");  // new to this file
    EXPECT_EQ(depois.ReadSections(), secoes);
    EXPECT_NE(LeRota().find("; mantido pela instalacao"), std::string::npos);
    EXPECT_EQ(Ini("OUTRO", "Chave"), "valor");
    EXPECT_EQ(fs::status(Rota()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The loyalty values and the REST port are taken at once.
    EXPECT_EQ(dm_->rota.vGrupo, 12);
    EXPECT_EQ(dm_->rota.vEmpresa, 34);
    EXPECT_EQ(dm_->rota.vPortaRDW, 9090);
}

// The secrets are dots on screen and reach neither rota.ini nor the record
// of the dialogs; the supervisor passwords keep hashes.
TEST_F(CadConfiguracaoTest, SecretsAreMaskedAndStayInTheRow) {
    dialogos_->SetLogFile(pasta_ + "dialogos.log");
    for (const char* nome : {"edtCERT_SENHA", "edtGERAL_TOKEN", "edtSMTPSENHA", "edtMAIL_SENHA", "edtSENHAMASTER",
                             "edtSENHACOUVERT"})
        EXPECT_EQ(Controle<QLineEdit>(nome)->echoMode(), QLineEdit::Password) << nome;
    form_->btnEditarClick();
    Altera("edtSENHAMASTER", "Mestre#123");
    Altera("edtCERT_SENHA", "Novo#Cert");
    form_->edtPortaRDW->setText("9191");
    form_->advglwbtnbgravarClick();
    const std::string master = Consulta("select senhamaster from configuracao");
    EXPECT_TRUE(PasswordHash::IsHash(master)) << master;
    EXPECT_TRUE(PasswordHash::Verify("Mestre#123", master));
    EXPECT_EQ(Consulta("select cert_senha from configuracao"), "Novo#Cert");
    std::stringstream log;
    log << std::ifstream(pasta_ + "dialogos.log").rdbuf();
    for (const char* segredo : {"Mestre#123", "Novo#Cert", "Cert#Segredo", "CSC#Segredo", "Smtp#Segredo",
                                "Proxy#Segredo", "Mail#Segredo"}) {
        EXPECT_EQ(LeRota().find(segredo), std::string::npos) << segredo;
        EXPECT_EQ(log.str().find(segredo), std::string::npos) << segredo;
    }
}

// The app's pair is shown where the app's settings are typed: the user name
// as it is, the password as dots until "Mostrar", which notes it seen (the
// status line stops telling of it); a save keeps it as it was. Without a pair
// of the installation's own, the page says when it is made.
TEST_F(CadConfiguracaoTest, TheAppsPairIsShownMaskedUntilAskedAndThenSeen) {
    EXPECT_EQ(form_->edtUsuarioApp->text(), "");
    EXPECT_FALSE(form_->btnMostrarSenhaApp->isEnabled());
    EXPECT_NE(form_->lblParApp->text().toStdString().find("gerados para esta instalação"), std::string::npos)
        << form_->lblParApp->text().toStdString();

    TParDoApp::TOrigem origem{};
    const TParDoApp par = TParDoApp::Garante(Rota(), origem);
    form_ = std::make_unique<TfcadConfiguracao>(*dm_, nullptr);
    form_->show();
    EXPECT_EQ(form_->edtUsuarioApp->text().toStdString(), par.Usuario);
    EXPECT_TRUE(form_->edtUsuarioApp->isReadOnly());
    EXPECT_TRUE(form_->edtSenhaApp->isReadOnly());
    EXPECT_EQ(form_->edtSenhaApp->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form_->edtSenhaApp->text().toStdString(), par.Senha);
    EXPECT_FALSE(TParDoApp::Visto(Rota()));
    form_->btnEditarClick();
    form_->advglwbtnbgravarClick();
    EXPECT_FALSE(TParDoApp::Visto(Rota())) << "gravar não é ver";
    form_->btnMostrarSenhaApp->click();
    EXPECT_EQ(form_->edtSenhaApp->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(TParDoApp::Visto(Rota()));
    form_->btnMostrarSenhaApp->click();
    EXPECT_EQ(form_->edtSenhaApp->echoMode(), QLineEdit::Password);
    EXPECT_EQ(TParDoApp::Le(Rota())->Senha, par.Senha);
    EXPECT_EQ(Ini("RDW", "Usuario"), par.Usuario);
}

// A key typed back to its previous value is saved: the form is compared with
// what the file holds, not with what the data module read at start.
TEST_F(CadConfiguracaoTest, KeysAreComparedWithWhatTheFileHolds) {
    const std::string inicial = Ini("CONEXAO", "SERVIDOR");
    const int grupo = dm_->rota.vGrupo;
    form_->btnEditarClick();
    form_->edtServidor->setText("servidor-novo");
    form_->edtGrupo->setText("77");
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Ini("CONEXAO", "SERVIDOR"), "servidor-novo");
    EXPECT_EQ(Ini("FIDELIDADE", "GRUPO"), "77");
    form_->btnEditarClick();
    form_->edtServidor->setText(QString::fromStdString(inicial));
    form_->edtGrupo->setText(QString::number(grupo));
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Ini("CONEXAO", "SERVIDOR"), inicial);
    EXPECT_EQ(Ini("FIDELIDADE", "GRUPO"), std::to_string(grupo));

    // Another hand changed the file meanwhile: the form's value is written.
    TIniFile(Rota()).WriteString("CONEXAO", "PORTA", "3051");
    form_->btnEditarClick();
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Ini("CONEXAO", "PORTA"), form_->edtPorta->text().toStdString());

    // "Abre": any value but "S" is closed; only a change of meaning is written.
    struct TCaso {
        std::string arquivo;
        bool ligado;  // the switch at save
        std::string depois;
    };
    for (const TCaso& c : {TCaso{"X", false, "X"}, TCaso{"X", true, "S"}, TCaso{"S", false, "N"},
                           TCaso{"S", true, "S"}, TCaso{"N", true, "S"}, TCaso{"N", false, "N"}}) {
        TIniFile(Rota()).WriteString("RDW", "Abre", c.arquivo);
        form_->btnEditarClick();
        form_->swAbreRDW->setChecked(c.ligado);
        form_->advglwbtnbgravarClick();
        EXPECT_EQ(Ini("RDW", "Abre"), c.depois) << c.arquivo << c.ligado;
    }
}

TEST_F(CadConfiguracaoTest, ANewRestPortStopsTheRunningServer) {
    ServidorFalso servidor;
    DefineServidorRest(&servidor);
    servidor.Start(dm_->rota.vPortaRDW);
    form_->btnEditarClick();
    form_->edtPortaRDW->setText("9393");
    form_->advglwbtnbgravarClick();
    DefineServidorRest(nullptr);
    EXPECT_EQ(servidor.paradas, 1);
    EXPECT_FALSE(servidor.Active());
    EXPECT_EQ(dm_->rota.vPortaRDW, 9393);
}

// A save that fails says so and leaves the file and the row as they were;
// the row stays in editing with what was typed.
TEST_F(CadConfiguracaoTest, AFailedSaveLeavesFileAndRowAsTheyWere) {
    const auto linha = Linhas("select * from configuracao");
    struct TCaso {
        const char* nome;
        std::function<void()> prepara;
        std::function<void()> desfaz;
        std::string mensagem;  // the start of the error shown
    };
    std::unique_ptr<TDbConnection> outra;
    std::unique_ptr<TDbTransaction> trava;
    const std::vector<TCaso> casos = {
        {"required column empty", [&] { Altera("edtEMPRESA", ""); }, [] {}, "O campo \"Razão Social\" deve ser preenchido."},
        {"port not a number", [&] { form_->edtPortaRDW->setText("80a"); },
         [&] { form_->edtPortaRDW->setText("8082"); },
         "Porta do servidor de comandas inválida: \"80a\". Informe um número de 1 a 65535."},
        {"port out of range", [&] { form_->edtPortaRDW->setText("4294975378"); },
         [&] { form_->edtPortaRDW->setText("8082"); },
         "Porta do servidor de comandas inválida: \"4294975378\". Informe um número de 1 a 65535."},
        {"SMTP port out of range", [&] { Altera("edtSMTPPORTA", "9999999999"); }, [&] { Altera("edtSMTPPORTA", "587"); },
         "Porta SMTP inválida: \"9999999999\". Informe um número de 1 a 65535."},
        {"accountant's mail port not a number", [&] { Altera("edtMAIL_PORTA", "ABC"); },
         [&] { Altera("edtMAIL_PORTA", ""); },
         "Porta da conta de envio ao contador inválida: \"ABC\". Informe um número de 1 a 65535."},
        {"tax table over plain HTTP", [&] { Altera("edtURLIBPT", "http://ibpt.exemplo.com.br/tabela.csv"); },
         [&] { Altera("edtURLIBPT", ""); }, "O endereço da tabela IBPT deve começar por https://."},
        {"rate with more places than shown", [&] { Altera("edtSERVICO", "10,125"); },
         [&] { Altera("edtSERVICO", "10,00"); }, "\"10,125\" não é um valor válido para o campo \"% Serviço\": informe um número com no máximo 2 casas "
         "decimais."},
        {"number beyond 64 bits", [&] { Altera("edtGERAL_NFCE", "10000000000000000000"); },
         [&] { Altera("edtGERAL_NFCE", "0"); },
         "\"10000000000000000000\" não é um valor válido para o campo \"Número\": informe um número inteiro de "
         "-2.147.483.648 a 2.147.483.647."},
        {"number beyond the column", [&] { Altera("edtGERAL_NFCE", "9.007.199.254.740.993"); },
         [&] { Altera("edtGERAL_NFCE", "0"); },
         "\"9.007.199.254.740.993\" não é um valor válido para o campo \"Número\": informe um número inteiro de "
         "-2.147.483.648 a 2.147.483.647."},
        {"number with decimals", [&] { Altera("edtVISITAS", "2,5"); }, [&] { Altera("edtVISITAS", "0"); },
         "\"2,5\" não é um valor válido para o campo \"Qtd\": informe um número inteiro de -2.147.483.648 a "
         "2.147.483.647."},
        {"read-only rota.ini", [&] { chmod(Rota().c_str(), 0400); }, [&] { chmod(Rota().c_str(), 0600); },
         "O arquivo rota.ini está protegido contra gravação"},
        {"row locked by another terminal",
         [&] {
             outra = db_->Connect();
             trava = std::make_unique<TDbTransaction>(*outra);
             TDbQuery q(*outra, trava.get());
             q.SetSQL("update configuracao set telefone = '1' where codigo = 1");
             q.ExecSQL();
         },
         [&] {
             trava->Rollback();
             trava.reset();
             outra.reset();
         },
         ""},
    };
    dm_->transacao.Commit();
    dm_->transacao.LockTimeout = 1;
    for (const TCaso& c : casos) {
        form_->btnEditarClick();
        Altera("edtFANTASIA", "NOVA FANTASIA");
        form_->edtServidor->setText("servidor-novo");
        form_->swAbreRDW->setChecked(false);
        c.prepara();
        dialogos_->ClearShown();
        form_->advglwbtnbgravarClick();
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << c.nome;
        EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error) << c.nome;
        EXPECT_TRUE(dialogos_->Shown()[0].text.starts_with(c.mensagem)) << c.nome << ": " << dialogos_->Shown()[0].text;
        c.desfaz();
        EXPECT_EQ(LeRota(), antes_) << c.nome;
        EXPECT_EQ(Linhas("select * from configuracao"), linha) << c.nome;
        EXPECT_EQ(dm_->qConfig.State(), TDataSetState::Edit) << c.nome;
        EXPECT_EQ(Controle<QLineEdit>("edtFANTASIA")->text(), "NOVA FANTASIA") << c.nome;
        form_->advglwbtnbcancelarClick();
        Altera("edtEMPRESA", "BAR DO ZE");
    }
}

TEST_F(CadConfiguracaoTest, DisplayRules) {
    // The tax regime shows only for a company that must issue.
    form_->btnEditarClick();
    QCheckBox* mei = form_->cbMEI;
    if (mei->isChecked()) mei->click();
    EXPECT_FALSE(form_->grpCRT->isHidden());
    mei->click();
    EXPECT_TRUE(form_->grpCRT->isHidden());
    form_->pgPaginas->setCurrentWidget(form_->TabSheet1);
    EXPECT_TRUE(form_->grpCRT->isHidden());
    form_->advglwbtnbcancelarClick();

    // Pickers and saving only while editing; validity and status only while browsing.
    EXPECT_FALSE(form_->btcert1->isEnabled());
    EXPECT_TRUE(form_->btStatus->isEnabled());
    form_->btnEditarClick();
    EXPECT_TRUE(form_->btcert1->isEnabled());
    EXPECT_TRUE(form_->btDir[7]->isEnabled());
    EXPECT_FALSE(form_->btValidade->isEnabled());
    form_->advglwbtnbcancelarClick();

    // A CAIXA key missing reads as a local printer; the saved printer name
    // stays the list's text even when no such printer exists.
    TIniFile ini(Rota());
    ini.DeleteKey("IMPRESSAO", "CAIXA");
    ini.WriteString("IMPRESSAO", "PRINTNOME", "Impressora-Removida");
    form_->hide();
    form_->show();
    EXPECT_TRUE(form_->ckImpLocal->isChecked());
    EXPECT_EQ(form_->cbImpressora->currentText(), "Impressora-Removida");
    EXPECT_EQ(form_->cbSSL->count(), 8);
    EXPECT_EQ(form_->cbSSL->itemText(0), "Automático (TLS 1.2 ou mais novo)");
    EXPECT_EQ(form_->cbSSL->itemText(7), "SSH 2.0 (não suportado)");

    // The database port takes digits and "*" only.
    form_->btnEditarClick();
    form_->edtPorta->clear();
    QLineEdit* porta = form_->edtPorta;
    for (const char* t : {"30", "a", "5", "*", "-"}) porta->insert(t);
    EXPECT_EQ(porta->text(), "305*");
    form_->advglwbtnbcancelarClick();
}

// The city button opens the back office's city lookup over Brazil's
// municipalities: closed without a pick it writes nothing; a pick writes the
// city's name and state into the row, and its IBGE code into the
// municipality code (a column the form does not show) that the NFC-e takes
// as the issuer's municipality.
TEST_F(CadConfiguracaoTest, CityLookupWritesNameStateAndIBGECode) {
    form_->btnEditarClick();
    const QString cidadeAntes = Controle<QLineEdit>("edtCIDADE")->text();
    std::string titulo;
    WhenModalShown<TfPesqCidades>([&](TfPesqCidades* pesquisa) {
        titulo = pesquisa->windowTitle().toStdString();
        pesquisa->close();
    });
    form_->sb_cidadesClick();
    EXPECT_EQ(titulo, "Pesquisa Cidades");
    EXPECT_EQ(Controle<QLineEdit>("edtCIDADE")->text(), cidadeAntes);

    WhenModalShown<TfPesqCidades>([](TfPesqCidades* pesquisa) {
        pesquisa->edtValorPesquisa->setText("santa barbara d'oeste");
        pesquisa->btnlocalizarClick();
        pesquisa->btnSelecionarClick();
    });
    form_->sb_cidadesClick();
    EXPECT_EQ(Controle<QLineEdit>("edtCIDADE")->text(), "Santa Bárbara d'Oeste");
    EXPECT_EQ(Controle<QLineEdit>("edtUF")->text(), "SP");
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Consulta("select cidade || '|' || uf || '|' || codcidade from configuracao"),
              "Santa Bárbara d'Oeste|SP|3545803");
}

// A rate stored with more places than its edit shows is kept when another
// field is saved; integers are read as integers, up to the column's limit.
TEST_F(CadConfiguracaoTest, SavingKeepsWhatNobodyTypedAndReadsIntegersWhole) {
    Grava("update configuracao set servico = 10.125, aliquota_simples = 3.9375");
    form_->btnEditarClick();
    EXPECT_EQ(Controle<QLineEdit>("edtSERVICO")->text(), "10,13");
    Altera("edtFANTASIA", "BOA MESA");
    Altera("edtGERAL_NFCE", "2.147.483.647");
    form_->advglwbtnbgravarClick();
    ASSERT_EQ(UltimaMensagem(), "As configurações só terão efeito depois da reinicialização do sistema!");
    EXPECT_EQ(Consulta("select servico || '|' || aliquota_simples || '|' || geral_nfce || '|' || fantasia "
                       "from configuracao"),
              "10.1250|3.9375|2147483647|BOA MESA");
}

// The tax authority's services (status, disablement) are the company's
// state's: the city picked sets both.
TEST_F(CadConfiguracaoTest, TheServicesStateFollowsTheCompanysCity) {
    ASSERT_EQ(Consulta("select ws_uf from configuracao"), "SP");
    form_->btnEditarClick();
    WhenModalShown<TfPesqCidades>([](TfPesqCidades* pesquisa) {
        pesquisa->edtValorPesquisa->setText("belo horizonte");
        pesquisa->btnlocalizarClick();
        pesquisa->btnSelecionarClick();
    });
    form_->sb_cidadesClick();
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Consulta("select uf || '|' || ws_uf || '|' || codcidade from configuracao"), "MG|MG|3106200");

    // A row whose city was picked before keeps its state at the next save.
    Grava("update configuracao set ws_uf = 'SP'");
    form_->btnEditarClick();
    form_->advglwbtnbgravarClick();
    EXPECT_EQ(Consulta("select ws_uf from configuracao"), "MG");
}

// The store's list on the settings form: beside the certificate the
// settings' password opens, a PFX made with another password is listed,
// saying it is there and does not open with the password given; that row
// cannot be picked, the certificate can.
TEST_F(CadConfiguracaoTest, CertificatePickerNamesAFileThePasswordDoesNotOpen) {
    const TPkiTeste& pki = TPkiTeste::Padrao();
    const fs::path store = fs::path(pasta_) / "Certificados";
    fs::create_directories(store);
    for (const auto& [arquivo, senha] : {std::pair{"empresa.pfx", "Cert#Segredo"}, {"filial.pfx", "Outra#Senha-7"}})
        SaidaComando("openssl pkcs12 -export -in " + Aspas(pki.ClienteCert) + " -inkey " + Aspas(pki.ClienteChave) +
                     " -passout " + Aspas(std::string("pass:") + senha) + " -out " + Aspas((store / arquivo).string()));
    dm_->NFCe.SSL().PastaCertificados = store.string();
    form_->btnEditarClick();

    std::vector<std::string> linhas;
    std::string serieDaLinha2 = "<não lida>";
    WhenModalShown<TfrSelecionarCertificado>([&](TfrSelecionarCertificado* janela) {
        QTableWidget* grade = janela->StringGrid1;
        for (int l = 0; l < grade->rowCount(); ++l)
            linhas.push_back(grade->item(l, 0)->text().toStdString() + " | " +
                             (grade->item(l, 1) ? grade->item(l, 1)->text().toStdString() : "-"));
        grade->setCurrentCell(1, 0);
        serieDaLinha2 = janela->Serie();
        janela->btnOK->click();
    });
    form_->btcert1Click();
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          pki.ClienteSerie + " | " + TPkiTeste::RazaoSocial,
                          "O arquivo filial.pfx está na pasta Certificados, mas não abre com a senha informada. | -"}));
    EXPECT_EQ(serieDaLinha2, "");
    EXPECT_EQ(Controle<QLineEdit>("edtCERT_SERIE")->text(), "");

    WhenModalShown<TfrSelecionarCertificado>([](TfrSelecionarCertificado* janela) { janela->btnOK->click(); });
    form_->btcert1Click();
    EXPECT_EQ(Controle<QLineEdit>("edtCERT_SERIE")->text().toStdString(), pki.ClienteSerie);
    EXPECT_TRUE(dialogos_->Shown().empty());
    form_->advglwbtnbcancelarClick();
}

} // namespace
