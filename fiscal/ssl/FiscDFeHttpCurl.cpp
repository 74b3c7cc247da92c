#include "fiscal/ssl/FiscDFeHttpCurl.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <memory>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscAutoridadesTLS.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/FiscTraceHttp.h"
#include "fiscal/xml/FiscMascaraSegredos.h"
#include "platform/os/RegistroFalhas.h"

namespace {

// What the TLS set-up of one request needs, and the alert it may receive.
struct TContextoTLS {
    const TCertificadoOpenSSL* Cliente = nullptr;
    std::string PastaCA;
    int Alerta = -1;
    bool CertificadoPedido = false;  // the server asked for one we do not present
};

int IndiceContexto() {
    static const int indice = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return indice;
}

TContextoTLS* Contexto(const SSL* ssl) {
    return static_cast<TContextoTLS*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), IndiceContexto()));
}

// The first fatal alert the server sends.
void AoInformar(const SSL* ssl, int onde, int valor) {
    if (!(onde & SSL_CB_ALERT) || !(onde & SSL_CB_READ) || (valor >> 8) != SSL3_AL_FATAL) return;
    TContextoTLS* c = Contexto(ssl);
    if (c && c->Alerta < 0) c->Alerta = valor & 0xFF;
}

// Called only when the server asks for a client certificate and none is set.
int SemCertificado(SSL* ssl, X509**, EVP_PKEY**) {
    if (TContextoTLS* c = Contexto(ssl)) c->CertificadoPedido = true;
    return 0;
}

CURLcode PrepararTLS(CURL*, void* sslctx, void* dados) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* c = static_cast<TContextoTLS*>(dados);
    SSL_CTX_set_ex_data(ctx, IndiceContexto(), c);
    SSL_CTX_set_info_callback(ctx, AoInformar);
    SSL_CTX_set_client_cert_cb(ctx, SemCertificado);
    SSL_CTX_set_cert_store(ctx, TAutoridadesTLS::Obter(c->PastaCA));
    if (!c->Cliente) return CURLE_OK;
    if (SSL_CTX_use_certificate(ctx, c->Cliente->Certificado()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, c->Cliente->ChavePrivada()) != 1)
        return CURLE_SSL_CERTPROBLEM;
    if (STACK_OF(X509)* cadeia = c->Cliente->Cadeia())
        for (int i = 0; i < sk_X509_num(cadeia); ++i) SSL_CTX_add1_chain_cert(ctx, sk_X509_value(cadeia, i));
    return CURLE_OK;
}

// The largest answer a service may send is the DF-e distribution's: at most
// 50 documents, each the Base64 of the gzip of an authorised NF-e, which the
// authority takes up to 500 KB. Even packed with no gain at all and its
// Base64 in lines, that is 50 x 4/3 x (500 KiB + its protocol) x 78/76, under
// 34 MiB. An answer past 36 MiB, counted as it arrives and after curl
// unpacks it, is cut off there: it takes no more memory than that, and the
// reading of what is within it is bounded by MarcacaoAlemDosLimites.
constexpr size_t CMaximoResposta = 36u * 1024 * 1024;

struct TCorpoResposta {
    std::string& Dados;
    bool Excedido = false;
};

size_t Escrever(char* dados, size_t tamanho, size_t n, void* destino) {
    auto* corpo = static_cast<TCorpoResposta*>(destino);
    if (corpo->Dados.size() + tamanho * n > CMaximoResposta) {
        corpo->Excedido = true;
        return 0;  // ends the transfer
    }
    corpo->Dados.append(dados, tamanho * n);
    return tamanho * n;
}

// The headers of the last answer (a redirection or "100 Continue" starts a new set).
size_t Cabecalho(char* dados, size_t tamanho, size_t n, void* destino) {
    auto* h = static_cast<THttpHeader*>(destino);
    std::string linha(dados, tamanho * n);
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
    if (linha.starts_with("HTTP/")) h->Clear();
    if (!linha.empty()) h->AddLine(linha);
    return tamanho * n;
}

int Progresso(void* abortar, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(abortar)->load() ? 1 : 0;
}

long VersaoTLS(TSSLType tipo) {
    switch (tipo) {
    case LT_TLSv1: return long{CURL_SSLVERSION_TLSv1_0} | long{CURL_SSLVERSION_MAX_TLSv1_0};
    case LT_TLSv1_1: return long{CURL_SSLVERSION_TLSv1_1} | long{CURL_SSLVERSION_MAX_TLSv1_1};
    case LT_TLSv1_2: return long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_TLSv1_2};
    case LT_TLSv1_3: return long{CURL_SSLVERSION_TLSv1_3} | long{CURL_SSLVERSION_MAX_TLSv1_3};
    default: return long{CURL_SSLVERSION_TLSv1_2};  // LT_all: 1.2 or newer
    }
}

std::string Aspas(const std::string& s) { return "\"" + fiscstr::ReplaceAll(s, "\"", "\"\"") + "\""; }

// The request headers: the caller's, then the body's type (its charset
// once), the accepted charset, the SOAP action, and no "Expect".
curl_slist* Cabecalhos(const THttpHeader& pedido, const std::string& mime, const std::string& acao) {
    THttpHeader h = pedido;
    if (!mime.empty()) {
        std::string tipo = mime;
        if (fiscstr::Lower(tipo).find("charset=") == std::string::npos) tipo += "; charset=utf-8";
        // SOAP 1.2 carries the action in the media type as well.
        if (!acao.empty() && fiscstr::Lower(tipo).starts_with("application/soap+xml") &&
            fiscstr::Lower(tipo).find("action=") == std::string::npos)
            tipo += "; action=" + Aspas(acao);
        h.AddHeader("Content-Type", tipo);
    }
    h.AddHeader("Accept-Charset", "utf-8");
    if (!acao.empty()) h.AddHeader("SOAPAction", Aspas(acao));
    curl_slist* lista = nullptr;
    for (const auto& l : h.Linhas()) lista = curl_slist_append(lista, l.c_str());
    return curl_slist_append(lista, "Expect:");
}

// HTTP/1.1, every content coding curl unpacks asked for and unpacked (a
// balancer in front of an authority may pack its answers, asked or not),
// redirections (at most 10, HTTP and HTTPS only; the eleventh is the
// answer), a total time-out, and the progress call that lets Abortar stop
// the transfer.
void ConfigurarConexao(CURL* c, int timeOut) {
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progresso);
    if (timeOut <= 0) return;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeOut));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeOut));
}

// Peer and name verified; the authorities come from TAutoridadesTLS in the
// context set-up, not from a file curl would read for every request.
void ConfigurarTLS(CURL* c, TSSLType tipo, TContextoTLS& tls) {
    curl_easy_setopt(c, CURLOPT_SSLVERSION, VersaoTLS(tipo));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, PrepararTLS);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &tls);
}

// Without a proxy host, curl follows the environment's proxy settings.
void ConfigurarProxy(CURL* c, const TDFeSSL& ssl) {
    if (ssl.ProxyHost.empty()) return;
    std::string proxy = ssl.ProxyHost;
    if (std::atoi(ssl.ProxyPort.c_str()) > 0) proxy += ":" + ssl.ProxyPort;
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
    if (fiscstr::Trim(ssl.ProxyUser).empty()) return;
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, ssl.ProxyUser.c_str());
    if (!fiscstr::Trim(ssl.ProxyPass).empty()) curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, ssl.ProxyPass.c_str());
}

// The steps of the exchange as curl reports them, into the trace.
int Rastrear(CURL*, curl_infotype tipo, char* dados, size_t n, void* destino) {
    const auto* trace = static_cast<const TTraceHttp*>(destino);
    const std::string_view texto(dados, n);
    switch (tipo) {
    case CURLINFO_TEXT: trace->Escrever(fiscstr::Trim(texto)); break;
    case CURLINFO_HEADER_OUT: trace->Escrever("Send\r\n" + TTraceHttp::SemCredenciais(texto)); break;
    case CURLINFO_DATA_OUT:
        trace->Escrever("  SendData: " + std::to_string(n) + " bytes\r\n" + MascararSegredos(std::string(texto)));
        break;
    case CURLINFO_HEADER_IN: trace->Escrever("  Response Header: " + TTraceHttp::SemCredenciais(fiscstr::Trim(texto))); break;
    case CURLINFO_DATA_IN: trace->Escrever("  BytesRead: " + std::to_string(n)); break;
    default: break;
    }
    return 0;
}

} // namespace

void TDFeHttpCurl::PrepararRequisicao() {
    TDFeSSLHttpClass::PrepararRequisicao();
    HeaderResp.Clear();
    FErro = {};
    FAbortar = false;
}

void TDFeHttpCurl::Falhar(const TErroHttp& erro) {
    FErro = erro;
    InternalErrorCode = erro.Codigo;
    throw EFiscDFeException(LastErrorDesc());
}

void TDFeHttpCurl::Execute() {
    PrepararRequisicao();
    if (ProtocoloRecusado(FpDFeSSL.SSLType))
        Falhar({12157, "o protocolo " + SSLTypeNome(FpDFeSSL.SSLType) +
                           " não é suportado; use TLS 1.2 ou superior"});
    TContextoTLS tls;
    tls.PastaCA = FpDFeSSL.PastaStore() + "ca/";
    if (FpDFeSSL.UseCertificateHTTP) tls.Cliente = FpDFeSSL.CertContext();

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(
        Cabecalhos(HeaderReq, MimeType, SoapAction), curl_slist_free_all);
    if (!curl) Falhar({12029, "não foi possível iniciar a conexão"});
    CURL* c = curl.get();
    char erro[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_URL, URL.c_str());
    if (Method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, DataReq.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(DataReq.size()));
    } else if (Method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Method.c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escrever);
    TCorpoResposta corpo{DataResp};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Cabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &HeaderResp);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &FAbortar);
    ConfigurarConexao(c, FpDFeSSL.TimeOut);
    ConfigurarTLS(c, FpDFeSSL.SSLType, tls);
    ConfigurarProxy(c, FpDFeSSL);
    const TTraceHttp trace(LogFile);
    if (trace.Ativo()) {
        trace.Escrever("OpenRequest, Method: " + Method + ", URL: " + URL);
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Rastrear);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trace);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }

    CURLcode rc = curl_easy_perform(c);
    long status = 0, verificacao = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacao);
    HTTPResultCode = static_cast<int>(status);
    // After ten redirections the last one is the answer.
    if (rc == CURLE_TOO_MANY_REDIRECTS && status >= 300 && status < 400) rc = CURLE_OK;
    if (trace.Ativo())
        trace.Escrever("  Response Data: " + std::to_string(DataResp.size()) + " bytes\r\n" + MascararSegredos(DataResp));
    if (corpo.Excedido) {
        DataResp.clear();
        Falhar({12017, "a resposta do servidor passou de " + std::to_string(CMaximoResposta / (1024 * 1024)) +
                           " MiB e foi recusada"});
    }
    // Our writer refuses nothing short of the limit above: a write error is
    // curl's unpacking of a content coding that cannot be read (brotli's
    // decoder ends so, where gzip's and deflate's end in a coding error).
    if (rc == CURLE_WRITE_ERROR) rc = CURLE_BAD_CONTENT_ENCODING;
    if (rc != CURLE_OK) {
        const std::string causa = *erro ? erro : curl_easy_strerror(rc);
        RegistraFalha("HTTPS", URL + ": " + causa);
        Falhar(MapearFalhaCurl({rc, verificacao, tls.Alerta, tls.CertificadoPedido, causa}));
    }
}
