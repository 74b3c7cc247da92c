#pragma once
// Certificates on tokens and smart cards (A3) through PKCS#11. The modules
// registered with p11-kit are asked for the certificates held on their tokens
// that demand a login (a token's own trust lists are left out); the private
// key never leaves the token: the OpenSSL key of a loaded certificate signs
// through a logged-in session on the token, so it serves the XML signature
// and the HTTPS client certificate alike. The PIN is handed to the token and
// kept nowhere else.
#include <memory>
#include <string>
#include <vector>

#include "fiscal/ssl/FiscCertificadoOpenSSL.h"

struct TCertificadoNoToken {
    std::string Token;   // the token's label, trimmed
    std::string Serial;  // the token's serial number, trimmed
    std::string Id;      // CKA_ID of the certificate, which its key shares
    std::string DER;
};

class TTokensPKCS11 {
public:
    // Loads and initialises the registered modules; none at all is no error.
    TTokensPKCS11();
    ~TTokensPKCS11();
    TTokensPKCS11(const TTokensPKCS11&) = delete;
    TTokensPKCS11& operator=(const TTokensPKCS11&) = delete;

    // The certificates of every token present, token by token.
    std::vector<TCertificadoNoToken> Certificados() const;

private:
    struct TModulos;
    std::unique_ptr<TModulos> FModulos;
};

// The certificate with its private key on the token, logged in with the PIN
// until the certificate is released. Raises EFiscDFeException with the
// token's reason: a wrong or blocked PIN, a token no longer present, no key.
std::unique_ptr<TCertificadoOpenSSL> CarregarCertificadoDoToken(const TCertificadoNoToken& cert,
                                                                const std::string& pin);
