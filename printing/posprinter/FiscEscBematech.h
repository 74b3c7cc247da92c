/*
 * Declares the Bematech command set as overrides of TFiscPosPrinterClass. Each Comando method
 * returns the bytes for one printer action, built from the owner's configuration, while LerStatus
 * and LerInfo exchange data with the printer.
 */
#pragma once
// The Bematech command set.
#include "printing/posprinter/FiscPosPrinterClass.h"

class TFiscEscBematech : public TFiscPosPrinterClass {
public:
    explicit TFiscEscBematech(TFiscPosPrinter& AOwner);
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoPaginaCodigo(TFiscPosPaginaCodigo APagCodigo) override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoInicializa() override;
    void LerStatus(TFiscPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

private:
    // Throws unless KeyCode1 is 1 and KeyCode2 is 0; it runs before a logo is stored or erased.
    void VerificarKeyCodes() const;
};
