#pragma once
// The authorities HTTPS trusts: the system's (OpenSSL's default file and
// folder) plus every certificate in the files of the given folder. Built
// once and kept while the folder's files stay the same, so a request does
// not read the system bundle again.
#include <openssl/x509_vfy.h>

#include <string>

class TAutoridadesTLS {
public:
    // A reference of the store for the caller (X509_STORE_free it, or hand it
    // to SSL_CTX_set_cert_store).
    static X509_STORE* Obter(const std::string& pastaCA);
};
