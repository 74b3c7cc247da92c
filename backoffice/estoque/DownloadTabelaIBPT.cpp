/*
 * Downloads the IBPT table over HTTPS, parses it, and only when it has lines writes the received
 * body atomically to the file and returns the parsed table. Baixa checks the address and sets up
 * one libcurl handle that verifies the peer and the host name, requires TLS 1.2 or later, follows
 * https-only redirects up to five, and installs TAutoridadesTLS's authorities through the SSL
 * context callback. The body builds up in memory up to tamanhoMaximo. Every failure becomes an
 * Exception with a Portuguese message, and then nothing is written.
 */
#include "backoffice/estoque/DownloadTabelaIBPT.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>

#include "fiscal/ssl/FiscAutoridadesTLS.h"
#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"

namespace {

// The body so far, its limit in bytes, and a flag set when a chunk would take the body past the
// limit.
struct TRecebido {
    std::string corpo;
    long limite = 0;
    bool excedeu = false;
};

// Returning less than the chunk's size makes libcurl abort with a write error; excedeu tells this
// case apart. For example, with limit 100 and 90 bytes held, a 20-byte chunk is refused, while a
// body of exactly 100 bytes is accepted.
size_t Acumula(char* dados, size_t tamanho, size_t n, void* destino) {
    auto* r = static_cast<TRecebido*>(destino);
    if (static_cast<long>(r->corpo.size() + tamanho * n) > r->limite) {
        r->excedeu = true;
        return 0;
    }
    r->corpo.append(dados, tamanho * n);
    return tamanho * n;
}

// libcurl calls this when it builds the connection's SSL context; the context's certificate store
// is replaced by the one for the folder passed as user data.
CURLcode Autoridades(CURL*, void* sslctx, void* pasta) {
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslctx),
                           TAutoridadesTLS::Obter(*static_cast<const std::string*>(pasta)));
    return CURLE_OK;
}

struct TLiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl's failure in Portuguese (its own text is English).
std::string FalhaDaConexao(CURLcode codigo) {
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST: return "O nome do servidor da tabela IBPT não foi encontrado.";
    case CURLE_COULDNT_CONNECT: return "Não foi possível conectar ao servidor da tabela IBPT.";
    case CURLE_OPERATION_TIMEDOUT: return "O servidor da tabela IBPT não respondeu a tempo.";
    // A body in a content coding that cannot be unpacked: gzip's and
    // deflate's decoders end in a coding error, brotli's in a write error
    // (the writer itself refuses only past the size limit, told before).
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR: return "O servidor da tabela IBPT enviou o arquivo compactado de forma ilegível.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return "A conexão segura com o servidor da tabela IBPT falhou (certificado do servidor não confiável ou TLS "
               "recusado).";
    default: return "Falha na conexão com o servidor da tabela IBPT (código " + std::to_string(codigo) + ").";
    }
}

} // namespace

void ConfereEnderecoIBPT(const std::string& url) {
    if (url.rfind("https://", 0) != 0) throw Exception("O endereço da tabela IBPT deve começar por https://.");
}

namespace {

std::string Baixa(const TDownloadTabelaIBPT& o) {
    if (o.url.empty())
        throw Exception("O endereço da tabela IBPT não está configurado: informe-o em Configurações, aba \"Funções "
                        "Fiscais\", grupo \"Tabela IBPT\".");
    ConfereEnderecoIBPT(o.url);
    // The global init runs once per process; its result is kept, so after a failed init every
    // later call fails at once.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, TLiberaCurl> c(iniciado ? curl_easy_init() : nullptr);
    if (!c) throw Exception("Não foi possível iniciar a conexão HTTPS.");
    TRecebido r;
    r.limite = o.tamanhoMaximo;
    curl_easy_setopt(c.get(), CURLOPT_URL, o.url.c_str());
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c.get(), CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    // The authorities come from TAutoridadesTLS, not from a file curl reads.
    curl_easy_setopt(c.get(), CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c.get(), CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c.get(), CURLOPT_SSL_CTX_FUNCTION, Autoridades);
    curl_easy_setopt(c.get(), CURLOPT_SSL_CTX_DATA, &o.pastaCA);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT_MS, o.tempoConexaoMs);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, o.tempoTotalMs);
    // The empty string accepts every encoding libcurl supports, and the body is decoded before
    // Acumula sees it, so the size limit counts decoded bytes.
    curl_easy_setopt(c.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Acumula);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &r);
    const CURLcode codigo = curl_easy_perform(c.get());
    // This is checked before the code because the refused chunk also ends the transfer with a
    // write error, which would otherwise be reported as an unreadable compressed file.
    if (r.excedeu) throw Exception("O servidor enviou um arquivo grande demais para ser a tabela IBPT.");
    if (codigo != CURLE_OK) throw Exception(FalhaDaConexao(codigo));
    long status = 0;
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
    // Redirects are followed, so this is the status of the final response.
    if (status != 200) throw Exception("O servidor respondeu HTTP " + std::to_string(status) + ".");
    return std::move(r.corpo);
}

} // namespace

// The content is parsed before anything is written, so an unreadable or empty table leaves the
// existing file as it was.
TTabelaIBPT BaixaTabelaIBPT(const TDownloadTabelaIBPT& opcoes, const std::string& arquivo) {
    const std::string conteudo = Baixa(opcoes);
    TTabelaIBPT tabela = LeTabelaIBPT(conteudo);
    if (tabela.linhas.empty()) throw Exception("O arquivo recebido não tem linhas da tabela IBPT.");
    arquivo::GravarAtomico(arquivo, conteudo);
    return tabela;
}
