// Two terminals of one bar: the server terminal (MODULO=SERVIDOR) and a
// client terminal (MODULO=CLIENTE), each with a program folder and rota.ini
// of its own, both on one database served by a Firebird server on 127.0.0.2
// that accepts encrypted connections only. Each terminal starts as the
// program does (data module, main window with its views, login); the test
// walks from one counter to the other.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/PasswordHash.h"
#include "pos/core/uFormularios.h"
#include "app/uRegistro.h"
#include "pos/core/udm.h"
#include "pos/caixa/uAbreCaixa.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/mapa/uMapaPedidos.h"
#include "pos/principal/uLogin.h"
#include "pos/principal/uPrincipal.h"
#include "pos/receb/uPagamento.h"
#include "pos/receb/uRecebimento.h"
#include "pos/vendas/uVendaRapida.h"
#include "tests/platform/ui/ModalDriver.h"
#include "tests/support/PeerCalado.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

struct TTerminal {
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfPrincipal> principal;
};

// The database lives on a Firebird server of its own, as on a bar's server
// terminal; the test's own connections (BancoReal's helpers) reach it too.
class DoisTerminais : public BancoReal {
protected:
    static void SetUpTestSuite() {
        if (!ServidorFirebirdRede::Disponivel()) return;
        rede_ = std::make_unique<ServidorFirebirdRede>();
        CriaBanco(std::make_unique<TempDatabase>(rede_->Acesso(), TempDatabase::TContents::Schema));
        GravaTodos({
            "update configuracao set servico = 10, cobrarservico = 'S', couvert = 'S', vcouvert = 5",
            "insert into usuarios (codigo, login, senha, master) values (1, 'ADMIN', '" +
                PasswordHash::Hash("1234", 1000) + "', 'S')",
            "insert into usuarios (codigo, login, senha, master) values (2, 'CAIXA', '" +
                PasswordHash::Hash("1111", 1000) + "', 'N')",
            "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (1, '0001', 'CERVEJA LONG NECK', 'CERVEJA', 12.50, 1, 'S')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (2, '0002', 'PORÇÃO DE FRITAS', 'FRITAS', 30.00, 1, 'S')",
            "insert into clientes (codigo, nome, tipo) values (10, 'ANA', 1)",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) "
            "values (1, 'DINHEIRO', 0, 0, 'N', 'N')",
        });
    }
    static void TearDownTestSuite() {
        BancoReal::TearDownTestSuite();
        rede_.reset();
    }

    void SetUp() override {
        if (!rede_) GTEST_SKIP() << "servidor Firebird não instalado";
        BancoReal::SetUp();
        servidor = Liga("servidor", "SERVIDOR", 1);
        cliente = Liga("cliente", "CLIENTE", 2);
    }

    void TearDown() override {
        for (TTerminal* t : {&cliente, &servidor}) {
            if (!t->dm) continue;
            Vai(*t);
            t->principal.reset();
            t->dm.reset();
        }
        RegistraVisao("TfVendaRapida", nullptr);
        RegistraVisao("TfMapaPedidos", nullptr);
        if (rede_) BancoReal::TearDown();
    }

    // A terminal's program folder with the rota.ini a bar's installer writes:
    // the server terminal's address, port, database and SYSDBA password, and
    // the terminal's role and number. The test refreshes the maps itself and runs no
    // print-server watch, so no timer of one terminal fires while the other
    // is in use.
    TTerminal Liga(const std::string& nome, const std::string& modulo, int numero) {
        const std::string pasta = pasta_ + nome + "/";
        std::filesystem::create_directories(pasta);
        const TServidorBanco acesso = rede_->Acesso();
        std::ofstream(pasta + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=" << acesso.Host << "\r\nPORTA=" << acesso.Porta
                                          << "\r\nBANCO=" << db_->Path() << "\r\nSENHA=" << acesso.Senha
                                          << "\r\nMODULO=" << modulo << "\r\nTERMINAL=" << numero
                                          << "\r\n[SERVIDORES]\r\nATIVO=N\r\n[GRIDMAPA]\r\nTEMPO=86400\r\n";
        TTerminal t;
        t.dm = std::make_unique<TDM>(pasta);
        EXPECT_FALSE(t.dm->ConexaoFalhou()) << nome;
        t.principal = std::make_unique<TfPrincipal>();
        // A closing's report goes to no printer here: nothing to give time to.
        t.principal->EsperaFechamento = std::chrono::milliseconds(0);
        return t;
    }

    // One process holds both terminals: the one in use is the program's data
    // module and the owner of the views it creates.
    static void Vai(TTerminal& t) {
        DM = t.dm.get();
        RegistraVisoesEFormularios(*t.principal);
    }

    // The main window's first showing runs the login.
    void Entra(TTerminal& t, const std::string& usuario, const std::string& senha) {
        Vai(t);
        WhenModalShown<TfLogin>([usuario, senha](TfLogin* login) {
            login->edtusu->setText(QString::fromStdString(usuario));
            login->edtsenha->setText(QString::fromStdString(senha));
            login->btnacessarClick();
            if (login->isVisible()) login->reject();
        });
        t.principal->show();
        QCoreApplication::sendPostedEvents(t.principal.get(), QEvent::MetaCall);
        ASSERT_EQ(t.principal->vlogado, "S") << usuario;
    }

    // The register opened with 100,00 from the terminal's cash button.
    void AbreCaixa(TTerminal& t) {
        Vai(t);
        WhenModalShown<TfAbreCaixa>([this](TfAbreCaixa* abertura) {
            abertura->edtvalor->setText("100,00");
            dialogos_->QueueAnswer(DialogResult::Yes);
            abertura->btnAbreClick();
            if (abertura->isVisible()) abertura->reject();
        });
        t.principal->btnCaixaClick();
        ASSERT_EQ(t.principal->vcaixaaberto, "S");
    }

    // A line typed into the quick sale: the product's code and Enter.
    static void Digita(TfVendaRapida& venda, const char* codigo) {
        venda.edtcodprod->setText(codigo);
        char enter = 13;
        venda.edtcodprodKeyPress(enter);
    }

    // Whether the terminal's own connection is encrypted on the wire.
    static std::string Criptografada(TTerminal& t) {
        TDbQuery q(t.dm->Banco);
        q.SetSQL("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database");
        q.Open();
        return q.Fields(0).AsString();
    }

    // The terminal's orders map, shown by its main window's button.
    static TfMapaPedidos* Mapa(TTerminal& t) {
        Vai(t);
        t.principal->btnMapaPedidosClick();
        return qobject_cast<TfMapaPedidos*>(t.principal->Visao("TfMapaPedidos"));
    }

    static std::vector<std::string> Tiles(const TfMapaPedidos& mapa) {
        std::vector<std::string> tiles;
        if (mapa.gridMapa->isHidden()) return tiles;
        for (int i = 0; i < mapa.gridMapa->Quantidade(); ++i)
            tiles.push_back(mapa.gridMapa->Botao(i)->text().toStdString());
        return tiles;
    }

    // The open tabs as the terminal reads them (pedidos_abertos and the
    // lines of each tab).
    static std::vector<std::string> Comandas(TTerminal& t) {
        TDbDataSet& q = t.dm->qpedidos;
        TDbDataSet& itens = t.dm->qitenspedidos;
        q.Close();
        q.Open();
        std::vector<std::string> comandas;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string c;
            for (const char* campo : {"CLIENTE", "NOME", "QPESSOAS", "CONSUMO", "SERVICO", "VLCOUVERT", "TOTAL"})
                c += q.FieldByName(campo).AsString() + "|";
            for (itens.First(); !itens.Eof(); itens.Next())
                c += " " + itens.FieldByName("PRODUTO").AsString() + " x " + itens.FieldByName("QUANTIDADE").AsString();
            comandas.push_back(c);
        }
        return comandas;
    }

    // The orders of the register as the terminal's cash consultation lists
    // them, each with its lines.
    static std::vector<std::string> Pedidos(TTerminal& t, int caixa) {
        Vai(t);
        TDbDataSet& caixas = t.dm->qConsCaixas;
        TDbDataSet& pedidos = t.dm->qResumoPedidos;
        TDbDataSet& itens = t.dm->qResumoItensPedido;
        caixas.Close();
        caixas.ParamByName("ini").SetDateTime(Date());
        caixas.ParamByName("fim").SetDateTime(Date());
        caixas.Open();
        std::vector<std::string> r;
        if (caixas.Locate("CODIGO", TDbValue(caixa)))
            for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
                std::string p;
                for (const char* campo :
                     {"CODCLI", "CLIENTE", "PESSOAS", "TOTAL", "SERVICO", "COUVERT", "APAGAR", "PAGO", "TROCO"})
                    p += pedidos.FieldByName(campo).AsString() + "|";
                for (itens.First(); !itens.Eof(); itens.Next())
                    p += " " + itens.FieldByName("NOME").AsString() + " x " + itens.FieldByName("QUANTIDADE").AsString();
                r.push_back(p);
            }
        caixas.Close();
        return r;
    }

    std::vector<std::string> Mensagens() const {
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }

    inline static std::unique_ptr<ServidorFirebirdRede> rede_;
    TTerminal servidor, cliente;
};

TEST_F(DoisTerminais, ClientTerminalSellsAndReceivesOnTheServersDatabase) {
    EXPECT_EQ(Criptografada(servidor), "TRUE");
    EXPECT_EQ(Criptografada(cliente), "TRUE");

    // The server terminal starts the day: login, register opened, orders map.
    ASSERT_NO_FATAL_FAILURE(Entra(servidor, "ADMIN", "1234"));
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Não existe caixa aberto!"}));
    ASSERT_NO_FATAL_FAILURE(AbreCaixa(servidor));
    const int caixa = servidor.principal->vncaixa;
    TfMapaPedidos* mapaServidor = Mapa(servidor);
    ASSERT_NE(mapaServidor, nullptr);
    EXPECT_TRUE(Tiles(*mapaServidor).empty());

    // The client terminal finds the register open.
    dialogos_->ClearShown();
    ASSERT_NO_FATAL_FAILURE(Entra(cliente, "CAIXA", "1111"));
    EXPECT_EQ(cliente.principal->vcaixaaberto, "S");
    EXPECT_EQ(cliente.principal->vncaixa, caixa);
    EXPECT_EQ(cliente.principal->barStatus[2]->text(), "Caixa:000001");
    EXPECT_EQ(servidor.principal->barStatus[3]->text(), " PDV: 0001");
    EXPECT_EQ(cliente.principal->barStatus[3]->text(), " PDV: 0002");

    // Its quick sale sends two lines to tab 10 for two people; the guest pays later.
    auto* venda = qobject_cast<TfVendaRapida*>(cliente.principal->Visao("TfVendaRapida"));
    ASSERT_NE(venda, nullptr);
    ASSERT_FALSE(venda->isHidden());
    venda->edtCodCli->setText("10");
    venda->edtpessoas->setText("2");
    venda->edtcodprod->setText("2");
    venda->edtcodprodKeyUp(106);  // quantity 2
    Digita(*venda, "1");
    Digita(*venda, "2");
    bool pagamentoAberto = false;
    WhenModalShown<TfRecebimento>([&pagamentoAberto](TfRecebimento* r) {
        pagamentoAberto = r->vCliente == 10;
        r->btnCancelarClick();
    });
    venda->btnProcessarClick();
    EXPECT_TRUE(pagamentoAberto);
    EXPECT_EQ(venda->tabItens.RecordCount(), 0);
    // Closed unpaid: the cashier is told the lines stay open on the tab.
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{
                               "A comanda 10 (ANA) continua aberta com 2 x CERVEJA (R$ 25,00); 1 x FRITAS (R$ 30,00), "
                               "R$ 55,00 ao todo. Esses itens serão cobrados no próximo recebimento desta comanda."}));
    dialogos_->ClearShown();

    // The lines reach the server terminal's orders map at its next refresh.
    Vai(servidor);
    mapaServidor->treloadTimer();
    // 2 x 12.50 + 30.00 consumed, 10 % service, 2 x 5.00 couvert.
    const std::vector<std::string> aberta{
        "10|ANA|2|55.00|5.50|10.00|70.50| CERVEJA LONG NECK x 2.000 PORÇÃO DE FRITAS x 1.000"};
    EXPECT_EQ(Comandas(servidor), aberta);
    EXPECT_EQ(Tiles(*mapaServidor), (std::vector<std::string>{"10\nANA\nPessoas: 2\nR$ 70,50"}));

    // The client terminal can neither close the register nor write the open
    // tab off, though its cashier would confirm.
    Vai(cliente);
    dialogos_->QueueAnswer(DialogResult::Yes);
    cliente.principal->btnCaixaClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"O CAIXA só pode ser fechado no Servidor!"}));
    EXPECT_EQ(Linhas("select codigo, sit, datafechamento from caixa"),
              (std::vector<std::string>{std::to_string(caixa) + "|A|"}));
    EXPECT_EQ(Consulta("select count(*) from perdas"), "0");
    EXPECT_EQ(cliente.principal->vcaixaaberto, "S");

    // The client terminal receives the tab: 100.00 in cash from its own map.
    dialogos_->ClearShown();
    TfMapaPedidos* mapaCliente = Mapa(cliente);
    ASSERT_NE(mapaCliente, nullptr);
    EXPECT_EQ(Comandas(cliente), aberta);
    ASSERT_EQ(mapaCliente->ClienteAtual(), 10);
    std::string troco;
    WhenModalShown<TfRecebimento>([&troco](TfRecebimento* r) {
        r->EsperaFinal = std::chrono::milliseconds(0);
        WhenModalShown<TfPagamento>([](TfPagamento* p) {
            p->edtValor->setText("100,00");
            p->pagar(0);
            if (p->isVisible()) p->reject();
        });
        for (int i = 0; i < r->gridFPagto->Quantidade(); ++i)
            if (r->gridFPagto->Botao(i)->text() == "DINHEIRO") r->gridFPagto->Botao(i)->click();
        troco = r->edtTroco->text().toStdString();
        r->btnConfirmarClick();
        if (r->isVisible()) r->reject();
    });
    mapaCliente->btnReceberClick();
    EXPECT_EQ(troco, "29,50");
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();

    // Both terminals see the order and the tab gone.
    EXPECT_TRUE(Tiles(*mapaCliente).empty());
    EXPECT_TRUE(Comandas(cliente).empty());
    Vai(servidor);
    mapaServidor->treloadTimer();
    EXPECT_TRUE(Tiles(*mapaServidor).empty());
    EXPECT_TRUE(Comandas(servidor).empty());
    const std::vector<std::string> pedido{
        "10|ANA|2|55.00|5.50|10.00|70.50|100.00|29.50| CERVEJA LONG NECK x 2.000 PORÇÃO DE FRITAS x 1.000"};
    EXPECT_EQ(Pedidos(servidor, caixa), pedido);
    EXPECT_EQ(Pedidos(cliente, caixa), pedido);
    // Paid at the client terminal by its user, into the server's register.
    EXPECT_EQ(Linhas("select forma, valor, caixa, usuario from pagcaixa"),
              (std::vector<std::string>{"1|100.00|" + std::to_string(caixa) + "|2"}));
}

// The server terminal's Firebird stops during a sale at the client terminal
// and starts again: the cashier is told in Portuguese why (the server does
// not answer), the lines typed stay on screen and are saved once when
// processed again, and the server terminal's orders map tells of the break
// once instead of at every refresh.
TEST_F(DoisTerminais, DatabaseServerStoppedAndStartedAgainUnderRunningTerminals) {
    ASSERT_NO_FATAL_FAILURE(Entra(servidor, "ADMIN", "1234"));
    ASSERT_NO_FATAL_FAILURE(AbreCaixa(servidor));
    TfMapaPedidos* mapaServidor = Mapa(servidor);
    ASSERT_NE(mapaServidor, nullptr);
    ASSERT_NO_FATAL_FAILURE(Entra(cliente, "CAIXA", "1111"));
    auto* venda = qobject_cast<TfVendaRapida*>(cliente.principal->Visao("TfVendaRapida"));
    ASSERT_NE(venda, nullptr);
    venda->edtCodCli->setText("10");
    Digita(*venda, "1");
    Digita(*venda, "2");
    ASSERT_EQ(venda->tabItens.RecordCount(), 2);
    dialogos_->ClearShown();

    db_->Release();
    rede_->Parar();
    const std::string perdida = "Conexão com o banco de dados perdida; tentando novamente…";
    bool pagamentoAberto = false;
    WhenModalShown<TfRecebimento>([&pagamentoAberto](TfRecebimento* r) {
        pagamentoAberto = true;
        r->btnCancelarClick();
    });
    venda->btnProcessarClick();
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens().front().rfind("Erro ao processar pedido.\r" + perdida + "\nO servidor " +
                                            rede_->Acesso().Host + ":" + rede_->Acesso().Porta + " não respondeu.",
                                        0),
              0u)
        << "com o motivo: " << Mensagens().front();
    EXPECT_FALSE(pagamentoAberto);
    EXPECT_EQ(venda->tabItens.RecordCount(), 2) << "the lines typed stay on screen";
    EXPECT_EQ(venda->pnlTotal->text(), "R$ 42,50");

    // The server terminal's map refreshes three times while its database is away.
    dialogos_->ClearShown();
    Vai(servidor);
    for (int tick = 0; tick < 3; ++tick) mapaServidor->treloadTimer();
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens().front().rfind(perdida + "\nO servidor " + rede_->Acesso().Host + ":", 0), 0u)
        << "com o motivo: " << Mensagens().front();

    rede_->Iniciar();
    dialogos_->ClearShown();
    mapaServidor->treloadTimer();
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();

    // Processed again at the client terminal: saved once, the payment follows.
    Vai(cliente);
    venda->btnProcessarClick();
    EXPECT_TRUE(pagamentoAberto);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens().front().rfind("A comanda 10 (ANA) continua aberta com ", 0), 0u) << Mensagens().front();
    dialogos_->ClearShown();
    EXPECT_EQ(venda->tabItens.RecordCount(), 0);
    EXPECT_EQ(Linhas("select cliente, produto, quantidade from pedidotemp order by produto"),
              (std::vector<std::string>{"10|1|1.000", "10|2|1.000"}));
    Vai(servidor);
    mapaServidor->treloadTimer();
    EXPECT_EQ(Tiles(*mapaServidor).size(), 1u);
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

// The SYSDBA password changes (scripts/start-firebird senha) under a running
// server terminal: its orders map tells of it once, in Portuguese and with
// the reason, never with Firebird's English nor the connection string, and
// takes up again once the server takes its password.
TEST_F(DoisTerminais, PasswordChangedUnderARunningTerminalIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(Entra(servidor, "ADMIN", "1234"));
    ASSERT_NO_FATAL_FAILURE(AbreCaixa(servidor));
    TfMapaPedidos* mapaServidor = Mapa(servidor);
    ASSERT_NE(mapaServidor, nullptr);
    dialogos_->ClearShown();
    const std::string antiga = rede_->Acesso().Senha;
    rede_->TrocarSenha("Outra-Senha-2025");
    for (int tick = 0; tick < 4; ++tick) mapaServidor->treloadTimer();
    const std::vector<std::string> mensagens = Mensagens();
    rede_->TrocarSenha(antiga);
    ASSERT_EQ(mensagens.size(), 1u) << mensagens.back();
    EXPECT_EQ(mensagens.front(), "Conexão com o banco de dados perdida; tentando novamente…\nUsuário ou senha recusados "
                                 "pelo servidor " + rede_->Acesso().Host + ":" + rede_->Acesso().Porta +
                                     ". Confira USUARIO e SENHA em [CONEXAO] do rota.ini: a senha é a do SYSDBA "
                                     "definida no terminal servidor.");
    dialogos_->ClearShown();
    mapaServidor->treloadTimer();
    EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
}

// A terminal that cannot connect shows the start-up text with the reason on a
// line of its own, without Firebird's English text and without the password.
TEST_F(DoisTerminais, FailedConnectionShowsTheReasonUnderTheStartUpText) {
    const TServidorBanco acesso = rede_->Acesso();
    PeerCalado calado(acesso.Host);
    const std::string semServidor = std::to_string(PortaLivre(acesso.Host));
    const std::string onde = acesso.Host + ":";
    struct {
        std::string rota;
        std::string motivo;
    } casos[] = {
        {"SENHA=senha-errada-123\r\nPORTA=" + acesso.Porta,
         "Usuário ou senha recusados pelo servidor " + onde + acesso.Porta + "."},
        {"SENHA=" + acesso.Senha + "\r\nPORTA=" + semServidor, "O servidor " + onde + semServidor + " não respondeu."},
        {"SENHA=" + acesso.Senha + "\r\nPORTA=" + std::to_string(calado.Porta()) + "\r\nTEMPO_CONEXAO=1",
         "O servidor " + onde + std::to_string(calado.Porta()) + " não respondeu em 1 s."},
    };
    int n = 0;
    for (const auto& caso : casos) {
        const std::string pasta = pasta_ + "falha" + std::to_string(++n) + "/";
        std::filesystem::create_directories(pasta);
        std::ofstream(pasta + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=" << acesso.Host << "\r\nBANCO=" << db_->Path()
                                          << "\r\n" << caso.rota << "\r\n";
        dialogos_->ClearShown();
        {
            TDM dm(pasta);
            EXPECT_TRUE(dm.ConexaoFalhou()) << caso.rota;
        }
        ASSERT_EQ(Mensagens().size(), 1u) << caso.rota;
        const std::string texto = Mensagens().front();
        const std::string parte =
            "Erro ao conectar o banco de dados, Verifique em configurações!\rBanco Rejeitado : " + db_->Path() + "\r";
        EXPECT_EQ(texto.substr(0, parte.size() + caso.motivo.size()), parte + caso.motivo) << texto;
        EXPECT_EQ(texto.find("senha-errada-123"), std::string::npos);
        EXPECT_EQ(texto.find(acesso.Senha), std::string::npos);
        for (const char* ingles : {"Error", "error", "password", "connection", "network"})
            EXPECT_EQ(texto.find(ingles), std::string::npos) << ingles << " in " << texto;
    }
}

}  // namespace

namespace {

// The server terminal closes the register the client terminal last saw and
// opens another: the client's sale and payment go into the register open
// when they are written, and its status bar follows at the next refresh.
// With no register open the client's quick sale refuses and stores nothing.
TEST_F(DoisTerminais, ClientTerminalBooksIntoTheRegisterOpenNow) {
    auto abre = [this](TTerminal& t) {
        Vai(t);
        WhenModalShown<TfAbreCaixa>([this](TfAbreCaixa* abertura) {
            abertura->edtvalor->setText("10,00");
            dialogos_->QueueAnswer(DialogResult::Yes);
            abertura->btnAbreClick();
            if (abertura->isVisible()) abertura->reject();
        });
        t.principal->btnCaixaClick();
        return t.principal->vncaixa;
    };
    auto fecha = [this](TTerminal& t) {
        Vai(t);
        dialogos_->QueueAnswer(DialogResult::Yes);
        t.principal->btnCaixaClick();
    };
    ASSERT_NO_FATAL_FAILURE(Entra(servidor, "ADMIN", "1234"));
    const int primeiro = abre(servidor);
    ASSERT_NO_FATAL_FAILURE(Entra(cliente, "CAIXA", "1111"));
    EXPECT_EQ(cliente.principal->vncaixa, primeiro);

    fecha(servidor);
    const int segundo = abre(servidor);
    ASSERT_NE(segundo, primeiro);

    // The client still shows the first register; its sale goes to the second.
    Vai(cliente);
    auto* venda = qobject_cast<TfVendaRapida*>(cliente.principal->Visao("TfVendaRapida"));
    ASSERT_NE(venda, nullptr);
    venda->edtCodCli->setText("10");
    venda->edtcodprod->setText("1");
    char enter = 13;
    venda->edtcodprodKeyPress(enter);
    WhenModalShown<TfRecebimento>([](TfRecebimento* r) {
        r->EsperaFinal = std::chrono::milliseconds(0);
        WhenModalShown<TfPagamento>([](TfPagamento* p) {
            p->edtValor->setText("20,00");
            p->pagar(0);
            if (p->isVisible()) p->reject();
        });
        for (int i = 0; i < r->gridFPagto->Quantidade(); ++i)
            if (r->gridFPagto->Botao(i)->text() == "DINHEIRO") r->gridFPagto->Botao(i)->click();
        r->btnConfirmarClick();
        if (r->isVisible()) r->reject();
    });
    const std::string p = std::to_string(primeiro), s = std::to_string(segundo);
    const std::string noPrimeiro = Consulta("select count(*) from pagcaixa where caixa = " + p);
    venda->btnProcessarClick();
    EXPECT_EQ(Consulta("select count(*) from pedido where caixa = " + s), "1");
    EXPECT_EQ(Linhas("select valor from pagcaixa where caixa = " + s), (std::vector<std::string>{"20.00"}));
    EXPECT_EQ(Consulta("select count(*) from pagcaixa where caixa = " + p), noPrimeiro);
    cliente.principal->tmCaixaTimer();
    EXPECT_EQ(cliente.principal->barStatus[2]->text(), QString::fromStdString("Caixa:" + std::string(6 - s.size(), '0') + s));

    // The server closes the second register: the client follows and refuses to sell.
    fecha(servidor);
    Vai(cliente);
    cliente.principal->tmCaixaTimer();
    EXPECT_EQ(cliente.principal->barStatus[2]->text(), "Caixa: Fechado");
    EXPECT_EQ(cliente.principal->vcaixaaberto, "N");
    dialogos_->ClearShown();
    venda->edtcodprod->setText("2");
    venda->edtcodprodKeyPress(enter);
    venda->btnProcessarClick();
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Abra o caixa!"}));
    EXPECT_EQ(Consulta("select count(*) from pedidotemp"), "0");
}

}  // namespace
