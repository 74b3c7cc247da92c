#pragma once
// A fresh folder of a test under the build tree (never mounted noexec),
// removed with the object, however the test ends.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string modelo = std::string(PDV_BINARY_DIR) + "/teste-XXXXXX";
        if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou: " + modelo);
        path_ = modelo;
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
