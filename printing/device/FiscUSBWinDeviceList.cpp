/*
 * Owns the found devices through unique_ptr, so the references New hands out stay valid while the
 * list grows, each device built on the list's Database. Entries are looked up by their sysfs GUID
 * or by the start of their display name.
 */
#include "printing/device/FiscUSBWinDeviceList.h"

#include "fiscal/base/FiscStrUtil.h"

TFiscUSBWinDevice& TFiscUSBWinDeviceList::New(const std::string& AVendorID, const std::string& AProductID) {
    FItems.push_back(std::make_unique<TFiscUSBWinDevice>(Database, AVendorID, AProductID));
    return *FItems.back();
}

int TFiscUSBWinDeviceList::FindDeviceByGUID(const std::string& AGUID) const {
    // Trimmed and lower-cased, the form in which GUID is stored.
    std::string guid = fiscstr::Lower(fiscstr::Trim(AGUID));
    if (guid.empty()) return -1;
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->GUID == guid) return i;
    return -1;
}

int TFiscUSBWinDeviceList::FindDeviceByDescription(const std::string& ADeviceName) const {
    if (FItems.empty()) return -1;
    // An empty name picks the first device.
    if (ADeviceName.empty()) return 0;
    // Both sides have their serial port replaced by VCOM and are upper-cased, so "Printer (COM3)"
    // matches a device now listed on COM5.
    std::string procurado = fiscstr::Upper(TrocarPortaSerial(ADeviceName));
    for (int i = 0; i < Count(); ++i)
        if (fiscstr::Upper(TrocarPortaSerial(FItems[size_t(i)]->DeviceName())).starts_with(procurado)) return i;
    return -1;
}
