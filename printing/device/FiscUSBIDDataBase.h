#pragma once
// The table of known USB equipment (vendor and product identifiers, the
// model, its kind and its command set), built into the program and replaced
// as a whole by "FiscUSBID.ini" in the program folder when that file exists.
#include <string>

#include "platform/MemIniFile.h"

class TFiscUSBIDDataBase {
public:
    // An empty name means the program folder's "FiscUSBID.ini".
    explicit TFiscUSBIDDataBase(const std::string& fileName = "");

    const std::string& FileName() const { return FFileName; }
    // The same name does nothing; a missing file raises "Arquivo: %s não encontrado".
    void SetFileName(const std::string& nome);
    std::string ResourceName = "FiscUSBID";

    void Load();
    void Clear();
    bool Loaded() const { return FLoaded; }

    // Ids are hexadecimal text ("%S inválido [%s]" otherwise). True when the
    // table knows the vendor or the model. Kind and protocol read 0 when absent.
    bool FindDeviceByID(const std::string& AVendorID, const std::string& AProductID, std::string& AVendorName,
                        std::string& AProductModel, int& AFiscProtocol, int& ADeviceKind);

private:
    std::string FFileName;
    TMemIniFile FIni;
    bool FLoaded = false;
};

// Whether the text holds hexadecimal digits only (an empty text does).
bool EhHexadecimal(const std::string& s);
// Raises "<nome> inválido [<valor>]" unless the value is hexadecimal.
void ValidarIdUSB(const char* nome, const std::string& valor);
