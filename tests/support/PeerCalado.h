#pragma once
// A TCP peer on a loopback address that takes connections into its queue and
// never answers them, as a server terminal that hangs, or a firewall that
// swallows the packets. Closed with the object.
#include <string>

class PeerCalado {
public:
    explicit PeerCalado(const std::string& endereco);
    ~PeerCalado();
    PeerCalado(const PeerCalado&) = delete;
    PeerCalado& operator=(const PeerCalado&) = delete;

    int Porta() const { return porta_; }

private:
    int porta_;
    int fd_ = -1;
};
