#include "pos/core/udm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "platform/IniFile.h"
#include "platform/PasswordHash.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/receb/uDMRest.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uRota.h"
#include "pos/core/uStatus.h"
#include "pos/principal/uLogin.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/pos/udmFixture.h"
#include "tests/support/ServidorSmtpTeste.h"
#include "tests/support/TempDatabase.h"

namespace {

// rota.ini pointing at a database that cannot be reached.
constexpr const char* SemBanco = "[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=/nao/existe/VANTORA.FDB\r\n";

} // namespace

TEST_F(PastaPrograma, NewRotaIniGetsEveryDefaultInSectionOrder) {
    TDM dm(pasta_);
    TIniFile ini(Rota());
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"ESTILO", "SERVIDORES", "IMPRESSAO", "COMANDAS", "CONEXAO", "CONFIRMACOES",
                                        "GRIDPRODUTOS", "GRIDGRUPOS", "GRIDMAPA", "FIDELIDADE"}));
    struct { const char* secao; const char* chave; std::string valor; } chaves[] = {
        {"CONEXAO", "USUARIO", "SYSDBA"}, {"CONEXAO", "SENHA", "pondwrift"},
        {"CONEXAO", "BANCO", pasta_ + "DADOS/VANTORA.FDB"}, {"CONEXAO", "SERVIDOR", "LOCALHOST"},
        {"CONEXAO", "PORTA", "3050"}, {"CONEXAO", "DRIVER", "FB"}, {"CONEXAO", "LIB", "libfbclient.so.2"},
        {"CONEXAO", "MODULO", "SERVIDOR"}, {"CONEXAO", "TEMPO_CONEXAO", "5"}, {"CONEXAO", "TERMINAL", "1"},
        {"ESTILO", "TEMA", "Windows"},
        {"CONFIRMACOES", "CABECALHO", "N"},
        {"GRIDPRODUTOS", "LINHAS", "6"}, {"GRIDPRODUTOS", "COLUNAS", "4"}, {"GRIDMAPA", "COLUNAS", "4"},
        {"GRIDMAPA", "LINHAS", "6"}, {"GRIDMAPA", "TEMPO", "5"}, {"COMANDAS", "SERVIDOR", pasta_ + "comandas"},
        {"COMANDAS", "NOME", "comandas"}, {"IMPRESSAO", "PROGRAMA", pasta_ + "Impressao/impressao"},
        {"IMPRESSAO", "NOME", "impressao"}, {"IMPRESSAO", "CAIXA", "Servidor"}, {"IMPRESSAO", "PRINTNOME", ""},
        {"IMPRESSAO", "VISUALIZAR", "S"}, {"SERVIDORES", "TEMPO_STATUS", "10"}, {"SERVIDORES", "ATIVO", "S"},
        {"GRIDGRUPOS", "LINHAS", "6"}, {"GRIDGRUPOS", "COLUNAS", "6"}, {"FIDELIDADE", "GRUPO", "0"},
        {"FIDELIDADE", "EMPRESA", "0"}, {"FIDELIDADE", "ATIVO", "N"}, {"FIDELIDADE", "RELOAD", "10"},
        {"FIDELIDADE", "CKNET", "https://www.google.com"},
    };
    for (auto& c : chaves) {
        EXPECT_TRUE(ini.ValueExists(c.secao, c.chave)) << c.secao << " " << c.chave;
        EXPECT_EQ(ini.ReadString(c.secao, c.chave, "?"), c.valor) << c.secao << " " << c.chave;
    }
    EXPECT_EQ(ini.ReadSection("GRIDMAPA"), (std::vector<std::string>{"COLUNAS", "LINHAS", "TEMPO"}));
    EXPECT_FALSE(ini.SectionExists("RDW"));
    EXPECT_EQ(dm.rota.vPortaRDW, 8082);
    EXPECT_EQ(dm.rota.vAbreRDW, "S");
    EXPECT_EQ(dm.rota.vbanco, pasta_ + "DADOS/VANTORA.FDB");
    EXPECT_EQ(dm.rota.vtReload, 5);
    EXPECT_EQ(dm.rota.vCGridGrupos, 6);
    struct stat st{};
    ASSERT_EQ(stat(Rota().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A copy written by hand, readable by everyone and with a negative
// connection time: the time is the default's and the file (it holds the
// password) becomes its owner's only.
TEST_F(PastaPrograma, PartialRotaIniIsCompletedAndKeepsWhatItHas) {
    EscreveRota(std::string(SemBanco) +
                "USUARIO=   \r\nLIB=C:\\PDV\\fbclient.dll\r\nTEMPO_CONEXAO=-1\r\n"
                "[GRIDMAPA]\r\nCOLUNAS=0\r\nLINHAS=9\r\nTEMPO=0\r\n"
                "[ESTILO]\r\nTEMA=Carbon\r\n"
                "[FIDELIDADE]\r\nGRUPO=3\r\n");
    ASSERT_EQ(chmod(Rota().c_str(), 0644), 0);
    TDM dm(pasta_);
    TIniFile ini(Rota());
    struct stat st{};
    ASSERT_EQ(stat(Rota().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dm.rota.vTempoConexao, 5);
    EXPECT_EQ(dm.Banco.Params.ConnectTimeout, 5);
    EXPECT_EQ(dm.rota.vcGridMapa, 4);
    EXPECT_EQ(dm.rota.vlGridMapa, 9);
    EXPECT_EQ(dm.rota.vtReload, 5);
    EXPECT_EQ(ini.ReadString("GRIDMAPA", "COLUNAS", ""), "4");
    EXPECT_EQ(ini.ReadString("GRIDMAPA", "TEMPO", ""), "5");
    EXPECT_EQ(ini.ReadString("GRIDMAPA", "LINHAS", ""), "9");
    EXPECT_EQ(dm.rota.vusu, "   ");
    EXPECT_EQ(ini.ReadString("CONEXAO", "USUARIO", ""), "   ");
    EXPECT_EQ(dm.rota.vlib, "C:/PDV/fbclient.dll");
    EXPECT_EQ(ini.ReadString("CONEXAO", "LIB", ""), "C:\\PDV\\fbclient.dll");
    EXPECT_EQ(dm.rota.vEstilo, "Carbon");
    EXPECT_EQ(dm.rota.vGrupo, 3);
    EXPECT_EQ(ini.ReadString("CONEXAO", "SENHA", ""), "pondwrift");
    EXPECT_FALSE(ini.SectionExists("RDW"));
    EXPECT_EQ(dm.rota.vPortaRDW, 8082);
    EXPECT_EQ(dm.rota.vAbreRDW, "S");
}

TEST_F(PastaPrograma, RdwKeysAreReadAsWritten) {
    EscreveRota(std::string(SemBanco) + "[RDW]\r\nAbre=N\r\nPorta=9090\r\n");
    TDM dm(pasta_);
    EXPECT_EQ(dm.rota.vAbreRDW, "N");
    EXPECT_EQ(dm.rota.vPortaRDW, 9090);
}

// BANCO is read as the scripts of make run read it (scripts/rota-ini.sh, run
// on the same table by tests/scripts/prepare-run.sh): the database the
// program opens is the one they upgrade.
TEST_F(PastaPrograma, BancoIsReadAsTheScriptsReadIt) {
    std::ifstream tabela(PDV_SOURCE_DIR "/tests/fixtures/rota-banco.txt");
    ASSERT_TRUE(tabela);
    int casos = 0;
    for (std::string linha; std::getline(tabela, linha);) {
        if (linha.empty() || linha[0] == '#') continue;
        const size_t barra = linha.rfind('|');
        ASSERT_NE(barra, std::string::npos) << linha;
        std::string lido = linha.substr(barra + 1);
        if (lido.rfind("<pasta>", 0) == 0) lido = pasta_ + lido.substr(7);
        EscreveRota("[CONEXAO]\r\nBANCO=" + linha.substr(0, barra) + "\r\n");
        EXPECT_EQ(TRota::Le(pasta_).vbanco, lido) << linha;
        ++casos;
    }
    EXPECT_GT(casos, 0);
}

TEST_F(PastaPrograma, UnreachableDatabaseShowsOneErrorAndEndsTheRun) {
    EscreveRota(SemBanco);
    TDM dm(pasta_);
    EXPECT_TRUE(dm.ConexaoFalhou());
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Erro ao conectar o banco de dados, Verifique em configurações!\rBanco Rejeitado : "
              "/nao/existe/VANTORA.FDB\r"
              "O banco de dados \"/nao/existe/VANTORA.FDB\" não foi encontrado ou não pôde ser aberto. Confira "
              "BANCO em [CONEXAO] do rota.ini: é o caminho do banco no terminal servidor.");
    EXPECT_FALSE(dm.Banco.Connected());
    TIniFile ini(Rota());
    EXPECT_EQ(ini.ReadString("GRIDPRODUTOS", "LINHAS", ""), "6");
    EXPECT_EQ(ini.ReadString("FIDELIDADE", "CKNET", ""), "https://www.google.com");
}

// The program refuses a database of another structure at start: an older
// one naming the command that upgrades it, rather than failing in the middle
// of a sale; a newer one naming how to update this terminal, since a
// program not yet rebuilt would write what the newer rules no longer allow.
// A database of its own version (the neighbour) opens as before.
TEST_F(PastaPrograma, DatabaseOfAnotherVersionIsRefusedAtStart) {
    struct Caso {
        const char* nome;
        std::vector<std::string> muda;  // what makes the database of another version
        std::vector<std::string> diz;   // what the refusal says; none: it opens
    };
    TempDatabase modelo(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    const int versao = std::stoi(modelo.Value("SELECT VERSAO FROM versao_banco"));
    const Caso casos[] = {
        {"current", {}, {}},
        {"older version", {"UPDATE versao_banco SET VERSAO = VERSAO - 1"},
         {"versão anterior do programa (versão " + std::to_string(versao - 1) + "; este programa precisa da " +
              std::to_string(versao) + ")",
          "neste terminal, atualize o banco com sudo make run ou sudo scripts/upgrade-db "}},
        {"no version recorded", {"DROP TABLE versao_banco"}, {"versão anterior do programa (versão 0;"}},
        {"newer version", {"UPDATE versao_banco SET VERSAO = VERSAO + 1"},
         {"é de uma versão mais nova do programa (versão " + std::to_string(versao + 1) + "; este programa é da " +
              std::to_string(versao) + ")",
          "Este terminal é o que guarda o banco: atualize o programa deste terminal para a versão do programa que "
          "atualizou o banco",
          "sudo make run"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
        for (const auto& sql : caso.muda) banco.ExecuteAll({sql});
        EscreveRota("[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" + banco.Path() + "\r\n");
        dialogos_->ClearShown();
        TDM dm(pasta_);
        EXPECT_EQ(dm.ConexaoFalhou(), !caso.diz.empty());
        if (caso.diz.empty()) {
            EXPECT_TRUE(dialogos_->Shown().empty());
            continue;
        }
        EXPECT_FALSE(dm.Banco.Connected());
        ASSERT_EQ(dialogos_->Shown().size(), 1u);
        EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
        const std::string& texto = dialogos_->Shown()[0].text;
        for (const auto& parte : caso.diz) EXPECT_NE(texto.find(parte), std::string::npos) << parte << " in " << texto;
        EXPECT_EQ(texto.find("Verifique em configurações"), std::string::npos) << texto;
    }
}

namespace {

// Scripted answers, with something done while each question is on screen
// (another program lets the database go while the cashier reads).
class DialogosComAcao : public ScriptedDialogs {
public:
    std::function<void()> aoPerguntar;
    std::vector<DialogButtons> botoes;
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                            DialogIcon icon) override {
        botoes.push_back(buttons);
        if (aoPerguntar) aoPerguntar();
        return ScriptedDialogs::MessageBox(text, title, buttons, icon);
    }
};

} // namespace

// While scripts/upgrade-db holds the database (the lock a Firebird engine
// takes on the whole file), a terminal that starts is told only that, in
// Portuguese, not with the engine's English text nor as a settings error,
// and is offered to try again: Yes once the upgrade let go connects, No
// ends the run. Enter, the cashier's key, answers Yes (tries again).
TEST_F(PastaPrograma, DatabaseHeldByTheUpgradeOffersToTryAgain) {
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    EscreveRota("[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" + banco.Path() + "\r\n");
    auto proprios = std::make_unique<DialogosComAcao>();
    DialogosComAcao& dialogos = *proprios;
    SetDialogs(std::move(proprios));
    int arquivo = open(banco.Path().c_str(), O_RDWR);
    ASSERT_GE(arquivo, 0);
    ASSERT_EQ(flock(arquivo, LOCK_EX | LOCK_NB), 0);
    auto confereAPergunta = [&](size_t quantas) {
        ASSERT_EQ(dialogos.Shown().size(), quantas);
        EXPECT_EQ(dialogos.botoes, std::vector<DialogButtons>(quantas, DialogButtons::YesNoEnterYes));
        dialogos.botoes.clear();
        for (const auto& d : dialogos.Shown()) {
            EXPECT_EQ(d.kind, DialogKind::Question);
            EXPECT_NE(d.text.find("está em uso exclusivo no terminal servidor, em geral pela atualização da sua "
                                  "estrutura (scripts/upgrade-db"), std::string::npos) << d.text;
            EXPECT_NE(d.text.find("Tentar de novo?"), std::string::npos) << d.text;
            for (const char* fora : {"lock", "Verifique em configurações", "Banco Rejeitado"})
                EXPECT_EQ(d.text.find(fora), std::string::npos) << fora << " in " << d.text;
        }
    };
    {
        // Yes while it is still held asks again; No ends the run.
        dialogos.QueueAnswer(DialogResult::Yes);
        dialogos.QueueAnswer(DialogResult::No);
        TDM dm(pasta_);
        EXPECT_TRUE(dm.ConexaoFalhou());
        confereAPergunta(2);
    }
    dialogos.ClearShown();
    // The upgrade lets go while the question is on screen: Yes connects.
    dialogos.aoPerguntar = [&] {
        if (arquivo >= 0) close(arquivo);
        arquivo = -1;
    };
    dialogos.QueueAnswer(DialogResult::Yes);
    TDM dm(pasta_);
    EXPECT_FALSE(dm.ConexaoFalhou());
    confereAPergunta(1);
}

TEST_F(PastaPrograma, StatusWindowFollowsTheFiscalSteps) {
    EscreveRota(SemBanco);
    TDM dm(pasta_);
    for (int status : {0, 12, 13, 255, -1}) dm.NFCeStatusChange(status);
    EXPECT_EQ(dm.fStatus(), nullptr);

    const char* textos[] = {
        "Verificando Status do servico...", "Enviando dados da NFe...", "Recebendo dados da NFe...",
        "Consultando NFe...", "Enviando cancelamento de NFe...", "Enviando pedido de Inutilização...",
        "Consultando Recibo de Lote...", "Consultando Cadastro...", "Enviando Email...",
        "Enviando Carta de Correção...", "Enviando Evento...",
    };
    TfStatus* janela = nullptr;
    for (int status = 1; status <= 11; ++status) {
        dm.NFCeStatusChange(status);
        ASSERT_NE(dm.fStatus(), nullptr);
        if (!janela) janela = dm.fStatus();
        EXPECT_EQ(dm.fStatus(), janela) << "the window is made once";
        EXPECT_TRUE(janela->isVisible());
        EXPECT_EQ(janela->pnlprocesso->text().toStdString(), textos[status - 1]);
    }
    EXPECT_EQ(janela->size(), QSize(368, 120));
    EXPECT_TRUE(janela->windowFlags() & Qt::FramelessWindowHint);
    dm.NFCeStatusChange(12);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->pnlprocesso->text().toStdString(), "Enviando Evento...");
    dm.NFCeStatusChange(0);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(dm.fStatus(), janela);
}


// The fiscal component's mail sender: this machine's port 25 until the back
// office sets the server, no SSL/TLS, three attempts, texts of the program
// read as Windows-1252 where they are not UTF-8 and sent as UTF-8.
TEST_F(PastaPrograma, MailSenderIsLinkedAndTriesThreeTimesInUtf8) {
    EscreveRota(SemBanco);
    TDM dm(pasta_);
    TFiscMail& mail = dm.FiscMail1;
    EXPECT_EQ(dm.NFCe.MAIL(), &mail);
    EXPECT_EQ(mail.Host, "127.0.0.1");
    EXPECT_EQ(mail.Port, 25);
    EXPECT_FALSE(mail.SetSSL || mail.SetTLS);

    auto envia = [&](TServidorSmtpTeste& smtp) {
        mail.Port = smtp.Porta();
        mail.Clear();
        mail.From = "caixa@bar.test";
        mail.AddAddress("cliente@bar.test", "Jos\xC9");  // "JOSÉ" typed in Windows-1252
        mail.Subject = "Nota fiscal de S\xE3o Paulo";
        mail.Body = "<p>Obrigado, a\xE7\xE3o conclu\xED" "da</p>";
        mail.AltBody = "Caf\xC3\xA9";  // already UTF-8: kept as it is
        mail.Send();
    };
    {
        TServidorSmtpTeste smtp(false, 2);  // takes the message at the third attempt
        ASSERT_NO_THROW(envia(smtp));
        EXPECT_EQ(smtp.Tentativas(), 3);
        ASSERT_EQ(smtp.Mensagens().size(), 1u);
        const std::string dados = smtp.Mensagens()[0].dados;
        EXPECT_NE(dados.find("Subject: =?UTF-8?B?" + CodificarBase64("Nota fiscal de São Paulo") + "?="),
                  std::string::npos) << dados;
        EXPECT_NE(dados.find("To: =?UTF-8?B?" + CodificarBase64("JosÉ") + "?= <cliente@bar.test>"),
                  std::string::npos) << dados;
        EXPECT_NE(dados.find(CodificarBase64("<p>Obrigado, ação concluída</p>")), std::string::npos) << dados;
        EXPECT_NE(dados.find(CodificarBase64("Café")), std::string::npos) << dados;
        EXPECT_NE(dados.find("text/html; charset=UTF-8"), std::string::npos);
    }
    {
        TServidorSmtpTeste smtp(true);  // refuses every message
        EXPECT_THROW(envia(smtp), EFiscDFeException);
        EXPECT_EQ(smtp.Tentativas(), 3);
    }
}

TEST_F(BancoReal, StartsAgainstTheDatabaseAndReadsTheSettingsRow) {
    TDM dm(pasta_);
    EXPECT_FALSE(dm.ConexaoFalhou());
    EXPECT_TRUE(dialogos_->Shown().empty());
    EXPECT_EQ(DM, &dm);
    EXPECT_EQ(dm.vMEI, "S");
    EXPECT_EQ(dm.vsenhacouvert, "h");
    EXPECT_EQ(dm.vpedesenhacouvert, "S");
    EXPECT_FALSE(dm.qConfig.Active());

    // The cashier printer row follows the connection.
    dm.Banco.Connect();
    ASSERT_TRUE(dm.qimpcaixa.Active());
    EXPECT_EQ(dm.qimpcaixa.FieldByName("NOME").AsString(), "CAIXA");
    dm.Banco.Disconnect();
    EXPECT_FALSE(dm.qimpcaixa.Active());

    // The loyalty client the start-up hands in takes the defaults written.
    EXPECT_EQ(dm.DMRest, nullptr);
    TDMRest fidelidade(dm.rota, dm.Banco, dm.transacao);
    EXPECT_EQ(fidelidade.vPorta, 82);
    EXPECT_EQ(fidelidade.vLogin, "belmor");
    EXPECT_EQ(fidelidade.vSenha, "dorvanix@7304");
    TIniFile ini(Rota());
    EXPECT_EQ(ini.ReadSection("FIDELIDADE"), (std::vector<std::string>{"GRUPO", "EMPRESA", "ATIVO", "RELOAD", "CKNET",
                                                                         "HOST", "PORTA", "LOGIN", "SENHA"}));
    EXPECT_EQ(ini.ReadString("FIDELIDADE", "HOST", ""), "localhost");
    EXPECT_EQ(ini.ReadString("CONEXAO", "SERVIDOR", ""), "  ");
}

TEST_F(BancoReal, ExecutaScript) {
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());
    dm.Banco.Disconnect();
    EXPECT_EQ(dm.executascript(""), "A requisição está vazia");
    EXPECT_FALSE(dm.Banco.Connected()) << "an empty script touches nothing";
    EXPECT_FALSE(dm.transacao.Active());

    int antes = Acabamentos();
    EXPECT_EQ(dm.executascript("insert into acabamento (codigo, descricao) values (901, 'Sem gelo');\n"
                               "insert into acabamento (codigo, descricao) values (902, 'Bem passado');"),
              "SUCESSO");
    EXPECT_EQ(Acabamentos(), antes + 2) << "committed";

    // Work of the shared transaction that was not committed goes with a failed script.
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL("insert into acabamento (codigo, descricao) values (903, 'Pendente')");
    q.ExecSQL();
    EXPECT_THROW(dm.executascript("insert into acabamento (codigo, descricao) values (904, 'Nova');\n"
                                  "insert into acabamento (codigo, descricao) values (901, 'Repetida');"),
                 EDatabaseError);
    EXPECT_TRUE(dm.transacao.Active()) << "the transaction stays open";
    q.SetSQL("select count(*) from acabamento where codigo in (903, 904)");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    q.Close();
    EXPECT_EQ(Acabamentos(), antes + 2);
}

TEST_F(BancoReal, NewRegistrationsGetTheirCodesAndDerivedColumns) {
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());

    // An empty table starts at 1; a product without a bar code gets its code padded.
    dm.qProdutos.Open();
    dm.qProdutos.Append();
    EXPECT_EQ(dm.qProdutos.FieldByName("CSTICMS").AsString(), "90");
    dm.qProdutos.FieldByName("NOME").SetString("Chope");
    dm.qProdutos.Post();
    EXPECT_EQ(dm.qProdutos.FieldByName("CODIGO").AsInteger(), 1);
    EXPECT_EQ(dm.qProdutos.FieldByName("BARRAS").AsString(), "000001");
    EXPECT_EQ(dm.qProdutos.FieldByName("CST").AsString(), "090");
    dm.qProdutos.Append();
    dm.qProdutos.FieldByName("CODIGO").SetInteger(12345678);
    dm.qProdutos.FieldByName("NOME").SetString("Caipirinha");
    dm.qProdutos.FieldByName("CSTICMS").SetString("60");
    dm.qProdutos.Post();
    EXPECT_EQ(dm.qProdutos.FieldByName("BARRAS").AsString(), "12345678");
    EXPECT_EQ(dm.qProdutos.FieldByName("CST").AsString(), "060");

    // A new client's code follows the highest code of any type (the generator's).
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL("insert into clientes (codigo, tipo, nome) values (11, 3, 'A')");
    q.ExecSQL();
    q.SetSQL("insert into clientes (codigo, tipo, nome) values (40, 1, 'B')");
    q.ExecSQL();
    dm.qClientes.Open();
    dm.qClientes.Append();
    EXPECT_EQ(dm.qClientes.FieldByName("BLOQUEIO").AsString(), "S");
    EXPECT_FALSE(dm.qClientes.FieldByName("CADASTRO").IsNull());
    dm.qClientes.FieldByName("TIPO").SetInteger(3);
    dm.qClientes.FieldByName("NOME").SetString("Cartão");
    dm.qClientes.FieldByName("CONVENIO").SetInteger(1);
    dm.qClientes.Post();
    EXPECT_EQ(dm.qClientes.FieldByName("CODIGO").AsInteger(), 41);
    EXPECT_EQ(dm.qClientes.FieldByName("SOCIO").AsString(), "000041");
    dm.transacao.RollbackRetaining();
}

TEST_F(BancoReal, MasterHoldsEveryRightOthersKeepTheirsAndPasswordsAreHashed) {
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());
    const char* direitos[] = {"GRUPOS", "ESTOQUE", "ACABAMENTO", "VENDAS", "GARCON", "USUARIOS",
                              "PRODUTOS", "PEDIDOS", "CLIENTES", "OPERACIONAL", "CONVENIOS", "FPAGAMENTOS",
                              "ENTRASAICAIXA", "CONFIGURACAO", "IMPRESSORAS", "CANCPEDIDOS", "PEDIDORAPIDO"};
    dm.qUsuarios.Open();
    for (const char* master : {"N", "S"}) {
        dm.qUsuarios.Append();
        EXPECT_EQ(dm.qUsuarios.FieldByName("VENDAS").AsString(), "N");
        dm.qUsuarios.FieldByName("LOGIN").SetString(std::string("U") + master);
        dm.qUsuarios.FieldByName("SENHA").SetString("1234");
        dm.qUsuarios.FieldByName("MASTER").SetString(master);
        for (const char* d : direitos) dm.qUsuarios.FieldByName(d).SetString(master[0] == 'S' ? "N" : "S");
        dm.qUsuarios.Post();
        // A master is saved with every right; any other user with the ones ticked.
        for (const char* d : direitos) EXPECT_EQ(dm.qUsuarios.FieldByName(d).AsString(), "S") << d;
        EXPECT_TRUE(PasswordHash::Verify("1234", dm.qUsuarios.FieldByName("SENHA").AsString()));
    }
    EXPECT_EQ(dm.qUsuarios.FieldByName("CODIGO").AsInteger(), 2);
    // Saving again keeps the hash as it is.
    std::string hash = dm.qUsuarios.FieldByName("SENHA").AsString();
    dm.qUsuarios.Edit();
    dm.qUsuarios.FieldByName("MASTER").SetString("N");
    dm.qUsuarios.Post();
    EXPECT_EQ(dm.qUsuarios.FieldByName("SENHA").AsString(), hash);
    EXPECT_EQ(dm.qUsuarios.FieldByName("PEDIDOS").AsString(), "S") << "no longer master: the rights stay as they are";

    // The couvert password reaches the module hashed after the settings row is saved.
    dm.qConfig.Open();
    dm.qConfig.Edit();
    dm.qConfig.FieldByName("SENHACOUVERT").SetString("4321");
    dm.qConfig.FieldByName("PEDISENHACOUVERT").SetString("N");
    dm.qConfig.Post();
    EXPECT_TRUE(PasswordHash::Verify("4321", dm.vsenhacouvert));
    EXPECT_EQ(dm.vpedesenhacouvert, "N");
    dm.transacao.RollbackRetaining();
}

namespace {

// The module on a database of the Firebird server of 127.0.0.1, whose
// connection another terminal may end.
class ModuloNoServidor : public ModuloDados {
protected:
    static void SetUpTestSuite() { CriaBancoNoServidor(); }
    void SetUp() override {
        if (!db_) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
        ModuloDados::SetUp();
    }
    void TearDown() override {
        if (db_) ModuloDados::TearDown();
    }
    // The module's connection ended by the server's administrator (as the
    // statements of an upgrade that waits end it); back once it is gone.
    void EncerraAConexao() {
        TDbQuery q(dm_->Banco);
        q.SetSQL("select current_connection from rdb$database");
        q.Open();
        const std::string anexacao = q.Fields(0).AsString();
        q.Close();
        Grava("delete from mon$attachments where mon$attachment_id = " + anexacao);
        while (Committed("select count(*) from mon$attachments where mon$attachment_id = " + anexacao) != "0")
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A booking through the guard of every form handler, as the cashier makes it.
    void Reserva(int codigo) {
        ExecutaComGuarda([&] {
            Executa("insert into acabamento (codigo, descricao) values (" + std::to_string(codigo) + ", 'Sem gelo')");
            dm_->transacao.Commit();
        });
    }
};

} // namespace

// The structure changed while the program ran (its connection ended, the
// database upgraded or replaced by another version's): connecting again
// refuses it with the start's message, every action is refused, nothing is
// booked; once the database is of this program's version again the next
// action works.
TEST_F(ModuloNoServidor, ReconnectionToAnotherVersionIsRefusedAsAtStart) {
    const std::string versao = Committed("select versao from versao_banco");
    const int antes = Acabamentos();
    const struct {
        const char* nome;
        int versao;
        const char* diz;
    } casos[] = {
        {"newer", std::stoi(versao) + 1, "é de uma versão mais nova do programa (versão "},
        {"older", std::stoi(versao) - 1, "tem a estrutura de uma versão anterior do programa (versão "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos_->ClearShown();
        EncerraAConexao();
        Grava("update versao_banco set versao = " + std::to_string(caso.versao));
        Reserva(911);
        Reserva(912);
        Grava("update versao_banco set versao = " + versao);
        ASSERT_EQ(dialogos_->Shown().size(), 2u) << "each action is refused";
        for (const auto& dito : dialogos_->Shown()) {
            EXPECT_EQ(dito.kind, DialogKind::Error);
            // One message, the start's: no word of a break being retried.
            EXPECT_TRUE(dito.text.starts_with("O banco de dados ")) << dito.text;
            EXPECT_NE(dito.text.find(caso.diz + std::to_string(caso.versao)), std::string::npos) << dito.text;
        }
        EXPECT_FALSE(dm_->Banco.Connected());
        EXPECT_EQ(Acabamentos(), antes) << "nothing booked on the other structure";
    }
    dialogos_->ClearShown();
    Reserva(913);
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->Shown()[0].text;
    EXPECT_EQ(Acabamentos(), antes + 1);
    Grava("delete from acabamento where codigo = 913");
}

// The program waits at its login while the database is upgraded under it
// (its connection ended, the version raised): logging in says what the start
// would, not that the user could not be checked, and logs nobody in.
TEST_F(ModuloNoServidor, LoginAfterTheStructureChangedGivesTheStartsMessage) {
    const std::string versao = Committed("select versao from versao_banco");
    TfLogin login;
    login.edtusu->setText("ADMIN");
    login.edtsenha->setText("1234");
    dialogos_->ClearShown();
    EncerraAConexao();
    Grava("update versao_banco set versao = versao + 1");
    login.btnacessarClick();
    Grava("update versao_banco set versao = " + versao);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    const std::string dito = dialogos_->Shown()[0].text;
    EXPECT_TRUE(dito.starts_with("O banco de dados ")) << dito;
    EXPECT_NE(dito.find("é de uma versão mais nova do programa (versão " + std::to_string(std::stoi(versao) + 1)),
              std::string::npos)
        << dito;
    EXPECT_FALSE(login.Resultado());
    EXPECT_FALSE(dm_->Banco.Connected());
}
