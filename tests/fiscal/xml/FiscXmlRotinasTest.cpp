/*
 * Tests the text helpers used for fiscal XML fields. FiltrarTextoXml cleans free text before it
 * goes into an element. ObterConteudoTag reads an element's content as a typed value chosen by a
 * tc* tag, and it accepts a null node. ConverterXMLParaUTF8 brings text with mixed encodings to
 * UTF-8 and adds a declaration.
 */
#include <gtest/gtest.h>

#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "platform/Exception.h"

namespace {

TEST(FiscXmlRotinas, Filter) {
    // With the defaults, surrounding blanks are trimmed and runs of spaces or tabs become one
    // space. A CR LF pair becomes one ';', accents are removed, and ß, ÷ and º become B, / and o.
    EXPECT_EQ(FiltrarTextoXml(true, "  Coração  de\tmãe\r\nÁgua ß ÷ º  "), "Coracao de mae;Agua B / o");
    // With "" as the last argument, line breaks vanish instead of turning into ';'. A lone CR and
    // a lone LF each count as a break, giving "abc".
    EXPECT_EQ(FiltrarTextoXml(true, "a\rb\nc", true, true, ""), "abc");
    EXPECT_EQ(FiltrarTextoXml(false, "a  b", false, false), "a  b");
    EXPECT_EQ(FiltrarTextoXml(true, "数字 ok"), "?? ok");
    EXPECT_EQ(NormalizarTextoBooleano("TRUE"), "True");
    // Only a true value is normalized to "True"; "1" is not taken as true.
    EXPECT_EQ(NormalizarTextoBooleano("1"), "False");
}

// Signs without a plain form keep their meaning instead of vanishing.
TEST(FiscXmlRotinas, SignsAreTransliterated) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"CHOPP ½ LITRO – Nº 1 “ESPECIAL” €5", "CHOPP 1/2 LITRO - No 1 \"ESPECIAL\" EUR5"},
        {"¼ e ¾ — ‘caju’ 2ª… 30°", "1/4 e 3/4 - 'caju' 2a... 30o"},
        {"Œuvre™ ©Š «x» ±1", "OEuvreTM (C)S \"x\" +/-1"},
    };
    for (const auto& c : casos) EXPECT_EQ(FiltrarTextoXml(true, c.texto), c.esperado) << c.texto;
}

TEST(FiscXmlRotinas, TypedContent) {
    TFiscXmlDocument doc;
    doc.LoadFromXml("<r><v>1.234,56</v><i>-12a</i><d>2024-05-10T14:30:00-03:00</d><h>07:08:09</h>"
                    "<b>TRUE</b><db>10052024</db><CNPJ> </CNPJ><CPF>123</CPF><hx>xx:10</hx></r>");
    auto& f = doc.Root()->Childrens();
    // tcDe2 reads "1.234,56" with '.' grouping thousands and ',' as the decimal mark, giving
    // 1234.56.
    EXPECT_DOUBLE_EQ(ObterConteudoTag(f.Find("v"), tcDe2).AsDouble(), 1234.56);
    // tcInt keeps only the digits of "-12a", dropping the minus sign, so the result is 12.
    EXPECT_EQ(ObterConteudoTag(f.Find("i"), tcInt).AsInt64(), 12);
    EXPECT_EQ(ObterConteudoTag(nullptr, tcStr).AsString(), "");
    TDateParts d = DecodeDateTime(ObterConteudoTag(f.Find("d"), tcDatHor).AsDateTime());
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 20240510);
    TDateParts h = DecodeDateTime(ObterConteudoTag(f.Find("h"), tcHor).AsDateTime());
    EXPECT_EQ(h.hour * 3600 + h.minute * 60 + h.second, 7 * 3600 + 8 * 60 + 9);
    EXPECT_TRUE(ObterConteudoTag(f.Find("b"), tcBool).AsBoolean());
    // tcDatBol reads "10052024" as day, month, year, so the month is 5.
    EXPECT_EQ(DecodeDateTime(ObterConteudoTag(f.Find("db"), tcDatBol).AsDateTime()).month, 5);
    EXPECT_THROW(ObterConteudoTag(f.Find("hx"), tcHor), EConvertError);
    // A CNPJ element holding only a blank does not count, so the CPF's "123" is returned.
    EXPECT_EQ(LerCNPJCPF(doc.Root()), "123");
    f.Find("i")->SetFloatIsIntString(true);
    EXPECT_DOUBLE_EQ(ObterConteudoTag(f.Find("i"), tcDe2).AsDouble(), 0);  // "-12a" is no number
    doc.LoadFromXml("<r><q>5</q></r>");
    doc.Root()->Childrens().Find("q")->SetFloatIsIntString(true);
    // With SetFloatIsIntString the content is a whole number of hundredths, so "5" becomes 0.05.
    EXPECT_DOUBLE_EQ(ObterConteudoTag(doc.Root()->Childrens().Find("q"), tcDe2).AsDouble(), 0.05);
}

} // namespace

// A product name from the database with a stray Windows-1252 dash between
// UTF-8 text keeps its UTF-8 letters on the way into the XML.
TEST(FiscXmlRotinas, TextoMistoUtf8EWindows1252) {
    // The name is a valid UTF-8 sequence followed by one stray byte. ConverterXMLParaUTF8 converts
    // only the stray byte and leaves the UTF-8 letters as they are. FiltrarTextoXml's third
    // argument decides whether accents are kept.
    const std::string nome = "P\xC3\xA3o \x96 200g";
    EXPECT_EQ(ConverterXMLParaUTF8("<a>" + nome + "</a>"), std::string(CDeclaracaoXMLUTF8) + "<a>Pão – 200g</a>");
    EXPECT_EQ(FiltrarTextoXml(true, nome, false), "Pão – 200g");
    EXPECT_EQ(FiltrarTextoXml(true, nome, true), "Pao - 200g");  // the dash keeps its meaning
}
