// Documents of the authority's layout written by hand from the XSD (dados/),
// checked against the official schema, read into the expected model values.
#include <gtest/gtest.h>

#include "tests/fiscal/nfe/NFeXmlReaderTestUtil.h"
#include "platform/DateTime.h"
#include "tests/support/SaidaComando.h"

using namespace leitor_nfe;

namespace {

// Each hand-written document is checked with xmllint against its own schema: the wrapper against
// the proc schema, the bare documents against the NFe schema. The check expects SaidaComando to
// throw when the command fails, and the file name is added to the failure message.
TEST(NFeXmlReaderDocumentos, HandWrittenDocumentsValidateAgainstTheOfficialSchema) {
    for (auto [arquivo, schema] : {std::pair{"nfce_proc.xml", "procNFe_v4.00.xsd"},
                                   std::pair{"nfe_completo.xml", "nfe_v4.00.xsd"},
                                   std::pair{"nfe_ibscbs.xml", "nfe_v4.00.xsd"}}) {
        EXPECT_NO_THROW(SaidaComando("xmllint --noout --schema " + Aspas(kSchemas + schema) + " " +
                                     Aspas(kDados + arquivo) + " 2>&1"))
            << arquivo;
    }
}

// Reads the NFC-e wrapper: the protocol, identification, parties, two items, totals, payments, the
// supplementary QR code block and the signature.
TEST(NFeXmlReaderDocumentos, NFCeWrapperReadsProtocolDocumentQrCodeBlockAndSignature) {
    auto nfe = Ler(Dado("nfce_proc.xml"));

    const TProcNFe& p = nfe->procNFe;
    EXPECT_EQ(p.tpAmb, taHomologacao);
    EXPECT_EQ(p.verAplic, "SP_NFCE_PL_009_V400");
    EXPECT_EQ(p.chNFe, "35240511222333000181650010000001231123456788");
    EXPECT_EQ(p.dhRecbto, DH(2024, 5, 10, 14, 30, 5));  // local time, offset dropped
    EXPECT_EQ(p.nProt, "135240000012345");
    // The protocol's digVal equals the signature's DigestValue, checked at the end.
    EXPECT_EQ(p.digVal, "q0cJ8lnbVpt5MjHxVYPkgXcuLkw=");
    EXPECT_EQ(p.cStat, 100);
    EXPECT_EQ(p.xMotivo, "Autorizado o uso da NF-e");

    EXPECT_EQ(nfe->infNFe.ID, "NFe35240511222333000181650010000001231123456788");
    // The version attribute is read as a number.
    EXPECT_DOUBLE_EQ(nfe->infNFe.Versao, 4.0);
    const TIde& ide = nfe->Ide;
    EXPECT_EQ(ide.cUF, 35);
    EXPECT_EQ(ide.cNF, 12345678);
    EXPECT_EQ(ide.natOp, "VENDA AO CONSUMIDOR");
    // The payment indicator is read into pag[0] (checked below), so the identification keeps
    // ipNenhum.
    EXPECT_EQ(ide.indPag, ipNenhum);
    EXPECT_EQ(ide.modelo, 65);
    EXPECT_EQ(ide.nNF, 123);
    EXPECT_EQ(ide.dEmi, DH(2024, 5, 10, 14, 30, 0));
    // A date absent from the document stays the default TDateTime.
    EXPECT_EQ(ide.dSaiEnt, TDateTime());
    EXPECT_EQ(ide.tpNF, tnSaida);
    EXPECT_EQ(ide.tpImp, tiNFCe);
    EXPECT_EQ(ide.cDV, 8);
    EXPECT_EQ(ide.tpAmb, taHomologacao);
    EXPECT_EQ(ide.indFinal, cfConsumidorFinal);
    EXPECT_EQ(ide.indPres, pcPresencial);
    EXPECT_EQ(ide.indIntermed, iiOperacaoSemIntermediador);
    EXPECT_EQ(ide.verProc, "PDV 1.0");

    EXPECT_EQ(nfe->Emit.CNPJCPF, "11222333000181");
    // The emitter uses the Simples Nacional regime, and the items below carry CSOSN with no CST.
    EXPECT_EQ(nfe->Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(nfe->Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe->Emit.EnderEmit.xPais, "BRASIL");
    // CEP is an integer field, so any leading zero of the document's value is not kept.
    EXPECT_EQ(nfe->Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(nfe->Dest.CNPJCPF, "12345678909");
    EXPECT_EQ(nfe->Dest.indIEDest, inNaoContribuinte);

    // ASSERT stops the test before Det[1] is indexed if the count is wrong.
    ASSERT_EQ(nfe->Det.Count(), 2);
    const TDetCollectionItem& d1 = nfe->Det[0];
    EXPECT_EQ(d1.Prod.nItem, 1);
    // The ampersand has to be escaped in the XML, so this checks that the entity is decoded and
    // the accented UTF-8 text is kept.
    EXPECT_EQ(d1.Prod.xProd, "Açaí na tigela 500ml & granola");
    EXPECT_EQ(d1.Prod.NCM, "21069090");
    EXPECT_EQ(d1.Prod.qCom, C("2"));
    // vUnCom is a double and is compared with EXPECT_DOUBLE_EQ, while the Currency fields go
    // through C.
    EXPECT_DOUBLE_EQ(d1.Prod.vUnCom, 19.9);
    EXPECT_EQ(d1.Prod.vProd, C("39.80"));
    EXPECT_EQ(d1.Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(d1.infAdProd, "Sem lactose");
    EXPECT_EQ(d1.Imposto.vTotTrib, C("12.34"));
    EXPECT_EQ(d1.Imposto.ICMS.CSOSN, csosn102);
    // With a CSOSN read, CST stays cstVazio.
    EXPECT_EQ(d1.Imposto.ICMS.CST, cstVazio);
    EXPECT_EQ(d1.Imposto.PIS.CST, pis07);
    EXPECT_EQ(d1.Imposto.COFINS.CST, cof07);
    // The second item's CSOSN 500 group carries the retained ST values.
    const TICMS& icms2 = nfe->Det[1].Imposto.ICMS;
    EXPECT_EQ(icms2.CSOSN, csosn500);
    EXPECT_EQ(icms2.vBCSTRet, C("20"));
    EXPECT_EQ(icms2.pST, C("18"));
    EXPECT_EQ(icms2.vICMSSubstituto, C("1.50"));
    EXPECT_EQ(icms2.vICMSSTRet, C("2.10"));
    EXPECT_EQ(nfe->Det[1].Imposto.PIS.CST, pis99);

    EXPECT_EQ(nfe->Total.ICMSTot.vNF, C("65"));
    EXPECT_EQ(nfe->Total.ICMSTot.vTotTrib, C("20.44"));
    EXPECT_EQ(nfe->Transp.modFrete, mfSemFrete);

    ASSERT_EQ(nfe->pag.Count(), 2);
    EXPECT_EQ(nfe->pag.vTroco, C("5"));
    EXPECT_EQ(nfe->pag[0].tPag, fpDinheiro);
    EXPECT_EQ(nfe->pag[0].indPag, ipVista);
    EXPECT_EQ(nfe->pag[0].vPag, C("50"));
    // A cash payment has no card group, so tBand stays bcNenhuma.
    EXPECT_EQ(nfe->pag[0].tBand, bcNenhuma);
    EXPECT_EQ(nfe->pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe->pag[1].tpIntegra, tiPagNaoIntegrado);
    EXPECT_EQ(nfe->pag[1].tBand, bcMasterCard);
    EXPECT_EQ(nfe->pag[1].cAut, "A1B2C3");

    EXPECT_EQ(nfe->InfAdic.infCpl, "Mesa 12 - Garcom Joao");
    EXPECT_EQ(nfe->infRespTec.xContato, "Suporte PDV");
    // The QR code text is kept whole, including its "|" separators.
    EXPECT_EQ(nfe->infNFeSupl.qrCode, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                      "35240511222333000181650010000001231123456788|2|2|1|"
                                      "3A5B7C9D1E2F3A4B5C6D7E8F9A0B1C2D3E4F5A6B");
    EXPECT_EQ(nfe->infNFeSupl.urlChave, "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    // The signature URI is "#" followed by the infNFe Id read above.
    EXPECT_EQ(nfe->signature.URI, "#NFe35240511222333000181650010000001231123456788");
    EXPECT_EQ(nfe->signature.DigestValue, "q0cJ8lnbVpt5MjHxVYPkgXcuLkw=");
    EXPECT_EQ(nfe->signature.SignatureValue, "U2lnbmF0dXJlVmFsdWVEZVRlc3Rl");
    EXPECT_EQ(nfe->signature.X509Certificate, "Q2VydGlmaWNhZG9EZVRlc3Rl");
}

// Reads a bare NFe with every identification field, four kinds of referenced document, the
// parties, and the pickup and delivery places.
TEST(NFeXmlReaderDocumentos, FullNFeReadsIdentificationPartiesAndPlaces) {
    auto nfe = Ler(Dado("nfe_completo.xml"));
    const TIde& ide = nfe->Ide;
    EXPECT_EQ(ide.dSaiEnt, DH(2024, 5, 11, 8));
    EXPECT_EQ(ide.dPrevEntrega, DH(2024, 5, 20));
    EXPECT_EQ(ide.idDest, doInterestadual);
    EXPECT_EQ(ide.tpImp, tiRetrato);
    EXPECT_EQ(ide.indPres, pcOutros);
    EXPECT_EQ(ide.indIntermed, iiOperacaoComIntermediador);
    // Each reference fills only the subgroup of its own kind in its NFref item.
    ASSERT_EQ(ide.NFref.Count(), 4);
    EXPECT_EQ(ide.NFref[0].refNFe, "35240411222333000181550010000001001000000013");
    EXPECT_EQ(ide.NFref[1].RefNF.modelo, 1);
    EXPECT_EQ(ide.NFref[1].RefNF.AAMM, "2401");
    EXPECT_EQ(ide.NFref[1].RefNF.nNF, 77);
    // RefNFP.modelo is text, while RefNF.modelo above is a number.
    EXPECT_EQ(ide.NFref[2].RefNFP.modelo, "4");
    EXPECT_EQ(ide.NFref[2].RefNFP.CNPJCPF, "12345678909");
    EXPECT_EQ(ide.NFref[2].RefNFP.IE, "ISENTO");
    EXPECT_EQ(ide.NFref[3].RefECF.modelo, ECFModRef2D);
    EXPECT_EQ(ide.NFref[3].RefECF.nCOO, "001234");

    EXPECT_EQ(nfe->Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe->Emit.IEST, "987654321");
    EXPECT_EQ(nfe->Emit.CNAE, "5611201");
    const TDest& dest = nfe->Dest;
    EXPECT_EQ(dest.CNPJCPF, "44555666000199");
    EXPECT_EQ(dest.indIEDest, inContribuinte);
    EXPECT_EQ(dest.ISUF, "123456789");
    EXPECT_EQ(dest.IM, "998877");
    EXPECT_EQ(dest.Email, "compras@mercado.com.br");
    EXPECT_EQ(dest.EnderDest.xCpl, "Sala 1");
    EXPECT_EQ(dest.EnderDest.cMun, 3106200);
    EXPECT_EQ(nfe->Retirada.CNPJCPF, "11222333000262");
    EXPECT_EQ(nfe->Retirada.Email, "deposito@boamesa.com.br");
    EXPECT_EQ(nfe->Retirada.cPais, 1058);
    EXPECT_EQ(nfe->Entrega.CNPJCPF, "98765432100");
    EXPECT_EQ(nfe->Entrega.cPais, 0);  // places have no country default
    EXPECT_EQ(nfe->Entrega.xPais, "");
    // One authorised party is given by CNPJ and one by CPF, and both are read into CNPJCPF.
    ASSERT_EQ(nfe->autXML.Count(), 2);
    EXPECT_EQ(nfe->autXML[0].CNPJCPF, "55666777000188");
    EXPECT_EQ(nfe->autXML[1].CNPJCPF, "11144477735");
    EXPECT_EQ(nfe->agropecuario.guiaTransito.tpGuia, tpgTTA);
    EXPECT_EQ(nfe->agropecuario.guiaTransito.nGuia, "123");
    EXPECT_EQ(nfe->agropecuario.guiaTransito.serieGuia, "A");
    EXPECT_EQ(nfe->procNFe.nProt, "");  // a bare NFe leaves the protocol alone
}

// Reads every product subgroup across the seven items: import, export, traceability, medicine,
// vehicle, arms and fuel.
TEST(NFeXmlReaderDocumentos, FullNFeReadsEveryProductSubGroup) {
    auto nfe = Ler(Dado("nfe_completo.xml"));
    ASSERT_EQ(nfe->Det.Count(), 7);
    const TProd& p = nfe->Det[0].Prod;
    EXPECT_EQ(p.cBarra, "ABC123");
    EXPECT_EQ(p.CEST, "1700100");
    EXPECT_EQ(p.EXTIPI, "01");
    EXPECT_EQ(p.CFOP, "6102");
    // A unit value with ten decimals is kept in the double without rounding to fewer places.
    EXPECT_DOUBLE_EQ(p.vUnCom, 10.1234567891);
    EXPECT_DOUBLE_EQ(p.vUnTrib, 0.8436213333);
    EXPECT_EQ(p.qTrib, C("120"));
    EXPECT_EQ(p.vFrete, C("5"));
    EXPECT_EQ(p.vOutro, C("0.5"));
    EXPECT_EQ(p.indEscala, ieRelevante);
    EXPECT_EQ(p.cBenef, "SP123456");
    ASSERT_EQ(p.CredPresumido.Count(), 1);
    EXPECT_DOUBLE_EQ(p.CredPresumido[0].pCredPresumido, 2.5);
    // Repeated NVE entries keep document order.
    ASSERT_EQ(p.NVE.Count(), 2);
    EXPECT_EQ(p.NVE[1].NVE, "AB0002");
    ASSERT_EQ(p.DI.Count(), 1);
    const TDICollectionItem& di = p.DI[0];
    EXPECT_EQ(di.nDi, "DI0001");
    EXPECT_EQ(di.dDesemb, DH(2024, 3, 5));
    EXPECT_EQ(di.tpViaTransp, tvRodoviaria);
    EXPECT_EQ(di.tpIntermedio, tiContaOrdem);
    EXPECT_EQ(di.CNPJ, "12345678909");  // the CPF when there is no CNPJ
    EXPECT_EQ(di.vAFRMM, C("3.21"));
    // The additions are read as a collection nested under their DI.
    ASSERT_EQ(di.adi.Count(), 2);
    EXPECT_EQ(di.adi[0].nSeqAdi, 1);
    EXPECT_EQ(di.adi[0].vDescDI, C("1.10"));
    EXPECT_EQ(di.adi[1].cFabricante, "FAB02");
    ASSERT_EQ(p.detExport.Count(), 1);
    EXPECT_EQ(p.detExport[0].nRE, "123456789012");
    EXPECT_EQ(p.detExport[0].qExport, C("4.5"));
    EXPECT_EQ(p.xPed, "PED-77");
    EXPECT_EQ(p.nFCI, "12345678-1234-1234-1234-123456789012");
    ASSERT_EQ(p.rastro.Count(), 2);
    EXPECT_EQ(p.rastro[0].dVal, DH(2025, 1, 10));
    EXPECT_EQ(p.rastro[0].cAgreg, "AGR1");
    ASSERT_EQ(p.med.Count(), 1);
    EXPECT_EQ(p.med[0].cProdANVISA, "1234567890123");
    EXPECT_EQ(p.med[0].vPMC, C("15.90"));

    // The first item also carries the returned-tax, observation and referenced-document groups.
    const TDetCollectionItem& d1 = nfe->Det[0];
    EXPECT_EQ(d1.pDevol, C("50"));
    EXPECT_EQ(d1.vIPIDevol, C("2.50"));
    EXPECT_EQ(d1.obsCont.xCampo, "Lote");
    EXPECT_EQ(d1.obsCont.xTexto, "Lote especial");
    EXPECT_EQ(d1.obsFisco.xCampo, "Fisco");
    EXPECT_EQ(d1.DFeReferenciado.nItem, 4);

    // Det[1] holds the vehicle group.
    const TveicProd& v = nfe->Det[1].Prod.veicProd;
    EXPECT_EQ(v.tpOP, toFaturamentoDireto);
    EXPECT_EQ(v.chassi, "9BWZZZ377VT004251");
    EXPECT_EQ(v.Cilin, "2000");
    EXPECT_EQ(v.CMT, "4500");
    EXPECT_EQ(v.anoMod, 2024);
    EXPECT_EQ(v.tpVeic, 7);
    EXPECT_EQ(v.condVeic, cvInacabado);
    EXPECT_EQ(v.cCorDENATRAN, "16");
    EXPECT_EQ(v.lota, 3);

    // Det[2] holds two arms.
    const TArmaCollection& armas = nfe->Det[2].Prod.arma;
    ASSERT_EQ(armas.Count(), 2);
    EXPECT_EQ(armas[1].tpArma, taUsoRestrito);
    EXPECT_EQ(armas[1].descr, "Espingarda calibre 20");

    // Det[3] holds the fuel group with its CIDE, pump reading and two origins.
    const TComb& c = nfe->Det[3].Prod.comb;
    EXPECT_EQ(c.cProdANP, 820101034);
    EXPECT_EQ(c.pGNi, C("30.125"));
    EXPECT_EQ(c.qTemp, C("999.5"));
    EXPECT_EQ(c.UFcons, "MG");
    EXPECT_EQ(c.CIDE.vCIDE, C("50"));
    EXPECT_EQ(c.encerrante.nTanque, 3);
    EXPECT_EQ(c.encerrante.vEncFin, C("2000"));
    EXPECT_EQ(c.pBio, C("12"));
    ASSERT_EQ(c.origComb.Count(), 2);
    EXPECT_EQ(c.origComb[0].indImport, iiImportado);
    EXPECT_EQ(c.origComb[1].cUFOrig, 35);
    // IndTot is read per item: the sixth item is not summed into the total, while the seventh is.
    EXPECT_EQ(nfe->Det[6].Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(nfe->Det[5].Prod.IndTot, itNaoSomaTotalNFe);
}

// Reads each item's tax groups: ICMS in several CST forms, IPI, II, PIS and COFINS with their ST
// forms, ICMSUFDest and ISSQN.
TEST(NFeXmlReaderDocumentos, FullNFeReadsEveryTaxGroup) {
    auto nfe = Ler(Dado("nfe_completo.xml"));
    const TImposto& i1 = nfe->Det[0].Imposto;
    EXPECT_EQ(i1.ICMS.orig, oeEstrangeiraImportacaoDireta);
    EXPECT_EQ(i1.ICMS.CST, cst00);
    EXPECT_EQ(i1.ICMS.modBC, dbiValorOperacao);
    EXPECT_EQ(i1.ICMS.pICMS, C("12"));
    EXPECT_EQ(i1.ICMS.vFCP, C("2"));
    // Fields that the item's ICMS group lacks hold 255 when cast to int.
    EXPECT_EQ(static_cast<int>(i1.ICMS.modBCST), 255);
    EXPECT_EQ(static_cast<int>(i1.ICMS.motDesICMS), 255);
    EXPECT_EQ(i1.IPI.cEnq, "999");
    EXPECT_EQ(i1.IPI.CST, ipi50);
    EXPECT_EQ(i1.IPI.pIPI, C("5"));
    EXPECT_EQ(i1.II.vBc, C("100"));
    EXPECT_EQ(i1.II.vIOF, C("1"));
    EXPECT_EQ(i1.PIS.CST, pis01);
    EXPECT_EQ(i1.PIS.pPIS, C("1.65"));
    // PISST reads its rate into pPis, spelled as in the model.
    EXPECT_EQ(i1.PISST.pPis, C("0.65"));
    EXPECT_EQ(i1.PISST.indSomaPISST, ispPISSTCompoe);
    EXPECT_EQ(i1.COFINS.vCOFINS, C("7.60"));
    EXPECT_EQ(i1.COFINSST.qBCProd, C("10"));
    EXPECT_EQ(i1.COFINSST.indSomaCOFINSST, iscCOFINSSTNaoCompoe);
    EXPECT_EQ(i1.ICMSUFDest.pICMSInterPart, C("100"));
    EXPECT_EQ(i1.ICMSUFDest.vICMSUFDest, C("6"));

    const TImposto& i2 = nfe->Det[1].Imposto;
    EXPECT_EQ(i2.ICMS.CST, cst10);
    EXPECT_EQ(i2.ICMS.modBC, dbiMargemValorAgregado);
    EXPECT_EQ(i2.ICMS.modBCST, dbisMargemValorAgregado);
    EXPECT_EQ(i2.ICMS.pRedBCST, C("10"));
    EXPECT_EQ(i2.ICMS.vICMSSTDeson, C("100"));
    EXPECT_EQ(i2.ICMS.motDesICMSST, mdiProdutorAgropecuario);
    EXPECT_EQ(i2.IPI.CST, ipi53);
    // CST 03 reads the quantity form, so vAliqProd is filled instead of a rate.
    EXPECT_EQ(i2.PIS.CST, pis03);
    EXPECT_EQ(i2.PIS.vAliqProd, C("10"));
    EXPECT_EQ(i2.COFINS.qBCProd, C("1"));

    const TImposto& i3 = nfe->Det[2].Imposto;
    EXPECT_EQ(i3.ICMS.CST, cstPart10);  // the shared-ICMS group carries it
    EXPECT_EQ(i3.ICMS.pBCOp, C("50"));
    EXPECT_EQ(i3.ICMS.UFST, "MG");
    // This CST 49 item carries the quantity field qBCProd.
    EXPECT_EQ(i3.PIS.CST, pis49);
    EXPECT_EQ(i3.PIS.qBCProd, C("2"));
    EXPECT_EQ(i3.COFINS.pCOFINS, C("3"));

    const TImposto& i4 = nfe->Det[3].Imposto;
    EXPECT_EQ(i4.ICMS.CST, cstRep60);
    EXPECT_EQ(i4.ICMS.vBCSTDest, C("5200"));
    EXPECT_EQ(i4.PIS.CST, pis04);

    const TISSQN& iss = nfe->Det[4].Imposto.ISSQN;
    EXPECT_EQ(iss.vAliq, C("5"));
    EXPECT_EQ(iss.cListServ, "14.01");
    // An item without cSitTrib keeps ISSQNcSitTribVazio.
    EXPECT_EQ(iss.cSitTrib, ISSQNcSitTribVazio);
    EXPECT_EQ(iss.indISS, iiIsencao);
    EXPECT_EQ(iss.cPais, 1058);
    EXPECT_EQ(iss.nProcesso, "PROC-1");
    EXPECT_EQ(iss.indIncentivo, iiNao);
    EXPECT_EQ(nfe->Det[4].Imposto.ICMS.CST, cstVazio);  // no ICMS for a service item

    const TICMS& i6 = nfe->Det[5].Imposto.ICMS;
    EXPECT_EQ(i6.CST, cst15);
    // CST 15 reads the retained monophase quantity and the reduction fields.
    EXPECT_EQ(i6.qBCMonoReten, C("50"));
    EXPECT_EQ(i6.pRedAdRem, C("10"));
    EXPECT_EQ(i6.motRedAdRem, motOutros);

    const TICMS& i7 = nfe->Det[6].Imposto.ICMS;
    EXPECT_EQ(i7.CST, cst20);
    EXPECT_EQ(i7.motDesICMS, mdiOrgaoFomento);
    EXPECT_EQ(i7.indDeduzDeson, tieSim);
}

// Reads the totals, transport, billing, the one payment and the closing groups.
TEST(NFeXmlReaderDocumentos, FullNFeReadsTotalsTransportBillingPaymentAndClosingGroups) {
    auto nfe = Ler(Dado("nfe_completo.xml"));
    const TTotal& t = nfe->Total;
    EXPECT_EQ(t.ICMSTot.vNF, C("177640.38"));
    // The total vICMSUFDest of 6 and vIPIDevol of 2.50 equal the first item's values checked in
    // the earlier tests.
    EXPECT_EQ(t.ICMSTot.vICMSUFDest, C("6"));
    EXPECT_EQ(t.ICMSTot.qBCMonoReten, C("50"));
    EXPECT_EQ(t.ICMSTot.vIPIDevol, C("2.50"));
    EXPECT_EQ(t.ISSQNtot.dCompet, DH(2024, 5, 10));
    EXPECT_EQ(t.ISSQNtot.cRegTrib, RTISSMEEPP);
    EXPECT_EQ(t.ISSQNtot.vISSRet, C("4"));
    EXPECT_EQ(t.retTrib.vRetCSLL, C("3.33"));
    EXPECT_EQ(t.retTrib.vRetPrev, C("22"));

    const TTransp& tr = nfe->Transp;
    EXPECT_EQ(tr.modFrete, mfContaDestinatario);
    EXPECT_EQ(tr.Transporta.CNPJCPF, "52998224725");
    EXPECT_EQ(tr.Transporta.xEnder, "Rodovia BR 381 km 10");
    EXPECT_EQ(tr.retTransp.pICMSRet, C("12"));
    EXPECT_EQ(tr.retTransp.cMunFG, 3118601);
    EXPECT_EQ(tr.veicTransp.placa, "ABC1D23");
    ASSERT_EQ(tr.Reboque.Count(), 2);
    // A trailer without RNTC reads as empty text.
    EXPECT_EQ(tr.Reboque[1].RNTC, "");
    ASSERT_EQ(tr.Vol.Count(), 2);
    EXPECT_EQ(tr.Vol[0].qVol, 10);
    EXPECT_EQ(tr.Vol[0].pesoB, C("110.75"));
    ASSERT_EQ(tr.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(tr.Vol[0].Lacres[1].nLacre, "LAC-2");
    // A volume without seals gets an empty collection.
    EXPECT_EQ(tr.Vol[1].Lacres.Count(), 0);

    EXPECT_EQ(nfe->Cobr.Fat.nFat, "FAT-456");
    EXPECT_EQ(nfe->Cobr.Fat.vLiq, C("177640"));
    ASSERT_EQ(nfe->Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe->Cobr.Dup[1].dVenc, DH(2024, 7, 10));

    ASSERT_EQ(nfe->pag.Count(), 1);
    EXPECT_EQ(nfe->pag[0].indPag, ipPrazo);
    EXPECT_EQ(nfe->pag[0].tPag, fpBoletoBancario);
    EXPECT_EQ(nfe->pag[0].dPag, DH(2024, 5, 10));
    EXPECT_EQ(nfe->pag[0].UFPag, "SP");

    EXPECT_EQ(nfe->infIntermed.idCadIntTran, "LOJA-XYZ");
    const TInfAdic& a = nfe->InfAdic;
    EXPECT_EQ(a.infAdFisco, "Regime especial 123");
    ASSERT_EQ(a.obsCont.Count(), 2);
    EXPECT_EQ(a.obsCont[1].xCampo, "Vendedor");
    EXPECT_EQ(a.obsCont[1].xTexto, "Maria");
    ASSERT_EQ(a.obsFisco.Count(), 1);
    ASSERT_EQ(a.procRef.Count(), 1);
    EXPECT_EQ(a.procRef[0].indProc, ipJusticaFederal);
    EXPECT_EQ(a.procRef[0].tpAto, taTermoAcordo);
    EXPECT_EQ(nfe->exporta.UFSaidaPais, "SP");
    EXPECT_EQ(nfe->exporta.xLocDespacho, "Recinto alfandegado");
    EXPECT_EQ(nfe->compra.xCont, "CT-3");
    const Tcana& cana = nfe->cana;
    EXPECT_EQ(cana.safra, "2023/2024");
    ASSERT_EQ(cana.fordia.Count(), 2);
    EXPECT_EQ(cana.fordia[0].dia, 15);
    EXPECT_EQ(cana.fordia[1].qtde, C("200.5"));
    // qTotGer is a double and is compared with EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(cana.qTotGer, 1300.5);
    ASSERT_EQ(cana.deduc.Count(), 1);
    EXPECT_EQ(cana.vLiqFor, C("4990"));
    // The technical-responsible id and hash are read as given.
    EXPECT_EQ(nfe->infRespTec.idCSRT, 1);
    EXPECT_EQ(nfe->infRespTec.hashCSRT, "aWV1ZGhmc2prZGhmc2tqZGhmc2s=");
}

// Reads the reform document: the IBS/CBS identification fields and the selective tax. It also
// reads the IBS/CBS group with its state, municipal and CBS parts, monophase, credits and
// adjustments, and their totals.
TEST(NFeXmlReaderDocumentos, ReformDocumentReadsIbsCbsAndSelectiveTax) {
    auto nfe = Ler(Dado("nfe_ibscbs.xml"));
    EXPECT_EQ(nfe->Ide.cMunFGIBS, 3550308);
    EXPECT_EQ(nfe->Ide.gCompraGov.tpEnteGov, tcgDistritoFederal);
    EXPECT_DOUBLE_EQ(nfe->Ide.gCompraGov.pRedutor, 10.5);
    EXPECT_EQ(nfe->Ide.gCompraGov.tpOperGov, togRecebimentoPag);
    ASSERT_EQ(nfe->Ide.gPagAntecipado.Count(), 2);
    EXPECT_EQ(nfe->Ide.gPagAntecipado[1].refNFe, "35251211222333000181550020000007011000000016");

    const TDetCollectionItem& d1 = nfe->Det[0];
    EXPECT_EQ(d1.Prod.tpCredPresIBSZFM, tcpBensCapital);
    EXPECT_EQ(d1.Prod.indBemMovelUsado, tieSim);
    EXPECT_EQ(d1.vItem, C("3000"));
    // The selective tax group is held in ISel.
    const TgIS& is = d1.Imposto.ISel;
    EXPECT_EQ(is.CSTIS, cstis000);
    EXPECT_EQ(is.cClassTribIS, "000001");
    EXPECT_DOUBLE_EQ(is.pISEspec, 0.5);
    EXPECT_EQ(is.uTrib, "UN");
    EXPECT_DOUBLE_EQ(is.vIS, 30);
    const TIBSCBS& b = d1.Imposto.IBSCBS;
    EXPECT_EQ(b.CST, cst000);
    EXPECT_EQ(b.cClassTrib, "000001");
    // indDoacao reads tieSim here, while the second item reads tieNenhum.
    EXPECT_EQ(b.indDoacao, tieSim);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.vBC, 3000);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.pIBSUF, 0.1);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gDif.vDif, 0.3);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gDevTrib.vDevTrib, 0.1);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.08);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSUF.vIBSUF, 2.4);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gIBSMun.vIBSMun, 1.5);
    // vIBS 3.9 is the sum of vIBSUF 2.4 and vIBSMun 1.5 above.
    EXPECT_DOUBLE_EQ(b.gIBSCBS.vIBS, 3.9);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gCBS.gRed.pRedAliq, 40);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gCBS.vCBS, 16.2);
    EXPECT_EQ(b.gIBSCBS.gTribRegular.CSTReg, cst200);
    EXPECT_EQ(b.gIBSCBS.gTribRegular.cClassTribReg, "200001");
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gTribRegular.vTribRegCBS, 27);
    EXPECT_DOUBLE_EQ(b.gIBSCBS.gTribCompraGov.pAliqCBS, 0.81);
    EXPECT_DOUBLE_EQ(b.gEstornoCred.vCBSEstCred, 2.22);
    EXPECT_EQ(b.gCredPresOper.cCredPres, cp01);
    EXPECT_DOUBLE_EQ(b.gCredPresOper.gIBSCredPres.vCredPres, 30);
    EXPECT_DOUBLE_EQ(b.gCredPresOper.gCBSCredPres.vCredPresCondSus, 5);

    const TIBSCBS& b2 = nfe->Det[1].Imposto.IBSCBS;
    // The second item carries both an ICMS group and the IBS/CBS monophase group.
    EXPECT_EQ(nfe->Det[1].Imposto.ICMS.CST, cst02);
    EXPECT_EQ(nfe->Det[1].Imposto.ICMS.adRemICMS, C("1.22"));
    EXPECT_EQ(b2.CST, cst620);
    EXPECT_EQ(b2.indDoacao, tieNenhum);
    EXPECT_DOUBLE_EQ(b2.gIBSCBSMono.gMonoPadrao.adRemCBS, 0.2);
    EXPECT_DOUBLE_EQ(b2.gIBSCBSMono.gMonoReten.vCBSMonoReten, 2.6);
    EXPECT_DOUBLE_EQ(b2.gIBSCBSMono.gMonoRet.qBCMonoRet, 6.5);
    EXPECT_DOUBLE_EQ(b2.gIBSCBSMono.gMonoDif.vCBSMonoDif, 0.26);
    EXPECT_DOUBLE_EQ(b2.gIBSCBSMono.vTotCBSMonoItem, 4.94);
    EXPECT_EQ(b2.gCredPresIBSZFM.competApur, DH(2026, 3, 1));
    EXPECT_EQ(b2.gCredPresIBSZFM.tpCredPresIBSZFM, tcpBensIntermediarios);
    EXPECT_DOUBLE_EQ(b2.gCredPresIBSZFM.vCredPresIBSZFM, 7.77);

    // Items three and four check the credit-transfer and competence-adjustment groups.
    EXPECT_EQ(nfe->Det[2].Imposto.ICMS.CST, cst41);
    EXPECT_DOUBLE_EQ(nfe->Det[2].Imposto.IBSCBS.gTransfCred.vCBS, 5.55);
    EXPECT_EQ(nfe->Det[3].Imposto.IBSCBS.gAjusteCompet.competApur, DH(2026, 3, 1));
    EXPECT_DOUBLE_EQ(nfe->Det[3].Imposto.IBSCBS.gAjusteCompet.vIBS, 6.66);

    const TTotal& t = nfe->Total;
    // vIS 30 matches the first item's vIS, vBCIBSCBS its base of 3000, and vCredPres and
    // vCredPresCondSus its presumed credits of 30 and 5.
    EXPECT_DOUBLE_EQ(t.ISTot.vIS, 30);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.vBCIBSCBS, 3000);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.gIBSUFTot.vIBSUF, 1.23);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.gIBSMunTot.vIBSMun, 1.5);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gIBS.vCredPres, 30);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gCBS.vCredPresCondSus, 5);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gMono.vCBSMonoRet, 1.3);
    EXPECT_DOUBLE_EQ(t.IBSCBSTot.gEstornoCred.vIBSEstCred, 1.11);
    EXPECT_DOUBLE_EQ(t.vNFTot, 3270.04);
    // A document whose payment is fpSemPagamento still has one pag entry to read.
    EXPECT_EQ(nfe->pag[0].tPag, fpSemPagamento);
}

} // namespace
