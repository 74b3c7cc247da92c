#pragma once
// The ESC/POS command set, and the building routines other sets reuse.
#include "printing/posprinter/FiscPosPrinterClass.h"

class TFiscEscPosEpson : public TFiscPosPrinterClass {
public:
    explicit TFiscEscPosEpson(TFiscPosPrinter& AOwner);

    std::string ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string ComandoPosicionaModoPagina(TFiscPonto APoint) override;
    void LerStatus(TFiscPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    virtual void VerificarKeyCodes();
};

// Two bytes little-endian.
std::string IntToLEStr(int valor, int bytes = 2);
// GS w, GS h, GS H, GS k m n data.
std::string ComandoCodBarrasEscPos(const std::string& ATag, std::string ACodigo, bool MostrarCodigo, int AAltura,
                                   int ALarguraLinha);
// The same with CODE128 sent as plain data of the code as given.
std::string ComandoCodBarrasEscPosNo128ABC(const std::string& ATag, const std::string& ACodigo, bool MostrarCodigo,
                                           int AAltura, int ALarguraLinha);
// ESC * 33 stripes of 24 dots, each followed by a line feed when asked.
std::string ComandoImprimirImagemColumnStr(TFiscPosPrinterClass& set, const std::string& RasterStr, int AWidth,
                                           int AHeight, bool ComLF);
// FS q: the legacy logo store (only position 1).
std::string ComandoGravarLogoColumnStr(const std::string& RasterStr, int AWidth, int AHeight, int KeyCode);
// "0".."9" become 0..9; any other byte stays.
std::uint8_t AjustarKeyCodeUnico(std::uint8_t kc);
// ESC ! n from a font state (bits as `italico` and `fonteB` ask).
std::string ComandoEscExclamacao(const TFiscPosFonte& f, bool comItalico, bool fonteBNoBit0);
