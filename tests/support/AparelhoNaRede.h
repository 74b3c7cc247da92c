#pragma once
// A phone on the bar's Wi-Fi, for the tests that need its link to go quiet:
// a network namespace of its own, joined to this machine by a pair of
// virtual Ethernet links, with a /30 of the range kept for network tests
// (198.18.0.0/15) made for it: 198.18.x.1 on this machine's side, .2 on
// the phone's. Its link going down drops everything both ways, with no FIN
// or RST on either side, as a waiter walking out of range; back up, what
// each side retransmits passes again. Everything goes with the object. Needs
// root (Possivel tells).
#include <functional>
#include <string>

class AparelhoNaRede {
public:
    // Whether phones can be made here (root, and network namespaces).
    static bool Possivel();

    // The phone `n` (0 to 7) of this test process.
    explicit AparelhoNaRede(int n);
    ~AparelhoNaRede();
    AparelhoNaRede(const AparelhoNaRede&) = delete;
    AparelhoNaRede& operator=(const AparelhoNaRede&) = delete;

    // A TCP connection from the phone to this machine's `porta`: its
    // descriptor, or -1 when it could not connect.
    int Conecta(int porta) const;
    // The phone's address, as the server sees it.
    const std::string& Endereco() const { return endereco_; }
    // This machine's address on the phone's link.
    const std::string& Servidor() const { return servidor_; }
    // Runs `f` on a thread inside the phone's namespace: the sockets it
    // makes (a database connection's, say) are the phone's.
    void NoAparelho(const std::function<void()>& f) const;
    // The phone's link goes down: nothing passes either way.
    void Cai();
    // It comes back.
    void Volta();
    // Its link stays up but everything either way is lost on the way (each
    // side still sends, and retransmits what goes unacknowledged), as a
    // Wi-Fi whose access point hangs.
    void Cala();
    // What each side sends arrives again.
    void Fala();

private:
    std::string namespace_, nosso_, dele_;  // the namespace and the two ends of the link
    std::string servidor_, endereco_;       // this machine's address and the phone's
};
