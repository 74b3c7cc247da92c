#pragma once
// The "DLL" port: every operation goes to the handlers the application set on
// the device (a printer driven through a vendor library of its own).
#include "printing/device/FiscDeviceClass.h"

class TFiscDeviceHook : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;

protected:
    const char* NomeClasse() const override { return "TFiscDeviceHook"; }
};
