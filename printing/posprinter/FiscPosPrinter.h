#pragma once
// The POS (thermal receipt) printer: its settings. Sending text to a device
// comes with the command sets and the port layer.
#include <string>

#include "platform/Exception.h"

enum class TFiscPosPrinterModelo {
    ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma, ppEscVox, ppEscDiebold, ppEscEpsonP2,
    ppCustomPos, ppEscPosStar, ppEscZJiang, ppEscGPrinter, ppEscDatecs, ppEscSunmi, ppExterno
};

class EPosPrinterException : public Exception {
public:
    using Exception::Exception;
};

class TFiscPosPrinter {
public:
    TFiscPosPrinterModelo Modelo = TFiscPosPrinterModelo::ppTexto;
    std::string Porta;
    int ColunasFonteNormal = 48;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;

    void Ativar();
    void Desativar();
    void Imprimir(const std::string& texto, bool pulaLinha = false, bool decodificarTags = true,
                  bool codificarPagina = true, int copias = 1);
};
