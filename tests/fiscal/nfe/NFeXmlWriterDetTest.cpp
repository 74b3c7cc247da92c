// Items: det, prod and its sub-groups, the tax dispatcher, and the vehicle,
// medicine, weapon and fuel groups.
#include "NFeXmlWriterTeste.h"

#include <algorithm>

#include "fiscal/nfe/FiscNFe.XmlReader.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

using Nomes = std::vector<std::string>;

// Linear search over a list of child names, for checks that only care whether a tag is present and
// not where it sits.
bool Contem(const Nomes& nomes, const std::string& nome) {
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// Each test starts from the card-and-cash NFC-e fixture, which has at least two items and is in
// the homologation environment, as the tests below rely on.
class NFeXmlWriterDet : public NFeXmlWriterTeste {
protected:
    void SetUp() override { nfefixtures::NFCeCartaoEDinheiroComTroco(nfe); }
    // Returns a reference into the shared model, so a change made through it is seen by the next
    // Gerar().
    TProd& Prod(int i = 0) { return nfe.Det[i].Prod; }
};

// The det attribute takes the item number from the model, here 7, and an item with no optional
// fields has only prod and imposto.
TEST_F(NFeXmlWriterDet, NumeroDoItemEODoModelo) {
    Prod(0).nItem = 7;
    Gerar();
    EXPECT_EQ(No("infNFe/det[0]")->Attributes().Items(0)->Content(), "7");
    EXPECT_EQ(Filhos("infNFe/det[0]"), (Nomes{"prod", "imposto"}));
}

// The optional item fields follow imposto in a fixed order, and obsCont from the model is written
// under the tag obsItem.
TEST_F(NFeXmlWriterDet, OrdemDoItemCompleto) {
    TDetCollectionItem& det = nfe.Det[0];
    det.infAdProd = "Sem cebola";
    det.obsCont.xCampo = "Mesa";
    det.obsCont.xTexto = "12";
    det.vItem = Currency::FromString("89.90");
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]"), (Nomes{"prod", "imposto", "infAdProd", "obsItem", "vItem"}));
}

// From the cutoff day on, empty barcodes are written as "SEM GTIN" and the model is also changed;
// one minute before that day both tags stay empty and the model keeps "".
TEST_F(NFeXmlWriterDet, SemGTINDepoisDe1DeDezembroDe2018) {
    nfe.Ide.dEmi = EncodeDateTime(2018, 12, 2, 0, 5, 0);
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/cEAN"), "SEM GTIN");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/cEANTrib"), "SEM GTIN");
    EXPECT_EQ(Prod(0).cEAN, "SEM GTIN");
    EXPECT_EQ(Prod(0).cEANTrib, "SEM GTIN");

    // A second writer on its own model is needed because the fixture's writer is bound to nfe.
    TNFe antes;
    nfefixtures::NFCeDinheiro(antes);
    antes.Ide.dEmi = EncodeDateTime(2018, 12, 1, 23, 59, 0);
    TNFeXmlWriter w(antes);
    w.GerarXml();
    std::string xml = w.Document().Xml();
    EXPECT_NE(xml.find("<cEAN></cEAN>"), std::string::npos);
    EXPECT_NE(xml.find("<cEANTrib></cEANTrib>"), std::string::npos);
    EXPECT_EQ(antes.Det[0].Prod.cEAN, "");
}

// EAN-13 check digit: over the first twelve digits, weights 1 and 3 give 36 + 3·33 = 135, so the
// check digit is 5. The code ending in 5 passes, and the one ending in 0 draws one alert.
TEST_F(NFeXmlWriterDet, CodigoDeBarrasInvalidoTemAlertaDoValidador) {
    Prod(0).cEAN = "7891234567890";
    Prod(0).cEANTrib = "7891234567895";
    Gerar();
    EXPECT_EQ(Alertas("I03/cEAN(Código de Barra do Item) - "), 1);
    EXPECT_EQ(Alertas("I12/cEANTrib"), 0);
}

// In homologation, only item 1's xProd is replaced by the fixed notice. In production, item 1
// keeps its own description.
TEST_F(NFeXmlWriterDet, DescricaoDeHomologacaoSoNoItem1) {
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/xProd"), "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    EXPECT_EQ(Texto("infNFe/det[1]/prod/xProd"), "REFRIGERANTE LATA");
    nfe.Ide.tpAmb = taProducao;
    Prod(0).xProd = "PICANHA";
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/xProd"), "PICANHA");
}

// A filled CEST brings indEscala and CNPJFab right after it, and its dots are stripped.
// ieNaoRelevante is written as "N". With CEST empty, both tags are dropped, but cBenef is still
// written.
TEST_F(NFeXmlWriterDet, CESTComEscalaEFabricante) {
    Prod(0).CEST = "03.021.00";
    Prod(0).indEscala = ieNaoRelevante;
    Prod(0).CNPJFab = "11222333000181";
    Prod(0).cBenef = "SP123456";
    Gerar();
    Nomes filhos = Filhos("infNFe/det[0]/prod");
    // Compares children 3 to 7 of prod (end index 8 is exclusive) to check the order after NCM.
    EXPECT_EQ(Nomes(filhos.begin() + 3, filhos.begin() + 8), (Nomes{"NCM", "CEST", "indEscala", "CNPJFab", "cBenef"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/CEST"), "0302100");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/indEscala"), "N");
    Prod(0).CEST = "";
    Gerar();
    filhos = Filhos("infNFe/det[0]/prod");
    EXPECT_FALSE(Contem(filhos, "indEscala") || Contem(filhos, "CNPJFab"));
    EXPECT_TRUE(Contem(filhos, "cBenef"));
}

// With the default version, 89.90 is written with ten decimals. In 1.10, both unit values drop to
// four decimals ("89.9000").
TEST_F(NFeXmlWriterDet, CasasDoValorUnitarioPorVersao) {
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/vUnCom"), "89.9000000000");
    nfe.infNFe.Versao = 1.10;
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/vUnCom"), "89.9000");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/vUnTrib"), "89.9000");
}

TEST_F(NFeXmlWriterDet, BemMovelUsadoSoQuandoSim) {
    Prod(0).indBemMovelUsado = tieNao;  // the layout accepts only "1"
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det[0]/prod/indBemMovelUsado"));
    Prod(0).indBemMovelUsado = tieSim;
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/indBemMovelUsado"), "1");
}

// The choice is made per item: the item with ISSQN loses ICMS and II, while item 2 keeps ICMS. IPI
// comes before ISSQN in the current version, and ISSQN is first in 2.00.
TEST_F(NFeXmlWriterDet, ItemDeServicoLevaISSQNNoLugarDoICMS) {
    nfe.Ide.modelo = 55;
    TImposto& imp = nfe.Det[0].Imposto;
    imp.ISSQN.cSitTrib = ISSQNcSitTribNORMAL;
    imp.ISSQN.vBC = Currency(100);
    imp.ISSQN.vAliq = Currency(5);
    imp.ISSQN.vISSQN = Currency(5);
    imp.ISSQN.cMunFG = 3550308;
    imp.ISSQN.cListServ = "14.01";
    imp.IPI.cEnq = "999";
    imp.IPI.CST = ipi53;
    Gerar();
    Nomes filhos = Filhos("infNFe/det[0]/imposto");
    EXPECT_FALSE(Contem(filhos, "ICMS") || Contem(filhos, "II"));
    EXPECT_EQ(Nomes(filhos.begin(), filhos.begin() + 2), (Nomes{"IPI", "ISSQN"}));
    EXPECT_EQ(Filhos("infNFe/det[1]/imposto")[0], "ICMS");
    nfe.infNFe.Versao = 2.00;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/imposto")[0], "ISSQN");
}

// A credit note of type tcMultaJuros carries only vTotTrib and IBSCBS. With tcRetorno, ICMS comes
// back as the second tax after vTotTrib.
TEST_F(NFeXmlWriterDet, NotaDeCreditoSoComTributosDaReforma) {
    nfe.Ide.finNFe = fnCredito;
    nfe.Ide.tpNFCredito = tcMultaJuros;
    nfe.Det[0].Imposto.vTotTrib = Currency(3);
    nfe.Det[0].Imposto.IBSCBS.CST = cst000;
    nfe.Det[0].Imposto.IBSCBS.cClassTrib = "000001";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/imposto"), (Nomes{"vTotTrib", "IBSCBS"}));
    nfe.Ide.tpNFCredito = tcRetorno;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/imposto")[1], "ICMS");
}

// The model fields nDi/dDi are written as nDI/dDI. For sea transport, vAFRMM is written as "0.00"
// even though it is never set. By road it is omitted, and the unknown UF "XX" draws one alert.
TEST_F(NFeXmlWriterDet, ImportacaoComDIEAdicoes) {
    TDICollectionItem& di = Prod(0).DI.New();
    di.nDi = "2612345678";
    di.dDi = EncodeDate(2026, 4, 1);
    di.xLocDesemb = "Santos";
    di.UFDesemb = "SP";
    di.dDesemb = EncodeDate(2026, 4, 3);
    di.tpViaTransp = tvMaritima;
    di.tpIntermedio = tiContaPropria;
    di.cExportador = "EXP-1";
    TAdiCollectionItem& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FAB";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/DI"), (Nomes{"nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb",
                                                        "tpViaTransp", "vAFRMM", "tpIntermedio", "cExportador",
                                                        "adi"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/DI/vAFRMM"), "0.00");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/DI/adi/nAdicao"), "1");
    di.tpViaTransp = tvRodoviaria;
    di.UFDesemb = "XX";
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det[0]/prod/DI/vAFRMM"));
    EXPECT_EQ(Alertas("I22/UFDesemb"), 1);
}

// An entry with only an empty nDraw still yields an empty detExport element. Registry number plus
// key yields exportInd, with nRE written before chNFe.
TEST_F(NFeXmlWriterDet, ExportacaoIndiretaSoComRegistroOuChave) {
    Prod(0).detExport.New().nDraw = "";
    TdetExportCollectionItem& ind = Prod(0).detExport.New();
    ind.chNFe = "35260511222333000181650010000001011482139574";
    ind.nRE = "123456789012";
    ind.qExport = Currency(1);
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/detExport[0]"), Nomes{});
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/detExport[1]/exportInd"), (Nomes{"nRE", "chNFe", "qExport"}));
}

// Lists over their limit are still written in full (9 NVE against a maximum of 8, and 501 rastro
// against 500), each with a single alert rather than one per extra entry.
TEST_F(NFeXmlWriterDet, ListasComLimite) {
    for (int i = 0; i < 9; ++i) Prod(0).NVE.New().NVE = "AA0001";
    for (int i = 0; i < 501; ++i) {
        TRastroCollectionItem& r = Prod(0).rastro.New();
        r.nLote = "L1";
        r.qLote = Currency(1);
        r.dFab = EncodeDate(2026, 1, 1);
        r.dVal = EncodeDate(2027, 1, 1);
    }
    Gerar();
    EXPECT_EQ(No("infNFe/det[0]/prod")->Childrens().FindAll("NVE").size(), 9u);
    EXPECT_EQ(No("infNFe/det[0]/prod")->Childrens().FindAll("rastro").size(), 501u);
    EXPECT_EQ(Alertas("I05a/NVE(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 8"), 1);
    EXPECT_EQ(Alertas("I80/rastro(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 500"),
              1);
}

// The twenty-digit RECOPI is written as given, and the validator adds one invalid-content alert.
TEST_F(NFeXmlWriterDet, RECOPIInvalido) {
    Prod(0).nRECOPI = "20261234567890123456";
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/nRECOPI"), "20261234567890123456");
    EXPECT_EQ(Alertas("L109/nRECOPI(Número do RECOPI) - Conteúdo inválido"), 1);
}

// 991 items, one over the maximum of 990, are all written, and the count limit yields exactly one
// alert across the whole list.
TEST(NFeXmlWriterItens, MaisDe990ItensTodosEscritosComAlerta) {
    TNFe nfe;
    nfefixtures::NFeItens(nfe, 991);
    TNFeXmlWriter w(nfe);
    w.GerarXml();
    EXPECT_EQ(w.Document().Root()->Childrens().Find("infNFe")->Childrens().FindAll("det").size(), 991u);
    int alertas = 0;
    for (const std::string& a : w.ListaDeAlertas)
        alertas += a.find("H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 990") !=
                   std::string::npos;
    EXPECT_EQ(alertas, 1);
    // The largest note reads back whole: its markup is far within what the
    // reader takes of a document from outside.
    TNFe lida;
    // The reader fills lida; LerXml must report success before the item count is checked.
    TNFeXmlReader leitor(&lida);
    leitor.Arquivo = w.Document().Xml();
    ASSERT_TRUE(leitor.LerXml());
    EXPECT_EQ(lida.Det.Count(), 991);
}

// ---- vehicle, medicine, weapon and fuel

TEST_F(NFeXmlWriterDet, VeiculoNovoPeloChassi) {
    // veicProd is absent until chassi is set, and then all 24 children are written. The model's
    // Cilin becomes the tag cilin. Version 1.10 swaps in CM3 and CMKG and drops cCorDENATRAN, lota
    // and tpRest.
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det[0]/prod/veicProd"));
    TveicProd& v = Prod(0).veicProd;
    v.chassi = "9BWZZZ377VT004251";
    v.Cilin = "1600";
    v.CMT = "1500.0000";
    Gerar();
    Nomes filhos = Filhos("infNFe/det[0]/prod/veicProd");
    EXPECT_TRUE(Contem(filhos, "cilin") && Contem(filhos, "CMT") && Contem(filhos, "lota"));
    EXPECT_EQ(filhos.size(), 24u);
    nfe.infNFe.Versao = 1.10;
    Gerar();
    filhos = Filhos("infNFe/det[0]/prod/veicProd");
    EXPECT_TRUE(Contem(filhos, "CM3") && Contem(filhos, "CMKG"));
    EXPECT_FALSE(Contem(filhos, "cCorDENATRAN") || Contem(filhos, "lota") || Contem(filhos, "tpRest"));
}

// In 4.00 each med keeps only cProdANVISA and vPMC, dropping the batch fields, and a second med
// draws one alert (maximum 1). In 3.10 there is no cProdANVISA, the batch fields come back even
// when unset, and no alert is raised.
TEST_F(NFeXmlWriterDet, DoisMedicamentosNa400) {
    for (int i = 0; i < 2; ++i) {
        TMedCollectionItem& m = Prod(0).med.New();
        m.cProdANVISA = "1234567890123";
        m.nLote = "L1";
        m.vPMC = Currency(10);
    }
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/med[1]"), (Nomes{"cProdANVISA", "vPMC"}));
    EXPECT_EQ(Alertas("K01/med(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 1"), 1);
    nfe.infNFe.Versao = 3.10;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/med[0]"), (Nomes{"nLote", "qLote", "dFab", "dVal", "vPMC"}));
    EXPECT_EQ(Alertas("K01/med"), 0);
}

// tpArma taUsoRestrito is written as "1", and the four arma children keep this order.
TEST_F(NFeXmlWriterDet, Armas) {
    TArmaCollectionItem& a = Prod(0).arma.New();
    a.tpArma = taUsoRestrito;
    a.nSerie = "S1";
    a.nCano = "C1";
    a.descr = "Pistola";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/arma"), (Nomes{"tpArma", "nSerie", "nCano", "descr"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/arma/tpArma"), "1");
}

// Inherits the card-and-cash fixture and adds a shortcut to item 1's fuel group.
class NFeXmlWriterComb : public NFeXmlWriterDet {
protected:
    TComb& Comb() { return Prod(0).comb; }
};

// Without cProdANP, no comb group is written, even when descANP is set.
TEST_F(NFeXmlWriterComb, SemCodigoANPNadaDeComb) {
    Comb().descANP = "GASOLINA";
    Gerar();
    EXPECT_FALSE(Existe("infNFe/det[0]/prod/comb"));
}

// For GLP, pGLP has two decimals, while pGNn and pGNi are written as "0.0000" even though unset.
// vPart is left out, and the model's UFcons is written as UFCons.
TEST_F(NFeXmlWriterComb, GLPComPercentuais) {
    Comb().cProdANP = 210203001;
    Comb().descANP = "GLP";
    Comb().pGLP = Currency(100);
    Comb().UFcons = "SP";
    Gerar();
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/pGLP"), "100.00");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/pGNn"), "0.0000");
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/pGNi"), "0.0000");
    EXPECT_FALSE(Existe("infNFe/det[0]/prod/comb/vPart"));
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/comb"), (Nomes{"cProdANP", "descANP", "pGLP", "pGNn", "pGNi", "UFCons"}));
}

// The all-blank CODIF is not written. With UFcons unset, an empty UFCons tag is still written,
// with one missing-value alert and one invalid-content alert.
TEST_F(NFeXmlWriterComb, GruposDoCombustivel) {
    Comb().cProdANP = 320102001;
    Comb().descANP = "GASOLINA C COMUM";
    Comb().CODIF = "   ";
    Comb().CIDE.qBCProd = Currency(10);
    Comb().CIDE.vAliqProd = Currency::FromString("0.1");
    Comb().CIDE.vCIDE = Currency(1);
    Comb().pBio = Currency(12);
    TorigCombCollectionItem& o = Comb().origComb.New();
    o.cUFOrig = 35;
    o.pOrig = Currency(100);
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/comb"), (Nomes{"cProdANP", "descANP", "UFCons", "CIDE", "pBio", "origComb"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/UFCons"), "");
    EXPECT_EQ(Alertas("L120/UFCons(Sigla da UF de consumo) - Nenhum valor informado"), 1);
    EXPECT_EQ(Alertas("L120/UFcons(Sigla da UF de consumo) - Conteúdo inválido"), 1);

    // qTemp goes before UFCons, encerrante goes between CIDE and pBio, vEncFin is written with
    // three decimals (1040.5 becomes "1040.500"), and comb stays the last child of prod.
    Comb().UFcons = "SP";
    Comb().qTemp = Currency::FromString("40.5");
    Comb().encerrante.nBico = 2;
    Comb().encerrante.nTanque = 1;
    Comb().encerrante.vEncIni = Currency(1000);
    Comb().encerrante.vEncFin = Currency::FromString("1040.5");
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/comb"),
              (Nomes{"cProdANP", "descANP", "qTemp", "UFCons", "CIDE", "encerrante", "pBio", "origComb"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/encerrante/vEncFin"), "1040.500");
    EXPECT_EQ(Filhos("infNFe/det[0]/prod").back(), "comb");
}

// In 1.10, the fuel's ICMS group is written as ICMSComb, and ICMSCons carries its own UFCons.
TEST_F(NFeXmlWriterComb, LeiauteAntigoComICMSDoCombustivel) {
    nfe.infNFe.Versao = 1.10;
    Comb().cProdANP = 320102001;
    Comb().ICMS.vBCICMS = Currency(100);
    Comb().ICMSCons.UFcons = "RJ";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/det[0]/prod/comb"), (Nomes{"cProdANP", "ICMSComb", "ICMSCons"}));
    EXPECT_EQ(Texto("infNFe/det[0]/prod/comb/ICMSCons/UFCons"), "RJ");
}

} // namespace
