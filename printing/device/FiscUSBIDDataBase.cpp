/*
 * Looks up USB vendor and product ids in an INI table loaded on first use: from the named file
 * when it is a regular file, otherwise from the built-in resource. Vendor names sit in a "Vendors"
 * section; each product entry, in a section named by its vendor id, holds "model;kind;protocol",
 * split here into three fields whose numbers are parsed strictly.
 */
#include "printing/device/FiscUSBIDDataBase.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "fiscal/services/FiscRecursos.h"
#include "platform/os/ProgramFolder.h"

namespace {

int Inteiro(const std::string& s) {
    // Only spaces are trimmed; any other character makes the whole text read as 0, e.g. " 2 "
    // gives 2 while "2x" gives 0.
    size_t i = s.find_first_not_of(' ');
    size_t f = s.find_last_not_of(' ');
    if (i == std::string::npos) return 0;
    int n = 0;
    auto [fim, erro] = std::from_chars(s.data() + i, s.data() + f + 1, n);
    // Accepted only when the parse consumed the whole trimmed text without error.
    return erro == std::errc() && fim == s.data() + f + 1 ? n : 0;
}

} // namespace

bool EhHexadecimal(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

void ValidarIdUSB(const char* nome, const std::string& valor) {
    if (!EhHexadecimal(valor)) throw Exception(std::string(nome) + " inválido [" + valor + "]");
}

TFiscUSBIDDataBase::TFiscUSBIDDataBase(const std::string& fileName)
    : FFileName(fileName.empty() ? ProgramFolder() + "FiscUSBID.ini" : fileName) {}

void TFiscUSBIDDataBase::SetFileName(const std::string& nome) {
    if (nome == FFileName) return;
    // An empty name is accepted and makes Load use the built-in resource.
    if (!nome.empty() && !std::filesystem::exists(nome)) throw Exception("Arquivo: " + nome + " não encontrado");
    FFileName = nome;
    Load();
}

void TFiscUSBIDDataBase::Clear() {
    FIni.Clear();
    FLoaded = false;
}

void TFiscUSBIDDataBase::Load() {
    Clear();
    std::error_code erro;
    if (!FFileName.empty() && std::filesystem::is_regular_file(FFileName, erro)) {
        std::ifstream f(FFileName, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        // A read failure leaves the table empty and FLoaded false, so the next lookup tries to
        // load again.
        if (!f) return;
        FIni.SetText(s.str());
    } else {
        // Without the file, the built-in table under ResourceName is used as a whole.
        FIni.SetText(LerRecurso(ResourceName));
    }
    FLoaded = true;
}

bool TFiscUSBIDDataBase::FindDeviceByID(const std::string& AVendorID, const std::string& AProductID,
                                        std::string& AVendorName, std::string& AProductModel, int& AFiscProtocol,
                                        int& ADeviceKind) {
    // Ids are validated before anything is loaded, so a bad id raises even when the table was
    // never read.
    ValidarIdUSB("VendorID", AVendorID);
    ValidarIdUSB("ProductID", AProductID);
    if (!FLoaded) Load();
    AVendorName.clear();
    AProductModel.clear();
    AFiscProtocol = ADeviceKind = 0;
    AVendorName = FIni.ReadString("Vendors", AVendorID, "");
    std::string linha = FIni.ReadString(AVendorID, AProductID, "");
    std::string campos[3];
    // Splits on ';' into at most three fields; missing fields stay empty and anything after a
    // third ';' is ignored, e.g. "Model X;1" gives model "Model X", kind 1, protocol 0.
    for (size_t i = 0, p = 0; i < 3 && p <= linha.size(); ++i) {
        size_t q = linha.find(';', p);
        campos[i] = linha.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (q == std::string::npos) break;
        p = q + 1;
    }
    AProductModel = campos[0];
    ADeviceKind = Inteiro(campos[1]);
    AFiscProtocol = Inteiro(campos[2]);
    // A vendor found without a product, or a product under an unnamed vendor, still counts as
    // found.
    return !AVendorName.empty() || !AProductModel.empty();
}
