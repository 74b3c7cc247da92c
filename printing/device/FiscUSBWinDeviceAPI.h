#pragma once
// USB printers on Linux: found through sysfs (a printing-class device with
// its /dev/usb/lp node, a USB serial adapter with its tty, or any device the
// table knows) and driven through their device node.
#include <string>

#include "printing/device/FiscLog.h"
#include "printing/device/FiscDeviceTipos.h"
#include "printing/device/FiscLeitorFd.h"
#include "printing/device/FiscUSBWinDeviceList.h"

class TFiscUSBWinDeviceAPI {
public:
    explicit TFiscUSBWinDeviceAPI(const std::string& databaseFile = "");
    ~TFiscUSBWinDeviceAPI();
    TFiscUSBWinDeviceAPI(const TFiscUSBWinDeviceAPI&) = delete;
    TFiscUSBWinDeviceAPI& operator=(const TFiscUSBWinDeviceAPI&) = delete;

    TFiscUSBWinDeviceList DeviceList;
    // The sysfs tree searched ("/sys"; tests point it at a tree of their own).
    std::string RaizSysfs = "/sys";
    TFiscUSBHardwareType HardwareType = TFiscUSBHardwareType::htUnknown;
    int TimeOut = 1000;
    std::string LogFile;
    TFiscGravarLog OnLog;

    bool Active() const { return FHandle >= 0; }
    const std::string& InterfaceName() const { return FInterfaceName; }
    int DeviceIndex() const { return FDeviceIndex; }
    void SetDeviceIndex(int indice);

    // Fills the list (the API's own when none is given): printing-class
    // devices, serial adapters, then known devices. Returns how many.
    int FindUSBPrinters(TFiscUSBWinDeviceList* ADeviceList = nullptr);
    // Adds the devices the table knows (of HardwareType, unless htUnknown)
    // that are not in the list yet. Returns how many.
    int FindUSBKnownDevices(TFiscUSBWinDeviceList& ADeviceList);
    // The index of the device behind a port text, -1 for none.
    int AcharDispositivoDaPorta(const std::string& APorta);

    void Connect(const std::string& AInterfaceName);
    void Close();
    void Purge();
    int SendData(const std::string& AData, int ATimeout = 0);
    std::string ReceivePacket(int ATimeOut);
    std::string ReceiveNumBytes(int BytesToRead, int ATimeout);
    std::string ReceiveTerminated(const std::string& ATerminator, int ATimeOut);

    void DoLog(const std::string& AMessage, bool Translate = false, bool AddTimeStamp = true);

private:
    void Abrir(const std::string& caminho, const std::string& nome);
    int FHandle = -1;
    std::string FInterfaceName;
    int FDeviceIndex = -1;
    TFiscLeitorFd FLeitor;
    TFiscArquivoLog FLog;
};
