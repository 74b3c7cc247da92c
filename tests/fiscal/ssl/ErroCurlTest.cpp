// libcurl's failures as people read them: a Portuguese text by libcurl's
// code, in the transport's messages and the mail sender's alike; libcurl's
// English only in the log of failures.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/ssl/FiscErroCurl.h"
#include "fiscal/ssl/FiscErroHttp.h"

namespace {

// Each code the fiscal layer deals with has its own Portuguese phrase; login denial and auth error
// share one.
TEST(FalhaCurl, TheCodesTheFiscalLayerMeetsReadInPortuguese) {
    struct Caso {
        CURLcode codigo;
        const char* texto;
    };
    for (const Caso& c : {
             Caso{CURLE_COULDNT_RESOLVE_HOST, "o nome do servidor não foi encontrado"},
             Caso{CURLE_COULDNT_RESOLVE_PROXY, "o nome do servidor proxy não foi encontrado"},
             Caso{CURLE_COULDNT_CONNECT, "não foi possível conectar ao servidor"},
             Caso{CURLE_OPERATION_TIMEDOUT, "o servidor não respondeu a tempo"},
             Caso{CURLE_LOGIN_DENIED, "o servidor recusou o usuário ou a senha"},
             Caso{CURLE_AUTH_ERROR, "o servidor recusou o usuário ou a senha"},
             Caso{CURLE_SSL_CONNECT_ERROR, "falha ao estabelecer a conexão segura (TLS) com o servidor"},
             Caso{CURLE_USE_SSL_FAILED, "o servidor não oferece conexão segura (TLS)"},
             Caso{CURLE_PEER_FAILED_VERIFICATION, "o certificado do servidor não pôde ser verificado"},
             Caso{CURLE_SSL_CERTPROBLEM, "o certificado digital do cliente não pôde ser usado"},
             Caso{CURLE_SEND_ERROR, "o servidor não aceitou o que foi enviado, ou a conexão caiu durante o envio"},
             Caso{CURLE_RECV_ERROR, "falha ao receber dados do servidor"},
             Caso{CURLE_GOT_NOTHING, "o servidor encerrou a conexão sem responder"},
             Caso{CURLE_PARTIAL_FILE, "a resposta do servidor chegou incompleta"},
             Caso{CURLE_WEIRD_SERVER_REPLY, "o servidor deu uma resposta fora do protocolo"},
             Caso{CURLE_READ_ERROR, "um arquivo a enviar não pôde ser lido"},
             Caso{CURLE_TOO_MANY_REDIRECTS, "o servidor redirecionou a requisição vezes demais"},
             Caso{CURLE_BAD_CONTENT_ENCODING, "a resposta do servidor veio compactada de forma ilegível"},
         }) {
        // Streaming the code shows which number failed.
        EXPECT_EQ(DescreverFalhaCurl(c.codigo), c.texto) << c.codigo;
    }
}

// Whatever libcurl reports, its own words are never what a person reads.
TEST(FalhaCurl, NoCodeFallsBackToLibcurlsEnglish) {
    // Every code from 1 up to, but not including, CURL_LAST of the linked libcurl must get a
    // non-empty text; 0 is skipped because it is success.
    for (int codigo = 1; codigo < CURL_LAST; ++codigo) {
        const std::string texto = DescreverFalhaCurl(codigo);
        EXPECT_FALSE(texto.empty()) << codigo;
        // libcurl's own text must not appear anywhere in the result, not even as part of it.
        EXPECT_EQ(texto.find(curl_easy_strerror(static_cast<CURLcode>(codigo))), std::string::npos) << codigo;
    }
}

// The transport's codes with their detail: libcurl's message (English, with
// addresses and byte counts) tells failures apart and is never repeated.
TEST(FalhaCurl, TheTransportsMessagesCarryNoneOfLibcurlsWords) {
    struct Caso {
        CURLcode codigo;
        // The verification value is nonzero only in the peer verification case.
        long verificacao;
        const char* mensagemCurl;
        const char* descricao;
    };
    for (const Caso& c : {
             Caso{CURLE_COULDNT_RESOLVE_HOST, 0, "Could not resolve host: sefaz.invalid",
                  "Erro: O nome do servidor não pode ser resolvido"},
             Caso{CURLE_COULDNT_RESOLVE_PROXY, 0, "Could not resolve proxy: proxy.invalid",
                  "Erro: O nome do servidor não pode ser resolvido: o nome do servidor proxy não foi "
                  "encontrado"},
             Caso{CURLE_COULDNT_CONNECT, 0,
                  "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server",
                  "Erro: Conexão com o Servidor falhou"},
             Caso{CURLE_PARTIAL_FILE, 0, "transfer closed with 3984 bytes remaining to read",
                  "Erro: A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL "
                  "incompatível foi encontrado: a resposta do servidor chegou incompleta"},
             Caso{CURLE_RECV_ERROR, 0, "Recv failure: Connection reset by peer",
                  "Erro: A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL "
                  "incompatível foi encontrado: falha ao receber dados do servidor"},
             Caso{CURLE_SSL_CONNECT_ERROR, 0, "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:443",
                  "Erro: Erro relacionado ao Canal Seguro: falha ao estabelecer a conexão segura (TLS) com o "
                  "servidor"},
             Caso{CURLE_PEER_FAILED_VERIFICATION, 50, "SSL certificate problem: application verification failure",
                  "Erro: Um ou mais erros foram encontrados no certificado Secure Sockets Layer (SSL) enviado "
                  "pelo servidor: o certificado do servidor não pôde ser verificado"},
             Caso{CURLE_SSL_CERTPROBLEM, 0, "could not load PEM client certificate",
                  "Erro: O contexto para o certificado de cliente SSL não tem uma chave privada associada a "
                  "ele. O certificado de cliente pode ter sido importado para o computador sem a chave privada: o "
                  "certificado digital do cliente não pôde ser usado"},
             Caso{CURLE_WEIRD_SERVER_REPLY, 0, "Unsupported HTTP version in response",
                  "Erro: o servidor deu uma resposta fora do protocolo"},
         }) {
        // The test expects libcurl's message to be dropped. Some codes end in ": " plus
        // DescreverFalhaCurl's phrase, resolve-host and connect failures give only the general
        // text, and a weird reply gives only the phrase.
        const std::string texto = DescreverErroHttp(MapearFalhaCurl({c.codigo, c.verificacao, -1, false, c.mensagemCurl}));
        // On failure the libcurl message identifies which case broke.
        EXPECT_EQ(texto, c.descricao) << c.mensagemCurl;
    }
}

}  // namespace
