/*
 * Wraps a cpp-httplib SSLServer for tests. Configurar sets TLS and certificates on the context
 * when the server is built. Iniciar binds a free port and runs listen on a thread; Parar wakes
 * handlers blocked in Esperar, then stops the server and joins that thread. The static helpers
 * read the client certificate from a request or build a truncated body.
 */
#include "tests/support/ServidorHttpsTeste.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {

bool Configurar(SSL_CTX& ctx, const TOpcoesServidorHttps& o) {
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(&ctx, o.Certificado.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(&ctx, o.Chave.c_str(), SSL_FILETYPE_PEM) != 1)
        return false;
    // With no client authority, no client certificate is asked for; otherwise the list is sent in
    // the handshake, and a client without a chaining certificate is refused.
    if (o.CaClientes.empty()) return true;
    if (SSL_CTX_load_verify_locations(&ctx, o.CaClientes.c_str(), nullptr) != 1) return false;
    SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(o.CaClientes.c_str()));
    SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    return true;
}

} // namespace

TServidorHttpsTeste::TServidorHttpsTeste(const TOpcoesServidorHttps& opcoes)
    : FServidor([opcoes](SSL_CTX& ctx) { return Configurar(ctx, opcoes); }) {
    if (!FServidor.is_valid()) throw std::runtime_error("servidor HTTPS de teste: certificado ou chave inválidos");
    // Headers and body leave in separate writes: without this, Nagle and the
    // peer's delayed acknowledgement add some 40 ms to every answer.
    FServidor.set_tcp_nodelay(true);
}

TServidorHttpsTeste::~TServidorHttpsTeste() { Parar(); }

void TServidorHttpsTeste::Iniciar() {
    FPorta = FServidor.bind_to_any_port("127.0.0.1");
    if (FPorta <= 0) throw std::runtime_error("servidor HTTPS de teste: nenhuma porta livre");
    // Returns only once the server reports running, so a test can connect right after Iniciar.
    FThread = std::thread([this] { FServidor.listen_after_bind(); });
    while (!FServidor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TServidorHttpsTeste::Parar() {
    {
        std::lock_guard<std::mutex> l(FTrava);
        FParando = true;
    }
    FParou.notify_all();
    FServidor.stop();
    // The joinable check lets Parar run again from the destructor, or when Iniciar never ran.
    if (FThread.joinable()) FThread.join();
}

std::string TServidorHttpsTeste::Url(const std::string& caminho, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(FPorta) + caminho;
}

bool TServidorHttpsTeste::Esperar(std::chrono::milliseconds tempo) {
    std::unique_lock<std::mutex> l(FTrava);
    // wait_for is true when FParando was set, so the result is true only when the full time
    // passed.
    return !FParou.wait_for(l, tempo, [this] { return FParando; });
}

std::string TServidorHttpsTeste::SujeitoCliente(const httplib::Request& req) {
    // SSL_get1_peer_certificate adds a reference, which X509_free below releases.
    X509* cert = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr;
    if (!cert) return {};
    char* linha = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
    std::string r = linha ? linha : "";
    OPENSSL_free(linha);
    X509_free(cert);
    return r;
}

std::string TServidorHttpsTeste::CertificadoCliente(const httplib::Request& req) {
    X509* cert = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr;
    if (!cert) return {};
    unsigned char* der = nullptr;
    int n = i2d_X509(cert, &der);
    std::string r = n > 0 ? std::string(reinterpret_cast<char*>(der), static_cast<size_t>(n)) : std::string();
    OPENSSL_free(der);
    X509_free(cert);
    return r;
}

void TServidorHttpsTeste::CortarResposta(httplib::Response& res, const std::string& parte, size_t total) {
    // The body is announced as total bytes, but only parte is written, on the first call, and
    // returning false ends the body there.
    res.set_content_provider(total, "text/xml", [parte](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write(parte.data(), parte.size());
        return false;
    });
}
