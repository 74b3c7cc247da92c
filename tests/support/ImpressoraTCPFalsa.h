#pragma once
// A receipt printer on 127.0.0.1 for tests: accepts connections on a free
// port, records every byte it receives and answers the requests it was
// given an answer for (status and identification queries).
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class TImpressoraTCPFalsa {
public:
    TImpressoraTCPFalsa();
    ~TImpressoraTCPFalsa();
    int Porta() const { return porta_; }
    std::string PortaTexto() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }
    // Everything received so far, on every connection, status requests included.
    std::string Recebido() const;
    // Waits up to `ms` until at least `n` bytes arrived.
    bool Aguardar(size_t n, int ms = 3000) const;
    // Waits up to `ms` until a connection was made and every one made was
    // closed by the program, all it sent read: whether that came.
    bool AguardarDesconexao(int ms = 10000) const;
    // The answer sent each time the request's bytes arrive.
    void DefinirResposta(const std::string& pedido, const std::string& resposta);
    // The answer to the ESC/POS real-time status request DLE EOT n.
    void DefinirStatus(unsigned char n, unsigned char resposta);

private:
    void Atender();
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> aceitas_{0};  // connections accepted
    std::atomic<int> abertas_{0};  // of them, not yet closed by the program
    mutable std::mutex m_;
    std::string recebido_;
    std::map<std::string, std::string> respostas_;
    std::thread t_;
};
