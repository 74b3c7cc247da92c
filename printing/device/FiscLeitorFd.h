#pragma once
// Reading from a file descriptor (serial line, socket, USB printer node) by
// the device layer's rules, keeping what arrived beyond a read for the next.
#include <string>

class TFiscLeitorFd {
public:
    // NumBytes > 0: up to that many bytes, fewer when the time-out passes.
    // Otherwise, with a terminator: the bytes before it (it is consumed), or
    // nothing when it does not come in time (what arrived stays for the next read).
    // Otherwise: whatever arrives within the time-out.
    std::string Le(int fd, int timeOutMs, int NumBytes, const std::string& Terminador);
    // Drops what is waiting, here and in the descriptor.
    void Descartar(int fd);
    void Esvaziar() { buffer_.clear(); }
    size_t Pendentes() const { return buffer_.size(); }

private:
    // Waits up to `ms` for data and appends it; false when nothing more will come.
    bool Receber(int fd, int ms);
    std::string buffer_;
};
