/*
 * Base driver behaviour: Conectar and Desconectar only log through the owning device, and Conectar
 * remembers the port. The byte and clearing helpers are built on the virtual LeString and
 * EnviaString. EnviarEmPartes paces writes with the owner's SendBytesCount and SendBytesInterval.
 * Subclasses call the base Conectar first, so every connection is logged.
 */
#include "printing/device/FiscDeviceClass.h"

#include <chrono>
#include <thread>

#include "printing/device/FiscDevice.h"

TFiscDeviceClass::TFiscDeviceClass(TFiscDevice& owner) : FDevice(owner) {}

void TFiscDeviceClass::Conectar(const std::string& APorta, int ATimeOutMilissegundos) {
    FDevice.GravaLog(std::string("   ") + NomeClasse() + ".Conectar(" + APorta + ", " +
                     std::to_string(ATimeOutMilissegundos) + ")");
    FPorta = APorta;
}

void TFiscDeviceClass::Desconectar(bool IgnorarErros) {
    FDevice.GravaLog(std::string("   ") + NomeClasse() + ".Desconectar(" + (IgnorarErros ? "True" : "False") + ")");
}

void TFiscDeviceClass::EnviaByte(std::uint8_t AByte) { EnviaString(std::string(1, char(AByte))); }

std::uint8_t TFiscDeviceClass::LeByte(int ATimeOutMilissegundos) {
    std::string s = LeString(ATimeOutMilissegundos, 1, "");
    // An empty read (time-out or nothing there) gives 0, so a zero byte and no byte look the same.
    return s.empty() ? 0 : std::uint8_t(s[0]);
}

void TFiscDeviceClass::Limpar() {
    // Reads in 100 ms rounds until one comes back empty; with the base LeString that happens at
    // once.
    while (!LeString(100, 0, "").empty()) {
    }
}

void TFiscDeviceClass::EnviarEmPartes(std::string_view dados,
                                      const std::function<void(std::string_view)>& escreve) {
    // A count of 0 or less sends everything in one piece; e.g. 10 bytes with a count of 4 go out
    // as 4, 4 and 2. Empty data sends nothing.
    size_t passo = FDevice.SendBytesCount > 0 ? size_t(FDevice.SendBytesCount) : dados.size();
    for (size_t i = 0; i < dados.size(); i += passo) {
        std::string_view parte = dados.substr(i, passo);
        FDevice.GravaLog("  BytesToSend:" + std::to_string(parte.size()));
        escreve(parte);
        if (FDevice.SendBytesInterval > 0) {
            FDevice.GravaLog("  Sleep(" + std::to_string(FDevice.SendBytesInterval) + ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(FDevice.SendBytesInterval));
        }
    }
}
