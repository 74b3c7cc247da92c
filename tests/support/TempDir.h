#pragma once
// A fresh folder under the build tree (never mounted noexec), removed at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

class OsTempDir {
public:
    OsTempDir() {
        std::string tmpl = std::string(PDV_BINARY_DIR) + "/os-test-XXXXXX";
        path_ = ::mkdtemp(tmpl.data());
    }
    ~OsTempDir() { std::filesystem::remove_all(path_); }
    OsTempDir(const OsTempDir&) = delete;
    OsTempDir& operator=(const OsTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
