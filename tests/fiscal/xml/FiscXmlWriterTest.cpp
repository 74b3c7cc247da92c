/*
 * Tests TFiscXmlWriter's AddNode family through a minimal subclass. Each call formats one value
 * into a detached element according to a tc* type, the field's minimum and maximum length and its
 * occurrence. Problems are recorded in ListaDeAlertas instead of thrown. Options reached through
 * Opcoes() change the decimal mark, drop zero decimals or make the writer only validate. The last
 * fixture puts written fields into a document and runs libxml2's schema validator over them with
 * the tax authority's basic types.
 */
#include <gtest/gtest.h>

#include <libxml/xmlschemas.h>

#include "fiscal/xml/FiscXmlWriter.h"
#include "fiscal/xml/Signature.h"
#include "platform/Currency.h"
#include "tests/support/fiscal/NamespaceNFe.h"

namespace {

// Supplies the two overrides with the least they need. GerarXml does nothing and CriarOpcoes gives
// default options, which the tests then change through Opcoes(). Texto returns "<nada>" for a
// missing element, so a null result fails text comparisons visibly.
class TWriterTeste : public TFiscXmlWriter {
public:
    bool GerarXml() override { return true; }
    // The text of a field written alone.
    std::string Texto(std::unique_ptr<TFiscXmlNode> n) { return n ? n->Content() : "<nada>"; }

protected:
    std::unique_ptr<TFiscXmlWriterOptions> CriarOpcoes() override { return std::make_unique<TFiscXmlWriterOptions>(); }
};

class FiscXmlWriterTest : public ::testing::Test {
protected:
    TWriterTeste w;
    // Builds an alert line in the writer's format. For example, Linha("HP21", "xJust", "", "Nenhum
    // valor informado") gives "TAG: ID:HP21/xJust() - Nenhum valor informado."
    std::string Linha(const std::string& id, const std::string& tag, const std::string& desc, const std::string& msg) {
        return "TAG: ID:" + id + "/" + tag + "(" + desc + ") - " + msg + ".";
    }
};

TEST_F(FiscXmlWriterTest, FormatsByType) {
    // AddNode takes the type, id, tag name, minimum, maximum, occurrence and value. tcInt pads
    // with zeros to the minimum, so 5 becomes "05". A double such as 5.5 under tcInt gives "00".
    EXPECT_EQ(w.Texto(w.AddNode(tcInt, "B02", "cUF", 2, 2, 1, 5)), "05");
    EXPECT_EQ(w.Texto(w.AddNode(tcInt, "B02", "cUF", 2, 2, 1, 5.5)), "00");
    EXPECT_EQ(w.Texto(w.AddNode(tcInt64, "x", "n", 1, 20, 1, std::string(" 9000000000 "))), "9000000000");
    // The 900 milliseconds show in none of the date and time formats below.
    TDateTime dt = EncodeDateTime(2024, 5, 10, 14, 30, 59, 900);
    EXPECT_EQ(w.Texto(w.AddNode(tcDat, "x", "d", 10, 10, 1, dt)), "2024-05-10");
    EXPECT_EQ(w.Texto(w.AddNode(tcDatCFe, "x", "d", 8, 8, 1, dt)), "20240510");
    EXPECT_EQ(w.Texto(w.AddNode(tcDatHor, "x", "d", 19, 19, 1, dt)), "2024-05-10T14:30:59");
    EXPECT_EQ(w.Texto(w.AddNode(tcHor, "x", "h", 8, 8, 1, dt)), "14:30:59");
    EXPECT_EQ(w.Texto(w.AddNode(tcHorCFe, "x", "h", 6, 6, 1, dt)), "143059");
    EXPECT_EQ(w.Texto(w.AddNode(tcDatVcto, "x", "d", 10, 10, 1, dt)), "10/05/2024");
    EXPECT_EQ(w.Texto(w.AddNode(tcBool, "x", "b", 4, 5, 1, true)), "true");
    EXPECT_EQ(w.Texto(w.AddNode(tcStrOrig, "x", "s", 0, 10, 1, std::string(" a "), "", false)), " a ");
    // tcNumStr pads on the left to the minimum, so "12" with minimum 4 becomes "0012".
    EXPECT_EQ(w.Texto(w.AddNode(tcNumStr, "x", "s", 4, 10, 1, std::string("12"))), "0012");
    // tcDe1 writes empty text for 1.5.
    EXPECT_EQ(w.Texto(w.AddNode(tcDe1, "x", "s", 0, 10, 1, 1.5)), "");
    // None of the calls above may add an alert.
    EXPECT_TRUE(w.ListaDeAlertas.empty()) << w.ListaDeAlertas.front();
}

// Half away from zero on the decimal value, for doubles and for money.
TEST_F(FiscXmlWriterTest, DecimalRounding) {
    // 1.005 and 2.675 are just below the halfway point as binary doubles, yet they must give 1.01
    // and 2.68. Negative -0.125 gives -0.13, and 12 gains ".00".
    struct Caso {
        double valor;
        const char* texto;
    } casos[] = {{0.125, "0.13"}, {1.005, "1.01"}, {2.675, "2.68"}, {-0.125, "-0.13"}, {0.124, "0.12"}, {12, "12.00"}};
    for (const auto& c : casos) {
        EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "W07", "vProd", 1, 15, 1, c.valor)), c.texto) << c.valor;
        EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "W07", "vProd", 1, 15, 1, Currency::FromDouble(c.valor))), c.texto);
    }
    // A Currency value keeps all four decimals under tcDe4.
    EXPECT_EQ(w.Texto(w.AddNode(tcDe4, "x", "v", 1, 15, 1, Currency::FromString("1234.5678"))), "1234.5678");
    EXPECT_EQ(w.Texto(w.AddNode(tcDe10, "x", "v", 1, 22, 1, 0.1)), "0.1000000000");
    // A minimum of 4 pads 1.5 to "01.50".
    EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "x", "v", 4, 15, 1, 1.5)), "01.50");
    // A string that is not a number is written as "0.00".
    EXPECT_EQ(w.Texto(w.AddNode(tcDe3, "x", "v", 1, 15, 1, std::string("abc"))), "0.00");
    // The decimal mark set here applies to every later call.
    w.Opcoes().DecimalChar = ',';
    EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "x", "v", 1, 15, 1, 1.5)), "1,50");
}

TEST_F(FiscXmlWriterTest, EmptyValuesByOccurrence) {
    // Occurrence 0 drops a zero value, as it does a zero integer, a midnight time and a date whose
    // day part is zero. Occurrence 1 writes zero as "0.00".
    EXPECT_EQ(w.AddNode(tcDe2, "x", "v", 1, 15, 0, 0.0), nullptr);
    EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "x", "v", 1, 15, 1, 0.0)), "0.00");
    EXPECT_EQ(w.AddNode(tcInt, "x", "n", 1, 3, 0, 0), nullptr);
    EXPECT_EQ(w.AddNode(tcHor, "x", "h", 8, 8, 0, EncodeTime(0, 0, 0)), nullptr);
    EXPECT_EQ(w.AddNode(tcDat, "x", "d", 10, 10, 0, TDateTime(0.75)), nullptr);
    // Under occurrence 2, blanks count as empty and give no element and no alert.
    EXPECT_EQ(w.AddNode(tcStr, "x", "s", 1, 10, 2, std::string("   ")), nullptr);
    EXPECT_TRUE(w.ListaDeAlertas.empty());
    // Occurrence 1 with an empty string gives an element with no children and exactly one alert.
    auto vazio = w.AddNode(tcStr, "HP21", "xJust", 1, 255, 1, std::string());
    ASSERT_NE(vazio, nullptr);
    EXPECT_EQ(vazio->Childrens().Count(), 0);
    ASSERT_EQ(w.ListaDeAlertas.size(), 1u);
    EXPECT_EQ(w.ListaDeAlertas[0], Linha("HP21", "xJust", "", "Nenhum valor informado"));
    // With a minimum of 0, an empty required value adds no alert.
    EXPECT_NE(w.AddNode(tcStr, "x", "s", 0, 10, 1, std::string()), nullptr);
    EXPECT_EQ(w.ListaDeAlertas.size(), 1u);
}

// A value outside its lengths still gives an element with the text as given; the 61 characters are
// kept whole. Only an alert is added, and the value goes into it between brackets.
TEST_F(FiscXmlWriterTest, LengthAlertsKeepTheElement) {
    EXPECT_EQ(w.Texto(w.AddNode(tcStr, "x", "s", 2, 10, 1, std::string("a"))), "a");
    EXPECT_TRUE(w.ListaDeAlertas.empty());
    w.AddNode(tcStr, "HP21", "xJust", 15, 255, 1, std::string("curto"));
    std::string longo(61, 'x');
    EXPECT_EQ(w.Texto(w.AddNode(tcStr, "C03", "xNome", 2, 60, 1, longo)), longo);
    // Occurrence 0 still validates a value that is not empty. "12.345" raises two alerts, and
    // invalid content comes before the short length.
    w.AddNode(tcEsp, "E17", "CEP", 8, 8, 0, std::string("12.345"));
    ASSERT_EQ(w.ListaDeAlertas.size(), 4u);
    EXPECT_EQ(w.ListaDeAlertas[0], "TAG: ID:HP21/xJust() - Tamanho menor que o mínimo permitido [curto].");
    EXPECT_EQ(w.ListaDeAlertas[1], Linha("C03", "xNome", "", "Tamanho maior que o máximo permitido [" + longo + "]"));
    EXPECT_EQ(w.ListaDeAlertas[2], Linha("E17", "CEP", "", "Conteúdo inválido"));
    EXPECT_EQ(w.ListaDeAlertas[3], Linha("E17", "CEP", "", "Tamanho menor que o mínimo permitido [12.345]"));
}

TEST_F(FiscXmlWriterTest, ValidateOnlyAndNegativeOccurrence) {
    // A negative occurrence writes nothing and checks nothing, even for a value shorter than its
    // minimum.
    EXPECT_EQ(w.AddNode(tcStr, "x", "s", 5, 10, -1, std::string("a")), nullptr);
    EXPECT_TRUE(w.ListaDeAlertas.empty());
    // SomenteValidar makes every call return nullptr while still adding alerts. "curto" adds one
    // alert, and 2.0 adds none.
    w.Opcoes().SomenteValidar = true;
    EXPECT_EQ(w.AddNode(tcStr, "HP21", "xJust", 15, 255, 1, std::string("curto")), nullptr);
    EXPECT_EQ(w.AddNode(tcDe2, "x", "v", 1, 15, 1, 2.0), nullptr);
    EXPECT_EQ(w.ListaDeAlertas.size(), 1u);
}

TEST_F(FiscXmlWriterTest, SuppressedDecimalsAndFilter) {
    // Decimals are dropped only when they are zero: 12.0 becomes "12", while 12.5 keeps "12.50".
    w.Opcoes().SuprimirDecimais = true;
    EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "x", "v", 1, 15, 1, 12.0)), "12");
    EXPECT_EQ(w.Texto(w.AddNode(tcDe2, "x", "v", 1, 15, 1, 12.5)), "12.50");
    // By default tcStr text goes through the same filter as FiltrarTextoXml. Passing false as the
    // ninth argument writes it unchanged, double space and accents included.
    EXPECT_EQ(w.Texto(w.AddNode(tcStr, "x", "s", 1, 60, 1, std::string("Ação  Nº 1\r\nfim"))), "Acao No 1;fim");
    EXPECT_EQ(w.Texto(w.AddNode(tcStr, "x", "s", 1, 60, 1, std::string("Ação  x"), "", false)), "Ação  x");
}

TEST_F(FiscXmlWriterTest, AttributeAndDefaultPrefix) {
    // PrefixoPadrao is put before every element name. The last argument is an attribute given as
    // "name = value" text, with blanks trimmed around both parts.
    w.PrefixoPadrao = "nfe";
    auto n = w.AddNode(tcStr, "x", "xCampo", 1, 60, 1, std::string("v"), "", true, " nItem = 3 ");
    w.Document().SetRoot(std::move(n));
    EXPECT_EQ(w.Document().Xml(), "<nfe:xCampo nItem=\"3\">v</nfe:xCampo>\n");
}

TEST_F(FiscXmlWriterTest, CnpjCpf) {
    // The 11 digits of a CPF pick the CPF element, and the punctuation is removed.
    EXPECT_EQ(w.AddNodeCNPJCPF("C02", "C02a", "111.444.777-35")->Name(), "CPF");
    EXPECT_EQ(w.Texto(w.AddNodeCNPJCPF("C02", "C02a", "111.444.777-35")), "11144477735");
    // An empty value with both flags true gives a CNPJ of 14 zeros. The clear below discards any
    // alert from that call.
    auto vazio = w.AddNodeCNPJCPF("C02", "C02a", "", true, true);
    EXPECT_EQ(vazio->Name(), "CNPJ");
    EXPECT_EQ(vazio->Content(), "00000000000000");
    w.ListaDeAlertas.clear();
    EXPECT_EQ(w.Texto(w.AddNodeCNPJCPF("C02", "C02a", "11.222.333/0001-81")), "11222333000181");
    EXPECT_TRUE(w.ListaDeAlertas.empty());
    // Thirteen digits fit neither kind. Two alerts follow: one on the CNPJ, one on the joined ids
    // "C02-C02a".
    w.AddNodeCNPJCPF("C02", "C02a", "1234567890123", true, false);
    ASSERT_EQ(w.ListaDeAlertas.size(), 2u);
    EXPECT_EQ(w.ListaDeAlertas[0], Linha("C02", "CNPJ", "CNPJ", "Conteúdo inválido"));
    EXPECT_EQ(w.ListaDeAlertas[1], Linha("C02-C02a", "CNPJ-CPF", "CNPJ/CPF", "Conteúdo inválido"));

    w.ListaDeAlertas.clear();
    // The fourth argument decides the outcome. With 1058, an empty CNPJ gives no element and an
    // alert described as "CNPJ(MF)". With 249, "123" gives an empty element and no alert.
    EXPECT_EQ(w.AddNodeCNPJ("D02", "", 1058, false), nullptr);
    ASSERT_FALSE(w.ListaDeAlertas.empty());
    EXPECT_EQ(w.ListaDeAlertas[0], Linha("D02", "CNPJ", "CNPJ(MF)", "Conteúdo inválido"));
    w.ListaDeAlertas.clear();
    auto exterior = w.AddNodeCNPJ("D02", "123", 249, false);
    ASSERT_NE(exterior, nullptr);
    EXPECT_EQ(exterior->Content(), "");
    EXPECT_TRUE(w.ListaDeAlertas.empty());
}

TEST_F(FiscXmlWriterTest, SignatureElement) {
    TSignature s;
    s.URI = "#NFe1";
    s.DigestValue = "ZGln";
    // GerarSignature fills only URI and DigestValue from TSignature and leaves SignatureValue and
    // X509Certificate empty. The writer's document saves with no declaration and writes empty
    // elements as open and close pairs.
    w.Document().SetRoot(w.GerarSignature(s));
    EXPECT_EQ(w.Document().Xml(),
              "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
              "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
              "<Reference URI=\"#NFe1\"><Transforms>"
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
              "<DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
              "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>\n");
}

// The official simple types of the tax authority's schema package, checked by
// libxml2's schema validator on documents our writer builds.
class FiscXmlWriterXsd : public FiscXmlWriterTest {
protected:
    // Builds an in-memory schema that includes the official types file from the source tree by
    // absolute path. It declares a root "teste" holding any number of fields in any order, each
    // typed with one official simple type.
    static std::string Esquema() {
        std::string tipos = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/tiposBasico_v4.00.xsd";
        return "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:nfe=\"" + NFeNs +
               "\" targetNamespace=\"" + NFeNs + "\" elementFormDefault=\"qualified\">"
               "<xs:include schemaLocation=\"" + tipos + "\"/>"
               "<xs:element name=\"teste\"><xs:complexType><xs:choice maxOccurs=\"unbounded\">"
               "<xs:element name=\"dec1302\" type=\"nfe:TDec_1302\"/>"
               "<xs:element name=\"dec1104\" type=\"nfe:TDec_1104\"/>"
               "<xs:element name=\"dec0302a04\" type=\"nfe:TDec_0302a04\"/>"
               "<xs:element name=\"dec1110v\" type=\"nfe:TDec_1110v\"/>"
               "<xs:element name=\"cUF\" type=\"nfe:TCodUfIBGE\"/>"
               "<xs:element name=\"xNome\" type=\"nfe:TString\"/>"
               "<xs:element name=\"dData\" type=\"nfe:TData\"/>"
               "<xs:element name=\"hora\" type=\"nfe:TTime\"/>"
               "<xs:element name=\"CNPJ\" type=\"nfe:TCnpj\"/>"
               "<xs:element name=\"CPF\" type=\"nfe:TCpf\"/>"
               "</xs:choice></xs:complexType></xs:element></xs:schema>";
    }

    // "" when the document is valid, else the validator's messages.
    static std::string Validar(const std::string& xml) {
        std::string esquema = Esquema();
        // The schema is parsed from memory, and a types file that cannot be read makes the parse
        // fail and gives "esquema inválido".
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewMemParserCtxt(esquema.data(), static_cast<int>(esquema.size()));
        xmlSchemaPtr schema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!schema) return "esquema inválido";
        std::string erros;
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
        // Each validation error's message is appended to erros through the structured callback. A
        // document that does not parse gives -1 and so counts as invalid.
        xmlSchemaSetValidStructuredErrors(
            vc, [](void* ctx, xmlErrorPtr e) { *static_cast<std::string*>(ctx) += e->message; }, &erros);
        xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        int r = doc ? xmlSchemaValidateDoc(vc, doc) : -1;
        xmlFreeDoc(doc);
        xmlSchemaFreeValidCtxt(vc);
        xmlSchemaFree(schema);
        // A failure that reported no message still returns "inválido", so an empty result always
        // means the document is valid.
        return r == 0 ? "" : (erros.empty() ? "inválido" : erros);
    }

    // Replaces the writer's root with a fresh "teste" element in the NFe namespace and lets the
    // callback append fields. It returns the serialized text.
    std::string Documento(const std::function<void(TFiscXmlNode*)>& campos) {
        w.Document().SetRoot(w.CreateElement("teste", NFeNs));
        campos(w.Document().Root());
        return w.Document().Xml();
    }
};

TEST_F(FiscXmlWriterXsd, WrittenFieldsMatchTheOfficialTypes) {
    std::string xml = Documento([this](TFiscXmlNode* r) {
        for (double v : {0.0, 0.125, 1.005, 2.675, 12.0, 1234567890123.45})
            r->AppendChild(w.AddNode(tcDe2, "W07", "dec1302", 1, 15, 1, v));
        for (double v : {0.0, 0.00005, 3.14159, 99999999999.9999})
            r->AppendChild(w.AddNode(tcDe4, "I10", "dec1104", 1, 15, 1, v));
        r->AppendChild(w.AddNode(tcDe2, "N16", "dec0302a04", 1, 5, 1, 18.0));
        r->AppendChild(w.AddNode(tcDe10, "I10a", "dec1110v", 1, 21, 1, Currency::FromString("1.2345")));
        r->AppendChild(w.AddNode(tcInt, "B02", "cUF", 2, 2, 1, 35));
        // The filter trims, collapses blanks, turns the tab into a space, removes accents and
        // turns º into o. The result is "Acai d'Ouro o", as checked below.
        r->AppendChild(w.AddNode(tcStr, "C03", "xNome", 2, 60, 1, std::string("  Açaí   d'Ouro\tº ")));
        r->AppendChild(w.AddNode(tcDat, "B09", "dData", 10, 10, 1, EncodeDate(2024, 2, 29)));
        r->AppendChild(w.AddNode(tcHor, "x", "hora", 8, 8, 1, EncodeTime(23, 59, 58)));
        r->AppendChild(w.AddNodeCNPJCPF("C02", "C02a", "11.222.333/0001-81"));
        r->AppendChild(w.AddNodeCNPJCPF("C02", "C02a", "111.444.777-35"));
        // Under these flags "12345" is padded to an 11-digit CPF, "00000012345".
        r->AppendChild(w.AddNodeCNPJCPF("C02", "C02a", "12345", true, true));
    });
    EXPECT_EQ(Validar(xml), "") << xml;
    EXPECT_NE(xml.find("<xNome>Acai d'Ouro o</xNome>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CPF>00000012345</CPF>"), std::string::npos) << xml;
}

TEST_F(FiscXmlWriterXsd, ValidatorRejectsWrongPlaces) {
    // tcDe3 writes three decimals, which the dec1302 type rejects. With SuprimirDecimais, 7.0
    // written as "7" still passes.
    EXPECT_NE(Validar(Documento([this](TFiscXmlNode* r) { r->AppendChild(w.AddNode(tcDe3, "x", "dec1302", 1, 15, 1, 1.5)); })), "");
    w.Opcoes().SuprimirDecimais = true;
    EXPECT_EQ(Validar(Documento([this](TFiscXmlNode* r) { r->AppendChild(w.AddNode(tcDe2, "x", "dec1302", 1, 15, 1, 7.0)); })), "");
}

} // namespace
