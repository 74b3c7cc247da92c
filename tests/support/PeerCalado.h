#pragma once
// A TCP peer on a loopback address that takes connections into its queue and
// never answers them, as a server terminal that hangs, or a firewall that
// swallows the packets. Closed with the object.
#include <string>
#include <vector>

class PeerCalado {
public:
    // On a free port, or on `porta` (one a server just left, say).
    explicit PeerCalado(const std::string& endereco, int porta = 0);
    ~PeerCalado();
    PeerCalado(const PeerCalado&) = delete;
    PeerCalado& operator=(const PeerCalado&) = delete;

    int Porta() const { return porta_; }

    // Fills its queue with connections of its own: from then on the system
    // drops what tries to connect there (no answer at all, not even to the
    // first packet), as on a network that drops everything.
    void EnchaFila();

private:
    std::string endereco_;
    int porta_;
    int fd_ = -1;
    std::vector<int> naFila_;
};
