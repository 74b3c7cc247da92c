// The authorised wrapper nfeProc: text mode around a document really signed by
// xmlsec1 (the wrapper must validate against the official schema and the
// signature must still verify inside it), field mode, and file mode with
// saved receipt and situation answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/model/FiscDFe.ProcDFe.h"
#include "fiscal/model/FiscNFe.ProcNFe.h"
#include "platform/DateTime.h"

#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/PastaSchemas.h"

namespace fs = std::filesystem;

namespace {

// The 44-character access key used both in the signed document's Id and in the protocols. Tests
// compare against it and replace it in place.
constexpr const char* kChave = "35240112345678000195650010000001231000001230";
constexpr const char* kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The exact wrapper opening that text mode must write. Outputs are compared byte for byte with the
// declaration, this opening, the document, the protocol and the closing tag.
constexpr const char* kAberturaWrapper =
    "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">";

// An NFC-e valid against the layout, with the empty signature for xmlsec1 to fill.
constexpr const char* kNFeParaAssinar = R"(<?xml version="1.0" encoding="UTF-8"?>
<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe35240112345678000195650010000001231000001230"><ide><cUF>35</cUF><cNF>00000123</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>123</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>PDV 1.0</verProc></ide><emit><CNPJ>12345678000195</CNPJ><xNome>BAR DO TESTE LTDA</xNome><enderEmit><xLgr>RUA A</xLgr><nro>10</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit><det nItem="1"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>CERVEJA &amp; PETISCO</xProd><NCM>22030000</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag></pag></infNFe><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI="#NFe35240112345678000195650010000001231000001230"><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/><Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature></NFe>
)";

// A protocol already in final form, which text mode inserts as it stands. Its Id is "ID" followed
// by the nProt.
constexpr const char* kProtocolo =
    "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
    "<verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>35240112345678000195650010000001231000001230</chNFe>"
    "<dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
    "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
    "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";



// Writes in binary so the bytes reach the external tools without line-ending translation.
void Gravar(const fs::path& caminho, const std::string& texto) {
    std::ofstream(caminho, std::ios::binary) << texto;
}

// Wraps a path in single quotes so the shell keeps a path with spaces as one argument.
std::string Aspas(const fs::path& p) { return "'" + p.string() + "'"; }

// The command's exit status; its output goes to the log file beside it.
int Executar(const std::string& comando, const fs::path& log) {
    // Both standard output and standard error go to the log, so an assertion can show the tool's
    // own message when it fails.
    return std::system((comando + " >" + Aspas(log) + " 2>&1").c_str());
}

// Cuts the NFe element out of a text, from "<NFe xmlns" through "</NFe>" (6 characters). This lets
// expectations skip whatever declaration xmlsec1 wrote. Both markers must be present.
std::string ElementoNFe(const std::string& texto) {
    const size_t inicio = texto.find("<NFe xmlns");
    const size_t fim = texto.find("</NFe>", inicio);
    return texto.substr(inicio, fim + 6 - inicio);
}

// Fixture that shares one temporary folder, key, certificate and signed document across all its
// tests, created once per suite. Each test also saves the global time-zone setup, switches
// detection to per-state mode, and restores the saved setup afterwards.
class ProcNFeTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the X's with a unique name and creates the folder. A null result stops
        // the setup.
        char modelo[] = "/tmp/procnfe-XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta_ = new fs::path(modelo);
        const fs::path log = *pasta_ / "assinatura.log";
        // Creates a self-signed RSA key and certificate. -nodes leaves the key without a
        // passphrase so xmlsec1 can read it without a prompt.
        ASSERT_EQ(Executar("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Teste PDV' -keyout " +
                               Aspas(*pasta_ / "key.pem") + " -out " + Aspas(*pasta_ / "cert.pem"),
                           log),
                  0)
            << LerArquivo(log);
        Gravar(*pasta_ / "modelo.xml", kNFeParaAssinar);
        // xmlsec1 must be told that Id on infNFe is an ID attribute, or the signature's fragment
        // reference to the document cannot be resolved. The same option is passed again when
        // verifying.
        ASSERT_EQ(Executar("xmlsec1 --sign --privkey-pem " + Aspas(*pasta_ / "key.pem") + "," +
                               Aspas(*pasta_ / "cert.pem") +
                               " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe --output " +
                               Aspas(*pasta_ / "assinada.xml") + " " + Aspas(*pasta_ / "modelo.xml"),
                           log),
                  0)
            << LerArquivo(log);
        // Held through a static pointer, the signed text lasts for the whole suite and is freed in
        // TearDownTestSuite.
        assinada_ = new std::string(LerArquivo(*pasta_ / "assinada.xml"));
    }

    static void TearDownTestSuite() {
        std::error_code erro;
        // The error_code overload keeps a failure to delete the folder from throwing during
        // teardown.
        fs::remove_all(*pasta_, erro);
        delete pasta_;
        delete assinada_;
    }

    void SetUp() override {
        // Saves the time-zone setup before changing it, so the per-state mode set here does not
        // leak into other tests.
        fusoAnterior_.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
    }
    void TearDown() override { ObterTimeZoneConf().Assign(fusoAnterior_); }

    // xmllint against the wrapper's official schema; empty when valid.
    static std::string ErrosDeSchema(const std::string& xml) {
        // Returns the xmllint log only on a non-zero exit status. An empty string means the
        // wrapper is valid, and a failure prints the tool's reasons.
        const fs::path arquivo = *pasta_ / "validar.xml";
        const fs::path log = *pasta_ / "xmllint.log";
        Gravar(arquivo, xml);
        const int rc =
            Executar("xmllint --noout --schema " + Aspas(kPastaSchemas + "/procNFe_v4.00.xsd") + " " + Aspas(arquivo), log);
        return rc == 0 ? std::string() : LerArquivo(log);
    }

    // Verifies the signature with the generated certificate as trusted. It must still verify once
    // the NFe sits inside nfeProc, which fails if the wrapper altered any byte of the signed
    // element.
    static std::string ErrosDeAssinatura(const std::string& xml) {
        const fs::path arquivo = *pasta_ / "verificar.xml";
        const fs::path log = *pasta_ / "xmlsec.log";
        Gravar(arquivo, xml);
        const int rc = Executar("xmlsec1 --verify --trusted-pem " + Aspas(*pasta_ / "cert.pem") +
                                    " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Aspas(arquivo),
                                log);
        return rc == 0 ? std::string() : LerArquivo(log);
    }

    // Writes the text under the given name in the shared folder and returns its full path. Reusing
    // a name overwrites the earlier file.
    static fs::path Arquivo(const std::string& nome, const std::string& texto) {
        Gravar(*pasta_ / nome, texto);
        return *pasta_ / nome;
    }

    static inline fs::path* pasta_ = nullptr;
    static inline std::string* assinada_ = nullptr;
    TTimeZoneConf fusoAnterior_;
};

// ---- text mode

TEST_F(ProcNFeTest, TextModeCopiesTheSignedDocumentUnchangedAndStillVerifies) {
    // In text mode both XML_NFe and XML_prot are given, and here the signed text goes in without
    // its declaration. The output must be the declaration, the wrapper opening, the NFe element
    // unchanged, the protocol and the closing tag, with nothing in between.
    TProcNFe proc;
    proc.XML_NFe = RemoverDeclaracaoXML(*assinada_);
    proc.XML_prot = kProtocolo;
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    const std::string& xml = proc.Gerador().ArquivoFormatoXML;

    const std::string nfe = ElementoNFe(*assinada_);
    EXPECT_EQ(xml, std::string(kDeclaracao) + kAberturaWrapper + nfe + kProtocolo + "</nfeProc>");
    EXPECT_EQ(ErrosDeSchema(xml), "");
    EXPECT_EQ(ErrosDeAssinatura(xml), "");
}

// Here the signed text keeps its declaration. With IdentarXML set, the output must start with the
// declaration, CRLF, the wrapper opening, CRLF and then the NFe element. The signature must still
// verify, so indenting must leave the signed element's content alone.
TEST_F(ProcNFeTest, TextModeWithIndentationPutsGroupsOnTheirOwnLines) {
    TProcNFe proc;
    proc.Gerador().Opcoes.IdentarXML = true;
    proc.XML_NFe = *assinada_;
    proc.XML_prot = kProtocolo;
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    const std::string& xml = proc.Gerador().ArquivoFormatoXML;
    EXPECT_EQ(xml.rfind(std::string(kDeclaracao) + "\r\n" + kAberturaWrapper + "\r\n<NFe xmlns", 0), 0u) << xml;
    EXPECT_EQ(ErrosDeSchema(xml), "");
    EXPECT_EQ(ErrosDeAssinatura(xml), "");
}

// Text with no NFe element makes GerarXML return false with exactly one alert and no output.
TEST_F(ProcNFeTest, SignedTextWithoutTheNFeElementIsAnError) {
    TProcNFe proc;
    proc.XML_NFe = "<outro>nada</outro>";
    proc.XML_prot = kProtocolo;
    proc.Versao = "4.00";
    EXPECT_FALSE(proc.GerarXML());
    ASSERT_EQ(proc.Gerador().ListaDeAlertas.size(), 1u);
    EXPECT_NE(proc.Gerador().ListaDeAlertas[0].find("Elemento NFe não encontrado"), std::string::npos);
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
}

// With XML_NFe set but XML_prot empty, GerarXML returns true yet writes nothing.
TEST_F(ProcNFeTest, TextModeWithOnlyOneTextWritesNothing) {
    TProcNFe proc;
    proc.XML_NFe = *assinada_;
    proc.Versao = "4.00";
    EXPECT_TRUE(proc.GerarXML());
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
}

// ---- field mode (file mode without answers: the protocol from the record)

class ProcNFeCampos : public ProcNFeTest {
protected:
    // Sets the fields for field mode. The document is read from a file and, with no answer paths
    // given, the protocol is built from these fields.
    void Preencher(TProcNFe& proc) {
        proc.PathNFe = Arquivo("nfe-campos.xml", *assinada_).string();
        proc.Versao = "4.00";
        proc.tpAmb = taHomologacao;
        proc.verAplic = "SP_NFE_PL_009_V4";
        proc.dhRecbto = EncodeDateTime(2024, 1, 15, 10, 30, 5);
        proc.nProt = "135240000000001";
        proc.digVal = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        proc.cStat = 100;
        proc.xMotivo = "Autorizado o uso da NF-e";
    }
};

// chNFe is read from the document's Id, and XML_prot is built with Id "ID" + nProt and dhRecbto
// written with the -03:00 offset. The document element must begin right after the declaration and
// the wrapper opening.
TEST_F(ProcNFeCampos, ProtocolFromTheFieldsMakesAValidWrapper) {
    TProcNFe proc;
    Preencher(proc);
    ASSERT_TRUE(proc.GerarXML());
    EXPECT_EQ(proc.chNFe, kChave);
    EXPECT_EQ(proc.XML_prot,
              "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
              "<verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" +
                  std::string(kChave) +
                  "</chNFe><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
                  "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
                  "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
    const std::string& xml = proc.Gerador().ArquivoFormatoXML;
    EXPECT_EQ(xml.find(ElementoNFe(*assinada_)), std::string(kDeclaracao).size() + std::string(kAberturaWrapper).size());
    EXPECT_EQ(ErrosDeSchema(xml), "");
    EXPECT_EQ(ErrosDeAssinatura(xml), "");
}

// cMsg alone writes neither cMsg nor xMsg. Once xMsg has text, both follow xMotivo, and "&" in the
// message is escaped as "&amp;".
TEST_F(ProcNFeCampos, MessagePairIsWrittenOnlyWithAMessage) {
    TProcNFe proc;
    Preencher(proc);
    proc.cMsg = 200;
    ASSERT_TRUE(proc.GerarXML());
    EXPECT_EQ(proc.XML_prot.find("cMsg"), std::string::npos);

    TProcNFe comMensagem;
    Preencher(comMensagem);
    comMensagem.cMsg = 200;
    comMensagem.xMsg = "Rejeição & aviso";
    ASSERT_TRUE(comMensagem.GerarXML());
    EXPECT_NE(comMensagem.XML_prot.find("<xMotivo>Autorizado o uso da NF-e</xMotivo><cMsg>200</cMsg>"
                                        "<xMsg>Rejeição &amp; aviso</xMsg></infProt>"),
              std::string::npos)
        << comMensagem.XML_prot;
    EXPECT_EQ(ErrosDeSchema(comMensagem.Gerador().ArquivoFormatoXML), "");
}

// Each case changes the document's key, the version and verAplic, then checks the protocol Id and
// receipt time. An nProt that already starts with "ID" is not prefixed again. The "3.10" case and
// the SVRS case with the other key expect -04:00, while the same SVRS setup with the usual key
// keeps -03:00. Version "2.00" writes no offset at all.
TEST_F(ProcNFeCampos, ProtocolIdAndReceiptOffsetByVersionAndState) {
    const struct {
        const char* versao;
        const char* verAplic;
        const char* chave;  // written into the document's Id
        const char* nProt;
        const char* id;
        const char* dhRecbto;
    } casos[] = {
        {"4.00", "SP_NFE_PL_009_V4", kChave, "135240000000001", "ID135240000000001", "2024-01-15T10:30:05-03:00"},
        {"4.00", "SP_NFE_PL_009_V4", kChave, "ID135240000000001", "ID135240000000001", "2024-01-15T10:30:05-03:00"},
        {"3.10", "AM3.10", kChave, "113240000000001", "ID113240000000001", "2024-01-15T10:30:05-04:00"},
        {"4.00", "SVRS202401", "13240112345678000195650010000001231000001230", "1", "ID1",
         "2024-01-15T10:30:05-04:00"},
        {"4.00", "SVRS202401", kChave, "1", "ID1", "2024-01-15T10:30:05-03:00"},
        {"2.00", "AM2.00", kChave, "1", "ID1", "2024-01-15T10:30:05"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.versao) + " " + caso.verAplic + " " + caso.chave);
        std::string nfe = *assinada_;
        // Replaces the first occurrence of the key, the Id of infNFe, so the key read from the
        // file differs per case.
        nfe.replace(nfe.find(kChave), 44, caso.chave);
        TProcNFe proc;
        Preencher(proc);
        proc.PathNFe = Arquivo("nfe-caso.xml", nfe).string();
        proc.Versao = caso.versao;
        proc.verAplic = caso.verAplic;
        proc.nProt = caso.nProt;
        ASSERT_TRUE(proc.GerarXML());
        EXPECT_NE(proc.XML_prot.find("<infProt Id=\"" + std::string(caso.id) + "\">"), std::string::npos)
            << proc.XML_prot;
        EXPECT_NE(proc.XML_prot.find("<dhRecbto>" + std::string(caso.dhRecbto) + "</dhRecbto>"), std::string::npos)
            << proc.XML_prot;
    }
}

// ---- file mode

TEST_F(ProcNFeTest, FileModeWithoutAnyFileRaisesTheThreeAlerts) {
    // A missing document file with no answer paths gives three alerts in this order: XR04, XR01,
    // and XR06 with "Arquivo não encontrado". No output is written.
    TProcNFe proc;
    proc.PathNFe = (*pasta_ / "nao-existe.xml").string();
    proc.Versao = "4.00";
    EXPECT_FALSE(proc.GerarXML());
    const auto& alertas = proc.Gerador().ListaDeAlertas;
    ASSERT_EQ(alertas.size(), 3u);
    EXPECT_NE(alertas[0].find("XR04"), std::string::npos);
    EXPECT_NE(alertas[1].find("XR01"), std::string::npos);
    EXPECT_NE(alertas[2].find("XR06"), std::string::npos);
    EXPECT_NE(alertas[2].find("Arquivo não encontrado"), std::string::npos);
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
}

// With both the receipt path and the situation path set, no protocol is built and nothing is
// written, yet GerarXML still returns true.
TEST_F(ProcNFeTest, FileModeWithBothAnswerPathsBuildsNoProtocol) {
    TProcNFe proc;
    proc.PathNFe = Arquivo("nfe-ambos.xml", *assinada_).string();
    proc.PathRetConsReciNFe = (*pasta_ / "recibo.xml").string();
    proc.PathRetConsSitNFe = (*pasta_ / "situacao.xml").string();
    proc.Versao = "4.00";
    EXPECT_TRUE(proc.GerarXML());
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
    EXPECT_EQ(proc.XML_prot, "");
}

// Builds a protNFe as a receipt answer carries it, without an Id on infProt. GerarXML is expected
// to add "ID" + nProt itself.
std::string ProtNFeDoRecibo(const std::string& chave, const std::string& nProt) {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" +
           chave + "</chNFe><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto><nProt>" + nProt +
           "</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
}

// The receipt answer holds two protocols. Only the one whose chNFe matches this document may be
// taken, so nProt ends up as the second protocol's and XML_prot equals it with the Id added.
TEST_F(ProcNFeTest, ReceiptAnswerGivesTheProtocolOfThisDocument) {
    const std::string outro = ProtNFeDoRecibo("35240112345678000195650010000009991000009990", "135240000000999");
    const std::string deste = ProtNFeDoRecibo(kChave, "135240000000001");
    const std::string recibo = std::string(kDeclaracao) +
                               "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<tpAmb>2</tpAmb><cStat>104</cStat>" +
                               outro + deste + "</retConsReciNFe>";
    TProcNFe proc;
    proc.PathNFe = Arquivo("nfe-recibo.xml", *assinada_).string();
    proc.PathRetConsReciNFe = Arquivo("recibo.xml", recibo).string();
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML()) << proc.Gerador().ListaDeAlertas.front();
    EXPECT_EQ(proc.nProt, "135240000000001");
    std::string esperado = deste;
    esperado.replace(esperado.find("<infProt>"), 9, "<infProt Id=\"ID135240000000001\">");
    EXPECT_EQ(proc.XML_prot, esperado);
    EXPECT_EQ(ErrosDeSchema(proc.Gerador().ArquivoFormatoXML), "");
    EXPECT_EQ(ErrosDeAssinatura(proc.Gerador().ArquivoFormatoXML), "");
}

// Even when a matching receipt exists, a missing document file still fails with XR04 as the first
// alert and writes nothing.
TEST_F(ProcNFeTest, ReceiptFoundDoesNotHideAMissingDocument) {
    TProcNFe proc;
    proc.PathNFe = (*pasta_ / "sem-nfe.xml").string();
    proc.PathRetConsReciNFe = Arquivo("recibo-sem-nfe.xml", ProtNFeDoRecibo(kChave, "1")).string();
    proc.nProt = "1";
    proc.Versao = "4.00";
    EXPECT_FALSE(proc.GerarXML());
    EXPECT_NE(proc.Gerador().ListaDeAlertas.front().find("XR04"), std::string::npos);
    EXPECT_EQ(proc.Gerador().ArquivoFormatoXML, "");
}

// A situation answer with cStat 100 yields its embedded authorisation protocol. One with cStat 101
// and a cancellation block yields a protocol built from infCanc: its Id, dhRecbto and nProt, an
// empty digVal, and cStat 101.
TEST_F(ProcNFeTest, SituationAnswerTakesTheAuthorisationOrTheCancellation) {
    const std::string autorizada =
        "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL_009_V4</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
        "<cUF>35</cUF><chNFe>" +
        std::string(kChave) + "</chNFe>" + ProtNFeDoRecibo(kChave, "135240000000001") + "</retConsSitNFe>";
    const std::string cancelada =
        "<retConsSitNFe versao=\"2.01\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat>"
        "<xMotivo>Cancelamento de NF-e homologado</xMotivo><chNFe>" +
        std::string(kChave) +
        "</chNFe><retCancNFe><infCanc Id=\"ID135240000000777\"><dhRecbto>2024-01-16T08:00:00-03:00</dhRecbto>"
        "<nProt>135240000000777</nProt></infCanc></retCancNFe></retConsSitNFe>";

    TProcNFe proc;
    proc.PathNFe = Arquivo("nfe-sit.xml", *assinada_).string();
    proc.PathRetConsSitNFe = Arquivo("sit-100.xml", autorizada).string();
    proc.Versao = "4.00";
    ASSERT_TRUE(proc.GerarXML());
    EXPECT_EQ(proc.XML_prot,
              "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
              "<verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" +
                  std::string(kChave) +
                  "</chNFe><dhRecbto>2024-01-15T10:30:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
                  "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
                  "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
    EXPECT_EQ(ErrosDeSchema(proc.Gerador().ArquivoFormatoXML), "");

    TProcNFe cancel;
    cancel.PathNFe = proc.PathNFe;
    cancel.PathRetConsSitNFe = Arquivo("sit-101.xml", cancelada).string();
    cancel.Versao = "4.00";
    ASSERT_TRUE(cancel.GerarXML());
    EXPECT_NE(cancel.XML_prot.find("<infProt Id=\"ID135240000000777\">"), std::string::npos) << cancel.XML_prot;
    EXPECT_NE(cancel.XML_prot.find("<dhRecbto>2024-01-16T08:00:00-03:00</dhRecbto><nProt>135240000000777</nProt>"
                                   "<digVal></digVal><cStat>101</cStat>"),
              std::string::npos)
        << cancel.XML_prot;
}

// A situation path pointing to a missing file gives exactly one alert, and that alert mentions
// "SITUAÇÃO".
TEST_F(ProcNFeTest, MissingSituationFileIsAnAlert) {
    TProcNFe proc;
    proc.PathNFe = Arquivo("nfe-sit2.xml", *assinada_).string();
    proc.PathRetConsSitNFe = (*pasta_ / "nao-ha.xml").string();
    proc.Versao = "4.00";
    EXPECT_FALSE(proc.GerarXML());
    ASSERT_EQ(proc.Gerador().ListaDeAlertas.size(), 1u);
    EXPECT_NE(proc.Gerador().ListaDeAlertas[0].find("SITUAÇÃO"), std::string::npos);
}

// TProcDFe keeps the four texts passed to its constructor and starts with an empty nProt, a zero
// cStat and tpAmb set to taProducao.
TEST(TProcDFe, KeepsItsConstructionTexts) {
    TProcDFe proc("4.00", "xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "nfeProc", "NFe");
    EXPECT_EQ(proc.Versao(), "4.00");
    EXPECT_EQ(proc.NameSpace(), "xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    EXPECT_EQ(proc.tagGrupo(), "nfeProc");
    EXPECT_EQ(proc.tagDFe(), "NFe");
    EXPECT_EQ(proc.nProt, "");
    EXPECT_EQ(proc.cStat, 0);
    EXPECT_EQ(proc.tpAmb, taProducao);
}

} // namespace
