#pragma once
// The HTTP back-end of the SSL facade. This class is the back-end of "no
// library": it prepares a request and sends nothing.
#include <string>

#include "fiscal/ssl/FiscHttpHeader.h"

class TDFeSSL;

class TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
    virtual ~TDFeSSLHttpClass() = default;
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLHttpClass"; }
    // Empties the answer and zeroes both codes.
    virtual void PrepararRequisicao();
    // The last failure described for the user; empty here.
    virtual std::string LastErrorDesc() const { return {}; }
    virtual void Execute() { PrepararRequisicao(); }
    // Stops a running request; may be called from another thread.
    virtual void Abortar() {}

    void Clear();
    void HTTPMethod(const std::string& AMethod, const std::string& AURL);
    // POST of the XML (GET when it is empty); the answer's body as text.
    // Raises EFiscDFeException on a failure of the transport ("Erro
    // Interno: N", "Erro HTTP: M" and the failure in Portuguese) or, with
    // AValidateReturnCode, on a status outside 200..202 (the status in
    // Portuguese). The address and the body (its secrets masked) go to the
    // log of failures only.
    std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                       const std::string& AMimeType, const std::string& AAuthorizationHeader = "",
                       bool AValidateReturnCode = true);

    std::string DataReq;
    std::string DataResp;
    THttpHeader HeaderReq;
    THttpHeader HeaderResp;
    std::string URL;
    std::string Method;
    std::string MimeType;
    std::string SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    // The trace file of the transport; empty: no trace.
    std::string LogFile;

protected:
    TDFeSSL& FpDFeSSL;
};
