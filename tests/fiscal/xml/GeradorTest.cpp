/*
 * Tests TGerador, which writes XML text group by group and field by field into ArquivoFormatoXML
 * and records an alert for each field that breaks its size or presence rules. The tests check the
 * path of open groups that TagNivel reports, indentation, escaping, formatting by field type,
 * CNPJ/CPF fields, validate-only mode, and filling a TXT line from a layout.
 */
#include <gtest/gtest.h>

#include "fiscal/xml/Gerador.h"

namespace {

TEST(Gerador, GroupPathAndIndentation) {
    TGerador g;
    g.wGrupo("infNFe versao=\"4.00\"", "A01");
    g.wGrupo("/infNFe");
    // The group opened with an ID still reports its opening tag, attributes included, after it is
    // closed; in h, opened without an ID, TagNivel is empty even after det closes while prod was
    // never closed.
    EXPECT_EQ(g.TagNivel(), "<infNFe versao=\"4.00\">");
    TGerador h;
    h.wGrupo("infNFe");
    h.wGrupo("/infNFe");
    EXPECT_EQ(h.TagNivel(), "");
    h.wGrupo("det nItem=\"1\"");
    h.wGrupo("prod");
    h.wGrupo("/det");
    EXPECT_EQ(h.TagNivel(), "");

    TGerador i;
    i.Opcoes.IdentarXML = true;
    i.wGrupo("a");
    i.wGrupo("b");
    i.wCampo(tcStr, "x", "c", 0, 5, 1, "v");
    i.wCampo(tcStr, "x", "d", 0, 5, 1, "", "", true, "k=\"1\"");
    i.wGrupo("/b");
    i.wGrupo("/a");
    // Each nesting level adds three spaces and every line ends in CRLF; the empty field with an
    // attribute becomes a self-closing tag that keeps the attribute.
    EXPECT_EQ(i.ArquivoFormatoXML, "<a>\r\n   <b>\r\n      <c>v</c>\r\n      <d k=\"1\"/>\r\n   </b>\r\n</a>\r\n");
}

TEST(Gerador, FieldsAndAlerts) {
    TGerador g;
    g.wGrupo("emit");
    // A minimum of 2 against the one-character "a" raises the first alert, yet the field is still
    // written.
    g.wCampo(tcStr, "C03", "xNome", 2, 60, 1, "a");
    // Accents are dropped, & and ' are escaped as entities and the line break is removed.
    g.wCampo(tcStr, "x", "obs", 0, 60, 1, "Pão & 'leite'\nfim");
    // With false as this argument the text is written unescaped.
    g.wCampo(tcStr, "x", "cru", 0, 60, 1, "P & 'l'", "", false);
    g.wCampo(tcStr, "x", "vazio", 1, 60, 1, "");
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    // With this option off, an empty field is written as an open and close pair rather than a
    // self-closing tag.
    g.wCampo(tcStr, "x", "vazio", 0, 60, 1, "", "", true, "a=\"1\"");
    // One decimal place: 1.25 is written as 1.3.
    g.wCampo(tcDe1, "x", "v", 1, 5, 1, 1.25);
    g.wCampo(tcBoolStr, "x", "b", 1, 5, 1, false);
    g.wCampo(tcDatHorCFe, "x", "dh", 14, 14, 1, EncodeDateTime(2024, 5, 10, 1, 2, 3));
    // An empty field with 0 as its last number is left out entirely and raises no alert.
    g.wCampo(tcStr, "x", "opcional", 0, 60, 0, "");
    EXPECT_EQ(g.ArquivoFormatoXML,
              "<emit><xNome>a</xNome><obs>Pao &amp; &#39;leite&#39;fim</obs><cru>P & 'l'</cru><vazio/>"
              "<vazio a=\"1\"></vazio><v>1.3</v><b>false</b><dh>20240510010203</dh>");
    ASSERT_EQ(g.ListaDeAlertas.size(), 2u);
    EXPECT_EQ(g.ListaDeAlertas[0], "TAG:<emit> ID:C03/xNome() - Tamanho menor que o mínimo permitido [a].");
    EXPECT_EQ(g.ListaDeAlertas[1], "TAG:<emit> ID:x/vazio() - Nenhum valor informado.");
}

TEST(Gerador, CnpjCpfAndValidateOnly) {
    TGerador g;
    // Punctuation is stripped, and the eleven digits left are written as a CPF tag.
    g.wCampoCNPJCPF("C02", "C02a", "111.444.777-35");
    g.wCampoCPF("E03", "", 249, false);
    g.wCampoCNPJ("E02", "11222333000181", 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CPF>11144477735</CPF><CPF/><CNPJ>11222333000181</CNPJ>");
    EXPECT_TRUE(g.ListaDeAlertas.empty());
    g.Opcoes.SomenteValidar = true;
    // Once SomenteValidar is set, the invalid CPF adds an alert but writes nothing.
    g.wCampoCPF("E03", "123", 1058, true);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CPF>11144477735</CPF><CPF/><CNPJ>11222333000181</CNPJ>");
    EXPECT_EQ(g.ListaDeAlertas.size(), 2u);
}

TEST(Gerador, DormantLayout) {
    TGerador g;
    // Layout line for group A01: versao comes from the group's attribute and Id comes from
    // gtCampo, and gtAjustarRegistros ends the record with CR.
    g.LayoutArquivoTXT = {"<A01>A|versao\xC2\xA8|Id\xC2\xA8"};
    g.wGrupo("infNFe versao=\"4.00\"", "A01");
    g.gtCampo("Id", "NFe1");
    g.gtAjustarRegistros("X");
    EXPECT_EQ(g.ArquivoFormatoTXT, "A|4.00|NFe1\r");
}

} // namespace
