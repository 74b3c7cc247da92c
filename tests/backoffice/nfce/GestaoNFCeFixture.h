#pragma once
// NFC-e documents issued for real through the counter's routine, on a real
// database, with the fake tax authority of a São Paulo installation on
// 127.0.0.1: the ground of the NFC-e management and NFC-e files tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"

class GestaoNFCeFixture : public NFCeFixture {
protected:
    using TModo = TAutoridadeFiscalTeste::TModo;

    void SetUp() override {
        NFCeFixture::SetUp();
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(
            std::string("gestao-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::filesystem::path pasta = instalacao_->Pasta();
        std::filesystem::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        Grava(SqlEmpresa(pasta, instalacao_->Pki(), 2));
        Grava("delete from nfce_impressao");
        DM->NFCe.SSL().PastaCertificados = (pasta / "store").string();
        DM->NFCe.Configuracoes().Arquivos().SetIniServicos((pasta / "FiscNFeServicos.ini").string());
        autoridade_ = &instalacao_->Autoridade();
    }
    void TearDown() override {
        for (const std::string& erro : autoridade_->ErrosInternos()) ADD_FAILURE() << erro;
        NFCeFixture::TearDown();
        instalacao_.reset();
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

    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
    TAutoridadeFiscalTeste* autoridade_ = nullptr;
};
