/*
 * Builds a fake sysfs tree of USB devices inside a fresh temporary folder, for tests of device
 * discovery. The constructor creates "<root>/bus/usb/devices", and the destructor removes the
 * whole tree. Dispositivo adds one device folder "1-<n>" holding its id and string files, plus an
 * interface folder "1-<n>:1.0" whose usbmisc or tty subfolder names the device node. Vinte adds
 * twenty devices in one call.
 */
#include "tests/support/SysfsFalso.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The text is written with a trailing newline, as sysfs attribute files end. The stream is a
// temporary, closed at the end of the statement, and a file that fails to open is not reported.
void Grava(const fs::path& arquivo, const std::string& texto) {
    std::ofstream(arquivo) << texto << "\n";
}

} // namespace

TSysfsFalso::TSysfsFalso() {
    std::string modelo = (fs::temp_directory_path() / "sysfs.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so afterwards modelo holds the created
    // folder's name. On failure it throws before raiz_ is set.
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("sysfs falso: mkdtemp");
    raiz_ = modelo;
    fs::create_directories(fs::path(raiz_) / "bus/usb/devices");
}

TSysfsFalso::~TSysfsFalso() {
    std::error_code e;
    // The error_code overload keeps the destructor from throwing, even when the folder is already
    // gone.
    fs::remove_all(raiz_, e);
}

void TSysfsFalso::Dispositivo(int n, const std::string& vid, const std::string& pid, const std::string& fabricante,
                              const std::string& produto, const std::string& no) {
    fs::path base = fs::path(raiz_) / "bus/usb/devices";
    std::string nome = "1-" + std::to_string(n);
    fs::create_directories(base / nome);
    Grava(base / nome / "idVendor", vid);
    Grava(base / nome / "idProduct", pid);
    // An empty string leaves the file out, as for a device that reports no strings.
    if (!fabricante.empty()) Grava(base / nome / "manufacturer", fabricante);
    if (!produto.empty()) Grava(base / nome / "product", produto);
    fs::path interface = base / (nome + ":1.0");
    fs::create_directories(interface);
    // Only a name starting with "lp" or "tty" gets a node folder; any other value, "" included,
    // leaves the interface without a driver.
    if (no.starts_with("lp")) fs::create_directories(interface / "usbmisc" / no);
    else if (no.starts_with("tty")) fs::create_directories(interface / "tty" / no);
}

void TSysfsFalso::Vinte() {
    Dispositivo(1, "04b8", "0e03", "EPSON", "TM-T20", "lp0");
    Dispositivo(2, "0483", "5742", "STMicroelectronics", "POS80 Printer", "lp1");
    Dispositivo(3, "1234", "abcd", "", "", "lp2");
    Dispositivo(4, "067b", "2303", "Prolific Technology Inc.", "USB-Serial Controller", "ttyUSB0");
    Dispositivo(5, "23b8", "0005", "Daruma", "DR800", "ttyACM0");
    Dispositivo(6, "0a5f", "00d3", "Zebra", "GC420t");
    Dispositivo(7, "324f", "00d2", "SUNMI", "NT312");
    Dispositivo(8, "0b1b", "0006", "Bematech", "MP-5100 TH");
    Dispositivo(9, "dead", "beef", "Acme", "Keyboard");
    Dispositivo(10, "046d", "c52b", "Logitech", "Unifying Receiver");
    Dispositivo(11, "0dd4", "018e", "CUSTOM", "Q3X");
    // Devices 12 to 20 share vendor and strings, and their product id is "00" followed by 10+n, so
    // device 12 gets "0022" and device 20 gets "0030".
    for (int n = 12; n <= 20; ++n) Dispositivo(n, "8087", "00" + std::to_string(10 + n), "Intel", "Hub");
}
