// The register closing while other terminals book sales, payments, supplies
// and withdrawals into it, each on a connection of its own through the
// Firebird server: a booking is either in the register's total and in the
// closing report, or refused and not committed; never committed and missing.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "platform/FormatBR.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/funcoesBanco.h"
#include "tests/pos/caixa/CaixaFixture.h"

namespace {

constexpr int Caixa = 5;
const Currency Suprimento(100);

// A terminal of its own: its connection and its transaction.
struct TTerminal {
    explicit TTerminal(const TempDatabase& db) : banco(db.Connect()), transacao(*banco) {}
    void Executa(const std::string& sql) {
        TDbQuery q(*banco, &transacao);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    std::unique_ptr<TDbConnection> banco;
    TDbTransaction transacao;
};

std::string Valor(Currency v) { return v.ToString(2); }

// A sale paid by card: the order, then its payment in one or two parts.
void Venda(TTerminal& t, int pedido, Currency valor, bool emDuasPartes = false) {
    const std::string p = std::to_string(pedido), v = Valor(valor), c = std::to_string(Caixa);
    t.Executa("insert into pedido (codigo, data, hora, cliente, total, desconto, apagar, pago, troco, caixa, servico, "
              "couvert, pessoas) values (" + p + ", current_date, current_time, 1, " + v + ", 0, " + v + ", " + v +
              ", 0, " + c + ", 0, 0, 1)");
    const Currency primeira = emDuasPartes ? Currency::FromRaw(valor.Raw() / 200 * 100) : valor;
    for (Currency parte : {primeira, valor - primeira})
        if (parte > Currency(0))
            t.Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, " + Valor(parte) +
                      ", " + c + ", " + p + ", 1)");
}

// A supply ('E') or withdrawal ('S').
void Sangria(TTerminal& t, char tipo, Currency valor) {
    const int codigo = CodigoGerado(*t.banco, "sangria");
    t.Executa("insert into sangria (codigo, caixa, tipo, valor, descricao, forma) values (" + std::to_string(codigo) +
              ", " + std::to_string(Caixa) + ", '" + tipo + "', " + Valor(valor) + ", 'TROCO', 1)");
}

// Scripted answers, with something another terminal does while the
// question is on screen.
class DialogosComAcao : public ScriptedDialogs {
public:
    std::function<void()> aoPerguntar;
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                            DialogIcon icon) override {
        if (auto acao = std::exchange(aoPerguntar, nullptr)) acao();
        return ScriptedDialogs::MessageBox(text, title, buttons, icon);
    }
};

class FechamentoConcorrente : public CaixaTeste {
protected:
    static void SetUpTestSuite() { CriaBancoNoServidor(); }

    void SetUp() override {
        if (!db_) GTEST_SKIP() << "servidor Firebird não está em 127.0.0.1:3050";
        CaixaTeste::SetUp();
        Executa("insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Executa("insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0)");
        Entra(1);
        AbreCaixa(Caixa);
    }
    void TearDown() override {
        if (db_) CaixaTeste::TearDown();
    }

    void Fecha() {
        dialogos_->QueueAnswer(DialogResult::Yes);
        principal_->btnCaixaClick();
    }

    // The figure "(=) Total em Caixa" of the closing report's file.
    std::string TotalDoRelatorio() const {
        const auto arquivos = ArquivosDeCaixa();
        if (arquivos.size() != 1) return "arquivos: " + std::to_string(arquivos.size());
        std::ifstream in(arquivos.front());
        for (std::string linha; std::getline(in, linha);)
            if (linha.rfind("(=) Total em Caixa", 0) == 0) {
                std::string valor = linha.substr(linha.find('=', 3) + 1);
                valor.erase(0, valor.find_first_not_of(' '));
                valor.erase(valor.find_last_not_of(" \r") + 1);
                return valor;
            }
        return "sem total";
    }
};

// A sale left uncommitted on another terminal when the closing starts: the
// closing waits for it, and counts it when it is committed, not when it is
// rolled back. The sale's transaction had a booking fail before, and books
// the payment only once the closing is waiting: neither makes the closing
// miss it nor makes the two wait for each other.
TEST_F(FechamentoConcorrente, ABookingInFlightIsWaitedForAndCountedOnlyWhenCommitted) {
    for (bool confirma : {true, false}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        const int caixa = confirma ? Caixa : Caixa + 1;
        const std::string c = std::to_string(caixa), vendido = std::to_string(caixa * 10),
                          emAberto = std::to_string(caixa * 10 + 1);
        if (!confirma) {
            for (const auto& f : ArquivosDeCaixa()) std::filesystem::remove(f);
            Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, suprimento, total, sit) "
                    "values (" + c + ", current_date, current_time, 1, 100, 0, 'A')");
            principal_->Iniciar();
            dialogos_->ClearShown();
        }
        const std::string pedido = "insert into pedido (codigo, data, hora, cliente, total, desconto, apagar, pago, "
                                   "troco, caixa, servico, couvert, pessoas) values (";
        Executa(pedido + vendido + ", current_date, current_time, 1, 10, 0, 10, 10, 0, " + c + ", 0, 0, 1)");
        Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 10, " + c + ", " + vendido +
                ", 1)");
        TTerminal emCurso(*db_);
        EXPECT_THROW(emCurso.Executa(pedido + vendido + ", current_date, current_time, 2, 20, 0, 20, 20, 0, " + c +
                                     ", 0, 0, 1)"),
                     std::exception);  // the order number is taken
        emCurso.Executa(pedido + emAberto + ", current_date, current_time, 2, 20, 0, 20, 20, 0, " + c + ", 0, 0, 1)");

        std::atomic<bool> fechou = false;
        bool esperou = false;
        std::string falha;
        std::thread terminal([&] {
            esperou = db_->WaitForStatement("update caixa set datafechamento", [&] { return fechou.load(); });
            try {
                emCurso.Executa("insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 20, " + c +
                                ", " + emAberto + ", 1)");
                if (confirma)
                    emCurso.transacao.Commit();
                else
                    emCurso.transacao.Rollback();
            } catch (const std::exception& e) {
                falha = e.what();
                emCurso.transacao.Rollback();
            }
        });
        Fecha();
        fechou = true;
        terminal.join();

        EXPECT_TRUE(esperou);
        EXPECT_EQ(falha, "");
        EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
        const Currency vendas(confirma ? 30 : 10);
        EXPECT_EQ(Texto("select total from caixa where codigo = " + c), Valor(vendas));
        EXPECT_EQ(TotalDoRelatorio(), FormatBR::Numero(Suprimento + vendas, 2));
        EXPECT_EQ(Numero("select count(*) from pedido where codigo = " + emAberto), confirma ? 1 : 0);
    }
}

// A sale another terminal books while the closing is producing its report
// waits for the closing and is then refused; the total and the report have
// only the sale booked before.
TEST_F(FechamentoConcorrente, ABookingTriedDuringTheClosingWaitsAndIsRefused) {
    Executa("update configuracao set impcaixa = 'N'");
    TTerminal antes(*db_), durante(*db_);
    Venda(antes, 1, Currency(10));
    antes.transacao.Commit();

    std::thread terminal;
    std::atomic<bool> terminou = false;
    bool esperou = false;
    std::string recusa = "gravou";
    SetShellOpenHandler([&](const std::string& alvo) {
        abertos_.push_back(alvo);
        // The register is closed in the closing's transaction, not yet committed.
        terminal = std::thread([&] {
            try {
                Venda(durante, 2, Currency(20));
                durante.transacao.Commit();
            } catch (const std::exception& e) {
                recusa = RecusaCaixaFechado(e) ? "recusada" : e.what();
                durante.transacao.Rollback();
            }
            terminou = true;
        });
        esperou = db_->WaitForStatement("insert into pedido", [&] { return terminou.load(); });
        return true;
    });
    Fecha();
    ASSERT_TRUE(terminal.joinable());
    terminal.join();

    EXPECT_TRUE(esperou);
    EXPECT_EQ(recusa, "recusada");
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Numero("select count(*) from pedido where codigo = 2"), 0);
    EXPECT_EQ(Texto("select total from caixa where codigo = 5"), "10.00");
    EXPECT_EQ(TotalDoRelatorio(), "110,00");
}

// Several terminals book sales (some with two payments, some abandoned),
// supplies and withdrawals as fast as they can while the register closes:
// what they committed is exactly the register's total and the report's
// money; every booking after the closing is refused.
TEST_F(FechamentoConcorrente, RandomBookingsOfSeveralTerminalsAddUpToTheClosing) {
    unsigned semente = std::random_device{}();
    if (const char* s = std::getenv("PDV_SEMENTE")) semente = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::cout << "semente " << semente << " (PDV_SEMENTE repete)\n";
    RecordProperty("semente", std::to_string(semente));

    struct TLancado {
        Currency vendas, entradas, saidas;
        int lancamentos = 0;
        std::string falha;
    };
    constexpr int Terminais = 3;
    std::vector<TLancado> lancado(Terminais);
    std::atomic<int> comecaram = 0, gravados = 0, pararam = 0;
    std::vector<std::thread> terminais;
    for (int n = 0; n < Terminais; ++n)
        terminais.emplace_back([&, n] {
            std::mt19937 sorte(semente + n);
            TTerminal t(*db_);
            TLancado& l = lancado[n];
            l.falha = "nunca recusado";
            for (int i = 0; i < 100000; ++i) {
                const Currency valor =
                    Currency::FromRaw(std::uniform_int_distribution<std::int64_t>(1, 50000)(sorte) * 100);
                const int tipo = std::uniform_int_distribution<int>(0, 9)(sorte);
                const bool desiste = std::uniform_int_distribution<int>(0, 9)(sorte) == 0;
                TLancado feito;
                try {
                    if (tipo < 6) {
                        Venda(t, (n + 1) * 1000000 + i, valor, tipo % 2 == 1);
                        feito.vendas = valor;
                    } else {
                        Sangria(t, tipo < 8 ? 'E' : 'S', valor);
                        (tipo < 8 ? feito.entradas : feito.saidas) = valor;
                    }
                    if (desiste) {
                        t.transacao.Rollback();
                        continue;
                    }
                    t.transacao.Commit();
                } catch (const std::exception& e) {
                    t.transacao.Rollback();
                    l.falha = RecusaCaixaFechado(e) ? "" : e.what();
                    break;
                }
                l.vendas += feito.vendas;
                l.entradas += feito.entradas;
                l.saidas += feito.saidas;
                if (l.lancamentos++ == 0) ++comecaram;
                ++gravados;
            }
            ++pararam;
        });
    // The closing starts once every terminal has booked, after a number of
    // bookings drawn from the seed.
    std::mt19937 sorteio(semente);
    const int antes = std::uniform_int_distribution<int>(Terminais, 60)(sorteio);
    while ((comecaram < Terminais || gravados < antes) && pararam == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A booking that arrives while the closing still waits for one in flight
    // can hold it up until a lock time-out: the closing is then undone whole
    // and tried again, as the cashier would.
    int tentativas = 0;
    while (tentativas++ < 3 && !Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!")) Fecha();
    for (std::thread& t : terminais) t.join();
    std::cout << tentativas - 1 << " fechamento(s)\n";

    TLancado total;
    for (const TLancado& l : lancado) {
        EXPECT_EQ(l.falha, "");
        total.vendas += l.vendas;
        total.entradas += l.entradas;
        total.saidas += l.saidas;
        total.lancamentos += l.lancamentos;
    }
    std::cout << total.lancamentos << " lançamentos gravados\n";
    EXPECT_TRUE(Mostrou(DialogKind::Message, "Caixa Fechado com sucesso!"));
    EXPECT_EQ(Texto("select total from caixa where codigo = 5"), Valor(total.vendas));
    EXPECT_EQ(Texto("select coalesce(sum(valor), 0) from pagcaixa where caixa = 5"), Valor(total.vendas));
    EXPECT_EQ(TotalDoRelatorio(), FormatBR::Numero(Suprimento + total.vendas + total.entradas - total.saidas, 2));
}

// While the cashier reads the closing's question, another terminal closes
// the same register (with and without open lines, which its closing wrote
// off). Confirming then writes nothing over that closing (its time stays,
// no second report) and tells who closed it.
TEST_F(FechamentoConcorrente, ARegisterClosedElsewhereWhileAskedKeepsThatClosingAndIsTold) {
    auto proprios = std::make_unique<DialogosComAcao>();
    DialogosComAcao& dialogos = *proprios;
    const auto doFixture = SetDialogs(std::move(proprios));
    dialogos_ = &dialogos;
    Executa("update configuracao set impcaixa = 'N'");
    for (bool comLinhas : {false, true}) {
        SCOPED_TRACE(comLinhas ? "with open lines" : "without open lines");
        const int caixa = comLinhas ? Caixa + 1 : Caixa;
        const std::string c = std::to_string(caixa);
        if (comLinhas) {
            Executa("insert into caixa (codigo, dataabertura, horaabertura, operador, suprimento, total, sit) "
                    "values (" + c + ", current_date, current_time, 1, 100, 0, 'A')");
            Executa("insert into produtos (codigo, nome, venda) values (1, 'REFRI', 5)");
            Executa("insert into pedidotemp (cliente, produto, quantidade, cancelamento) values (1, 1, 1, 'S')");
            principal_->Iniciar();
        }
        dialogos.ClearShown();
        dialogos.aoPerguntar = [&] {
            TTerminal outro(*db_);
            outro.Executa("update caixa set datafechamento = '2024-03-01', horafechamento = '23:59:00', sit = 'F' "
                          "where codigo = " + c);
            outro.Executa("delete from pedidotemp");
            outro.transacao.Commit();
        };
        Fecha();
        EXPECT_TRUE(Mostrou(DialogKind::Message, "O caixa " + c + " foi fechado por outro terminal em 01/03/2024 às "
                                                 "23:59:00; o fechamento deste terminal não foi gravado."));
        EXPECT_EQ(Numero("select count(*) from caixa where codigo = " + c + " and sit = 'F' and "
                         "datafechamento = '2024-03-01' and horafechamento = '23:59:00'"), 1);
        EXPECT_TRUE(ArquivosDeCaixa().empty()) << "no report of a closing this terminal did not make";
        EXPECT_EQ(Numero("select count(*) from perdas"), 0);
        EXPECT_EQ(principal_->vcaixaaberto, "N");
    }
}

}  // namespace
