#pragma once
// The Daruma command set. On a port that can be read it asks the printer for
// its columns and model and configures it once; elsewhere every first
// transmission carries the configuration.
#include "printing/posprinter/FiscPosPrinterClass.h"

class TFiscEscDaruma : public TFiscPosPrinterClass {
public:
    explicit TFiscEscDaruma(TFiscPosPrinter& AOwner);
    void Configurar() override;
    std::string ComandoInicializa() override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoLogo() override { return "\x16\x08\x16\x09"; }
    std::string ComandoGaveta(int NumGaveta = 1) override { return "\x1B\x70"; }
    void LerStatus(TFiscPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

private:
    static std::string Configuracao(char c);
    bool FConfigurado = false;
};
