// Whole documents built through the model, written, signed by xmlsec1 from our
// signature template, validated against the official schema and verified;
// then written a second time with the signature values and the QR code, as
// the document list does after signing, and checked again.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "tests/support/fiscal/NFeFixtures.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace {

// Appends a newline after every line, including the last, so an empty list gives an empty string;
// it turns alert and schema-error lists into readable failure messages.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string r;
    for (const std::string& l : linhas) r += l + "\n";
    return r;
}

// One instance per fixture document; GetParam() yields the TDocumento whose preencher fills the
// model.
class NFeDocumento : public ::testing::TestWithParam<nfefixtures::TDocumento> {
protected:
    // A function-local static, so one validator is built on first use and then shared by every
    // test and every parameter of the suite.
    static TValidadorNFe& Validador() {
        static TValidadorNFe v;
        return v;
    }
};

TEST_P(NFeDocumento, EscritoAssinadoValidoEVerificado) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.IdCSRT = 1;
    writer.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    // This first write has no signature values yet; it is the text that gets signed.
    writer.GerarXml();
    EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
    // Kept so the second write can be compared against it.
    const std::string primeira = writer.Document().Xml();
    // The signed text goes through both the schema check and signature verification; the unsigned
    // first text is checked against neither.
    const std::string assinado = Validador().Assinar(primeira);
    EXPECT_TRUE(Validador().ErrosEsquema(assinado).empty()) << Juntar(Validador().ErrosEsquema(assinado));
    EXPECT_TRUE(Validador().Verificar(assinado));

    // Copies the signature values into the model so that the next GerarXml writes them, as the
    // document list does after signing.
    TValidadorNFe::LerAssinatura(assinado, nfe.signature);
    // Only model 65 gets the QR code; the last check below requires infNFeSupl to appear exactly
    // when the model is 65.
    if (nfe.Ide.modelo == 65) nfefixtures::PreencherQrCode(nfe);
    // The same writer is reused, so the second text comes from a writer that has already written
    // once.
    writer.GerarXml();
    const std::string segunda = writer.Document().Xml();
    // The signature read back was computed over the first text's infNFe, so the second write must
    // leave that element's content unchanged for the verification below to hold.
    EXPECT_EQ(ExtrairConteudoTag(segunda, "infNFe", true), ExtrairConteudoTag(primeira, "infNFe", true));
    EXPECT_TRUE(Validador().ErrosEsquema(segunda).empty()) << Juntar(Validador().ErrosEsquema(segunda));
    EXPECT_TRUE(Validador().Verificar(segunda));
    EXPECT_EQ(nfe.Ide.modelo == 65, segunda.find("<infNFeSupl>") != std::string::npos);
}

// The key written back and its check digit, against the fiscal base's routine.
TEST_P(NFeDocumento, ChaveComDigitoDaBase) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    // The writer fills infNFe.ID during GerarXml; keeping only the digits leaves the access key.
    const std::string chave = fiscstr::ApenasNumeros(nfe.infNFe.ID);
    // ASSERT rather than EXPECT: with a short key, substr(0, 43) and back() below would be
    // meaningless.
    ASSERT_EQ(chave.size(), 44u);
    // The ID must be exactly "NFe" followed by the digits, with nothing else around them.
    EXPECT_EQ(nfe.infNFe.ID, "NFe" + chave);
    int digito = -1;
    // The check digit is computed from the first 43 digits only; the 44th digit is the check digit
    // itself.
    ASSERT_TRUE(CalcularDigitoChave(chave.substr(0, 43), digito));
    EXPECT_EQ(nfe.Ide.cDV, digito);
    // Subtracting '0' turns the last character into its number, e.g. '7' becomes 7, which must
    // equal the computed digit.
    EXPECT_EQ(chave.back() - '0', digito);
    EXPECT_TRUE(ValidarChave(chave));
    // The file name is derived from the same key, so it changes whenever the key does.
    EXPECT_EQ(writer.ObterNomeArquivo(), chave + "-nfe.xml");
}

// The same model written twice, by one writer or by two, gives the same bytes.
TEST_P(NFeDocumento, MesmosBytesACadaEscrita) {
    TNFe nfe;
    GetParam().preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    const std::string primeira = writer.Document().Xml();
    // A second GerarXml on the same writer must not be affected by anything left behind by the
    // first.
    writer.GerarXml();
    EXPECT_EQ(writer.Document().Xml(), primeira);
    // A fresh writer on the same model must also give the first bytes.
    TNFeXmlWriter outro(nfe);
    outro.GerarXml();
    EXPECT_EQ(outro.Document().Xml(), primeira);
}

// An NF-e whose items carry the product's sub-groups (classification, import,
// export, batches, vehicle, medicine, weapon, fuel) and whose parties include
// places, authorised readers and references: the schema accepts it.
void GruposDoProduto(TNFe& nfe) {
    // Six items, one per kind of product sub-group: index 0 import and export, 1 batch and
    // medicine, 2 vehicle, 3 weapon, 4 fuel, 5 RECOPI.
    nfefixtures::NFeItens(nfe, 6);
    TNFrefCollectionItem& ref = nfe.Ide.NFref.New();
    ref.refNFe = "35260511222333000181550010000019991482139575";
    TRetirada& ret = nfe.Retirada;
    ret.CNPJCPF = "11222333000181";
    ret.xLgr = "Rua do Deposito";
    ret.nro = "10";
    ret.xBairro = "Bras";
    ret.cMun = 3550308;
    ret.xMun = "Sao Paulo";
    ret.UF = "SP";
    nfe.autXML.New().CNPJCPF = "52998224725";

    TProd& importado = nfe.Det[0].Prod;
    importado.NVE.New().NVE = "AA0001";
    importado.CEST = "03.021.00";
    importado.indEscala = ieRelevante;
    importado.cBenef = "SP123456";
    // One import declaration with one addition; the dates run from declaration to clearance two
    // days later.
    TDICollectionItem& di = importado.DI.New();
    di.nDi = "2612345678";
    di.dDi = EncodeDate(2026, 4, 1);
    di.xLocDesemb = "Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2026, 4, 3);
    di.tpViaTransp = tvMaritima;
    di.vAFRMM = Currency::FromString("12.50");
    di.tpIntermedio = tiContaPropria;
    di.cExportador = "EXP-1";
    TAdiCollectionItem& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FABRICANTE";
    // The same item also carries an export detail that points to a 44-digit key.
    TdetExportCollectionItem& exp = importado.detExport.New();
    exp.nRE = "261234567890";
    exp.chNFe = "35260511222333000181550010000019991482139575";
    exp.qExport = Currency(1);

    TProd& remedio = nfe.Det[1].Prod;
    TRastroCollectionItem& lote = remedio.rastro.New();
    lote.nLote = "L2026A";
    lote.qLote = Currency(1);
    lote.dFab = EncodeDate(2026, 1, 10);
    lote.dVal = EncodeDate(2028, 1, 10);
    TMedCollectionItem& med = remedio.med.New();
    med.cProdANVISA = "1234567890123";
    med.vPMC = Currency::FromString("15.90");

    TveicProd& v = nfe.Det[2].Prod.veicProd;
    v.tpOP = toVendaConcessionaria;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "1";
    v.xCor = "PRATA";
    v.pot = "110";
    v.Cilin = "1600";
    v.pesoL = "1100";
    v.pesoB = "1200";
    v.nSerie = "123456789";
    v.tpComb = "16";
    v.nMotor = "MOTOR123";
    v.CMT = "1500.0000";
    v.dist = "2500";
    v.anoMod = 2026;
    v.anoFab = 2026;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "N";
    v.condVeic = cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "10";
    v.lota = 5;
    v.tpRest = 0;

    TArmaCollectionItem& arma = nfe.Det[3].Prod.arma.New();
    arma.tpArma = taUsoPermitido;
    arma.nSerie = "S123";
    arma.nCano = "C123";
    arma.descr = "Carabina de pressao";

    // The numbers agree with each other: the pump readings 1013 - 1000 = 13 match qTemp and the
    // CIDE base of 13, and 13 × 0.0100 = 0.13 gives vCIDE.
    TComb& comb = nfe.Det[4].Prod.comb;
    comb.cProdANP = 210203001;
    comb.descANP = "GLP";
    comb.pGLP = Currency(100);
    comb.vPart = Currency::FromString("7.50");
    comb.CODIF = "123456789";
    comb.qTemp = Currency::FromString("13.0000");
    comb.UFcons = "SP";
    comb.CIDE.qBCProd = Currency(13);
    comb.CIDE.vAliqProd = Currency::FromString("0.0100");
    comb.CIDE.vCIDE = Currency::FromString("0.13");
    comb.encerrante.nBico = 1;
    comb.encerrante.nTanque = 2;
    comb.encerrante.vEncIni = Currency(1000);
    comb.encerrante.vEncFin = Currency(1013);
    comb.pBio = Currency(12);
    // A single national origin covering 100% of the fuel.
    TorigCombCollectionItem& orig = comb.origComb.New();
    orig.indImport = iiNacional;
    orig.cUFOrig = 35;
    orig.pOrig = Currency(100);

    // The sixth item differs from the fixture only by this number.
    nfe.Det[5].Prod.nRECOPI = "20260510123456780023";
}

// Not parameterised; it uses the document above and checks alerts and schema errors only, without
// verifying the signature.
TEST(NFeDocumentoGrupos, GruposDoProdutoValidosNoEsquema) {
    TNFe nfe;
    GruposDoProduto(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    EXPECT_TRUE(writer.ListaDeAlertas.empty()) << Juntar(writer.ListaDeAlertas);
    // A local validator, separate from the suite's shared static.
    TValidadorNFe validador;
    const std::string assinado = validador.Assinar(writer.Document().Xml());
    EXPECT_TRUE(validador.ErrosEsquema(assinado).empty()) << Juntar(validador.ErrosEsquema(assinado));
}

// Each instance is named after the fixture's nome, so those names must be valid and unique as
// gtest test names.
INSTANTIATE_TEST_SUITE_P(Fixtures, NFeDocumento, ::testing::ValuesIn(nfefixtures::kDocumentos),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
