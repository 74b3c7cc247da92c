#pragma once
// A sysfs tree of USB devices in a temporary folder, for the USB discovery.
#include <filesystem>
#include <string>

class TSysfsFalso {
public:
    TSysfsFalso();
    ~TSysfsFalso();
    const std::string& Raiz() const { return raiz_; }
    // One device "1-<n>" with its ids and strings; `no` is "" (no driver),
    // "lp0" (printing class, /dev/usb/lp0) or "ttyACM0" (a serial adapter).
    void Dispositivo(int n, const std::string& vid, const std::string& pid, const std::string& fabricante,
                     const std::string& produto, const std::string& no = "");
    // The twenty devices the discovery tests and the benchmark share.
    void Vinte();

private:
    std::string raiz_;
};
