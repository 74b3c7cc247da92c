#pragma once
// An installation of the fiscal component as a shop in São Paulo would have
// it (NFC-e, homologation, the test PKI's certificate), in a temporary folder
// of its own, with the fake tax authority running and a service table that
// sends the state's NFC-e and NF-e services to it and holds nothing else, so no exchange
// can reach another address. The folder goes away with the object.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/PkiTeste.h"
#include "tests/support/fiscal/AutoridadeFiscalTeste.h"

class TFiscNFe;

class TInstalacaoFiscalTeste {
public:
    // `nome` makes the folder's name unique within the process.
    explicit TInstalacaoFiscalTeste(const std::string& nome);
    ~TInstalacaoFiscalTeste();
    TInstalacaoFiscalTeste(const TInstalacaoFiscalTeste&) = delete;
    TInstalacaoFiscalTeste& operator=(const TInstalacaoFiscalTeste&) = delete;

    const TPkiTeste& Pki() const { return FPki; }
    const std::filesystem::path& Pasta() const { return FPasta; }
    TAutoridadeFiscalTeste& Autoridade() { return *FAutoridade; }

    // The settings of the installation: folders under Pasta() ("salvar",
    // "nfe", "evento", "inu"), the official schemas, the certificate.
    void Configurar(TFiscNFe& componente) const;
    static void UsarPfx(TFiscNFe& componente, const std::string& arquivoPfx);

private:
    const TPkiTeste& FPki;
    std::filesystem::path FPasta;
    std::unique_ptr<TAutoridadeFiscalTeste> FAutoridade;
};
