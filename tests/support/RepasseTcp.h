#pragma once
// A TCP relay on 127.0.0.1 in front of a server on 127.0.0.1, as the network
// between a terminal and the database server: what each side sends reaches
// the other as it came. Armed with a condition, it cuts the connection whose
// answer from the server arrives while the condition holds: the answer is
// dropped and both sides are closed, as a network that fails after the
// server has done the work (a commit made whose answer never reaches the
// terminal). Connections made after the cut pass again. Or it goes silent
// (CalaQuando). Stopped with the object.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class RepasseTcp {
public:
    // `origem`: the address (of 127.0.0.0/8) the server sees the relay's
    // connections come from.
    explicit RepasseTcp(int portaDestino, std::string origem = "127.0.0.1");
    ~RepasseTcp();
    RepasseTcp(const RepasseTcp&) = delete;
    RepasseTcp& operator=(const RepasseTcp&) = delete;

    int Porta() const { return porta_; }

    // The first answer that arrives while `condicao` holds (asked on the
    // relay's thread before each answer is passed on) is dropped with its
    // connection; then the relay passes everything again. An empty
    // condition disarms it.
    void CortaQuando(std::function<bool()> condicao);
    // While set, a new connection is closed as soon as it is made, as by a
    // server that is gone.
    void RecusaNovas(bool recusa) { recusa_ = recusa; }
    // The next `n` new connections are closed so; the later ones pass.
    void RecusaProximas(int n) { recusaProximas_ = n; }
    // Whether the condition given last has cut its connection.
    bool Cortou() const { return cortou_; }

    // A link that goes silent: the first answer that arrives while
    // `condicao` holds is dropped, `aoCalar` runs (on the relay's thread,
    // before anything else passes: it may take the network down), and the
    // connections made so far hear nothing more either way, nor are they
    // closed (no FIN, no RST: the server keeps its side open, and a terminal
    // that ends meanwhile is not heard of either). Connections made after
    // pass again.
    void CalaQuando(std::function<bool()> condicao, std::function<void()> aoCalar = {});
    // The connections made so far go silent so now; returns once they have.
    void CalaAgora();

private:
    enum class TAcao { Passa, Corta, Cala };
    void Repassa();
    TAcao AcaoNaResposta();

    int destino_;
    std::string origem_;
    int porta_ = 0;
    int escuta_ = -1;
    int aviso_[2] = {-1, -1};  // wakes the thread up to stop
    std::mutex trava_;
    std::function<bool()> condicao_;
    std::function<void()> aoCalar_;
    bool calaNaCondicao_ = false;
    std::atomic<bool> cortou_{false};
    std::atomic<int> caladas_{0};  // times the connections went silent
    std::atomic<bool> recusa_{false};
    std::atomic<int> recusaProximas_{0};
    std::thread fio_;
};
