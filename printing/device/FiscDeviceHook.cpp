/*
 * Forwards each call to the device's handlers when they are set. An unset handler makes the call
 * do nothing, and an unset reader returns an empty string.
 */
#include "printing/device/FiscDeviceHook.h"

#include "printing/device/FiscDevice.h"

void TFiscDeviceHook::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // The handler gets the port text and the device's full settings string.
    if (FDevice.HookAtivar) FDevice.HookAtivar(APorta, FDevice.ParamsString());
}

void TFiscDeviceHook::Desconectar(bool IgnorarErros) {
    TFiscDeviceClass::Desconectar(IgnorarErros);
    if (FDevice.HookDesativar) FDevice.HookDesativar();
}

void TFiscDeviceHook::EnviaString(const std::string& AString) {
    if (FDevice.HookEnviaString) FDevice.HookEnviaString(AString);
}

std::string TFiscDeviceHook::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    return FDevice.HookLeString ? FDevice.HookLeString(ATimeOutMilissegundos, NumBytes, Terminador) : std::string();
}
