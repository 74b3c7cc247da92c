#pragma once
// Helpers for the code-table tests: every value of an enumeration and the round
// trip StrToX(XToStr(v)) == v.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/codes/FiscCodigosNFe.h"

// The values from the first one through `ultimo`, plus 255 when asked.
template <class E>
std::vector<E> Valores(E ultimo, bool com255 = false) {
    std::vector<E> v;
    for (int i = 0; i <= static_cast<int>(ultimo); ++i)
        v.push_back(static_cast<E>(i));
    if (com255)
        v.push_back(static_cast<E>(255));
    return v;
}

// Through a lenient reader every value reads back as itself with ok true, except
// the listed ones, which must not come back (so the list stays exact).
template <class E>
void VerificaIdaEVolta(std::string (*escrever)(E), E (*ler)(bool&, std::string_view), const std::vector<E>& valores,
                       const std::set<E>& excecoes = {}) {
    for (const E v : valores) {
        const std::string texto = escrever(v);
        bool ok = false;
        const E lido = ler(ok, texto);
        if (excecoes.count(v)) {
            EXPECT_NE(lido, v) << "valor " << static_cast<int>(v) << " listado como exceção volta igual";
        } else {
            EXPECT_TRUE(ok) << "valor " << static_cast<int>(v) << ", texto \"" << texto << "\"";
            EXPECT_EQ(lido, v) << "valor " << static_cast<int>(v) << ", texto \"" << texto << "\"";
        }
    }
}

// Through a strict reader every value reads back as itself.
template <class E>
void VerificaIdaEVolta(std::string (*escrever)(E), E (*ler)(std::string_view), const std::vector<E>& valores) {
    for (const E v : valores)
        EXPECT_EQ(ler(escrever(v)), v) << "valor " << static_cast<int>(v) << ", texto \"" << escrever(v) << "\"";
}

// The strict reader raises EFiscException with exactly this message.
template <class F>
void VerificaErro(F ler, const std::string& mensagem) {
    try {
        ler();
        ADD_FAILURE() << "esperava EFiscException: " << mensagem;
    } catch (const EFiscException& e) {
        EXPECT_EQ(std::string(e.what()), mensagem);
    }
}
