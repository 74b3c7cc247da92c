#pragma once
// The USB devices found, with the table that names them.
#include <memory>
#include <string>
#include <vector>

#include "printing/device/FiscUSBIDDataBase.h"
#include "printing/device/FiscUSBWinDevice.h"

class TFiscUSBWinDeviceList {
public:
    explicit TFiscUSBWinDeviceList(const std::string& databaseFile = "") : Database(databaseFile) {}

    TFiscUSBIDDataBase Database;

    // Creates and appends a device; an id that is not hexadecimal raises and adds nothing.
    TFiscUSBWinDevice& New(const std::string& AVendorID, const std::string& AProductID);
    int Count() const { return int(FItems.size()); }
    TFiscUSBWinDevice& operator[](int i) const { return *FItems[size_t(i)]; }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }

    // Index of the first device with that GUID (lower-cased); -1 for none or a blank text.
    int FindDeviceByGUID(const std::string& AGUID) const;
    // Index of the first device whose name begins with the given one (in
    // capitals, serial ports set aside); 0 for an empty name, -1 for none.
    int FindDeviceByDescription(const std::string& ADeviceName) const;

private:
    std::vector<std::unique_ptr<TFiscUSBWinDevice>> FItems;
};
