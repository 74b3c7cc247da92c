/*
 * Adapts the Epson ESC/POS set to Custom printers. The constructor empties the condensed, beep and
 * page-mode commands and widens the list of unsupported tags. Most font changes are folded into a
 * single ESC ! byte that also carries italic. QR codes use their own parameter bytes. LerInfo
 * names the model from the replies to identification queries. Storing or erasing a logo always
 * throws.
 */
#include "printing/posprinter/FiscEscCustomPos.h"

#include <algorithm>

#include "printing/device/FiscLog.h"
#include "printing/posprinter/FiscPosPrinter.h"

using F = TFiscPosTipoFonte;

// These entries are emptied rather than inherited from the Epson constructor.
TFiscEscCustomPos::TFiscEscCustomPos(TFiscPosPrinter& AOwner) : TFiscEscPosEpson(AOwner) {
    ModeloStr = "EscCustomPos";
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    Cmd.Beep.clear();
    Cmd.CorteTotal = "\x1B\x69";
    Cmd.CorteParcial = "\x1B\x6D";
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas = {"<msi>",       "</beep>",       "<mp>",      "</mp>",       "</mp_imprimir>",
                         "<mp_direcao>", "<mp_esquerda>", "<mp_topo>", "<mp_largura>", "<mp_altura>",
                         "<mp_espaco>",  "</mp_configurar>"};
}

// Normal, inverted and font B go to the Epson path. Any other style is rebuilt as one byte with
// italic included (comItalico true). For example, with bold already on, turning on italic gives
// 0x08|0x40 = 0x48.
std::string TFiscEscCustomPos::ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == F::ftNormal || TipoFonte == F::ftInvertido || TipoFonte == F::ftFonteB)
        return TFiscEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    // This is a copy: it builds the command from the state as it would be after the change,
    // without altering FonteStatus.
    TFiscPosFonte f = PosPrinter.FonteStatus;
    Ligar ? f.Incluir(TipoFonte) : f.Excluir(TipoFonte);
    std::string r = ComandoEscExclamacao(f, true, false);
    // Inversion is not a bit of that byte, so it is re-sent while active.
    if (f.Contem(F::ftInvertido)) r += Cmd.LigaInvertido;
    return r;
}

std::string TFiscEscCustomPos::ComandoQrCode(const std::string& ACodigo) {
    const TFiscConfigQRCode& q = PosPrinter.ConfigQRCode;
    const std::string gs = "\x1D\x28\x6B";
    // Model byte 0 when Tipo() is 2, otherwise 1. Module width is at least 2. The error level is
    // sent as a raw number. The store length counts the three bytes before the data: a 10-byte
    // code gives 13, sent as 0x0D 0x00.
    return gs + std::string("\x03\x00\x31\x41", 4) + char(q.Tipo() == 2 ? 0 : 1) + gs +
           std::string("\x03\x00\x31\x42", 4) + char(std::max(2, q.LarguraModulo())) + gs +
           std::string("\x03\x00\x31\x45", 4) + char(q.ErrorLevel()) + gs + IntToLEStr(int(ACodigo.size()) + 3) +
           "\x31\x50\x31" + ACodigo + gs + std::string("\x03\x00\x31\x51\x31", 5);
}

// Replaces the Epson 32..126 range check with a stricter rule that allows only slot 1 with no
// second code.
void TFiscEscCustomPos::VerificarKeyCodes() {
    const TFiscConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0)
        throw EPosPrinterException("Custom apenas aceitas KeyCode1=1, KeyCode2=0");
}

std::string TFiscEscCustomPos::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    return ComandoImprimirImagemColumnStr(*this, RasterStr, AWidth, AHeight, true);
}

std::string TFiscEscCustomPos::ComandoGravarLogoRasterStr(const std::string&, int, int) {
    throw EPosPrinterException("Comando GravarLogoRasterStr ainda não suportado na CustomPos");
}

std::string TFiscEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException("Comando ApagarLogo ainda não suportado na CustomPos");
}

std::string TFiscEscCustomPos::LerInfo() {
    Info.clear();
    AddInfo("Fabricante", std::string("CUSTOM"));
    auto pergunta = [&](const std::string& cmd, int bytes) {
        try {
            return PosPrinter.TxRx(cmd, bytes, 0, false);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    AddInfo("Firmware", pergunta("\x1D\x49\x03", 4));
    // ultima starts as the first reply, so the model falls back to showing that reply when no
    // follow-up query is made.
    std::string r = pergunta("\x1D\x49\x01", 1), ultima = r, nome;
    // An empty first reply skips identification entirely. The two listed byte values lead to a
    // two-byte identification query, and "_" or "e" lead to a one-byte one.
    if (!r.empty() && r != "\x8E" && r != "\xFF") {
        if (r == "_" || r == "e") {
            ultima = pergunta("\x1D\x49\x05", 1);
            if (ultima == "\xBC") nome = "KUBE II";
            else if (ultima == "\xA6") nome = "KUBE II ETH";
        }
    } else if (!r.empty()) {
        ultima = pergunta("\x1D\x49\xFF", 2);
        if (ultima == "\x02\x0A") nome = "K3";
        else if (ultima == "\x02\x29") nome = "Q3X";
        else if (ultima == "\x02\x4F") nome = "Q3X ETH";
    }
    // A reply that matches no known name is shown through BytesLegiveis.
    AddInfo("Modelo", nome.empty() ? BytesLegiveis(ultima) : nome);
    r = pergunta("\x1D\x49\x02", 1);
    // Guilhotina comes from bit 1 of the first byte, and is added only if the printer answered.
    if (!r.empty()) AddInfo("Guilhotina", bool(std::uint8_t(r[0]) & 0x02));
    return InfoTexto();
}
