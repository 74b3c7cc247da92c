#pragma once
// Bluetooth ports ("BTH:") are not offered by this system: opening one says so.
#include "printing/device/FiscDeviceClass.h"

class TFiscDeviceBlueTooth : public TFiscDeviceClass {
public:
    using TFiscDeviceClass::TFiscDeviceClass;
    void Conectar(const std::string& APorta, int ATimeOutMilissegundos) override;

protected:
    const char* NomeClasse() const override { return "TFiscDeviceBlueTooth"; }
};
