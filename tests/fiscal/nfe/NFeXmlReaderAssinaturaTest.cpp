// An NFC-e signed by an independent tool (xmlsec1), wrapped with its protocol
// by the authorised-document builder, reads back with protocol and signature.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/model/FiscNFe.ProcNFe.h"
#include "tests/fiscal/nfe/NFeXmlReaderTestUtil.h"
#include "tests/support/SaidaComando.h"

using namespace leitor_nfe;
namespace fs = std::filesystem;

namespace {

// Returns the text from the first inicio through the end of the first fim after it, and both must
// be present. Example: "x<a>1</a>y" with "<a>" and "</a>" gives a=1, b=5 and the substring
// "<a>1</a>".
std::string Trecho(const std::string& texto, const std::string& inicio, const std::string& fim) {
    size_t a = texto.find(inicio);
    size_t b = texto.find(fim, a);
    return texto.substr(a, b + fim.size() - a);
}

// Empties the content of the first elemento while keeping its tags; the opening tag must have no
// attributes. Example: "<X>ab</X>" gives a=3, since it points just past "<X>", and becomes
// "<X></X>".
std::string Esvaziar(std::string xml, const std::string& elemento) {
    size_t a = xml.find("<" + elemento + ">") + elemento.size() + 2;
    return xml.erase(a, xml.find("</" + elemento + ">", a) - a);
}

// Drops newlines, carriage returns and spaces so that base64 text wrapped in different ways
// compares equal.
std::string SemBrancos(std::string s) {
    std::erase_if(s, [](char c) { return c == '\n' || c == '\r' || c == ' '; });
    return s;
}

// Each process gets its own temporary folder, named by its process id, created before each test
// and removed with all its files after it.
class NFeXmlReaderAssinatura : public testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("leitor_assinado_" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    // Returns the path passed through Aspas, for use inside the shell command lines.
    std::string Arquivo(const std::string& nome) const { return Aspas((pasta_ / nome).string()); }
    std::string Conteudo(const std::string& nome) const {
        std::ifstream f(pasta_ / nome, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Gravar(const std::string& nome, const std::string& texto) const {
        std::ofstream(pasta_ / nome, std::ios::binary) << texto;
    }

    fs::path pasta_;
};

// Signs the fixture's NFe with a new self-signed key and wraps it with the fixture's protocol. It
// checks that the wrapper still verifies and meets the schema, then reads it back.
TEST_F(NFeXmlReaderAssinatura, SignedWrapperVerifiesValidatesAndReadsBackWithItsProtocol) {
    const std::string fixture = Dado("nfce_proc.xml");
    std::string modelo = Trecho(fixture, "<NFe xmlns", "</NFe>");
    // The three values are emptied so that xmlsec1 fills them from the Signature template already
    // in the document.
    for (const char* e : {"DigestValue", "SignatureValue", "X509Certificate"}) modelo = Esvaziar(modelo, e);
    Gravar("modelo.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + modelo);
    SaidaComando("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Teste -keyout " + Arquivo("key.pem") +
                 " -out " + Arquivo("cert.pem") + " 2>/dev/null");
    // --id-attr marks the Id attribute of infNFe as an XML ID, so the signature's "#NFe..."
    // reference can be resolved.
    SaidaComando("xmlsec1 --sign --privkey-pem " + Arquivo("key.pem") + "," + Arquivo("cert.pem") +
                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe --output " + Arquivo("assinada.xml") + " " +
                 Arquivo("modelo.xml") + " 2>&1");

    TProcNFe proc;
    proc.XML_NFe = Conteudo("assinada.xml");
    proc.XML_prot = Trecho(fixture, "<protNFe", "</protNFe>");
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    const std::string wrapper = proc.Gerador().ArquivoFormatoXML;
    Gravar("proc.xml", wrapper);
    // Verifying the wrapper with the same certificate shows that the builder kept the signed NFe
    // content intact.
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Arquivo("cert.pem") +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Arquivo("proc.xml") +
                                 " 2>&1"));
    EXPECT_NO_THROW(SaidaComando("xmllint --noout --schema " + Aspas(kSchemas + "procNFe_v4.00.xsd") + " " +
                                 Arquivo("proc.xml") + " 2>&1"));

    auto nfe = Ler(wrapper);
    EXPECT_EQ(nfe->procNFe.cStat, 100);
    EXPECT_EQ(nfe->procNFe.nProt, "135240000012345");
    EXPECT_EQ(nfe->procNFe.chNFe, "35240511222333000181650010000001231123456788");
    EXPECT_EQ(nfe->procNFe.dhRecbto, EncodeDateTime(2024, 5, 10, 14, 30, 5));
    EXPECT_EQ(nfe->infNFe.ID, "NFe35240511222333000181650010000001231123456788");
    EXPECT_EQ(nfe->Det.Count(), 2);
    EXPECT_EQ(nfe->pag.vTroco, C("5"));

    const std::string assinada = Conteudo("assinada.xml");
    const std::string pem = Conteudo("cert.pem");
    // b is the start of the line after the BEGIN line, so the compared text is the base64 body of
    // the certificate.
    const size_t b = pem.find('\n') + 1;
    EXPECT_EQ(nfe->signature.URI, "#NFe35240511222333000181650010000001231123456788");
    EXPECT_EQ(SemBrancos(nfe->signature.X509Certificate), SemBrancos(pem.substr(b, pem.find("-----END") - b)));
    // substr skips the 13 characters of "<DigestValue>" and takes 28, the base64 length of a
    // 20-byte digest.
    EXPECT_EQ(nfe->signature.DigestValue, Trecho(assinada, "<DigestValue>", "</DigestValue>").substr(13, 28));
    // 344 base64 characters hold 256 bytes, the length of a signature made with a 2048-bit RSA
    // key.
    EXPECT_EQ(SemBrancos(nfe->signature.SignatureValue).size(), 344u);
}

} // namespace
