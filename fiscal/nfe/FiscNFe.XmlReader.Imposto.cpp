// Taxes of an item: ICMS in any of its groups, the destination share, IPI,
// import tax, PIS and COFINS with their substitution groups, and ISSQN.
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include "fiscal/xml/FiscXmlNode.h"

namespace {

// The ICMS groups in the order they are read; when a text holds several, the
// last one read decides.
const char* const GruposICMS[] = {"ICMS00",    "ICMS02",    "ICMS10",    "ICMS15",    "ICMS20",    "ICMS30",
                                  "ICMS40",    "ICMS51",    "ICMS53",    "ICMS60",    "ICMS61",    "ICMS70",
                                  "ICMS90",    "ICMSSN101", "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500",
                                  "ICMSSN900", "ICMSPart",  "ICMSST"};

// The situation code as the group that carried it tells: the shared-ICMS
// group and the retained-ICMS group have pseudo-situations of their own.
TCSTIcms AjustarCST(const TFiscXmlNode& ICMS, TCSTIcms cst) {
    // Checks for a shared-ICMS child first and only then for a retained one, so when both exist
    // only the first rule applies. For example, ICMSPart with CST 10 gives cstPart10, ICMSST with
    // CST 60 gives cstRep60, and any other CST is returned as it came.
    if (ICMS.Childrens().FindAnyNs("ICMSPart")) {
        if (cst == cst10) return cstPart10;
        if (cst == cst90) return cstPart90;
    } else if (ICMS.Childrens().FindAnyNs("ICMSST")) {
        if (cst == cst41) return cstRep41;
        if (cst == cst60) return cstRep60;
    }
    return cst;
}

} // namespace

// Each tax group is handed over as a child that may be null; the readers in this file return on
// null, so a missing group leaves its part of Imposto as it was.
void TNFeXmlReader::LerImposto(const TFiscXmlNode* imposto, TImposto& Imposto) {
    if (!imposto) return;
    Imposto.vTotTrib = Valor(imposto, "vTotTrib");
    LerICMS(Filho(imposto, "ICMS"), Imposto.ICMS);
    LerICMSUFDest(Filho(imposto, "ICMSUFDest"), Imposto.ICMSUFDest);
    LerIPI(Filho(imposto, "IPI"), Imposto.IPI);
    LerII(Filho(imposto, "II"), Imposto.II);
    LerPIS(Filho(imposto, "PIS"), Imposto.PIS);
    LerPISST(Filho(imposto, "PISST"), Imposto.PISST);
    LerCOFINS(Filho(imposto, "COFINS"), Imposto.COFINS);
    LerCOFINSST(Filho(imposto, "COFINSST"), Imposto.COFINSST);
    LerISSQN(Filho(imposto, "ISSQN"), Imposto.ISSQN);
    LerIS(Filho(imposto, "IS"), Imposto.ISel);
    LerIBSCBS(Filho(imposto, "IBSCBS"), Imposto.IBSCBS);
}

void TNFeXmlReader::LerICMS(const TFiscXmlNode* ICMS, TICMS& icms) {
    if (!ICMS) return;
    // LerGrupoICMS overwrites every field on each call, which is why a group found later wins over
    // the earlier ones.
    for (const char* nome : GruposICMS)
        if (const TFiscXmlNode* grupo = Filho(ICMS, nome)) LerGrupoICMS(grupo, icms);
    // The adjustment runs after the loop because each group read resets CST from its own element;
    // done earlier, it would be overwritten.
    icms.CST = AjustarCST(*ICMS, icms.CST);
}

// Every property is assigned, also those whose element the group lacks.
void TNFeXmlReader::LerGrupoICMS(const TFiscXmlNode* g, TICMS& icms) {
    icms.orig = Codigo(g, "orig", StrToOrigemMercadoria);
    // Both CST and CSOSN are assigned from whichever group is read, even though a group carries
    // one of them; the other gets Codigo's result for an absent element.
    icms.CST = Codigo(g, "CST", StrToCSTIcms);
    icms.CSOSN = Codigo(g, "CSOSN", StrToCSOSNIcms);
    icms.modBC = Codigo(g, "modBC", StrToDeterminacaoBaseIcms);
    icms.modBCST = Codigo(g, "modBCST", StrToDeterminacaoBaseIcmsST);
    icms.motDesICMS = Codigo(g, "motDesICMS", StrToMotivoDesoneracaoICMS);
    icms.motDesICMSST = Codigo(g, "motDesICMSST", StrToMotivoDesoneracaoICMS);
    std::string indDeduzDeson = Texto(g, "indDeduzDeson");
    // Three states: "1" gives tieSim, "0" gives tieNao, and any other text gives tieNenhum.
    icms.indDeduzDeson = indDeduzDeson == "1" ? tieSim : indDeduzDeson == "0" ? tieNao : tieNenhum;
    icms.UFST = Texto(g, "UFST");
    icms.cBenefRBC = Texto(g, "cBenefRBC");

    icms.pRedBC = Valor(g, "pRedBC");
    icms.vBC = Valor(g, "vBC");
    icms.pICMS = Valor(g, "pICMS");
    icms.vICMSOp = Valor(g, "vICMSOp");
    icms.pDif = Valor(g, "pDif");
    icms.vICMSDif = Valor(g, "vICMSDif");
    icms.vICMS = Valor(g, "vICMS");
    icms.vBCFCP = Valor(g, "vBCFCP");
    icms.pFCP = Valor(g, "pFCP");
    icms.vFCP = Valor(g, "vFCP");
    icms.pMVAST = Valor(g, "pMVAST");
    icms.pRedBCST = Valor(g, "pRedBCST");
    icms.vBCST = Valor(g, "vBCST");
    icms.pICMSST = Valor(g, "pICMSST");
    icms.vICMSST = Valor(g, "vICMSST");
    icms.vBCFCPST = Valor(g, "vBCFCPST");
    icms.pFCPST = Valor(g, "pFCPST");
    icms.vFCPST = Valor(g, "vFCPST");
    icms.pBCOp = Valor(g, "pBCOp");
    icms.vBCSTRet = Valor(g, "vBCSTRet");
    icms.vICMSSTRet = Valor(g, "vICMSSTRet");
    icms.vICMSDeson = Valor(g, "vICMSDeson");
    icms.vBCFCPSTRet = Valor(g, "vBCFCPSTRet");
    icms.pFCPSTRet = Valor(g, "pFCPSTRet");
    icms.vFCPSTRet = Valor(g, "vFCPSTRet");
    icms.pST = Valor(g, "pST");
    icms.pCredSN = Valor(g, "pCredSN");
    icms.vCredICMSSN = Valor(g, "vCredICMSSN");
    icms.vBCSTDest = Valor(g, "vBCSTDest");
    icms.vICMSSTDest = Valor(g, "vICMSSTDest");
    icms.pRedBCEfet = Valor(g, "pRedBCEfet");
    icms.vBCEfet = Valor(g, "vBCEfet");
    icms.pICMSEfet = Valor(g, "pICMSEfet");
    icms.vICMSEfet = Valor(g, "vICMSEfet");
    icms.vICMSSubstituto = Valor(g, "vICMSSubstituto");
    icms.vICMSSTDeson = Valor(g, "vICMSSTDeson");
    icms.pFCPDif = Valor(g, "pFCPDif");
    icms.vFCPDif = Valor(g, "vFCPDif");
    icms.vFCPEfet = Valor(g, "vFCPEfet");
    icms.adRemICMS = Valor(g, "adRemICMS");
    icms.vICMSMono = Valor(g, "vICMSMono");
    icms.adRemICMSReten = Valor(g, "adRemICMSReten");
    icms.vICMSMonoReten = Valor(g, "vICMSMonoReten");
    icms.vICMSMonoDif = Valor(g, "vICMSMonoDif");
    icms.adRemICMSRet = Valor(g, "adRemICMSRet");
    icms.vICMSMonoRet = Valor(g, "vICMSMonoRet");
    icms.qBCMono = Valor(g, "qBCMono");
    icms.qBCMonoReten = Valor(g, "qBCMonoReten");
    // pRedAdRem is read before motRedAdRem because the next line depends on it. When it is zero,
    // motRedAdRem keeps the value it had, possibly from an earlier group in the loop.
    icms.pRedAdRem = Valor(g, "pRedAdRem");
    // The reason of the reduced rate counts only with a reduction.
    if (icms.pRedAdRem != Currency()) icms.motRedAdRem = Codigo(g, "motRedAdRem", StrToMotRedAdRem);
    icms.qBCMonoRet = Valor(g, "qBCMonoRet");
    icms.vICMSMonoOp = Valor(g, "vICMSMonoOp");
}

void TNFeXmlReader::LerICMSUFDest(const TFiscXmlNode* g, TICMSUFDest& destino) {
    // The destination-share group has no sub-groups: all nine values are read straight from it
    // when it exists.
    if (!g) return;
    destino.vBCUFDest = Valor(g, "vBCUFDest");
    destino.vBCFCPUFDest = Valor(g, "vBCFCPUFDest");
    destino.pFCPUFDest = Valor(g, "pFCPUFDest");
    destino.pICMSUFDest = Valor(g, "pICMSUFDest");
    destino.pICMSInter = Valor(g, "pICMSInter");
    destino.pICMSInterPart = Valor(g, "pICMSInterPart");
    destino.vFCPUFDest = Valor(g, "vFCPUFDest");
    destino.vICMSUFDest = Valor(g, "vICMSUFDest");
    destino.vICMSUFRemet = Valor(g, "vICMSUFRemet");
}

void TNFeXmlReader::LerIPI(const TFiscXmlNode* IPI, TIPI& ipi) {
    if (!IPI) return;
    ipi.clEnq = Texto(IPI, "clEnq");
    ipi.CNPJProd = Texto(IPI, "CNPJProd");
    ipi.cSelo = Texto(IPI, "cSelo");
    // qSelo is read as an integer, and clEnq, CNPJProd, cSelo and cEnq as text, before the
    // situation is chosen.
    ipi.qSelo = Inteiro(IPI, "qSelo");
    ipi.cEnq = Texto(IPI, "cEnq");
    // Without a taxed or non-taxed group, the situation follows the operation type.
    ipi.CST = NFe->Ide.tpNF == tnEntrada ? ipi53 : ipi03;
    // IPITrib sets CST and the values; IPINT, checked after, sets only CST and would override
    // IPITrib's if both were present.
    if (const TFiscXmlNode* trib = Filho(IPI, "IPITrib")) {
        ipi.CST = Codigo(trib, "CST", StrToCstIpi);
        ipi.vBC = Valor(trib, "vBC");
        ipi.qUnid = Valor(trib, "qUnid");
        ipi.vUnid = Valor(trib, "vUnid");
        ipi.pIPI = Valor(trib, "pIPI");
        ipi.vIPI = Valor(trib, "vIPI");
    }
    if (const TFiscXmlNode* nt = Filho(IPI, "IPINT")) ipi.CST = Codigo(nt, "CST", StrToCstIpi);
}

void TNFeXmlReader::LerII(const TFiscXmlNode* II, TII& ii) {
    if (!II) return;
    // The import tax is a flat group: base, customs expenses, tax and IOF come straight from II.
    ii.vBc = Valor(II, "vBC");
    ii.vDespAdu = Valor(II, "vDespAdu");
    ii.vII = Valor(II, "vII");
    ii.vIOF = Valor(II, "vIOF");
}

void TNFeXmlReader::LerPIS(const TFiscXmlNode* PIS, TPIS& pis) {
    if (!PIS) return;
    // The four PIS groups are checked in this order and each present one overwrites CST; PISNT
    // sets only CST, so values from a group read earlier stay.
    if (const TFiscXmlNode* g = Filho(PIS, "PISAliq")) {
        pis.CST = Codigo(g, "CST", StrToCSTPis);
        pis.vBC = Valor(g, "vBC");
        pis.pPIS = Valor(g, "pPIS");
        pis.vPIS = Valor(g, "vPIS");
    }
    if (const TFiscXmlNode* g = Filho(PIS, "PISQtde")) {
        pis.CST = Codigo(g, "CST", StrToCSTPis);
        pis.qBCProd = Valor(g, "qBCProd");
        pis.vAliqProd = Valor(g, "vAliqProd");
        pis.vPIS = Valor(g, "vPIS");
    }
    if (const TFiscXmlNode* g = Filho(PIS, "PISNT")) pis.CST = Codigo(g, "CST", StrToCSTPis);
    // PISOutr carries both the rate form and the quantity form, so it sets all five values.
    if (const TFiscXmlNode* g = Filho(PIS, "PISOutr")) {
        pis.CST = Codigo(g, "CST", StrToCSTPis);
        pis.vBC = Valor(g, "vBC");
        pis.pPIS = Valor(g, "pPIS");
        pis.qBCProd = Valor(g, "qBCProd");
        pis.vAliqProd = Valor(g, "vAliqProd");
        pis.vPIS = Valor(g, "vPIS");
    }
}

void TNFeXmlReader::LerPISST(const TFiscXmlNode* PISST, TPISST& pisst) {
    // PISST has no sub-groups; its values and the indSomaPISST flag are read from the element
    // itself.
    if (!PISST) return;
    pisst.vBc = Valor(PISST, "vBC");
    pisst.pPis = Valor(PISST, "pPIS");
    pisst.qBCProd = Valor(PISST, "qBCProd");
    pisst.vAliqProd = Valor(PISST, "vAliqProd");
    pisst.vPIS = Valor(PISST, "vPIS");
    pisst.indSomaPISST = Codigo(PISST, "indSomaPISST", StrToIndSomaPISST);
}

void TNFeXmlReader::LerCOFINS(const TFiscXmlNode* COFINS, TCOFINS& cofins) {
    if (!COFINS) return;
    // COFINS follows the PIS pattern: Aliq, Qtde, NT and Outr in that order, each present group
    // overwriting CST, and NT touching nothing else.
    if (const TFiscXmlNode* g = Filho(COFINS, "COFINSAliq")) {
        cofins.CST = Codigo(g, "CST", StrToCSTCofins);
        cofins.vBC = Valor(g, "vBC");
        cofins.pCOFINS = Valor(g, "pCOFINS");
        cofins.vCOFINS = Valor(g, "vCOFINS");
    }
    if (const TFiscXmlNode* g = Filho(COFINS, "COFINSQtde")) {
        cofins.CST = Codigo(g, "CST", StrToCSTCofins);
        cofins.qBCProd = Valor(g, "qBCProd");
        cofins.vAliqProd = Valor(g, "vAliqProd");
        cofins.vCOFINS = Valor(g, "vCOFINS");
    }
    if (const TFiscXmlNode* g = Filho(COFINS, "COFINSNT")) cofins.CST = Codigo(g, "CST", StrToCSTCofins);
    if (const TFiscXmlNode* g = Filho(COFINS, "COFINSOutr")) {
        cofins.CST = Codigo(g, "CST", StrToCSTCofins);
        cofins.vBC = Valor(g, "vBC");
        cofins.pCOFINS = Valor(g, "pCOFINS");
        cofins.qBCProd = Valor(g, "qBCProd");
        cofins.vAliqProd = Valor(g, "vAliqProd");
        cofins.vCOFINS = Valor(g, "vCOFINS");
    }
}

void TNFeXmlReader::LerCOFINSST(const TFiscXmlNode* COFINSST, TCOFINSST& cofinsst) {
    // Like PISST, the COFINS substitution values and the indSomaCOFINSST flag come from the
    // element itself.
    if (!COFINSST) return;
    cofinsst.vBC = Valor(COFINSST, "vBC");
    cofinsst.pCOFINS = Valor(COFINSST, "pCOFINS");
    cofinsst.qBCProd = Valor(COFINSST, "qBCProd");
    cofinsst.vAliqProd = Valor(COFINSST, "vAliqProd");
    cofinsst.vCOFINS = Valor(COFINSST, "vCOFINS");
    cofinsst.indSomaCOFINSST = Codigo(COFINSST, "indSomaCOFINSST", StrToIndSomaCOFINSST);
}

void TNFeXmlReader::LerISSQN(const TFiscXmlNode* ISSQN, TISSQN& issqn) {
    // Every ISSQN field is assigned once the group exists: codes through their converters,
    // municipality and country codes as integers, and the rest as text or amounts.
    if (!ISSQN) return;
    issqn.vBC = Valor(ISSQN, "vBC");
    issqn.vAliq = Valor(ISSQN, "vAliq");
    issqn.vISSQN = Valor(ISSQN, "vISSQN");
    issqn.cMunFG = Inteiro(ISSQN, "cMunFG");
    issqn.cListServ = Texto(ISSQN, "cListServ");
    issqn.cSitTrib = Codigo(ISSQN, "cSitTrib", StrToISSQNcSitTrib);
    issqn.vDeducao = Valor(ISSQN, "vDeducao");
    issqn.vOutro = Valor(ISSQN, "vOutro");
    issqn.vDescIncond = Valor(ISSQN, "vDescIncond");
    issqn.vDescCond = Valor(ISSQN, "vDescCond");
    issqn.vISSRet = Valor(ISSQN, "vISSRet");
    issqn.indISS = Codigo(ISSQN, "indISS", StrToIndISS);
    issqn.cServico = Texto(ISSQN, "cServico");
    issqn.cMun = Inteiro(ISSQN, "cMun");
    issqn.cPais = Inteiro(ISSQN, "cPais");
    issqn.nProcesso = Texto(ISSQN, "nProcesso");
    issqn.indIncentivo = Codigo(ISSQN, "indIncentivo", StrToIndIncentivo);
}
