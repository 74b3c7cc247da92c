#pragma once
// What happens to the names of a folder while a test works (inotify): read
// once the watched work is done.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TVigiaPasta {
public:
    // `eventos`: the inotify events watched (IN_CREATE, IN_MOVED_TO...).
    TVigiaPasta(const std::filesystem::path& pasta, std::uint32_t eventos);
    TVigiaPasta(const TVigiaPasta&) = delete;
    TVigiaPasta& operator=(const TVigiaPasta&) = delete;
    ~TVigiaPasta();

    struct TEvento {
        std::uint32_t Mascara;
        std::string Nome;
    };
    // The events since the last call, in order.
    std::vector<TEvento> Eventos() const;
    // The names of those events.
    std::vector<std::string> Nomes() const;

private:
    int fd_;
};
