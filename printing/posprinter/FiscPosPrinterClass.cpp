/*
 * Builds the plain-text command set's byte strings: line spacing, initialisation, line feeds and
 * font switches, all taken from the Cmd table. Image files and BMP streams are turned into a
 * raster and handed to the virtual raster commands. In this base class those commands return
 * nothing, so a derived set that overrides only the RasterStr methods also gets file and stream
 * printing. ComandoInicializa is built from two virtual calls, so a set's own spacing and
 * code-page commands take effect there. The Info list of name=value lines is written through the
 * protected AddInfo overloads and read back by InfoValor and InfoTexto.
 */
#include "printing/posprinter/FiscPosPrinterClass.h"

#include <strings.h>

#include "fiscal/base/FiscStrUtil.h"
#include "printing/posprinter/FiscPosImagem.h"
#include "printing/posprinter/FiscPosPrinter.h"

TFiscPosPrinterClass::TFiscPosPrinterClass(TFiscPosPrinter& AOwner) : PosPrinter(AOwner) {}

bool TFiscPosPrinterClass::TagNaoSuportada(const std::string& tag) const {
    // The match ignores case through strcasecmp, so "<E>" is found under "<e>". An empty list
    // means every tag is supported.
    for (const std::string& t : TagsNaoSuportadas)
        if (::strcasecmp(t.c_str(), tag.c_str()) == 0) return true;
    return false;
}

std::string TFiscPosPrinterClass::ComandoEspacoEntreLinhas(std::uint8_t Espacos) {
    // Zero selects the set's default spacing command. Any other value is sent as a parameter byte
    // after the EspacoEntreLinhas prefix; for example, 30 gives the prefix followed by byte 0x1E.
    if (Espacos == 0) return Cmd.EspacoEntreLinhasPadrao;
    // A set with no spacing prefix sends nothing, instead of a lone parameter byte.
    return Cmd.EspacoEntreLinhas.empty() ? std::string() : Cmd.EspacoEntreLinhas + char(Espacos);
}

std::string TFiscPosPrinterClass::ComandoInicializa() {
    return ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas) + ComandoPaginaCodigo(PosPrinter.PaginaDeCodigo);
}

std::string TFiscPosPrinterClass::ComandoPuloLinhas(int NLinhas) {
    std::string r;
    // Each line is a space followed by PuloDeLinha. With the default "\n", a count of 3 gives " \n
    // \n \n". A count of zero or less gives an empty string.
    for (int i = 0; i < NLinhas; ++i) r += " " + Cmd.PuloDeLinha;
    return r;
}

std::string TFiscPosPrinterClass::ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) {
    const TFiscPosComandos& c = Cmd;
    // ftFonteB switches between the FonteB and FonteA commands. ftNormal has no command here and
    // falls through to the empty result.
    switch (TipoFonte) {
    case TFiscPosTipoFonte::ftCondensado: return Ligar ? c.LigaCondensado : c.DesligaCondensado;
    case TFiscPosTipoFonte::ftExpandido: return Ligar ? c.LigaExpandido : c.DesligaExpandido;
    case TFiscPosTipoFonte::ftNegrito: return Ligar ? c.LigaNegrito : c.DesligaNegrito;
    case TFiscPosTipoFonte::ftSublinhado: return Ligar ? c.LigaSublinhado : c.DesligaSublinhado;
    case TFiscPosTipoFonte::ftInvertido: return Ligar ? c.LigaInvertido : c.DesligaInvertido;
    case TFiscPosTipoFonte::ftItalico: return Ligar ? c.LigaItalico : c.DesligaItalico;
    case TFiscPosTipoFonte::ftFonteB: return Ligar ? c.FonteB : c.FonteA;
    case TFiscPosTipoFonte::ftAlturaDupla: return Ligar ? c.LigaAlturaDupla : c.DesligaAlturaDupla;
    case TFiscPosTipoFonte::ftNormal: break;
    }
    return {};
}

void TFiscPosPrinterClass::ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight,
                                                    std::string& ARasterStr) {
    // The outputs are reset first, so a blank name leaves width and height at 0 and the raster
    // empty.
    AWidth = AHeight = 0;
    ARasterStr.clear();
    // A name made only of spaces counts as no file.
    if (fiscstr::Trim(ArquivoImagem).empty()) return;
    BmpParaRaster(LerArquivoImagem(ArquivoImagem), AWidth, AHeight, ARasterStr);
}

std::string TFiscPosPrinterClass::ComandoImprimirImagemArquivo(const std::string& ArquivoBMP) {
    int w, h;
    std::string raster;
    ArquivoImagemToRasterStr(ArquivoBMP, w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

std::string TFiscPosPrinterClass::ComandoGravarLogoArquivo(const std::string& ArquivoBMP) {
    int w, h;
    std::string raster;
    ArquivoImagemToRasterStr(ArquivoBMP, w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

std::string TFiscPosPrinterClass::ComandoImprimirImagemStream(const std::string& ABMPStream) {
    int w, h;
    std::string raster;
    BmpParaRaster(ABMPStream, w, h, raster);
    return ComandoImprimirImagemRasterStr(raster, w, h);
}

std::string TFiscPosPrinterClass::ComandoGravarLogoStream(const std::string& ABMPStream) {
    int w, h;
    std::string raster;
    BmpParaRaster(ABMPStream, w, h, raster);
    return ComandoGravarLogoRasterStr(raster, w, h);
}

void TFiscPosPrinterClass::AddInfo(const std::string& nome, const std::string& valor) {
    std::string v = fiscstr::Trim(valor);
    // Only one leading ':' or '_' is dropped, and only after trimming. For example, "  :ABC " is
    // stored as "ABC", and "::X" as ":X".
    if (!v.empty() && (v[0] == ':' || v[0] == '_')) v.erase(0, 1);
    if (!v.empty()) Info.push_back(nome + "=" + v);
}

// Unlike the text overload, a boolean is always stored, as "1" or "0".
void TFiscPosPrinterClass::AddInfo(const std::string& nome, bool valor) { Info.push_back(nome + "=" + (valor ? "1" : "0")); }

std::string TFiscPosPrinterClass::InfoValor(const std::string& nome) const {
    for (const std::string& l : Info)
        if (l.size() > nome.size() && l.compare(0, nome.size(), nome) == 0 && l[nome.size()] == '=')
            return l.substr(nome.size() + 1);
    return {};
}

std::string TFiscPosPrinterClass::InfoTexto() const {
    std::string r;
    // Every line, the last one included, ends with CR LF.
    for (const std::string& l : Info) r += l + "\r\n";
    return r;
}
