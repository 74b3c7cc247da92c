#include "pos/core/funcoes.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/Exception.h"
#include "printing/posprinter/FiscPosPrinter.h"

TEST(funcoes, FillingCountsCharactersAndNeverCuts) {
    EXPECT_EQ(AlinhaDireita("abc", 2), "abc");
    EXPECT_EQ(AlinhaDireita("ação", 6), "  ação");
    EXPECT_EQ(AlinhaEsquerda("ab", 5), "ab   ");
    EXPECT_EQ(AlinhaEsquerda("João", 6), "João  ");
    EXPECT_EQ(Centraliza(" FECHAMENTO ", "*", 40), std::string(14, '*') + " FECHAMENTO " + std::string(14, '*'));
    EXPECT_EQ(Centraliza("ç", "-", 4), "-ç-");
    EXPECT_EQ(Centraliza("abcdef", "*", 4), "abcdef");
    EXPECT_EQ(Replica("=-", 3), "=-=-=-");
    EXPECT_EQ(Replica("x", 0), "");
    EXPECT_EQ(Replica("x", -2), "");
    EXPECT_EQ(ZerosEsquerda(42, 6), "000042");
    EXPECT_EQ(ZerosEsquerda(1234567, 6), "1234567");
    EXPECT_EQ(CortaTexto("Açaí na tigela", 4), "Açaí");
    EXPECT_EQ(RemoveEspacosDireita("  x  "), "  x");
    EXPECT_EQ(RemoveEspacos("  x  "), "x");
    EXPECT_EQ(RemoveEspacos("   "), "");
    EXPECT_EQ(SoNumeros("(96) 3333-4444"), "9633334444");
    EXPECT_TRUE(CampoVazio("   "));
    EXPECT_TRUE(CampoVazio("  /  /  "));
    EXPECT_FALSE(CampoVazio("01/01/2024"));
    EXPECT_TRUE(ExisteNaLista("B", {"A", "B"}));
    EXPECT_FALSE(ExisteNaLista("b", {"A", "B"}));
}

TEST(funcoes, ConversionsUnderAnyLocale) {
    for (const char* loc : {"C", "pt_BR.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        EXPECT_EQ(DataSQL("1/2/2024"), "1.2.2024");
        EXPECT_EQ(DataSQL("31/12/2024 "), "31.12.2024");
        EXPECT_DOUBLE_EQ(TextoParaValor(",5"), 0.5) << loc;
        EXPECT_DOUBLE_EQ(TextoParaValor("12,"), 12) << loc;
        EXPECT_DOUBLE_EQ(TextoParaValor("R$ 7.5"), 7.5) << loc;
        EXPECT_DOUBLE_EQ(TextoParaValor("-3,25"), -3.25) << loc;
        EXPECT_THROW(TextoParaValor(""), EConvertError);
        EXPECT_THROW(TextoParaValor("1.234,5"), EConvertError);  // two separators
    }
    std::setlocale(LC_ALL, "C");
    struct { const char* in; const char* out; } sql[] = {
        {"1.234,5", "1234.5"}, {"12,5", "12.5"}, {",5", "0.5"}, {"7,", "7.000"}, {"R$ 3.5", "3.5"}, {"-2", "-2"},
    };
    for (auto c : sql) EXPECT_EQ(ValorSQL(c.in), c.out) << c.in;
    EXPECT_DOUBLE_EQ(Arredonda(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(Arredonda(2, -0.125), -0.13);
    EXPECT_DOUBLE_EQ(Arredonda(0, 2.5), 3);
    EXPECT_THROW(Arredonda(21, 1), EConvertError);
}

TEST(funcoes, OldPasswordScrambling) {
    EXPECT_EQ(CodificaSenha("A"), std::string(1, 'A' + 18));
    EXPECT_EQ(CodificaSenha("AAA"), (std::string{'A' + 18, 'A' + 19, 'A' + 20}));
    for (const char* s : {"1234", "segredo", "çãé", "zz~~"})
        EXPECT_EQ(DecodificaSenha(CodificaSenha(s)), s) << s;
    EXPECT_THROW(CodificaSenha("漢"), Exception);
}

TEST(funcoes, ConfiguraImpressoraByManufacturer) {
    struct { const char* fab; TFiscPosPrinterModelo modelo; } casos[] = {
        {"DARUMA", TFiscPosPrinterModelo::ppEscDaruma}, {"BEMATECH", TFiscPosPrinterModelo::ppEscBematech},
        {"ELGIN", TFiscPosPrinterModelo::ppEscPosEpson}, {"EPSON", TFiscPosPrinterModelo::ppEscPosEpson},
        {"Epson", TFiscPosPrinterModelo::ppTexto},      {"", TFiscPosPrinterModelo::ppTexto},
    };
    for (auto c : casos) {
        TFiscPosPrinter p;
        p.SetModelo(TFiscPosPrinterModelo::ppEscSunmi);
        ASSERT_TRUE(ConfiguraImpressora(p, c.fab, "/dev/usb/lp0", "S", 42, 3));
        EXPECT_EQ(p.Modelo(), c.modelo) << c.fab;
        EXPECT_EQ(p.Porta(), "/dev/usb/lp0");
        EXPECT_EQ(p.ColunasFonteNormal, 42);
        EXPECT_TRUE(p.CortaPapel);
        EXPECT_EQ(p.LinhasEntreCupons, 3);
    }
    TFiscPosPrinter p;
    ConfiguraImpressora(p, "EPSON", "COM1", "N", 48, 0);
    EXPECT_FALSE(p.CortaPapel);
}

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/ProcessList.h"
#include "platform/os/Spawn.h"
#include "platform/ui/ScriptedDialogs.h"

namespace {

// Routes every dialog to a recording double for one test.
class DialogosGravados {
public:
    DialogosGravados() {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs_ = d.get();
        anterior_ = SetDialogs(std::move(d));
    }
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
    EXPECT_EQ(Mensagem(0, "nada"), 0);
    ASSERT_EQ(d->Shown().size(), 3u);
    EXPECT_EQ(d->Shown()[0].kind, DialogKind::Error);
    EXPECT_EQ(d->Shown()[1].kind, DialogKind::Warning);
    EXPECT_EQ(d->Shown()[2].kind, DialogKind::Information);
    EXPECT_EQ(d->Shown()[2].text, "pronto");
}

TEST(funcoes, TravaEntradaAcceptsOnlyTAndD) {
    EXPECT_TRUE(TravaEntrada("T"));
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
    std::filesystem::copy_file("/bin/sleep", exe, std::filesystem::copy_options::overwrite_existing);
    SpawnResult r = SpawnProgram({exe.string(), "30"});
    ASSERT_TRUE(r) << r.error;
    for (int i = 0; i < 100 && !ProgramaAtivo(nome); ++i) usleep(10000);
    EXPECT_TRUE(ProgramaAtivo(nome));
    EXPECT_TRUE(ProgramaAtivo("servidordeimpressaodorestaurante"));  // case does not matter
    FechaJanela(nome);
    int status = WaitProgram(r.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(ProgramaAtivo(nome));
    std::filesystem::remove_all(pasta);
}

TEST(funcoes, ExecutaProgramaReportsAFailedStart) {
    DialogosGravados d;
    ExecutaPrograma("\"/caminho/que/nao/existe/impressao\" --x");
    ASSERT_EQ(d->Shown().size(), 1u);
    EXPECT_EQ(d->Shown()[0].text, "Erro ao abrir programa");
}

#include "tests/support/pos/udmFixture.h"

// The shared routines on the data module of a fresh database.
using funcoesBanco = ModuloDados;

TEST_F(funcoesBanco, NextCodesAndGenerators) {
    EXPECT_EQ(ProximoCodigo("grupos", "codigo"), 1);
    Executa("insert into grupos (codigo, nome) values (41, 'BEBIDAS')");
    EXPECT_EQ(ProximoCodigo("grupos", "codigo"), 42);
    EXPECT_EQ(ProximoCodigoCliente(1), 1);
    Executa("insert into clientes (codigo, tipo, nome) values (7, 1, 'MESA 7')");
    Executa("insert into clientes (codigo, tipo, nome) values (3, 2, 'ANA')");
    EXPECT_EQ(ProximoCodigoCliente(1), 8);
    EXPECT_EQ(ProximoCodigoCliente(2), 4);
    const long long g = ValorGenerator("COD_PEDIDO");
    EXPECT_EQ(ValorGenerator("COD_PEDIDO"), g + 1);
    EXPECT_THROW(ProximoCodigo("grupos; delete from grupos", "codigo"), Exception);
    EXPECT_THROW(ValorGenerator("COD_PEDIDO,1) from rdb$database union select 1"), Exception);
}

TEST_F(funcoesBanco, BuscaCampoBindsTheKey) {
    Executa("insert into grupos (codigo, nome) values (5, 'D''ÁGUA')");
    EXPECT_EQ(BuscaCampo("grupos", "nome", "D'ÁGUA", "codigo", "S"), "5");
    EXPECT_EQ(BuscaCampo("grupos", "codigo", "5", "nome", "I"), "D'ÁGUA");
    EXPECT_EQ(BuscaCampo("grupos", "nome", "x' or '1'='1", "codigo", "S"), "");
    EXPECT_EQ(BuscaCampo("grupos", "codigo", "99", "nome", "I"), "");
    EXPECT_EQ(BuscaCampo("grupos", "codigo", "", "nome", "I"), "");  // e.g. a product without group
    EXPECT_THROW(BuscaCampo("grupos", "codigo", "0 or 1=1", "nome", "I"), EConvertError);
}

TEST_F(funcoesBanco, ImpressoraCaixa) {
    // The fixture's database has a cashier printer row without a manufacturer.
    EXPECT_EQ(ImpressoraCaixa(), "Não Informada");
    Executa("update impressoras set fabricante = 'EPSON', porta = ' /dev/usb/lp0 ' where caixa = 'S'");
    EXPECT_EQ(ImpressoraCaixa(), "EPSON: /dev/usb/lp0");
    Executa("delete from impressoras");
    EXPECT_EQ(ImpressoraCaixa(), "Não Informada");
}
