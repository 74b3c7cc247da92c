#pragma once
// A TCP peer on a loopback address that takes connections into its queue and
// never answers them, as a server terminal that hangs, or a firewall that
// swallows the packets. Closed with the object.
#include <string>

class PeerCalado {
public:
    // On a free port, or on `porta` (one a server just left, say).
    explicit PeerCalado(const std::string& endereco, int porta = 0);
    ~PeerCalado();
    PeerCalado(const PeerCalado&) = delete;
    PeerCalado& operator=(const PeerCalado&) = delete;

    int Porta() const { return porta_; }

private:
    int porta_;
    int fd_ = -1;
};
