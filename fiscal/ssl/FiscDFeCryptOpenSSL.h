#pragma once
// The certificate and digest back-end on OpenSSL 3, chosen by cryWinCrypt.
// The store is the folder of PFX files (TDFeSSL::PastaStore), each opened
// with the facade's password (A1, key in software), followed by the
// certificates of the tokens and smart cards present (A3, key on the token,
// reached through PKCS#11).
#include <memory>

#include "fiscal/ssl/FiscDFeSSLCryptClass.h"

struct TCertificadoNoToken;

class TDFeCryptOpenSSL : public TDFeSSLCryptClass {
public:
    using TDFeSSLCryptClass::TDFeSSLCryptClass;

    std::string ClassName() const override { return "TDFeCryptOpenSSL"; }
    const TCertificadoOpenSSL* CertContext() override;
    std::string CertPFXData() override;
    void CarregarCertificadoDeDadosPFX() override;
    void CarregarCertificadoDeNumeroSerie() override;
    void LerDadosCertificado() override;
    std::string Versao() override;
    std::string CalcHash(const std::string& dados, TSSLDgst Digest, bool Assina) override;
    bool ValidarHash(const std::string& dados, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
    void DescarregarCertificado() override;
    // The user picks one of the store's certificates through the dialog
    // interface; its serial number, or empty when cancelled.
    std::string SelecionarCertificado() override;
    void LerCertificadosStore() override;
    bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;

private:
    bool PastaExiste() const;
    // The PFX files of the store, in name order; raises when the folder is missing.
    std::vector<std::string> ArquivosDaStore() const;
    void CarregarDoToken(const TCertificadoNoToken& c);
    const EVP_MD* Algoritmo(TSSLDgst Digest) const;

    std::unique_ptr<TCertificadoOpenSSL> FpCert;
    std::string FpPFXData;
};
