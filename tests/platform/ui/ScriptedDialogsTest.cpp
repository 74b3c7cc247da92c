#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "platform/ui/QtDialogs.h"

namespace fs = std::filesystem;

namespace {

TEST(ScriptedDialogs, AnswersQuestionsInOrderAndDeclinesWhenNoneLeft) {
    ScriptedDialogs d;
    d.QueueAnswer(DialogResult::Yes);
    d.QueueAnswer(DialogResult::Cancel);
    d.QueueAnswer(DialogResult::Ok);
    d.QueueAnswer(DialogResult::No);
    // Trace: Yes answers the first YesNo. The Ok box takes no answer, so Cancel waits and becomes
    // No on the next YesNo. Ok answers the first OkCancel, and the queued No becomes Cancel on the
    // second. With the queue empty, YesNo falls back to No and OkCancel to Cancel.
    struct Step { DialogButtons buttons; DialogResult expected; } steps[] = {
        {DialogButtons::YesNo, DialogResult::Yes},
        {DialogButtons::Ok, DialogResult::Ok},  // takes no answer
        {DialogButtons::YesNo, DialogResult::No},
        {DialogButtons::OkCancel, DialogResult::Ok},
        {DialogButtons::OkCancel, DialogResult::Cancel},
        {DialogButtons::YesNo, DialogResult::No},  // queue empty
        {DialogButtons::OkCancel, DialogResult::Cancel},
    };
    for (const auto& s : steps) EXPECT_EQ(d.MessageBox("t", "T", s.buttons, DialogIcon::None), s.expected);
    // Each call is recorded, including the Ok box that consumed nothing, so there are seven
    // records.
    EXPECT_EQ(d.Shown().size(), std::size(steps));
}

TEST(ScriptedDialogs, RecordsKindTitleAndText) {
    ScriptedDialogs d;
    d.QueueAnswer(DialogResult::Yes);
    d.ShowMessage("Não existe caixa aberto!");
    d.ShowTyped(MessageType::Error, "Erro ao abrir programa");
    d.ShowTyped(MessageType::Warning, "a");
    d.ShowTyped(MessageType::Information, "b");
    EXPECT_TRUE(d.Ask("Deseja sair do sistema?", "Saída"));
    // The only queued Yes went to the first Ask, so this one finds the queue empty and returns
    // false.
    EXPECT_FALSE(d.Ask("De novo?", "Saída"));
    // An Ok-only box with a Warning icon is recorded as kind Warning under the title given, not
    // under "Aviso".
    d.MessageBox("c", "Título", DialogButtons::Ok, DialogIcon::Warning);
    struct Expected { DialogKind kind; const char* title; const char* text; } expected[] = {
        {DialogKind::Message, "", "Não existe caixa aberto!"},
        {DialogKind::Error, "Erro", "Erro ao abrir programa"},
        {DialogKind::Warning, "Aviso", "a"},
        {DialogKind::Information, "Informação", "b"},
        {DialogKind::Question, "Saída", "Deseja sair do sistema?"},
        {DialogKind::Question, "Saída", "De novo?"},
        {DialogKind::Warning, "Título", "c"},
    };
    ASSERT_EQ(d.Shown().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(d.Shown()[i].kind, expected[i].kind) << i;
        EXPECT_EQ(d.Shown()[i].title, expected[i].title) << i;
        EXPECT_EQ(d.Shown()[i].text, expected[i].text) << i;
    }
    d.ClearShown();
    EXPECT_TRUE(d.Shown().empty());
}

// A typed box's title says what kind of message it is: a text that begins
// with it ("Erro: ...") is shown without it, from a capital letter; a text
// that only begins with the same word keeps it.
TEST(ScriptedDialogs, TypedTextDoesNotRepeatItsTitle) {
    ScriptedDialogs d;
    const struct {
        MessageType type;
        const char* text;
        const char* shown;
    } casos[] = {
        {MessageType::Error, "Erro: A venda nº 4 foi excluída.", "A venda nº 4 foi excluída."},
        {MessageType::Error, "Erro: a NFC-e não foi enviada", "A NFC-e não foi enviada"},
        {MessageType::Error, "Erro: égua", "Égua"},
        {MessageType::Error, "Erro ao abrir programa", "Erro ao abrir programa"},
        {MessageType::Error, "Erro: ", "Erro: "},
        {MessageType::Warning, "Aviso: caixa fechado", "Caixa fechado"},
        {MessageType::Warning, "Erro: fica", "Erro: fica"},
        {MessageType::Information, "Informação: pronto", "Pronto"},
    };
    for (const auto& c : casos) {
        d.ClearShown();
        d.ShowTyped(c.type, c.text);
        ASSERT_EQ(d.Shown().size(), 1u);
        EXPECT_EQ(d.Shown()[0].text, c.shown) << c.text;
    }
}

TEST(ScriptedDialogs, InputsInOrderThenCancelled) {
    ScriptedDialogs d;
    d.QueueInput("segredo");
    d.QueueInput(std::nullopt);
    std::string value = "inicial";
    EXPECT_TRUE(d.InputText("Supervisor", "Senha:", true, value));
    EXPECT_EQ(value, "segredo");
    // The queued nullopt acts as a cancel: the call returns false and leaves value unchanged. The
    // next call finds the queue empty and is refused the same way.
    EXPECT_FALSE(d.InputText("Supervisor", "Senha:", true, value));
    EXPECT_FALSE(d.InputText("Supervisor", "Senha:", true, value));
    EXPECT_EQ(value, "segredo");
    ASSERT_EQ(d.Shown().size(), 3u);
    EXPECT_EQ(d.Shown()[0].kind, DialogKind::Input);
    EXPECT_EQ(d.Shown()[0].text, "Senha:");
}

// Each test starts and ends with the three variables unset, so FromEnvironment sees only what that
// test sets.
class EnvironmentDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        // The process id in the name keeps test processes that run in parallel from sharing one
        // log.
        log_ = fs::temp_directory_path() / ("dialogs-" + std::to_string(::getpid()) + ".log");
        fs::remove(log_);
    }
    void TearDown() override {
        Clear();
        fs::remove(log_);
        // Replaces whatever dialogs a test installed, so no scripted instance is left in place for
        // the next test.
        SetDialogs(nullptr);
    }
    static void Clear() {
        for (const char* v : {"POS_UI_LOG", "POS_UI_ANSWERS", "POS_UI_INPUTS"}) ::unsetenv(v);
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path log_;
};

TEST_F(EnvironmentDialogs, LogsEachDialogAndAnswersFromVariables) {
    ::setenv("POS_UI_LOG", log_.c_str(), 1);
    ::setenv("POS_UI_ANSWERS", "Yes,no,OK,", 1);
    ::setenv("POS_UI_INPUTS", "1234,,b", 1);
    // Since the variables are set, the first call to Dialogs() builds the scripted dialogs.
    ASSERT_TRUE(dynamic_cast<ScriptedDialogs*>(&Dialogs()));
    IDialogs& d = Dialogs();
    d.ShowTyped(MessageType::Error, "Erro ao conectar o banco de dados, Verifique em configurações!\r"
                                    "Banco Rejeitado : C:\\PDV\tDADOS");
    EXPECT_TRUE(d.Ask("Deseja sair do sistema?", "Saída"));
    EXPECT_FALSE(d.Ask("Linha 1\nLinha 2", "Fecha Caixa"));
    // "OK" answers the OkCancel box. Answer words match regardless of case, and a MessageBox is
    // logged as a Question.
    EXPECT_EQ(d.MessageBox("x", "y", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Ok);
    EXPECT_FALSE(d.Ask("sem resposta", "z"));
    std::string v;
    // The empty middle entry of "1234,,b" is accepted as an empty string, not as a cancel. The
    // fourth InputText finds no entry left.
    for (const char* expected : {"1234", "", "b"}) {
        ASSERT_TRUE(d.InputText("Senha", "Senha do supervisor:", true, v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_FALSE(d.InputText("Senha", "Senha do supervisor:", true, v));
    d.ShowMessage("fim");
    EXPECT_EQ(Log(),
              "Error\tErro\tErro ao conectar o banco de dados, Verifique em configurações!\\r"
              "Banco Rejeitado : C:\\\\PDV\\tDADOS\n"
              "Question\tSaída\tDeseja sair do sistema?\n"
              "Question\tFecha Caixa\tLinha 1\\nLinha 2\n"
              "Question\ty\tx\n"
              "Question\tz\tsem resposta\n"
              "Input\tSenha\tSenha do supervisor:\n"
              "Input\tSenha\tSenha do supervisor:\n"
              "Input\tSenha\tSenha do supervisor:\n"
              "Input\tSenha\tSenha do supervisor:\n"
              "Message\t\tfim\n");
}

TEST_F(EnvironmentDialogs, AnswersAloneAlsoSelectScriptedDialogs) {
    ::setenv("POS_UI_ANSWERS", "Yes", 1);
    // With POS_UI_ANSWERS set but POS_UI_LOG unset, the scripted dialogs answer but write no log
    // file.
    auto d = MakeDefaultDialogs();
    ASSERT_TRUE(dynamic_cast<ScriptedDialogs*>(d.get()));
    EXPECT_TRUE(d->Ask("?", "t"));
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(EnvironmentDialogs, WithoutVariablesQtDialogsAreUsed) {
    EXPECT_EQ(ScriptedDialogs::FromEnvironment(), nullptr);
    auto d = MakeDefaultDialogs();
    EXPECT_TRUE(dynamic_cast<QtDialogs*>(d.get()));
}

// An answer word that is not one of the known results makes FromEnvironment throw instead of
// guessing.
TEST_F(EnvironmentDialogs, UnknownAnswerIsRefused) {
    ::setenv("POS_UI_ANSWERS", "Yes,Talvez", 1);
    EXPECT_THROW(ScriptedDialogs::FromEnvironment(), Exception);
}

TEST_F(EnvironmentDialogs, SetDialogsSwapsTheCurrentOne) {
    auto mine = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* raw = mine.get();
    // SetDialogs takes ownership and hands back the previous instance, so raw stays valid only
    // while that returned pointer lives.
    SetDialogs(std::move(mine));
    Dialogs().ShowMessage("oi");
    ASSERT_EQ(raw->Shown().size(), 1u);
    auto previous = SetDialogs(std::make_unique<ScriptedDialogs>());
    EXPECT_EQ(previous.get(), raw);
    EXPECT_NE(&Dialogs(), raw);
}

} // namespace
