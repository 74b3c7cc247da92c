#pragma once
// The HTTPS transport on libcurl, chosen by httpWinHttp. One curl handle per
// request, HTTP/1.1 without "Expect: 100-continue"; the client certificate
// and key go from memory into the TLS context (never to disk); the server's
// certificate and name are checked against the system's authorities plus
// the files of `Certificados/ca/`. LT_all means TLS 1.2 or newer; SSL 2,
// SSL 3 and SSH 2 are refused before any connection.
#include <atomic>

#include "fiscal/ssl/FiscDFeSSLHttpClass.h"
#include "fiscal/ssl/FiscErroHttp.h"

class TDFeHttpCurl : public TDFeSSLHttpClass {
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;

    std::string ClassName() const override { return "TDFeHttpCurl"; }
    void PrepararRequisicao() override;
    std::string LastErrorDesc() const override { return DescreverErroHttp(FErro); }
    // Raises EFiscDFeException with LastErrorDesc when the exchange fails;
    // HTTP status codes are not failures here.
    void Execute() override;
    void Abortar() override { FAbortar = true; }

private:
    [[noreturn]] void Falhar(const TErroHttp& erro);

    TErroHttp FErro;
    std::atomic<bool> FAbortar{false};
};
