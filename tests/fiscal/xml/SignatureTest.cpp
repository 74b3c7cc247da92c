/*
 * Tests the XML signature helpers: the signature template built for each digest, detection of
 * signed text, extraction of the element Id used as URI, and TSignature's output through the
 * generator. A fixture makes a self-signed certificate with openssl, signs the template with
 * xmlsec1, checks the result with xmlsec1, and reads the signature back through both LerSignature
 * and TLeitor.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"
#include "fiscal/xml/Signature.h"
#include "tests/support/fiscal/NamespaceNFe.h"

namespace fs = std::filesystem;

namespace {

// Used both as the infNFe Id and as the Reference URI the signature points to.
const std::string Chave = "NFe35240511222333000181650010000000011123456780";

TEST(Signature, TemplateByDigest) {
    // The arguments are the URI, whether to include the X509 certificate, the Signature
    // attributes, the digest, and the SignatureValue attributes.
    std::string t = SignatureTemplate("NFe1", true, " Id=\"S\"", dgstSHA256, " Id=\"V\"");
    EXPECT_EQ(t,
              "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S\"><SignedInfo>"
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
              "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />"
              "<Reference URI=\"#NFe1\"><Transforms>"
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" /><DigestValue></DigestValue>"
              "</Reference></SignedInfo><SignatureValue Id=\"V\"></SignatureValue><KeyInfo><X509Data>"
              "<X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
    // An empty URI yields URI="", and false leaves KeyInfo empty.
    std::string sem = SignatureTemplate("", false, "", dgstSHA512, "");
    EXPECT_NE(sem.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_NE(sem.find("xmldsig-more#rsa-sha512"), std::string::npos);
    EXPECT_NE(sem.find("<KeyInfo></KeyInfo>"), std::string::npos);
    // MD5 still gets the rsa-sha1 signature method.
    EXPECT_NE(SignatureTemplate("x", true, "", dgstMD5, "").find("xmldsig#rsa-sha1"), std::string::npos);
}

TEST(Signature, SignedTextAndUri) {
    // The check is a case-insensitive text search, so a match inside a comment counts.
    EXPECT_TRUE(XmlEstaAssinado("<a><!-- <SIGNATURE --></a>"));
    EXPECT_FALSE(XmlEstaAssinado("<a>assinatura</a>"));
    std::string xml = "<NFe><infNFe versao=\"4.00\" Id=\"NFe123\"><x/></infNFe></NFe>";
    EXPECT_EQ(ExtrairURI(xml, "infNFe", ""), "NFe123");
    // With no element name, the named attribute of the first element that has it is returned.
    EXPECT_EQ(ExtrairURI(xml, "", "versao"), "4.00");
    EXPECT_EQ(ExtrairURI("<NFe><infNFe versao=\"4.00\"/></NFe>", "infNFe", ""), "");
    EXPECT_EQ(ExtrairURI(xml, "evento", ""), "");
    try {
        // An unquoted attribute value raises the error with this exact message.
        ExtrairURI("<infNFe Id=NFe1>", "infNFe", "");
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
    }
    EXPECT_THROW(ExtrairURI("<infNFe Id=\"NFe1>", "infNFe", ""), EFiscDFeException);
}

TEST(Signature, GerarXmlThroughTheGenerator) {
    TSignature s;
    s.URI = "#ID1";
    s.DigestValue = "abc";
    s.SignatureValue = "def";
    EXPECT_TRUE(s.GerarXML());
    const std::string& xml = s.Gerador().ArquivoFormatoXML;
    EXPECT_EQ(xml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"), 0u);
    EXPECT_NE(xml.find("<Reference URI=\"#ID1\">"), std::string::npos);
    EXPECT_NE(xml.find("<DigestValue>abc</DigestValue>"), std::string::npos);
    EXPECT_NE(xml.find("<X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"), std::string::npos);
    TFiscXmlDocument doc;
    EXPECT_NO_THROW(doc.LoadFromXml(xml));
    s.X509Certificate = std::string(1000, 'A');
    // A 1000-character certificate makes GerarXML return false.
    EXPECT_FALSE(s.GerarXML());
    TSignature copia(s);
    EXPECT_EQ(copia.X509Certificate, s.X509Certificate);
    copia.Clear();
    EXPECT_TRUE(copia.URI.empty() && copia.X509Certificate.empty());
}

// Signed by an independent tool (xmlsec1) from our template, then read back.
class SignatureXmlSec : public ::testing::Test {
protected:
    // Named by process id so that parallel runs do not share files.
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fiscsig_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // -nodes leaves the key unencrypted, so xmlsec1 can read it without a password.
        ASSERT_EQ(Rodar("openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -subj /CN=Teste "
                        "-days 2 2>/dev/null"),
                  0);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs cmd from inside dir through the shell and returns the status from std::system.
    int Rodar(const std::string& cmd) { return std::system(("cd '" + dir.string() + "' && " + cmd).c_str()); }
    std::string Ler(const std::string& nome) {
        std::ifstream f(dir / nome);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Gravar(const std::string& nome, const std::string& texto) { std::ofstream(dir / nome) << texto; }
    // The template sits inside NFe after infNFe, so the enveloped transform removes it before
    // digesting. The --id-attr option makes xmlsec1 treat Id on infNFe as an ID, so the Reference
    // resolves. On failure, xmlsec1's errors are printed.
    std::string Assinar(TSSLDgst dgst) {
        Gravar("nfe.xml", "<NFe xmlns=\"" + NFeNs + "\"><infNFe Id=\"" + Chave + "\" versao=\"4.00\">"
                          "<xNome>Açaí &amp; Cia</xNome></infNFe>" + SignatureTemplate(Chave, true, "", dgst, "") +
                          "</NFe>");
        EXPECT_EQ(Rodar("xmlsec1 --sign --privkey-pem key.pem,cert.pem --id-attr:Id " + NFeNs +
                        ":infNFe --output assinado.xml nfe.xml 2>xmlsec.err"),
                  0)
            << Ler("xmlsec.err");
        return Ler("assinado.xml");
    }
    int Verificar(const std::string& arquivo) {
        return Rodar("xmlsec1 --verify --trusted-pem cert.pem --id-attr:Id " + NFeNs + ":infNFe " + arquivo +
                     " >/dev/null 2>&1");
    }
    // The base64 from xmlsec1 and from PEM may be wrapped, so whitespace is removed before
    // comparing.
    static std::string SemBrancos(std::string s) {
        std::erase_if(s, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
        return s;
    }
    std::string CertificadoBase64() {
        std::string pem = Ler("cert.pem");
        // Skips the BEGIN line and stops at the END marker, leaving the base64 body.
        size_t b = pem.find('\n') + 1, e = pem.find("-----END");
        return SemBrancos(pem.substr(b, e - b));
    }
};

TEST_F(SignatureXmlSec, TemplateSignsAndVerifies) {
    for (TSSLDgst dgst : {dgstSHA1, dgstSHA256}) {
        std::string assinado = Assinar(dgst);
        ASSERT_TRUE(XmlEstaAssinado(assinado));
        EXPECT_EQ(Verificar("assinado.xml"), 0);

        TFiscXmlDocument doc;
        doc.LoadFromXml(assinado);
        TSignature s;
        LerSignature(doc.Root()->Childrens().FindAnyNs("Signature"), s);
        EXPECT_EQ(s.URI, "#" + Chave);
        EXPECT_EQ(SemBrancos(s.X509Certificate), CertificadoBase64());
        // Base64 of a 20-byte SHA-1 digest is 28 characters, and of a 32-byte SHA-256 digest is
        // 44.
        EXPECT_EQ(SemBrancos(s.DigestValue).size(), dgst == dgstSHA1 ? 28u : 44u);
        EXPECT_EQ(SemBrancos(s.SignatureValue).size(), 344u);  // 256 bytes: the key size

        TLeitor leitor;
        leitor.Arquivo = assinado;
        leitor.Grupo = assinado;
        EXPECT_EQ(leitor.rAtributo("Reference URI=").AsString(), "#" + Chave);
        EXPECT_EQ(SemBrancos(leitor.rCampo(tcStr, "DigestValue").AsString()), SemBrancos(s.DigestValue));
        EXPECT_EQ(SemBrancos(leitor.rCampo(tcStr, "SignatureValue").AsString()), SemBrancos(s.SignatureValue));

        // The verifier is real: a changed byte of the signed element fails.
        std::string alterado = assinado;
        // The changed text is inside infNFe, so its digest no longer matches.
        alterado.replace(alterado.find("Cia"), 3, "CIA");
        Gravar("alterado.xml", alterado);
        EXPECT_NE(Verificar("alterado.xml"), 0);
    }
}

} // namespace
