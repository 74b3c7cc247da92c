/*
 * Builds the Daruma command set. The constructor fills Cmd. On a serial, TCP or DLL port,
 * Configurar reads the printer's info, takes the column count and model from it, picks a
 * configuration character and condensed-font ratio by model, sends the configuration and sets
 * FConfigurado. Until that succeeds, ComandoInicializa prepends a default configuration. Barcode
 * and QR settings are clamped into ranges. LerStatus reads two single status bytes.
 */
#include "printing/posprinter/FiscEscDaruma.h"

#include <algorithm>

#include "printing/posprinter/FiscEscPosEpson.h"
#include "printing/posprinter/FiscPosPrinter.h"

using S = TFiscPosTipoStatus;

TFiscEscDaruma::TFiscEscDaruma(TFiscPosPrinter& AOwner) : TFiscPosPrinterClass(AOwner) {
    ModeloStr = "EscDaruma";
    // This ratio holds until Configurar learns the model.
    RazaoColunaFonte.Condensada = 0.8421;
    TFiscPosComandos& c = Cmd;
    c.Zera = "\x1B\x40";
    c.EspacoEntreLinhas = "\x1B\x33";
    c.EspacoEntreLinhasPadrao = "\x1B\x32";
    c.LigaNegrito = "\x1B\x45";
    c.DesligaNegrito = "\x1B\x46";
    c.LigaExpandido = "\x1B\x57\x01";
    c.DesligaExpandido = std::string("\x1B\x57\x00", 3);
    c.LigaAlturaDupla = "\x1B\x77\x01";
    c.DesligaAlturaDupla = std::string("\x1B\x77\x00", 3);
    c.LigaSublinhado = "\x1B\x2D\x01";
    c.DesligaSublinhado = std::string("\x1B\x2D\x00", 3);
    c.LigaItalico = "\x1B\x34\x01";
    c.DesligaItalico = std::string("\x1B\x34\x00", 3);
    c.LigaCondensado = "\x1B\x0F";
    c.DesligaCondensado = "\x12";
    c.FonteNormal = std::string("\x1B\x21\x00\x12", 4);
    c.FonteA = "\x14";
    c.FonteB = "\x1B\x0F";
    c.AlinhadoEsquerda = std::string("\x1B\x6A\x00", 3);
    c.AlinhadoCentro = "\x1B\x6A\x01";
    c.AlinhadoDireita = "\x1B\x6A\x02";
    c.Beep = "\x07";
    // Both cut kinds send the same sequence.
    c.CorteTotal = "\x1B\x6D";
    c.CorteParcial = "\x1B\x6D";
    TagsNaoSuportadas = {"<code128c>", "<mp>"};
}

std::string TFiscEscDaruma::Configuracao(char c) {
    // Two prefix bytes, 30 'X', the chosen character at index 32, then 9 'X': 42 bytes in all.
    return "\x1B\xC6" + std::string(30, 'X') + c + std::string(9, 'X');
}

void TFiscEscDaruma::Configurar() {
    // Reset first, so that an exception from EnviaString leaves it false and later initializations
    // keep carrying the configuration.
    FConfigurado = false;
    TFiscDevice& d = PosPrinter.Device();
    // On any other port nothing is read, and FConfigurado stays false.
    if (!d.IsSerialPort() && !d.IsTCPPort() && !d.IsDLLPort()) return;
    LerInfo();
    std::string colunas = InfoValor("Colunas");
    // ColunasFonteNormal is changed only when LerInfo stored a Colunas value, which needs a
    // non-empty third reply.
    if (!colunas.empty()) PosPrinter.ColunasFonteNormal = std::atoi(colunas.c_str());
    int modelo = std::atoi(InfoValor("Modelo").c_str());
    // Models below 20001, including an absent or non-numeric model that atoi reads as 0, get '1'
    // and 0.8421. For example, "20001" gives '0' and 0.75.
    char c = modelo < 20001 ? '1' : '0';
    RazaoColunaFonte.Condensada = modelo < 20001 ? 0.8421 : 0.75;
    d.EnviaString(Configuracao(c));
    FConfigurado = true;
}

std::string TFiscEscDaruma::ComandoInicializa() {
    // Without a finished Configurar, every initialize string starts with Configuracao('1').
    return (FConfigurado ? std::string() : Configuracao('1')) + TFiscPosPrinterClass::ComandoInicializa();
}

std::string TFiscEscDaruma::ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) {
    static const std::pair<const char*, char> tipos[] = {
        {"<ean13>", 1},    {"<ean8>", 2},      {"<std>", 3},       {"<inter>", 4},     {"<code128>", 5},
        {"<code128a>", 5}, {"<code128b>", 5},  {"<code128c>", 5},  {"<code39>", 6},    {"<code93>", 7},
        {"<upca>", 8},     {"<codabar>", 9},   {"<msi>", 10},      {"<code11>", 11}};
    char tipo = 0;
    // Matching is exact and case-sensitive. With no break, a repeated tag would take its last
    // entry.
    for (const auto& [t, n] : tipos)
        if (ATag == t) tipo = n;
    // A tag not in the table, where tipo stays 0, returns the code unchanged.
    if (!tipo) return ACodigo;
    const TFiscECFConfigBarras& b = PosPrinter.ConfigBarras;
    // Zero picks the default, otherwise the value is clamped: Altura 30 gives 50, Altura 300 gives
    // 200, and LarguraLinha 1 gives 2.
    int w = b.LarguraLinha == 0 ? 2 : std::clamp(b.LarguraLinha, 2, 5);
    int h = b.Altura == 0 ? 50 : std::clamp(b.Altura, 50, 200);
    // The code ends with a zero byte instead of carrying a length prefix.
    return std::string("\x1B\x62", 2) + tipo + char(w) + char(h) + char(b.MostrarCodigo ? 1 : 0) + ACodigo + '\0';
}

std::string TFiscEscDaruma::ComandoQrCode(const std::string& ACodigo) {
    TFiscConfigQRCode& q = PosPrinter.ConfigQRCode;
    // A module width of 0 picks 5; any other value is clamped to 3..7.
    int s = q.LarguraModulo() == 0 ? 5 : std::clamp(q.LarguraModulo(), 3, 7);
    static const char niveis[] = {'\0', 'M', 'Q', 'H'};
    // Indexed directly by ErrorLevel(), so that value must lie in 0..3; level 0 gives a zero byte.
    char e = niveis[q.ErrorLevel()];
    // For codes over 256 bytes, the raised width is written back into the owner's ConfigQRCode
    // after s has been computed. It therefore affects later commands, while a zero level becomes
    // 'M' in this one.
    if (ACodigo.size() > 256) {
        if (q.LarguraModulo() < 4) q.SetLarguraModulo(4);
        if (e == '\0') e = 'M';
    }
    // The length counts the size and level bytes as well: 100 data bytes give 102, sent as 0x66
    // 0x00.
    return "\x1B\x81" + IntToLEStr(int(ACodigo.size()) + 2) + char(s) + e + ACodigo;
}

void TFiscEscDaruma::LerStatus(TFiscPosPrinterStatus& AStatus) {
    try {
        std::string r = PosPrinter.TxRx("\x05", 1, 0, false);
        // bit captures r by reference, so after r is reassigned below it reads the second reply.
        auto bit = [&](int b) { return (std::uint8_t(r[0]) >> b) & 1; };
        if (!r.empty()) {
            if (bit(0)) AStatus.Incluir(S::stImprimindo);
            if (bit(3)) AStatus.Incluir(S::stErro);
            // Cleared bits mean offline here, and cover open in the second reply.
            if (!bit(4)) AStatus.Incluir(S::stOffLine);
            if (bit(5)) AStatus.Incluir(S::stSemPapel);
            if (bit(7)) AStatus.Incluir(S::stTampaAberta);
        }
        r = PosPrinter.TxRx("\x1D\x05", 1, 0, false);
        if (!r.empty()) {
            if (bit(0)) AStatus.Incluir(S::stPoucoPapel);
            if (bit(1)) AStatus.Incluir(S::stSemPapel);
            if (bit(3)) AStatus.Incluir(S::stOffLine);
            if (!bit(4)) AStatus.Incluir(S::stTampaAberta);
            if (bit(6)) AStatus.Incluir(S::stErro);
            if (bit(7)) AStatus.Incluir(S::stGavetaAberta);
        }
    } catch (const std::exception&) {
        // Flags already added are kept.
        AStatus.Incluir(S::stErroLeitura);
    }
}

std::string TFiscEscDaruma::LerInfo() {
    Info.clear();
    AddInfo("Fabricante", std::string(":Daruma"));
    auto pergunta = [&](const char* cmd) {
        try {
            // Every query asks for 13 bytes with the terminator flag set, and a failure gives an
            // empty string.
            return PosPrinter.TxRx(cmd, 13, 0, true);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    AddInfo("Firmware", pergunta("\x1B\xC7"));
    AddInfo("Modelo", pergunta("\x1B\xC3"));
    std::string r = pergunta("\x1B\xE5");
    if (!r.empty()) {
        // Fixed offsets in the reply: index 8 goes in as a raw character, and index 11 picks the
        // column count ('2' gives 34, '1' gives 52, anything else or a short reply gives 48).
        // Index 39 is the code page.
        if (r.size() >= 9) AddInfo("Guilhotina", r.substr(8, 1));
        char c = r.size() >= 12 ? r[11] : ' ';
        AddInfo("Colunas", std::string(c == '2' ? "34" : c == '1' ? "52" : "48"));
        if (r.size() >= 40) AddInfo("CodPage", r.substr(39, 1));
    }
    return InfoTexto();
}
