// Direct operations, images and logos, activation on USB ports and the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "printing/device/FiscDeviceWinUSB.h"
#include "printing/posprinter/FiscPosPrinter.h"
#include "tests/printing/posprinter/Bytes.h"
#include "tests/support/ImpressoraTCPFalsa.h"
#include "tests/support/SysfsFalso.h"

namespace fs = std::filesystem;

namespace {

using M = TFiscPosPrinterModelo;

// Runs f and returns the message of any std::exception it throws, so a test can compare error
// texts with EXPECT_EQ. A normal return gives the marker "(nenhum erro)" instead.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// An active printer on the "NULL" port whose transmissions are recorded, already initialised.
struct TGravada {
    // The model is set before the port, and Ativar comes before Inicializar. The bytes of the
    // initialisation are then discarded, so each Envia sees only what its own call sends.
    explicit TGravada(M modelo) {
        p.SetModelo(modelo);
        p.SetPorta("NULL");
        // The flag set to true marks the transmission as handled by this recorder.
        p.OnEnviarStringDevice = [this](const std::string& s, bool& t) { env += s, t = true; };
        p.Ativar();
        p.Inicializar();
        env.clear();
    }
    // Clears what earlier calls recorded, runs f, and returns only the bytes f caused to be sent.
    std::string Envia(const std::function<void()>& f) {
        env.clear();
        f();
        return env;
    }
    TFiscPosPrinter p;
    std::string env;
};

// PularLinhas(0) falls back to LinhasEntreCupons, so three lines go out, each as a blank followed
// by a line feed. With CortaPapel off, the partial-cut tag further down gives those same three
// lines and no cut command.
TEST(FiscPosPrinterOperacoes, DirectCommands) {
    TGravada g(M::ppEscPosEpson);
    g.p.LinhasEntreCupons = 3;
    g.p.CortaPapel = false;
    EXPECT_EQ(g.Envia([&] { g.p.PularLinhas(0); }), B({0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A}));
    EXPECT_EQ(g.Envia([&] { g.p.CortarPapel(true); }), B({0x1D, 0x56, 0x01}));
    EXPECT_EQ(g.Envia([&] { g.p.AbrirGaveta(2); }), B({0x1B, 0x70, 1, 0x32, 0xC8}));
    // Arguments of -1 take every logo parameter from ConfigLogo. The explicit call below, with key
    // code '1' and a zero second key, gets a different, four-byte command.
    EXPECT_EQ(g.Envia([&] { g.p.ImprimirLogo(-1, -1, -1, -1); }), B({0x1D, 0x28, 0x4C, 6, 0, 0x30, 0x45, 32, 32, 1, 1}));
    EXPECT_EQ(g.Envia([&] { g.p.ImprimirLogo('1', 0, 2, 2); }), B({0x1C, 0x70, 1, 3}));
    g.p.ConfigLogo.FatorX = g.p.ConfigLogo.FatorY = 1;
    EXPECT_EQ(g.Envia([&] { g.p.Imprimir("</corte_parcial>"); }), B({0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A}));
    // Reset leaves the printer uninitialised: the next text gets the prefix.
    EXPECT_EQ(g.Envia([&] { g.p.Reset(); }), B({0x1B, 0x40}));
    // The initialisation prefix goes in front of the text in the same transmission, not as a
    // transmission of its own.
    EXPECT_EQ(g.Envia([&] { g.p.Imprimir("a"); }), B({0x1B, 0x32, 0x1B, 0x74, 2}) + "a");
    // Zerar sends the reset and the initialisation together in one transmission and leaves the
    // printer initialised. Text printed after it therefore gets no prefix.
    EXPECT_EQ(g.Envia([&] { g.p.Zerar(); }), B({0x1B, 0x40, 0x1B, 0x32, 0x1B, 0x74, 2}));
    EXPECT_TRUE(g.p.Inicializada());
}

// KeyCode1 must lie in 32..126, so 31 fails before anything is sent. A zero KeyCode2 selects the
// legacy mode, which accepts only position "1". Bematech and Custom accept only the pair 1/0, and
// Custom refuses ApagarLogo even with that pair.
TEST(FiscPosPrinterOperacoes, LogoRulesOfEachSet) {
    TGravada e(M::ppEscPosEpson);
    e.p.ConfigLogo.KeyCode1 = 31;
    EXPECT_EQ(Erro([&] { e.p.Imprimir("</logo>"); }), "KeyCode1 deve estar entre 32 a 126");
    e.p.ConfigLogo.KeyCode1 = '2';
    e.p.ConfigLogo.KeyCode2 = 0;
    EXPECT_EQ(Erro([&] { e.p.GravarLogoStream(""); }),
              "FiscPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    e.p.ConfigLogo.KeyCode1 = '1';
    // An empty logo stream still produces the three-byte header of the legacy write command.
    std::string fsq = e.Envia([&] { e.p.GravarLogoStream(""); });
    EXPECT_EQ(fsq.substr(0, 3), B({0x1C, 0x71, 0x01}));

    TGravada b(M::ppEscBematech);
    // Called with no arguments, ApagarLogo uses the configured key codes. Their default values are
    // not 1/0, so Bematech refuses them.
    EXPECT_EQ(Erro([&] { b.p.ApagarLogo(); }), "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
    TGravada c(M::ppCustomPos);
    EXPECT_EQ(Erro([&] { c.p.Imprimir("</logo>"); }), "Custom apenas aceitas KeyCode1=1, KeyCode2=0");
    EXPECT_EQ(Erro([&] { c.p.ApagarLogo(1, 0); }), "Comando ApagarLogo ainda não suportado na CustomPos");
}

// Each command set builds its QR code differently. Bematech sends a single command followed by the
// data. Custom sends setup commands first. With Daruma, printing a 300-byte payload leaves
// LarguraModulo at 4, although 3 was set.
TEST(FiscPosPrinterOperacoes, QrCodesOfTheOtherSets) {
    TGravada b(M::ppEscBematech);
    EXPECT_EQ(b.Envia([&] { b.p.Imprimir("<qrcode>abc</qrcode>"); }),
              B({0x1D, 0x6B, 0x51, 0, 8, 0, 1, 3, 0}) + "abc");
    TGravada c(M::ppCustomPos);
    // Only the first 24 bytes are compared: three setup commands of eight bytes each.
    EXPECT_EQ(c.Envia([&] { c.p.Imprimir("<qrcode>a</qrcode>"); }).substr(0, 24),
              B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x41, 0, 0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x42, 4, 0x1D, 0x28, 0x6B, 3, 0,
                 0x31, 0x45, 0}));
    TGravada d(M::ppEscDaruma);
    d.p.ConfigQRCode.SetLarguraModulo(3);
    std::string dados(300, 'Q');
    EXPECT_EQ(d.Envia([&] { d.p.Imprimir("<qrcode>" + dados + "</qrcode>"); }),
              B({0x1B, 0x81, 0x2E, 0x01, 3, 'M'}) + dados);
    EXPECT_EQ(d.p.ConfigQRCode.LarguraModulo(), 4);
}

// In ASCII art '1' is a black dot and '0' a white one. For "10\n01" the first column has its top
// dot black (0x80) and the second column its second dot black (0x40). Each column takes three
// bytes for its 24 dots, so the stripe's data is 0x80,0,0 followed by 0x40,0,0.
TEST(FiscPosPrinterOperacoes, ImagesFromAsciiArtAndBmpFiles) {
    TGravada g(M::ppEscPosEpson);
    g.p.ConfigLogo.KeyCode2 = 0;  // column images
    std::string r = g.Envia([&] { g.p.Imprimir("<bmp>10\n01</bmp>"); });
    // line spacing 16, one 24-dot stripe of two columns, LF, default spacing
    EXPECT_EQ(r, B({0x1B, 0x33, 16, 0x1B, 0x2A, 0x21, 2, 0, 0x80, 0, 0, 0x40, 0, 0, 0x0A, 0x1B, 0x32}));
    // A tag whose text is not ASCII art is taken as a file path, and a missing file throws.
    EXPECT_EQ(Erro([&] { g.p.Imprimir("<bmp>/nao/existe.bmp</bmp>"); }), "Arquivo: /nao/existe.bmp não encontrado");

    // A 24-bit BMP is no logo: logged as invalid and nothing is printed.
    fs::path bmp = fs::temp_directory_path() / "posprinter_24bits.bmp";
    std::string cab = B({'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24,
                         0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The file is opened in binary mode, so the header bytes are written untranslated.
    std::ofstream(bmp, std::ios::binary) << cab;
    std::vector<std::string> log;
    // The log handler collects each line and marks it handled, so log.back() is the most recent
    // entry.
    g.p.OnGravarLog = [&](const std::string& l, bool& t) { log.push_back(l), t = true; };
    EXPECT_EQ(g.Envia([&] { g.p.ImprimirImagemArquivo(bmp.string()); }), "");
    EXPECT_EQ(log.back(), "ImprimirImagemArquivo( " + bmp.string() + " ) é inválido");
    // Through the tag the same file prints: its one black pixel.
    r = g.Envia([&] { g.p.Imprimir("<bmp>" + bmp.string() + "</bmp>"); });
    // Offset 3 skips the three-byte line-spacing command that leads every image, as laid out in
    // the first check of this test.
    EXPECT_EQ(r.substr(3, 8), B({0x1B, 0x2A, 0x21, 1, 0, 0x80, 0, 0}));
    fs::remove(bmp);
}

// The USB port name alone picks the command set: a Daruma name switches the model to Daruma even
// though activation then fails. A failed activation leaves the printer inactive.
TEST(FiscPosPrinterOperacoes, UsbDetectionPicksTheCommandSetOrRefusesOtherEquipment) {
    TSysfsFalso sysfs;
    sysfs.Vinte();
    TFiscPosPrinter p;
    p.Device().DeviceUSB().API.RaizSysfs = sysfs.Raiz();
    p.SetPorta("USB:Daruma DR800");
    EXPECT_EQ(Erro([&] { p.Ativar(); }), "Porta /dev/ttyACM0 não encontrada");
    EXPECT_EQ(p.Modelo(), M::ppEscDaruma);
    EXPECT_FALSE(p.Ativo());

    TFiscPosPrinter e;
    e.Device().DeviceUSB().API.RaizSysfs = sysfs.Raiz();
    // With the hardware type unknown, the equipment on the port is refused as not being a printer.
    e.Device().DeviceUSB().API.HardwareType = TFiscUSBHardwareType::htUnknown;
    e.SetPorta("USB:Zebra");
    EXPECT_EQ(Erro([&] { e.Ativar(); }), "Porta: USB:Zebra não está conectada a uma Impressora");
}

// No vendor printing library is supported: a "DLL" port says so and stays closed.
TEST(FiscPosPrinterOperacoes, VendorLibraryPortsAreRefused) {
    struct {
        const char* porta;
        const char* erro;
    } casos[] = {{"DLL", "Nenhuma biblioteca de modo USB encontrada"},
                 {"DLL: elgin ", "Marca ELGIN, não tem suporte em modo USB"}};
    // Each case uses a fresh printer, so a failed activation cannot carry over into the next case.
    for (auto& c : casos) {
        TFiscPosPrinter p;
        p.SetPorta(c.porta);
        EXPECT_EQ(Erro([&] { p.Ativar(); }), c.erro);
        EXPECT_FALSE(p.Ativo());
    }
}

// The model is set once before ArqLOG and once after it with the same value, and neither call may
// appear in the file. The file must hold the activation banner, each tag translation, and each
// transmission with its control bytes written as bracketed names.
TEST(FiscPosPrinterOperacoes, LogFileCarriesTheBannerAndTheTranslations) {
    fs::path log = fs::temp_directory_path() / "posprinter_log.txt";
    fs::remove(log);
    {
        TFiscPosPrinter p;
        p.SetModelo(M::ppEscPosEpson);
        p.ArqLOG = log.string();
        p.SetModelo(M::ppEscPosEpson);  // the same value logs nothing
        p.SetPorta("NULL");
        p.Ativar();
        p.Imprimir("<n>x");
        p.Desativar();
    }
    std::ifstream f(log, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string t = s.str();
    EXPECT_NE(t.find("ATIVAR - "), std::string::npos);
    EXPECT_NE(t.find("  - Modelo.: EscPosEpson\r\n"), std::string::npos);
    EXPECT_NE(t.find("  - TimeOut: 300 milissegundos\r\n  - Porta..: NULL\r\n  - Tipo...: Nenhum\r\n"), std::string::npos);
    EXPECT_NE(t.find(" - TraduzirTag(<n>) -> [ESC]![BS]\r\n"), std::string::npos);
    EXPECT_NE(t.find(" - EnviarStringDevice([ESC]2[ESC]t[STX][ESC]![BS]x)\r\n"), std::string::npos);
    EXPECT_NE(t.find("DESATIVAR - "), std::string::npos);
    EXPECT_EQ(t.find("SetModelo"), std::string::npos);
    fs::remove(log);
}

// Identification and status read from a network printer that answers them.
TEST(FiscPosPrinterOperacoes, InformationOfEachSet) {
    // Each case pairs identification requests with the answers a printer would give, and the info
    // text expected from them. For Epson, the leading '_' or ':' and the trailing NUL of an answer
    // are absent from the info. Sunmi's info has no cheque or MICR lines.
    struct {
        M modelo;
        std::vector<std::pair<std::string, std::string>> respostas;
        std::string info;
    } casos[] = {
        {M::ppEscPosEpson,
         {{"\x1D\x49\x42", std::string("EPSON\0", 6)}, {"\x1D\x49\x41", std::string("_1.01\0", 6)},
          {"\x1D\x49\x43", std::string("TM-T20\0", 7)}, {"\x1D\x49\x44", std::string(":X123\0", 6)},
          {"\x1D\x49\x32", "\x02"}},
         "Fabricante=EPSON\r\nFirmware=1.01\r\nModelo=TM-T20\r\nSerial=X123\r\nGuilhotina=1\r\nCheque=0\r\n"
         " MICR=0\r\nAutenticacao=0\r\n"},
        {M::ppCustomPos,
         {{"\x1D\x49\x03", "1.02"}, {"\x1D\x49\x01", "_"}, {"\x1D\x49\x05", "\xA6"},
          {"\x1D\x49\x02", std::string(1, '\0')}},
         "Fabricante=CUSTOM\r\nFirmware=1.02\r\nModelo=KUBE II ETH\r\nGuilhotina=0\r\n"},
        {M::ppEscSunmi,
         {{"\x1D\x49\x41", std::string("1.0\0", 4)}, {"\x1D\x49\x42", std::string("SUNMI\0", 6)},
          {"\x1D\x49\x43", std::string("NT311\0", 6)}, {"\x1D\x49\x44", std::string("S1\0", 3)}},
         "Firmware=1.0\r\nFabricante=SUNMI\r\nModelo=NT311\r\nSerial=S1\r\nGuilhotina=1\r\n"},
    };
    // Each case gets a fresh fake server. LerInfoImpressora works on a printer that was never
    // activated and leaves it inactive.
    for (auto& c : casos) {
        TImpressoraTCPFalsa falsa;
        for (auto& [pedido, resposta] : c.respostas) falsa.DefinirResposta(pedido, resposta);
        TFiscPosPrinter p;
        p.SetModelo(c.modelo);
        p.SetPorta(falsa.PortaTexto());
        // A 200 ms timeout keeps any request left unanswered short.
        p.Device().SetTimeOutMilissegundos(200);
        EXPECT_EQ(p.LerInfoImpressora(), c.info) << NomeModelo(c.modelo);
        EXPECT_FALSE(p.Ativo());
    }
    TFiscPosPrinter lpt;
    lpt.SetPorta("LPT1");
    // A parallel port cannot be read from, so asking it for information throws and names the port
    // type.
    EXPECT_EQ(Erro([&] { lpt.LerInfoImpressora(); }), "Leitura de Informações não disponível na porta: dtParallel");
}

// Ativar itself asks the Daruma two questions. The answers set 52 normal and 61 condensed columns
// and make it send the configuration command. Later texts carry only the short prefix.
TEST(FiscPosPrinterOperacoes, DarumaConfiguresItselfFromWhatThePrinterTells) {
    TImpressoraTCPFalsa falsa;
    falsa.DefinirResposta("\x1B\xC3", "2100\r");
    falsa.DefinirResposta("\x1B\xE5", "00000000S001" + std::string(30, '0') + "\r");
    TFiscPosPrinter p;
    p.SetModelo(M::ppEscDaruma);
    p.SetPorta(falsa.PortaTexto());
    p.Device().SetTimeOutMilissegundos(200);
    p.Ativar();
    EXPECT_EQ(p.ColunasFonteNormal, 52);
    EXPECT_EQ(p.ColunasFonteCondensada(), 61);
    std::string config = "\x1B\xC6" + std::string(30, 'X') + "1" + std::string(9, 'X');
    // The fake server receives asynchronously, so the test waits until at least that many bytes
    // have arrived before searching them.
    ASSERT_TRUE(falsa.Aguardar(config.size()));
    EXPECT_NE(falsa.Recebido().find(config), std::string::npos);
    p.Imprimir("x");  // configured: no configuration in front any more
    // Three more bytes: the two-byte prefix and "x".
    ASSERT_TRUE(falsa.Aguardar(falsa.Recebido().find(config) + config.size() + 3));
    EXPECT_TRUE(falsa.Recebido().ends_with("\x1B\x32x"));
}

// ESC/POS status from the four real-time requests, and the slip and MICR
// units asked only of a printer that reports a cheque unit (GS I 2 bit 3).
TEST(FiscPosPrinterOperacoes, EscPosStatusBitsAndTheChequeUnit) {
    using S = TFiscPosTipoStatus;
    // One case per combination of the capability byte, the answers to the four real-time status
    // requests, and the status set expected from them.
    struct {
        unsigned char capacidades, eot1, eot2, eot4, eot5, eot8;
        TFiscPosPrinterStatus status;
    } casos[] = {
        {0x02, 0x16, 0x12, 0x12, 0, 0, {}},
        {0x02, 0x10, 0x12, 0x12, 0, 0, {S::stGavetaAberta}},  // 16: bit 2 is 0
        {0x02, 0x6C, 0x76, 0x7E, 0, 0,
         {S::stOffLine, S::stErro, S::stImprimindo, S::stTampaAberta, S::stSemPapel, S::stPoucoPapel}},
        {0x0A, 0x16, 0x12, 0x12, 0x10, 0x6C, {S::stSlip, S::stTOF, S::stBOF, S::stAguardandoSlip}},
        {0x0A, 0x16, 0x12, 0x12, 0x6C, 0x10, {S::stMICR, S::stTOF, S::stBOF, S::stAguardandoSlip}},
        {0x0A, 0x16, 0x12, 0x12, 0x64, 0x64, {}},
    };
    for (auto& c : casos) {
        TImpressoraTCPFalsa falsa;
        // Only bit 3 of this answer decides whether the slip and MICR requests are sent, as the
        // checks at the end of the loop show.
        falsa.DefinirResposta("\x1D\x49\x32", std::string(1, char(c.capacidades)));
        for (const char* info : {"\x1D\x49\x42", "\x1D\x49\x41", "\x1D\x49\x43", "\x1D\x49\x44"})
            falsa.DefinirResposta(info, std::string("X\0", 2));
        falsa.DefinirStatus(1, c.eot1);
        falsa.DefinirStatus(2, c.eot2);
        falsa.DefinirStatus(4, c.eot4);
        falsa.DefinirStatus(5, c.eot5);
        // Request 8 carries an extra parameter byte, so it is answered as an ordinary request
        // rather than through DefinirStatus.
        falsa.DefinirResposta("\x10\x04\x08\x01", std::string(1, char(c.eot8)));
        TFiscPosPrinter p;
        p.SetModelo(M::ppEscPosEpson);
        p.SetPorta(falsa.PortaTexto());
        p.Device().SetTimeOutMilissegundos(200);
        // The byte is copied to an int so the failure message shows a number rather than a
        // character.
        const int eot1 = c.eot1;
        EXPECT_EQ(p.LerStatusImpressora(), c.status) << "DLE EOT 1 = " << eot1;
        const bool cheque = c.capacidades & 0x08;
        EXPECT_EQ(falsa.Recebido().find("\x10\x04\x05") != std::string::npos, cheque);
        EXPECT_EQ(falsa.Recebido().find("\x10\x04\x08\x01") != std::string::npos, cheque);
    }
}

// Bematech answers one status request with five bytes. The third case's answer of one byte is too
// short and yields stErroLeitura only.
TEST(FiscPosPrinterOperacoes, BematechStatusBits) {
    struct {
        std::string resposta;
        TFiscPosPrinterStatus status;
    } casos[] = {{std::string("\x00\x90\x00\x00\x00", 5), {}},
                 {std::string("\x08\x24\x00\x00\x00", 5),
                  {TFiscPosTipoStatus::stOffLine, TFiscPosTipoStatus::stSemPapel, TFiscPosTipoStatus::stGavetaAberta,
                   TFiscPosTipoStatus::stTampaAberta}},
                 {std::string(1, '\0'), {TFiscPosTipoStatus::stErroLeitura}}};  // too short
    for (auto& c : casos) {
        TImpressoraTCPFalsa falsa;
        falsa.DefinirResposta("\x1D\xF8\x31", c.resposta);
        TFiscPosPrinter p;
        p.SetModelo(M::ppEscBematech);
        p.SetPorta(falsa.PortaTexto());
        p.Device().SetTimeOutMilissegundos(200);
        // BytesLegiveis labels a failing case by its answer, since that answer holds unprintable
        // bytes.
        EXPECT_EQ(p.LerStatusImpressora(), c.status) << BytesLegiveis(c.resposta);
    }
}

// ImprimirTags prints the tag vocabulary with its descriptions as text, so no tag in the list is
// executed. RetornarTags without descriptions gives the bare names, from "<e>" to
// "<ignorar_tags>".
TEST(FiscPosPrinterOperacoes, TagListPrintsTheVocabularyVerbatim) {
    TGravada g(M::ppEscPosEpson);
    std::string r = g.Envia([&] { g.p.ImprimirTags(); });
    EXPECT_NE(r.find("<ce> - Bloco - Texto Centralizado"), std::string::npos);
    EXPECT_NE(r.find("</abre_gaveta> - Aciona a abertura da Gaveta de Dinheiro"), std::string::npos);
    EXPECT_EQ(r.find("\x1B\x70"), std::string::npos);  // listed, never run
    std::vector<std::string> tags;
    g.p.RetornarTags(tags, false);
    EXPECT_EQ(tags.front(), "<e>");
    EXPECT_EQ(tags.back(), "<ignorar_tags>");
}

} // namespace
