#pragma once
// NFCeFixture with the installation of a shop in São Paulo (homologation):
// the company's fiscal settings written, the terminal's fiscal component
// reading the certificate from the installation's store and sending to the
// fake tax authority on 127.0.0.1, whose own faults fail the test. A test
// can put the terminal's documents and the authority on one fixed clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "pos/nfce/uModeloNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"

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
        relogioDaUF_ = TModeloNFCe::Agora;
    }
    void TearDown() override {
        TModeloNFCe::Agora = relogioDaUF_;
        for (const std::string& erro : autoridade_->ErrosInternos()) ADD_FAILURE() << erro;
        NFCeFixture::TearDown();
        instalacao_.reset();
    }
    // Order 1357: two lines (2 × R$ 10,00 and 1 × R$ 30,00) paid R$ 50,00;
    // its NFC-e is nº 42 of series 2 (the settings row's last is 41).
    static constexpr int Pedido1357 = 1357;
    static void GravaPedido1357() { Pedido(Pedido1357, {{1, "2", "10", "20"}, {2, "1", "30", "30"}}, {{1, "50"}}); }

    // The company's fiscal settings as a shop in São Paulo keeps them.
    void ConfiguraEmpresa() const { Grava(SqlEmpresa(instalacao_->Pasta(), instalacao_->Pki(), 2)); }

    // The documents the terminal builds and the authority's clock at
    // `agora`, São Paulo's wall time (UTC-3), until called again or the
    // test ends; the authority's `adiantada` seconds ahead of the terminal's
    // (behind when negative).
    void FixaRelogio(TDateTime agora, std::time_t adiantada = 0) {
        relogio_ = agora.Value();
        TModeloNFCe::Agora = [this](const std::string&) { return TDateTime(relogio_.load()); };
        autoridade_->Relogio = [this, adiantada] { return InstanteEmSaoPaulo(TDateTime(relogio_.load())) + adiantada; };
    }
    // The moment of São Paulo's wall time `hora`.
    static std::time_t InstanteEmSaoPaulo(TDateTime hora) {
        constexpr double UnixEmDias = 25569;  // 1970-01-01 as a TDateTime
        return static_cast<std::time_t>(std::llround((hora.Value() - UnixEmDias) * 86400)) + 3 * 3600;
    }
    // São Paulo's wall time `hora` on this machine's clock, as the rows keep
    // it: "AAAA-MM-DD|hh:mm:ss".
    static std::string DataHoraDaLinha(TDateTime hora) {
        const std::time_t instante = InstanteEmSaoPaulo(hora);
        std::tm tm{};
        localtime_r(&instante, &tm);
        char texto[24];
        std::strftime(texto, sizeof texto, "%Y-%m-%d|%H:%M:%S", &tm);
        return texto;
    }

    // Each authorisation the authority granted has exactly one local row,
    // 'A' with its key and protocol, its own XML (the authorised wrapper of
    // that key, valid against the official schema, its signature verified
    // by xmlsec) and one receipt queued.
    void ConfereAutorizacoes() const {
        for (const std::string& chave : autoridade_->ChavesAutorizadas()) {
            SCOPED_TRACE("chave autorizada " + chave);
            const std::string daChave = " from nfce n where n.chave = '" + chave + "'";
            ASSERT_EQ(Consulta("select count(*)" + daChave), "1") << "autorização sem uma única linha local";
            const std::string arquivo = Consulta("select xml" + daChave);
            EXPECT_EQ(Linhas("select n.status, n.protocolo, (select count(*) from nfce_impressao i where i.xml = n.xml)" +
                             daChave),
                      std::vector<std::string>{"A|" + autoridade_->ProtocoloDe(chave) + "|1"});
            const std::string xml = std::filesystem::is_regular_file(arquivo) ? LerArquivo(arquivo) : "";
            EXPECT_NE(xml.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << arquivo;
            EXPECT_NE(xml.find("Id=\"NFe" + chave + "\""), std::string::npos) << arquivo;
            EXPECT_EQ(ErrosEsquemaXsd(xml, SchemasNFe + "/procNFe_v4.00.xsd"), std::vector<std::string>{}) << arquivo;
            EXPECT_EQ(FalhaAssinaturaXmlsec(xml, instalacao_->Pki().CaCert, "infNFe"), "") << arquivo;
        }
    }

    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
    TAutoridadeFiscalTeste* autoridade_ = nullptr;

private:
    std::atomic<double> relogio_{0};
    std::function<TDateTime(const std::string&)> relogioDaUF_;
};
