/*
 * Exercises the fiscal facade's HTTPS transport against a local test server, and the header
 * container used for its requests. In SetUp the Transporte fixture copies the test CA into
 * store/ca, loads the client PFX and sets a 5000 ms time-out. Each test then calls Subir or
 * SubirPadrao, so the server's routes exist before the first send. Route handlers run on the
 * server's thread and record what they saw in the shared Visto under its mutex, and the test reads
 * it afterwards. Falha turns an expected failed send into its exception message, so tests can
 * check the wording, the internal code and that no URL or secret appears.
 */
#include <gtest/gtest.h>

#include <regex>

#include <filesystem>
#include <mutex>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscHttpHeader.h"
#include "platform/os/RegistroFalhas.h"
#include "tests/fiscal/ssl/FacadeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/ServidorHttpsTeste.h"

namespace fs = std::filesystem;

namespace {

TEST(HttpHeader, AddReplacesByPrefixAndValueIsTrimmed) {
    THttpHeader h;
    h.AddHeader("Content-Type", "text/xml");
    h.AddHeader("SOAPAction", "\"a\"");
    h.AddHeader("Content-Type", "application/soap+xml");
    // The second Content-Type replaced the first in place rather than being appended, so two
    // headers remain and Content-Type keeps its first position in Text().
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.Text(), "Content-Type: application/soap+xml\r\nSOAPAction: \"a\"\r\n");
    h.AddLine("X-Pad:    valor  ");
    // AddLine splits the raw line at the colon and trims the value on both sides: "X-Pad:    valor
    // " yields "valor".
    EXPECT_EQ(h.GetHeaderValue("X-Pad"), "valor");
    EXPECT_EQ(h.GetHeaderValue("content-type"), "");  // case-sensitive
}

// What the server saw of the last request.
struct Visto {
    // Guards every field below, because the handlers write them on the server's thread while the
    // test body reads them.
    std::mutex m;
    std::string contentType, soapAction, expect, sujeito, corpo, autorizacao;
    int redirecionamentos = 0;
};

class Transporte : public FacadeFixture {
protected:
    Visto visto;
    std::unique_ptr<TServidorHttpsTeste> servidor;

    void SetUp() override {
        FacadeFixture::SetUp();
        // Putting the test CA in this folder is what makes the transport trust the test server;
        // ServerOfAnUnknownAuthorityIsRefused removes it to prove this.
        fs::create_directories(dir / "store" / "ca");
        fs::copy_file(pki.CaCert, dir / "store" / "ca" / "teste.pem");
        UsarPfx(pki.ClientePfx);
        // Tests that lower or raise the time-out set it back to this value before sending again.
        ssl.TimeOut = 5000;
    }
    void TearDown() override {
        // Stops the server before the base fixture's own cleanup runs.
        servidor.reset();
        FacadeFixture::TearDown();
    }
    void Subir(const std::string& cert, const std::string& chave, const std::string& caClientes) {
        servidor = std::make_unique<TServidorHttpsTeste>(TOpcoesServidorHttps{cert, chave, caClientes});
        auto& http = servidor->Http();
        // Echoes the request body wrapped in <resposta>, so a test can predict the exact answer
        // and its length.
        http.Post("/ws", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(visto.m);
            visto.contentType = req.get_header_value("Content-Type");
            visto.soapAction = req.get_header_value("SOAPAction");
            visto.expect = req.get_header_value("Expect");
            visto.sujeito = TServidorHttpsTeste::SujeitoCliente(req);
            visto.autorizacao = req.get_header_value("Authorization");
            visto.corpo = req.body;
            res.set_content("<resposta>" + req.body + "</resposta>", "application/soap+xml");
        });
        // Answers with the status taken from the path, for example /status/500 gives 500, always
        // with the body <falha/>.
        http.Post("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("<falha/>", "text/xml");
        });
        http.Post("/lento", [this](const httplib::Request&, httplib::Response& res) {
            // Sleeps 5 s, longer than every time-out the tests set here (300 ms and 1500 ms), so
            // only the client's time-out can end the exchange.
            servidor->Esperar(std::chrono::seconds(5));
            res.set_content("<tarde/>", "text/xml");
        });
        // Endless redirections; a POST is followed as a GET.
        const auto redirecionar = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(visto.m);
            ++visto.redirecionamentos;
            res.status = 302;
            // Each hop adds one to the number in the path: /redir/0 points to /redir/1, and so on
            // without end.
            res.set_header("Location", "/redir/" + std::to_string(std::stoi(req.matches[1]) + 1));
            res.set_content("<mudou/>", "text/html");
        };
        http.Post("/redir/(\\d+)", redirecionar);
        http.Get("/redir/(\\d+)", redirecionar);
        http.Post("/vazio", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/soap+xml");
        });
        http.Post("/cortado", [](const httplib::Request&, httplib::Response& res) {
            // Answers with a cut-off response, so the client sees the connection close before the
            // body is complete.
            TServidorHttpsTeste::CortarResposta(res, "<resposta>metade", 4000);
        });
        servidor->Iniciar();
    }
    void SubirPadrao() { Subir(pki.ServidorCert, pki.ServidorChave, pki.CaCert); }
    // The message of the failed send.
    std::string Falha(const std::string& url) {
        // Every send here uses the same body and SOAP action, so only the URL and the ssl settings
        // decide the outcome.
        try {
            ssl.Enviar("<pedido/>", url, "http://acao/teste");
        } catch (const EFiscDFeException& e) {
            return e.what();
        }
        // Reaching here means the send succeeded; the failure is recorded but not fatal, and the
        // empty string makes the caller's own checks fail too.
        ADD_FAILURE() << "o envio deveria falhar: " << url;
        return {};
    }
};

TEST_F(Transporte, RightCertificateExchangesWithSoapHeaders) {
    SubirPadrao();
    // The non-ASCII body must come back byte for byte, so the transport neither re-encodes nor
    // trims it.
    const std::string resposta = ssl.Enviar("<pedido>ção</pedido>", servidor->Url("/ws"), "http://acao/teste");
    EXPECT_EQ(resposta, "<resposta><pedido>ção</pedido></resposta>");
    EXPECT_EQ(ssl.HTTPResultCode(), 200);
    EXPECT_EQ(ssl.InternalErrorCode(), 0);
    {
    std::lock_guard<std::mutex> l(visto.m);
    EXPECT_EQ(visto.contentType, "application/soap+xml; charset=utf-8; action=\"http://acao/teste\"");
    EXPECT_EQ(visto.soapAction, "\"http://acao/teste\"");
    EXPECT_EQ(visto.expect, "");
    // The server's view of the client certificate subject carries the company name and CNPJ joined
    // by a colon, which proves the client PFX was presented.
    EXPECT_NE(visto.sujeito.find(std::string(TPkiTeste::RazaoSocial) + ":" + TPkiTeste::CNPJ), std::string::npos);
    }
    EXPECT_FALSE(ssl.SSLHttpClass().HeaderResp.GetHeaderValue("Content-Type").empty());
    // A body large enough for curl to ask "Expect: 100-continue" goes without it.
    const std::string grande = "<lote>" + std::string(2 * 1024 * 1024, 'x') + "</lote>";
    // The echo adds 21 bytes: "<resposta>" is 10 and "</resposta>" is 11.
    EXPECT_EQ(ssl.Enviar(grande, servidor->Url("/ws"), "").size(), grande.size() + 21);
    EXPECT_EQ(visto.expect, "");
    EXPECT_EQ(visto.corpo, grande);
}

// Ten redirections are followed; the eleventh 3xx is the answer.
TEST_F(Transporte, AfterTenRedirectionsTheLastOneIsTheAnswer) {
    SubirPadrao();
    const std::string erro = Falha(servidor->Url("/redir/0"));
    EXPECT_EQ(erro, "O servidor da SEFAZ respondeu com erro (HTTP 302).");
    EXPECT_EQ(ssl.HTTPResultCode(), 302);
    EXPECT_EQ(visto.redirecionamentos, 11);
}

// The trace shows each step and the bytes sent, never a credential.
TEST_F(Transporte, TraceFileWithoutCredentials) {
    SubirPadrao();
    ssl.SSLHttpClass().LogFile = Caminho("http.log");
    // An arbitrary credential; the test checks only that this exact text reaches the server but
    // never the trace file.
    const std::string credencial = "Basic dXN1YXJpbzpzZWdyZWRv";
    EXPECT_EQ(ssl.Enviar("<pedido>ç</pedido>", servidor->Url("/ws"), "http://acao/teste", "", credencial),
              "<resposta><pedido>ç</pedido></resposta>");
    EXPECT_EQ(visto.autorizacao, credencial);
    const std::string log = Ler(dir / "http.log");
    EXPECT_EQ(log.find("dXN1YXJpbzpzZWdyZWRv"), std::string::npos) << log;
    EXPECT_NE(log.find("Authorization: ***"), std::string::npos) << log;
    // 19 bytes is the UTF-8 length: "<pedido>" 8, "ç" 2, "</pedido>" 9.
    EXPECT_NE(log.find("  SendData: 19 bytes\r\n<pedido>ç</pedido>"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenRequest, Method: POST, URL: " + servidor->Url("/ws")), std::string::npos) << log;
    EXPECT_NE(log.find("  Response Data: "), std::string::npos) << log;
    // With ECMAScript syntax and no multiline flag, ^ anchors at the start of the file, so the log
    // must begin with a timestamp of the form hh:mm:ss:mmm.
    EXPECT_TRUE(std::regex_search(log, std::regex("^\\d\\d:\\d\\d:\\d\\d:\\d{3} - "))) << log;
    // Without a file nothing is traced.
    ssl.SSLHttpClass().LogFile.clear();
    fs::remove(dir / "http.log");
    // Sent after the file was removed, so any trace would recreate it.
    ssl.Enviar("<pedido/>", servidor->Url("/ws"), "");
    EXPECT_FALSE(fs::exists(dir / "http.log"));
}

// The wait is the time-out in whole seconds; the send left behind is aborted.
TEST_F(Transporte, SendThreadGivesUpAtTheTimeOut) {
    SubirPadrao();
    // The first send checks that the threaded path still returns a normal answer before the
    // failing cases.
    ssl.TimeOutPorThread = true;
    EXPECT_EQ(ssl.Enviar("<pedido>1</pedido>", servidor->Url("/ws"), "http://acao/teste"),
              "<resposta><pedido>1</pedido></resposta>");
    // 1500 ms rounds down to a 1 s wait, which the bounds below check: at least 1000 ms and under
    // 1500 ms, far less than the server's 5 s sleep.
    ssl.TimeOut = 1500;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Falha(servidor->Url("/lento")), "Timeout - Não foi possível obter a resposta do servidor");
    const auto espera = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(espera, std::chrono::milliseconds(1000));
    EXPECT_LT(espera, std::chrono::milliseconds(1500));
    ssl.TimeOut = 5000;
    // An empty answer in time is no answer.
    EXPECT_EQ(Falha(servidor->Url("/vazio")), "Timeout - Não foi possível obter a resposta do servidor");
    // On the threaded path an error raised during the send keeps its text, prefixed by "Erro na
    // thread de envio: ".
    const std::string erro = Falha(servidor->Url("/status/500"));
    EXPECT_EQ(erro, "Erro na thread de envio: O servidor da SEFAZ respondeu com erro (HTTP 500: erro interno do "
                    "servidor). O serviço pode estar instável: tente de novo mais tarde.");
    // A normal exchange after the time-outs shows that the abandoned sends left the client usable.
    EXPECT_EQ(ssl.Enviar("<pedido>2</pedido>", servidor->Url("/ws"), ""), "<resposta><pedido>2</pedido></resposta>");
}

TEST_F(Transporte, RefusedHandshakesAndBrokenExchanges) {
    SubirPadrao();
    struct Caso {
        std::string nome;
        std::function<void()> preparar;
        std::string caminho, host, codigo, texto;
    };
    const std::vector<Caso> casos{
        {"sem certificado do cliente", [&] { ssl.UseCertificateHTTP = false; }, "/ws", "127.0.0.1", "12157",
         "o servidor exige o certificado digital do cliente"},
        // Under TLS 1.2 the server's refusal arrives inside the handshake; see
        // RefusedClientCertificateUnderTls13 for the newer protocol.
        {"cliente de outra autoridade", [&] { UsarPfx(pki.ClienteOutraCaPfx); ssl.SSLType = LT_TLSv1_2; }, "/ws", "127.0.0.1", "12157",
         "o servidor não reconhece a autoridade certificadora do certificado digital"},
        {"cliente vencido", [&] { UsarPfx(pki.ClienteVencidoPfx); ssl.SSLType = LT_TLSv1_2; }, "/ws", "127.0.0.1", "12157",
         "o servidor recusou o certificado digital: certificado vencido"},
        {"nome do servidor", [] {}, "/ws", "localhost", "12175",
         "o nome do servidor não confere com o seu certificado"},
        {"tempo esgotado", [&] { ssl.TimeOut = 300; }, "/lento", "127.0.0.1", "12002", "TimeOut de Requisição"},
        {"resposta cortada", [] {}, "/cortado", "127.0.0.1", "12030", "A conexão com o servidor foi redefinida"},
        {"SSLv3", [&] { ssl.SSLType = LT_SSLv3; }, "/ws", "127.0.0.1", "12157",
         "o protocolo SSL 3.0 não é suportado; use TLS 1.2 ou superior"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Resetting every setting a case may change keeps one case from leaking into the next;
        // preparar runs after the reset so it can override them.
        UsarPfx(pki.ClientePfx);
        ssl.UseCertificateHTTP = true;
        ssl.TimeOut = 5000;
        ssl.SSLType = LT_all;
        c.preparar();
        // The "nome do servidor" case reaches the same server under another host name, the only
        // thing it changes.
        const std::string msg = Falha(servidor->Url(c.caminho, c.host));
        // The codes, then the failure in Portuguese; the address only in the log.
        EXPECT_TRUE(msg.starts_with("Erro Interno: " + c.codigo + "\r\nErro HTTP: ")) << msg;
        EXPECT_NE(msg.find("\r\nErro: "), std::string::npos) << msg;
        EXPECT_EQ(msg.find("URL"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.texto), std::string::npos) << msg;
        // The test PKI password must never appear in a message.
        EXPECT_EQ(msg.find(TPkiTeste::Senha), std::string::npos);
        // The code in the message and InternalErrorCode must agree.
        EXPECT_EQ(ssl.InternalErrorCode(), std::stoi(c.codigo));
    }
}

// Under TLS 1.3 the client has finished its handshake when the server
// refuses its certificate; the server's alert may then be lost to the reset
// connection, but the exchange is refused all the same.
TEST_F(Transporte, RefusedClientCertificateUnderTls13) {
    SubirPadrao();
    ssl.SSLType = LT_TLSv1_3;
    for (const std::string& pfx : {pki.ClienteOutraCaPfx, pki.ClienteVencidoPfx}) {
        UsarPfx(pfx);
        const std::string msg = Falha(servidor->Url("/ws"));
        // Either code is accepted, because which error the client sees depends on whether the
        // server's alert arrives before the reset.
        EXPECT_TRUE(ssl.InternalErrorCode() == 12157 || ssl.InternalErrorCode() == 12030) << msg;
        // No body reached the handler, so the refusal happened before any request data was
        // accepted.
        EXPECT_TRUE(visto.corpo.empty());
    }
}

TEST_F(Transporte, ServerOfAnUnknownAuthorityIsRefused) {
    Subir(pki.ServidorOutraCaCert, pki.ServidorOutraCaChave, pki.CaCert);
    const std::string msg = Falha(servidor->Url("/ws"));
    EXPECT_TRUE(msg.starts_with("Erro Interno: 12045\r\nErro HTTP: 0\r\nErro: ")) << msg;
    EXPECT_EQ(msg.find(servidor->Url("/ws")), std::string::npos) << msg;
    EXPECT_NE(msg.find("Certificado raiz não é confiável pelo provedor de confiança"), std::string::npos);
    // The folder of extra authorities is what made the test CA trusted.
    servidor.reset();
    // The server is restarted with the default certificates, so the only change is the missing CA
    // folder.
    SubirPadrao();
    fs::remove_all(dir / "store" / "ca");
    EXPECT_NE(Falha(servidor->Url("/ws")).find("Erro Interno: 12045"), std::string::npos);
}

TEST_F(Transporte, StatusCodesAndTlsVersions) {
    SubirPadrao();
    // A 202 returns its body like a success, while the 203 below raises an error.
    EXPECT_EQ(ssl.Enviar("<a/>", servidor->Url("/status/202"), ""), "<falha/>");
    // The status in Portuguese; the body and the address go to the log of failures only.
    const size_t antes = TamanhoArquivo(ArquivoFalhas());
    const std::string msg = Falha(servidor->Url("/status/203"));
    EXPECT_EQ(msg, "O servidor da SEFAZ respondeu com erro (HTTP 203).");
    // Reads only what was appended to the log of failures since the size taken before the send, so
    // earlier entries cannot satisfy the checks.
    const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
    EXPECT_NE(log.find("SEFAZ: Erro Interno: 0  Erro HTTP: 203  URL: " + servidor->Url("/status/203")),
              std::string::npos) << log;
    EXPECT_NE(log.find("<falha/>"), std::string::npos) << log;
    // With the last argument false, a 500 returns its body instead of raising, and HTTPResultCode
    // still reports the status.
    EXPECT_EQ(ssl.Enviar("<a/>", servidor->Url("/status/500"), "", "", "", false), "<falha/>");
    EXPECT_EQ(ssl.HTTPResultCode(), 500);
    for (TSSLType tipo : {LT_all, LT_TLSv1_2, LT_TLSv1_3}) {
        ssl.SSLType = tipo;
        EXPECT_EQ(ssl.Enviar("<a/>", servidor->Url("/ws"), ""), "<resposta><a/></resposta>") << SSLTypeToStr(tipo);
    }
}

// A failed exchange tells the person in Portuguese; what libcurl itself said
// (English, with the address) is kept in the log of failures.
TEST_F(Transporte, LibcurlsOwnWordsGoOnlyToTheLogOfFailures) {
    SubirPadrao();
    // A free port with nothing listening, so the connection is refused.
    const std::string fechado = "https://127.0.0.1:" + std::to_string(PortaLivre()) + "/ws";
    struct Caso {
        std::string url, descricao, causa;
    };
    for (const Caso& c : {
             Caso{fechado, "Erro: Conexão com o Servidor falhou", "Failed to connect to 127.0.0.1"},
             Caso{servidor->Url("/cortado"),
                  "A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi "
                  "encontrado: a resposta do servidor chegou incompleta",
                  "transfer closed with"},
         }) {
        SCOPED_TRACE(c.url);
        const size_t antes = TamanhoArquivo(ArquivoFalhas());
        const std::string msg = Falha(c.url);
        EXPECT_NE(msg.find(c.descricao), std::string::npos) << msg;
        // libcurl's English cause must stay out of the message but appear, after " HTTPS: " and
        // the URL, in the log of failures.
        EXPECT_EQ(msg.find(c.causa), std::string::npos) << msg;
        const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
        EXPECT_NE(log.find(" HTTPS: " + c.url + ": " + c.causa), std::string::npos) << log;
    }
}

TEST_F(Transporte, ProxyPasswordStaysOutOfTheMessage) {
    ssl.ProxyHost = "127.0.0.1";
    ssl.ProxyPort = "9";  // discard: nothing listens there
    ssl.ProxyUser = "usuario";
    ssl.ProxyPass = "Segredo#Proxy";
    const std::string msg = Falha("https://127.0.0.1:9/ws");
    // Only the code's prefix is checked; the rest of the wording is free, as long as the proxy
    // password is absent.
    EXPECT_TRUE(msg.starts_with("Erro Interno: 12029")) << msg;
    EXPECT_EQ(msg.find("Segredo#Proxy"), std::string::npos);
}

} // namespace

namespace {

// A PFX downloaded from an address is cached in ArquivoPFX: while the cached
// certificate has more than 15 days left, no download happens.
TEST_F(Transporte, PfxFromAnAddressIsDownloadedOnceAndCached) {
    // Unlike Subir, this server gets an empty client-authority option, and its only route serves
    // the client PFX for download.
    servidor = std::make_unique<TServidorHttpsTeste>(TOpcoesServidorHttps{pki.ServidorCert, pki.ServidorChave, ""});
    // Counts downloads, which shows whether the cache was used.
    int pedidos = 0;
    const std::string pfx = Ler(pki.ClientePfx);
    servidor->Http().Get("/cert.pfx", [&](const httplib::Request&, httplib::Response& res) {
        ++pedidos;
        res.set_content(pfx, "application/x-pkcs12");
    });
    servidor->Iniciar();
    const std::string cache = Caminho("cache/certificado.pfx");
    ssl.SetURLPFX(servidor->Url("/cert.pfx"));
    ssl.SetArquivoPFX(cache);
    // Reading the CNPJ is what loads the certificate and triggers the first download, after which
    // the cache file holds the downloaded bytes.
    EXPECT_EQ(ssl.CertCNPJ(), TPkiTeste::CNPJ);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(Ler(cache), pfx);
    // A second load finds a valid cached certificate and does not download again.
    ssl.CarregarCertificado();
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(ssl.UseCertificateHTTP);

    ssl.SetURLPFX(servidor->Url("/nada.pfx"));
    // A new cache path has no file yet, so a download is required, and /nada.pfx has no route, so
    // the server answers 404.
    ssl.SetArquivoPFX(Caminho("outro.pfx"));
    try {
        ssl.CarregarCertificado();
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_EQ(std::string(e.what()), "Http erro 404, baixando Certificado de " + servidor->Url("/nada.pfx"));
    }
}

} // namespace
