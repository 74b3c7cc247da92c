// Groups of the consumption-tax reform: the selective tax IS and the IBS/CBS
// of an item, and their totals. Every amount here is a double.
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include "fiscal/xml/FiscXmlNode.h"

// A null node returns early and leaves every field of is as it was. When the node is present, each
// field is assigned, and the two numeric rate fields and the quantity go through Decimal as
// doubles, not Currency. The CST goes through Codigo, whose overload (lenient or strict) is picked
// by the signature of StrToCSTIS.
void TNFeXmlReader::LerIS(const TFiscXmlNode* IS, TgIS& is) {
    if (!IS) return;
    is.CSTIS = Codigo(IS, "CSTIS", StrToCSTIS);
    is.cClassTribIS = Texto(IS, "cClassTribIS");
    is.vBCIS = Decimal(IS, "vBCIS");
    is.pIS = Decimal(IS, "pIS");
    is.pISEspec = Decimal(IS, "pISEspec");
    is.uTrib = Texto(IS, "uTrib");
    is.qTrib = Decimal(IS, "qTrib");
    is.vIS = Decimal(IS, "vIS");
}

// Reads CST, class and donation indicator, then hands each sub-group to a helper that returns
// early on a null node. A sub-group that is absent therefore keeps whatever the model held before.
void TNFeXmlReader::LerIBSCBS(const TFiscXmlNode* IBSCBS, TIBSCBS& ibscbs) {
    if (!IBSCBS) return;
    ibscbs.CST = Codigo(IBSCBS, "CST", StrToCSTIBSCBS);
    ibscbs.cClassTrib = Texto(IBSCBS, "cClassTrib");
    ibscbs.indDoacao = Codigo(IBSCBS, "indDoacao", StrToIndicadorEx);
    LerGIBSCBS(Filho(IBSCBS, "gIBSCBS"), ibscbs.gIBSCBS);
    LerGIBSCBSMono(Filho(IBSCBS, "gIBSCBSMono"), ibscbs.gIBSCBSMono);
    // These three sub-groups have no helper and are read inline; the if scopes g to the block, so
    // each one's fields are assigned only when its element exists.
    if (const TFiscXmlNode* g = Filho(IBSCBS, "gTransfCred")) {
        ibscbs.gTransfCred.vIBS = Decimal(g, "vIBS");
        ibscbs.gTransfCred.vCBS = Decimal(g, "vCBS");
    }
    if (const TFiscXmlNode* g = Filho(IBSCBS, "gAjusteCompet")) {
        // Competencia is strict, so a present gAjusteCompet whose competApur is empty, absent or
        // not in year-dash-month form raises EConvertError naming competApur.
        ibscbs.gAjusteCompet.competApur = Competencia(g, "competApur");
        ibscbs.gAjusteCompet.vIBS = Decimal(g, "vIBS");
        ibscbs.gAjusteCompet.vCBS = Decimal(g, "vCBS");
    }
    if (const TFiscXmlNode* g = Filho(IBSCBS, "gEstornoCred")) {
        ibscbs.gEstornoCred.vIBSEstCred = Decimal(g, "vIBSEstCred");
        ibscbs.gEstornoCred.vCBSEstCred = Decimal(g, "vCBSEstCred");
    }
    LerGCredPresOper(Filho(IBSCBS, "gCredPresOper"), ibscbs.gCredPresOper);
    LerGCredPresIBSZFM(Filho(IBSCBS, "gCredPresIBSZFM"), ibscbs.gCredPresIBSZFM);
}

// Reads the base, the UF and municipal IBS portions, the item's vIBS, the CBS portion, and then
// the regular-taxation and government-purchase groups; each nested read is a no-op when its child
// is absent.
void TNFeXmlReader::LerGIBSCBS(const TFiscXmlNode* gIBSCBS, TgIBSCBS& grupo) {
    if (!gIBSCBS) return;
    grupo.vBC = Decimal(gIBSCBS, "vBC");
    // The member pointers pick the group's own rate and value fields (pIBSUF/vIBSUF here,
    // pCBS/vCBS below) so that one template serves all three group types.
    LerAliquotaIBSCBS(Filho(gIBSCBS, "gIBSUF"), "pIBSUF", "vIBSUF", &TgIBSUF::pIBSUF, &TgIBSUF::vIBSUF, grupo.gIBSUF);
    LerAliquotaIBSCBS(Filho(gIBSCBS, "gIBSMun"), "pIBSMun", "vIBSMun", &TgIBSMun::pIBSMun, &TgIBSMun::vIBSMun,
                      grupo.gIBSMun);
    grupo.vIBS = Decimal(gIBSCBS, "vIBS");
    LerAliquotaIBSCBS(Filho(gIBSCBS, "gCBS"), "pCBS", "vCBS", &TgCBS::pCBS, &TgCBS::vCBS, grupo.gCBS);
    LerGTribRegular(Filho(gIBSCBS, "gTribRegular"), grupo.gTribRegular);
    LerGTribCompraGov(Filho(gIBSCBS, "gTribCompraGov"), grupo.gTribCompraGov);
}

// gIBSUF, gIBSMun and gCBS: the rate, the deferral, return and reduction
// sub-groups, and the value.
template <class TGrupo>
void TNFeXmlReader::LerAliquotaIBSCBS(const TFiscXmlNode* g, const char* aliquota, const char* valor,
                                      double TGrupo::*pAliq, double TGrupo::*vTrib, TGrupo& destino) {
    // A null node leaves destino untouched. The rate and value differ by name per group, so they
    // arrive as element names plus member pointers. gDif, gDevTrib and gRed are written by fixed
    // member names, so each TGrupo must have those members for the template to compile.
    if (!g) return;
    destino.*pAliq = Decimal(g, aliquota);
    // Each sub-group is filled only when present; an absent gDif keeps both pDif and vDif from
    // before.
    if (const TFiscXmlNode* dif = Filho(g, "gDif")) {
        destino.gDif.pDif = Decimal(dif, "pDif");
        destino.gDif.vDif = Decimal(dif, "vDif");
    }
    if (const TFiscXmlNode* dev = Filho(g, "gDevTrib")) destino.gDevTrib.vDevTrib = Decimal(dev, "vDevTrib");
    if (const TFiscXmlNode* red = Filho(g, "gRed")) {
        destino.gRed.pRedAliq = Decimal(red, "pRedAliq");
        destino.gRed.pAliqEfet = Decimal(red, "pAliqEfet");
    }
    destino.*vTrib = Decimal(g, valor);
}

// Every field of the flat group is assigned once the node exists; CSTReg uses the same converter
// as the item's own CST.
void TNFeXmlReader::LerGTribRegular(const TFiscXmlNode* g, TgTribRegular& grupo) {
    if (!g) return;
    grupo.CSTReg = Codigo(g, "CSTReg", StrToCSTIBSCBS);
    grupo.cClassTribReg = Texto(g, "cClassTribReg");
    grupo.pAliqEfetRegIBSUF = Decimal(g, "pAliqEfetRegIBSUF");
    grupo.vTribRegIBSUF = Decimal(g, "vTribRegIBSUF");
    grupo.pAliqEfetRegIBSMun = Decimal(g, "pAliqEfetRegIBSMun");
    grupo.vTribRegIBSMun = Decimal(g, "vTribRegIBSMun");
    grupo.pAliqEfetRegCBS = Decimal(g, "pAliqEfetRegCBS");
    grupo.vTribRegCBS = Decimal(g, "vTribRegCBS");
}

// A flat group of three rate/value pairs, one each for the UF, municipal and CBS spheres; all are
// doubles through Decimal.
void TNFeXmlReader::LerGTribCompraGov(const TFiscXmlNode* g, TgTribCompraGov& grupo) {
    if (!g) return;
    grupo.pAliqIBSUF = Decimal(g, "pAliqIBSUF");
    grupo.vTribIBSUF = Decimal(g, "vTribIBSUF");
    grupo.pAliqIBSMun = Decimal(g, "pAliqIBSMun");
    grupo.vTribIBSMun = Decimal(g, "vTribIBSMun");
    grupo.pAliqCBS = Decimal(g, "pAliqCBS");
    grupo.vTribCBS = Decimal(g, "vTribCBS");
}

// Each of the four sub-groups is filled only when its element is present. The two item totals are
// read from gMono itself, so they are assigned whenever gMono exists, even if no sub-group does.
void TNFeXmlReader::LerGIBSCBSMono(const TFiscXmlNode* gMono, TgIBSCBSMono& grupo) {
    if (!gMono) return;
    if (const TFiscXmlNode* g = Filho(gMono, "gMonoPadrao")) {
        grupo.gMonoPadrao.qBCMono = Decimal(g, "qBCMono");
        grupo.gMonoPadrao.adRemIBS = Decimal(g, "adRemIBS");
        grupo.gMonoPadrao.adRemCBS = Decimal(g, "adRemCBS");
        grupo.gMonoPadrao.vIBSMono = Decimal(g, "vIBSMono");
        grupo.gMonoPadrao.vCBSMono = Decimal(g, "vCBSMono");
    }
    if (const TFiscXmlNode* g = Filho(gMono, "gMonoReten")) {
        grupo.gMonoReten.qBCMonoReten = Decimal(g, "qBCMonoReten");
        grupo.gMonoReten.adRemIBSReten = Decimal(g, "adRemIBSReten");
        grupo.gMonoReten.vIBSMonoReten = Decimal(g, "vIBSMonoReten");
        grupo.gMonoReten.adRemCBSReten = Decimal(g, "adRemCBSReten");
        grupo.gMonoReten.vCBSMonoReten = Decimal(g, "vCBSMonoReten");
    }
    if (const TFiscXmlNode* g = Filho(gMono, "gMonoRet")) {
        grupo.gMonoRet.qBCMonoRet = Decimal(g, "qBCMonoRet");
        grupo.gMonoRet.adRemIBSRet = Decimal(g, "adRemIBSRet");
        grupo.gMonoRet.vIBSMonoRet = Decimal(g, "vIBSMonoRet");
        grupo.gMonoRet.adRemCBSRet = Decimal(g, "adRemCBSRet");
        grupo.gMonoRet.vCBSMonoRet = Decimal(g, "vCBSMonoRet");
    }
    if (const TFiscXmlNode* g = Filho(gMono, "gMonoDif")) {
        grupo.gMonoDif.pDifIBS = Decimal(g, "pDifIBS");
        grupo.gMonoDif.vIBSMonoDif = Decimal(g, "vIBSMonoDif");
        grupo.gMonoDif.pDifCBS = Decimal(g, "pDifCBS");
        grupo.gMonoDif.vCBSMonoDif = Decimal(g, "vCBSMonoDif");
    }
    grupo.vTotIBSMonoItem = Decimal(gMono, "vTotIBSMonoItem");
    grupo.vTotCBSMonoItem = Decimal(gMono, "vTotCBSMonoItem");
}

// The base and the code come from this node. The IBS and CBS parts share one type and one reader,
// and each part is filled only when present.
void TNFeXmlReader::LerGCredPresOper(const TFiscXmlNode* g, TgCredPresOper& grupo) {
    if (!g) return;
    grupo.vBCCredPres = Decimal(g, "vBCCredPres");
    grupo.cCredPres = Codigo(g, "cCredPres", StrToCCredPres);
    LerGCredPres(Filho(g, "gIBSCredPres"), grupo.gIBSCredPres);
    LerGCredPres(Filho(g, "gCBSCredPres"), grupo.gCBSCredPres);
}

// Serves both gIBSCredPres and gCBSCredPres, which share the TgIBSCBSCredPres type.
void TNFeXmlReader::LerGCredPres(const TFiscXmlNode* g, TgIBSCBSCredPres& grupo) {
    if (!g) return;
    grupo.pCredPres = Decimal(g, "pCredPres");
    grupo.vCredPres = Decimal(g, "vCredPres");
    grupo.vCredPresCondSus = Decimal(g, "vCredPresCondSus");
}

void TNFeXmlReader::LerGCredPresIBSZFM(const TFiscXmlNode* g, TCredPresIBSZFM& grupo) {
    if (!g) return;
    // Strict, as in gAjusteCompet: a missing or malformed competApur raises instead of leaving a
    // default.
    grupo.competApur = Competencia(g, "competApur");
    grupo.tpCredPresIBSZFM = Codigo(g, "tpCredPresIBSZFM", StrToTpCredPresIBSZFM);
    grupo.vCredPresIBSZFM = Decimal(g, "vCredPresIBSZFM");
}

// Writes straight into the document's single total rather than into a parameter; LerTotal calls it
// with the ISTot child, which may be null.
void TNFeXmlReader::LerISTot(const TFiscXmlNode* ISTot) {
    if (!ISTot) return;
    NFe->Total.ISTot.vIS = Decimal(ISTot, "vIS");
}

// Each sub-group of the total is assigned only when present. Inside gIBS, the UF and municipal
// parts are nested optional groups with their own checks.
void TNFeXmlReader::LerIBSCBSTot(const TFiscXmlNode* IBSCBSTot) {
    if (!IBSCBSTot) return;
    TIBSCBSTot& t = NFe->Total.IBSCBSTot;
    t.vBCIBSCBS = Decimal(IBSCBSTot, "vBCIBSCBS");
    if (const TFiscXmlNode* g = Filho(IBSCBSTot, "gIBS")) {
        if (const TFiscXmlNode* uf = Filho(g, "gIBSUF")) {
            t.gIBS.gIBSUFTot.vDif = Decimal(uf, "vDif");
            t.gIBS.gIBSUFTot.vDevTrib = Decimal(uf, "vDevTrib");
            t.gIBS.gIBSUFTot.vIBSUF = Decimal(uf, "vIBSUF");
        }
        if (const TFiscXmlNode* mun = Filho(g, "gIBSMun")) {
            t.gIBS.gIBSMunTot.vDif = Decimal(mun, "vDif");
            t.gIBS.gIBSMunTot.vDevTrib = Decimal(mun, "vDevTrib");
            t.gIBS.gIBSMunTot.vIBSMun = Decimal(mun, "vIBSMun");
        }
        // These three are read from gIBS itself, so they are set whenever gIBS exists, even if
        // neither nested part does.
        t.gIBS.vIBS = Decimal(g, "vIBS");
        t.gIBS.vCredPres = Decimal(g, "vCredPres");
        t.gIBS.vCredPresCondSus = Decimal(g, "vCredPresCondSus");
    }
    if (const TFiscXmlNode* g = Filho(IBSCBSTot, "gCBS")) {
        t.gCBS.vDif = Decimal(g, "vDif");
        t.gCBS.vDevTrib = Decimal(g, "vDevTrib");
        t.gCBS.vCBS = Decimal(g, "vCBS");
        t.gCBS.vCredPres = Decimal(g, "vCredPres");
        t.gCBS.vCredPresCondSus = Decimal(g, "vCredPresCondSus");
    }
    if (const TFiscXmlNode* g = Filho(IBSCBSTot, "gMono")) {
        t.gMono.vIBSMono = Decimal(g, "vIBSMono");
        t.gMono.vCBSMono = Decimal(g, "vCBSMono");
        t.gMono.vIBSMonoReten = Decimal(g, "vIBSMonoReten");
        t.gMono.vCBSMonoReten = Decimal(g, "vCBSMonoReten");
        t.gMono.vIBSMonoRet = Decimal(g, "vIBSMonoRet");
        t.gMono.vCBSMonoRet = Decimal(g, "vCBSMonoRet");
    }
    if (const TFiscXmlNode* g = Filho(IBSCBSTot, "gEstornoCred")) {
        t.gEstornoCred.vIBSEstCred = Decimal(g, "vIBSEstCred");
        t.gEstornoCred.vCBSEstCred = Decimal(g, "vCBSEstCred");
    }
}
