/*
 * Watches one folder with inotify and reports what happened to its names. The constructor opens a
 * non-blocking instance with a single watch, and Eventos drains every event pending, then returns
 * without waiting. Nomes keeps only the names of those events.
 */
#include "tests/support/VigiaPasta.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

TVigiaPasta::TVigiaPasta(const std::filesystem::path& pasta, std::uint32_t eventos)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // If the watch fails, the descriptor is closed before throwing, since the destructor does not
    // run for a constructor that throws.
    if (fd_ < 0 || inotify_add_watch(fd_, pasta.c_str(), eventos) < 0) {
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("inotify: " + pasta.string());
    }
}

TVigiaPasta::~TVigiaPasta() { close(fd_); }

std::vector<TVigiaPasta::TEvento> TVigiaPasta::Eventos() const {
    std::vector<TEvento> eventos;
    // Aligned for inotify_event, so that casting positions of the buffer to event headers is
    // valid.
    alignas(inotify_event) char lidos[8192];
    // Because the descriptor is non-blocking, read returns -1 once the queue is empty, which ends
    // the loop.
    for (ssize_t n; (n = read(fd_, lidos, sizeof lidos)) > 0;)
        for (ssize_t i = 0; i < n;) {
            const auto* evento = reinterpret_cast<const inotify_event*>(lidos + i);
            // Events without a name, which are about the watched folder itself, are skipped.
            if (evento->len > 0) eventos.push_back({evento->mask, evento->name});
            // Each record is the fixed header followed by len bytes of padded name, so this steps
            // to the next record.
            i += static_cast<ssize_t>(sizeof(inotify_event) + evento->len);
        }
    return eventos;
}

std::vector<std::string> TVigiaPasta::Nomes() const {
    std::vector<std::string> nomes;
    for (const TEvento& e : Eventos()) nomes.push_back(e.Nome);
    return nomes;
}
