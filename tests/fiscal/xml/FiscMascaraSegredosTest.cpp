// The masking of the CSC in what is saved of an exchange: the secret never
// survives, however the text spells or hides it.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <string>
#include <utility>
#include <vector>

#include "fiscal/xml/FiscMascaraSegredos.h"
#include "tests/support/CodificacaoTeste.h"

namespace {

TEST(MascararSegredos, NoSecretSurvivesInTheSavedText) {
    const std::string segredo = "SEGREDO3XYZW";
    const struct {
        const char* caso;
        std::string texto;
    } casos[] = {
        {"element", "<r><codigoCsc>" + segredo + "</codigoCsc></r>"},
        {"attribute", "<r codigoCsc=\"" + segredo + "\"/>"},
        {"entity declared in the document type",
         "<!DOCTYPE r [<!ENTITY s \"" + segredo + "\">]><r><codigoCsc>&s;</codigoCsc></r>"},
        {"document type without entities", "<!DOCTYPE r><r><codigoCsc>" + segredo + "</codigoCsc></r>"},
        {"text that does not parse", "<r><codigoCsc>" + segredo + "</r>"},
    };
    for (const auto& c : casos) {
        const std::string salvo = MascararSegredos(c.texto);
        EXPECT_EQ(salvo.find(segredo), std::string::npos) << c.caso << ": " << salvo;
    }
    EXPECT_NE(MascararSegredos("<r><codigoCsc>" + segredo + "</codigoCsc></r>").find("<codigoCsc>********</codigoCsc>"),
              std::string::npos);
}

// The serializer writes a '<' of a namespace name as it is: the masked text
// would no longer read, so the text is withheld whole.
TEST(MascararSegredos, AMaskedTextThatWouldNotReadAgainIsWithheldWhole) {
    const std::string texto = "<r xmlns:p=\"&lt;urn\"><codigoCsc>SEGREDO3XYZW</codigoCsc></r>";
    EXPECT_EQ(MascararSegredos(texto),
              "[conteúdo omitido: " + std::to_string(texto.size()) + " bytes que não formam um XML legível]");
}

// What libxml2 reads as the text of the first codigoCsc element.
std::string LidoPeloLibxml2(const std::string& texto) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return {};
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST "string(//*[local-name()='codigoCsc'])", ctx);
    std::string valor = r && r->stringval ? reinterpret_cast<const char*>(r->stringval) : "";
    xmlXPathFreeObject(r);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return valor;
}

// A text whose bytes may spell the secret's name otherwise than in ASCII
// (EBCDIC, UTF-7 or undeclared bytes that are not UTF-8), or that switches
// encoding with a declaration past its start, is withheld whole.
TEST(MascararSegredos, ATextNotReadAsItsBytesShowIsWithheldWhole) {
    const std::string segredo = "SEGREDO3XYZW";
    const std::string resposta = "<retAdmCscNFCe><dadosCsc><codigoCsc>" + segredo + "</codigoCsc></dadosCsc>"
                                 "</retAdmCscNFCe>";
    std::vector<std::pair<std::string, std::string>> casos;
    for (const char* ebcdic : {"IBM037", "IBM500", "IBM1047"}) {
        const std::string texto =
            Codificado("<?xml version=\"1.0\" encoding=\"" + std::string(ebcdic) + "\"?>" + resposta, ebcdic);
        EXPECT_EQ(LidoPeloLibxml2(texto), segredo) << ebcdic;  // the secret is there to be read
        casos.push_back({ebcdic, texto});
    }
    const std::string utf7 = Codificado(resposta, "UTF-7");
    casos.push_back({"UTF-7 declared inside the body",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"urn:s\"><soap:Body>"
                     "<nfeResultMsg>&lt;?xml version=\"1.0\" encoding=\"UTF-7\"?&gt;" + utf7 +
                     "</nfeResultMsg></soap:Body></soap:Envelope>"});
    casos.push_back({"UTF-7 at the start", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + utf7});
    casos.push_back({"a second declaration", "<?xml version=\"1.0\"?><r><![CDATA[<?xml version=\"1.0\"?>]]></r>"});
    casos.push_back({"bytes that are not UTF-8", "<r>Opera\xE7\xE3o</r>"});
    // A reader that skips what is not UTF-8 reads the name here.
    casos.push_back({"ISO-8859-1 in the declaration, not as its encoding",
                     "<?xml version=\"1.0\" x=\"iso-8859-1\" encoding=\"UTF-8\"?><r>co\xB0" "digoCsc</r>"});
    for (const auto& [nome, texto] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(MascararSegredos(texto),
                  "[conteúdo omitido: " + std::to_string(texto.size()) + " bytes que não formam um XML legível]");
    }
    // Its neighbours pass as they were: text without the secret in UTF-8,
    // or in ISO-8859-1 by its declaration; a plain message.
    for (const std::string& texto : {std::string("<r>Operação</r>"),
                                    std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>Opera\xE7\xE3o</r>"),
                                    std::string("Service Unavailable")})
        EXPECT_EQ(MascararSegredos(texto), texto);
}

// Masking what was masked changes nothing more: a processing instruction
// whose name starts with "xml" is no declaration, so none is added, and the
// output is never taken for a text with a second declaration.
TEST(MascararSegredos, MaskingTwiceChangesNothingMore) {
    const std::string dados = "<r><codigoCsc>SEGREDO3XYZW</codigoCsc></r>";
    for (const std::string& texto :
         {"<?xmlrisoev versao=\"1.0\"?>" + dados, "<?xml-stylesheet href=\"a.xsl\"?>" + dados,
          std::string("<r><?xmlx a?><codigoCsc>SEGREDO3XYZW</codigoCsc></r>"), "<?xml version=\"1.0\"?><?xmlrisoev ?>" + dados,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + dados, dados}) {
        SCOPED_TRACE(texto);
        const std::string uma = MascararSegredos(texto);
        EXPECT_EQ(uma.find("SEGREDO3XYZW"), std::string::npos) << uma;
        EXPECT_NE(uma.find("********"), std::string::npos) << uma;
        EXPECT_EQ(MascararSegredos(uma), uma);
    }
}

} // namespace
