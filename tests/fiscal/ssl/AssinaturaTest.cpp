#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/Signature.h"
#include "tests/fiscal/ssl/FacadeFixture.h"
#include "tests/support/fiscal/NFCeEscrita.h"
#include "tests/support/fiscal/NFeFixtures.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/NamespaceNFe.h"

namespace fs = std::filesystem;

namespace {

const std::string ErroParse = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";

// The writer's NFC-e of `itens` items, unsigned.
std::string Nfce(int itens) { return EscreverNFCe(itens).Xml; }
// The Id of its infNFe (the same for every number of items).
std::string IdNfce() { return EscreverNFCe(1).Id; }
const std::string Esquema = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd";

class Assinatura : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        UsarPfx(pki.ClientePfx);
    }
    // xmlsec's verdict, with the test CA as the trust.
    bool XmlSecConfirma(const std::string& xml) { return FalhaAssinaturaXmlsec(xml, pki.CaCert, "infNFe").empty(); }
    // The xmlsec1 tool's verdict on the text written to a file.
    bool FerramentaXmlSecConfirma(const std::string& xml) {
        Gravar("verificar.xml", xml);
        return std::system(("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) + " --id-attr:Id " + NFeNs +
                            ":infNFe " + Aspas(Caminho("verificar.xml")) + " >/dev/null 2>&1")
                               .c_str()) == 0;
    }
    std::string ElementoEntre(const std::string& xml, const std::string& tag) {
        size_t a = xml.find("<" + tag + ">") + tag.size() + 2;
        return xml.substr(a, xml.find("</" + tag + ">") - a);
    }
    size_t Contar(const std::string& s, const std::string& trecho) {
        size_t n = 0;
        for (size_t p = s.find(trecho); p != std::string::npos; p = s.find(trecho, p + 1)) ++n;
        return n;
    }
};

TEST_F(Assinatura, EveryDigestVerifiesWithXmlSecAndWithOurs) {
    for (TSSLDgst dgst : {dgstSHA1, dgstSHA256, dgstSHA512}) {
        SCOPED_TRACE(DgstToStr(dgst));
        ssl.SSLDgst = dgst;
        const std::string assinado = ssl.Assinar(Nfce(3), "NFe", "infNFe");
        EXPECT_TRUE(XmlSecConfirma(assinado));
        std::string msg;
        EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
        EXPECT_EQ(msg, "");
        // RSA signature as long as the 2048-bit key.
        EXPECT_EQ(DecodificarBase64(ElementoEntre(assinado, "SignatureValue")).size(), 256u);
        EXPECT_NE(assinado.find("<Reference URI=\"#" + IdNfce() + "\">"), std::string::npos);
    }
}

// The tests' in-process verifier (xmlsec's library) gives the xmlsec1
// tool's verdict, whatever is wrong with the document.
TEST_F(Assinatura, InProcessXmlSecGivesTheToolsVerdict) {
    const std::string assinado = ssl.Assinar(Nfce(2), "NFe", "infNFe");
    auto troca = [](std::string xml, const std::string& de, const std::string& para) {
        return xml.replace(xml.find(de), de.size(), para);
    };
    const std::string modelo =
        troca(Nfce(2), "</infNFe>", "</infNFe>" + SignatureTemplate(IdNfce(), true, "", dgstSHA256, ""));
    const struct {
        const char* nome;
        std::string xml;
        bool valido;
    } casos[] = {
        {"assinado", assinado, true},
        {"assinado pela biblioteca xmlsec", AssinaturaXmlsec(modelo, pki.ClienteChave, pki.ClienteCert, "infNFe"), true},
        {"conteúdo alterado", troca(assinado, "PRATO 2<", "PRATO 3<"), false},
        {"valor da assinatura alterado", troca(assinado, "<SignatureValue>", "<SignatureValue>AAAA"), false},
        {"certificado fora da cadeia confiável", TValidadorNFe().Assinar(Nfce(2)), false},
        {"Id repetido", troca(assinado, "<Signature ", "<infNFe Id=\"" + IdNfce() + "\"/><Signature "), false},
        {"sem assinatura", Nfce(2), false},
        {"não é XML", assinado.substr(0, assinado.size() / 2), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(FerramentaXmlSecConfirma(c.xml), c.valido);
        const std::string falha = FalhaAssinaturaXmlsec(c.xml, pki.CaCert, "infNFe");
        EXPECT_EQ(falha.empty(), c.valido) << falha;
    }
}

TEST_F(Assinatura, ResultShapeDeclarationLineBreaksAndSecondSigning) {
    std::string comQuebras = Nfce(2);
    comQuebras.replace(comQuebras.find("PRATO 2<"), 7, "PRATO\r\n2&#10;");
    comQuebras.replace(comQuebras.find("<ide>"), 5, "\n  <ide>");
    const std::string assinado = ssl.Assinar(comQuebras, "NFe", "infNFe");
    EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(assinado.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe"));
    EXPECT_TRUE(XmlSecConfirma(assinado));
    // Empty elements come out as start and end tags; the Signature is NFe's last child.
    EXPECT_NE(assinado.find("enveloped-signature\"></Transform>"), std::string::npos);
    EXPECT_TRUE(assinado.ends_with("</Signature></NFe>"));

    const std::string deNovo = ssl.Assinar(assinado, "NFe", "infNFe");
    EXPECT_EQ(Contar(deNovo, "<Signature "), 1u);
    EXPECT_TRUE(XmlSecConfirma(deNovo));

    // A declaration that is not UTF-8, or none, comes back without any; a
    // lower-case UTF-8 one is kept exactly.
    const std::string corpo = Nfce(1).substr(Nfce(1).find("<NFe"));
    EXPECT_TRUE(ssl.Assinar(corpo, "NFe", "infNFe").starts_with("<NFe "));
    EXPECT_TRUE(ssl.Assinar("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo, "NFe", "infNFe")
                    .starts_with("<NFe "));
    EXPECT_TRUE(ssl.Assinar("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + corpo, "NFe", "infNFe")
                    .starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe "));
}

TEST_F(Assinatura, XmlSecSignedDocumentVerifiesWithOursAndTamperingFails) {
    std::string modelo = Nfce(2);
    modelo.replace(modelo.rfind("</NFe>"), 6, SignatureTemplate(IdNfce(), true, "", dgstSHA256, "") + "</NFe>");
    Gravar("modelo.xml", modelo);
    SaidaComando("xmlsec1 --sign --privkey-pem " + Aspas(pki.ClienteChave + "," + pki.ClienteCert) +
                 " --id-attr:Id " + NFeNs + ":infNFe --output " + Aspas(Caminho("xmlsec.xml")) + " " +
                 Aspas(Caminho("modelo.xml")));
    const std::string deles = Ler(dir / "xmlsec.xml");
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(deles, msg, "infNFe")) << msg;

    for (const std::string& doc : {deles, ssl.Assinar(Nfce(2), "NFe", "infNFe")}) {
        std::string alterado = doc;
        alterado.replace(alterado.find("PRATO 2<"), 7, "PRATO 3");
        EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infNFe"));
        EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infNFe\" foi alterado");

        // A changed SignedInfo keeps the digest but breaks the RSA signature.
        std::string outroId = doc;
        outroId.replace(outroId.find("<SignatureValue>") + 20, 4, "AAAA");
        EXPECT_FALSE(ssl.VerificarAssinatura(outroId, msg, "infNFe"));
    }
}

TEST_F(Assinatura, ReferenceIsTheIdOfTheSignedElement) {
    // Another element with an Id attribute before infNFe does not capture the reference.
    std::string xml = Nfce(1);
    xml.replace(xml.find("<infNFe "), 8, "<infNFe cId=\"X\" ");
    const std::string assinado = ssl.Assinar(xml, "NFe", "infNFe");
    EXPECT_NE(assinado.find("URI=\"#" + IdNfce() + "\""), std::string::npos);
    // A reference moved to another Id is refused, not checked against infNFe.
    std::string desviado = assinado;
    desviado.replace(desviado.find("URI=\"#NFe") + 6, 4, "NFe9");
    std::string msg;
    EXPECT_FALSE(ssl.VerificarAssinatura(desviado, msg, "infNFe"));
    EXPECT_NE(msg.find("Reference URI"), std::string::npos);
    // Without an Id the whole document is digested and the URI is empty.
    const std::string semId = ssl.Assinar("<lote><item>1</item></lote>", "lote", "item");
    EXPECT_NE(semId.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_TRUE(ssl.VerificarAssinatura(semId, msg, "item")) << msg;
}

TEST_F(Assinatura, DigestsEqualOpenSSLCommandLine) {
    Gravar("dados.bin", std::string("Açaí \x00\xff fim\n", 14));
    const std::string arquivo = Caminho("dados.bin");
    for (auto [dgst, nome] : {std::pair{dgstMD5, "md5"}, {dgstSHA1, "sha1"}, {dgstSHA256, "sha256"},
                              {dgstSHA512, "sha512"}}) {
        std::string saida = SaidaComando("openssl dgst -" + std::string(nome) + " -r " + Aspas(arquivo));
        std::string hexa = saida.substr(0, saida.find(' '));
        for (char& c : hexa) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(ssl.CalcHashArquivo(arquivo, dgst, outHexa), hexa) << nome;
    }
    // The RSA signature equals `openssl dgst -sign` and checks with ValidarHash.
    const std::string assinatura = ssl.CalcHashArquivo(arquivo, dgstSHA256, outBinary, true);
    SaidaComando("openssl dgst -sha256 -sign " + Aspas(pki.ClienteChave) + " -out " + Aspas(Caminho("sig.bin")) +
                 " " + Aspas(arquivo));
    EXPECT_EQ(assinatura, Ler(dir / "sig.bin"));
    EXPECT_TRUE(ssl.ValidarHash(Ler(arquivo), dgstSHA256, assinatura, true));
    EXPECT_FALSE(ssl.ValidarHash(Ler(arquivo) + "x", dgstSHA256, assinatura, true));
    // Digests compare exactly: a prefix of the right digest is not enough.
    const std::string resumo = ssl.CalcHash(Ler(arquivo), dgstSHA1, outBinary);
    EXPECT_TRUE(ssl.ValidarHash(Ler(arquivo), dgstSHA1, resumo));
    EXPECT_FALSE(ssl.ValidarHash(Ler(arquivo), dgstSHA1, resumo.substr(0, 10)));
    EXPECT_FALSE(ssl.ValidarHash(Ler(arquivo), dgstSHA1, resumo + "x"));
    // HMAC as OpenSSL computes it.
    std::string hmac = SaidaComando("openssl dgst -sha256 -hmac segredo -r " + Aspas(arquivo));
    hmac = hmac.substr(0, hmac.find(' '));
    std::string nosso;
    for (unsigned char b : ssl.CalcHMAC(Ler(arquivo), "segredo", dgstSHA256)) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", b);
        nosso += h;
    }
    EXPECT_EQ(nosso, hmac);
}

// A list of lines is digested as its lines each ended by CR LF, the same
// bytes a file of those lines gives to openssl.
TEST_F(Assinatura, ListOfLinesDigestsAsItsText) {
    const std::vector<std::string> linhas{"primeira linha", "", "ção"};
    Gravar("linhas.txt", "primeira linha\r\n\r\nção\r\n");
    std::string saida = SaidaComando("openssl dgst -sha256 -r " + Aspas(Caminho("linhas.txt")));
    std::string hexa = saida.substr(0, saida.find(' '));
    for (char& c : hexa) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ssl.CalcHash(linhas, dgstSHA256), hexa);
    const std::string assinatura = ssl.CalcHash(linhas, dgstSHA256, outBinary, true);
    EXPECT_TRUE(ssl.ValidarHash(linhas, dgstSHA256, assinatura, true));
    EXPECT_FALSE(ssl.ValidarHash(std::vector<std::string>{"primeira linha", "ção"}, dgstSHA256, assinatura, true));
    EXPECT_THROW(ssl.CalcHash(std::vector<std::string>{}, dgstSHA256), EFiscDFeException);
}

// About one signature in 256 begins with a zero byte: it keeps it, so its
// length is still the key size, and it equals OpenSSL's own.
TEST_F(Assinatura, SignatureWithALeadingZeroByteKeepsIt) {
    std::string dados, assinatura;
    for (int i = 0; i < 5000; ++i) {
        dados = "documento " + std::to_string(i);
        assinatura = ssl.CalcHash(dados, dgstSHA1, outBinary, true);
        if (assinatura[0] == '\0') break;
    }
    ASSERT_EQ(assinatura[0], '\0');
    EXPECT_EQ(assinatura.size(), 256u);
    EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA1, assinatura, true));
    Gravar("dados.txt", dados);
    SaidaComando("openssl dgst -sha1 -sign " + Aspas(pki.ClienteChave) + " -out " + Aspas(Caminho("sig.bin")) + " " +
                 Aspas(Caminho("dados.txt")));
    EXPECT_EQ(assinatura, Ler(dir / "sig.bin"));
}

TEST_F(Assinatura, SignedNfceValidatesAgainstTheOfficialSchema) {
    std::string msg;
    const std::string assinado = ssl.Assinar(Nfce(30), "NFe", "infNFe");
    EXPECT_TRUE(ssl.Validar(assinado, Esquema, msg)) << msg;
    EXPECT_EQ(msg, "");
    std::string semEmit = assinado;
    semEmit.erase(semEmit.find("<xNome>"), semEmit.find("</xNome>") + 8 - semEmit.find("<xNome>"));
    EXPECT_FALSE(ssl.Validar(semEmit, Esquema, msg));
    // The schema's complaint in Portuguese, naming the field.
    EXPECT_EQ(msg, "O campo xFant não era esperado aqui (esperado: xNome).");
    EXPECT_FALSE(ssl.Validar("<NFe><aberto>", Esquema, msg));
    EXPECT_TRUE(msg.starts_with("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ")) << msg;
    EXPECT_THROW(ssl.Validar(assinado, "", msg), EFiscDFeException);
    try {
        ssl.Validar(assinado, Caminho("nada.xsd"), msg);
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_EQ(std::string(e.what()), "Arquivo \r\n" + Caminho("nada.xsd") + "\r\nNão encontrado");
    }
}

// The tree the signer hands over is what its text parses to, the text is
// what the plain call returns, and the schema check of the tree gives the
// text's verdict and message, for a sound document and for one the schema
// refuses; over documents with line breaks, another declaration and a
// signature already in place.
TEST_F(Assinatura, SignedTreeIsWhatItsTextParsesTo) {
    const auto escrito = [](TFiscXmlDocument& doc) {
        doc.SetSaveOptions(XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
        return doc.Xml();
    };
    std::string comQuebras = Nfce(2);
    comQuebras.replace(comQuebras.find("PRATO 2<"), 7, "PRATO\r\n2&#10;");
    comQuebras.replace(comQuebras.find("<ide>"), 5, "\n  <ide>");
    const std::string corpo = Nfce(1).substr(Nfce(1).find("<NFe"));
    std::string semNome = Nfce(30);
    semNome.erase(semNome.find("<xNome>"), semNome.find("</xNome>") + 8 - semNome.find("<xNome>"));
    const std::pair<const char*, std::string> documentos[] = {
        {"30 itens", Nfce(30)},
        {"quebras de linha", comQuebras},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo},
        {"já assinado", ssl.Assinar(Nfce(3), "NFe", "infNFe")},
        {"sem xNome", semNome},
    };
    for (const auto& [nome, xml] : documentos) {
        SCOPED_TRACE(nome);
        std::unique_ptr<TFiscXmlDocument> arvore;
        const std::string texto = ssl.Assinar(xml, arvore, "NFe", "infNFe");
        EXPECT_EQ(texto, ssl.Assinar(xml, "NFe", "infNFe"));
        ASSERT_TRUE(arvore);
        TFiscXmlDocument lido;
        lido.LoadFromXml(texto);
        EXPECT_EQ(escrito(*arvore), escrito(lido));
        EXPECT_TRUE(XmlSecConfirma(texto));

        std::string msgArvore, msgTexto;
        const bool valido = ssl.Validar(*arvore, Esquema, msgArvore);
        EXPECT_EQ(valido, ssl.Validar(texto, Esquema, msgTexto));
        EXPECT_EQ(msgArvore, msgTexto);
        EXPECT_EQ(valido, std::string(nome) != "sem xNome") << msgArvore;
    }
    std::string msg;
    TFiscXmlDocument semEsquema;
    semEsquema.LoadFromXml(Nfce(1));
    EXPECT_THROW(ssl.Validar(semEsquema, Caminho("nada.xsd"), msg), EFiscDFeException);
}

// A tree the writer built, handed to the signer, gives the bytes its text
// (declared UTF-8) gives when signed, and becomes the tree that text parses
// to, which the schema check judges as it judges the text. A tree whose text
// would not read back as it is (a character XML refuses, a comment, a
// prefixed name, indentation) gets what its text gets, result or failure.
TEST_F(Assinatura, WritersTreeSignsAsItsText) {
    const auto escrito = [](TFiscXmlDocument& doc) {
        doc.SetSaveOptions(XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
        return doc.Xml();
    };
    const auto nada = [](TNFe&) {};
    const auto intacta = [](TFiscXmlDocument&) {};
    struct TCaso {
        const char* nome;
        std::function<void(TNFe&)> modelo;
        std::function<void(TFiscXmlDocument&)> arvore;
        bool assina;
    };
    const TCaso casos[] = {
        {"30 itens", nada, intacta, true},
        {"texto a escapar", [](TNFe& n) { n.InfAdic.infCpl = "MESA 12 & <b> \"x\" 'y' ]]> Consolação"; }, intacta,
         true},
        {"quebras de linha", [](TNFe& n) { n.InfAdic.infCpl = "linha 1\r\nlinha 2\rfim\n"; }, intacta, true},
        {"QR code em CDATA",
         [](TNFe& n) {
             n.infNFeSupl.qrCode = "https://qr.example/nfce?chNFe=1&nVersao=100";
             n.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
         },
         intacta, true},
        {"caractere que o XML recusa", nada,
         [](TFiscXmlDocument& d) { xmlNodeAddContent(d.Root()->XmlNode()->children, BAD_CAST "MESA\x01"); }, false},
        {"comentário",
         nada, [](TFiscXmlDocument& d) { xmlAddChild(d.Root()->XmlNode(), xmlNewDocComment(d.XmlDoc(), BAD_CAST "x")); },
         true},
        {"nome com prefixo", nada,
         [](TFiscXmlDocument& d) {
             xmlNodePtr raiz = d.Root()->XmlNode();
             xmlNewNs(raiz, BAD_CAST "urn:outro", BAD_CAST "o");
             xmlNewChild(raiz->children, nullptr, BAD_CAST "o:extra", BAD_CAST "1");
         },
         true},
        {"indentado", nada, [](TFiscXmlDocument& d) { d.SetSaveOptions(d.SaveOptions() | XML_SAVE_FORMAT); }, true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        nfefixtures::NFCeItens(nfe, 30);
        c.modelo(nfe);
        TNFeXmlWriter writer(nfe);
        writer.GerarXml();
        std::unique_ptr<TFiscXmlDocument> arvore = writer.TomarDocumento();
        c.arvore(*arvore);
        const std::string texto = ConverterXMLParaUTF8(arvore->Xml());

        std::unique_ptr<TFiscXmlDocument> doTexto;
        std::string esperado, obtido;
        try {
            esperado = ssl.Assinar(texto, doTexto, "NFe", "infNFe");
        } catch (const EFiscDFeException& e) {
            esperado = e.what();
        }
        try {
            obtido = ssl.Assinar(arvore, "NFe", "infNFe");
        } catch (const EFiscDFeException& e) {
            obtido = e.what();
        }
        EXPECT_EQ(obtido, esperado);
        if (!c.assina) {
            EXPECT_TRUE(esperado.starts_with(ErroParse)) << esperado;
            continue;
        }
        ASSERT_TRUE(esperado.starts_with(CDeclaracaoXMLUTF8)) << esperado;
        ASSERT_TRUE(arvore);
        TFiscXmlDocument lido;
        lido.LoadFromXml(obtido);
        EXPECT_EQ(escrito(*arvore), escrito(lido));
        std::string msgArvore, msgTexto;
        EXPECT_EQ(ssl.Validar(*arvore, Esquema, msgArvore), ssl.Validar(obtido, Esquema, msgTexto));
        EXPECT_EQ(msgArvore, msgTexto);
    }
    TNFe nfe;
    nfefixtures::NFCeItens(nfe, 2);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    std::unique_ptr<TFiscXmlDocument> arvore = writer.TomarDocumento();
    const std::string assinado = ssl.Assinar(arvore, "NFe", "infNFe");
    EXPECT_TRUE(XmlSecConfirma(assinado));
    std::string msg;
    EXPECT_TRUE(ssl.Validar(*arvore, Esquema, msg)) << msg;
}

TEST_F(Assinatura, CompiledSchemaIsKeptPerPath) {
    // A copy of the schema folder: after the first validation its main file
    // is spoilt, and the second validation still uses the compiled schema.
    fs::copy(fs::path(Esquema).parent_path(), dir / "schemas", fs::copy_options::recursive);
    const std::string copia = Caminho("schemas/nfe_v4.00.xsd");
    const std::string assinado = ssl.Assinar(Nfce(2), "NFe", "infNFe");
    std::string msg;
    ASSERT_TRUE(ssl.Validar(assinado, copia, msg)) << msg;
    Gravar("schemas/nfe_v4.00.xsd", "isto não é um schema");
    EXPECT_TRUE(ssl.Validar(assinado, copia, msg)) << msg;
    // A path seen for the first time is parsed, and its fault reported.
    Gravar("ruim.xsd", "isto não é um schema");
    EXPECT_FALSE(ssl.Validar(assinado, Caminho("ruim.xsd"), msg));
    EXPECT_TRUE(msg.starts_with("Erro: Schema inválido")) << msg;
}

TEST_F(Assinatura, AfterVerificationTheSignersCertificateIsUnloaded) {
    const std::string assinado = ssl.Assinar(Nfce(1), "NFe", "infNFe");
    EXPECT_TRUE(ssl.CertificadoLido());
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe"));
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_TRUE(XmlSecConfirma(ssl.Assinar(Nfce(1), "NFe", "infNFe")));
}

TEST_F(Assinatura, ExternalEntitiesAreNeverRead) {
    Gravar("segredo.txt", "conteudo-secreto");
    const std::string xml = "<!DOCTYPE lote [<!ENTITY x SYSTEM \"file://" + Caminho("segredo.txt") +
                            "\">]><lote><item Id=\"I1\">&x;</item></lote>";
    std::string assinado;
    try {
        assinado = ssl.Assinar(xml, "lote", "item");
    } catch (const EFiscDFeException&) {
    }
    EXPECT_EQ(assinado.find("conteudo-secreto"), std::string::npos);
    std::string msg;
    ssl.Validar(xml, Esquema, msg);
    EXPECT_EQ(msg.find("conteudo-secreto"), std::string::npos);
}

TEST_F(Assinatura, HookMaySignInPlaceOfTheBackEnd) {
    ssl.AntesDeAssinar = [](std::string& xml, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&) {};
    EXPECT_NE(ssl.Assinar(Nfce(1), "NFe", "infNFe").find("<Signature"), std::string::npos);
    ssl.AntesDeAssinar = [](std::string& xml, const std::string&, const std::string&, const std::string&,
                            const std::string&, const std::string&) { xml = "<assinado/>"; };
    EXPECT_EQ(ssl.Assinar(Nfce(1), "NFe", "infNFe"), "<assinado/>");
    // Its result has no tree of ours.
    auto arvore = std::make_unique<TFiscXmlDocument>();
    EXPECT_EQ(ssl.Assinar(Nfce(1), arvore, "NFe", "infNFe"), "<assinado/>");
    EXPECT_FALSE(arvore);
}

} // namespace
