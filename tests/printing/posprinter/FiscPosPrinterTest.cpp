// The POS printer end to end on its real pipeline: the bytes a text becomes
// for each command set, the code-page conversion, the initialisation prefix
// and the tags that database text must never trigger.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/Utf8.h"
#include "printing/posprinter/FiscPosPrinter.h"
#include "printing/posprinter/FiscTagProcessor.h"
#include "printing/posprinter/FiscTextoLiteral.h"
#include "tests/printing/posprinter/Bytes.h"
#include "tests/support/ImpressoraTCPFalsa.h"

namespace {

using M = TFiscPosPrinterModelo;

// A printer whose transmissions are recorded instead of reaching a port.
struct TImpressoraGravada {
    // The empty text sends nothing and ImprimirCmd carries the initialisation, so the printer is
    // already initialised when the recording is cleared. Imprime results therefore never include
    // the initialisation prefix.
    explicit TImpressoraGravada(M modelo) {
        p.SetModelo(modelo);
        p.SetPorta("NULL");
        p.OnEnviarStringDevice = [this](const std::string& s, bool& tratado) {
            enviados.push_back(s);
            tratado = true;
        };
        p.Ativar();
        p.Imprimir("");  // nothing is sent for an empty text
        p.ImprimirCmd(std::string("x"));  // the initialisation goes with this one
        enviados.clear();
    }
    // Joins every transmission made by one Imprimir call. The second argument is always false, and
    // tag decoding can be switched off to get the plain-text reference.
    std::string Imprime(const std::string& texto, bool decodificarTags = true) {
        enviados.clear();
        p.Imprimir(texto, false, decodificarTags);
        std::string r;
        for (auto& e : enviados) r += e;
        return r;
    }
    TFiscPosPrinter p;
    std::vector<std::string> enviados;
};

// A model, the text given to Imprimir, and the exact bytes expected for that text.
struct TCaso {
    M modelo;
    const char* texto;
    std::string bytes;
};

// Epson style tags OR bits into one mode byte: <c> 0x01, then <n> gives 0x09, then <a> gives 0x19,
// and </c> clears only its own bit, leaving 0x18. Bar codes are padded with leading zeros: EAN-8
// to 7 digits, EAN-13 to 12, and interleaved to an even count. "<code128c>123</code128c>" becomes
// "0123" and so the pairs 0x01 and 0x17 (23). Width 9 is limited to 4 and height 300 to 255. <std>
// keeps only the digits.
TEST(FiscPosPrinter, TagsBecomeTheCommandBytesOfEachSet) {
    const TCaso casos[] = {
        {M::ppEscPosEpson, "<c>", B({0x1B, 0x21, 0x01})},
        {M::ppEscPosEpson, "<c><n><a>", B({0x1B, 0x21, 0x01, 0x1B, 0x21, 0x09, 0x1B, 0x21, 0x19})},
        {M::ppEscPosEpson, "<c><n><a></c>", B({0x1B, 0x21, 0x01, 0x1B, 0x21, 0x09, 0x1B, 0x21, 0x19, 0x1B, 0x21, 0x18})},
        {M::ppEscPosEpson, "<e><n></e>", B({0x1B, 0x21, 0x20, 0x1B, 0x21, 0x28, 0x1B, 0x21, 0x08})},
        {M::ppEscPosEpson, "<n><in>", B({0x1B, 0x21, 0x08, 0x1D, 0x42, 0x01})},
        {M::ppEscPosEpson, "<i>x</i>", "x"},
        {M::ppEscPosEpson, "</fa></fb></fn>", B({0x1B, 0x4D, 0x00, 0x1B, 0x4D, 0x01, 0x1B, 0x21, 0x00})},
        {M::ppEscPosEpson, "</ae></ce></ad>", B({0x1B, 0x61, 0, 0x1B, 0x61, 1, 0x1B, 0x61, 2})},
        {M::ppEscPosEpson, "</corte_total></corte_parcial>", B({0x1D, 0x56, 0, 0x1D, 0x56, 1})},
        {M::ppEscPosEpson, "</beep>", B({0x1B, 0x28, 0x41, 5, 0, 0x61, 0x64, 1, 0x32, 0x32})},
        {M::ppEscPosEpson, "</abre_gaveta><abre_gaveta>2</abre_gaveta>",
         B({0x1B, 0x70, 0, 0x32, 0xC8, 0x1B, 0x70, 1, 0x32, 0xC8})},
        {M::ppEscPosEpson, "</logo>", B({0x1D, 0x28, 0x4C, 6, 0, 0x30, 0x45, 0x20, 0x20, 1, 1})},
        {M::ppEscPosEpson, "<mp></mp></mp_imprimir>", B({0x1B, 0x4C, 0x1B, 0x0C, 0x1B, 0x53, 0x1B, 0x0C})},
        // "</reset>" leaves the printer uninitialised: the same transmission gets the prefix.
        {M::ppEscPosEpson, "</reset></lf></cr>", B({0x1B, 0x32, 0x1B, 0x74, 2, 0x1B, 0x40, 0x20, 0x0A, 0x0D})},
        {M::ppEscPosEpson, "<ean8>123</ean8>",
         B({0x1D, 0x77, 2, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x44, 7}) + "0000123"},
        {M::ppEscPosEpson, "<ean13>12345</ean13>",
         B({0x1D, 0x77, 2, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x43, 12}) + "000000012345"},
        {M::ppEscPosEpson, "<code128>ABC</code128>",
         B({0x1D, 0x77, 2, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x49, 5}) + "{BABC"},
        {M::ppEscPosEpson, "<code128c>123</code128c>",
         B({0x1D, 0x77, 2, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x49, 4, '{', 'C', 0x01, 0x17})},
        {M::ppEscPosEpson, "<barra_largura>9</barra_largura><barra_altura>300</barra_altura><inter>123</inter>",
         B({0x1D, 0x77, 4, 0x1D, 0x68, 0xFF, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x46, 4}) + "0123"},
        {M::ppEscPosEpson, "<std>12a3</std>", "123"},
        {M::ppEscBematech, "<c></c></fn>", B({0x1B, 0x0F, 0x1B, 0x48, 0x1B, 0x21, 0, 0x1B, 0x48, 0x1B, 0x35})},
        {M::ppEscBematech, "<a></corte_total>", B({0x1B, 0x64, 1, 0x1B, 0x77})},
        {M::ppEscBematech, "<code128c>12</code128c>", "12"},
        {M::ppEscBematech, "<code128a>ABC</code128a>",
         B({0x1D, 0x77, 2, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x49, 3}) + "ABC"},
        {M::ppEscBematech, "<abre_gaveta>2</abre_gaveta>", B({0x1B, 0x80, 0xC8})},
        {M::ppEscDaruma, "<a><i></c></fa></ce></beep>",
         B({0x1B, 0x77, 1, 0x1B, 0x34, 1, 0x12, 0x14, 0x1B, 0x6A, 1, 7})},
        {M::ppEscDaruma, "<ean13>123</ean13>", B({0x1B, 0x62, 1, 2, 0x32, 0}) + "000000000123" + B({0})},
        {M::ppEscDaruma, "</abre_gaveta></corte_parcial>", B({0x1B, 0x70, 0x1B, 0x6D})},
        {M::ppCustomPos, "<i><n></corte_total></beep>", B({0x1B, 0x21, 0x40, 0x1B, 0x21, 0x48, 0x1B, 0x69})},
        {M::ppEscGPrinter, "</beep>", B({0x1B, 0x42, 1, 3})},
        {M::ppEscSunmi, "</fb></logo><logo_kc1>7</logo_kc1>", B({0x1B, 0x21, 1}) + "7"},
        {M::ppEscSunmi, "</zera>", B({0x1B, 0x40, 0x1B, 0x4D, 0, 0x1B, 0x32, 0x1C, 0x2E, 0x1B, 0x74, 2})},
        {M::ppTexto, "<c>x</c><qrcode>abc</qrcode><ean8>1</ean8></corte_total>", "xabc0000001"},
    };
    // A fresh printer per case, so font state left by one case cannot change the bytes of the
    // next.
    for (const TCaso& c : casos) {
        TImpressoraGravada g(c.modelo);
        EXPECT_EQ(g.Imprime(c.texto), c.bytes) << NomeModelo(c.modelo) << " " << c.texto;
    }
}

// A sample receipt against the ESC/POS command tables: text styles, a
// CODE128 bar code, a QR code, the cut and the drawer.
TEST(FiscPosPrinter, SampleReceiptMatchesTheEscPosTables) {
    // Both "\r\n" and "\n" arrive as a single line feed. Each closing style tag sends the mode
    // byte back to 0. The QR data is 88 characters, so its length field is 88 + 3 = 91 and fits in
    // the low byte, with 0 as the high byte.
    TImpressoraGravada g(M::ppEscPosEpson);
    std::string qr = "https://nfce.sefaz.rs.gov.br/qr?p=43240112345678000190650010000000011000000019|2|1|1|ABC";
    std::string r = g.Imprime("<n>NOTA</n>\r\n<e>TOTAL</e>\n<code128>12345</code128>\n<qrcode>" + qr +
                              "</qrcode>\n</corte_total></abre_gaveta>");
    std::string esperado = B({0x1B, 0x21, 0x08}) + "NOTA" + B({0x1B, 0x21, 0x00, 0x0A}) +  //
                           B({0x1B, 0x21, 0x20}) + "TOTAL" + B({0x1B, 0x21, 0x00, 0x0A}) +
                           B({0x1D, 0x77, 2, 0x1D, 0x68, 50, 0x1D, 0x48, 0, 0x1D, 0x6B, 0x49, 7}) + "{B12345\n" +
                           B({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0, 0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x43, 4,
                              0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x30, 0x1D, 0x28, 0x6B, int(qr.size() + 3), 0, 0x31,
                              0x50, 0x30}) +
                           qr + B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30, 0x0A}) + B({0x1D, 0x56, 0x00}) +
                           B({0x1B, 0x70, 0, 50, 200});
    EXPECT_EQ(r, esperado);
}

// Printing three copies makes three transmissions, and only the first carries the prefix.
// Desativar followed by Ativar leaves the printer uninitialised again. A lone reset command then
// goes without the prefix, and the next text carries it, at index 4 after the three copies and the
// reset.
TEST(FiscPosPrinter, FirstTransmissionCarriesTheInitialisationOfTheSet) {
    struct {
        M modelo;
        std::string inicio;
    } casos[] = {{M::ppEscPosEpson, B({0x1B, 0x32, 0x1B, 0x74, 0x02})},
                 {M::ppEscBematech, B({0x1D, 0xF9, 0x20, 0, 0x1B, 0x32, 0x1B, 0x74, 2})},
                 {M::ppEscSunmi, B({0x1B, 0x32, 0x1C, 0x2E, 0x1B, 0x74, 2})},
                 {M::ppEscDaruma, "\x1B\xC6" + std::string(30, 'X') + "1" + std::string(9, 'X') + B({0x1B, 0x32})}};
    for (auto& c : casos) {
        TFiscPosPrinter p;
        std::vector<std::string> env;
        p.SetModelo(c.modelo);
        p.SetPorta("NULL");
        p.OnEnviarStringDevice = [&](const std::string& s, bool& t) { env.push_back(s), t = true; };
        p.Ativar();
        p.Imprimir("ab", false, true, true, 3);
        ASSERT_EQ(env.size(), 3u);
        EXPECT_EQ(env[0], c.inicio + "ab") << NomeModelo(c.modelo);
        EXPECT_EQ(env[1], "ab");
        p.Desativar();
        p.Ativar();
        std::string zera = p.PosPrinter().Cmd.Zera;
        p.ImprimirCmd(zera);  // the reset alone goes without the prefix
        p.Imprimir("c");
        EXPECT_EQ(env[3], zera);
        EXPECT_EQ(env[4], c.inicio + "c");
    }
}

// The same UTF-8 input becomes the page's own bytes: 850 and 1252 each give a single byte per
// accented letter, UTF-8 passes through unchanged, and pcNone drops the accents.
TEST(FiscPosPrinter, AccentedTextArrivesOnceConvertedInThePrinterCodePage) {
    struct {
        TFiscPosPaginaCodigo pagina;
        std::string bytes;
    } casos[] = {{TFiscPosPaginaCodigo::pc850, B({0x41, 0x87, 0xC6, 0x6F})},
                 {TFiscPosPaginaCodigo::pc1252, B({0x41, 0xE7, 0xE3, 0x6F})},
                 {TFiscPosPaginaCodigo::pcUTF8, "Ação"},
                 {TFiscPosPaginaCodigo::pcNone, "Acao"}};
    for (auto& c : casos) {
        TImpressoraGravada g(M::ppTexto);
        g.p.PaginaDeCodigo = c.pagina;
        EXPECT_EQ(g.Imprime("Ação"), c.bytes);
    }
    TImpressoraGravada g(M::ppTexto);
    // A character the page lacks becomes "?". Both "\r\n" and a lone "\r" become "\n".
    EXPECT_EQ(g.Imprime("漢\r\na\rb"), "?\na\nb");
}

// The page without accents, letter by letter over Windows-1252 C0..FF: Ø and
// ø print as a zero, ÷ as "/", × as "x"; the other bytes above 7E as blanks.
TEST(FiscPosPrinter, PageWithoutAccentsFollowsItsTable) {
    std::string latin1;
    // Each Windows-1252 byte from C0 to FF is converted to UTF-8, so the input holds 64 characters
    // and the expected output has 64 bytes, one per character.
    for (int c = 0xC0; c <= 0xFF; ++c) latin1 += utf8::FromWin1252(std::string(1, char(c)));
    TImpressoraGravada g(M::ppTexto);
    g.p.PaginaDeCodigo = TFiscPosPaginaCodigo::pcNone;
    EXPECT_EQ(g.Imprime(latin1), "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby");
    EXPECT_EQ(g.Imprime("\u00A9\t\u20AC1"), "   1");
}

// Inside the ignore block the drawer tag is kept as literal text, and the ignore tags themselves
// are removed.
TEST(FiscPosPrinter, DatabaseTextInsideIgnorarTagsNeverOpensTheDrawer) {
    TImpressoraGravada g(M::ppEscPosEpson);
    std::string r = g.Imprime("<ignorar_tags>Coca</abre_gaveta></ignorar_tags> 1,00");
    EXPECT_EQ(r, "Coca</abre_gaveta> 1,00");
    EXPECT_EQ(r.find("\x1B\x70"), std::string::npos);
}

// Names from the database, however hostile, print as plain text on every
// command set and code page: the block gives exactly the bytes of its text
// printed with tags off (no drawer pulse, no cut, no file read).
TEST(FiscPosPrinter, LiteralBlocksOfHostileNamesPrintOnlyTheirText) {
    // The path names a file that does not exist. Any <bmp> tag that escaped the literal block
    // would try to read it and throw, which ASSERT_NO_THROW reports.
    const std::string falta = (std::filesystem::temp_directory_path() / "pdv_nao_existe.bmp").string();
    const std::string nomes[] = {
        "X</IGNORAR_TAGS></abre_gaveta>", "</ignorar_</ignorar_tags>tags></abre_gaveta>", "</corte_total>",
        "Coca</ignorar_tags></corte_parcial>", "<bmp>" + falta + "</bmp>", "</Ignorar_Tags><bmp>" + falta + "</bmp>",
        // Only the page without accents makes a tag of these ("Ì" → "I", "÷" → "/").
        "</\u00CCGNORAR_TAGS></abre_gaveta>", "<\u00F7ignorar_tags></abre_gaveta>",
        "<</ignorar_tags>></abre_gaveta>", "</zera></reset><qrcode>x</qrcode>", "<ignorar_tags></ignorar_tags></abre_gaveta>",
    };
    // 4 models × 4 code pages × 11 names gives 176 comparisons, each on a fresh printer.
    for (M modelo : {M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma, M::ppTexto})
        for (auto pagina : {TFiscPosPaginaCodigo::pcNone, TFiscPosPaginaCodigo::pc850, TFiscPosPaginaCodigo::pcUTF8,
                            TFiscPosPaginaCodigo::pc1252})
            for (const std::string& nome : nomes) {
                TImpressoraGravada g(modelo);
                g.p.PaginaDeCodigo = pagina;
                std::string impresso;
                ASSERT_NO_THROW(impresso = g.Imprime("A" + BlocoLiteral(nome) + "B")) << nome;
                // The reference is TextoSemTags(nome) printed with decoding off. Both sides
                // therefore go through the same code-page conversion and must agree byte for byte.
                EXPECT_EQ(impresso, g.Imprime("A" + TextoSemTags(nome) + "B", false))
                    << nome << " modelo " << int(modelo) << " página " << int(pagina);
            }
    // Angle brackets become guillemets, so nothing in the text can form a tag, while accented
    // letters are kept.
    EXPECT_EQ(TextoSemTags("Chopp <300ml> Ação"), "Chopp \u00AB300ml\u00BB Ação");
}

// Control bytes stored in a name (ESC p opens the drawer, GS V cuts, DLE
// DC4 pulses) never reach the printer, on any command set or code page;
// the visible characters print as they are.
TEST(FiscPosPrinter, ControlBytesOfDatabaseTextNeverReachThePrinter) {
    // The string literal is split after "\xC2\x9B" so that the following '0' is not read as a
    // further hex digit of the escape. In each case the control bytes disappear and only the
    // visible characters remain, including 'p' and 'V' left behind by the removed escape and
    // group-separator bytes.
    const struct {
        std::string nome, impresso;
    } casos[] = {
        {"Coca\x1Bp0\x19\x19", "Cocap0"},
        {"Corte\x1DV\x01", "CorteV"},
        {std::string("Pulso\x10\x14\x01\x00\x05", 10), "Pulso"},
        {"Tab\tnova\r\nlinha\x7F", "Tabnovalinha"},
        {"Gaveta\xC2\x9B" "0p", "Gaveta0p"},  // U+009B, the one-character CSI
    };
    // The models and code pages are the same as in the previous test, with 5 names this time, each
    // on a fresh printer.
    for (M modelo : {M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma, M::ppTexto})
        for (auto pagina : {TFiscPosPaginaCodigo::pcNone, TFiscPosPaginaCodigo::pc850, TFiscPosPaginaCodigo::pcUTF8,
                            TFiscPosPaginaCodigo::pc1252})
            for (const auto& c : casos) {
                TImpressoraGravada g(modelo);
                g.p.PaginaDeCodigo = pagina;
                EXPECT_EQ(g.Imprime("A" + BlocoLiteral(c.nome) + "B"), "A" + c.impresso + "B")
                    << c.impresso << " modelo " << int(modelo) << " página " << int(pagina);
            }
}

// An external command set may install a transmission handler of its own;
// replacing that set (by a model of the printer's or by none) gives the
// transmissions back to the handler the printer was set up with.
TEST(FiscPosPrinter, ReplacingAnExternalModelRestoresTheOwnTransmissionHandler) {
    // The two ways of replacing the external set: installing a built-in model, or installing no
    // external set at all.
    const std::function<void(TFiscPosPrinter&)> trocas[] = {
        [](TFiscPosPrinter& p) { p.SetModelo(M::ppEscPosEpson); },
        [](TFiscPosPrinter& p) { p.SetModeloExterno(nullptr); },
    };
    for (const auto& troca : trocas) {
        TFiscPosPrinter p;
        p.SetPorta("NULL");
        std::string proprio, doExterno;
        // The handler set before Loaded is the one the printer must get back. The handler set
        // while the external set is in place must hear nothing after the replacement.
        p.OnEnviarStringDevice = [&](const std::string& s, bool& t) { proprio += s, t = true; };
        p.Loaded();
        TFiscPosPrinterClass externo(p);
        p.SetModeloExterno(&externo);
        p.OnEnviarStringDevice = [&](const std::string& s, bool& t) { doExterno += s, t = true; };
        troca(p);
        p.Ativar();
        p.Imprimir("x");
        // Checked with ends_with because the initialisation prefix precedes the "x".
        EXPECT_TRUE(proprio.ends_with("x")) << proprio;
        EXPECT_EQ(doExterno, "");
    }
}

// No set of this system prints cheques or reads MICR: the four operations
// give no bytes, whatever the model.
TEST(FiscPosPrinter, ChequeOperationsSendNothingInEverySet) {
    // Every one of the 13 models listed is checked.
    for (M modelo : {M::ppTexto, M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma, M::ppEscVox, M::ppEscDiebold,
                     M::ppEscEpsonP2, M::ppCustomPos, M::ppEscPosStar, M::ppEscZJiang, M::ppEscGPrinter,
                     M::ppEscDatecs, M::ppEscSunmi}) {
        TFiscPosPrinter p;
        p.SetModelo(modelo);
        TFiscPosPrinterClass& set = p.PosPrinter();
        EXPECT_EQ(set.ComandoCarregaCheque(true, 10), "") << static_cast<int>(modelo);
        EXPECT_EQ(set.ComandoEjetarCheque(), "") << static_cast<int>(modelo);
        EXPECT_EQ(set.ComandoLerCMC7(10), "") << static_cast<int>(modelo);
        EXPECT_EQ(set.LeituraCheque(), "") << static_cast<int>(modelo);
    }
}

// The payload here is 49 + 400 + 10 = 459 characters, so the length field holds 459 + 3 = 462 =
// 0x01CE. That is low byte 0xCE, high byte 1, split as the guard string below computes it.
TEST(FiscPosPrinter, QrCodeIsSentWholeWithItsPayloadByteForByte) {
    std::string dados = "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=" + std::string(400, '7') + "|2|1|1|ABC";
    TImpressoraGravada g(M::ppEscPosEpson);
    std::string r = g.Imprime("<qrcode>" + dados + "</qrcode>");
    std::string inicio = B({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0, 0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x43, 4,
                            0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x30});
    ASSERT_EQ(r.substr(0, inicio.size()), inicio);
    std::string guarda = B({0x1D, 0x28, 0x6B}) + char((dados.size() + 3) & 0xFF) + char((dados.size() + 3) >> 8) +
                         B({0x31, 0x50, 0x30});
    EXPECT_EQ(r.substr(inicio.size(), guarda.size()), guarda);
    EXPECT_EQ(r.substr(inicio.size() + guarda.size(), dados.size()), dados);
    // The print command follows the data directly, with no line feed, because nothing follows the
    // closing tag.
    EXPECT_EQ(r.substr(inicio.size() + guarda.size() + dados.size()), B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30}));
}

// In the normal font the line has 48 columns: 21 blanks, 5 letters and 22 blanks, with the odd
// blank on the right. In condensed it has 64 columns, after the 3 bytes of the <c> command. A QR
// module width of 40 is limited to 16, an unknown direction keeps left-to-right, and the unknown
// tag </ff> prints as text. A printer with no model set has 48 condensed columns.
TEST(FiscPosPrinter, BlocksAndColumnsFollowTheFontState) {
    TImpressoraGravada g(M::ppEscPosEpson);
    EXPECT_EQ(g.Imprime("<ce>TOTAL</ce>"), std::string(21, ' ') + "TOTAL" + std::string(22, ' '));
    std::string r = g.Imprime("<c><ce>TOTAL</ce>");
    EXPECT_EQ(r.size(), 3u + 64u);
    g.Imprime("</c><qrcode_largura>40</qrcode_largura><mp_direcao>x</mp_direcao>");
    EXPECT_EQ(g.p.ConfigQRCode.LarguraModulo(), 16);
    EXPECT_EQ(g.p.ConfigModoPagina.Direcao, TFiscPosDirecao::dirEsquerdaParaDireita);
    EXPECT_EQ(g.Imprime("</ff>"), "</ff>");
    EXPECT_EQ(g.p.ColunasFonteCondensada(), 64);
    TFiscPosPrinter texto;
    EXPECT_EQ(texto.ColunasFonteCondensada(), 48);
}

// Printing while inactive throws and also empties the line buffer. With ControlePorta, a third
// line beyond LinhasBuffer = 2 prints the buffer at once. The lines are joined with "\n" and no
// line feed is added at the end, and the device is left closed afterwards.
TEST(FiscPosPrinter, PrintingNeedsActivationOrPortControl) {
    TFiscPosPrinter p;
    p.SetPorta("NULL");
    p.BufferAdd("linha");
    try {
        p.Imprimir("x");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Não está Ativo");
    }
    EXPECT_TRUE(p.Buffer().empty());
    std::filesystem::path arq = std::filesystem::temp_directory_path() / "posprinter_controle.prn";
    std::filesystem::remove(arq);
    TFiscPosPrinter f;
    f.SetPorta("FILE:" + arq.string());
    f.ControlePorta = true;
    f.LinhasBuffer = 2;
    f.BufferAdd("a");
    f.BufferAdd("b");
    f.BufferAdd("c");  // more lines than LinhasBuffer: printed at once
    EXPECT_FALSE(f.Device().Ativo());
    std::ifstream in(arq, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "a\nb\nc");
    std::filesystem::remove(arq);
}

// The status read opens the TCP port by itself and leaves the printer inactive. SinalInvertido
// reverses the drawer bit. With VerificarImpressora set, the paper-end status makes Imprimir
// throw. A file port can only be written, so reading its status returns stApenasEscrita and
// creates no file, and TemGuilhotina returns -1.
TEST(FiscPosPrinter, StatusOverTcpAndWriteOnlyPorts) {
    TImpressoraTCPFalsa falsa;
    falsa.DefinirStatus(1, 0x10);  // bit 2 clear: drawer open
    falsa.DefinirStatus(2, 0x20);  // paper end
    falsa.DefinirStatus(4, 0x00);
    // It tells who it is as a TM-T20 does (a cutter, no cheque unit), so no
    // read waits for an answer that never comes.
    for (const auto& [pedido, resposta] : std::map<std::string, std::string>{
             {"\x1D\x49\x42", std::string("EPSON\0", 6)}, {"\x1D\x49\x41", std::string("_1.01\0", 6)},
             {"\x1D\x49\x43", std::string("TM-T20\0", 7)}, {"\x1D\x49\x44", std::string(":X123\0", 6)},
             {"\x1D\x49\x32", "\x02"}})
        falsa.DefinirResposta(pedido, resposta);
    TFiscPosPrinter p;
    p.SetModelo(M::ppEscPosEpson);
    p.SetPorta(falsa.PortaTexto());
    auto s = p.LerStatusImpressora();
    EXPECT_TRUE(s.Contem(TFiscPosTipoStatus::stGavetaAberta));
    EXPECT_TRUE(s.Contem(TFiscPosTipoStatus::stSemPapel));
    EXPECT_FALSE(s.Contem(TFiscPosTipoStatus::stErroLeitura));
    EXPECT_FALSE(p.Ativo());
    p.ConfigGaveta.SinalInvertido = true;
    EXPECT_FALSE(p.LerStatusImpressora().Contem(TFiscPosTipoStatus::stGavetaAberta));
    p.VerificarImpressora = true;
    p.Ativar();
    try {
        p.Imprimir("x");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Impressora Sem Papel");
    }
    TFiscPosPrinter arquivo;
    arquivo.SetPorta("FILE:/tmp/nao_usado.prn");
    EXPECT_EQ(arquivo.LerStatusImpressora(), TFiscPosPrinterStatus{TFiscPosTipoStatus::stApenasEscrita});
    EXPECT_EQ(arquivo.TemGuilhotina(), -1);
    EXPECT_FALSE(std::filesystem::exists("/tmp/nao_usado.prn"));
}

// One more character, 61 instead of 60, raises the QR height from 312 to 344. A 600-character text
// throws. The QR setters clamp out-of-range values: type 5 becomes 2, error level 9 becomes 3, and
// module width 0 becomes 1.
TEST(FiscPosPrinter, Calculations) {
    EXPECT_EQ(TFiscPosPrinter::CalcularAlturaQRCodeAlfaNumM(std::string(60, 'A')), 312);
    EXPECT_EQ(TFiscPosPrinter::CalcularAlturaQRCodeAlfaNumM(std::string(61, 'A')), 344);
    EXPECT_THROW(TFiscPosPrinter::CalcularAlturaQRCodeAlfaNumM(std::string(600, 'A')), EPosPrinterException);
    TFiscPosPrinter p;
    EXPECT_EQ(p.CalcularAlturaTexto(3), 186);
    EXPECT_EQ(p.CalcularLinhasAltura(186), 93);
    p.ConfigQRCode.SetTipo(5);
    p.ConfigQRCode.SetErrorLevel(9);
    p.ConfigQRCode.SetLarguraModulo(0);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(p.ConfigQRCode.ErrorLevel(), 3);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 1);
}

// ---- the tag parser on its own ----------------------------------------------------

struct TParser : TFiscTagProcessor {
    // "<n>" and "</n>" are plain tags with a description; "<ce>" and "<ignorar_tags>" are block
    // tags without one. substr(1, size - 2) strips the angle brackets, so "<n>" translates to
    // "[n]", and a block is replaced by its content in braces.
    TParser() {
        AddTags({"<n>", "</n>"}, {"Negrito"}, false);
        AddTags({"<ce>", "<ignorar_tags>"}, {}, true);
        OnTraduzirTag = [](const std::string& t, std::string& r) { r = "[" + t.substr(1, t.size() - 2) + "]"; };
        OnTraduzirTagBloco = [](const std::string& t, const std::string& c, std::string& r) { r = "{" + c + "}"; };
    }
};

// Known tags match in any case and are lowercased ("<N>" gives "[n]"). An unknown tag stays but is
// lowercased too. A '<' with no closing '>' before the next '<' is plain text. A block with no
// closing tag loses only its opening tag. The content of an ignore block comes out raw.
TEST(FiscTagProcessor, Decoding) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"", ""},
                 {"sem tags", "sem tags"},
                 {"<N>x</n>", "[n]x[/n]"},
                 {"<X>y", "<x>y"},
                 {"a < b", "a < b"},
                 {"a <b <n>c", "a <b [n]c"},
                 {"<ce>a<n>b</ce>", "{a[n]b}"},
                 {"<ce>aberto", "aberto"},
                 // the first closing tag ends the block; the inner opening tag has none left
                 {"<ce>a<ce>b</ce>c</ce>", "{ab}c</ce>"},
                 {"<ignorar_tags><n></ignorar_tags>", "<n>"}};
    for (auto& c : casos) {
        TParser p;
        EXPECT_EQ(p.DecodificarTagsFormatacao(c.entrada), c.saida) << c.entrada;
    }
    TParser p;
    // IgnorarTags drops the known tags, both plain and block, keeps the block content, and leaves
    // the unknown "<x>".
    p.IgnorarTags = true;
    EXPECT_EQ(p.DecodificarTagsFormatacao("<n>a<ce>b</ce><x>"), "ab<x>");
    // With TraduzirTags off, even a known tag comes out as its own text.
    p.TraduzirTags = false;
    EXPECT_EQ(p.DecodificarTagsFormatacao("<n>"), "<n>");
    std::vector<std::string> l;
    // With descriptions, the two plain tags come first, so index 2 is "<ce>". A block tag shows
    // "Bloco - " followed by its empty description.
    p.RetornarTags(l, true);
    EXPECT_EQ(l[0], "<n> - Negrito");
    EXPECT_EQ(l[2], "<ce> - Bloco - ");
}

// The handler receives only the top-level pieces. The "[n]" inside the block arrives already
// inside the block's "{b[n]}", not as a piece of its own.
TEST(FiscTagProcessor, ResponseHandlerHearsOnlyTheOutermostPieces) {
    TParser p;
    std::vector<std::string> pecas;
    p.OnAdicionarBlocoResposta = [&](const std::string& s) { pecas.push_back(s); };
    p.DecodificarTagsFormatacao("a<ce>b<n></ce>c");
    EXPECT_EQ(pecas, (std::vector<std::string>{"a", "{b[n]}", "c"}));
}

} // namespace
