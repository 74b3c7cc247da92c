/*
 * Turns a libcurl result code into a short Portuguese sentence for the user. CURLE_OK gives an
 * empty string, so an empty result means there was no failure.
 */
#include "fiscal/ssl/FiscErroCurl.h"

#include <curl/curl.h>

std::string DescreverFalhaCurl(int codigoCurl) {
    // The int is cast back to CURLcode so that each case reads as a libcurl name; a value outside
    // the enumeration falls to the default.
    switch (static_cast<CURLcode>(codigoCurl)) {
    case CURLE_OK: return "";
    case CURLE_COULDNT_RESOLVE_HOST: return "o nome do servidor não foi encontrado";
    case CURLE_COULDNT_RESOLVE_PROXY: return "o nome do servidor proxy não foi encontrado";
    case CURLE_COULDNT_CONNECT: return "não foi possível conectar ao servidor";
    case CURLE_OPERATION_TIMEDOUT: return "o servidor não respondeu a tempo";
    // A login refusal and an authentication error give the same text.
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR: return "o servidor recusou o usuário ou a senha";
    case CURLE_SSL_CONNECT_ERROR: return "falha ao estabelecer a conexão segura (TLS) com o servidor";
    case CURLE_USE_SSL_FAILED: return "o servidor não oferece conexão segura (TLS)";
    case CURLE_PEER_FAILED_VERIFICATION: return "o certificado do servidor não pôde ser verificado";
    case CURLE_SSL_CERTPROBLEM: return "o certificado digital do cliente não pôde ser usado";
    case CURLE_SSL_CACERT_BADFILE: return "as autoridades certificadoras confiáveis não puderam ser lidas";
    // SMTP servers refusing the sender, a recipient or the message end here too.
    case CURLE_SEND_ERROR: return "o servidor não aceitou o que foi enviado, ou a conexão caiu durante o envio";
    case CURLE_RECV_ERROR: return "falha ao receber dados do servidor";
    case CURLE_GOT_NOTHING: return "o servidor encerrou a conexão sem responder";
    case CURLE_PARTIAL_FILE: return "a resposta do servidor chegou incompleta";
    case CURLE_WEIRD_SERVER_REPLY: return "o servidor deu uma resposta fora do protocolo";
    case CURLE_BAD_CONTENT_ENCODING: return "a resposta do servidor veio compactada de forma ilegível";
    case CURLE_ABORTED_BY_CALLBACK: return "a transferência foi interrompida";
    case CURLE_TOO_MANY_REDIRECTS: return "o servidor redirecionou a requisição vezes demais";
    case CURLE_READ_ERROR: return "um arquivo a enviar não pôde ser lido";
    case CURLE_OUT_OF_MEMORY: return "memória insuficiente para a transferência";
    // An unsupported scheme and a malformed URL both read as an invalid server address.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "o endereço do servidor é inválido";
    // Any other code is reported as a generic communication failure that keeps the number: a code
    // of 99 ends in "(código 99)".
    default: return "falha de comunicação com o servidor (código " + std::to_string(codigoCurl) + ")";
    }
}
