#pragma once
// A fiscal component of a test installation (see TInstalacaoFiscalTeste)
// whose services reach only the fake tax authority on 127.0.0.1; saved
// files go to the installation's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/fiscal/AutoridadeFiscalTeste.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace webservices {

namespace fs = std::filesystem;

inline const std::string kSchemas = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30";


// The message of the EFiscDFeException the call raises; "" when it raises none.
inline std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFiscDFeException& e) {
        return e.what();
    }
    return {};
}

// The files under the folder whose names end with the suffix.
inline std::vector<fs::path> Arquivos(const fs::path& pasta, const std::string& sufixo) {
    std::vector<fs::path> r;
    if (!fs::exists(pasta)) return r;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file() && e.path().filename().string().ends_with(sufixo)) r.push_back(e.path());
    return r;
}

class WebServicesFixture : public ::testing::Test {
protected:
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao;
    const TPkiTeste& pki = TPkiTeste::Padrao();
    TAutoridadeFiscalTeste* autoridade = nullptr;
    fs::path dir;
    std::unique_ptr<TFiscNFe> nfe;

    void SetUp() override {
        instalacao = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        autoridade = &instalacao->Autoridade();
        dir = instalacao->Pasta();
        nfe = std::make_unique<TFiscNFe>();
        instalacao->Configurar(*nfe);
    }

    void TearDown() override {
        nfe.reset();
        for (const std::string& erro : autoridade->ErrosInternos()) ADD_FAILURE() << erro;
        instalacao.reset();
    }

    static void UsarPfx(TFiscNFe& c, const std::string& arquivo) { TInstalacaoFiscalTeste::UsarPfx(c, arquivo); }

    // One NFC-e of the fixtures with `itens` items in the component's list.
    NotaFiscal& NovaNota(int itens = 3) {
        NotaFiscal& nota = nfe->NotasFiscais().Add();
        nfefixtures::NFCeItens(nota.NFe, itens);
        // Issued now, in São Paulo, as the authority's clock expects.
        nota.NFe.Ide.dEmi = DataHoraAtualUF(nfe->Configuracoes().WebServices().TimeZoneConf, "SP");
        return nota;
    }
};

}  // namespace webservices
