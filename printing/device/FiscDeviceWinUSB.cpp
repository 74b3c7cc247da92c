/*
 * Adapts the USB API to the device layer: connecting, disconnecting, sending and reading go
 * through the API member, each after the base class's own step where there is one. The time-out
 * lives in the API, so the value got and set here is the one SendData falls back to when no
 * time-out is passed.
 */
#include "printing/device/FiscDeviceWinUSB.h"

#include "printing/device/FiscDevice.h"

void TFiscDeviceWinUSB::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // The time-out is stored only after Connect returns, so a failed connection leaves the
    // previous value in place.
    API.Connect(APorta);
    API.TimeOut = ATimeOutMilissegundos;
}

void TFiscDeviceWinUSB::Desconectar(bool IgnorarErros) {
    TFiscDeviceClass::Desconectar(IgnorarErros);
    // With errors not ignored, a failure closing the handle reaches the caller; Close has already
    // marked the handle closed before raising.
    if (!IgnorarErros) return API.Close();
    try {
        API.Close();
    } catch (const std::exception&) {
        // the handle is released either way
    }
}

void TFiscDeviceWinUSB::EnviaString(const std::string& AString) {
    FDevice.GravaLog("  TFiscDeviceWinUSB.EnviaString");
    EnviarEmPartes(AString, [this](std::string_view parte) { API.SendData(std::string(parte)); });
}

std::string TFiscDeviceWinUSB::LeString(int ATimeOutMilissegundos, int NumBytes, const std::string& Terminador) {
    // A byte count takes precedence over a terminator; with neither, whatever arrives within the
    // time-out is returned.
    if (NumBytes > 0) return API.ReceiveNumBytes(NumBytes, ATimeOutMilissegundos);
    if (!Terminador.empty()) return API.ReceiveTerminated(Terminador, ATimeOutMilissegundos);
    return API.ReceivePacket(ATimeOutMilissegundos);
}
