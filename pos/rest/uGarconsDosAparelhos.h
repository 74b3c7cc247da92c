#pragma once
// The waiter last logged in (the app's `login`, right password) from each
// phone's address, for the record of what the phone then writes: a deletion
// carries only the line. Bounded (the addresses used longest ago make room);
// thread-safe.
#include <mutex>
#include <string>

#include "pos/rest/uTabelaLimitada.h"

class TGarconsDosAparelhos {
public:
    static constexpr size_t Entradas = 4096;

    void Entrou(const std::string& endereco, const std::string& garcon);
    // The waiter's code, or "" when none logged in from the address.
    std::string Garcon(const std::string& endereco);

private:
    std::mutex mutex_;
    TTabelaLimitada<std::string> garcons_{Entradas};
};
