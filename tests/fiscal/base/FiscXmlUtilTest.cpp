/*
 * Tests the XML text helpers. It covers bringing declarations and encodings to UTF-8, refusing
 * answers whose form or amount of markup the parser should not be given, converting entities, and
 * extracting or stripping tags by name. FormaRecusada and MarcacaoAlemDosLimites return an empty
 * text to accept and a Portuguese reason to refuse, so each table pairs an input with the exact
 * reason expected. The limit cases are built by lambdas, so their sizes sit exactly at or one past
 * each limit.
 */
#include <gtest/gtest.h>

#include "fiscal/base/FiscXmlUtil.h"

#include <string>
#include <vector>

namespace {

TEST(FiscXmlUtil, Declarations) {
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Jos\xE9</a>";
    // A body declared as ISO-8859-1 has its byte re-encoded and its declaration rewritten.
    EXPECT_EQ(ConverterXMLParaUTF8(latin), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>José</a>");
    std::string utf = "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><a>Jos\xE9</a>";
    // A UTF-8 declaration in upper case is still recognized, and the text comes back unchanged.
    EXPECT_EQ(ConverterXMLParaUTF8(utf), utf);
    // Already UTF-8 text is never encoded a second time.
    EXPECT_EQ(ConverterXMLParaUTF8("<a>José</a>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>José</a>");
    EXPECT_EQ(RemoverDeclaracaoXML("<a/>"), "<a/>");
    // With true every processing instruction is removed; otherwise only the leading one is.
    EXPECT_EQ(RemoverDeclaracaoXML("<?x?><a/><?x?>", true), "<a/>");
    EXPECT_EQ(RemoverDeclaracaoXML("<?x?><a/><?x?>"), "<a/><?x?>");
    // A declaration without its closing ?> yields an empty text.
    EXPECT_EQ(ObterDeclaracaoXML("<?xml sem fim"), "");
    EXPECT_EQ(AdicionarDeclaracaoXML("<a/>"), std::string(CDeclaracaoXMLUTF8) + "<a/>");
    // An unusable declaration argument adds nothing.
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
    // Only UTF-8 and ISO-8859-1 declarations, or none at all, pass. A UTF-8 byte-order mark and
    // leading blanks are allowed. UTF-16 bytes with no declaration do not start with an XML mark.
    // A NUL byte, or a DOCTYPE in either case, refuses the text.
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

// The markup the parser would take more than a linear time on: counted
// as libxml2 reads it, so what its quotes, comments and CDATA sections hold
// is no markup, and a namespace declared on a closed element is no longer
// in scope.
TEST(FiscXmlUtil, MarkupPastTheParsersLinearTimeIsRefused) {
    // Writes n empty attributes named nome0, nome1 and so on; with xmlns:p as the name, each one
    // is a namespace declaration.
    const auto atributos = [](int n, const std::string& nome = "a") {
        std::string r;
        for (int i = 0; i < n; ++i) r += " " + nome + std::to_string(i) + "=\"\"";
        return r;
    };
    // Nests n elements, each declaring one more prefix; when self-closed, each declaration leaves
    // scope with its element.
    const auto aninhados = [](int n, bool fechados) {
        std::string r;
        for (int i = 0; i < n; ++i) r += "<e xmlns:p" + std::to_string(i) + "='u'" + (fechados ? "/>" : ">");
        return r;
    };
    // Gives n elements in all, with the root r counted as one.
    const auto elementos = [](int n) {
        std::string r = "<r>";
        for (int i = 1; i < n; ++i) r += "<a/>";
        return r + "</r>";
    };
    // Puts blanks around =, and those declarations still count.
    const auto espacados = [](int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += "<e xmlns:p" + std::to_string(i) + " = 'u'>";
        return r;
    };
    const auto repetida = [](const std::string& marca, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += marca;
        return r;
    };
    std::string fechadosPorMarca;
    // Forty elements closed by an end tag rather than />, each declaring p again.
    for (int i = 0; i < 40; ++i) fechadosPorMarca += "<e xmlns:p='u'></e>";
    const std::string atributosDemais = "tem um elemento com mais de 32 atributos";
    const std::string namespacesDemais = "tem mais de 32 namespaces declarados ao mesmo tempo";
    // One count covers every kind of mark. elementos(200000) plus one attribute on r makes 200001
    // and is refused. elementos(199997) plus a comment, an instruction and a CDATA section makes
    // exactly 200000 and is accepted.
    const std::string marcasDemais =
        "tem mais de 200000 elementos, atributos, comentários, instruções e seções CDATA";
    struct Caso {
        const char* nome;
        std::string texto, motivo;
    };
    // The limits are 32 attributes on one element, 32 namespaces in scope at once including the
    // default one, and 200000 marks. Each limit is met exactly in one case and passed by one in
    // another. Quoted signs and the contents of comments, CDATA sections and instructions add
    // nothing, while an unfinished tag and a run of = signs still count.
    const std::vector<Caso> casos{
        {"32 atributos", "<a" + atributos(32) + "/>", ""},
        {"33 atributos", "<a" + atributos(33) + "/>", atributosDemais},
        {"33 declarações num elemento", "<a" + atributos(33, "xmlns:p") + ">", atributosDemais},
        {"sinais dentro das aspas", "<a" + atributos(30) + " b='=>\"=' c=\"'=>'\"/>", ""},
        {"atributos num comentário, num CDATA, numa instrução",
         "<r><!--<a" + atributos(40) + ">--><![CDATA[<a" + atributos(40) + ">]]><?p " + atributos(40) + "?></r>", ""},
        {"32 namespaces aninhados", aninhados(32, false), ""},
        {"33 namespaces aninhados", aninhados(33, false), namespacesDemais},
        {"o padrão também conta", aninhados(32, false) + "<f xmlns='u'>", namespacesDemais},
        {"namespaces de elementos já fechados", aninhados(100, true), ""},
        {"namespaces de elementos fechados por marca", "<r>" + fechadosPorMarca + "</r>", ""},
        {"200.000 elementos", elementos(200000), ""},
        {"200.001 elementos", elementos(200001), marcasDemais},
        {"200.000 elementos e um atributo", elementos(200000).replace(1, 1, "r x='1'"), marcasDemais},
        {"marca sem fim", "<a" + atributos(10), ""},
        {"33 atributos numa marca sem fim", "<a" + atributos(33), atributosDemais},
        {"uma marca de 100.000 sinais de igual", "<a " + std::string(100000, '=') + ">", atributosDemais},
        {"declarações com brancos em volta do igual", espacados(33), namespacesDemais},
        {"200.000 marcas com um comentário, uma instrução e um CDATA",
         elementos(199997).replace(3, 0, "<!--x--><?p?><![CDATA[y]]>"), ""},
        {"um comentário a mais", elementos(200000).replace(3, 0, "<!---->"), marcasDemais},
        {"instruções vazias", "<r>" + repetida("<?a?>", 200000) + "</r>", marcasDemais},
        {"comentários vazios", "<r>" + repetida("<!---->", 200000) + "</r>", marcasDemais},
        {"seções CDATA vazias", "<r>" + repetida("<![CDATA[]]>", 200000) + "</r>", marcasDemais},
    };
    for (const Caso& c : casos) EXPECT_EQ(MarcacaoAlemDosLimites(c.texto), c.motivo) << c.nome;
}

TEST(FiscXmlUtil, Entities) {
    // With true, &amp;lt; comes out as <, so the text left after &amp; is decoded again. With
    // false, <, &, double quotes and single quotes are escaped, the last as &#39;.
    EXPECT_EQ(ConverterEntidadesXml("&amp;lt; &ccedil;&atilde;o &apos;x&#39;", true), "< ção 'x'");
    EXPECT_EQ(ConverterEntidadesXml("a<b & \"c\" 'd'", false), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;");
    // Unknown names, a bare &, a malformed hex reference and a reference without its semicolon are
    // all kept as written.
    EXPECT_EQ(DecodificarEntidadesHtml("&#65;&#x42;&Ccedil;&desconhecida; & fim;&#xZZ;"),
              "ABÇ&desconhecida; & fim;&#xZZ;");
    EXPECT_EQ(DecodificarEntidadesHtml("sem ponto e vírgula &amp"), "sem ponto e vírgula &amp");
    EXPECT_EQ(EntidadeHtmlParaTexto("&euro;"), "€");
    // CDATA content is unwrapped without decoding. Other content is trimmed and has named and
    // numeric entities decoded, including characters beyond one byte.
    EXPECT_EQ(LimparConteudoTag("  <![CDATA[a&b]]> "), "a&b");
    EXPECT_EQ(LimparConteudoTag(" a&amp;b &#xE9;&#x263A; "), "a&b é☺");
    EXPECT_EQ(SubstituirSeExiste("aXbX", "X", "-"), "a-b-");
}

TEST(FiscXmlUtil, ExtractContent) {
    std::string xml = "<nfeProc><NFeX>nao</NFeX><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>"
                      "</nfeProc>";
    // Matching is by local name, so NFeX is skipped. Case is ignored unless the fourth argument is
    // false, the third argument true returns the whole element, and a prefix such as ns2: is
    // passed over unless the fifth argument is false.
    EXPECT_EQ(ExtrairConteudoTag(xml, "NFe"), "<a>1</a>");
    EXPECT_EQ(ExtrairConteudoTag(xml, "nfe"), "<a>1</a>");
    EXPECT_EQ(ExtrairConteudoTag(xml, "nfe", false, false), "");
    EXPECT_EQ(ExtrairConteudoTag(xml, "NFe", true),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>");
    std::string pref = "<soap:Body><ns2:retorno><cStat>100</cStat></ns2:retorno></soap:Body>";
    EXPECT_EQ(ExtrairConteudoTag(pref, "retorno"), "<cStat>100</cStat>");
    EXPECT_EQ(ExtrairConteudoTag(pref, "retorno", false, true, false), "");
    // The declaration is kept, and the given namespace is added only when the element has none of
    // its own.
    EXPECT_EQ(ExtrairElementoXml("<?xml version=\"1.0\"?><p><NFe><b/></NFe></p>", "NFe", "urn:n"),
              "<?xml version=\"1.0\"?><NFe xmlns=\"urn:n\"><b/></NFe>");
    EXPECT_EQ(ExtrairElementoXml(xml, "NFe", "urn:n"),
              "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>");
}

TEST(FiscXmlUtil, Tags) {
    size_t pos = 0;
    // The unfinished <x is skipped and the tag found comes back in lower case; pos is set to 6 for
    // it and to 0 when no tag is found.
    EXPECT_EQ(ProximaTagXml("ab<x <B>cd", 1, pos), "<b>");
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(ProximaTagXml("abc", 1, pos), "");
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(RemoverTagsXml("<a>Olá <b>mundo</b></a>"), "Olá mundo");
}

} // namespace
