#pragma once
// Custom printers: ESC/POS with italic in ESC !, their own cut, QR code and
// identification, no page mode and no logo storage.
#include "printing/posprinter/FiscEscPosEpson.h"

class TFiscEscCustomPos : public TFiscEscPosEpson {
public:
    explicit TFiscEscCustomPos(TFiscPosPrinter& AOwner);
    std::string ComandoFonte(TFiscPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoConfiguraModoPagina() override { return {}; }
    void VerificarKeyCodes() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string LerInfo() override;
};
