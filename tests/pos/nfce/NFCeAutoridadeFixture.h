#pragma once
// NFCeFixture with the installation of a shop in São Paulo (homologation):
// the company's fiscal settings written, the terminal's fiscal component
// reading the certificate from the installation's store and sending to the
// fake tax authority on 127.0.0.1, whose own faults fail the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"

class NFCeAutoridadeFixture : public NFCeFixture {
protected:
    void SetUp() override {
        NFCeFixture::SetUp();
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::filesystem::path pasta = instalacao_->Pasta();
        std::filesystem::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        ConfiguraEmpresa();
        // Where an installation keeps them beside the program.
        DM->NFCe.SSL().PastaCertificados = (pasta / "store").string();
        DM->NFCe.Configuracoes().Arquivos().SetIniServicos((pasta / "FiscNFeServicos.ini").string());
        autoridade_ = &instalacao_->Autoridade();
    }
    void TearDown() override {
        for (const std::string& erro : autoridade_->ErrosInternos()) ADD_FAILURE() << erro;
        NFCeFixture::TearDown();
        instalacao_.reset();
    }
    // The company's fiscal settings as a shop in São Paulo keeps them.
    void ConfiguraEmpresa() const { Grava(SqlEmpresa(instalacao_->Pasta(), instalacao_->Pki(), 2)); }

    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
    TAutoridadeFiscalTeste* autoridade_ = nullptr;
};
