/*
 * Builds ESC/POS byte strings for Epson-style printers. It also supplies free helpers that other
 * sets reuse: little-endian counts, the ESC ! style byte, barcode builders with and without code
 * 128 prefixes, and column-mode image and logo writers. TFiscEscPosEpson fills Cmd, then builds
 * font, barcode, QR, drawer, page-mode and logo commands from the owner's configuration. A nonzero
 * KeyCode2 selects the two-key graphics commands, while zero selects the single-key legacy path.
 * LerStatus and LerInfo query the printer through TxRx and report failure as stErroLeitura or as
 * empty values.
 */
#include "printing/posprinter/FiscEscPosEpson.h"

#include <algorithm>
#include <utility>

#include "fiscal/base/FiscStrUtil.h"
#include "printing/posprinter/FiscPosImagem.h"
#include "printing/posprinter/FiscPosPrinter.h"

using F = TFiscPosTipoFonte;
using S = TFiscPosTipoStatus;

// Lowest byte first, taken from the unsigned value. For example, 300 in 2 bytes gives 0x2C 0x01,
// -1 gives 0xFF 0xFF, and bytes 0 gives an empty string.
std::string IntToLEStr(int valor, int bytes) {
    std::string r;
    for (int i = 0; i < bytes; ++i) r += char((unsigned(valor) >> (8 * i)) & 0xFF);
    return r;
}

// Sequences with a zero byte are built with explicit lengths so that the zero is kept.
TFiscEscPosEpson::TFiscEscPosEpson(TFiscPosPrinter& AOwner) : TFiscPosPrinterClass(AOwner) {
    ModeloStr = "EscPosEpson";
    TFiscPosComandos& c = Cmd;
    c.Zera = "\x1B\x40";
    c.EspacoEntreLinhas = "\x1B\x33";
    c.EspacoEntreLinhasPadrao = "\x1B\x32";
    c.LigaNegrito = std::string("\x1B\x45\x01", 3);
    c.DesligaNegrito = std::string("\x1B\x45\x00", 3);
    c.LigaExpandido = std::string("\x1D\x21\x10", 3);
    c.DesligaExpandido = std::string("\x1D\x21\x00", 3);
    c.LigaAlturaDupla = std::string("\x1D\x21\x01", 3);
    c.DesligaAlturaDupla = std::string("\x1D\x21\x00", 3);
    c.LigaSublinhado = std::string("\x1B\x2D\x01", 3);
    c.DesligaSublinhado = std::string("\x1B\x2D\x00", 3);
    c.LigaCondensado = "\x0F";
    c.DesligaCondensado = "\x12";
    c.LigaInvertido = std::string("\x1D\x42\x01", 3);
    c.DesligaInvertido = std::string("\x1D\x42\x00", 3);
    c.FonteNormal = std::string("\x1B\x21\x00", 3);
    c.FonteA = std::string("\x1B\x4D\x00", 3);
    c.FonteB = std::string("\x1B\x4D\x01", 3);
    c.AlinhadoEsquerda = std::string("\x1B\x61\x00", 3);
    c.AlinhadoCentro = std::string("\x1B\x61\x01", 3);
    c.AlinhadoDireita = std::string("\x1B\x61\x02", 3);
    c.Beep = std::string("\x1B\x28\x41\x05\x00\x61\x64\x01\x32\x32", 10);
    c.CorteTotal = std::string("\x1D\x56\x00", 3);
    c.CorteParcial = std::string("\x1D\x56\x01", 3);
    c.LigaModoPagina = "\x1B\x4C";
    c.DesligaModoPagina = "\x1B\x53";
    c.ImprimePagina = "\x1B\x0C";
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>"};
}

// Each style sets one bit of a single byte. For example, bold plus underline gives 0x88. Italic
// counts only when comItalico is set, and font B shares bit 0 with condensed only when
// fonteBNoBit0 is set.
std::string ComandoEscExclamacao(const TFiscPosFonte& f, bool comItalico, bool fonteBNoBit0) {
    int n = 0;
    if (f.Contem(F::ftCondensado) || (fonteBNoBit0 && f.Contem(F::ftFonteB))) n |= 0x01;
    if (f.Contem(F::ftNegrito)) n |= 0x08;
    if (f.Contem(F::ftAlturaDupla)) n |= 0x10;
    if (f.Contem(F::ftExpandido)) n |= 0x20;
    if (comItalico && f.Contem(F::ftItalico)) n |= 0x40;
    if (f.Contem(F::ftSublinhado)) n |= 0x80;
    return std::string("\x1B\x21", 2) + char(n);
}

// Normal, inverted, italic and font B are handled by the base. Other styles rebuild the byte from
// a copy of FonteStatus with the change applied. Inversion and italic, which are not in that byte,
// are then re-appended while active.
std::string TFiscEscPosEpson::ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == F::ftNormal || TipoFonte == F::ftInvertido || TipoFonte == F::ftItalico ||
        TipoFonte == F::ftFonteB)
        return TFiscPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    TFiscPosFonte f = PosPrinter.FonteStatus;
    Ligar ? f.Incluir(TipoFonte) : f.Excluir(TipoFonte);
    std::string r = ComandoEscExclamacao(f, false, false);
    if (f.Contem(F::ftInvertido)) r += Cmd.LigaInvertido;
    if (f.Contem(F::ftItalico)) r += Cmd.LigaItalico;
    return r;
}

// ACodigo is taken by value because code 128 rewrites it. The tag is lower-cased, and an unknown
// tag returns the code unchanged.
std::string ComandoCodBarrasEscPos(const std::string& ATag, std::string ACodigo, bool MostrarCodigo, int AAltura,
                                   int ALarguraLinha) {
    static const std::pair<const char*, char> simbolos[] = {
        {"<upca>", 0x41},    {"<upce>", 0x42},    {"<ean13>", 0x43},   {"<ean8>", 0x44},     {"<code39>", 0x45},
        {"<inter>", 0x46},   {"<codabar>", 0x47}, {"<code93>", 0x48},  {"<code128>", 0x49},  {"<code128a>", 0x49},
        {"<code128b>", 0x49}, {"<code128c>", 0x49}, {"<msi>", 0x52}};
    std::string tag = fiscstr::Lower(ATag);
    char m = 0;
    for (const auto& [t, s] : simbolos)
        if (tag == t) m = s;
    if (!m) return ACodigo;
    if (m == 0x49) {
        std::string prefixo = tag == "<code128a>" ? "{A" : tag == "<code128c>" ? "{C" : "{B";
        if (tag == "<code128c>") {
            // Digits only, padded to an even count, with each pair packed into one byte: "12345"
            // becomes "012345" and then bytes 1, 23, 45.
            std::string d = fiscstr::ApenasNumeros(ACodigo);
            if (d.size() % 2) d = "0" + d;
            ACodigo.clear();
            for (size_t i = 0; i < d.size(); i += 2) ACodigo += char((d[i] - '0') * 10 + (d[i + 1] - '0'));
        }
        // A code that already starts with '{' keeps the subset the caller chose.
        if (!ACodigo.starts_with('{')) ACodigo = prefixo + ACodigo;
    }
    // Zero picks the default width 2 or height 50; other values are clamped to 1..4 and 1..255.
    int w = ALarguraLinha == 0 ? 2 : std::clamp(ALarguraLinha, 1, 4);
    int h = AAltura == 0 ? 50 : std::clamp(AAltura, 1, 255);
    // The length byte holds only the low 8 bits of the size.
    return std::string("\x1D\x77", 2) + char(w) + "\x1D\x68" + char(h) + "\x1D\x48" + char(MostrarCodigo ? 2 : 0) +
           "\x1D\x6B" + m + char(ACodigo.size() & 0xFF) + ACodigo;
}

// Every code 128 tag is turned into plain code 128, so the 128C digit packing is skipped. If the
// caller's code had no '{', the "{B" added by ComandoCodBarrasEscPos is removed and the length
// byte rewritten.
std::string ComandoCodBarrasEscPosNo128ABC(const std::string& ATag, const std::string& ACodigo, bool MostrarCodigo,
                                           int AAltura, int ALarguraLinha) {
    std::string tag = fiscstr::Lower(ATag);
    if (tag.starts_with("<code128")) tag = "<code128>";
    std::string r = ComandoCodBarrasEscPos(tag, ACodigo, MostrarCodigo, AAltura, ALarguraLinha);
    if (tag == "<code128>" && !ACodigo.starts_with('{') && r.size() >= ACodigo.size() + 3) {
        // For example, with code "ABC", r ends in a length byte of 5 followed by "{BABC"; n = size
        // - 3 - 3 points at the length byte, which becomes 3 once "{B" is erased.
        size_t n = r.size() - ACodigo.size() - 3;  // the length byte, before "{B"
        r.erase(n + 1, 2);
        r[n] = char(ACodigo.size() & 0xFF);
    }
    return r;
}

std::string TFiscEscPosEpson::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    const TFiscECFConfigBarras& b = PosPrinter.ConfigBarras;
    return ComandoCodBarrasEscPos(ATag, ACodigo, b.MostrarCodigo, b.Altura, b.LarguraLinha);
}

std::string TFiscEscPosEpson::ComandoQrCode(const std::string& ACodigo) {
    const TFiscConfigQRCode& q = PosPrinter.ConfigQRCode;
    const std::string gs = "\x1D\x28\x6B";
    // The model and error level are sent as ASCII digits ('0' + value), and the module width as a
    // raw byte. The store length counts the three bytes before the data.
    return gs + std::string("\x04\x00\x31\x41", 4) + char('0' + q.Tipo()) + '\0' + gs + std::string("\x03\x00\x31\x43", 4) +
           char(q.LarguraModulo()) + gs + std::string("\x03\x00\x31\x45", 4) + char('0' + q.ErrorLevel()) + gs +
           IntToLEStr(int(ACodigo.size()) + 3) + "\x31\x50\x30" + ACodigo + gs + std::string("\x03\x00\x31\x51\x30", 5);
}

// Pages without a case, for example pcUTF8, give an empty string.
std::string TFiscEscPosEpson::ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) {
    int n;
    switch (APagCodigo) {
    case TFiscPosPaginaCodigo::pc437: n = 0; break;
    case TFiscPosPaginaCodigo::pc850: n = 2; break;
    case TFiscPosPaginaCodigo::pc852: n = 18; break;
    case TFiscPosPaginaCodigo::pc860: n = 3; break;
    case TFiscPosPaginaCodigo::pc1252: n = 16; break;
    default: return {};
    }
    return std::string("\x1B\x74", 2) + char(n);
}

std::string TFiscEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TFiscConfigGaveta& g = PosPrinter.ConfigGaveta;
    // Drawer selector 0 below 2 and 1 otherwise; TempoON and TempoOFF are sent unchanged as single
    // bytes.
    return std::string("\x1B\x70", 2) + char(NumGaveta >= 2 ? 1 : 0) + char(g.TempoON) + char(g.TempoOFF);
}

// Direcao 0..3 maps through direcoes (1 gives 3), and anything else gives 0. The sequence
// continues with the line spacing, then left, top, width and height as two-byte little-endian
// values.
std::string TFiscEscPosEpson::ComandoConfiguraModoPagina() {
    const TFiscConfigModoPagina& m = PosPrinter.ConfigModoPagina;
    static const char direcoes[] = {0, 3, 2, 1};
    int d = int(m.Direcao);
    std::string r = std::string("\x1B\x54", 2) + char(d >= 0 && d <= 3 ? direcoes[d] : 0);
    r += ComandoEspacoEntreLinhas(m.EspacoEntreLinhas);
    return r + "\x1B\x57" + IntToLEStr(m.Esquerda) + IntToLEStr(m.Topo) + IntToLEStr(m.Largura) + IntToLEStr(m.Altura);
}

std::string TFiscEscPosEpson::ComandoPosicionaModoPagina(TFiscPonto APoint) {
    return "\x1B\x24" + IntToLEStr(APoint.x) + "\x1D\x24" + IntToLEStr(APoint.y);
}

void TFiscEscPosEpson::VerificarKeyCodes() {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    // Both codes must be printable ASCII; the first one that fails decides the message.
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126) throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126) throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
}

// The characters '0'..'9' become the numbers 0..9, and other values pass through: '1' (49) gives
// 1, and 1 stays 1.
std::uint8_t AjustarKeyCodeUnico(std::uint8_t kc) { return kc >= '0' && kc <= '9' ? kc - '0' : kc; }

std::string TFiscEscPosEpson::ComandoLogo() {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    // Two keys are checked and sent with both scale factors. A single key uses the legacy command,
    // with scale flags in bits 0 and 1.
    if (l.KeyCode2 != 0) {
        VerificarKeyCodes();
        return std::string("\x1D\x28\x4C\x06\x00\x30\x45", 7) + char(l.KeyCode1) + char(l.KeyCode2) + char(l.FatorX) +
               char(l.FatorY);
    }
    int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return std::string("\x1C\x70", 2) + char(AjustarKeyCodeUnico(l.KeyCode1)) + char(m);
}

namespace {

// GS ( L with a two-byte length, or GS 8 L with four when the block is longer.
std::string ComandoGraficos(const std::string& bloco) {
    // A size over 65535 does not fit in two bytes; for example, 70000 takes the four-byte form.
    if (bloco.size() > 65535) return "\x1D\x38\x4C" + IntToLEStr(int(bloco.size()), 4) + bloco;
    return "\x1D\x28\x4C" + IntToLEStr(int(bloco.size())) + bloco;
}

} // namespace

std::string TFiscEscPosEpson::ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    // A single key takes the legacy path, which accepts only an adjusted key of 1, meaning
    // KeyCode1 of 1 or '1'.
    if (l.KeyCode2 == 0) return ComandoGravarLogoColumnStr(RasterStr, AWidth, AHeight, AjustarKeyCodeUnico(l.KeyCode1));
    VerificarKeyCodes();
    std::string bloco = std::string("\x30\x43\x30", 3) + char(l.KeyCode1) + char(l.KeyCode2) + '\x01' +
                        IntToLEStr(AWidth) + IntToLEStr(AHeight) + '\x31' + RasterStr + '\x01';
    return ComandoGraficos(bloco);
}

std::string TFiscEscPosEpson::ComandoApagarLogo() {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    // A single key erases by storing a 1x1 blank image.
    if (l.KeyCode2 == 0) return ComandoGravarLogoColumnStr(std::string(1, '\0'), 1, 1, AjustarKeyCodeUnico(l.KeyCode1));
    VerificarKeyCodes();
    return std::string("\x1D\x28\x4C\x04\x00\x30\x42", 7) + char(l.KeyCode1) + char(l.KeyCode2);
}

std::string TFiscEscPosEpson::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    // A single key sends the image as column bands. Otherwise the raster is stored in one graphics
    // block and then printed by the trailing command.
    if (PosPrinter.ConfigLogo.KeyCode2 == 0) return ComandoImprimirImagemColumnStr(*this, RasterStr, AWidth, AHeight, true);
    std::string bloco = std::string("\x30\x70\x30\x01\x01\x31", 6) + IntToLEStr(AWidth) + IntToLEStr(AHeight) + RasterStr;
    return ComandoGraficos(bloco) + std::string("\x1D\x28\x4C\x02\x00\x30\x32", 7);
}

std::string ComandoImprimirImagemColumnStr(TFiscPosPrinterClass& set, const std::string& RasterStr, int AWidth,
                                           int AHeight, bool ComLF) {
    // The spacing is set to 16 for the bands and restored from PosPrinter.EspacoEntreLinhas at the
    // end.
    std::string r = set.ComandoEspacoEntreLinhas(16);
    // Bands are 24 rows tall, with three bytes per column and the top pixel in the high bit. A
    // height of 50 gives bands at 0, 24 and 48, and rows 50..71 stay blank.
    for (int topo = 0; topo < AHeight; topo += 24) {
        r += "\x1B\x2A\x21" + IntToLEStr(AWidth);
        for (int x = 0; x < AWidth; ++x)
            for (int b = 0; b < 3; ++b) {
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int y = topo + b * 8 + bit;
                    if (y < AHeight && PixelPreto(RasterStr, AWidth, x, y)) byte |= 0x80 >> bit;
                }
                r += char(byte);
            }
        if (ComLF) r += set.Cmd.PuloDeLinha;
    }
    return r + set.ComandoEspacoEntreLinhas(set.PosPrinter.EspacoEntreLinhas);
}

std::string ComandoGravarLogoColumnStr(const std::string& RasterStr, int AWidth, int AHeight, int KeyCode) {
    // Only key code 1 is accepted, and any other throws before any data is built.
    if (KeyCode != 1)
        throw EPosPrinterException("FiscPosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"");
    // The width and height are rounded up to whole bytes. Columns past the image and rows past its
    // height are left blank. For example, 100x50 gives x=13 and y=7, and then 104 columns times 7
    // bytes is 728 data bytes.
    int x = (AWidth + 7) / 8, y = (AHeight + 7) / 8;
    std::string dados;
    for (int col = 0; col < x * 8; ++col)
        for (int b = 0; b < y; ++b) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                int py = b * 8 + bit;
                if (col < AWidth && py < AHeight && PixelPreto(RasterStr, AWidth, col, py)) byte |= 0x80 >> bit;
            }
            dados += char(byte);
        }
    return std::string("\x1C\x71\x01", 3) + IntToLEStr(x) + IntToLEStr(y) + dados;
}

void TFiscEscPosEpson::LerStatus(TFiscPosPrinterStatus& AStatus) {
    auto bit = [](const std::string& r, int b) { return (std::uint8_t(r[0]) >> b) & 1; };
    try {
        // The printer is activated before the first status request.
        PosPrinter.Ativar();
        std::string r = PosPrinter.TxRx(std::string("\x10\x04\x01", 3), 1, 0, false);
        if (!r.empty()) {
            // A cleared bit 2 means the drawer is open. stPoucoPapel and stSemPapel each need both
            // bits of their pair set in the third reply.
            if (!bit(r, 2)) AStatus.Incluir(S::stGavetaAberta);
            if (bit(r, 3)) AStatus.Incluir(S::stOffLine);
            if (bit(r, 5)) AStatus.Incluir(S::stErro);
            if (bit(r, 6)) AStatus.Incluir(S::stImprimindo);
        }
        r = PosPrinter.TxRx(std::string("\x10\x04\x02", 3), 1, 0, false);
        if (!r.empty()) {
            if (bit(r, 2)) AStatus.Incluir(S::stTampaAberta);
            if (bit(r, 3)) AStatus.Incluir(S::stImprimindo);
            if (bit(r, 5)) AStatus.Incluir(S::stSemPapel);
            if (bit(r, 6)) AStatus.Incluir(S::stErro);
        }
        r = PosPrinter.TxRx(std::string("\x10\x04\x04", 3), 1, 0, false);
        if (!r.empty()) {
            if (bit(r, 2) && bit(r, 3)) AStatus.Incluir(S::stPoucoPapel);
            if (bit(r, 5) && bit(r, 6)) AStatus.Incluir(S::stSemPapel);
        }
        // The slip and MICR units are queried only when TemCheque() is exactly 1.
        if (PosPrinter.TemCheque() == 1) {
            // The cheque unit: the slip (DLE EOT 5), then the MICR reader (DLE EOT 8 1).
            const std::pair<std::string, S> unidades[] = {{std::string("\x10\x04\x05", 3), S::stSlip},
                                                          {std::string("\x10\x04\x08\x01", 4), S::stMICR}};
            for (const auto& [pedido, unidade] : unidades) {
                r = PosPrinter.TxRx(pedido, 1, 0, false);
                if (r.empty()) continue;
                // For these units a cleared bit sets the unit's flag, stTOF or stBOF.
                if (!bit(r, 2)) AStatus.Incluir(unidade);
                if (bit(r, 3)) AStatus.Incluir(S::stAguardandoSlip);
                if (!bit(r, 5)) AStatus.Incluir(S::stTOF);
                if (!bit(r, 6)) AStatus.Incluir(S::stBOF);
            }
        }
    } catch (const std::exception&) {
        // Flags found before the failure stay in AStatus.
        AStatus.Incluir(S::stErroLeitura);
    }
}

std::string TFiscEscPosEpson::LerInfo() {
    Info.clear();
    auto pergunta = [&](const char* cmd, int bytes, bool terminador) {
        try {
            return PosPrinter.TxRx(std::string(cmd, 3), bytes, 0, terminador);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    AddInfo("Fabricante", pergunta("\x1D\x49\x42", 0, true));
    AddInfo("Firmware", pergunta("\x1D\x49\x41", 0, true));
    AddInfo("Modelo", pergunta("\x1D\x49\x43", 0, true));
    std::string serial = pergunta("\x1D\x49\x44", 0, true);
    // When the serial query comes back empty, it is asked again without the terminator flag.
    if (serial.empty()) serial = pergunta("\x1D\x49\x44", 0, false);
    AddInfo("Serial", serial);
    std::string r = pergunta("\x1D\x49\x32", 1, false);
    if (!r.empty()) {
        std::uint8_t b = std::uint8_t(r[0]);
        // Bit 0x08 sets both Cheque and MICR.
        AddInfo("Guilhotina", bool(b & 0x02));
        AddInfo("Cheque", bool(b & 0x08));
        AddInfo(" MICR", bool(b & 0x08));
        AddInfo("Autenticacao", bool(b & 0x40));
    }
    return InfoTexto();
}
