#pragma once
// The message of the fiscal error a call raises, "nenhum erro" when it
// raises none.
#include <functional>
#include <string>

#include "fiscal/base/FiscExceptions.h"

inline std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFiscDFeException& e) {
        return e.what();
    }
    return "nenhum erro";
}
