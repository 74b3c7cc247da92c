// The document model: defaults of a new document and of new list items, the
// list operations and their range errors, and the deep copy (run under ASan,
// the copies are read after their source has been freed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/FiscNFe.Classes.h"
#include "platform/Exception.h"

namespace {

// Builds Currency values from decimal text, so amounts keep their exact decimal digits instead of
// passing through a double. The copy checks rely on this to compare four-decimal values such as
// 10.5555 exactly.
Currency Money(const char* texto) { return Currency::FromString(texto); }

// Pins the values a freshly constructed TNFe carries before anything is set. Both the issuer and
// recipient addresses start with country code 1058 and the name "BRASIL". Enums start at the
// members listed, and every list checked here is empty. A changed constructor default shows up
// here first.
TEST(TNFeDefaults, NewDocumentHasTheRootDefaultsAndEmptyLists) {
    TNFe nfe;
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    // Retirada and Entrega do not take the country defaults of the issuer and recipient addresses,
    // so their country code is 0 and their country name is empty.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Entrega.xPais, "");
    EXPECT_EQ(nfe.infNFe.Versao, 0.0);
    EXPECT_EQ(nfe.infNFe.ID, "");
    EXPECT_EQ(nfe.Ide.indPag, ipVista);
    EXPECT_EQ(nfe.Ide.tpAmb, taProducao);
    EXPECT_EQ(nfe.Ide.modelo, 0);
    EXPECT_EQ(nfe.Ide.dEmi, TDateTime());
    EXPECT_EQ(nfe.Ide.tpNFDebito, tdNenhum);
    EXPECT_EQ(nfe.Ide.tpNFCredito, tcNenhum);
    EXPECT_EQ(nfe.Ide.gCompraGov.tpEnteGov, tcgNenhum);
    EXPECT_EQ(nfe.Ide.gCompraGov.pRedutor, 0.0);
    EXPECT_EQ(nfe.Avulsa.vDAR, Currency());
    EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);

    // Lists start empty at every depth, including nested ones such as Transp.Vol, Cobr.Dup and
    // cana.fordia.
    EXPECT_EQ(nfe.Ide.NFref.Count(), 0);
    EXPECT_EQ(nfe.Ide.gPagAntecipado.Count(), 0);
    EXPECT_EQ(nfe.autXML.Count(), 0);
    EXPECT_EQ(nfe.Det.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.Transp.Vol.Count(), 0);
    EXPECT_EQ(nfe.Transp.Reboque.Count(), 0);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
    EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 0);
    EXPECT_EQ(nfe.cana.fordia.Count(), 0);
    EXPECT_EQ(nfe.agropecuario.defensivo.Count(), 0);

    // pag is a list that also carries a field of its own, vTroco, so the object is both a
    // container and a record. That field starts at zero.
    EXPECT_EQ(nfe.pag.vTroco, Currency());
    EXPECT_EQ(nfe.Transp.modFrete, mfContaEmitente);
    EXPECT_EQ(nfe.Cobr.Fat.nFat, "");
    EXPECT_EQ(nfe.Cobr.Fat.vLiq, Currency());
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, tpgNenhum);
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);
    EXPECT_EQ(nfe.Total.vNFTot, 0.0);
    EXPECT_EQ(nfe.Total.IBSCBSTot.gIBS.vIBS, 0.0);
    EXPECT_EQ(nfe.Total.ISTot.vIS, 0.0);
    EXPECT_EQ(nfe.procNFe.nProt, "");
    EXPECT_EQ(nfe.procNFe.cStat, 0);
    EXPECT_EQ(nfe.signature.DigestValue, "");
}

// New returns a reference to the appended item, so its defaults can be read right after creation
// without indexing. The product starts with its enums at the Nenhum members, IndTot at
// itSomaTotalNFe, and its nested lists empty.
TEST(TNFeDefaults, NewItemHasEmptyProductAndTaxDefaults) {
    TNFe nfe;
    const TDetCollectionItem& det = nfe.Det.New();
    EXPECT_EQ(det.Prod.indEscala, ieNenhum);
    EXPECT_EQ(det.Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(det.Prod.indBemMovelUsado, tieNenhum);
    EXPECT_EQ(det.Prod.tpCredPresIBSZFM, tcpNenhum);
    EXPECT_EQ(det.Prod.qCom, Currency());
    EXPECT_EQ(det.Prod.vUnCom, 0.0);
    EXPECT_EQ(det.Prod.NVE.Count(), 0);
    EXPECT_EQ(det.Prod.DI.Count(), 0);
    EXPECT_EQ(det.Prod.med.Count(), 0);
    EXPECT_EQ(det.Prod.comb.origComb.Count(), 0);
    EXPECT_EQ(det.Prod.CredPresumido.Count(), 0);
    EXPECT_EQ(det.vItem, Currency());

    const TImposto& imp = det.Imposto;
    EXPECT_EQ(imp.ICMS.CST, cstVazio);
    EXPECT_EQ(imp.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(imp.ICMS.orig, oeNacional);
    EXPECT_EQ(imp.ICMS.indDeduzDeson, tieNenhum);
    EXPECT_EQ(imp.ICMS.vBC, Currency());
    EXPECT_EQ(imp.ICMS.vICMS, Currency());
    // Unlike ICMS, whose CST and CSOSN start empty, PIS, COFINS and IPI do not start empty. They
    // start at pis01, cof01 and ipi00.
    EXPECT_EQ(imp.PIS.CST, pis01);
    EXPECT_EQ(imp.COFINS.CST, cof01);
    EXPECT_EQ(imp.IPI.CST, ipi00);
    EXPECT_EQ(imp.IPI.vIPI, Currency());
    EXPECT_EQ(imp.vTotTrib, Currency());
    // The IBS/CBS group, its nested credit group and the selective tax (ISel) all start at their
    // Nenhum members, with rates at 0.
    EXPECT_EQ(imp.IBSCBS.CST, cstNenhum);
    EXPECT_EQ(imp.IBSCBS.indDoacao, tieNenhum);
    EXPECT_EQ(imp.IBSCBS.gIBSCBS.gIBSUF.pIBSUF, 0.0);
    EXPECT_EQ(imp.IBSCBS.gCredPresOper.cCredPres, cpNenhum);
    EXPECT_EQ(imp.ISel.CSTIS, cstisNenhum);
}

// A new payment has indicator ipNenhum and tPag fpDinheiro. tBand is checked as the raw number 255
// through a cast to int, not against a named member.
TEST(TNFeDefaults, NewPaymentHasNoIndicatorAndNoBrand) {
    TNFe nfe;
    TpagCollectionItem& pag = nfe.pag.New();
    EXPECT_EQ(pag.indPag, ipNenhum);
    EXPECT_EQ(static_cast<int>(pag.tBand), 255);
    EXPECT_EQ(pag.tPag, fpDinheiro);
    EXPECT_EQ(pag.tpIntegra, tiNaoInformado);

    // Assign must carry the raw 255 in tBand across unchanged. A copy that rebuilt the value from
    // a set of named members would fail here.
    TNFe copia;
    copia.Assign(nfe);
    EXPECT_EQ(static_cast<int>(copia.pag[0].tBand), 255);
}

// ---- lists

TEST(TFiscObjectList, NewAndAddAppendItemsWithStableReferences) {
    // New and Add both append an item and return it. The test mixes them to show they build the
    // same list.
    TDetCollection det;
    TDetCollectionItem& primeiro = det.New();
    primeiro.Prod.cProd = "1";
    // Ninety-nine more appends make the list grow well past its first item. If items moved in
    // memory as the list grew, the reference to the first item taken before the loop would dangle,
    // and the address check below would fail.
    for (int i = 2; i <= 100; ++i)
        det.Add().Prod.cProd = std::to_string(i);
    EXPECT_EQ(det.Count(), 100);
    // Address equality proves that an item keeps its place in memory as the list grows. References
    // returned by New therefore stay valid after later appends.
    EXPECT_EQ(&det[0], &primeiro);
    EXPECT_EQ(primeiro.Prod.cProd, "1");
    // Items and operator[] count from zero, so the hundredth item, added with code "100", sits at
    // index 99.
    EXPECT_EQ(det.Items(99).Prod.cProd, "100");

    // Range-for visits items in insertion order: first "1", last "100".
    std::vector<std::string> codigos;
    for (const TDetCollectionItem& item : det)
        codigos.push_back(item.Prod.cProd);
    ASSERT_EQ(codigos.size(), 100u);
    EXPECT_EQ(codigos.front(), "1");
    EXPECT_EQ(codigos.back(), "100");
}

// Items, operator[] and Delete all check the index against the current count and raise EListError
// for a negative index or one equal to or past Count. With two items, only 0 and 1 are accepted.
TEST(TFiscObjectList, IndexOutsideTheListRaisesEListError) {
    TpagCollection pag;
    // On an empty list, even index 0 is out of range.
    EXPECT_THROW(pag.Items(0), EListError);
    pag.New();
    pag.New();
    EXPECT_NO_THROW(pag.Items(1));
    for (int fora : {-1, 2, 3}) {
        EXPECT_THROW(pag.Items(fora), EListError) << fora;
        EXPECT_THROW(pag[fora], EListError) << fora;
        EXPECT_THROW(pag.Delete(fora), EListError) << fora;
    }
    // The const overload of Items performs the same check. Count() itself is the first invalid
    // index.
    const TpagCollection& constante = pag;
    EXPECT_THROW(constante.Items(pag.Count()), EListError);
    // The error text carries the rejected index, so the message raised for index 2 must contain
    // "2".
    try {
        pag.Items(2);
    } catch (const EListError& e) {
        EXPECT_NE(std::string(e.what()).find("2"), std::string::npos);
    }
}

// Delete removes one item and closes the gap. Starting from A, B, C, removing index 1 leaves "C"
// at index 1. After Clear, a new item starts with default fields and does not reuse any old item's
// content.
TEST(TFiscObjectList, DeleteAndClear) {
    TVolCollection vol;
    for (const char* esp : {"A", "B", "C"})
        vol.New().esp = esp;
    vol.Delete(1);
    ASSERT_EQ(vol.Count(), 2);
    EXPECT_EQ(vol[0].esp, "A");
    EXPECT_EQ(vol[1].esp, "C");
    vol.Clear();
    EXPECT_EQ(vol.Count(), 0);
    EXPECT_EQ(vol.New().esp, "");
}

// Assigning a plain list, a list with its own fields, or a whole document to itself must leave the
// content intact. A copy that emptied the target before reading the source would lose everything
// here.
TEST(TFiscObjectList, AssigningAListToItselfKeepsItsContent) {
    TNFe nfe;
    nfe.Det.New().Prod.cProd = "X";
    nfe.pag.New().vPag = Money("5");
    nfe.pag.vTroco = Money("1");
    nfe.Det.Assign(nfe.Det);
    nfe.pag.Assign(nfe.pag);
    nfe.Assign(nfe);
    // ASSERT stops the test before indexing an empty list, which would otherwise throw EListError.
    ASSERT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.Det[0].Prod.cProd, "X");
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag.vTroco, Money("1"));
}

// ---- vehicle fuel description

TEST(TveicProd, CombDescricaoByCodeOrTheCodeItself) {
    // Each case pairs a tpComb code with the text CombDescricao must return. A known code gives a
    // two-digit, zero-padded code followed by " - " and a name, and "2" and "02" give the same
    // text, so leading zeros do not matter. Codes with no name here ("19", "0"), the empty string,
    // and text that is not wholly digits ("X", "2X") come back unchanged.
    const struct {
        const char* tpComb;
        const char* descricao;
    } casos[] = {
        {"1", "01 - ALCOOL"},
        {"2", "02 - GASOLINA"},
        {"02", "02 - GASOLINA"},
        {"6", "06 - ELETRICO/FONTE INTERNA"},
        {"11", "11 - VIDE/CAMPO/OBSERVACAO"},
        {"18", "18 - GASOLINA/ELETRICO"},
        {"19", "19"},
        {"0", "0"},
        {"", ""},
        {"X", "X"},
        {"2X", "2X"},
    };
    TveicProd veic;
    for (const auto& caso : casos) {
        veic.tpComb = caso.tpComb;
        EXPECT_EQ(veic.CombDescricao(), caso.descricao) << caso.tpComb;
    }
}

// ---- deep copy

// A document with a value in every area of the tree, nested lists included.
std::unique_ptr<TNFe> DocumentoCompleto() {
    // The document is built on the heap so that tests can destroy it with reset before reading a
    // copy. Any copy still pointing into it would then read freed memory.
    auto nfe = std::make_unique<TNFe>();
    nfe->infNFe.ID = "NFe35240112345678000195650010000001231000001234";
    nfe->infNFe.Versao = 4.0;

    TIde& ide = nfe->Ide;
    ide.cUF = 35;
    ide.natOp = "VENDA AO CONSUMIDOR";
    ide.modelo = 65;
    ide.nNF = 123;
    ide.dEmi = EncodeDateTime(2024, 1, 15, 10, 30, 0);
    ide.dPrevEntrega = EncodeDate(2024, 1, 20);
    ide.tpAmb = taHomologacao;
    ide.tpImp = tiNFCe;
    ide.indPres = pcPresencial;
    ide.tpNFDebito = tdMultaJuros;
    ide.tpNFCredito = tcRetorno;
    ide.cMunFGIBS = 3550308;
    ide.gCompraGov.tpEnteGov = tcgMunicipios;
    ide.gCompraGov.pRedutor = 12.5;
    // gPagAntecipado and NFref are lists inside Ide, so a copy has to descend into sub-records to
    // reach them. The NFref item also fills three of its own sub-records.
    ide.gPagAntecipado.New().refNFe = "CHAVE-ANTECIPADA";
    TNFrefCollectionItem& ref = ide.NFref.New();
    ref.refNFe = "CHAVE-REF";
    ref.RefNF.AAMM = "2312";
    ref.RefECF.modelo = ECFModRef2D;
    ref.RefNFP.CNPJCPF = "12345678909";

    nfe->Emit.CNPJCPF = "12345678000195";
    nfe->Emit.xNome = "BAR DO ZÉ LTDA";
    nfe->Emit.CRT = crtSimplesNacional;
    nfe->Emit.EnderEmit.xMun = "SÃO PAULO";
    nfe->Emit.EnderEmit.CEP = 1001000;
    nfe->Avulsa.vDAR = Money("77.1234");
    nfe->Dest.CNPJCPF = "12345678909";
    nfe->Dest.EnderDest.UF = "RJ";
    nfe->Dest.indIEDest = inNaoContribuinte;
    nfe->Retirada.xNome = "DEPOSITO";
    nfe->Entrega.Email = "entrega@example.com";
    nfe->autXML.New().CNPJCPF = "99999999000191";

    // Three items, each with every nested list filled, give the copy several levels to walk. These
    // include item, DI and adi, plus single-entry lists such as NVE, med, arma, rastro and
    // detExport.
    for (int i = 1; i <= 3; ++i) {
        TDetCollectionItem& det = nfe->Det.New();
        det.Prod.nItem = i;
        det.Prod.cProd = "P" + std::to_string(i);
        det.Prod.xProd = "CERVEJA " + std::to_string(i);
        det.Prod.NCM = "02011000";
        det.Prod.qCom = Money("2");
        det.Prod.vUnCom = 7.25;
        det.Prod.vProd = Money("14.5");
        det.Prod.tpCredPresIBSZFM = tcpBensCapital;
        det.Prod.indEscala = ieRelevante;
        det.Prod.NVE.New().NVE = "AA0001";
        det.Prod.veicProd.tpComb = "2";
        det.Prod.comb.CIDE.vCIDE = Money("0.5");
        det.Prod.comb.encerrante.nBico = 3;
        det.Prod.comb.origComb.New().pOrig = Money("100");
        det.Prod.med.New().vPMC = Money("9.99");
        det.Prod.arma.New().tpArma = taUsoRestrito;
        det.Prod.rastro.New().dVal = EncodeDate(2025, 6, 30);
        det.Prod.detExport.New().nRE = "RE" + std::to_string(i);
        det.Prod.CredPresumido.New().pCredPresumido = 1.5;
        // Each item gets two DI entries with three adi each, numbered d*10+a. For example, the
        // second DI of an item holds 21, 22 and 23. The checks later recompute the same numbers
        // from zero-based indexes.
        for (int d = 1; d <= 2; ++d) {
            TDICollectionItem& di = det.Prod.DI.New();
            di.nDi = "DI" + std::to_string(i) + "-" + std::to_string(d);
            di.tpViaTransp = tvAerea;
            for (int a = 1; a <= 3; ++a)
                di.adi.New().nAdicao = d * 10 + a;
        }
        det.Imposto.vTotTrib = Money("3.21");
        det.Imposto.ICMS.CST = cst00;
        // The four decimal places must survive. 10.5555 is later checked both as a Currency and as
        // its raw integer.
        det.Imposto.ICMS.vBC = Money("10.5555");
        det.Imposto.ICMS.pICMS = Money("18");
        det.Imposto.ICMS.motRedAdRem = motOutros;
        det.Imposto.ICMS.cBenefRBC = "SP123456";
        det.Imposto.PIS.CST = pis49;
        det.Imposto.COFINS.CST = cof99;
        det.Imposto.COFINS.vBCProd = Money("1.0001");
        det.Imposto.ISSQN.indISSRet = iirNao;
        det.Imposto.ICMSUFDest.vICMSUFRemet = Money("0.01");
        det.Imposto.ISel.CSTIS = cstis200;
        det.Imposto.ISel.vIS = 0.33;
        det.Imposto.IBSCBS.CST = cst200;
        det.Imposto.IBSCBS.indDoacao = tieSim;
        det.Imposto.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif = 2.5;
        det.Imposto.IBSCBS.gIBSCBS.gCBS.gRed.pAliqEfet = 0.9;
        det.Imposto.IBSCBS.gIBSCBS.gTribRegular.CSTReg = cst410;
        det.Imposto.IBSCBS.gIBSCBSMono.gMonoDif.vCBSMonoDif = 4.4;
        det.Imposto.IBSCBS.gAjusteCompet.competApur = EncodeDate(2026, 2, 1);
        det.Imposto.IBSCBS.gCredPresOper.cCredPres = cp13;
        det.Imposto.IBSCBS.gCredPresOper.gCBSCredPres.vCredPres = 1.25;
        det.Imposto.IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM = tcpBensIntermediarios;
        det.obsCont.xTexto = "obs " + std::to_string(i);
        det.vItem = Money("14.5");
        det.DFeReferenciado.nItem = i;
    }

    nfe->Total.ICMSTot.vNF = Money("43.5");
    nfe->Total.ICMSTot.qBCMonoRet = Money("1.5");
    nfe->Total.ISSQNtot.cRegTrib = RTISSMEI;
    nfe->Total.retTrib.vRetPrev = Money("2");
    nfe->Total.ISTot.vIS = 0.99;
    nfe->Total.IBSCBSTot.gIBS.gIBSMunTot.vIBSMun = 1.1;
    nfe->Total.IBSCBSTot.gEstornoCred.vCBSEstCred = 0.2;
    nfe->Total.vNFTot = 45.67;

    nfe->Transp.modFrete = mfSemFrete;
    nfe->Transp.Transporta.xNome = "TRANSPORTES";
    nfe->Transp.veicTransp.placa = "ABC1D23";
    nfe->Transp.Reboque.New().placa = "XYZ9A87";
    // There are two volumes with three seals each, named "L" + volume number + seal number. For
    // example, the third seal of the second volume is "L23".
    for (int v = 1; v <= 2; ++v) {
        TVolCollectionItem& vol = nfe->Transp.Vol.New();
        vol.qVol = v;
        vol.pesoB = Money("1.2345");
        for (int l = 1; l <= 3; ++l)
            vol.Lacres.New().nLacre = "L" + std::to_string(v) + std::to_string(l);
    }

    nfe->Cobr.Fat.nFat = "FAT-1";
    nfe->Cobr.Dup.New().dVenc = EncodeDate(2024, 2, 15);

    // The cash payment leaves tBand at its raw default while the card payment sets a brand. The
    // checks therefore cover both an untouched default and an explicit value.
    TpagCollectionItem& dinheiro = nfe->pag.New();
    dinheiro.tPag = fpDinheiro;
    dinheiro.vPag = Money("50");
    TpagCollectionItem& cartao = nfe->pag.New();
    cartao.tPag = fpCartaoCredito;
    cartao.tBand = bcElo;
    cartao.cAut = "AUT123";
    nfe->pag.vTroco = Money("6.5");

    nfe->infIntermed.idCadIntTran = "LOJA-1";
    nfe->InfAdic.infCpl = "Obrigado pela preferência";
    nfe->InfAdic.obsCont.New().xCampo = "MESA";
    nfe->InfAdic.obsFisco.New().xTexto = "FISCO";
    nfe->InfAdic.procRef.New().tpAto = taConvenioICMS;
    nfe->exporta.UFSaidaPais = "SP";
    nfe->compra.xCont = "CONTRATO";
    nfe->cana.safra = "2023/2024";
    nfe->cana.qTotGer = 1234.5;
    nfe->cana.fordia.New().qtde = Money("10");
    nfe->cana.deduc.New().vDed = Money("1");
    nfe->infNFeSupl.qrCode = "https://qr.example/?p=1";
    nfe->signature.DigestValue = "DIGEST==";
    nfe->signature.X509Certificate = "CERT==";
    nfe->procNFe.nProt = "135240000000001";
    nfe->procNFe.cStat = 100;
    nfe->procNFe.dhRecbto = EncodeDateTime(2024, 1, 15, 10, 30, 5);
    nfe->procNFe.XML_prot = "<protNFe/>";
    nfe->infRespTec.idCSRT = 1;
    nfe->agropecuario.guiaTransito.tpGuia = tpgGTV;
    nfe->agropecuario.defensivo.New().nReceituario = "R1";
    return nfe;
}

// Checks a document against what DocumentoCompleto wrote. Per-item values are recomputed from
// zero-based loop indexes, so item i has nItem i+1. EnderEmit.cPais is still expected to be 1058
// because the builder never set it, so defaults must also survive a copy.
void ConferirDocumentoCompleto(const TNFe& nfe) {
    EXPECT_EQ(nfe.infNFe.ID, "NFe35240112345678000195650010000001231000001234");
    EXPECT_EQ(nfe.infNFe.Versao, 4.0);
    EXPECT_EQ(nfe.Ide.natOp, "VENDA AO CONSUMIDOR");
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2024, 1, 15, 10, 30, 0));
    EXPECT_EQ(nfe.Ide.dPrevEntrega, EncodeDate(2024, 1, 20));
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(nfe.Ide.tpNFDebito, tdMultaJuros);
    EXPECT_EQ(nfe.Ide.tpNFCredito, tcRetorno);
    EXPECT_EQ(nfe.Ide.cMunFGIBS, 3550308);
    EXPECT_EQ(nfe.Ide.gCompraGov.tpEnteGov, tcgMunicipios);
    EXPECT_EQ(nfe.Ide.gCompraGov.pRedutor, 12.5);
    ASSERT_EQ(nfe.Ide.gPagAntecipado.Count(), 1);
    EXPECT_EQ(nfe.Ide.gPagAntecipado[0].refNFe, "CHAVE-ANTECIPADA");
    ASSERT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.Ide.NFref[0].RefNF.AAMM, "2312");
    EXPECT_EQ(nfe.Ide.NFref[0].RefECF.modelo, ECFModRef2D);
    EXPECT_EQ(nfe.Ide.NFref[0].RefNFP.CNPJCPF, "12345678909");

    EXPECT_EQ(nfe.Emit.xNome, "BAR DO ZÉ LTDA");
    EXPECT_EQ(nfe.Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(nfe.Emit.EnderEmit.xMun, "SÃO PAULO");
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Avulsa.vDAR, Money("77.1234"));
    EXPECT_EQ(nfe.Dest.EnderDest.UF, "RJ");
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
    EXPECT_EQ(nfe.Retirada.xNome, "DEPOSITO");
    EXPECT_EQ(nfe.Entrega.Email, "entrega@example.com");
    ASSERT_EQ(nfe.autXML.Count(), 1);
    EXPECT_EQ(nfe.autXML[0].CNPJCPF, "99999999000191");

    ASSERT_EQ(nfe.Det.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // SCOPED_TRACE tags each failure with the item index, because the same checks run for all
        // three items.
        SCOPED_TRACE(i);
        const TDetCollectionItem& det = nfe.Det[i];
        EXPECT_EQ(det.Prod.nItem, i + 1);
        EXPECT_EQ(det.Prod.xProd, "CERVEJA " + std::to_string(i + 1));
        EXPECT_EQ(det.Prod.NCM, "02011000");
        EXPECT_EQ(det.Prod.vUnCom, 7.25);
        EXPECT_EQ(det.Prod.vProd, Money("14.5"));
        EXPECT_EQ(det.Prod.tpCredPresIBSZFM, tcpBensCapital);
        EXPECT_EQ(det.Prod.indEscala, ieRelevante);
        EXPECT_EQ(det.Prod.NVE[0].NVE, "AA0001");
        // The copied tpComb "2" is checked through CombDescricao, which must give the same text as
        // for a freshly set code.
        EXPECT_EQ(det.Prod.veicProd.CombDescricao(), "02 - GASOLINA");
        EXPECT_EQ(det.Prod.comb.CIDE.vCIDE, Money("0.5"));
        EXPECT_EQ(det.Prod.comb.encerrante.nBico, 3);
        EXPECT_EQ(det.Prod.comb.origComb[0].pOrig, Money("100"));
        EXPECT_EQ(det.Prod.med[0].vPMC, Money("9.99"));
        EXPECT_EQ(det.Prod.arma[0].tpArma, taUsoRestrito);
        EXPECT_EQ(det.Prod.rastro[0].dVal, EncodeDate(2025, 6, 30));
        EXPECT_EQ(det.Prod.detExport[0].nRE, "RE" + std::to_string(i + 1));
        EXPECT_EQ(det.Prod.CredPresumido[0].pCredPresumido, 1.5);
        ASSERT_EQ(det.Prod.DI.Count(), 2);
        for (int d = 0; d < 2; ++d) {
            const TDICollectionItem& di = det.Prod.DI[d];
            EXPECT_EQ(di.nDi, "DI" + std::to_string(i + 1) + "-" + std::to_string(d + 1));
            EXPECT_EQ(di.tpViaTransp, tvAerea);
            ASSERT_EQ(di.adi.Count(), 3);
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(di.adi[a].nAdicao, (d + 1) * 10 + a + 1);
        }
        const TImposto& imp = det.Imposto;
        EXPECT_EQ(imp.vTotTrib, Money("3.21"));
        EXPECT_EQ(imp.ICMS.CST, cst00);
        EXPECT_EQ(imp.ICMS.vBC, Money("10.5555"));
        // Raw exposes the stored integer. 10.5555 kept to four decimal places is 105555, so this
        // fails if any step rounds to fewer digits.
        EXPECT_EQ(imp.ICMS.vBC.Raw(), 105555);
        EXPECT_EQ(imp.ICMS.pICMS, Money("18"));
        EXPECT_EQ(imp.ICMS.motRedAdRem, motOutros);
        EXPECT_EQ(imp.ICMS.cBenefRBC, "SP123456");
        EXPECT_EQ(imp.PIS.CST, pis49);
        EXPECT_EQ(imp.COFINS.CST, cof99);
        EXPECT_EQ(imp.COFINS.vBCProd, Money("1.0001"));
        EXPECT_EQ(imp.ISSQN.indISSRet, iirNao);
        EXPECT_EQ(imp.ICMSUFDest.vICMSUFRemet, Money("0.01"));
        EXPECT_EQ(imp.ISel.CSTIS, cstis200);
        EXPECT_EQ(imp.ISel.vIS, 0.33);
        EXPECT_EQ(imp.IBSCBS.CST, cst200);
        EXPECT_EQ(imp.IBSCBS.indDoacao, tieSim);
        EXPECT_EQ(imp.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif, 2.5);
        EXPECT_EQ(imp.IBSCBS.gIBSCBS.gCBS.gRed.pAliqEfet, 0.9);
        EXPECT_EQ(imp.IBSCBS.gIBSCBS.gTribRegular.CSTReg, cst410);
        EXPECT_EQ(imp.IBSCBS.gIBSCBSMono.gMonoDif.vCBSMonoDif, 4.4);
        EXPECT_EQ(imp.IBSCBS.gAjusteCompet.competApur, EncodeDate(2026, 2, 1));
        EXPECT_EQ(imp.IBSCBS.gCredPresOper.cCredPres, cp13);
        EXPECT_EQ(imp.IBSCBS.gCredPresOper.gCBSCredPres.vCredPres, 1.25);
        EXPECT_EQ(imp.IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM, tcpBensIntermediarios);
        EXPECT_EQ(det.obsCont.xTexto, "obs " + std::to_string(i + 1));
        EXPECT_EQ(det.vItem, Money("14.5"));
        EXPECT_EQ(det.DFeReferenciado.nItem, i + 1);
    }

    EXPECT_EQ(nfe.Total.ICMSTot.vNF, Money("43.5"));
    EXPECT_EQ(nfe.Total.ICMSTot.qBCMonoRet, Money("1.5"));
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMEI);
    EXPECT_EQ(nfe.Total.retTrib.vRetPrev, Money("2"));
    EXPECT_EQ(nfe.Total.ISTot.vIS, 0.99);
    EXPECT_EQ(nfe.Total.IBSCBSTot.gIBS.gIBSMunTot.vIBSMun, 1.1);
    EXPECT_EQ(nfe.Total.IBSCBSTot.gEstornoCred.vCBSEstCred, 0.2);
    EXPECT_EQ(nfe.Total.vNFTot, 45.67);

    EXPECT_EQ(nfe.Transp.modFrete, mfSemFrete);
    EXPECT_EQ(nfe.Transp.Transporta.xNome, "TRANSPORTES");
    EXPECT_EQ(nfe.Transp.veicTransp.placa, "ABC1D23");
    ASSERT_EQ(nfe.Transp.Reboque.Count(), 1);
    EXPECT_EQ(nfe.Transp.Reboque[0].placa, "XYZ9A87");
    ASSERT_EQ(nfe.Transp.Vol.Count(), 2);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(nfe.Transp.Vol[v].qVol, v + 1);
        EXPECT_EQ(nfe.Transp.Vol[v].pesoB, Money("1.2345"));
        ASSERT_EQ(nfe.Transp.Vol[v].Lacres.Count(), 3);
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(nfe.Transp.Vol[v].Lacres[l].nLacre, "L" + std::to_string(v + 1) + std::to_string(l + 1));
    }

    EXPECT_EQ(nfe.Cobr.Fat.nFat, "FAT-1");
    EXPECT_EQ(nfe.Cobr.Dup[0].dVenc, EncodeDate(2024, 2, 15));
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].vPag, Money("50"));
    // The cash payment never set tBand, so the copy must still hold the raw default 255.
    EXPECT_EQ(static_cast<int>(nfe.pag[0].tBand), 255);
    EXPECT_EQ(nfe.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[1].tBand, bcElo);
    EXPECT_EQ(nfe.pag[1].cAut, "AUT123");
    EXPECT_EQ(nfe.pag.vTroco, Money("6.5"));

    EXPECT_EQ(nfe.infIntermed.idCadIntTran, "LOJA-1");
    EXPECT_EQ(nfe.InfAdic.infCpl, "Obrigado pela preferência");
    EXPECT_EQ(nfe.InfAdic.obsCont[0].xCampo, "MESA");
    EXPECT_EQ(nfe.InfAdic.obsFisco[0].xTexto, "FISCO");
    EXPECT_EQ(nfe.InfAdic.procRef[0].tpAto, taConvenioICMS);
    EXPECT_EQ(nfe.exporta.UFSaidaPais, "SP");
    EXPECT_EQ(nfe.compra.xCont, "CONTRATO");
    EXPECT_EQ(nfe.cana.safra, "2023/2024");
    EXPECT_EQ(nfe.cana.qTotGer, 1234.5);
    EXPECT_EQ(nfe.cana.fordia[0].qtde, Money("10"));
    EXPECT_EQ(nfe.cana.deduc[0].vDed, Money("1"));
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "https://qr.example/?p=1");
    EXPECT_EQ(nfe.signature.DigestValue, "DIGEST==");
    EXPECT_EQ(nfe.signature.X509Certificate, "CERT==");
    EXPECT_EQ(nfe.procNFe.nProt, "135240000000001");
    EXPECT_EQ(nfe.procNFe.cStat, 100);
    EXPECT_EQ(nfe.procNFe.dhRecbto, EncodeDateTime(2024, 1, 15, 10, 30, 5));
    EXPECT_EQ(nfe.procNFe.XML_prot, "<protNFe/>");
    EXPECT_EQ(nfe.infRespTec.idCSRT, 1);
    EXPECT_EQ(nfe.agropecuario.guiaTransito.tpGuia, tpgGTV);
    EXPECT_EQ(nfe.agropecuario.defensivo[0].nReceituario, "R1");
}

TEST(TNFeAssign, CopyOutlivesItsSourceAndSharesNothing) {
    // The target starts with five items and a volume holding a seal. Assign must drop all of them
    // rather than merge, which is why the item count checked later must be exactly 3.
    TNFe copia;
    // Content the copy must drop.
    for (int i = 0; i < 5; ++i)
        copia.Det.New().Prod.cProd = "VELHO";
    copia.Transp.Vol.New().Lacres.New();

    auto origem = DocumentoCompleto();
    copia.Assign(*origem);
    // Different addresses at three depths show that the copy allocated its own items rather than
    // sharing the source's.
    EXPECT_NE(&copia.Det[0], &origem->Det[0]);
    EXPECT_NE(&copia.Det[0].Prod.DI[0].adi[0], &origem->Det[0].Prod.DI[0].adi[0]);
    EXPECT_NE(&copia.Transp.Vol[1].Lacres[2], &origem->Transp.Vol[1].Lacres[2]);

    // Changing the source after the copy leaves the copy alone.
    origem->Det[0].Prod.xProd = "ALTERADO";
    // Clearing nested and top-level lists on the source frees their items. If the copy shared any
    // of them, the later reads would hit freed memory.
    origem->Det[0].Prod.DI[0].adi.Clear();
    origem->pag.Clear();
    origem->Ide.gPagAntecipado[0].refNFe = "OUTRA";
    // Destroying the source frees its whole tree before the copy is read.
    origem.reset();

    ConferirDocumentoCompleto(copia);
}

TEST(TNFeAssign, RecordsAndListsCopyOnTheirOwn) {
    // Assign also works on a single item, on a list with its own field, and on the protocol record
    // alone. Each copy is read only after the source document has been destroyed.
    auto origem = DocumentoCompleto();
    TDetCollectionItem item;
    item.Assign(origem->Det[2]);
    TpagCollection pagamentos;
    pagamentos.Assign(origem->pag);
    TVolCollection volumes;
    volumes.Assign(origem->Transp.Vol);
    TProcNFe protocolo;
    protocolo.Assign(origem->procNFe);
    origem.reset();

    EXPECT_EQ(item.Prod.xProd, "CERVEJA 3");
    // Index 2 is the third item. DI[1].adi[2] follows d*10+a with d=2 and a=3, giving 23.
    EXPECT_EQ(item.Prod.DI[1].adi[2].nAdicao, 23);
    EXPECT_EQ(item.Imposto.IBSCBS.indDoacao, tieSim);
    ASSERT_EQ(pagamentos.Count(), 2);
    // Assigning the list also copies its own field vTroco, not just its items.
    EXPECT_EQ(pagamentos.vTroco, Money("6.5"));
    EXPECT_EQ(volumes[1].Lacres[2].nLacre, "L23");
    EXPECT_EQ(protocolo.nProt, "135240000000001");
}

// Every protocol field is copied, including the three paths and both XML texts. The output held by
// Gerador() stays with each object, so after Assign the copy still shows its own "saida da copia".
TEST(TNFeAssign, EveryProtocolFieldIsCopiedButNotTheGenerator) {
    TProcNFe origem;
    origem.PathNFe = "a.xml";
    origem.PathRetConsReciNFe = "b.xml";
    origem.PathRetConsSitNFe = "c.xml";
    origem.tpAmb = taHomologacao;
    origem.verAplic = "SP_NFE_PL_009_V4";
    origem.chNFe = "3524";
    origem.dhRecbto = EncodeDateTime(2024, 3, 1, 8, 0, 0);
    origem.nProt = "135";
    origem.digVal = "DV=";
    origem.cStat = 100;
    origem.xMotivo = "Autorizado o uso da NF-e";
    origem.Versao = "4.00";
    origem.cMsg = 7;
    origem.xMsg = "Mensagem";
    origem.XML_NFe = "<NFe/>";
    origem.XML_prot = "<protNFe/>";
    origem.Gerador().ArquivoFormatoXML = "saida da origem";

    TProcNFe copia;
    copia.Gerador().ArquivoFormatoXML = "saida da copia";
    copia.Assign(origem);
    EXPECT_EQ(copia.PathNFe, "a.xml");
    EXPECT_EQ(copia.PathRetConsReciNFe, "b.xml");
    EXPECT_EQ(copia.PathRetConsSitNFe, "c.xml");
    EXPECT_EQ(copia.tpAmb, taHomologacao);
    EXPECT_EQ(copia.verAplic, "SP_NFE_PL_009_V4");
    EXPECT_EQ(copia.chNFe, "3524");
    EXPECT_EQ(copia.dhRecbto, EncodeDateTime(2024, 3, 1, 8, 0, 0));
    EXPECT_EQ(copia.nProt, "135");
    EXPECT_EQ(copia.digVal, "DV=");
    EXPECT_EQ(copia.cStat, 100);
    EXPECT_EQ(copia.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(copia.Versao, "4.00");
    EXPECT_EQ(copia.cMsg, 7);
    EXPECT_EQ(copia.xMsg, "Mensagem");
    EXPECT_EQ(copia.XML_NFe, "<NFe/>");
    EXPECT_EQ(copia.XML_prot, "<protNFe/>");
    EXPECT_EQ(copia.Gerador().ArquivoFormatoXML, "saida da copia");
}

// Assigning from an empty document resets the target instead of skipping empty parts. Lists are
// emptied, vTroco returns to zero, CRT and the country name go back to their constructor values,
// and the protocol and signature texts become empty.
TEST(TNFeAssign, AssigningAnEmptyDocumentClearsTheLists) {
    auto cheio = DocumentoCompleto();
    TNFe vazio;
    cheio->Assign(vazio);
    EXPECT_EQ(cheio->Det.Count(), 0);
    EXPECT_EQ(cheio->pag.Count(), 0);
    EXPECT_EQ(cheio->pag.vTroco, Currency());
    EXPECT_EQ(cheio->Transp.Vol.Count(), 0);
    EXPECT_EQ(cheio->Ide.NFref.Count(), 0);
    EXPECT_EQ(cheio->autXML.Count(), 0);
    EXPECT_EQ(cheio->Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(cheio->Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(cheio->Ide.dPrevEntrega, TDateTime());
    EXPECT_EQ(cheio->signature.DigestValue, "");
    EXPECT_EQ(cheio->procNFe.nProt, "");
}

} // namespace
