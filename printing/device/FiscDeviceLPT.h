#pragma once
// The file and parallel-port driver: every write opens the target, appends
// the bytes and closes it. A file is created or emptied at activation and
// must be a regular file; a parallel port must be an existing device node.
#include "printing/device/FiscDeviceClass.h"

class TFiscDeviceLPT : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const std::string& AString) override;

protected:
    const char* NomeClasse() const override { return "TFiscDeviceLPT"; }

private:
    bool EhArquivo() const;
    // The path written to: the port without "FILE:" for a file.
    std::string Caminho() const;
    int Abrir(bool truncar) const;
};
