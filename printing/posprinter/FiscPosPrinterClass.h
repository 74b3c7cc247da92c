#pragma once
// A command set: the byte strings of one printer language, the ratios
// between its font widths, the tags it cannot print, and the operations that
// build commands with parameters or read the printer. This base class is the
// plain-text model: text and line feeds only.
#include <cstdint>
#include <string>
#include <vector>

#include "printing/posprinter/FiscPosTipos.h"

class TFiscPosPrinter;

struct TFiscPosComandos {
    std::string Zera, EspacoEntreLinhas, EspacoEntreLinhasPadrao;
    std::string LigaNegrito, DesligaNegrito, LigaExpandido, DesligaExpandido;
    std::string LigaAlturaDupla, DesligaAlturaDupla, LigaSublinhado, DesligaSublinhado;
    std::string LigaItalico, DesligaItalico, LigaCondensado, DesligaCondensado;
    std::string LigaInvertido, DesligaInvertido, FonteNormal, FonteA, FonteB;
    std::string AlinhadoEsquerda, AlinhadoDireita, AlinhadoCentro, Beep, CorteTotal, CorteParcial;
    std::string PuloDeLinha = "\n", PuloDePagina = "\x0C";
    std::string LigaModoPagina, DesligaModoPagina, ImprimePagina;
    // Line feed LF, page feed FF, everything else empty.
    void Clear() { *this = TFiscPosComandos(); }
};

struct TFiscPosRazaoColunaFonte {
    double Condensada = 0.75;
    double Expandida = 2.0;
};

struct TFiscPonto {
    int x = 0, y = 0;
};

class TFiscPosPrinterClass {
public:
    explicit TFiscPosPrinterClass(TFiscPosPrinter& AOwner);
    virtual ~TFiscPosPrinterClass() = default;
    TFiscPosPrinterClass(const TFiscPosPrinterClass&) = delete;
    TFiscPosPrinterClass& operator=(const TFiscPosPrinterClass&) = delete;

    TFiscPosComandos Cmd;
    TFiscPosRazaoColunaFonte RazaoColunaFonte;
    std::vector<std::string> TagsNaoSuportadas;
    std::vector<std::string> Info;  // name=value lines filled by LerInfo
    std::string ModeloStr = "Texto";
    TFiscPosPrinter& PosPrinter;

    bool TagNaoSuportada(const std::string& tag) const;

    virtual void AntesDecodificar(std::string& ABinaryString) {}
    virtual void AdicionarBlocoResposta(const std::string& ConteudoBloco) {}
    virtual void DepoisDecodificar(std::string& ABinaryString) {}
    virtual bool TraduzirTag(const std::string& ATag, std::string& TagTraduzida) { return false; }
    virtual bool TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco,
                                  std::string& BlocoTraduzido) {
        return false;
    }
    virtual std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) { return ACodigo; }
    virtual std::string ComandoQrCode(const std::string& ACodigo) { return ACodigo; }
    virtual std::string ComandoEspacoEntreLinhas(std::uint8_t Espacos);
    virtual std::string ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) { return {}; }
    virtual std::string ComandoGaveta(int NumGaveta = 1) { return {}; }
    virtual std::string ComandoInicializa();
    virtual std::string ComandoPuloLinhas(int NLinhas);
    virtual std::string ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar);
    virtual std::string ComandoConfiguraModoPagina() { return {}; }
    virtual std::string ComandoPosicionaModoPagina(TFiscPonto APoint) { return {}; }
    // Cheque printing and MICR reading: no bytes unless a set has them.
    virtual std::string ComandoCarregaCheque(bool LerCMC7, int SegundosEspera) { return {}; }
    virtual std::string ComandoEjetarCheque() { return {}; }
    virtual void Configurar() {}
    virtual void LerStatus(TFiscPosPrinterStatus& AStatus) {}
    virtual std::string LerInfo() { return {}; }
    virtual std::string ComandoLerCMC7(int SegundosEspera) { return {}; }
    virtual std::string LeituraCheque() { return {}; }
    virtual std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
        return {};
    }
    virtual std::string ComandoLogo() { return {}; }
    virtual std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) {
        return {};
    }
    virtual std::string ComandoApagarLogo() { return {}; }

    std::string ComandoImprimirImagemArquivo(const std::string& ArquivoBMP);
    std::string ComandoGravarLogoArquivo(const std::string& ArquivoBMP);
    std::string ComandoImprimirImagemStream(const std::string& ABMPStream);
    std::string ComandoGravarLogoStream(const std::string& ABMPStream);
    // Raises "Arquivo: %s não encontrado" for a missing file; an empty name gives nothing.
    static void ArquivoImagemToRasterStr(const std::string& ArquivoImagem, int& AWidth, int& AHeight,
                                         std::string& ARasterStr);

    // The value stored under a name in Info ("" when absent).
    std::string InfoValor(const std::string& nome) const;

protected:
    // Stores a text value (trimmed, a leading ":" or "_" dropped; an empty one is not stored).
    void AddInfo(const std::string& nome, const std::string& valor);
    void AddInfo(const std::string& nome, bool valor);
    std::string InfoTexto() const;
};
