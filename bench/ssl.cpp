// Certificates, signing, validation and HTTPS, side by side with xmlsec1.
//
// The xmlsec1 figure is its library called in-process (xmlsec1-openssl, the
// same key from PEM, the same document with the same template, parsed and
// serialised each time as our Assinar does), not the command line minus its
// start-up.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/xml/Signature.h"
#include "tests/support/fiscal/NFCeEscrita.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/ServidorHttpsTeste.h"

namespace fs = std::filesystem;

namespace {

// Built from the compile-time PDV_SOURCE_DIR, so the validation benchmark needs the source tree's
// schema folder to be present where the binary was configured.
const std::string Esquema = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string Ler(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

fs::path Pasta() {
    // The function-local static runs this lambda once per process, so the folder is created and
    // the CA copied only on the first call; the pid suffix keeps separate runs from colliding on
    // copy_file, which fails if the target already exists.
    static const fs::path p = [] {
        fs::path d = fs::temp_directory_path() / ("bench_ssl_" + std::to_string(::getpid()));
        fs::create_directories(d / "ca");
        fs::copy_file(TPkiTeste::Padrao().CaCert, d / "ca" / "teste.pem");
        return d;
    }();
    return p;
}

// A facade with the system's back-ends and the test client certificate.
struct Facade {
    TDFeSSL ssl;
    // Built outside each timed loop, so loading the client certificate is never part of the
    // measured time; the certificate is loaded last, after the password and PFX bytes are set.
    Facade() {
        ssl.SetSSLCryptLib(cryWinCrypt);
        ssl.SetSSLHttpLib(httpWinHttp);
        ssl.SetSSLXmlSignLib(xsLibXml2);
        ssl.PastaCertificados = Pasta().string();
        ssl.SetSenha(TPkiTeste::Senha);
        ssl.SetDadosPFX(Ler(TPkiTeste::Padrao().ClientePfx));
        ssl.CarregarCertificado();
    }
};

void BM_AssinarNfce30(benchmark::State& state) {
    Facade f;
    const std::string xml = EscreverNFCe(30).Xml;
    for (auto _ : state) benchmark::DoNotOptimize(f.ssl.Assinar(xml, "NFe", "infNFe"));
}
BENCHMARK(BM_AssinarNfce30)->Unit(benchmark::kMillisecond);

void BM_XmlSecAssinarNfce30(benchmark::State& state) {
    // xmlsec is initialised library, then crypto app, then crypto, and shut down in the reverse
    // order after the loop.
    xmlSecInit();
    xmlSecCryptoAppInit(nullptr);
    xmlSecCryptoInit();
    const TPkiTeste& pki = TPkiTeste::Padrao();
    xmlSecKeyPtr chave =
        xmlSecCryptoAppKeyLoad(pki.ClienteChave.c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    xmlSecCryptoAppKeyCertLoad(chave, pki.ClienteCert.c_str(), xmlSecKeyDataFormatPem);
    const TNFCeEscrita nfce = EscreverNFCe(30);
    std::string xml = nfce.Xml;
    // Puts the signature template just before the last closing root tag (6 is the length of
    // "</NFe>"), matching what our signer signs; if that tag were absent, rfind gives npos and
    // replace throws.
    xml.replace(xml.rfind("</NFe>"), 6, SignatureTemplate(nfce.Id, true, "", dgstSHA1, "") + "</NFe>");
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        // Each iteration parses afresh, so the Id attribute of infNFe must be registered as an XML
        // ID on every new document; without a DTD, xmlsec could not resolve the reference to "#Id"
        // otherwise.
        xmlNodePtr inf = xmlSecFindNode(xmlDocGetRootElement(doc), BAD_CAST "infNFe",
                                        BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        xmlAttrPtr id = xmlHasProp(inf, BAD_CAST "Id");
        xmlChar* valor = xmlNodeListGetString(doc, id->children, 1);
        xmlAddID(nullptr, doc, valor, id);
        xmlFree(valor);
        xmlNodePtr no = xmlSecFindNode(xmlDocGetRootElement(doc), xmlSecNodeSignature, xmlSecDSigNs);
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
        // The context destroys its signKey along with itself, so it gets a copy and the loaded key
        // stays usable for later iterations.
        ctx->signKey = xmlSecKeyDuplicate(chave);
        if (xmlSecDSigCtxSign(ctx, no) < 0) state.SkipWithError("xmlsec falhou");
        xmlChar* saida = nullptr;
        int n = 0;
        // Serialising the signed document keeps the comparison fair with Assinar, which also
        // returns text.
        xmlDocDumpMemory(doc, &saida, &n);
        benchmark::DoNotOptimize(saida);
        xmlFree(saida);
        xmlSecDSigCtxDestroy(ctx);
        xmlFreeDoc(doc);
    }
    xmlSecKeyDestroy(chave);
    xmlSecCryptoShutdown();
    xmlSecCryptoAppShutdown();
    xmlSecShutdown();
}
BENCHMARK(BM_XmlSecAssinarNfce30)->Unit(benchmark::kMillisecond);

void BM_ValidarNfe400SchemaEmCache(benchmark::State& state) {
    Facade f;
    const std::string assinado = f.ssl.Assinar(EscreverNFCe(30).Xml, "NFe", "infNFe");
    std::string msg;
    // This untimed first call checks the signed document really passes, so the loop never times a
    // failing validation, and every timed call follows an earlier use of the same schema.
    if (!f.ssl.Validar(assinado, Esquema, msg)) state.SkipWithError(msg.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(f.ssl.Validar(assinado, Esquema, msg));
}
BENCHMARK(BM_ValidarNfe400SchemaEmCache)->Unit(benchmark::kMillisecond);

void BM_CarregarPfx(benchmark::State& state) {
    Facade f;
    // The PFX bytes are read from disk once, so the loop times only setting and parsing them.
    const std::string dados = Ler(TPkiTeste::Padrao().ClientePfx);
    for (auto _ : state) {
        f.ssl.SetDadosPFX(dados);
        f.ssl.CarregarCertificado();
    }
}
BENCHMARK(BM_CarregarPfx)->Unit(benchmark::kMillisecond);

void BM_ListarStore20Pfx(benchmark::State& state) {
    Facade f;
    const fs::path loja = Pasta() / "loja";
    // The store of 20 PFX files is created once per process folder and reused by later runs of
    // this benchmark.
    if (!fs::exists(loja)) TPkiTeste::CriarLoja(loja.string(), 20);
    f.ssl.PastaCertificados = loja.string();
    for (auto _ : state) {
        f.ssl.LerCertificadosStore();
        if (f.ssl.ListaCertificados().Count() != 20) state.SkipWithError("lista incompleta");
    }
}
BENCHMARK(BM_ListarStore20Pfx)->Unit(benchmark::kMillisecond);

long MemoriaResidenteKB() {
    std::ifstream f("/proc/self/statm");
    long total = 0, residente = 0;
    f >> total >> residente;
    // statm's second field is resident pages; with 4096-byte pages the factor is 4, so 2500 pages
    // give 10000 KiB.
    return residente * (sysconf(_SC_PAGESIZE) / 1024);
}

// 1,000 exchanges with the client certificate after a warm-up of 300; the
// counters give the wall time per exchange and the resident memory gained
// over the thousand.
void BM_Https1000Trocas(benchmark::State& state) {
    const TPkiTeste& pki = TPkiTeste::Padrao();
    TServidorHttpsTeste servidor({pki.ServidorCert, pki.ServidorChave, pki.CaCert});
    // Each exchange gets the request body echoed back inside <ok>, so the response size follows
    // the request.
    servidor.Http().Post("/ws", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<ok>" + req.body + "</ok>", "application/soap+xml");
    });
    servidor.Iniciar();
    Facade f;
    const std::string url = servidor.Url("/ws");
    const std::string pedido = "<consStatServ versao=\"4.00\"><tpAmb>2</tpAmb><cUF>16</cUF></consStatServ>";
    // These 300 untimed exchanges put one-time costs before the measured thousand.
    for (int i = 0; i < 300; ++i) f.ssl.Enviar(pedido, url, "acao");
    long antes = 0, depois = 0;
    double ms = 0;
    for (auto _ : state) {
        antes = MemoriaResidenteKB();
        const auto inicio = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(f.ssl.Enviar(pedido, url, "acao"));
        // Total milliseconds over the thousand exchanges, divided by 1000: 2500 ms in all gives
        // 2.5 per exchange.
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count() / 1000;
        depois = MemoriaResidenteKB();
    }
    state.counters["ms_por_troca"] = ms;
    state.counters["rss_inicio_kb"] = static_cast<double>(antes);
    state.counters["rss_ganho_kb"] = static_cast<double>(depois - antes);
}
// A single iteration, so the counters describe exactly one run of the thousand exchanges.
BENCHMARK(BM_Https1000Trocas)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
