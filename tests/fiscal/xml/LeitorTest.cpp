/*
 * Tests TLeitor, which finds groups, fields and attributes in XML text by searching for tags and
 * converts values by field type. It runs against one fixed return message holding two protNFe
 * blocks.
 */
#include <gtest/gtest.h>

#include "fiscal/xml/Leitor.h"
#include "platform/Exception.h"

namespace {

// The second infProt spells CSTAT in upper case and holds an entity, a comma-decimal amount and a
// bare digit string.
const char* Retorno =
    "<retConsReciNFe><protNFe><infProt Id=\"1\"><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe>"
    "<protNFe><infProt Id=\"2\"><CSTAT>204</CSTAT><xMotivo>Duplicidade &amp; mais</xMotivo>"
    "<dhRecbto>2024-05-10T14:30:59-03:00</dhRecbto><vNF>1.234,56</vNF><qtd>123</qtd></infProt></protNFe>"
    "<Reference URI=\"#NFe1\"/><Vazio URI=\"\"/></retConsReciNFe>";

TEST(Leitor, ExtractsGroupsAndFields) {
    TLeitor l;
    l.Arquivo = Retorno;
    // Taking occurrence 2 also sets Grupo, so the rCampo calls that follow read the second
    // infProt.
    EXPECT_EQ(l.rExtrai(1, "infProt", "", 2).substr(0, 22), "<infProt Id=\"2\"><CSTAT");
    // The lower-case tag name still finds CSTAT.
    EXPECT_EQ(l.rCampo(tcInt, "cStat").AsInt64(), 204);
    EXPECT_EQ(l.rCampo(tcStr, "xMotivo").AsString(), "Duplicidade & mais");
    EXPECT_EQ(l.rCampo(tcStr, "xMotivo", "cStat").AsString(), "");
    TDateParts p = DecodeDateTime(l.rCampo(tcDatHor, "dhRecbto").AsDateTime());
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.hour, 14);
    // The dot is read as a thousands separator and the comma as the decimal point.
    EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "vNF").AsDouble(), 1234.56);
    l.FloatIsIntString = true;
    // With FloatIsIntString set, the digits carry two implied decimals: 123 becomes 1.23.
    EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "qtd").AsDouble(), 1.23);
    EXPECT_THROW(l.rCampo(tcBool, "cStat"), Exception);
    EXPECT_THROW(l.rExtrai(11, "infProt"), EListError);
    EXPECT_EQ(l.rExtrai(1, "naoexiste"), "");
}

TEST(Leitor, AttributesAndGroupStack) {
    TLeitor l;
    l.Arquivo = Retorno;
    l.Grupo = Retorno;
    EXPECT_EQ(l.rAtributo("Reference URI=").AsString(), "#NFe1");
    EXPECT_EQ(l.rAtributo("Vazio URI=").AsString(), "");
    EXPECT_EQ(l.rAtributo("Id", "<protNFe><infProt Id=\"2\"").AsString(), "2");
    // GroupStore saves the first protNFe; the second GroupRestore returns Grupo to the whole
    // Arquivo.
    l.rExtrai(1, "protNFe");
    l.GroupStore();
    l.rExtrai(2, "xMotivo");
    l.GroupRestore();
    EXPECT_EQ(l.rCampo(tcStr, "xMotivo").AsString(), "Autorizado");
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, l.Arquivo);
    // The position is 1-based and 0 means not found.
    EXPECT_EQ(TLeitor::PosLast("b", "abcb"), 4u);
    EXPECT_EQ(TLeitor::PosLast("z", "abcb"), 0u);
}

} // namespace
