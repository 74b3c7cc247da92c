// The handler guard: whatever a handler throws, the shared transaction is
// rolled back and the user reads one error dialog in Portuguese; nothing ends
// the program.
#include "pos/core/uGuarda.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include <QApplication>
#include <QInputDevice>
#include <QLineEdit>
#include <QTest>

#include "platform/Exception.h"
#include "platform/db/DbEspera.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/uChavesUnicas.h"
#include "pos/core/uGravacaoAlheia.h"
#include "tests/support/pos/udmFixture.h"
#include "tests/support/qt/TeclasDoSistema.h"

namespace {

namespace fs = std::filesystem;

class GuardaTest : public ModuloDados {
protected:
    void Pesquisa(const std::string& texto) {
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("select codigo from acabamento where descricao like :texto");
        q.ParamByName("texto").SetString(texto + "%");
        q.Open();
    }
};

// Recorded dialogs that, while one is on screen, note whether work on a
// timer may start, and let such work try.
class DialogosComAtualizacao : public ScriptedDialogs {
public:
    int atualizacoes = 0;
    std::vector<bool> liberadaNoAviso;

    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                            DialogIcon icon) override {
        liberadaNoAviso.push_back(AtualizacaoLiberada());
        ExecutaSemInsistir([this] { ++atualizacoes; });
        return ScriptedDialogs::MessageBox(text, title, buttons, icon);
    }
};

TEST_F(GuardaTest, EveryExceptionRollsBackAndIsShownInPortuguese) {
    const std::string semArquivo = (fs::path(pasta_) / "nao-existe.xml").string();
    const struct {
        const char* caso;
        std::function<void()> lanca;
        std::string mensagem;  // the start of the dialog's text
    } casos[] = {
        {"platform", [] { throw Exception("Produto não encontrado"); }, "Produto não encontrado"},
        {"stoi of ten digits", [] { (void)std::stoi("9999999999"); },
         "Erro inesperado: valor fora do intervalo permitido."},
        {"stoi of a word", [] { (void)std::stoi("porta"); }, "Erro inesperado: valor inválido."},
        {"throwing filesystem call", [&] { (void)fs::file_size(semArquivo); },
         "Erro inesperado: falha ao acessar o arquivo ou pasta \"" + semArquivo + "\"."},
        {"memory", [] { throw std::bad_alloc(); }, "Erro inesperado: memória insuficiente."},
        {"vector at", [] { (void)std::vector<int>().at(3); }, "Erro inesperado: valor fora do intervalo permitido."},
        {"logic", [] { throw std::logic_error("unexpected state"); }, "Erro inesperado: falha interna do programa."},
        {"not an exception", [] { throw 42; }, "Erro inesperado: falha desconhecida."},
        {"duplicate key", [this] { Executa("insert into acabamento (codigo, descricao) values (900, 'DE NOVO')"); },
         "Não foi possível gravar: já existe um acabamento com este código."},
        {"text longer than its column",
         [this] { Executa("update acabamento set descricao = '" + std::string(61, 'X') + "' where codigo = 900"); },
         "Não foi possível gravar ou ler os dados: um texto longo demais ou um número fora do intervalo do campo."},
        // A typed search is bound to a parameter of the column's size and set.
        {"search text longer than its column", [this] { Pesquisa(std::string(1200, 'A')); },
         "Não foi possível gravar ou ler os dados: um texto longo demais ou um número fora do intervalo do campo."},
        {"search text with a character the database lacks", [this] { Pesquisa("caf\xF0\x9F\x98\x80"); },
         "Não foi possível gravar ou ler os dados: o texto tem um caractere que o banco de dados não aceita."},
        {"missing column", [this] { Executa("update acabamento set sabor = 1"); },
         "Não foi possível gravar ou ler os dados: falha no banco de dados (código "},
    };
    // English words a standard exception or Firebird brings with it.
    const std::regex ingles("stoi|basic_string|filesystem|vector|range|argument|unexpected|such|bad_alloc|violation|"
                            "truncation|unknown|Dynamic SQL|arithmetic",
                            std::regex::icase);
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        Executa("insert into acabamento (codigo, descricao) values (900, 'GUARDA')");
        EXPECT_NO_THROW(ExecutaComGuarda([&] {
            Executa("update acabamento set descricao = 'MUDOU' where codigo = 900");
            c.lanca();
        })) << c.caso;
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << c.caso;
        const DialogRecord& d = dialogos_->Shown()[0];
        EXPECT_EQ(d.kind, DialogKind::Error) << c.caso;
        EXPECT_TRUE(d.text.starts_with(c.mensagem)) << c.caso << ": " << d.text;
        EXPECT_FALSE(std::regex_search(d.text, ingles)) << c.caso << ": " << d.text;
        // Rolled back: the row the handler's transaction held is gone.
        TDbQuery q(dm_->Banco, &dm_->transacao);
        q.SetSQL("select count(*) from acabamento where codigo = 900");
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 0) << c.caso;
    }
}

// A record held by a save in progress on another connection (a terminal
// switched off in the middle of it holds it until the server drops its
// connection): the refusal says who holds it and what to do, never
// Firebird's "deadlock" nor that something was stored.
TEST_F(GuardaTest, RegistroPresoPorOutraGravacaoDizQuemSeguraEOQueFazer) {
    Executa("insert into acabamento (codigo, descricao) values (903, 'PRESO')");
    dm_->transacao.CommitRetaining();
    auto outra = db_->Connect();
    TDbTransaction segura(*outra);
    TDbQuery q(*outra, &segura);
    q.SetSQL("update acabamento set descricao = 'OUTRO' where codigo = 903");
    q.ExecSQL();
    ExecutaComGuarda([&] { Executa("update acabamento set descricao = 'ESTE' where codigo = 903"); });
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text,
              "Não foi possível gravar: o registro está preso por uma gravação em andamento no computador do "
              "servidor. Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a "
              "rede, o servidor desfaz a gravação dele em cerca de 2 minutos. Nada foi gravado.");
    segura.Rollback();
}

// The holder of a save as the cashier reads it: a terminal by its address,
// the server's own machine by name, one the server no longer runs without
// an address.
TEST(GravacaoAlheia, QuemSeguraPeloEndereco) {
    const struct {
        dblock::THolder dono;
        const char* texto;
    } casos[] = {
        {{true, "10.0.0.5"}, "uma gravação em andamento no terminal 10.0.0.5"},
        {{true, "fe80::1"}, "uma gravação em andamento no terminal fe80::1"},
        {{true, "127.0.0.1"}, "uma gravação em andamento no computador do servidor"},
        {{true, ""}, "uma gravação em andamento no computador do servidor"},
        {{false, ""}, "uma gravação em andamento em outro terminal"},
    };
    for (const auto& c : casos) EXPECT_EQ(GravacaoDe(c.dono), c.texto) << c.dono.Address;
}

// A value repeated in any key of the database is told by what repeats: the
// key's name, from the database's refusal, names the field or the record.
TEST_F(GuardaTest, ChaveRepetidaDizOCampo) {
    const struct {
        const char* caso;
        std::vector<std::string> comandos;  // the last one is refused
        std::string mensagem;
    } casos[] = {
        {"primary key", {"insert into acabamento (codigo, descricao) values (901, 'A')",
                         "insert into acabamento (codigo, descricao) values (901, 'B')"},
         "Não foi possível gravar: já existe um acabamento com este código."},
        {"unique constraint", {"insert into usuarios (codigo, login, senha) values (901, 'BIA', 'x')",
                               "insert into usuarios (codigo, login, senha) values (902, 'BIA', 'y')"},
         "Não foi possível gravar: já existe um usuário com este login."},
        {"unique index", {"insert into caixa (codigo, sit) values (901, 'A')",
                          "insert into caixa (codigo, sit) values (902, 'A')"},
         "Não foi possível gravar: já existe um caixa aberto."},
        {"unique index of a column", {"insert into itenspedido (codigo, pedido, lancamento) values (901, 1, 'L-1')",
                                      "insert into itenspedido (codigo, pedido, lancamento) values (902, 1, 'L-1')"},
         "Não foi possível gravar: este lançamento já está gravado."},
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        ExecutaComGuarda([&] {
            for (const std::string& sql : c.comandos) Executa(sql);
        });
        ASSERT_EQ(dialogos_->Shown().size(), 1u) << c.caso;
        EXPECT_EQ(dialogos_->Shown()[0].text, c.mensagem) << c.caso;
    }
}

// Every key of the schema (primary keys, unique constraints and unique
// indexes) has its own sentence.
TEST(ChavesUnicas, CadaChaveDoEsquemaTemSuaFrase) {
    std::ifstream arquivo(std::string(PDV_SOURCE_DIR) + "/resources/schema.sql");
    ASSERT_TRUE(arquivo);
    const std::string esquema((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
    const std::regex chave(R"((?:CONSTRAINT\s+(\w+)\s+(?:PRIMARY\s+KEY|UNIQUE))|(?:CREATE\s+UNIQUE\s+INDEX\s+(\w+)))",
                           std::regex::icase);
    const std::string generica = ChaveRepetida("UMA_CHAVE_QUE_NAO_EXISTE");
    int chaves = 0;
    for (auto m = std::sregex_iterator(esquema.begin(), esquema.end(), chave); m != std::sregex_iterator(); ++m) {
        const std::string nome = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
        ++chaves;
        EXPECT_NE(ChaveRepetida(nome), generica) << nome;
    }
    EXPECT_GT(chaves, 0);
}

// A broken connection met by a handler or by a refresh on a timer: the
// refresh tells it once; keys typed during the wait that found it are
// dropped, and then the message is shown whoever met it, saying why they did
// nothing; no refresh starts while it is on screen.
TEST_F(GuardaTest, LossDropsTheKeysOfItsWaitAndHoldsTheRefreshesWhileTold) {
    auto proprios = std::make_unique<DialogosComAtualizacao>();
    DialogosComAtualizacao& dialogos = *proprios;
    auto anteriores = SetDialogs(std::move(proprios));
    QLineEdit campo;
    campo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&campo));
    campo.activateWindow();
    campo.setFocus();
    // The keyboard the window system's keys come from, made here as the
    // platform makes it (not on the thread of the call).
    QInputDevice::primaryKeyboard();

    const EDbConnectionLost perda(335544726, "O servidor 10.0.0.5:3050 não respondeu em 5 s.");
    // The database call that finds the break, with the keys typed while it waits.
    auto perdeDigitando = [&](const char* digitado) {
        return [&, digitado] {
            TDbEspera::Chama([&] { TeclasDoSistema(campo.windowHandle(), digitado); });
            throw perda;
        };
    };
    const struct {
        const char* caso;
        bool insistir;  // a handler (or else a refresh)
        const char* digitado;
        size_t avisos;
    } casos[] = {
        {"refresh, nothing typed: told already", false, "", 0},
        {"refresh, keys typed", false, "78", 1},
        {"handler, nothing typed", true, "", 1},
        {"handler, keys typed", true, "9", 1},
    };
    for (const auto& c : casos) {
        dialogos.ClearShown();
        dialogos.liberadaNoAviso.clear();
        dialogos.atualizacoes = 0;
        campo.clear();
        if (c.insistir)
            ExecutaComGuarda(perdeDigitando(c.digitado));
        else
            ExecutaSemInsistir(perdeDigitando(c.digitado));
        QCoreApplication::processEvents();
        EXPECT_EQ(campo.text().toStdString(), "") << c.caso << ": the keys were replayed";
        ASSERT_EQ(dialogos.Shown().size(), c.avisos) << c.caso;
        if (c.avisos == 0) continue;
        EXPECT_EQ(dialogos.Shown()[0].text, perda.Message()) << c.caso;
        EXPECT_EQ(dialogos.liberadaNoAviso, std::vector<bool>{false}) << c.caso;
        EXPECT_EQ(dialogos.atualizacoes, 0) << c.caso << ": a refresh ran under the message";
    }
    // Nothing held: the field takes keys again, and refreshes run.
    QTest::keyClick(&campo, Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(campo.text().toStdString(), "5");
    EXPECT_TRUE(AtualizacaoLiberada());
    SetDialogs(std::move(anteriores));
}

} // namespace
