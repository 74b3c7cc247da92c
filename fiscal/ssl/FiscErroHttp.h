#pragma once
// Failures of the HTTPS transport as the fiscal layer reports them: the
// platform error codes of the transport (12002 time-out, 12029 connection
// failed, ...) with their Portuguese descriptions, and libcurl's failures
// mapped onto them. Every detail is Portuguese; libcurl's own message is
// read only to tell failures apart (the transport logs it).
#include <string>

struct TErroHttp {
    int Codigo = 0;
    std::string Detalhe;  // what exactly failed; may be empty
};

// What the transport saw when libcurl failed.
struct TFalhaCurl {
    int CodigoCurl = 0;
    long ResultadoVerificacao = 0;  // OpenSSL's verification of the server certificate
    int AlertaRecebido = -1;        // TLS alert the server sent, -1 for none
    bool CertificadoPedido = false;  // the server asked for a client certificate we did not have
    std::string MensagemCurl;
};

TErroHttp MapearFalhaCurl(const TFalhaCurl& falha);
// "Erro: " + description (+ ": " + detail); the code itself is for the log
// only. Empty for code 0 without detail.
std::string DescreverErroHttp(const TErroHttp& erro);
// An answer of the tax authority's server with an HTTP status it does not
// accept, in Portuguese with the status.
std::string DescreverStatusHttp(int status);
// The status alone, for a sentence of the caller's: "HTTP 500: erro interno do servidor".
std::string StatusHttpEmPalavras(int status);
