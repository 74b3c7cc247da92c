#pragma once
// NFC-e documents issued for real through the counter's routine, on a real
// database, with the fake tax authority of a São Paulo installation on
// 127.0.0.1: the ground of the NFC-e management and NFC-e files tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"

class GestaoNFCeFixture : public NFCeAutoridadeFixture {
protected:
    using TModo = TAutoridadeFiscalTeste::TModo;

    void SetUp() override {
        NFCeAutoridadeFixture::SetUp();
        Grava("delete from nfce_impressao");
    }

    // Order `pedido` (beer and dish, paid in cash) issued as the counter
    // issues it; its NFCE code.
    int Emite(int pedido) {
        Pedido(pedido, {{1, "2", "10", "20"}, {2, "1", "30", "30"}}, {{1, "50"}});
        EmitirNFCe(pedido, "", "", Currency(0), {});
        return std::stoi(Consulta("select codigo from nfce where pedido = " + std::to_string(pedido), "0"));
    }
    std::string Status(int codigo) const {
        return Consulta("select status from nfce where codigo = " + std::to_string(codigo), "(nenhuma)");
    }
    std::vector<std::string> Mostrados() const {
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }
    bool Mostrou(const std::string& texto) const {
        for (const auto& d : dialogos_->Shown())
            if (d.text == texto) return true;
        return false;
    }
};
