/*
 * Reads from a descriptor into a buffer that outlives each call, so bytes beyond what one read
 * asked for wait there for the next. Le picks a mode and loops on Receber, which waits with poll
 * and appends one read of up to 1024 bytes. The deadline is fixed once at the start, so all the
 * waits of one call together stay within the time-out.
 */
#include "printing/device/FiscLeitorFd.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

using Relogio = std::chrono::steady_clock;

// Milliseconds left until the deadline, clamped to 0 so poll gets an immediate check and never a
// negative value, which would wait forever.
int Restante(Relogio::time_point fim) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
    return ms > 0 ? int(ms) : 0;
}

} // namespace

bool TFiscLeitorFd::Receber(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    // Retried on EINTR so a signal does not end the wait as if the time-out had passed.
    do r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    char buf[1024];
    ssize_t n;
    do n = ::read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;  // closed by the other side, or an error: nothing more comes
    buffer_.append(buf, size_t(n));
    return true;
}

std::string TFiscLeitorFd::Le(int fd, int timeOutMs, int NumBytes, const std::string& Terminador) {
    auto fim = Relogio::now() + std::chrono::milliseconds(timeOutMs);
    if (NumBytes > 0) {
        // Stops once enough is buffered or a wait brings nothing; e.g. NumBytes 10 with 14 bytes
        // buffered returns 10 and keeps 4 for the next read.
        while (buffer_.size() < size_t(NumBytes) && Receber(fd, Restante(fim))) {
        }
        std::string r = buffer_.substr(0, size_t(NumBytes));
        buffer_.erase(0, r.size());
        return r;
    }
    if (!Terminador.empty()) {
        size_t p;
        while ((p = buffer_.find(Terminador)) == std::string::npos && Receber(fd, Restante(fim))) {
        }
        // The terminator did not come in time: the partial data stays buffered.
        if (p == std::string::npos) return {};
        std::string r = buffer_.substr(0, p);
        buffer_.erase(0, p + Terminador.size());
        return r;
    }
    // Only this first wait uses the time-out; once data is present, zero-time polls drain what is
    // already waiting without blocking further.
    if (buffer_.empty()) Receber(fd, timeOutMs);
    while (Receber(fd, 0)) {
    }
    return std::exchange(buffer_, {});
}

void TFiscLeitorFd::Descartar(int fd) {
    // Cleared twice: first the old buffer, then whatever Receber appended while draining the
    // descriptor.
    buffer_.clear();
    while (Receber(fd, 0)) {
    }
    buffer_.clear();
}
