/*
 * Tests the system helpers: typed message dialogs, the entry-lock letters, finding and closing a
 * running program, the report of a program that fails to start, and printer setup by manufacturer.
 * Dialogs are routed to a ScriptedDialogs double by a scoped guard, which restores the previous
 * dialogs at the end of each test.
 */
#include "pos/core/funcoesSistema.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/ProcessList.h"
#include "platform/os/Spawn.h"
#include "platform/ui/ScriptedDialogs.h"
#include "printing/posprinter/FiscPosPrinter.h"
#include "tests/support/EsperaQue.h"

namespace {

// Routes every dialog to a recording double for one test.
class DialogosGravados {
public:
    // The raw pointer is taken before ownership passes to SetDialogs, and the dialogs that were
    // installed before are kept for the destructor.
    DialogosGravados() {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs_ = d.get();
        anterior_ = SetDialogs(std::move(d));
    }
    // Putting the previous dialogs back releases the double, so dialogs_ is valid only while this
    // guard lives.
    ~DialogosGravados() { SetDialogs(std::move(anterior_)); }
    ScriptedDialogs& operator*() { return *dialogs_; }
    ScriptedDialogs* operator->() { return dialogs_; }

private:
    ScriptedDialogs* dialogs_;
    std::unique_ptr<IDialogs> anterior_;
};

} // namespace

TEST(funcoes, MensagemShowsTypedDialogsOnly) {
    DialogosGravados d;
    EXPECT_EQ(Mensagem(1, "falhou"), 1);
    EXPECT_EQ(Mensagem(2, "atenção"), 1);
    EXPECT_EQ(Mensagem(3, "pronto"), 1);
    EXPECT_EQ(Mensagem(4, "nada"), 0);
    // Types 1, 2 and 3 show an error, a warning or an information dialog and return 1; any other
    // type shows nothing and returns 0.
    EXPECT_EQ(Mensagem(0, "nada"), 0);
    ASSERT_EQ(d->Shown().size(), 3u);
    EXPECT_EQ(d->Shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(d->Shown()[1].kind, DialogKind::Warning);
    EXPECT_EQ(d->Shown()[2].kind, DialogKind::Information);
    EXPECT_EQ(d->Shown()[2].text, "pronto");
}

TEST(funcoes, TravaEntradaAcceptsOnlyTAndD) {
    EXPECT_TRUE(TravaEntrada("T"));
    // The letters are accepted in either case, and an empty string is refused.
    EXPECT_TRUE(TravaEntrada("d"));
    EXPECT_FALSE(TravaEntrada("X"));
    EXPECT_FALSE(TravaEntrada(""));
}

TEST(funcoes, PrintServerProcessIsFoundAndAskedToClose) {
    // A program with a long executable name, as print servers tend to have.
    const std::string nome = "ServidorDeImpressaoDoRestaurante";
    const auto pasta = std::filesystem::path(PDV_BINARY_DIR) / ("funcoes-" + std::to_string(getpid()));
    std::filesystem::create_directories(pasta);
    const auto exe = pasta / nome;
    // Copying sleep under the long name makes the process list show that name, and the 30-second
    // argument keeps it alive long enough.
    std::filesystem::copy_file("/bin/sleep", exe, std::filesystem::copy_options::overwrite_existing);
    SpawnResult r = SpawnProgram({exe.string(), "30"});
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(EsperaQue([&] { return ProgramaAtivo(nome); }));
    EXPECT_TRUE(ProgramaAtivo("servidordeimpressaodorestaurante"));  // case does not matter
    // The exit status shows that closing the program sends it SIGTERM, and WaitProgram reaps it so
    // the next lookup no longer finds it.
    FechaJanela(nome);
    int status = WaitProgram(r.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(ProgramaAtivo(nome));
    std::filesystem::remove_all(pasta);
}

TEST(funcoes, ExecutaProgramaReportsAFailedStart) {
    DialogosGravados d;
    // A quoted path that does not exist produces exactly one dialog with the fixed failure text.
    ExecutaPrograma("\"/caminho/que/nao/existe/impressao\" --x");
    ASSERT_EQ(d->Shown().size(), 1u);
    EXPECT_EQ(d->Shown()[0].text, "Erro ao abrir programa");
}

TEST(funcoes, ConfiguraImpressoraByManufacturer) {
    // The manufacturer match is case-sensitive: "Epson" and the empty name fall back to ppTexto,
    // while ELGIN shares the Epson ESC/POS model.
    struct { const char* fab; TFiscPosPrinterModelo modelo; } casos[] = {
        {"DARUMA", TFiscPosPrinterModelo::ppEscDaruma}, {"BEMATECH", TFiscPosPrinterModelo::ppEscBematech},
        {"ELGIN", TFiscPosPrinterModelo::ppEscPosEpson}, {"EPSON", TFiscPosPrinterModelo::ppEscPosEpson},
        {"Epson", TFiscPosPrinterModelo::ppTexto},      {"", TFiscPosPrinterModelo::ppTexto},
    };
    for (auto c : casos) {
        TFiscPosPrinter p;
        // Starting from ppEscSunmi proves that each case overwrites the model.
        p.SetModelo(TFiscPosPrinterModelo::ppEscSunmi);
        ASSERT_TRUE(ConfiguraImpressora(p, c.fab, "/dev/usb/lp0", "S", 42, 3));
        EXPECT_EQ(p.Modelo(), c.modelo) << c.fab;
        EXPECT_EQ(p.Porta(), "/dev/usb/lp0");
        EXPECT_EQ(p.ColunasFonteNormal, 42);
        EXPECT_TRUE(p.CortaPapel);
        EXPECT_EQ(p.LinhasEntreCupons, 3);
    }
    TFiscPosPrinter p;
    // "N" leaves paper cutting off, where "S" turned it on.
    ConfiguraImpressora(p, "EPSON", "COM1", "N", 48, 0);
    EXPECT_FALSE(p.CortaPapel);
}
