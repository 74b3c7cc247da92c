// The frame of the writer: key, root, infNFe order, QR-code block, signature rule.
#include "NFeXmlWriterTeste.h"

#include "fiscal/base/FiscStrUtil.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

using Nomes = std::vector<std::string>;

// The cash-only NFC-e starts with neither QR code nor signature values.
class NFeXmlWriterFrame : public NFeXmlWriterTeste {
protected:
    void SetUp() override { nfefixtures::NFCeDinheiro(nfe); }
    // Fills all three signature values, the case the default rule needs before it writes
    // Signature.
    void Assinada() {
        nfe.signature.DigestValue = "ZGlnZXN0";
        nfe.signature.SignatureValue = "YXNzaW5hdHVyYQ==";
        nfe.signature.X509Certificate = "Y2VydA==";
    }
};

// Besides the tag order, generation writes back into the model: signature.URI becomes "#" followed
// by the key.
TEST_F(NFeXmlWriterFrame, RaizNFeComInfNFeQrCodeEAssinaturaEmOrdem) {
    Gerar();
    EXPECT_EQ(writer.Document().Root()->Name(), "NFe");
    EXPECT_EQ(Filhos(""), Nomes{"infNFe"});
    nfefixtures::PreencherQrCode(nfe);
    Assinada();
    std::string xml = Gerar();
    EXPECT_EQ(Filhos(""), (Nomes{"infNFe", "infNFeSupl", "Signature"}));
    EXPECT_EQ(xml.find("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"" + nfe.infNFe.ID +
                       "\" versao=\"4.00\"><ide>"),
              0u);
    EXPECT_EQ(nfe.signature.URI, "#" + nfe.infNFe.ID);
    EXPECT_EQ(Filhos("infNFe"), (Nomes{"ide", "emit", "det", "total", "transp", "pag"}));
}

// A filled protocol turns the root into nfeProc with versao "4.00", holding NFe and then protNFe.
TEST_F(NFeXmlWriterFrame, ComProtocoloARaizENfeProc) {
    nfe.procNFe.nProt = "135260000012345";
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
    Gerar();
    TFiscXmlNode* raiz = writer.Document().Root();
    EXPECT_EQ(raiz->Name(), "nfeProc");
    EXPECT_EQ(raiz->Attributes().Items(0)->Name(), "versao");
    EXPECT_EQ(raiz->Attributes().Items(0)->Content(), "4.00");
    EXPECT_EQ(Filhos(""), (Nomes{"NFe", "protNFe"}));
    EXPECT_EQ(Filhos("NFe"), Nomes{"infNFe"});
}

// A QR code without the p parameter is wrapped in CDATA, and the fixture's QR code is written as
// plain text.
TEST_F(NFeXmlWriterFrame, QrCodeSemParametroPVaiEmCDATA) {
    nfe.infNFeSupl.qrCode = "https://nfce.fazenda.sp.gov.br/qrcode?chNFe=" + std::string(44, '1') + "&nVersao=100";
    nfe.infNFeSupl.urlChave = "https://nfce.fazenda.sp.gov.br/consulta";
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<qrCode><![CDATA[https://nfce.fazenda.sp.gov.br/qrcode?chNFe="), std::string::npos);
    EXPECT_NE(xml.find("&nVersao=100]]></qrCode>"), std::string::npos);

    nfefixtures::PreencherQrCode(nfe);
    xml = Gerar();
    EXPECT_NE(xml.find("<qrCode>" + nfe.infNFeSupl.qrCode + "</qrCode>"), std::string::npos);
    EXPECT_EQ(Texto("infNFeSupl/urlChave"), nfe.infNFeSupl.urlChave);
}

// The length check sees the text with its CDATA markers.
TEST_F(NFeXmlWriterFrame, QrCodeCurtoContaOsMarcadores) {
    // Worked sizes: 48 + 9 + 3 = 60 passes; 47 gives 59 and one alert. The p-parameter text is 11
    // + 48 = 59 characters, is not wrapped, and also gets one alert.
    nfe.infNFeSupl.urlChave = "https://nfce.fazenda.sp.gov.br/consulta";
    nfe.infNFeSupl.qrCode = std::string(48, 'x');  // 60 with "<![CDATA[" and "]]>"
    Gerar();
    EXPECT_EQ(Alertas("ZX02/qrCode"), 0);
    nfe.infNFeSupl.qrCode = std::string(47, 'x');
    Gerar();
    EXPECT_EQ(Alertas("ZX02/qrCode"), 1);
    nfe.infNFeSupl.qrCode = "http://x?p=" + std::string(48, '1');  // 59, not wrapped
    Gerar();
    EXPECT_EQ(Alertas("ZX02/qrCode"), 1);
}

// Version 3.10 writes infNFeSupl with the QR code but without urlChave.
TEST_F(NFeXmlWriterFrame, Versao310EscreveQrCodeSemUrlChave) {
    nfe.infNFe.Versao = 3.10;
    nfefixtures::PreencherQrCode(nfe);
    Gerar();
    EXPECT_TRUE(Existe("infNFeSupl/qrCode"));
    EXPECT_FALSE(Existe("infNFeSupl/urlChave"));
}

// urlChave alone does not make the writer emit infNFeSupl.
TEST_F(NFeXmlWriterFrame, SemQrCodeNadaDeInfNFeSupl) {
    nfe.infNFeSupl.urlChave = "https://nfce.fazenda.sp.gov.br/consulta";
    Gerar();
    EXPECT_FALSE(Existe("infNFeSupl"));
}

// Only all three values set counts as signed. With two values, taSomenteSeAssinada omits Signature
// and taSomenteParaNaoAssinada writes nothing at one value.
TEST_F(NFeXmlWriterFrame, RegraDaAssinatura) {
    struct Caso {
        TFiscTagAssinatura regra;
        int valores;  // how many of the three signature values are set
        bool escrita;
    };
    const Caso casos[] = {
        {taSomenteSeAssinada, 3, true},       {taSomenteSeAssinada, 2, false},
        {taSomenteSeAssinada, 0, false},      {taSempre, 0, true},
        {taNunca, 3, false},                  {taSomenteParaNaoAssinada, 0, true},
        {taSomenteParaNaoAssinada, 1, false},
    };
    for (const Caso& c : casos) {
        writer.Opcoes().GerarTagAssinatura = c.regra;
        nfe.signature.DigestValue = c.valores > 0 ? "ZGln" : "";
        nfe.signature.SignatureValue = c.valores > 1 ? "YXNz" : "";
        nfe.signature.X509Certificate = c.valores > 2 ? "Y2Vy" : "";
        Gerar();
        EXPECT_EQ(Existe("Signature"), c.escrita) << c.regra << " com " << c.valores;
    }
}

// Skipping "NFe" and the six UF and year-month digits, the 14 key digits hold the issuing body's
// CNPJ, and avulsa is the third child of infNFe.
TEST_F(NFeXmlWriterFrame, AvulsaDaAChaveOCNPJDoOrgao) {
    nfe.Avulsa.CNPJ = "45997418000153";
    nfe.Avulsa.xOrgao = "SEFAZ";
    Gerar();
    EXPECT_EQ(nfe.infNFe.ID.substr(3 + 6, 14), "45997418000153");
    EXPECT_EQ(Filhos("infNFe")[2], "avulsa");
}

// cNF 0 is replaced by a drawn number stored in the model, taken from key positions 38 to 45, and
// kept on the next run. The nine-digit 123456789 is cut to the eight digits in the key.
TEST_F(NFeXmlWriterFrame, CodigoNumericoSorteadoFicaNoModelo) {
    nfe.Ide.cNF = 0;
    Gerar();
    const std::string chave = nfe.infNFe.ID;
    EXPECT_NE(nfe.Ide.cNF, 0);
    EXPECT_EQ(Texto("infNFe/ide/cNF"), chave.substr(3 + 35, 8));
    Gerar();
    EXPECT_EQ(nfe.infNFe.ID, chave);

    nfe.Ide.cNF = 123456789;  // nine digits: the key keeps eight
    Gerar();
    EXPECT_EQ(nfe.Ide.cNF, std::stoi(nfe.infNFe.ID.substr(3 + 35, 8)));
    EXPECT_LT(nfe.Ide.cNF, 100000000);
}

// An NFC-e gets dest only when it has destination data, such as UF "EX". Model 55 writes dest even
// when it is empty.
TEST_F(NFeXmlWriterFrame, DestinatarioDaNFCeSoComDados) {
    Gerar();
    EXPECT_FALSE(Existe("infNFe/dest"));
    nfe.Dest.EnderDest.UF = "EX";
    Gerar();
    EXPECT_TRUE(Existe("infNFe/dest"));
    nfe.Dest.EnderDest.UF = "";
    nfe.Ide.modelo = 55;
    Gerar();
    EXPECT_TRUE(Existe("infNFe/dest"));
}

// The file name is the key without its "NFe" prefix plus "-nfe.xml", taken without generating.
TEST_F(NFeXmlWriterFrame, NomeDoArquivo) {
    nfe.infNFe.ID = "NFe" + std::string(44, '7');
    EXPECT_EQ(writer.ObterNomeArquivo(), std::string(44, '7') + "-nfe.xml");
}

// Before each run the alert list is cleared and the IBS/CBS totals switch reset.
TEST_F(NFeXmlWriterFrame, CadaExecucaoComecaLimpa) {
    // A missing issuer name yields an alert that is gone after the next run with the name set.
    nfe.Emit.xNome = "";
    Gerar();
    EXPECT_EQ(Alertas("C03/xNome"), 1);
    nfe.Emit.xNome = "BOA MESA";
    Gerar();
    EXPECT_TRUE(writer.ListaDeAlertas.empty());

    // The IBS/CBS totals switch is recomputed on each run, so clearing the CST turns it off and
    // IBSCBSTot disappears.
    TNFe comIBS;
    nfefixtures::NFCeIBSCBS(comIBS);
    TNFeXmlWriter w(comIBS);
    w.GerarXml();
    EXPECT_TRUE(w.FpGerarGrupoIBSCBSTot);
    comIBS.Det[0].Imposto.IBSCBS.CST = cstNenhum;
    w.GerarXml();
    EXPECT_FALSE(w.FpGerarGrupoIBSCBSTot);
    EXPECT_EQ(w.Document().Xml().find("IBSCBSTot"), std::string::npos);
}

TEST_F(NFeXmlWriterFrame, FormatosPorVersao) {
    struct Caso {
        double versao;
        TFiscTipoCampo valor4ou2, valor10ou4;
    };
    // The two value formats change at 2.00 and 3.10 as tabled, and FpUsar_tcDe4 holds from 3.10
    // on.
    for (Caso c : {Caso{1.10, tcDe2, tcDe4}, Caso{2.00, tcDe2, tcDe10}, Caso{3.10, tcDe4, tcDe10},
                   Caso{4.00, tcDe4, tcDe10}}) {
        nfe.infNFe.Versao = c.versao;
        Gerar();
        EXPECT_EQ(writer.FormatoValor4ou2, c.valor4ou2) << c.versao;
        EXPECT_EQ(writer.FormatoValor10ou4, c.valor10ou4) << c.versao;
        EXPECT_EQ(writer.FpUsar_tcDe4, c.versao >= 3.1);
    }
}

// The code table still lists emission type 8, which the layout refuses.
TEST_F(NFeXmlWriterFrame, TipoDeEmissao8TemAlerta) {
    // teSVCSP draws the tpEmis alert, while teOffLine passes and is written as "9".
    nfe.Ide.tpEmis = teSVCSP;
    Gerar();
    EXPECT_EQ(Alertas("B22/tpEmis"), 1);
    nfe.Ide.tpEmis = teOffLine;
    Gerar();
    EXPECT_EQ(Alertas("B22/tpEmis"), 0);
    EXPECT_EQ(Texto("infNFe/ide/tpEmis"), "9");
}

} // namespace
