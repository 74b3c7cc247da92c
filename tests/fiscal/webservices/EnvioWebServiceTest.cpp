// A free envelope sent to a given address and action over the component's
// transport: here a status query written by hand, answered by the fake authority.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/base/FiscXmlUtil.h"

namespace webservices {
namespace {

const std::string kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
const std::string kPedido = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2"
                            "</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
// The hand-written query is wrapped in a SOAP 1.2 envelope for the status service.
const std::string kEnvelope = EnvelopePedido(kWsdl, kPedido);
// The action is the service's namespace followed by its operation name.
const std::string kAcao = kWsdl + "/nfeStatusServicoNF";

class EnvioWebService : public WebServicesFixture {
protected:
    TNFeEnvioWebService& s() { return nfe->WebServices().EnvioWebService; }
};

TEST_F(EnvioWebService, TheEnvelopeGoesAsWrittenAndTheBodyComesBack) {
    std::vector<TStatusFiscNFe> estados;
    // Every status change is recorded, so the test can check that a free send passes through
    // stEnvioWebService and back to stIdle.
    nfe->OnStatusChange = [&](TFiscDFe&) { estados.push_back(nfe->Status()); };
    s().XMLEnvio = kEnvelope;
    s().URLEnvio = autoridade->Url(TAutoridadeFiscalTeste::StatusServico);
    s().SOAPActionEnvio = kAcao;
    ASSERT_TRUE(s().Executar());
    EXPECT_EQ(estados, (std::vector<TStatusFiscNFe>{stEnvioWebService, stIdle}));
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::StatusServico);
    ASSERT_EQ(pedidos.size(), 1u);
    // The envelope reaches the authority exactly as written, with only the UTF-8 declaration put
    // in front of it.
    EXPECT_EQ(pedidos[0].Corpo, std::string(CDeclaracaoXMLUTF8) + kEnvelope);
    EXPECT_EQ(pedidos[0].SoapAction, kAcao);
    EXPECT_TRUE(s().RetWS.starts_with("<nfeResultMsg")) << s().RetWS;
    EXPECT_NE(s().RetWS.find("<cStat>107</cStat>"), std::string::npos);
    // RetWS is the result element alone, taken from inside the full answer. It begins right after
    // the 11 characters of "<soap:Body>".
    EXPECT_EQ(s().RetornoWS.find("<soap:Body>") + 11, s().RetornoWS.find(s().RetWS));
}

TEST_F(EnvioWebService, ActionAndAddress) {
    s().XMLEnvio = kEnvelope;
    s().URLEnvio = autoridade->Url(TAutoridadeFiscalTeste::StatusServico);
    // "*" sends no action at all.
    s().SOAPActionEnvio = "*";
    ASSERT_TRUE(s().Executar());
    // Pedidos() without a service returns every request; the last one here is the "*" send.
    EXPECT_EQ(autoridade->Pedidos().back().SoapAction, "");
    s().SOAPActionEnvio = "";
    // An empty action is refused, unlike "*", which asks for no action header.
    EXPECT_EQ(Erro([&] { s().Executar(); }), "Servico não definido para: TNFeEnvioWebService");
    s().SOAPActionEnvio = kAcao;
    // A URL of blanks only counts as undefined, just like an empty one.
    s().URLEnvio = " ";
    EXPECT_EQ(Erro([&] { s().Executar(); }), "URL não definida para: TNFeEnvioWebService");
    // Both refusals happen before any request goes out, so only the "*" send reached the
    // authority.
    EXPECT_EQ(autoridade->Pedidos().size(), 1u);
    // An answer without a SOAP body is no answer.
    s().URLEnvio = autoridade->Url(TAutoridadeFiscalTeste::StatusServico);
    // CorpoVazio makes the authority answer with an empty SOAP body.
    autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TAutoridadeFiscalTeste::TModo::CorpoVazio});
    EXPECT_EQ(Erro([&] { s().Executar(); }), "Erro ao obter resposta do webservice.");
}

// The authority reads the whole envelope as XML before anything else, as the
// real one does: a broken frame is a SOAP Fault and nothing is processed.
TEST_F(EnvioWebService, TheAuthorityFaultsAnEnvelopeItCannotRead) {
    struct Caso {
        const char* nome;
        std::string envelope;
    };
    const std::vector<Caso> casos{
        {"declaration inside the body", CDeclaracaoXMLUTF8 + EnvelopePedido(kWsdl, CDeclaracaoXMLUTF8 + kPedido)},
        {"not well-formed", kEnvelope.substr(0, kEnvelope.rfind("</soap12:Envelope>"))},
        {"SOAP 1.1", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" +
                         kPedido + "</nfeDadosMsg></soap:Body></soap:Envelope>"},
        {"no body", "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">" + kPedido +
                        "</soap12:Envelope>"},
        {"another service's operation",
         EnvelopePedido("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4", kPedido)},
        {"two documents", EnvelopePedido(kWsdl, kPedido + kPedido)},
        {"text beside the document", EnvelopePedido(kWsdl, "x" + kPedido)},
    };
    s().URLEnvio = autoridade->Url(TAutoridadeFiscalTeste::StatusServico);
    s().SOAPActionEnvio = kAcao;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        s().XMLEnvio = c.envelope;
        const std::string erro = Erro([&] { s().Executar(); });
        // Each broken envelope comes back as an HTTP 400 that the transport reports in its error
        // text.
        EXPECT_NE(erro.find("400"), std::string::npos) << erro;
        ASSERT_FALSE(autoridade->Pedidos().empty());
        // The request is still recorded, but its Dados stays empty because no query was taken out
        // of it.
        EXPECT_EQ(autoridade->Pedidos().back().Dados, "");
    }
    // The sound frame passes, with or without blanks between its elements.
    const std::string corpo = "<soap12:Body>";
    s().XMLEnvio = kEnvelope;
    // Line breaks and spaces are put around the Body start tag to show that blanks between
    // elements are tolerated.
    s().XMLEnvio.replace(s().XMLEnvio.find(corpo), corpo.size(), "\n  " + corpo + "\n");
    ASSERT_TRUE(s().Executar());
    // Dados holds the query extracted from the Body, byte for byte what was written.
    EXPECT_EQ(autoridade->Pedidos().back().Dados, kPedido);
}

}  // namespace
}  // namespace webservices
