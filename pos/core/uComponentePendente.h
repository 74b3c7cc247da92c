#pragma once
// A component of the data module whose implementation is not in this build
// yet (the fiscal component, its receipt layout, its mail component). It
// holds nothing; every use raises ENaoImplementado naming it.
#include <string>

class TComponentePendente {
public:
    explicit TComponentePendente(std::string nome) : nome_(std::move(nome)) {}

    const std::string& Nome() const { return nome_; }
    [[noreturn]] void Usar() const;

private:
    std::string nome_;
};
