// Items: the product with its sub-groups, the returned tax, the observations,
// the item's total and its referenced document.
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"

// Appends the new item to NFe->Det before reading anything, then fills it from det's children.
// Each sub-reader gets a child that may be null and returns on it, so an item without prod or
// imposto keeps its defaults for those parts.
void TNFeXmlReader::LerDet(const TFiscXmlNode* det) {
    // New() adds the item before Count() is read below, so the count includes it: the first det
    // gets nItem 1 and the third gets nItem 3.
    TDetCollectionItem& item = NFe->Det.New();
    // Items are numbered in document order; the nItem attribute is not read.
    item.Prod.nItem = NFe->Det.Count();
    item.infAdProd = Texto(det, "infAdProd");
    LerProd(Filho(det, "prod"), item.Prod);
    LerImposto(Filho(det, "imposto"), item.Imposto);
    // pDevol is set only when impostoDevol is present, and vIPIDevol only when that group also has
    // an IPI child; otherwise both keep the values the new item started with.
    if (const TFiscXmlNode* devol = Filho(det, "impostoDevol")) {
        item.pDevol = Valor(devol, "pDevol");
        if (const TFiscXmlNode* ipi = Filho(devol, "IPI")) item.vIPIDevol = Valor(ipi, "vIPIDevol");
    }
    if (const TFiscXmlNode* obs = Filho(det, "obsItem")) {
        // Both observations are passed on even when missing, since LerObsItem returns on a null
        // node; with no obsItem group neither is touched.
        LerObsItem(Filho(obs, "obsCont"), item.obsCont);
        LerObsItem(Filho(obs, "obsFisco"), item.obsFisco);
    }
    item.vItem = Valor(det, "vItem");
    // The referenced document is read only when its group exists; its nItem comes from the
    // element, unlike the item's own number.
    if (const TFiscXmlNode* ref = Filho(det, "DFeReferenciado")) {
        item.DFeReferenciado.chaveAcesso = Texto(ref, "chaveAcesso");
        item.DFeReferenciado.nItem = Inteiro(ref, "nItem");
    }
}

void TNFeXmlReader::LerObsItem(const TFiscXmlNode* obs, TobsItem& destino) {
    // xCampo is an attribute of the observation element, not a child. When the attribute is absent
    // destino.xCampo keeps its value, while xTexto is always assigned.
    if (!obs) return;
    if (const TFiscXmlAttribute* xCampo = obs->Attributes().Items(std::string("xCampo")))
        destino.xCampo = xCampo->Content();
    destino.xTexto = Texto(obs, "xTexto");
}

// Reads the flat product fields first, then the repeated and optional sub-groups. veicProd and
// comb get their own child node, which may be null, while DI, detExport, rastro, med and arma get
// prod itself because each of those readers iterates every matching child.
void TNFeXmlReader::LerProd(const TFiscXmlNode* prod, TProd& Prod) {
    if (!prod) return;
    Prod.cProd = Texto(prod, "cProd");
    Prod.cEAN = Texto(prod, "cEAN");
    Prod.cBarra = Texto(prod, "cBarra");
    Prod.xProd = Texto(prod, "xProd");
    Prod.NCM = Texto(prod, "NCM");
    Prod.CEST = Texto(prod, "CEST");
    Prod.EXTIPI = Texto(prod, "EXTIPI");
    Prod.CFOP = Texto(prod, "CFOP");
    Prod.uCom = Texto(prod, "uCom");
    Prod.qCom = Valor(prod, "qCom");
    // Unit prices go through Decimal, while quantities and the other amounts go through Valor.
    Prod.vUnCom = Decimal(prod, "vUnCom");
    Prod.vProd = Valor(prod, "vProd");
    Prod.cEANTrib = Texto(prod, "cEANTrib");
    Prod.cBarraTrib = Texto(prod, "cBarraTrib");
    Prod.uTrib = Texto(prod, "uTrib");
    Prod.qTrib = Valor(prod, "qTrib");
    Prod.vUnTrib = Decimal(prod, "vUnTrib");
    Prod.vFrete = Valor(prod, "vFrete");
    Prod.vSeg = Valor(prod, "vSeg");
    Prod.vDesc = Valor(prod, "vDesc");
    Prod.vOutro = Valor(prod, "vOutro");
    Prod.IndTot = Codigo(prod, "indTot", StrToIndicadorTotal);
    Prod.xPed = Texto(prod, "xPed");
    Prod.nItemPed = Texto(prod, "nItemPed");
    Prod.nRECOPI = Texto(prod, "nRECOPI");
    Prod.nFCI = Texto(prod, "nFCI");
    Prod.indBemMovelUsado = Codigo(prod, "indBemMovelUsado", StrToIndicadorEx);
    Prod.tpCredPresIBSZFM = Codigo(prod, "tpCredPresIBSZFM", StrToTpCredPresIBSZFM);
    // The scale indicator, manufacturer CNPJ, benefit code and presumed-credit groups are read
    // only from layout 4.00 on; for older texts these fields keep their values.
    if (VersaoMinima(4.00)) {
        Prod.indEscala = Codigo(prod, "indEscala", StrToIndEscala);
        Prod.CNPJFab = Texto(prod, "CNPJFab");
        Prod.cBenef = Texto(prod, "cBenef");
        LerCredPresumido(prod, Prod);
    }
    // Each NVE element adds one entry holding its content as a string, in document order.
    for (const TFiscXmlNode* nve : prod->Childrens().FindAll("NVE"))
        Prod.NVE.New().NVE = ObterConteudo(nve, tcStr).AsString();
    LerDI(prod, Prod);
    LerDetExport(prod, Prod);
    LerRastro(prod, Prod);
    LerVeicProd(Filho(prod, "veicProd"), Prod.veicProd);
    LerMed(prod, Prod);
    LerArma(prod, Prod);
    LerComb(Filho(prod, "comb"), Prod.comb);
}

void TNFeXmlReader::LerCredPresumido(const TFiscXmlNode* prod, TProd& Prod) {
    // One CredPresumido entry per gCred child, in document order.
    for (const TFiscXmlNode* gCred : prod->Childrens().FindAll("gCred")) {
        TCredPresumidoCollectionItem& item = Prod.CredPresumido.New();
        item.cCredPresumido = Texto(gCred, "cCredPresumido");
        item.pCredPresumido = Decimal(gCred, "pCredPresumido");
        item.vCredPresumido = Decimal(gCred, "vCredPresumido");
    }
}

void TNFeXmlReader::LerDI(const TFiscXmlNode* prod, TProd& Prod) {
    // Clearing first makes a repeated call replace the list instead of appending to it; the same
    // holds for each DI's adi list below.
    Prod.DI.Clear();
    for (const TFiscXmlNode* di : prod->Childrens().FindAll("DI")) {
        TDICollectionItem& item = Prod.DI.New();
        item.nDi = Texto(di, "nDI");
        item.dDi = Data(di, "dDI");
        item.xLocDesemb = Texto(di, "xLocDesemb");
        item.UFDesemb = Texto(di, "UFDesemb");
        item.dDesemb = Data(di, "dDesemb");
        // Codes 01 and 1 read alike: the number is converted, not the text.
        bool ok = false;
        // For example, a tpViaTransp of 01 becomes the integer 1 and then the text "1" before the
        // lookup; tpIntermedio goes the same way and reuses the same ok flag.
        item.tpViaTransp = StrToTipoViaTransp(ok, std::to_string(Inteiro(di, "tpViaTransp")));
        item.vAFRMM = Valor(di, "vAFRMM");
        item.tpIntermedio = StrToTipoIntermedio(ok, std::to_string(Inteiro(di, "tpIntermedio")));
        item.CNPJ = ObterCNPJCPF(di);
        item.UFTerceiro = Texto(di, "UFTerceiro");
        item.cExportador = Texto(di, "cExportador");
        item.adi.Clear();
        // The additions belong to the DI being read, so only that DI's adi children are scanned.
        for (const TFiscXmlNode* adi : di->Childrens().FindAll("adi")) {
            TAdiCollectionItem& a = item.adi.New();
            a.nAdicao = Inteiro(adi, "nAdicao");
            a.nSeqAdi = Inteiro(adi, "nSeqAdic");
            a.cFabricante = Texto(adi, "cFabricante");
            a.vDescDI = Valor(adi, "vDescDI");
            a.nDraw = Texto(adi, "nDraw");
        }
    }
}

void TNFeXmlReader::LerDetExport(const TFiscXmlNode* prod, TProd& Prod) {
    Prod.detExport.Clear();
    // nDraw sits directly under detExport, while nRE, chNFe and qExport are read only when the
    // exportInd sub-group exists.
    for (const TFiscXmlNode* det : prod->Childrens().FindAll("detExport")) {
        TdetExportCollectionItem& item = Prod.detExport.New();
        item.nDraw = Texto(det, "nDraw");
        if (const TFiscXmlNode* ind = Filho(det, "exportInd")) {
            item.nRE = Texto(ind, "nRE");
            item.chNFe = Texto(ind, "chNFe");
            item.qExport = Valor(ind, "qExport");
        }
    }
}

void TNFeXmlReader::LerRastro(const TFiscXmlNode* prod, TProd& Prod) {
    // Each rastro child becomes one batch entry; the list is cleared first so a second call does
    // not duplicate batches.
    Prod.rastro.Clear();
    for (const TFiscXmlNode* rastro : prod->Childrens().FindAll("rastro")) {
        TRastroCollectionItem& item = Prod.rastro.New();
        item.nLote = Texto(rastro, "nLote");
        item.qLote = Valor(rastro, "qLote");
        item.dFab = Data(rastro, "dFab");
        item.dVal = Data(rastro, "dVal");
        item.cAgreg = Texto(rastro, "cAgreg");
    }
}

// Displacement and traction come from cilin and CMT only.
void TNFeXmlReader::LerVeicProd(const TFiscXmlNode* veicProd, TveicProd& veic) {
    // A single optional group: with no veicProd nothing is assigned. Otherwise every field is set,
    // most as text, and the years, vehicle type, species, capacity and restriction as integers.
    if (!veicProd) return;
    veic.tpOP = Codigo(veicProd, "tpOp", StrToTipoOperacao);
    veic.chassi = Texto(veicProd, "chassi");
    veic.cCor = Texto(veicProd, "cCor");
    veic.xCor = Texto(veicProd, "xCor");
    veic.pot = Texto(veicProd, "pot");
    veic.Cilin = Texto(veicProd, "cilin");
    veic.pesoL = Texto(veicProd, "pesoL");
    veic.pesoB = Texto(veicProd, "pesoB");
    veic.nSerie = Texto(veicProd, "nSerie");
    veic.tpComb = Texto(veicProd, "tpComb");
    veic.nMotor = Texto(veicProd, "nMotor");
    veic.CMT = Texto(veicProd, "CMT");
    veic.dist = Texto(veicProd, "dist");
    veic.anoMod = Inteiro(veicProd, "anoMod");
    veic.anoFab = Inteiro(veicProd, "anoFab");
    veic.tpPint = Texto(veicProd, "tpPint");
    veic.tpVeic = Inteiro(veicProd, "tpVeic");
    veic.espVeic = Inteiro(veicProd, "espVeic");
    veic.VIN = Texto(veicProd, "VIN");
    veic.condVeic = Codigo(veicProd, "condVeic", StrToCondicaoVeiculo);
    veic.cMod = Texto(veicProd, "cMod");
    veic.cCorDENATRAN = Texto(veicProd, "cCorDENATRAN");
    veic.lota = Inteiro(veicProd, "lota");
    veic.tpRest = Inteiro(veicProd, "tpRest");
}

void TNFeXmlReader::LerMed(const TFiscXmlNode* prod, TProd& Prod) {
    // Each med child becomes one medicine entry after the list is cleared, so the list mirrors the
    // text.
    Prod.med.Clear();
    for (const TFiscXmlNode* med : prod->Childrens().FindAll("med")) {
        TMedCollectionItem& item = Prod.med.New();
        item.cProdANVISA = Texto(med, "cProdANVISA");
        item.xMotivoIsencao = Texto(med, "xMotivoIsencao");
        item.nLote = Texto(med, "nLote");
        item.qLote = Valor(med, "qLote");
        item.dFab = Data(med, "dFab");
        item.dVal = Data(med, "dVal");
        item.vPMC = Valor(med, "vPMC");
    }
}

void TNFeXmlReader::LerArma(const TFiscXmlNode* prod, TProd& Prod) {
    // Same pattern for weapons: the list is cleared, then one entry per arma child, with its type
    // converted by StrToTipoArma.
    Prod.arma.Clear();
    for (const TFiscXmlNode* arma : prod->Childrens().FindAll("arma")) {
        TArmaCollectionItem& item = Prod.arma.New();
        item.tpArma = Codigo(arma, "tpArma", StrToTipoArma);
        item.nSerie = Texto(arma, "nSerie");
        item.nCano = Texto(arma, "nCano");
        item.descr = Texto(arma, "descr");
    }
}

void TNFeXmlReader::LerComb(const TFiscXmlNode* comb, TComb& Comb) {
    // Without a comb group the fuel data keeps its values. With one, the plain fields are always
    // assigned and each sub-group below is read only when present.
    if (!comb) return;
    Comb.cProdANP = Inteiro(comb, "cProdANP");
    Comb.pMixGN = Valor(comb, "pMixGN");
    Comb.descANP = Texto(comb, "descANP");
    Comb.pGLP = Valor(comb, "pGLP");
    Comb.pGNn = Valor(comb, "pGNn");
    Comb.pGNi = Valor(comb, "pGNi");
    Comb.vPart = Valor(comb, "vPart");
    Comb.CODIF = Texto(comb, "CODIF");
    Comb.qTemp = Valor(comb, "qTemp");
    // UFCons is read here from comb itself into Comb.UFcons, and again below from ICMSCons into
    // Comb.ICMSCons.UFcons; the two fields are separate.
    Comb.UFcons = Texto(comb, "UFCons");
    Comb.pBio = Valor(comb, "pBio");
    if (const TFiscXmlNode* cide = Filho(comb, "CIDE")) {
        Comb.CIDE.qBCProd = Valor(cide, "qBCProd");
        Comb.CIDE.vAliqProd = Valor(cide, "vAliqProd");
        Comb.CIDE.vCIDE = Valor(cide, "vCIDE");
    }
    if (const TFiscXmlNode* enc = Filho(comb, "encerrante")) {
        Comb.encerrante.nBico = Inteiro(enc, "nBico");
        Comb.encerrante.nBomba = Inteiro(enc, "nBomba");
        Comb.encerrante.nTanque = Inteiro(enc, "nTanque");
        Comb.encerrante.vEncIni = Valor(enc, "vEncIni");
        Comb.encerrante.vEncFin = Valor(enc, "vEncFin");
    }
    // Each origComb child adds one origin entry to Comb.origComb, in document order.
    for (const TFiscXmlNode* orig : comb->Childrens().FindAll("origComb")) {
        TorigCombCollectionItem& item = Comb.origComb.New();
        item.indImport = Codigo(orig, "indImport", StrToIndImport);
        item.cUFOrig = Inteiro(orig, "cUFOrig");
        item.pOrig = Valor(orig, "pOrig");
    }
    if (const TFiscXmlNode* icms = Filho(comb, "ICMSComb")) {
        Comb.ICMS.vBCICMS = Valor(icms, "vBCICMS");
        Comb.ICMS.vICMS = Valor(icms, "vICMS");
        Comb.ICMS.vBCICMSST = Valor(icms, "vBCICMSST");
        Comb.ICMS.vICMSST = Valor(icms, "vICMSST");
    }
    if (const TFiscXmlNode* inter = Filho(comb, "ICMSInter")) {
        Comb.ICMSInter.vBCICMSSTDest = Valor(inter, "vBCICMSSTDest");
        Comb.ICMSInter.vICMSSTDest = Valor(inter, "vICMSSTDest");
    }
    if (const TFiscXmlNode* cons = Filho(comb, "ICMSCons")) {
        Comb.ICMSCons.vBCICMSSTCons = Valor(cons, "vBCICMSSTCons");
        Comb.ICMSCons.vICMSSTCons = Valor(cons, "vICMSSTCons");
        Comb.ICMSCons.UFcons = Texto(cons, "UFCons");
    }
}
