#pragma once
// Sunmi printers: ESC/POS with font B in ESC !, a reset that selects font A,
// their own QR code and identification, no logos.
#include "printing/posprinter/FiscEscPosEpson.h"

class TFiscEscSunmi : public TFiscEscPosEpson {
public:
    explicit TFiscEscSunmi(TFiscPosPrinter& AOwner);
    std::string ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoLogo() override { return {}; }
    std::string ComandoGravarLogoRasterStr(const std::string&, int, int) override { return {}; }
    std::string ComandoApagarLogo() override { return {}; }
    std::string LerInfo() override;
};
