#pragma once
// One USB device found on the machine, named from the table of known equipment.
#include <string>

#include "printing/device/FiscDeviceTipos.h"

class TFiscUSBIDDataBase;

class TFiscUSBWinDevice {
public:
    TFiscUSBWinDevice(TFiscUSBIDDataBase& database, const std::string& AVendorID, const std::string& AProductID);

    const std::string& VendorID() const { return FVendorID; }
    const std::string& ProductID() const { return FProductID; }
    // Stored lower-cased; a text that is not hexadecimal raises "VendorID inválido [%s]".
    void SetVendorID(const std::string& id);
    void SetProductID(const std::string& id);

    std::string ClassGUID;        // the search that found it, lower case
    std::string GUID;             // the device's own identity (its sysfs name), lower case
    std::string DeviceInterface;  // the device node to open
    std::string USBPort;          // where it is plugged in (bus and port path)
    std::string FrendlyName;
    std::string HardwareID;

    // From the table, looked up once.
    const std::string& VendorName() const;
    const std::string& ProductModel() const;
    TFiscUSBHardwareType DeviceKind() const;
    int FiscProtocol() const;

    std::string DeviceFiscName() const;
    std::string DeviceName() const;

private:
    void Consultar() const;
    TFiscUSBIDDataBase& FDatabase;
    std::string FVendorID, FProductID;
    mutable bool FConsultado = false;
    mutable std::string FVendorName, FProductModel;
    mutable int FKind = 0, FProtocol = 0;
};

// The serial port a device name holds in parentheses ("(/dev/ttyACM0)" or
// "(COM4)"), without them; empty when there is none.
std::string PortaSerialDoNome(const std::string& nome);
// The name with every occurrence of its serial port turned into "VCOM", so
// names compare equal whatever port number the system gave.
std::string TrocarPortaSerial(const std::string& nome);
