/*
 * Maps a libcurl failure onto the transport's numeric error codes with a Portuguese detail, and
 * turns a code plus detail into the user's message; it also words HTTP statuses. MapearFalhaCurl
 * checks, in order, a requested client certificate, a TLS alert, then the curl code. It hands
 * certificate-verification failures to VerificacaoDoServidor. DescreverErroHttp joins the fixed
 * text from Descricoes with that detail.
 */
#include "fiscal/ssl/FiscErroHttp.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <map>

#include "fiscal/ssl/FiscErroCurl.h"

namespace {

// Fixed descriptions by transport code. A code absent here adds no prefix, and the message falls
// back to the detail or to libcurl's wording.
const std::map<int, const char*> Descricoes{
    {12002, "TimeOut de Requisição"},
    {12007, "O nome do servidor não pode ser resolvido"},
    {12017, "Conexão foi abortada"},
    {12029, "Conexão com o Servidor falhou"},
    {12030, "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi encontrado"},
    {12031, "A conexão com o servidor foi redefinida"},
    {12045, "Certificado raiz não é confiável pelo provedor de confiança"},
    {12057, "Revogação do Certificado não pode ser verificada porque o servidor de revogação está offline"},
    {12157, "Erro relacionado ao Canal Seguro"},
    {12175, "Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado pelo servidor"},
    {12185, "O contexto para o certificado de cliente SSL não tem uma chave privada associada a ele. O certificado "
            "de cliente pode ter sido importado para o computador sem a chave privada"},
    {12186, "Falha ao obter a Chave Privada do Certificado para comunicação segura"},
};

// Alerts about the client certificate are grouped into a few texts. Any other alert uses OpenSSL's
// long English description after a Portuguese prefix.
std::string DetalheAlerta(int alerta) {
    switch (alerta) {
    case SSL3_AD_CERTIFICATE_EXPIRED: return "o servidor recusou o certificado digital: certificado vencido";
    case SSL3_AD_CERTIFICATE_REVOKED: return "o servidor recusou o certificado digital: certificado revogado";
    case SSL3_AD_BAD_CERTIFICATE:
    case SSL3_AD_CERTIFICATE_UNKNOWN:
    case SSL3_AD_UNSUPPORTED_CERTIFICATE: return "o servidor recusou o certificado digital";
    case TLS1_AD_UNKNOWN_CA:
        return "o servidor não reconhece a autoridade certificadora do certificado digital";
    case TLS13_AD_CERTIFICATE_REQUIRED:
    case SSL3_AD_HANDSHAKE_FAILURE: return "o servidor exige o certificado digital do cliente";
    case TLS1_AD_PROTOCOL_VERSION: return "o servidor não aceita a versão de TLS configurada";
    default: return std::string("alerta TLS do servidor: ") + SSL_alert_desc_string_long(alerta);
    }
}

TErroHttp VerificacaoDoServidor(long resultado, const std::string& mensagemCurl) {
    // curl checks the name itself and then reports no particular reason.
    const bool nome = mensagemCurl.find("host name") != std::string::npos;
    if (nome && (resultado == X509_V_OK || resultado == X509_V_ERR_UNSPECIFIED))
        return {12175, "o nome do servidor não confere com o seu certificado"};
    switch (resultado) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return {12175, "o nome do servidor não confere com o seu certificado"};
    case X509_V_ERR_CERT_HAS_EXPIRED: return {12175, "o certificado do servidor está vencido"};
    case X509_V_ERR_CERT_NOT_YET_VALID: return {12175, "o certificado do servidor ainda não é válido"};
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return {12045, "o certificado do servidor não é de uma autoridade certificadora confiável"};
    default: return {12175, DescreverFalhaCurl(CURLE_PEER_FAILED_VERIFICATION)};
    }
}

} // namespace

TErroHttp MapearFalhaCurl(const TFalhaCurl& f) {
    // A requested certificate outranks everything but a time-out. Even a send or receive error
    // then reports that the client certificate is required, with code 12157.
    if (f.CertificadoPedido && f.CodigoCurl != CURLE_OPERATION_TIMEDOUT)
        return {12157, DetalheAlerta(TLS13_AD_CERTIFICATE_REQUIRED)};
    // AlertaRecebido is -1 when no alert arrived, so any alert, including 0, takes precedence over
    // the curl code.
    if (f.AlertaRecebido >= 0) return {12157, DetalheAlerta(f.AlertaRecebido)};
    const std::string detalhe = DescreverFalhaCurl(f.CodigoCurl);
    switch (f.CodigoCurl) {
    // Codes that have a fixed description in Descricoes get an empty detail, so the message does
    // not say the same thing twice.
    case CURLE_OPERATION_TIMEDOUT: return {12002, ""};
    case CURLE_COULDNT_RESOLVE_HOST: return {12007, ""};
    case CURLE_COULDNT_RESOLVE_PROXY: return {12007, detalhe};
    case CURLE_COULDNT_CONNECT: return {12029, ""};
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return {12030, detalhe};
    case CURLE_SSL_CONNECT_ERROR: return {12157, detalhe};
    case CURLE_PEER_FAILED_VERIFICATION: return VerificacaoDoServidor(f.ResultadoVerificacao, f.MensagemCurl);
    case CURLE_SSL_CERTPROBLEM: return {12185, detalhe};
    case CURLE_ABORTED_BY_CALLBACK: return {12017, ""};
    // Unmapped curl codes pass through as the transport code itself. Descricoes has no entry for
    // them, so only the detail is shown.
    default: return {f.CodigoCurl, detalhe};
    }
}

std::string DescreverErroHttp(const TErroHttp& erro) {
    auto it = Descricoes.find(erro.Codigo);
    std::string texto = it != Descricoes.end() ? it->second : "";
    // {12029, "x"} ends as "Erro: Conexão com o Servidor falhou: x", and {12029, ""} ends as the
    // description alone.
    if (!erro.Detalhe.empty()) texto += texto.empty() ? erro.Detalhe : ": " + erro.Detalhe;
    // Only a code with neither a table entry nor a detail reaches libcurl's wording, read as a
    // CURLcode.
    if (texto.empty() && erro.Codigo != 0) texto = DescreverFalhaCurl(erro.Codigo);
    return texto.empty() ? texto : "Erro: " + texto;
}

std::string StatusHttpEmPalavras(int status) {
    static const std::map<int, const char*> motivos{
        {400, "o servidor recusou a requisição"}, {401, "acesso não autorizado"},
        {403, "acesso negado ao serviço"},        {404, "serviço não encontrado no endereço configurado"},
        {500, "erro interno do servidor"},         {502, "o servidor está indisponível"},
        {503, "o serviço está indisponível"},      {504, "o servidor não respondeu a tempo"},
    };
    const auto it = motivos.find(status);
    return "HTTP " + std::to_string(status) + (it != motivos.end() ? std::string(": ") + it->second : "");
}

std::string DescreverStatusHttp(int status) {
    std::string texto = "O servidor da SEFAZ respondeu com erro (" + StatusHttpEmPalavras(status) + ").";
    // Any status of 500 or more, not only those in the table, adds the advice to try again later.
    if (status >= 500) texto += " O serviço pode estar instável: tente de novo mais tarde.";
    return texto;
}
