/*
 * Tests a wrapper over a libxml2 tree. A document is built from a root name and an optional
 * namespace, or loaded from text or a file. It is then walked and edited through the root node's
 * child, attribute and namespace collections, and serialized by Xml() under the save options set
 * on the document. In the tests shown, a load that fails raises EFiscXmlException and leaves the
 * tree from the earlier load in place. Several tests load good text first to check exactly that.
 * The tests also fix what the loader must not fetch and how large one text node may be.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlNamespace.h"
#include "tests/support/Plantio.h"
#include "tests/support/TempDir.h"
#include "tests/support/fiscal/NamespaceNFe.h"

namespace {

TEST(FiscXmlDocument, NewDocumentWithNamespaceAndWriterOptions) {
    TFiscXmlDocument doc("NFe", NFeNs);
    doc.Root()->AddChild("vazio");
    // With the default options the output has a declaration, a newline after each element and
    // two-space indentation. An element with no children is written as a self-closing tag.
    EXPECT_EQ(doc.Xml(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"") + NFeNs +
                             "\">\n  <vazio/>\n</NFe>\n");
    // These are libxml2's save flags. NO_DECL drops the declaration and NO_EMPTY writes
    // <vazio></vazio>. As the expected text shows, setting them replaces the defaults, so the
    // indentation goes too.
    doc.SetSaveOptions(XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    EXPECT_EQ(doc.Xml(), std::string("<NFe xmlns=\"") + NFeNs + "\"><vazio></vazio></NFe>\n");
}

TEST(FiscXmlDocument, ContentAppendsEscapesAndKeepsCData) {
    TFiscXmlDocument doc("r");
    doc.SetSaveOptions(XML_SAVE_NO_DECL);
    TFiscXmlNode* a = doc.Root()->AddChild("a");
    // SetContent appends to what is there instead of replacing it, so two calls give "Feijão &
    // <arroz>". Content returns the raw text; escaping happens only when the node is serialized.
    a->SetContent("Feijão & ");
    a->SetContent("<arroz>");
    EXPECT_EQ(a->Content(), "Feijão & <arroz>");
    EXPECT_EQ(a->OuterXml(), "<a>Feijão &amp; &lt;arroz&gt;</a>");
    TFiscXmlNode* q = doc.Root()->AddChild("qr");
    // A CDATA section inside the content becomes one CDATA child node. The plain text around it
    // ("antes", "depois") is not kept, so the count is exactly one.
    q->SetContent("antes<![CDATA[https://x?p=1&q=2]]>depois");
    ASSERT_EQ(q->Childrens().Count(), 1);
    EXPECT_EQ(q->Childrens().Items(0)->NodeType(), ntCData);
    EXPECT_EQ(q->OuterXml(), "<qr><![CDATA[https://x?p=1&q=2]]></qr>");
}

TEST(FiscXmlDocument, RoundTripKeepsTextAndNamespaces) {
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                            "<nfeProc xmlns=\"" + NFeNs + "\" versao=\"4.00\"><NFe><infNFe Id=\"NFe1\">"
                            "<xNome>Açaí &amp; Cia</xNome><vazio/></infNFe></NFe></nfeProc>\n";
    // The save is done with XML_SAVE_AS_XML, and the expected output is the input byte for byte.
    // That includes the &amp; entity, the self-closing <vazio/> and the trailing newline.
    TFiscXmlDocument doc;
    doc.LoadFromXml(xml);
    doc.SetSaveOptions(XML_SAVE_AS_XML);
    EXPECT_EQ(doc.Xml(), xml);
    // Find matches children in the default namespace by their plain name.
    TFiscXmlNode* inf = doc.Root()->Childrens().Find("NFe")->Childrens().Find("infNFe");
    ASSERT_NE(inf, nullptr);
    EXPECT_EQ(inf->Attributes().Items(std::string("Id"))->Content(), "NFe1");
    EXPECT_EQ(inf->Childrens().Find("xNome")->Content(), "Açaí & Cia");
    EXPECT_EQ(doc.Root()->Namespaces().Items(0)->Content(), NFeNs);
}

// Undeclared bytes that are not UTF-8 are read as Windows-1252. With a declaration, the declared
// encoding is used. Either way Content returns UTF-8.
TEST(FiscXmlDocument, Windows1252TextIsReadAsThatCodePage) {
    TFiscXmlDocument doc;
    doc.LoadFromXml("<a>Jo\xE3o</a>");
    EXPECT_EQ(doc.Root()->Content(), "João");
    doc.LoadFromXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Jos\xE9</a>");
    EXPECT_EQ(doc.Root()->Content(), "José");
}

// A child created with a prefixed name keeps "ds:Signature" as its name, so Find needs the whole
// name while FindAnyNs matches only the part after the colon. A child parsed from text is found by
// its local name.
TEST(FiscXmlDocument, FindNeedsWholeNameForCreatedPrefixedChild) {
    TFiscXmlDocument doc("r");
    doc.Root()->AppendChild(doc.CreateElement("ds:Signature"));
    auto& filhos = doc.Root()->Childrens();
    EXPECT_EQ(filhos.Find("Signature"), nullptr);
    EXPECT_NE(filhos.Find("ds:Signature"), nullptr);
    EXPECT_NE(filhos.FindAnyNs("Signature"), nullptr);

    TFiscXmlDocument lido;
    lido.LoadFromXml("<r xmlns:ds=\"urn:x\"><ds:Signature/><ds:Signature/></r>");
    EXPECT_NE(lido.Root()->Childrens().Find("Signature"), nullptr);
    EXPECT_EQ(lido.Root()->Childrens().FindAllAnyNs("Signature").size(), 2u);
}

// GetNextChild takes the previous child by reference. From nullptr it yields the first child.
// After the last child it sets nullptr and returns false, and the following call starts again from
// the first.
TEST(FiscXmlDocument, GetNextChildCyclesAndRemoveKeepsOrder) {
    TFiscXmlDocument doc("r");
    doc.SetSaveOptions(XML_SAVE_NO_DECL);
    TFiscXmlNode* r = doc.Root();
    r->AddChild("a");
    r->AddChild("b");
    TFiscXmlNode* c = nullptr;
    EXPECT_TRUE(r->GetNextChild(c));
    EXPECT_EQ(c->Name(), "a");
    EXPECT_TRUE(r->GetNextChild(c));
    EXPECT_FALSE(r->GetNextChild(c));
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(r->GetNextChild(c));
    EXPECT_EQ(c->Name(), "a");

    r->AddChild("c");
    // Removing index 1, which is "b", keeps "a" and "c" in their order. Removing a node that
    // belongs to another document throws instead of doing nothing.
    r->Childrens().Remove(r->Childrens().Items(1));
    EXPECT_EQ(doc.Xml(), "<r><a/><c/></r>\n");
    TFiscXmlDocument outro("x");
    TFiscXmlNode* estranho = outro.Root()->AddChild("y");
    EXPECT_THROW(r->Childrens().Remove(estranho), EFiscXmlException);
}

// Setting an existing attribute overwrites it, leaving one. After a rename the old name finds
// nothing. Empty names and a blank namespace URI throw. Binding prefix "p" to a second URI on the
// same element throws, while renaming the prefix object shows in the output.
TEST(FiscXmlDocument, AttributesAndNamespaces) {
    TFiscXmlDocument doc("r");
    doc.SetSaveOptions(XML_SAVE_NO_DECL);
    TFiscXmlNode* r = doc.Root();
    r->SetAttribute("versao", "3.10");
    r->SetAttribute("versao", "4.00");
    EXPECT_EQ(r->Attributes().Count(), 1);
    r->Attributes().Items(std::string("versao"))->SetName("v");
    EXPECT_EQ(r->Attributes().Items(std::string("versao")), nullptr);
    EXPECT_THROW(r->Attributes().Items(0)->SetName(""), EFiscXmlException);
    EXPECT_THROW(r->SetName(""), EFiscXmlException);
    EXPECT_THROW(r->SetNamespace("  "), EFiscXmlException);
    TFiscXmlNamespace* ns = r->SetNamespace("urn:a", "p");
    EXPECT_THROW(r->SetNamespace("urn:b", "p"), EFiscXmlException);
    ns->SetPrefixo("q");
    // The namespace declaration is written before the ordinary attributes.
    EXPECT_EQ(doc.Xml(), "<r xmlns:q=\"urn:a\" v=\"4.00\"/>\n");
    r->Namespaces().Remove(ns);
    r->Attributes().Remove(r->Attributes().Items(0));
    EXPECT_EQ(doc.Xml(), "<r/>\n");
}

// Removing a namespace declaration also strips its prefix from the element and from the descendant
// that used it. No element is left with an undeclared prefix.
TEST(FiscXmlDocument, RemovedNamespaceLeavesNoDanglingUse) {
    TFiscXmlDocument doc;
    doc.SetSaveOptions(XML_SAVE_NO_DECL);
    doc.LoadFromXml("<r><p:a xmlns:p=\"urn:p\"><p:b/></p:a></r>");
    TFiscXmlNode* a = doc.Root()->Childrens().Items(0);
    a->Namespaces().Remove(a->Namespaces().Items(0));
    EXPECT_EQ(doc.Xml(), "<r><a><b/></a></r>\n");
}

// ImportXml appends only the elements of a fragment that may have several top-level parts, so "
// texto " is dropped. Empty text and text that does not parse add nothing and do not throw.
TEST(FiscXmlDocument, ImportXmlAppendsElementsOnly) {
    TFiscXmlDocument doc("r");
    doc.SetSaveOptions(XML_SAVE_NO_DECL);
    doc.Root()->ImportXml("");
    doc.Root()->ImportXml("<a>1</a> texto <b x=\"2\"/>");
    doc.Root()->ImportXml("<quebrado>");
    EXPECT_EQ(doc.Xml(), "<r><a>1</a><b x=\"2\"/></r>\n");
    EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
}

// The parser's message carries the line number. The element "b" loaded before the failing call is
// still readable afterwards. Empty text is also a parse error.
TEST(FiscXmlDocument, MalformedTextRaisesAndKeepsPreviousTree) {
    TFiscXmlDocument doc;
    doc.LoadFromXml("<a><b>1</b></a>");
    try {
        doc.LoadFromXml("<a><b></a>");
        FAIL() << "sem exceção";
    } catch (const EFiscXmlException& e) {
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.Root()->Childrens().Find("b")->Content(), "1");
    EXPECT_THROW(doc.LoadFromXml(""), EFiscXmlException);
}

TEST(FiscXmlDocument, ExternalEntitiesAndDtdAreNotLoaded) {
    // getpid keeps the folder name apart between concurrent test runs. One file is read only
    // through a SYSTEM entity, the other only as an external DTD.
    auto dir = std::filesystem::temp_directory_path() / ("fiscxml_xxe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream((dir / "segredo.txt").string()) << "SEGREDO-123";
    std::ofstream((dir / "ext.dtd").string()) << "<!ENTITY d \"DTD-CARREGADA\">";
    std::string uri = "file://" + (dir / "segredo.txt").string();
    TFiscXmlDocument doc;
    doc.LoadFromXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"" + uri + "\">]><a>&e;</a>");
    // Neither marker text may appear in the content or the serialized text, so the loader must
    // resolve neither the entity nor the DTD.
    EXPECT_EQ(doc.Root()->Content().find("SEGREDO"), std::string::npos);
    EXPECT_EQ(doc.Xml().find("SEGREDO"), std::string::npos);
    doc.LoadFromXml("<!DOCTYPE a SYSTEM \"file://" + (dir / "ext.dtd").string() + "\"><a>&d;</a>");
    EXPECT_EQ(doc.Xml().find("DTD-CARREGADA"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A text node of 10000001 bytes throws, both as plain text and as CDATA, while one of 10000000
// bytes loads. That puts the limit at exactly ten million. Both failed loads leave "ok" in place.
TEST(FiscXmlDocument, TextAboveTheLibraryLimitRaisesAndKeepsPreviousTree) {
    TFiscXmlDocument doc;
    doc.LoadFromXml("<a>ok</a>");
    EXPECT_THROW(doc.LoadFromXml("<r><t>" + std::string(10000001, 'x') + "</t></r>"), EFiscXmlException);
    EXPECT_THROW(doc.LoadFromXml("<r><![CDATA[" + std::string(10000001, 'x') + "]]></r>"), EFiscXmlException);
    EXPECT_EQ(doc.Root()->Content(), "ok");
    doc.LoadFromXml("<r><t>" + std::string(10000000, 'x') + "</t></r>");
    EXPECT_EQ(doc.Root()->Content().size(), 10000000u);
}

TEST(FiscXmlDocument, SaveAndLoadFile) {
    auto path = std::filesystem::temp_directory_path() / ("fiscxml_doc_" + std::to_string(::getpid()) + ".xml");
    TFiscXmlDocument doc("a");
    doc.Root()->SetContent("Situação");
    // The non-ASCII content must survive SaveToFile and LoadFromFile unchanged.
    doc.SaveToFile(path.string());
    TFiscXmlDocument lido;
    lido.LoadFromFile(path.string());
    EXPECT_EQ(lido.Root()->Content(), "Situação");
    std::filesystem::remove(path);
}

// An XML file (an NFC-e, with the customer's data) is this user's alone,
// whatever another user put at its name and whatever the umask.
TEST(FiscXmlDocument, TheFileSavedIsThisUsersAlone) {
    TempDir pasta;
    const std::filesystem::path arquivo = pasta.Path() / "nfce.xml";
    TFiscXmlDocument doc("a");
    doc.Root()->SetContent("Situação");
    // The first lambda writes the file and the second reads it back through a fresh document to
    // check its content.
    ConfereGravacaoPrivada(arquivo, [&] { doc.SaveToFile(arquivo.string()); },
                           [](const std::filesystem::path& p) {
                               TFiscXmlDocument lido;
                               lido.LoadFromFile(p.string());
                               EXPECT_EQ(lido.Root()->Content(), "Situação");
                           });
}

// AsInteger and AsDouble parse the content, and text that is not a number raises EConvertError.
// AsDateTime takes a format pattern in which "nn" is minutes, as the 30 read back shows.
TEST(FiscXmlDocument, TypedContent) {
    TFiscXmlDocument doc;
    doc.LoadFromXml("<r><i>42</i><d>1.5</d><x>abc</x><dt>2024-05-10 14:30:59</dt></r>");
    auto& f = doc.Root()->Childrens();
    EXPECT_EQ(f.Find("i")->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(f.Find("d")->AsDouble(), 1.5);
    EXPECT_THROW(f.Find("x")->AsInteger(), EConvertError);
    TDateParts p = DecodeDateTime(f.Find("dt")->AsDateTime("YYYY-MM-DD hh:nn:ss"));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.minute, 30);
}

} // namespace
