// Groups of the consumption-tax reform: the item's IBS/CBS group and the
// document it refers to, the IBS/CBS totals, and the government purchase and
// advance payments of the identification. Amounts and rates here are doubles.
#include <initializer_list>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"

namespace {

// Returns true at the first value strictly greater than zero. An empty list, zeros, negatives or
// NaN all give false.
bool AlgumPositivo(std::initializer_list<double> valores) {
    for (double v : valores)
        if (v > 0) return true;
    return false;
}

// An amount: tcDe2, 1..15, required.
void Valor(TNFeXmlWriter& w, TFiscXmlNode& no, const char* id, const char* tag, double v, const char* descricao) {
    no.AppendChild(w.AddNode(tcDe2, id, tag, 1, 15, 1, v, descricao));
}

// A rate: tcDe4, 1..7, required.
void Aliquota(TNFeXmlWriter& w, TFiscXmlNode& no, const char* id, const char* tag, double v, const char* descricao) {
    no.AppendChild(w.AddNode(tcDe4, id, tag, 1, 7, 1, v, descricao));
}

// A quantity: tcDe4, 1..15, optional.
void Quantidade(TNFeXmlWriter& w, TFiscXmlNode& no, const char* id, const char* tag, double v,
                const char* descricao) {
    no.AppendChild(w.AddNode(tcDe4, id, tag, 1, 15, 0, v, descricao));
}

// A month of assessment ("yyyy-mm").
void Competencia(TNFeXmlWriter& w, TFiscXmlNode& no, const char* id, TDateTime data) {
    // The "yyyy-mm" mask yields seven characters, which matches the fixed length of 7 set on the
    // node.
    no.AppendChild(w.AddNode(tcStr, id, "competApur", 7, 7, 1, FormatarData("yyyy-mm", data), ""));
}

} // namespace

// Both the entity type and the operation type must be set. Leaving either at its Nenhum value
// turns off gCompraGov, the forced gRed and gTribCompraGov.
bool TNFeXmlWriter::CompraGovernamental() const {
    const TgCompraGov& g = NFe.Ide.gCompraGov;
    return g.tpEnteGov != tcgNenhum && g.tpOperGov != togNenhum;
}

// ---- item

TFiscXmlNodePtr TNFeXmlWriter::GerarIBSCBS(const TIBSCBS& IBSCBS) {
    // Returns null without a CST or with an empty cClassTrib, which is not trimmed. The flag is
    // set only once a group is built, and GerarIBSCBSTot checks it, so items must be generated
    // before the totals; nothing in this file clears it.
    if (IBSCBS.CST == cstNenhum || IBSCBS.cClassTrib.empty()) return nullptr;
    FpGerarGrupoIBSCBSTot = true;
    // For model 55 the nfe flag is true. It unlocks the CST cases below that other models skip,
    // and the stock-loss reversal.
    const bool nfe = NFe.Ide.modelo == 55;
    auto g = CreateElement("IBSCBS");
    g->AppendChild(AddNode(tcStr, "UB12", "CST", 3, 3, 1, CSTIBSCBSToStr(IBSCBS.CST), "Código da situação tributária "));
    g->AppendChild(AddNode(tcStr, "UB13", "cClassTrib", 6, 6, 1, IBSCBS.cClassTrib,
                           "Código de Classificação Tributária do IBS e CBS"));
    // The layout knows only "1": a donation is stated or left out.
    if (IBSCBS.indDoacao == tieSim) g->AppendChild(AddNode(tcStr, "#3", "indDoacao", 1, 1, 0, "1", "Informar quando doação"));
    // CSTs 000, 200, 220 and 510 always get gIBSCBS, and 620 always gets gIBSCBSMono. CSTs 515,
    // 550 and 830 get gIBSCBS, 800 gets gTransfCred and 811 gets gAjusteCompet only for model 55.
    // Any other CST adds no sub-group.
    switch (IBSCBS.CST) {
    case cst000:
    case cst200:
    case cst220:
    case cst510: g->AppendChild(GerarGIBSCBS(IBSCBS.gIBSCBS)); break;
    case cst515:
    case cst550:
    case cst830:
        if (nfe) g->AppendChild(GerarGIBSCBS(IBSCBS.gIBSCBS));
        break;
    case cst620: g->AppendChild(GerarGIBSCBSMono(IBSCBS.gIBSCBSMono)); break;
    case cst800:
        if (nfe) g->AppendChild(GerarGTransfCred(IBSCBS.gTransfCred));
        break;
    case cst811:
        if (nfe) g->AppendChild(GerarGAjusteCompet(IBSCBS.gAjusteCompet));
        break;
    default: break;
    }
    const TgEstornoCred& estorno = IBSCBS.gEstornoCred;
    // The reversal group is written when either amount is positive. For model 55 it is also
    // written on a debit note of type tdPerdaEmEstoque, even with both amounts at zero.
    if (AlgumPositivo({estorno.vIBSEstCred, estorno.vCBSEstCred}) ||
        (nfe && NFe.Ide.tpNFDebito == tdPerdaEmEstoque))
        g->AppendChild(GerarGEstornoCred(estorno));
    // The two presumed-credit groups exclude each other. When cCredPres is set, gCredPresIBSZFM is
    // not written even if its type is filled.
    if (IBSCBS.gCredPresOper.cCredPres != cpNenhum)
        g->AppendChild(GerarGCredPresOper(IBSCBS.gCredPresOper));
    else if (IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM != tcpNenhum)
        g->AppendChild(GerarGCredPresIBSZFM(IBSCBS.gCredPresIBSZFM));
    return g;
}

// Children follow a fixed order: vBC, the UF group, the municipal group, vIBS, then the CBS group.
// The regular-taxation and government-purchase groups may follow.
TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSCBS(const TgIBSCBS& g) {
    auto no = CreateElement("gIBSCBS");
    Valor(*this, *no, "UB16", "vBC", g.vBC, "Valor da BC do ICMS");
    no->AppendChild(GerarGIBSUF(g.gIBSUF));
    no->AppendChild(GerarGIBSMun(g.gIBSMun));
    Valor(*this, *no, "UB35", "vIBS", g.vIBS, "Valor da IBS");
    no->AppendChild(GerarGCBS(g.gCBS));
    if (g.gTribRegular.CSTReg != cstNenhum) no->AppendChild(GerarGTribRegular(g.gTribRegular));
    if (CompraGovernamental()) no->AppendChild(GerarGTribCompraGov(g.gTribCompraGov));
    return no;
}

// Shared by the UF, municipal and CBS groups, and returns zero to three nodes, always in the order
// gDif, gDevTrib, gRed. gDif depends on the rate pDif and gDevTrib on its amount.
TFiscXmlNodes TNFeXmlWriter::GerarDifDevRed(const TgDif& dif, const TgDevTrib& dev, const TgRed& red) {
    TFiscXmlNodes nos;
    if (dif.pDif > 0) nos.push_back(GerarGDif(dif));
    if (dev.vDevTrib > 0) nos.push_back(GerarGDevTrib(dev));
    // During a government purchase gRed is written even when both rates are zero. In that case it
    // carries two zero rates.
    if (AlgumPositivo({red.pRedAliq, red.pAliqEfet}) || CompraGovernamental()) nos.push_back(GerarGRed(red));
    return nos;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSUF(const TgIBSUF& g) {
    auto no = CreateElement("gIBSUF");
    Aliquota(*this, *no, "UB18", "pIBSUF", g.pIBSUF, "Alíquota do IBS de competência das UF");
    // The optional groups sit between the rate and the amount. The same order is used for the
    // municipal and CBS groups.
    AnexarTodos(*no, GerarDifDevRed(g.gDif, g.gDevTrib, g.gRed));
    Valor(*this, *no, "UB35", "vIBSUF", g.vIBSUF, "Valor do IBS de competência da UF");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSMun(const TgIBSMun& g) {
    auto no = CreateElement("gIBSMun");
    Aliquota(*this, *no, "UB18", "pIBSMun", g.pIBSMun, "Alíquota do IBS de competência do Município");
    AnexarTodos(*no, GerarDifDevRed(g.gDif, g.gDevTrib, g.gRed));
    Valor(*this, *no, "UB35", "vIBSMun", g.vIBSMun, "Valor do IBS de competência da UF");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGCBS(const TgCBS& g) {
    auto no = CreateElement("gCBS");
    Aliquota(*this, *no, "UB61", "pCBS", g.pCBS, "Alíquota da CBS");
    AnexarTodos(*no, GerarDifDevRed(g.gDif, g.gDevTrib, g.gRed));
    Valor(*this, *no, "UB83", "vCBS", g.vCBS, "Valor da CBS");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGDif(const TgDif& g) {
    auto no = CreateElement("gDif");
    Aliquota(*this, *no, "UB22", "pDif", g.pDif, "Percentual do diferimento");
    Valor(*this, *no, "UB23", "vDif", g.vDif, "Valor do Diferimento");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGDevTrib(const TgDevTrib& g) {
    auto no = CreateElement("gDevTrib");
    Valor(*this, *no, "UB25", "vDevTrib", g.vDevTrib, "Valor do tributo devolvido");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGRed(const TgRed& g) {
    auto no = CreateElement("gRed");
    Aliquota(*this, *no, "UB27", "pRedAliq", g.pRedAliq, "Percentual da redução de alíquota");
    Aliquota(*this, *no, "UB28", "pAliqEfet", g.pAliqEfet,
             "Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGTribRegular(const TgTribRegular& g) {
    auto no = CreateElement("gTribRegular");
    // This group is reached only when CSTReg is not cstNenhum. It then writes all six effective
    // rates and amounts as required.
    no->AppendChild(AddNode(tcStr, "#56", "CSTReg", 3, 3, 1, CSTIBSCBSToStr(g.CSTReg), "Código da situação tributária "));
    no->AppendChild(AddNode(tcStr, "#57", "cClassTribReg", 6, 6, 1, g.cClassTribReg,
                            "Código de Classificação Tributária do IBS e CBS"));
    Aliquota(*this, *no, "#58", "pAliqEfetRegIBSUF", g.pAliqEfetRegIBSUF, "Valor da alíquota");
    Valor(*this, *no, "#59", "vTribRegIBSUF", g.vTribRegIBSUF, "Valor do Tributo");
    Aliquota(*this, *no, "#60", "pAliqEfetRegIBSMun", g.pAliqEfetRegIBSMun, "Valor da alíquota");
    Valor(*this, *no, "#61", "vTribRegIBSMun", g.vTribRegIBSMun, "Valor do Tributo");
    Aliquota(*this, *no, "#62", "pAliqEfetRegCBS", g.pAliqEfetRegCBS, "Valor da alíquota");
    Valor(*this, *no, "#63", "vTribRegCBS", g.vTribRegCBS, "Valor do Tributo");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGTribCompraGov(const TgTribCompraGov& g) {
    auto no = CreateElement("gTribCompraGov");
    // The rates and amounts alternate: UF, municipal, then CBS.
    Aliquota(*this, *no, "#1", "pAliqIBSUF", g.pAliqIBSUF, "Aliquota do IBS UF");
    Valor(*this, *no, "#1", "vTribIBSUF", g.vTribIBSUF, "Valor da Tributação do IBS UF");
    Aliquota(*this, *no, "#1", "pAliqIBSMun", g.pAliqIBSMun, "Aliquota do IBS Municipal");
    Valor(*this, *no, "#1", "vTribIBSMun", g.vTribIBSMun, "Valor da Tributação do IBS Municipal");
    Aliquota(*this, *no, "#1", "pAliqCBS", g.pAliqCBS, "Aliquota do CBS");
    Valor(*this, *no, "#1", "vTribCBS", g.vTribCBS, "Valor da Tributação do CBS");
    return no;
}

// ---- monophasic fuel

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSCBSMono(const TgIBSCBSMono& g) {
    auto no = CreateElement("gIBSCBSMono");
    const TgMonoPadrao& pad = g.gMonoPadrao;
    const TgMonoReten& reten = g.gMonoReten;
    const TgMonoRet& ret = g.gMonoRet;
    const TgMonoDif& dif = g.gMonoDif;
    // Each sub-group is written only when one of its rates or amounts is positive; a quantity
    // alone never triggers it. The two item totals after them are always written, so a mono group
    // can hold just those.
    if (AlgumPositivo({pad.adRemIBS, pad.adRemCBS, pad.vIBSMono, pad.vCBSMono}))
        no->AppendChild(GerarGMonoPadrao(pad));
    if (AlgumPositivo({reten.adRemIBSReten, reten.vIBSMonoReten, reten.adRemCBSReten, reten.vCBSMonoReten}))
        no->AppendChild(GerarGMonoReten(reten));
    if (AlgumPositivo({ret.adRemIBSRet, ret.vIBSMonoRet, ret.adRemCBSRet, ret.vCBSMonoRet}))
        no->AppendChild(GerarGMonoRet(ret));
    if (AlgumPositivo({dif.pDifIBS, dif.vIBSMonoDif, dif.pDifCBS, dif.vCBSMonoDif})) no->AppendChild(GerarGMonoDif(dif));
    Valor(*this, *no, "UB104", "vTotIBSMonoItem", g.vTotIBSMonoItem, "Total de IBS Monofásico.");
    Valor(*this, *no, "UB105", "vTotCBSMonoItem", g.vTotCBSMonoItem, "Total da CBS Monofásica");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGMonoPadrao(const TgMonoPadrao& g) {
    auto no = CreateElement("gMonoPadrao");
    Quantidade(*this, *no, "UB85", "qBCMono", g.qBCMono, "Quantidade tributada");
    Aliquota(*this, *no, "UB86", "adRemIBS", g.adRemIBS, "Alíquota ad rem do IBS");
    Aliquota(*this, *no, "UB87", "adRemCBS", g.adRemCBS, "Alíqutoa ad rem da CBS");
    Valor(*this, *no, "UB88", "vIBSMono", g.vIBSMono, "Valor do IBS monofásico");
    Valor(*this, *no, "UB89", "vCBSMono", g.vCBSMono, "Valor da CBS monofásica");
    return no;
}

namespace {

// gMonoReten and gMonoRet share identifiers and descriptions.
void CamposMonoRetencao(TNFeXmlWriter& w, TFiscXmlNode& no, const char* sufixo, double qBC, double adRemIBS,
                        double vIBS, double adRemCBS, double vCBS) {
    // The suffix is appended to build the tag names; for example, "Reten" gives qBCMonoReten,
    // adRemIBSReten, vIBSMonoReten and so on. Each c_str pointer is valid for the duration of the
    // call it is passed to.
    const std::string s = sufixo;
    const char* valor = "Valor do IBS monofásico sujeito a retenção";
    const char* aliquota = "Alíquota ad rem do imposto sujeito a retenção";
    // The quantity is optional through Quantidade, while the two rates and the two amounts are
    // required.
    Quantidade(w, no, "UB91", ("qBCMono" + s).c_str(), qBC, "Quantidade tributada sujeita a retenção");
    Aliquota(w, no, "UB92", ("adRemIBS" + s).c_str(), adRemIBS, aliquota);
    Valor(w, no, "UB93", ("vIBSMono" + s).c_str(), vIBS, valor);
    Aliquota(w, no, "UB92", ("adRemCBS" + s).c_str(), adRemCBS, aliquota);
    Valor(w, no, "UB93", ("vCBSMono" + s).c_str(), vCBS, valor);
}

} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarGMonoReten(const TgMonoReten& g) {
    auto no = CreateElement("gMonoReten");
    CamposMonoRetencao(*this, *no, "Reten", g.qBCMonoReten, g.adRemIBSReten, g.vIBSMonoReten, g.adRemCBSReten,
                       g.vCBSMonoReten);
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGMonoRet(const TgMonoRet& g) {
    auto no = CreateElement("gMonoRet");
    CamposMonoRetencao(*this, *no, "Ret", g.qBCMonoRet, g.adRemIBSRet, g.vIBSMonoRet, g.adRemCBSRet, g.vCBSMonoRet);
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGMonoDif(const TgMonoDif& g) {
    auto no = CreateElement("gMonoDif");
    Aliquota(*this, *no, "UB100", "pDifIBS", g.pDifIBS, "Percentual do diferimento do imposto monofásico");
    Valor(*this, *no, "UB101", "vIBSMonoDif", g.vIBSMonoDif, "Valor do IBS mono diferido.");
    Aliquota(*this, *no, "UB102", "pDifCBS", g.pDifCBS, "Percentual do diferimento do imposto monofásico");
    Valor(*this, *no, "UB103", "vCBSMonoDif", g.vCBSMonoDif, "Valor do CBS Mono diferido.");
    return no;
}

// ---- credit transfer, adjustment, reversal, presumed credit

TFiscXmlNodePtr TNFeXmlWriter::GerarGTransfCred(const TgTransfCred& g) {
    auto no = CreateElement("gTransfCred");
    Valor(*this, *no, "UB85", "vIBS", g.vIBS, "Valor da IBS");
    Valor(*this, *no, "UB86", "vCBS", g.vCBS, "Valor da CBS");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGAjusteCompet(const TgAjusteCompet& g) {
    auto no = CreateElement("gAjusteCompet");
    // competApur comes first, then the IBS and CBS amounts, both required.
    Competencia(*this, *no, "UB112", g.competApur);
    Valor(*this, *no, "UB113", "vIBS", g.vIBS, "Valor da IBS");
    Valor(*this, *no, "UB114", "vCBS", g.vCBS, "Valor da CBS");
    return no;
}

// Also the group of the same name in the totals.
TFiscXmlNodePtr TNFeXmlWriter::GerarGEstornoCred(const TgEstornoCred& g) {
    auto no = CreateElement("gEstornoCred");
    no->AppendChild(AddNode(tcDe2, "#1", "vIBSEstCred", 1, 7, 1, g.vIBSEstCred, "Valor do IBS a ser estornado"));
    Valor(*this, *no, "#1", "vCBSEstCred", g.vCBSEstCred, "Valor do CBS a ser estornado");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGCredPresOper(const TgCredPresOper& g) {
    auto no = CreateElement("gCredPresOper");
    Valor(*this, *no, "#1", "vBCCredPres", g.vBCCredPres, "Valor da Base de Cálculo do Crédito Presumido da Operação ");
    no->AppendChild(AddNode(tcStr, "#1", "cCredPres", 2, 2, 1, CCredPresToStr(g.cCredPres), "Valor do CBS a ser estornado"));
    // Each of the IBS and CBS sub-groups is written only when its own rate is positive, so a group
    // can hold just the base and the code.
    if (g.gIBSCredPres.pCredPres > 0) no->AppendChild(GerarGCredPres(g.gIBSCredPres, "gIBSCredPres"));
    if (g.gCBSCredPres.pCredPres > 0) no->AppendChild(GerarGCredPres(g.gCBSCredPres, "gCBSCredPres"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGCredPres(const TgIBSCBSCredPres& g, const std::string& nome) {
    auto no = CreateElement(nome);
    Aliquota(*this, *no, "UB57", "pCredPres", g.pCredPres, "Percentual do Crédito Presumido");
    // Only one of the two amounts is written. A positive suspensive amount replaces vCredPres; for
    // example, vCredPres 10 with vCredPresCondSus 0 writes vCredPres 10, and vCredPresCondSus 4
    // writes only that.
    if (g.vCredPresCondSus > 0)
        Valor(*this, *no, "UB59", "vCredPresCondSus", g.vCredPresCondSus, "Valor do Crédito Presumido em condição suspensiva.");
    else
        Valor(*this, *no, "UB58", "vCredPres", g.vCredPres, "Valor do Crédito Presumido");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGCredPresIBSZFM(const TCredPresIBSZFM& g) {
    auto no = CreateElement("gCredPresIBSZFM");
    Competencia(*this, *no, "UB132", g.competApur);
    no->AppendChild(AddNode(tcStr, "UB133", "tpCredPresIBSZFM", 1, 15, 1, TpCredPresIBSZFMToStr(g.tpCredPresIBSZFM),
                            "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                            "presumido na ZFM"));
    Valor(*this, *no, "UB134", "vCredPresIBSZFM", g.vCredPresIBSZFM,
          "Valor do crédito presumido calculado sobre o saldo devedor apurado");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarDFeReferenciado(const TDFeReferenciado& DFeReferenciado) {
    // The trimmed key decides whether the group exists and whether the key is valid. The node is
    // written from the field as stored.
    const std::string chave = fiscstr::Trim(DFeReferenciado.chaveAcesso);
    if (chave.empty()) return nullptr;
    const char* descricao = "Chave de acesso do DF-e referenciado";
    auto no = CreateElement("DFeReferenciado");
    no->AppendChild(AddNode(tcStr, "VB02", "chaveAcesso", 44, 44, 1, DFeReferenciado.chaveAcesso, descricao));
    if (!ValidarChave(chave)) wAlerta("VB02", "chaveAcesso", descricao, ERR_MSG_INVALIDO);
    // nItem is optional and at most 3 digits; it follows the key.
    no->AppendChild(AddNode(tcInt, "VB03", "nItem", 1, 3, 0, DFeReferenciado.nItem, "Numero do item"));
    return no;
}

// ---- totals

TFiscXmlNodePtr TNFeXmlWriter::GerarIBSCBSTot(const TIBSCBSTot& t) {
    // Only a note in which GerarIBSCBS built at least one item group gets totals. Otherwise this
    // returns null whatever the amounts in t.
    if (!FpGerarGrupoIBSCBSTot) return nullptr;
    auto no = CreateElement("IBSCBSTot");
    // The base total is always written once the group exists. Each sub-group after it depends on
    // its own positive amounts.
    Valor(*this, *no, "W35", "vBCIBSCBS", t.vBCIBSCBS, "Valor total da BC do IBS e da CBS");
    const TgIBSTot& ibs = t.gIBS;
    // Any positive amount among the IBS total, the UF and municipal deferrals and refunds, or the
    // two presumed credits brings in gIBS.
    if (AlgumPositivo({ibs.vIBS, ibs.gIBSUFTot.vDif, ibs.gIBSMunTot.vDif, ibs.gIBSUFTot.vDevTrib,
                       ibs.gIBSMunTot.vDevTrib, ibs.vCredPres, ibs.vCredPresCondSus}))
        no->AppendChild(GerarGIBSTot(ibs));
    const TgCBSTot& cbs = t.gCBS;
    if (AlgumPositivo({cbs.vCBS, cbs.vDif, cbs.vDevTrib, cbs.vCredPres, cbs.vCredPresCondSus}))
        no->AppendChild(GerarGCBSTot(cbs));
    const TgMono& mono = t.gMono;
    if (AlgumPositivo({mono.vIBSMono, mono.vCBSMono, mono.vIBSMonoReten, mono.vCBSMonoReten, mono.vIBSMonoRet,
                       mono.vCBSMonoRet}))
        no->AppendChild(GerarGMonoTot(mono));
    if (AlgumPositivo({t.gEstornoCred.vIBSEstCred, t.gEstornoCred.vCBSEstCred}))
        no->AppendChild(GerarGEstornoCred(t.gEstornoCred));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSTot(const TgIBSTot& g) {
    auto no = CreateElement("gIBS");
    // Inside gIBS, the UF and municipal subtotals are always written, even when their own amounts
    // are zero.
    no->AppendChild(GerarGIBSUFTot(g.gIBSUFTot));
    no->AppendChild(GerarGIBSMunTot(g.gIBSMunTot));
    Valor(*this, *no, "W48", "vIBS", g.vIBS, "Valor da IBS");
    Valor(*this, *no, "W48", "vCredPres", g.vCredPres, "Valor do Crédito Presumido");
    Valor(*this, *no, "W49", "vCredPresCondSus", g.vCredPresCondSus, "Valor do Crédito Presumido em condição suspensiva.");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSUFTot(const TgIBSUFTot& g) {
    auto no = CreateElement("gIBSUF");
    Valor(*this, *no, "W38", "vDif", g.vDif, "Valor do Diferimento");
    Valor(*this, *no, "W39", "vDevTrib", g.vDevTrib, "Valor do tributo devolvido");
    Valor(*this, *no, "W41", "vIBSUF", g.vIBSUF, "Valor do IBS de competência da UF");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGIBSMunTot(const TgIBSMunTot& g) {
    auto no = CreateElement("gIBSMun");
    Valor(*this, *no, "W43", "vDif", g.vDif, "Valor do Diferimento");
    Valor(*this, *no, "W44", "vDevTrib", g.vDevTrib, "Valor do tributo devolvido");
    Valor(*this, *no, "W46", "vIBSMun", g.vIBSMun, "Valor do IBS de competência do Município");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGCBSTot(const TgCBSTot& g) {
    auto no = CreateElement("gCBS");
    Valor(*this, *no, "W53", "vDif", g.vDif, "Valor do Diferimento");
    Valor(*this, *no, "W54", "vDevTrib", g.vDevTrib, "Valor do tributo devolvido");
    Valor(*this, *no, "W56", "vCBS", g.vCBS, "Valor da CBS");
    Valor(*this, *no, "W56a", "vCredPres", g.vCredPres, "Valor total do crédito presumido");
    Valor(*this, *no, "W56b", "vCredPresCondSus", g.vCredPresCondSus, "Valor do Crédito Presumido em condição suspensiva.");
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGMonoTot(const TgMono& g) {
    auto no = CreateElement("gMono");
    Valor(*this, *no, "W58", "vIBSMono", g.vIBSMono, "Valor do IBS monofásico");
    Valor(*this, *no, "W59", "vCBSMono", g.vCBSMono, "Valor da CBS monofásica");
    Valor(*this, *no, "W58", "vIBSMonoReten", g.vIBSMonoReten, "Valor do IBS monofásico sujeito a retenção");
    Valor(*this, *no, "W59", "vCBSMonoReten", g.vCBSMonoReten, "Valor total da CBS monofásica sujeita a retenção");
    Valor(*this, *no, "W58", "vIBSMonoRet", g.vIBSMonoRet, "Valor do IBS monofásico retido anteriormente");
    Valor(*this, *no, "W59", "vCBSMonoRet", g.vCBSMonoRet, "Valor da CBS monofásica retida anteriormente");
    return no;
}

// ---- identification

TFiscXmlNodePtr TNFeXmlWriter::GerarGCompraGov() {
    // Returns null unless both government types are set; the reduction rate pRedutor is then
    // required.
    if (!CompraGovernamental()) return nullptr;
    const TgCompraGov& g = NFe.Ide.gCompraGov;
    auto no = CreateElement("gCompraGov");
    no->AppendChild(AddNode(tcStr, "B32", "tpEnteGov", 1, 1, 1, TpEnteGovToStr(g.tpEnteGov), "Tipo de Ente governamental"));
    no->AppendChild(AddNode(tcDe4, "B33", "pRedutor", 1, 7, 1, g.pRedutor,
                            "Percentual de redução de aliquota em compra governamental"));
    no->AppendChild(AddNode(tcStr, "B34", "tpOperGov", 1, 1, 1, TpOperGovToStr(g.tpOperGov),
                            "Tipo de Operação com o ente governamental"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGPagAntecipado() {
    const TgPagAntecipadoCollection& lista = NFe.Ide.gPagAntecipado;
    // The limit check runs before the empty test, on the full count. An empty collection returns
    // null after the check, and otherwise each key is written as a required 44-character refNFe
    // inside one gPagAntecipado node.
    AlertaLimite(lista.Count(), 99, "BB02", "refNFe", "Chave de acesso das NF-e referenciadas");
    if (lista.Count() == 0) return nullptr;
    auto no = CreateElement("gPagAntecipado");
    for (const auto& ref : lista)
        no->AppendChild(AddNode(tcStr, "BB02", "refNFe", 44, 44, 1, ref.refNFe, "Chave de acesso das NF-e referenciadas"));
    return no;
}
