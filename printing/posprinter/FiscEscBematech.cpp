/*
 * Builds the byte strings a Bematech printer understands, on top of TFiscPosPrinterClass. The
 * constructor fills the shared Cmd table with fixed sequences and lists the tags this set cannot
 * print. The overrides build barcode, QR, drawer, logo and image commands from the owner's
 * PosPrinter configuration. Status and info are read through PosPrinter.TxRx: a failed status read
 * becomes stErroLeitura, and a failed info query leaves that value empty. Storing or erasing a
 * logo first requires KeyCode1=1 and KeyCode2=0, then goes through the column-mode logo writer.
 */
#include "printing/posprinter/FiscEscBematech.h"

#include <algorithm>
#include <cctype>

#include "printing/posprinter/FiscEscPosEpson.h"
#include "printing/posprinter/FiscPosPrinter.h"

using S = TFiscPosTipoStatus;

// Each Cmd entry set here replaces the base default for that action, and TagsNaoSuportadas lists
// the tags this set does not render.
TFiscEscBematech::TFiscEscBematech(TFiscPosPrinter& AOwner) : TFiscPosPrinterClass(AOwner) {
    ModeloStr = "EscBematech";
    TFiscPosComandos& c = Cmd;
    c.Zera = "\x1B\x40";
    c.EspacoEntreLinhas = "\x1B\x33";
    c.EspacoEntreLinhasPadrao = "\x1B\x32";
    c.LigaNegrito = "\x1B\x45";
    c.DesligaNegrito = "\x1B\x46";
    c.LigaExpandido = "\x1B\x57\x01";
    // The explicit length of 3 keeps the trailing zero byte, which the const char* constructor
    // would stop before; every sequence ending in a zero byte is built this way.
    c.DesligaExpandido = std::string("\x1B\x57\x00", 3);
    c.LigaAlturaDupla = "\x1B\x64\x01";
    c.DesligaAlturaDupla = std::string("\x1B\x64\x00", 3);
    c.LigaSublinhado = "\x1B\x2D\x01";
    c.DesligaSublinhado = std::string("\x1B\x2D\x00", 3);
    c.LigaItalico = "\x1B\x34";
    c.DesligaItalico = "\x1B\x35";
    c.LigaCondensado = "\x1B\x0F";
    c.DesligaCondensado = "\x1B\x48";
    // Condensed and italic are separate commands in this set, not bits of the first sequence, so
    // resetting to the normal font also appends their "off" commands.
    c.FonteNormal = std::string("\x1B\x21\x00", 3) + c.DesligaCondensado + c.DesligaItalico;
    // Font A and font B are just condensed off and condensed on here.
    c.FonteA = c.DesligaCondensado;
    c.FonteB = c.LigaCondensado;
    c.AlinhadoEsquerda = std::string("\x1B\x61\x00", 3);
    c.AlinhadoCentro = "\x1B\x61\x01";
    c.AlinhadoDireita = "\x1B\x61\x02";
    c.Beep = std::string("\x1B\x28\x41\x04\x00\x01\x02\x01\x00", 9);
    c.CorteTotal = "\x1B\x77";
    c.CorteParcial = "\x1B\x6D";
    TagsNaoSuportadas = {"<msi>", "<code128c>", "<mp>"};
}

std::string TFiscEscBematech::ComandoInicializa() {
    // The Bematech-specific prefix is sent ahead of whatever the base initialize string contains;
    // its length is given because it holds a zero byte.
    return std::string("\x1D\xF9\x20\x00", 4) + TFiscPosPrinterClass::ComandoInicializa();
}

// Each supported code page maps to one parameter byte. Any other page, for example pc852 or
// pc1252, takes the default branch and returns an empty string.
std::string TFiscEscBematech::ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) {
    int n;
    switch (APagCodigo) {
    case TFiscPosPaginaCodigo::pc437: n = 3; break;
    case TFiscPosPaginaCodigo::pc850: n = 2; break;
    case TFiscPosPaginaCodigo::pc860: n = 4; break;
    case TFiscPosPaginaCodigo::pcUTF8: n = 8; break;
    default: return {};
    }
    return std::string("\x1B\x74", 2) + char(n);
}

std::string TFiscEscBematech::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    const TFiscECFConfigBarras& b = PosPrinter.ConfigBarras;
    // Goes through the variant that treats every code 128 tag as plain code 128 and adds no "{A",
    // "{B" or "{C" prefix.
    return ComandoCodBarrasEscPosNo128ABC(ATag, ACodigo, b.MostrarCodigo, b.Altura, b.LarguraLinha);
}

std::string TFiscEscBematech::ComandoQrCode(const std::string& ACodigo) {
    const TFiscConfigQRCode& q = PosPrinter.ConfigQRCode;
    // Error level byte, twice the module width, a zero and a one, then the data length as two
    // little-endian bytes, then the data. For example, module width 3 gives 6, and a 20-byte code
    // gives length bytes 0x14 0x00.
    return std::string("\x1D\x6B\x51", 3) + char(q.ErrorLevel()) + char(2 * q.LarguraModulo()) + '\0' + '\x01' +
           IntToLEStr(int(ACodigo.size())) + ACodigo;
}

std::string TFiscEscBematech::ComandoGaveta(int NumGaveta) {
    const TFiscConfigGaveta& g = PosPrinter.ConfigGaveta;
    // Only one time byte is sent, the larger of TempoON and TempoOFF; for example, ON 50 and OFF
    // 200 give 200.
    char t = char(std::max(g.TempoON, g.TempoOFF));
    // Drawer numbers below 2, including 0, use the first opcode; 2 and above use the second.
    return (NumGaveta < 2 ? std::string("\x1B\x76") : std::string("\x1B\x80")) + t;
}

std::string TFiscEscBematech::ComandoLogo() {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    int n;
    // With two key codes, two digits are read as a number: '0','7' gives 7 and '1','2' gives 12.
    // Non-digits, or "00", fall back to 1. With one key code, AjustarKeyCodeUnico turns '0'..'9'
    // into 0..9.
    if (l.KeyCode2 != 0) {
        bool numero = std::isdigit(l.KeyCode1) && std::isdigit(l.KeyCode2);
        n = numero ? (l.KeyCode1 - '0') * 10 + (l.KeyCode2 - '0') : 1;
        if (n == 0) n = 1;
    } else
        n = AjustarKeyCodeUnico(l.KeyCode1);
    // Scale flags: bit 0 when FatorX > 1 and bit 1 when FatorY > 1. For example, FatorX 2 and
    // FatorY 3 give m = 3.
    int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return std::string("\x1C\x70", 2) + char(n) + char(m);
}

void TFiscEscBematech::VerificarKeyCodes() const {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException("Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
}

std::string TFiscEscBematech::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    VerificarKeyCodes();
    // Key code 1 is passed because ComandoGravarLogoColumnStr throws for any other.
    return ComandoGravarLogoColumnStr(RasterStr, AWidth, AHeight, 1);
}

std::string TFiscEscBematech::ComandoApagarLogo() {
    VerificarKeyCodes();
    // Erasing means storing a 1x1 blank image in slot 1.
    return ComandoGravarLogoColumnStr(std::string(1, '\0'), 1, 1, 1);
}

std::string TFiscEscBematech::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    // Images are sent as 24-dot column bands, with a line feed after each band.
    return ComandoImprimirImagemColumnStr(*this, RasterStr, AWidth, AHeight, true);
}

void TFiscEscBematech::LerStatus(TFiscPosPrinterStatus& AStatus) {
    try {
        // Five bytes are requested, but only the first two are read. The bit lambda takes a
        // 1-based byte number, so a reply shorter than 2 bytes is rejected first.
        std::string r = PosPrinter.TxRx("\x1D\xF8\x31", 5, 0, false);
        if (r.size() < 2) throw EPosPrinterException("Leitura Status, retorno inválido");
        auto bit = [&](int byte, int b) { return (std::uint8_t(r[size_t(byte - 1)]) >> b) & 1; };
        if (bit(1, 2)) AStatus.Incluir(S::stImprimindo);
        if (bit(1, 3)) AStatus.Incluir(S::stOffLine);
        if (bit(1, 4)) AStatus.Incluir(S::stImprimindo);
        if (bit(2, 1)) AStatus.Incluir(S::stPoucoPapel);
        if (bit(2, 2)) AStatus.Incluir(S::stSemPapel);
        // For these two flags a cleared bit is the reported state. Some states have two source
        // bits: stImprimindo comes from byte 1 bits 2 and 4, and stSemPapel from byte 2 bits 2 and
        // 5.
        if (!bit(2, 4)) AStatus.Incluir(S::stGavetaAberta);
        if (bit(2, 5)) AStatus.Incluir(S::stSemPapel);
        if (bit(2, 6)) AStatus.Incluir(S::stErro);
        if (!bit(2, 7)) AStatus.Incluir(S::stTampaAberta);
    } catch (const std::exception&) {
        // Flags added before the failure stay in AStatus alongside stErroLeitura.
        AStatus.Incluir(S::stErroLeitura);
    }
}

std::string TFiscEscBematech::LerInfo() {
    // Cleared so that each call rebuilds the text from this round of queries only.
    Info.clear();
    // Exceptions are swallowed here so that one failed query still lets the others run; its value
    // is added as an empty string.
    auto pergunta = [&](const std::string& cmd, int bytes) {
        try {
            return PosPrinter.TxRx(cmd, bytes, 0, false);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    // This request alone is built with an explicit length because it contains a zero byte.
    AddInfo("Modelo", pergunta(std::string("\x1D\xF9\x27\x00", 4), 10));
    AddInfo("Serial", pergunta("\x1D\xF9\x27\x01", 0));
    AddInfo("Firmware", pergunta("\x1D\xF9\x27\x03", 3));
    std::string r = pergunta("\x1D\xF8\x31", 5);
    // Added only when the status reply has a third byte; Guilhotina is true when bit 2 of that
    // byte is clear.
    if (r.size() > 2) AddInfo("Guilhotina", !(std::uint8_t(r[2]) & 0x04));
    return InfoTexto();
}
