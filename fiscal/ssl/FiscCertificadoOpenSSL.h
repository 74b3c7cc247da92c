#pragma once
// One certificate held by OpenSSL: the X.509 certificate, its private key
// and the chain that came with it in the PFX (key and chain are absent for a
// public certificate). Opening PFX data loads OpenSSL's legacy provider once,
// so files encrypted with the old algorithms (RC2, 3DES) open too.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

#include "fiscal/ssl/FiscDadosCertificado.h"

class TCertificadoOpenSSL {
public:
    // Raises EFiscDFeException: data that are not a PFX, a wrong password, or
    // a PFX without a certificate that matches its private key. The password
    // never appears in a message.
    static std::unique_ptr<TCertificadoOpenSSL> DePFX(std::string_view dados, std::string_view senha);
    // Whether the data are a PFX that the password does not open (its
    // integrity check fails with it).
    static bool SenhaRecusada(std::string_view dados, std::string_view senha);
    // A public certificate from its DER bytes; null when they are not one.
    static std::unique_ptr<TCertificadoOpenSSL> DeDER(std::string_view der);
    // A certificate whose key lives on a token: the key (taken over) is
    // OpenSSL's handle to it, kept valid by `sessao`, released after the key.
    // Null when the DER bytes are not a certificate.
    static std::unique_ptr<TCertificadoOpenSSL> DeToken(std::string_view der, EVP_PKEY* chave,
                                                        std::shared_ptr<void> sessao);

    ~TCertificadoOpenSSL();
    TCertificadoOpenSSL(const TCertificadoOpenSSL&) = delete;
    TCertificadoOpenSSL& operator=(const TCertificadoOpenSSL&) = delete;

    X509* Certificado() const { return FCert; }
    EVP_PKEY* ChavePrivada() const { return FChave; }  // null for a public certificate
    STACK_OF(X509)* Cadeia() const { return FCadeia; }  // may be null
    bool ChaveNoToken() const { return FSessao != nullptr; }

    // Fills every field but Tipo (cleared first).
    void LerDados(TDadosCertificado& dados) const;
    std::string NumeroSerie() const;
    std::string DER() const;

private:
    TCertificadoOpenSSL() = default;

    X509* FCert = nullptr;
    EVP_PKEY* FChave = nullptr;
    STACK_OF(X509)* FCadeia = nullptr;
    std::shared_ptr<void> FSessao;
};

// Serial numbers compared as the user types them: blanks and case ignored,
// leading "00" pairs compared away.
bool MesmoNumeroSerie(std::string_view a, std::string_view b);
