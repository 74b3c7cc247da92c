/*
 * A found USB device keeps its ids lower-cased and fetches vendor name, model, kind and protocol
 * from the shared table on first use, caching them in mutable fields so the const getters can fill
 * them; setting either id clears that cache. DeviceFiscName and DeviceName build display names
 * from those results and the system's friendly name, and the serial-port helpers let names be
 * compared whatever port number they carry.
 */
#include "printing/device/FiscUSBWinDevice.h"

#include <algorithm>
#include <cctype>

#include "fiscal/base/FiscStrUtil.h"
#include "printing/device/FiscUSBIDDataBase.h"

TFiscUSBWinDevice::TFiscUSBWinDevice(TFiscUSBIDDataBase& database, const std::string& AVendorID,
                                     const std::string& AProductID)
    : FDatabase(database) {
    SetVendorID(AVendorID);
    SetProductID(AProductID);
}

void TFiscUSBWinDevice::SetVendorID(const std::string& id) {
    ValidarIdUSB("VendorID", id);
    FVendorID = fiscstr::Lower(id);
    FConsultado = false;
}

void TFiscUSBWinDevice::SetProductID(const std::string& id) {
    ValidarIdUSB("ProductID", id);
    FProductID = fiscstr::Lower(id);
    FConsultado = false;
}

void TFiscUSBWinDevice::Consultar() const {
    if (FConsultado) return;
    FDatabase.FindDeviceByID(FVendorID, FProductID, FVendorName, FProductModel, FProtocol, FKind);
    FConsultado = true;
}

const std::string& TFiscUSBWinDevice::VendorName() const { return Consultar(), FVendorName; }
const std::string& TFiscUSBWinDevice::ProductModel() const { return Consultar(), FProductModel; }
TFiscUSBHardwareType TFiscUSBWinDevice::DeviceKind() const {
    Consultar();
    // Kinds outside 0..3, the range of TFiscUSBHardwareType, map to htUnknown instead of producing
    // an undefined enum value.
    return FKind >= 0 && FKind <= 3 ? TFiscUSBHardwareType(FKind) : TFiscUSBHardwareType::htUnknown;
}
int TFiscUSBWinDevice::FiscProtocol() const { return Consultar(), FProtocol; }

std::string TFiscUSBWinDevice::DeviceFiscName() const {
    auto junta = [](const std::string& a, const std::string& b) {
        return a.empty() ? b : b.empty() ? a : a + ", " + b;
    };
    // With nothing from the table the ids stand in, e.g. "abcd, 1234".
    if (VendorName().empty() && ProductModel().empty()) return junta(FVendorID, FProductID);
    // A model text already holding a comma is taken as the complete name, without the vendor.
    if (ProductModel().find(',') != std::string::npos) return ProductModel();
    return junta(VendorName(), ProductModel());
}

std::string TFiscUSBWinDevice::DeviceName() const {
    std::string nome = DeviceFiscName();
    if (FrendlyName.empty()) return nome;
    // Detects a name made only of two ids, as in "abcd, 1234"; then the friendly name is
    // preferred.
    bool soIds = nome.size() > 5 && nome[4] == ',' && EhHexadecimal(nome.substr(0, 4)) &&
                 EhHexadecimal(fiscstr::Trim(nome.substr(5)));
    // The text before the first comma, or the whole name when there is none.
    std::string marca = nome.substr(0, nome.find(','));
    // Otherwise the friendly name is used only when it begins with that vendor text.
    return soIds || FrendlyName.starts_with(marca) ? FrendlyName : nome;
}

std::string PortaSerialDoNome(const std::string& nome) {
    size_t p = nome.find("(/dev/tty");
    if (p == std::string::npos) p = nome.find("(COM");
    if (p == std::string::npos) return {};
    size_t f = nome.find(')', p);
    // An opening parenthesis without a closing one yields no port.
    return f == std::string::npos ? std::string() : nome.substr(p + 1, f - p - 1);
}

std::string TrocarPortaSerial(const std::string& nome) {
    std::string porta = PortaSerialDoNome(nome);
    // E.g. "Printer (COM4)" becomes "Printer (VCOM)"; a name without a port is returned unchanged.
    return porta.empty() ? nome : fiscstr::ReplaceAll(nome, porta, "VCOM");
}
