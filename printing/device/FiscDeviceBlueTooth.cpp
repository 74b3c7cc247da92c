/*
 * Opening a Bluetooth port logs the call through the base class, then always raises an error
 * naming the port.
 */
#include "printing/device/FiscDeviceBlueTooth.h"

#include "platform/Exception.h"

void TFiscDeviceBlueTooth::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    TFiscDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    throw Exception("Impressora Bluetooth não é suportada neste sistema (porta " + APorta + ")");
}
