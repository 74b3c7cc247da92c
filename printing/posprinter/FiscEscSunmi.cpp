/*
 * Adapts the ESC/POS command set to Sunmi printers. Its overrides either call or prefix the
 * inherited building routines, build commands from the owner printer's settings, or return empty
 * strings for logos. Font changes other than normal and inverted rebuild ESC ! from a copy of the
 * printer's FonteStatus. The QR code is built from ConfigQRCode, and LerInfo queries the printer
 * through TxRx to fill the inherited Info list.
 */
#include "printing/posprinter/FiscEscSunmi.h"

#include "fiscal/base/FiscStrUtil.h"
#include "printing/posprinter/FiscPosPrinter.h"

using F = TFiscPosTipoFonte;

TFiscEscSunmi::TFiscEscSunmi(TFiscPosPrinter& AOwner) : TFiscEscPosEpson(AOwner) {
    ModeloStr = "EscSunmi";
    // The length is given explicitly because the sequence contains a zero byte, which a plain
    // literal would cut off.
    Cmd.Zera = std::string("\x1B\x40\x1B\x4D\x00", 5);
    // Empty condensed commands mean condensed is handled only through ESC !, which ComandoFonte
    // builds.
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    Cmd.Beep = "\x1B\x1D\x07\x31\x02\x05";
    TagsNaoSuportadas = {"<msi>", "<i>", "</i>", "</logo>", "<logo_kc1>", "<logo_kc2>", "<logo_fatorx>", "<logo_fatory>"};
}

std::string TFiscEscSunmi::ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) {
    if (TipoFonte == F::ftNormal || TipoFonte == F::ftInvertido) return TFiscEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    // The change is made on a copy of the printer's current font state, so the returned command
    // describes the whole resulting state and FonteStatus itself is left untouched.
    TFiscPosFonte f = PosPrinter.FonteStatus;
    Ligar ? f.Incluir(TipoFonte) : f.Excluir(TipoFonte);
    std::string r = ComandoEscExclamacao(f, true, true);
    // The inversion command is sent again whenever the copied state still holds ftInvertido, so a
    // later ESC ! does not leave it out.
    if (f.Contem(F::ftInvertido)) r += Cmd.LigaInvertido;
    return r;
}

std::string TFiscEscSunmi::ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) {
    return "\x1C\x2E" + TFiscEscPosEpson::ComandoPaginaCodigo(APagCodigo);
}

std::string TFiscEscSunmi::ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
    // Images go out as column stripes with no line feed between them, even though the caller
    // passes raster data.
    return ComandoImprimirImagemColumnStr(*this, RasterStr, AWidth, AHeight, false);
}

std::string TFiscEscSunmi::ComandoQrCode(const std::string& ACodigo) {
    const TFiscConfigQRCode& q = PosPrinter.ConfigQRCode;
    const std::string gs = "\x1D\x28\x6B";
    // ErrorLevel is clamped to 0..3, so the level byte is '0'..'3'. The length field counts the
    // data plus the three bytes before it, so a 10-byte code is sent with a length of 13 as two
    // little-endian bytes.
    return gs + std::string("\x04\x00\x31\x41\x00\x00", 6) + gs + std::string("\x03\x00\x31\x43", 4) +
           char(q.LarguraModulo()) + gs + std::string("\x03\x00\x31\x45", 4) + char('0' + q.ErrorLevel()) + gs +
           IntToLEStr(int(ACodigo.size()) + 3) + "\x31\x50\x30" + ACodigo + gs + std::string("\x03\x00\x31\x51\x30", 5);
}

std::string TFiscEscSunmi::LerInfo() {
    Info.clear();
    // Any std::exception from a query turns into an empty answer, so a silent printer gives empty
    // fields instead of an error.
    auto pergunta = [&](const char* cmd) {
        try {
            return PosPrinter.TxRx(cmd, 0, 0, true);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    std::string firmware = pergunta("\x1D\x49\x41");
    // Without a firmware answer the printer is taken as not responding, and an empty string is
    // returned with Info left cleared.
    if (firmware.empty()) return {};
    AddInfo("Firmware", firmware);
    std::string fabricante = pergunta("\x1D\x49\x42"), modelo = pergunta("\x1D\x49\x43");
    AddInfo("Fabricante", fabricante);
    AddInfo("Modelo", modelo);
    AddInfo("Serial", pergunta("\x1D\x49\x44"));
    // Reports a cutter only when the manufacturer contains "sunmi" and the model contains "nt",
    // both compared case-insensitively.
    bool guilhotina = fiscstr::Lower(fabricante).find("sunmi") != std::string::npos &&
                      fiscstr::Lower(modelo).find("nt") != std::string::npos;
    AddInfo("Guilhotina", guilhotina);
    return InfoTexto();
}
