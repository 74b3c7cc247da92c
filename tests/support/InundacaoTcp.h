#pragma once
// A connection flood against a server on 127.0.0.1, as an attacker on the
// bar's network makes it: `quantas` connections from one loopback address
// that never send a byte, each reopened as soon as the server closes it, on
// a thread of its own until the object is destroyed. The test process needs
// the descriptors (AumentaLimiteDeArquivos).
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

class InundacaoTcp {
public:
    InundacaoTcp(int porta, size_t quantas, std::string origem = "127.0.0.1");
    ~InundacaoTcp();  // stops and closes every connection
    InundacaoTcp(const InundacaoTcp&) = delete;
    InundacaoTcp& operator=(const InundacaoTcp&) = delete;

    // Connections opened so far, reopenings included.
    size_t Abertas() const { return abertas_; }

private:
    void Mantem();
    int Abre();

    const int porta_;
    const std::string origem_;
    std::vector<int> fds_;
    std::atomic<bool> fim_{false};
    std::atomic<size_t> abertas_{0};
    std::thread thread_;
};

// Raises this process's limit of open descriptors to the hard limit.
void AumentaLimiteDeArquivos();
