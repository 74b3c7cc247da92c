#pragma once
// The USB printer driver: a device found by the USB discovery ("USB",
// "USB:<name>") or a /dev/usb/lp node given by its path.
#include "printing/device/FiscDeviceClass.h"
#include "printing/device/FiscUSBWinDeviceAPI.h"

class TFiscDeviceWinUSB : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;

    int GetTimeOutMilissegundos() override { return API.TimeOut; }
    void SetTimeOutMilissegundos(int valor) override { API.TimeOut = valor; }
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros = true) override;
    void EnviaString(const std::string& AString) override;
    std::string LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) override;
    void Limpar() override { API.Purge(); }

    TFiscUSBWinDeviceAPI API;

protected:
    const char* NomeClasse() const override { return "TFiscDeviceWinUSB"; }
};
