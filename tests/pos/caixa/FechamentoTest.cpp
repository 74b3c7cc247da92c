// The register closing (open lines written off, the register marked closed,
// the report produced and committed) and the closing report itself.
#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/Utf8.h"
#include "platform/ui/InputLock.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "tests/pos/caixa/CaixaFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ImpressoraTCPFalsa.h"
#include "pos/core/uGuarda.h"
#include "tests/support/pos/ComRepasse.h"
#include "platform/os/RegistroFalhas.h"

namespace {


// What the report would have printed.
struct TImpressoraGravada : TImpressoraFechamento {
    struct Registro {
        std::vector<std::string> chamadas;
        std::vector<std::string> textos;
        bool configura = true;
        // When it was set up, given its last copy, and deactivated.
        std::chrono::steady_clock::time_point configurada, ultimaCopia, desativada;
    };
    explicit TImpressoraGravada(Registro& r) : r_(r) {}
    bool Configura(const TImpressoraCaixa& i) override {
        r_.chamadas.push_back("Configura " + i.fabricante + " " + std::to_string(i.colunas));
        r_.configurada = std::chrono::steady_clock::now();
        return r_.configura;
    }
    void Ativar() override { r_.chamadas.push_back("Ativar"); }
    void Imprimir(const std::string& texto) override {
        r_.chamadas.push_back("Imprimir");
        r_.textos.push_back(texto);
        r_.ultimaCopia = std::chrono::steady_clock::now();
    }
    void Desativar() override {
        r_.chamadas.push_back("Desativar");
        r_.desativada = std::chrono::steady_clock::now();
    }
    Registro& r_;
};

class FechamentoTeste : public CaixaTeste {
protected:
    void SetUp() override {
        CaixaTeste::SetUp();
        Executa("insert into produtos (codigo, nome, cupom, venda) values (1, 'Açaí na Tigela 500ml', 'AÇAÍ', 10)");
        Executa("insert into produtos (codigo, nome, venda) values (2, 'Refrigerante Lata', 5)");
        Executa("insert into garcon (codigo, nome) values (1, 'JOÃO')");
        Executa("insert into garcon (codigo, nome) values (2, 'Zé</ignorar_tags><gaveta>')");
        Executa("insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Executa("insert into formapagto (codigo, descricao, tipo) values (2, 'CARTÃO DÉBITO', 0)");
        Executa("insert into formapagto (codigo, descricao, tipo) values (3, 'DESCONTO', 1)");
    }
    void TearDown() override {
        DefineImpressoraFechamento(nullptr);
        CaixaTeste::TearDown();
    }

    // A closed register with sales, service, couvert, losses, cancellations,
    // supplies, withdrawals, a paid bill and payments of two users.
    void PreencheCaixa(int n) {
        std::string c = std::to_string(n);
        Executa("update configuracao set servico = 10");
        // Open while its money is booked, then closed.
        Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) values (" + c +
                ", '2024-03-01', '08:00:00', 1, 'A', 100)");
        Executa("insert into pedido (codigo, data, hora, cliente, total, desconto, apagar, pago, troco, caixa, "
                "servico, couvert, pessoas) values (1, '2024-03-01', '12:00:00', 1, 60, 0, 66, 100, 34, " + c +
                ", 6, 0, 2)");
        Executa("insert into pedido (codigo, data, hora, cliente, total, desconto, apagar, pago, troco, caixa, "
                "servico, couvert, pessoas) values (2, '2024-03-01', '20:00:00', 2, 40, 4, 50, 46, 0, " + c +
                ", 0, 10, 3)");
        Executa("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido, pgarcon) "
                "values (0, 1, 10, 3, 30, 1, 1, 10)");
        Executa("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido, pgarcon) "
                "values (0, 2, 5, 6, 30, 2, 1, 5)");
        Executa("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido, pgarcon) "
                "values (0, 1, 10, 4, 40, 1, 2, 10)");
        Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (1, 100, " + c + ", 1, 1)");
        Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 46, " + c + ", 2, 2)");
        Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (3, 4, " + c + ", 2, 2)");
        Executa("insert into perdas (codigo, produto, quantidade, ptotal, caixa) values (1, 2, 1, 5, " + c + ")");
        Executa("insert into pedidoscanc (codigo, produto, quantidade, ptotal, caixa) values (1, 1, 1.5, 15, " + c +
                ")");
        Executa("insert into sangria (codigo, caixa, tipo, valor) values (1, " + c + ", 'E', 50)");
        Executa("insert into sangria (codigo, caixa, tipo, valor) values (2, " + c + ", 'S', 20)");
        Executa("insert into apagar (codigo, pago, caixa, codcaixa) values (1, 30, 'S', " + c + ")");
        Executa("update caixa set sit = 'F', datafechamento = '2024-03-01', horafechamento = '23:30:15' "
                "where codigo = " + c);
    }

    // Three open lines of 10,00 each.
    void LinhasAbertas() {
        for (int i = 0; i < 3; ++i)
            Executa("insert into pedidotemp (cliente, produto, quantidade, cancelamento) values (" +
                    std::to_string(i + 1) + ", 1, 1, 'S')");
    }

    void Fecha(DialogResult resposta) {
        dialogos_->QueueAnswer(resposta);
        principal_->btnCaixaClick();
    }
};

// The same register tests with the terminal reaching the server through a
// relay that can cut the link.
class FechamentoNaRede : public FechamentoTeste {
public:
    static void GravaCadastros() {}
};
class FechamentoCortado : public ComRepasse<FechamentoNaRede> {
protected:
    // Register 5 opened and closed, the closing's commit stored and its
    // answer lost with the server out of reach: the closing is in doubt.
    void FechaEmDuvida() {
        Entra(1);
        AbreCaixa(5);
        repasse_->CortaQuando([] {
            if (Agora("select count(*) from caixa where codigo = 5 and sit = 'F'") == "0") return false;
            repasse_->RecusaNovas(true);
            return true;
        });
        Fecha(DialogResult::Yes);
        ASSERT_TRUE(repasse_->Cortou());
        repasse_->RecusaNovas(false);
    }
};

std::string Conteudo(const std::string& arquivo) {
    std::ifstream f(arquivo);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

// The link is cut while the open lines are written off: the cashier is told
// of the lost connection, as a sale or a payment is, and it is logged;
// nothing of the closing is kept, and the register closes once the link is
// back (another terminal's booking meanwhile goes into it).
TEST_F(FechamentoCortado, ALinkCutDuringTheClosingIsToldAsALostConnection) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    const std::string log = Conteudo(ArquivoFalhas());
    // The answer to the second loss written is lost with the link.
    CortaQuandoGravado("select count(*) from mon$attachments a join mon$table_stats s on s.mon$stat_id = "
                       "a.mon$stat_id join mon$record_stats r on r.mon$stat_id = s.mon$record_stat_id where "
                       "a.mon$attachment_id <> current_connection and s.mon$table_name = 'PERDAS' and "
                       "r.mon$record_inserts > 1");
    Fecha(DialogResult::Yes);
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    ASSERT_EQ(dialogos_->Shown()[1].kind, DialogKind::Error) << dialogos_->Shown()[1].text;
    EXPECT_EQ(dialogos_->Shown()[1].text, "Erro ao fechar o caixa. O caixa continua aberto; tente de novo.\rConexão "
                                          "com o banco de dados perdida; tentando novamente…");
    EXPECT_EQ(MostrouComeco(DialogKind::Message, "Erro ao fechar o caixa"), "");
    const std::string novo = Conteudo(ArquivoFalhas()).substr(log.size());
    EXPECT_NE(novo.find("fechamento do caixa"), std::string::npos) << novo;
    EXPECT_NE(novo.find("Conexão com o banco de dados perdida"), std::string::npos) << novo;
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");
    EXPECT_EQ(Numero("select count(*) from perdas"), 0);
    EXPECT_EQ(Numero("select count(*) from pedidotemp"), 3);
    EXPECT_EQ(principal_->vcaixaaberto, "S");

    Executa("insert into pedidotemp (cliente, produto, quantidade, cancelamento) values (9, 2, 1, 'S')");
    dialogos_->ClearShown();
    Fecha(DialogResult::Yes);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");
    EXPECT_EQ(Numero("select count(*) from perdas"), 4);
}

// The answer to the closing's commit is lost: the server closed the register
// (the report was written and printed before the commit). The closing asks
// the server and tells what is so: closed, on the status bar too, and the
// report neither written nor printed a second time.
TEST_F(FechamentoCortado, AClosingWhoseCommitsAnswerWasLostAsksTheServerAndShowsItClosed) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    Executa("update configuracao set impcaixa = 'S'");
    TImpressoraGravada::Registro impresso;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraGravada>(impresso); });
    CortaQuandoGravado("select count(*) from caixa where codigo = 5 and sit = 'F'");
    Fecha(DialogResult::Yes);
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_EQ(dialogos_->Shown()[1].kind, DialogKind::Message);
    EXPECT_EQ(dialogos_->Shown()[1].text,
              "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa 5; o "
              "relatório do fechamento já tinha sido emitido e não foi emitido de novo.");
    EXPECT_EQ(principal_->vcaixaaberto, "N");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
    EXPECT_EQ(impresso.textos.size(), 1u);
    EXPECT_EQ(Numero("select count(*) from perdas where caixa = 5"), 3);
}

// Right after the closing's commit, before its answer comes back, another
// server terminal opens the next register: asked after the loss, the server
// says what became of the register this closing asked to close (closed), and
// the status bar then shows the register open now.
TEST_F(FechamentoCortado, AfterTheLossOnlyTheRegisterAskedToCloseIsAskedAbout) {
    Entra(1);
    AbreCaixa(5);
    repasse_->CortaQuando([] {
        if (Agora("select count(*) from caixa where codigo = 5 and sit = 'F'") == "0") return false;
        Grava("insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) values (6, "
              "current_date, current_time, 2, 'A', 0)");
        return true;
    });
    Fecha(DialogResult::Yes);
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_GE(dialogos_->Shown().size(), 2u);  // then the quick sale opens on register 6
    EXPECT_EQ(dialogos_->Shown()[1].text,
              "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa 5; o "
              "relatório do fechamento já tinha sido emitido e não foi emitido de novo.");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa:000006");
    EXPECT_EQ(Texto("select sit from caixa where codigo = 6"), "A");
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
}

// The commit's answer is lost and the server stays out of reach: the
// cashier is told that it is not known yet, never that the register is
// open. Once the server is back, the first action tells, once, that this
// closing was stored and its report printed, as the closing would have;
// the report is not made again, and the next action goes on as usual.
TEST_F(FechamentoCortado, AClosingThatCannotBeConfirmedIsToldAtTheFirstActionOnceTheServerIsBack) {
    Executa("update configuracao set impcaixa = 'S'");
    TImpressoraGravada::Registro impresso;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraGravada>(impresso); });
    FechaEmDuvida();
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_EQ(dialogos_->Shown()[1].kind, DialogKind::Error);
    EXPECT_EQ(dialogos_->Shown()[1].text.rfind("Erro ao fechar o caixa. Não foi possível saber se o servidor gravou "
                                               "o fechamento do caixa 5: isso será dito assim que a conexão "
                                               "voltar.\r",
                                               0),
              0u)
        << dialogos_->Shown()[1].text;
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");

    dialogos_->ClearShown();
    principal_->btnCaixa->click();
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Message);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa 5; o "
              "relatório do fechamento já tinha sido emitido e não foi emitido de novo.");
    EXPECT_EQ(principal_->vcaixaaberto, "N");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
    EXPECT_EQ(impresso.textos.size(), 1u);

    // Told once: the next action is answered as usual.
    dialogos_->ClearShown();
    principal_->btnVendaRapidaClick();
    EXPECT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Abra o caixa!"));
}

// Whatever the first action once the server is back (F12 on the quick
// sale, a tile of the orders map: any handler runs under the guard), it
// tells the closing in doubt first, does nothing else, and the status bar
// then shows the register closed.
TEST_F(FechamentoCortado, AClosingInDoubtIsToldByWhateverActionComesFirst) {
    FechaEmDuvida();
    dialogos_->ClearShown();
    bool agiu = false;
    ExecutaComGuarda([&] { agiu = true; });
    EXPECT_FALSE(agiu);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa 5; o "
              "relatório do fechamento já tinha sido emitido e não foi emitido de novo.");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    ExecutaComGuarda([&] { agiu = true; });
    EXPECT_TRUE(agiu);
    EXPECT_EQ(dialogos_->Shown().size(), 1u) << "told once";
}

// The same closing in doubt when no one clicks: once an action of a view
// has connected again, the register's state read by the timer tells it,
// once, before the status bar shows the register closed.
TEST_F(FechamentoCortado, AClosingInDoubtIsToldByTheRegisterStateReadOnce) {
    FechaEmDuvida();
    dialogos_->ClearShown();
    principal_->tmCaixaTimer();
    EXPECT_TRUE(dialogos_->Shown().empty()) << "the connection waits for an action";
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa:000005");

    dm_->Banco.Connect();  // a view's action
    principal_->tmCaixaTimer();
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Caixa Fechado com sucesso! A conexão caiu depois de o servidor gravar o fechamento do caixa 5; o "
              "relatório do fechamento já tinha sido emitido e não foi emitido de novo.");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    principal_->tmCaixaTimer();
    EXPECT_EQ(dialogos_->Shown().size(), 1u) << "told once";
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
}

// The link is cut before the closing's commit and the server stays out of
// reach: the closing never reached its commit, so the cashier is told at
// once that it was not stored and the register is still open; once the
// server is back the quick sale opens on it, and closed again, it closes.
TEST_F(FechamentoCortado, AClosingNotStoredWhileTheServerWasAwayIsToldOpenAtTheFirstActionBack) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    repasse_->CortaQuando([] {
        if (Agora("select count(*) from mon$attachments a join mon$table_stats s on s.mon$stat_id = "
                  "a.mon$stat_id join mon$record_stats r on r.mon$stat_id = s.mon$record_stat_id where "
                  "a.mon$attachment_id <> current_connection and s.mon$table_name = 'PERDAS' and "
                  "r.mon$record_inserts > 1") == "0")
            return false;
        repasse_->RecusaNovas(true);
        return true;
    });
    Fecha(DialogResult::Yes);
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(dialogos_->Shown().size(), 2u);
    EXPECT_EQ(dialogos_->Shown()[1].kind, DialogKind::Error);
    EXPECT_EQ(dialogos_->Shown()[1].text.rfind("Erro ao fechar o caixa. O fechamento do caixa 5 não foi gravado: o "
                                               "caixa continua aberto; feche-o de novo.\rConexão com o banco de "
                                               "dados perdida",
                                               0),
              0u)
        << dialogos_->Shown()[1].text;

    repasse_->RecusaNovas(false);
    dialogos_->ClearShown();
    bool agiu = false;
    ExecutaComGuarda([&] { agiu = true; });
    EXPECT_TRUE(agiu) << "nothing in doubt to tell first";
    EXPECT_TRUE(dialogos_->Shown().empty()) << dialogos_->Shown()[0].text;
    EXPECT_EQ(principal_->vcaixaaberto, "S");
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");

    dialogos_->ClearShown();
    Fecha(DialogResult::Yes);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");
    EXPECT_EQ(Numero("select count(*) from perdas"), 3);
}

TEST_F(FechamentoTeste, WithoutOpenLinesAsksConfirmsAndShowsTheRegisterClosed) {
    Entra(1);
    AbreCaixa(5);
    Fecha(DialogResult::No);
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].title, "Fecha Caixa");
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma o fechamento do caixa?");

    Fecha(DialogResult::Yes);
    EXPECT_EQ(Numero("select count(*) from caixa where codigo = 5 and sit = 'F' and datafechamento = current_date "
                     "and horafechamento is not null"),
              1);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(principal_->vcaixaaberto, "N");
    EXPECT_EQ(principal_->barStatus[2]->text(), "Caixa: Fechado");
    EXPECT_EQ(Cor(principal_->btnCaixa), Vermelho);
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
    EXPECT_TRUE(abertos_.empty());  // IMPCAIXA neither "S" nor "N": only written
    EXPECT_TRUE(principal_->btnCaixa->isEnabled());
}

TEST_F(FechamentoTeste, OpenLinesBecomeLossesWithConsecutiveCodes) {
    Entra(1);
    AbreCaixa(5);
    Executa("insert into perdas (codigo, produto, quantidade, ptotal, caixa) values (10, 2, 1, 5, 4)");
    LinhasAbertas();
    Fecha(DialogResult::No);
    // What "Sim" does to the open tabs is said.
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Existe R$ 30,00 em aberto, deseja fechar o caixa mesmo assim?\n\n\"Sim\" lança os itens das comandas "
              "abertas como perda deste caixa e fecha as comandas; \"Não\" deixa o caixa aberto.");
    EXPECT_EQ(dialogos_->Shown()[0].title, "Fecha Caixa");
    EXPECT_EQ(Numero("select count(*) from pedidotemp"), 3);
    EXPECT_EQ(Numero("select count(*) from perdas"), 1);

    Fecha(DialogResult::Yes);
    EXPECT_EQ(Numero("select count(*) from pedidotemp"), 0);
    EXPECT_EQ(Numero("select count(*) from pedidoscanc"), 0);  // written off, not cancelled
    EXPECT_EQ(Numero("select count(*) from perdas where codigo in (11, 12, 13) and caixa = 5 and produto = 1 and "
                     "quantidade = 1 and ptotal = 10 and punitario = 10"),
              3);
    EXPECT_EQ(Numero("select cliente from perdas where codigo = 11"), 1);  // in the lines' order
    EXPECT_EQ(Numero("select cliente from perdas where codigo = 13"), 3);
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(principal_->vcaixaaberto, "N");
}

// A waiter's line committed by another connection after the copy stays open.
// Until the closing is committed no click may reach a handler that would commit
// or roll back half of it; the messages at the end are answered unlocked.
TEST_F(FechamentoTeste, InputIsLockedWhileTheClosingIsUncommitted) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    Executa("update configuracao set impcaixa = 'S'");
    struct TImpressoraTrava : TImpressoraGravada {
        using TImpressoraGravada::TImpressoraGravada;
        void Imprimir(const std::string& texto) override {
            r_.chamadas.push_back(InputLock::IsLocked() ? "travada" : "livre");
            TImpressoraGravada::Imprimir(texto);
        }
    };
    TImpressoraGravada::Registro r;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraTrava>(r); });
    Fecha(DialogResult::Yes);
    EXPECT_NE(std::find(r.chamadas.begin(), r.chamadas.end(), "travada"), r.chamadas.end());
    EXPECT_FALSE(InputLock::IsLocked());
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "F");
}

TEST_F(FechamentoTeste, LineAddedAfterTheCopyIsNotDeleted) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    TDbEvent antes = dm_->qperdas.AfterClose;
    dm_->qperdas.AfterClose = [&](TDbRecordSet&) {
        auto outra = db_->Connect();
        TDbTransaction t(*outra);
        TDbQuery q(*outra, &t);
        q.SetSQL("insert into pedidotemp (cliente, produto, quantidade, caixa) values (9, 2, 1, 5)");
        q.ExecSQL();
        t.Commit();
    };
    Fecha(DialogResult::Yes);
    dm_->qperdas.AfterClose = antes;
    EXPECT_EQ(Numero("select count(*) from perdas"), 3);
    EXPECT_EQ(Numero("select count(*) from pedidotemp where cliente = 9"), 1);
    EXPECT_EQ(Numero("select count(*) from pedidotemp"), 1);
    EXPECT_EQ(Numero("select count(*) from pedidoscanc"), 0);
}

TEST_F(FechamentoTeste, FailedReportWithOpenLinesRollsEverythingBack) {
    Entra(1);
    AbreCaixa(5);
    LinhasAbertas();
    std::ofstream(pasta_ + "Caixas") << "a file where the folder should be";
    Fecha(DialogResult::Yes);
    EXPECT_NE(MostrouComeco(DialogKind::Message, "Erro ao fechar o caixa: o caixa continua aberto.\r"), "");
    EXPECT_FALSE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Numero("select count(*) from pedidotemp"), 3);
    EXPECT_EQ(Numero("select count(*) from perdas"), 0);
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");
    EXPECT_EQ(principal_->vcaixaaberto, "S");
    EXPECT_TRUE(principal_->btnCaixa->isEnabled());
}

// Orders of the register paid with a form that issues an NFC-e and left
// without one (its data dialog cancelled, or the terminal went away between
// the payment's commit and the issue) are listed at the closing, which asks
// whether to issue them now (not now: the closing goes on as before); an
// order paid in cash, and one whose NFC-e row exists (kept to be sent
// later), are not.
TEST_F(FechamentoTeste, PaidOrdersLeftWithoutTheirNFCeAreToldAtTheClosing) {
    Entra(1);
    AbreCaixa(5);
    dm_->vMEI = "N";
    Executa("update formapagto set nfce = 'S' where codigo = 2");
    // code, time, tab, amount
    for (const char* pedido : {"7, '14:02:00', 1, 39.60", "8, '14:10:00', 2, 12", "9, '14:20:00', 3, 20",
                               "10, '15:45:09', 4, 1250"})
        Executa(std::string("insert into pedido (codigo, hora, cliente, apagar, caixa) values (") + pedido + ", 5)");
    Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 39.60, 5, 7, 1)");
    Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (1, 12, 5, 8, 1)");
    Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 20, 5, 9, 1)");
    Executa("insert into nfce (codigo, pedido, numero, status, adiada) values (900, 9, 31, 'O', 'S')");
    Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (1, 250, 5, 10, 1)");
    Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 1000, 5, 10, 1)");
    Fecha(DialogResult::No);
    EXPECT_EQ(Conta(DialogKind::Question,
                    "2 pedidos pagos deste caixa estão sem NFC-e:\r  pedido 7, comanda 1, R$ 39,60, pago às 14:02\r"
                    "  pedido 10, comanda 4, R$ 1.250,00, pago às 15:45\rA emissão foi cancelada na tela de dados "
                    "da NFC-e, ou o terminal que recebeu o pagamento foi desligado antes de emiti-la.\rEmitir agora a "
                    "NFC-e de cada um? (Ou depois, em Gerencial › Caixas: selecione o pedido e clique em \"Gerar "
                    "NFCe\".)"),
              1);
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");
    Executa("delete from nfce");
}

// Another terminal's booking on the register is in progress (a payment,
// or a terminal switched off in the middle of one, held until the server
// drops its connection), or another save holds the register's row: the
// closing is refused, saying who holds it and what to do, in Portuguese;
// the register stays open and closes once it is let go.
TEST_F(FechamentoTeste, ARegisterHeldByAnotherTerminalsSaveIsRefusedNamingIt) {
    const struct {
        const char* caso;
        const char* sql;  // the other terminal's save, left uncommitted
        const char* oQue;
    } casos[] = {
        {"a booking", "execute procedure confere_caixa_aberto(5)", "o caixa"},
        {"the register's row", "update caixa set suprimento = suprimento where codigo = 5", "o registro"},
    };
    Entra(1);
    AbreCaixa(5);
    for (const auto& c : casos) {
        auto outra = db_->Connect();
        auto segura = std::make_unique<TDbTransaction>(*outra);
        TDbQuery q(*outra, segura.get());
        q.SetSQL(c.sql);
        q.ExecSQL();
        dialogos_->ClearShown();
        Fecha(DialogResult::Yes);
        EXPECT_EQ(MostrouComeco(DialogKind::Message, "Erro ao fechar o caixa"),
                  std::string("Erro ao fechar o caixa: o caixa continua aberto.\rNão foi possível gravar: ") + c.oQue +
                      " está preso por uma gravação em andamento no computador do servidor. Espere essa gravação "
                      "terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o servidor desfaz "
                      "a gravação dele em cerca de 2 minutos. Nada foi gravado.")
            << c.caso;
        EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A") << c.caso;
        EXPECT_EQ(principal_->vcaixaaberto, "S") << c.caso;
    }
    dialogos_->ClearShown();
    Fecha(DialogResult::Yes);
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
}

// A register is never stored closed without its report file: when the
// report fails, the register stays open.
TEST_F(FechamentoTeste, FailedReportWithoutOpenLinesLeavesTheRegisterOpen) {
    Entra(1);
    AbreCaixa(5);
    std::ofstream(pasta_ + "Caixas") << "a file where the folder should be";
    Fecha(DialogResult::Yes);
    EXPECT_NE(MostrouComeco(DialogKind::Message, "Erro ao fechar o caixa: o caixa continua aberto.\r"), "");
    EXPECT_FALSE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Texto("select sit from caixa where codigo = 5"), "A");
    EXPECT_EQ(principal_->vcaixaaberto, "S");
    EXPECT_TRUE(principal_->btnCaixa->isEnabled());
}

TEST_F(FechamentoTeste, ASecondClickDuringTheClosingDoesNothing) {
    Entra(1);
    AbreCaixa(5);
    Executa("update configuracao set impcaixa = 'N'");
    SetShellOpenHandler([this](const std::string& alvo) {
        abertos_.push_back(alvo);
        principal_->btnCaixaClick();  // the report is being shown: the closing is still running
        return true;
    });
    Fecha(DialogResult::Yes);
    EXPECT_EQ(abertos_.size(), 1u);
    EXPECT_EQ(Conta(DialogKind::Question, "Confirma o fechamento do caixa?"), 1);
    EXPECT_EQ(Conta(DialogKind::Message, "Caixa Fechado com sucesso!"), 1);
    EXPECT_TRUE(principal_->btnCaixa->isEnabled());
}

// The report of a fixed register, byte for byte: Windows-1252, CR LF,
// widths counted in characters; the file is this user's alone (0600).
TEST_F(FechamentoTeste, ReportFileMatchesTheGoldenFile) {
    PreencheCaixa(12);
    const mode_t mascara = ::umask(022);
    EXPECT_EQ(FechamentoCaixa(12, ""), 1);
    ::umask(mascara);
    auto arquivos = ArquivosDeCaixa();
    ASSERT_EQ(arquivos.size(), 1u);
    std::string nome = arquivos[0].filename().string();
    EXPECT_EQ(nome.substr(0, 12), "Caixa_000012");
    EXPECT_EQ(nome.size(), std::string("Caixa_000012-01032024-233015.txt").size()) << nome;
    EXPECT_TRUE(abertos_.empty());
    // The register's figures are the user's alone, whatever the umask (0022 here).
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(arquivos[0]).permissions() & perms::all, perms::owner_read | perms::owner_write);

    std::string atual = LerArquivo(arquivos[0]);
    std::string esperado = LerArquivo(PDV_SOURCE_DIR "/tests/fixtures/fechamento_caixa.txt");
    if (atual != esperado) std::ofstream(PDV_BINARY_DIR "/fechamento_caixa.atual.txt", std::ios::binary) << atual;
    EXPECT_EQ(atual, esperado) << "written to " PDV_BINARY_DIR "/fechamento_caixa.atual.txt";

    // Every line ends in CR LF; the lines of the closing block (all but
    // its two titles) are exactly 48 characters wide.
    std::string texto = utf8::FromWin1252(atual);
    EXPECT_NE(atual.find("A\xC7" "A\xCD"), std::string::npos);  // "AÇAÍ" in Windows-1252
    size_t inicio = texto.find("***** FECHAMENTO *****");
    ASSERT_NE(inicio, std::string::npos);
    std::istringstream bloco(texto.substr(texto.rfind("\r\n", inicio) + 2));
    int medidas = 0;
    for (std::string linha; std::getline(bloco, linha) && linha != "Recebimentos por Usuário\r";) {
        ASSERT_EQ(linha.back(), '\r');
        linha.pop_back();
        if (linha == "Abatimentos" || linha == "Recebimentos") continue;
        EXPECT_EQ(utf8::Length(linha), 48u) << "[" << linha << "]";
        ++medidas;
    }
    EXPECT_EQ(medidas, 25);
}

TEST_F(FechamentoTeste, ReportOpensTheFileWhenNotPrinting) {
    PreencheCaixa(12);
    FechamentoCaixa(12, "N");
    auto arquivos = ArquivosDeCaixa();
    ASSERT_EQ(arquivos.size(), 1u);
    ASSERT_EQ(abertos_.size(), 1u);
    EXPECT_EQ(std::filesystem::path(abertos_[0]), arquivos[0]);
    EXPECT_TRUE(dialogos_->Shown().empty());

    SetShellOpenHandler([](const std::string&) { return false; });  // no viewer on this desktop
    FechamentoCaixa(12, "N");
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Information);
    EXPECT_EQ(dialogos_->Shown()[0].text.rfind("Relatório de fechamento gravado em " + pasta_ + "Caixas/Caixa_000012-", 0), 0u)
        << dialogos_->Shown()[0].text;
}

// The closing holds every user's figures: it and the folder made for it are
// this user's alone under any umask (no other user may read it, nor put or
// replace a file in Caixas/).
TEST_F(FechamentoTeste, TheClosingAndItsFolderAreThisUsersAloneUnderAnyUmask) {
    PreencheCaixa(12);
    const mode_t anterior = ::umask(0);
    FechamentoCaixa(12, "N");
    ::umask(anterior);
    const auto arquivos = ArquivosDeCaixa();
    ASSERT_EQ(arquivos.size(), 1u);
    const auto modo = [](const std::filesystem::path& p) {
        return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
    };
    EXPECT_EQ(modo(pasta_ + "Caixas"), std::filesystem::perms::owner_all);
    EXPECT_EQ(modo(arquivos[0]), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Printed text keeps database text from acting as printer tags.
TEST_F(FechamentoTeste, PrintedTextNeutralisesTagsInDatabaseText) {
    PreencheCaixa(12);
    Executa("update impressoras set vias = 2");
    TImpressoraGravada::Registro r;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraGravada>(r); });
    FechamentoCaixa(12, "S");
    EXPECT_EQ(r.chamadas, (std::vector<std::string>{"Configura EPSON 48", "Ativar", "Imprimir", "Imprimir",
                                                    "Desativar"}));
    ASSERT_EQ(r.textos.size(), 2u);
    const std::string& t = r.textos[0];
    EXPECT_NE(t.find("002-<ignorar_tags>Zé«/ignorar_tags»«gaveta»</ignorar_tags>"), std::string::npos) << t;
    EXPECT_NE(t.find("0001-<ignorar_tags>AÇAÍ</ignorar_tags>"), std::string::npos);
    EXPECT_NE(t.find("<c><i>"), std::string::npos);
    EXPECT_NE(t.find("\n</corte_parcial>\n"), std::string::npos);
    size_t abre = 0, fecha = 0;
    for (size_t p = t.find("<ignorar_tags>"); p != std::string::npos; p = t.find("<ignorar_tags>", p + 1)) ++abre;
    for (size_t p = t.find("</ignorar_tags>"); p != std::string::npos; p = t.find("</ignorar_tags>", p + 1)) ++fecha;
    EXPECT_EQ(abre, fecha);
    // The label column is filled by the visible text: the tags take no width.
    EXPECT_NE(t.find("002-<ignorar_tags>Zé«/ignorar_tags»«gaveta»</ignorar_tags>" + std::string(32 - 29, ' ') + "="),
              std::string::npos);
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
    EXPECT_TRUE(dialogos_->Shown().empty());
}

TEST_F(FechamentoTeste, NoCopiesAndFailedSetUpStillWriteTheFile) {
    PreencheCaixa(12);
    TImpressoraGravada::Registro r;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraGravada>(r); });
    Executa("update impressoras set vias = 0");
    FechamentoCaixa(12, "S");
    EXPECT_EQ(r.chamadas, (std::vector<std::string>{"Configura EPSON 48", "Ativar", "Desativar"}));

    r = {};
    r.configura = false;
    FechamentoCaixa(12, "S");
    EXPECT_EQ(r.chamadas, (std::vector<std::string>{"Configura EPSON 48"}));
    EXPECT_TRUE(Mostrou(DialogKind::Error, "Erro ao configurar Impressora!"));
    EXPECT_GE(ArquivosDeCaixa().size(), 1u);
}

// A printer without a port: the error is shown once and the report file is
// still written.
TEST_F(FechamentoTeste, PrinterFailureIsShownOnceAndTheFileIsWritten) {
    PreencheCaixa(12);
    FechamentoCaixa(12, "S");
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(dialogos_->Shown()[0].text, "Porta não definida");
    EXPECT_EQ(ArquivosDeCaixa().size(), 1u);
}

// The report printed for real on the ESC/POS set: the initialisation, the
// text in code page 850, condensed type, the feed and the partial cut, and
// database text that never acts as a tag.
void ConfereImpressaoEscPos(const std::string& b) {
    EXPECT_TRUE(b.starts_with("\x1B\x32\x1B\x74\x02")) << b.substr(0, 8);
    EXPECT_NE(b.find("0001-A\x80" "A\xD6"), std::string::npos);            // AÇAÍ
    EXPECT_NE(b.find("002-Z\x82\xAE/ignorar_tags\xAF\xAEgaveta\xAF"), std::string::npos);  // Zé«/ignorar_tags»«gaveta»
    EXPECT_NE(b.find("\x1B\x21\x01"), std::string::npos);                   // <c>
    EXPECT_NE(b.find("\x20\x0A\x20\x0A\x1D\x56\x01"), std::string::npos);  // two lines fed, then the cut
    EXPECT_EQ(b.find("\x1B\x70"), std::string::npos);                         // no drawer
    EXPECT_EQ(b.find('<' + std::string("i>")), std::string::npos);
    EXPECT_EQ(b.find("<ignorar_tags>"), std::string::npos);  // the tags themselves never reach the printer
    EXPECT_EQ(b.find("</ignorar_tags>"), std::string::npos);
    EXPECT_EQ(b.find('\r'), std::string::npos);
}

// A real printer is given its time: the closing confirmed, a moment passes
// before the report is made, and the printer prints its copy for 1.5 s
// before it is deactivated.
TEST_F(FechamentoTeste, ThePrinterIsGivenItsTimeBeforeAndAfterTheReport) {
    principal_->EsperaFechamento = std::chrono::milliseconds(1500);
    DefinePausaImpressaoFechamento(std::chrono::milliseconds(1500));
    Entra(1);
    AbreCaixa(5);
    Executa("update configuracao set impcaixa = 'S'");
    TImpressoraGravada::Registro impresso;
    DefineImpressoraFechamento([&] { return std::make_unique<TImpressoraGravada>(impresso); });
    const auto confirmado = std::chrono::steady_clock::now();
    Fecha(DialogResult::Yes);
    ASSERT_EQ(impresso.chamadas.back(), "Desativar");
    EXPECT_GE(impresso.configurada - confirmado, std::chrono::milliseconds(1500));
    EXPECT_GE(impresso.desativada - impresso.ultimaCopia, std::chrono::milliseconds(1500));
}

TEST_F(FechamentoTeste, ReportPrintsThroughAFilePort) {
    PreencheCaixa(12);
    std::string saida = pasta_ + "caixa.prn";
    Executa("update impressoras set porta = 'FILE:" + saida + "'");
    FechamentoCaixa(12, "S");
    EXPECT_TRUE(dialogos_->Shown().empty());
    ConfereImpressaoEscPos(LerArquivo(saida));
}

// Hostile names in the database reach the printer as text only: no drawer
// pulse, no cut but the report's own, no file read for a picture.
TEST_F(FechamentoTeste, HostileNamesNeverActOnThePrinter) {
    PreencheCaixa(12);
    const std::string saida = pasta_ + "caixa.prn";
    Executa("update impressoras set porta = 'FILE:" + saida + "'");
    const std::string figura = "nao_existe.bmp";
    const std::string nomes[] = {
        "X</IGNORAR_TAGS></abre_gaveta>", "</ignorar_</ignorar_tags>tags></abre_gaveta>", "</corte_total>",
        "</Ignorar_Tags></corte_parcial>", "<bmp>" + figura + "</bmp>", "</ignorar_tags><bmp>" + figura + "</bmp>",
        "</ÌGNORAR_TAGS></abre_gaveta>",
    };
    for (const std::string& nome : nomes) {
        for (const char* tabela : {"produtos set nome", "garcon set nome"})
            Executa(std::string("update ") + tabela + " = '" + nome + "' where codigo = 2");
        FechamentoCaixa(12, "S");
        EXPECT_TRUE(dialogos_->Shown().empty()) << nome << ": " << (dialogos_->Shown().empty() ? "" : dialogos_->Shown()[0].text);
        const std::string b = LerArquivo(saida);
        EXPECT_EQ(b.find("\x1B\x70"), std::string::npos) << nome;           // no drawer
        EXPECT_EQ(b.find("\x1D\x56\x00", 0, 3), std::string::npos) << nome; // no full cut
        size_t cortes = 0;
        for (size_t p = b.find("\x1D\x56\x01"); p != std::string::npos; p = b.find("\x1D\x56\x01", p + 1)) ++cortes;
        EXPECT_EQ(cortes, 1u) << nome;                                      // the report's own cut only
        EXPECT_EQ(b.find("\x1B\x2A"), std::string::npos) << nome;           // no picture
        EXPECT_NE(b.find("\xAE"), std::string::npos) << nome;               // the name printed, "<" as "«"
    }
}

TEST_F(FechamentoTeste, ReportPrintsOnANetworkPrinterOncePerCopy) {
    PreencheCaixa(12);
    TImpressoraTCPFalsa impressora;
    Executa("update impressoras set vias = 2, porta = '" + impressora.PortaTexto() + "'");
    FechamentoCaixa(12, "S");
    EXPECT_TRUE(dialogos_->Shown().empty());
    ASSERT_TRUE(impressora.AguardarDesconexao()) << "a impressora não foi desconectada";
    std::string b = impressora.Recebido();
    ConfereImpressaoEscPos(b);
    size_t cortes = 0;
    for (size_t p = b.find("\x1D\x56\x01"); p != std::string::npos; p = b.find("\x1D\x56\x01", p + 1)) ++cortes;
    EXPECT_EQ(cortes, 2u);
    EXPECT_EQ(b.find("\x1B\x32\x1B\x74\x02", 1), std::string::npos);  // initialised once
}

// ---- the layout on its own -----------------------------------------------------

namespace {
TDadosFechamento Dados() {
    TDadosFechamento d;
    d.numero = 3;
    d.impressora.colunas = 48;
    d.abertura = "01/03/2024 08:00:00";
    d.fechamento = "01/03/2024 23:00:00";
    d.troco = Currency(7);
    return d;
}
bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
    return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}
} // namespace

TEST(TextoFechamento, OnlyTheExactCashNameHasTheChangeTakenOff) {
    TDadosFechamento d = Dados();
    d.recebimentos = {{"DINHEIRO", Currency(100)}, {"Dinheiro", Currency(50)}};
    auto l = TextoFechamento(d, false);
    EXPECT_TRUE(Tem(l, "(+) DINHEIRO                    =          93,00"));
    EXPECT_TRUE(Tem(l, "(+) Dinheiro                    =          50,00"));
    EXPECT_TRUE(Tem(l, std::string(42, ' ') + "143,00"));
}

TEST(TextoFechamento, SectionsWithoutRowsAreLeftOut) {
    TDadosFechamento d = Dados();
    auto l = TextoFechamento(d, false);
    for (const char* titulo : {"Resumo dos Garcons", "Resumo dos Servicos", "Resumo do Couvert Artistico",
                               "Resumo dos Produtos", "Resumo das Perdas", "Resumo dos Cancelamentos",
                               "Abatimentos", "Recebimentos", "Recebimentos por Usuário"})
        EXPECT_FALSE(Tem(l, titulo)) << titulo;
    EXPECT_FALSE(Tem(l, "(+) Couvert                     =           0,00"));
    EXPECT_TRUE(Tem(l, "(+) Vendas                      =           0,00"));
    EXPECT_TRUE(Tem(l, "(=) Total em Caixa              =           0,00"));
    EXPECT_EQ(l.front(), "Fechamento do Caixa [ 000003 ]");
    EXPECT_EQ(l.back(), "<c><i>www.vantora.com.br</i></c>");  // no feed lines, no cut
}

TEST(TextoFechamento, LongNamesWidenTheirLineWithoutCuttingValues) {
    TDadosFechamento d = Dados();
    d.produtos = {{7, "Nome de produto muito comprido", Currency(2), Currency(12345)}};
    auto l = TextoFechamento(d, false);
    EXPECT_TRUE(Tem(l, "0007-Nome de produto muito comprido=   2,0012.345,00"));
    EXPECT_TRUE(Tem(l, "(+) Vendas                      =      12.345,00"));
}

TEST(TextoFechamento, UsersAreGroupedByKindAndName) {
    TDadosFechamento d = Dados();
    d.usuarios = {{0, "ANA", "DINHEIRO", Currency(10)},
                  {0, "BIA", "PIX", Currency(20)},
                  {1, "BIA", "DESCONTO", Currency(3)},
                  {1, "CAIO", "DESCONTO", Currency(4)}};
    auto l = TextoFechamento(d, false);
    auto i = std::find(l.begin(), l.end(), "Recebimentos por Usuário");
    ASSERT_NE(i, l.end());
    std::vector<std::string> esperado = {
        "Recebimentos por Usuário",
        "(+) Entradas",
        " ANA",
        "     DINHEIRO                   =          10,00",
        " BIA",
        "     PIX                        =          20,00",
        "(-) Abatimentos",
        "     DESCONTO                   =           3,00",
        " CAIO",
        "     DESCONTO                   =           4,00",
        std::string(48, '='),
    };
    EXPECT_EQ(std::vector<std::string>(i, i + esperado.size()), esperado);
}
