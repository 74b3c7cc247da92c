#include <gtest/gtest.h>

#include "fiscal/base/FiscXmlUtil.h"

#include <string>
#include <vector>

namespace {

TEST(FiscXmlUtil, Declarations) {
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Jos\xE9</a>";
    EXPECT_EQ(ConverterXMLParaUTF8(latin), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>José</a>");
    std::string utf = "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><a>Jos\xE9</a>";
    EXPECT_EQ(ConverterXMLParaUTF8(utf), utf);
    // Already UTF-8 text is never encoded a second time.
    EXPECT_EQ(ConverterXMLParaUTF8("<a>José</a>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>José</a>");
    EXPECT_EQ(RemoverDeclaracaoXML("<a/>"), "<a/>");
    EXPECT_EQ(RemoverDeclaracaoXML("<?x?><a/><?x?>", true), "<a/>");
    EXPECT_EQ(RemoverDeclaracaoXML("<?x?><a/><?x?>"), "<a/><?x?>");
    EXPECT_EQ(ObterDeclaracaoXML("<?xml sem fim"), "");
    EXPECT_EQ(AdicionarDeclaracaoXML("<a/>"), std::string(CDeclaracaoXMLUTF8) + "<a/>");
    EXPECT_EQ(AdicionarDeclaracaoXML("<a/>", "invalida"), "<a/>");
    EXPECT_EQ(DecodificarXMLUTF8("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>é</a>"), "<a>é</a>");
    EXPECT_TRUE(ComecaComBOMUTF8("\xEF\xBB\xBF<a/>"));
    EXPECT_FALSE(ComecaComBOMUTF8("<a/>"));
}

// A text from a server is taken as XML only in a form where a name or a
// value cannot hide from a byte-level look.
TEST(FiscXmlUtil, FormsOfAnAnswerThatAreRefused) {
    struct Caso {
        const char* nome;
        std::string texto, motivo;
    };
    const std::string utf7 = "declara a codificação UTF-7 (aceitas: UTF-8 e ISO-8859-1)";
    const std::vector<Caso> casos{
        {"plain", "<a>1</a>", ""},
        {"UTF-8 declared, single quotes", "<?xml version='1.0' encoding='utf-8'?><a/>", ""},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Jos\xE9</a>", ""},
        {"byte-order mark and blanks", "\xEF\xBB\xBF \r\n<a/>", ""},
        {"no encoding declared", "<?xml version=\"1.0\"?><a/>", ""},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a/>", utf7},
        {"UTF-7 after blanks", "  <?xml version=\"1.0\" encoding = 'utf-7' ?><a/>", utf7},
        {"UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
         "declara a codificação UTF-16 (aceitas: UTF-8 e ISO-8859-1)"},
        {"UTF-16 without declaration", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "não começa por uma marca XML"},
        {"NUL inside", std::string("<a>\0</a>", 8), "contém bytes nulos"},
        {"DOCTYPE", "<!DOCTYPE a [<!ENTITY c \"x\">]><a>&c;</a>", "traz uma declaração DOCTYPE"},
        {"doctype in lower case", "<?xml version=\"1.0\"?><!doctype a><a/>", "traz uma declaração DOCTYPE"},
        {"text", "Service Unavailable", "não começa por uma marca XML"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FormaRecusada(c.texto), c.motivo) << c.nome;
}

TEST(FiscXmlUtil, Entities) {
    EXPECT_EQ(ConverterEntidadesXml("&amp;lt; &ccedil;&atilde;o &apos;x&#39;", true), "< ção 'x'");
    EXPECT_EQ(ConverterEntidadesXml("a<b & \"c\" 'd'", false), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;");
    EXPECT_EQ(DecodificarEntidadesHtml("&#65;&#x42;&Ccedil;&desconhecida; & fim;&#xZZ;"),
              "ABÇ&desconhecida; & fim;&#xZZ;");
    EXPECT_EQ(DecodificarEntidadesHtml("sem ponto e vírgula &amp"), "sem ponto e vírgula &amp");
    EXPECT_EQ(EntidadeHtmlParaTexto("&euro;"), "€");
    EXPECT_EQ(LimparConteudoTag("  <![CDATA[a&b]]> "), "a&b");
    EXPECT_EQ(LimparConteudoTag(" a&amp;b &#xE9;&#x263A; "), "a&b é☺");
    EXPECT_EQ(SubstituirSeExiste("aXbX", "X", "-"), "a-b-");
}

TEST(FiscXmlUtil, ExtractContent) {
    std::string xml = "<nfeProc><NFeX>nao</NFeX><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>"
                      "</nfeProc>";
    EXPECT_EQ(ExtrairConteudoTag(xml, "NFe"), "<a>1</a>");
    EXPECT_EQ(ExtrairConteudoTag(xml, "nfe"), "<a>1</a>");
    EXPECT_EQ(ExtrairConteudoTag(xml, "nfe", false, false), "");
    EXPECT_EQ(ExtrairConteudoTag(xml, "NFe", true),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>");
    std::string pref = "<soap:Body><ns2:retorno><cStat>100</cStat></ns2:retorno></soap:Body>";
    EXPECT_EQ(ExtrairConteudoTag(pref, "retorno"), "<cStat>100</cStat>");
    EXPECT_EQ(ExtrairConteudoTag(pref, "retorno", false, true, false), "");
    EXPECT_EQ(ExtrairElementoXml("<?xml version=\"1.0\"?><p><NFe><b/></NFe></p>", "NFe", "urn:n"),
              "<?xml version=\"1.0\"?><NFe xmlns=\"urn:n\"><b/></NFe>");
    EXPECT_EQ(ExtrairElementoXml(xml, "NFe", "urn:n"),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>");
}

TEST(FiscXmlUtil, Tags) {
    size_t pos = 0;
    EXPECT_EQ(ProximaTagXml("ab<x <B>cd", 1, pos), "<b>");
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(ProximaTagXml("abc", 1, pos), "");
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(RemoverTagsXml("<a>Olá <b>mundo</b></a>"), "Olá mundo");
}

} // namespace
