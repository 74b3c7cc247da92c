// The item's other taxes (IPI, II, PIS, COFINS and their substitution forms,
// ISSQN, the ICMS due to the destination state), the returned-goods tax, the
// item's observations and its presumed credits; and the field helpers the
// group writers share.
#include <algorithm>
#include <string>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.Valores.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "platform/Utf8.h"

namespace {

// ---- PIS and COFINS share one shape; only the names differ.

struct TNomesPISCOFINS {
    // grupo is both the element name and the prefix of its child, as in PISAliq or COFINSOutr. The
    // id fields are the layout ids handed to AddNode and wAlerta.
    const char* grupo;
    const char* idCST;
    const char* idvBC;
    const char* idAliq;
    const char* tagAliq;
    const char* descAliq;
    const char* idqBCProd;
    const char* idvAliqProd;
    const char* idValor;
    const char* tagValor;
    const char* descValor;
    const char* idAlerta;
    const char* descAlerta;
    const char* msgAlerta;
};

// The initialiser order follows the struct's fields: CST Q06, vBC Q07, rate Q08, qBCProd Q10,
// vAliqProd Q11, value Q09, and the warning under Q05.
constexpr TNomesPISCOFINS kPIS{"PIS", "Q06", "Q07", "Q08", "pPIS", "Alíquota do PIS (em percentual)", "Q10", "Q11",
                               "Q09", "vPIS", "Valor do PIS", "Q05", "Grupo PIS outras operações",
                               "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                               "<vAliqProd>"};
constexpr TNomesPISCOFINS kCOFINS{"COFINS", "S06", "S07", "S08", "pCOFINS", "Alíquota da COFINS (em percentual)",
                                  "S09", "S10", "S11", "vCOFINS", "Valor do COFINS", "S05",
                                  "Grupo PIS outras operações",
                                  "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG "
                                  "<qBCProd> e <vAliqProd>"};

// The values of either tax; `faixa` is the CST's ordinal, the same for both
// code tables (01-02 by rate, 03 by quantity, 04-09 not taxed, 49-99 other).
struct TValoresPISCOFINS {
    // CST holds the code text for the tag, while faixa holds the enum value used to pick the Aliq,
    // Qtde, NT or Outr child.
    std::string CST;
    int faixa;
    Currency vBC, aliquota, valor, qBCProd, vAliqProd;
};

// These bounds are taken from the PIS enum and, by the check below, hold for COFINS as well.
constexpr int kFaixaQtde = pis03, kFaixaNTInicio = pis04, kFaixaNTFim = pis09, kFaixa99 = pis99;
// If an enumerator moved in either table, GrupoPISCOFINS would pick the wrong child for COFINS;
// this check makes the build fail instead.
static_assert(static_cast<int>(cof03) == kFaixaQtde && static_cast<int>(cof04) == kFaixaNTInicio &&
                  static_cast<int>(cof09) == kFaixaNTFim && static_cast<int>(cof99) == kFaixa99,
              "the COFINS codes follow the PIS codes one by one");

// This works like TNomesPISCOFINS but has no CST. It adds the id, tag and text of the indSoma flag
// that only the ST groups carry.
struct TNomesST {
    const char* grupo;
    const char* idvBC;
    const char* idAliq;
    const char* tagAliq;
    const char* descAliq;
    const char* idqBCProd;
    const char* idvAliqProd;
    const char* idValor;
    const char* tagValor;
    const char* descValor;
    const char* idIndSoma;
    const char* tagIndSoma;
    const char* descIndSoma;
    const char* idAlerta;
    const char* descAlerta;
    const char* msgAlerta;
};

constexpr TNomesST kPISST{"PISST", "R02", "R03", "pPIS", "Alíquota do PIS (em percentual)", "R04", "R05", "R06",
                          "vPIS", "Valor do PIS", "R07", "indSomaPISST",
                          "Indica se o valor do PIS ST compõe o valor total da NF-e", "R01",
                          "Grupo PIS outras operações",
                          "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                          "<vAliqProd>"};
constexpr TNomesST kCOFINSST{"COFINSST", "T02", "T03", "pCOFINS", "Alíquota da COFINS (em percentual)", "T04", "T05",
                             "T06", "vCOFINS", "Valor do COFINS", "T07", "indSomaCOFINSST",
                             "Indica se o valor da COFINS ST compõe o valor total da NF-e", "T01",
                             "Grupo de COFINS Substituição Tributária",
                             "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                             "<vAliqProd>"};

struct TValoresST {
    // The field order is vBC, rate, qBCProd, vAliqProd, value; the callers' brace lists rely on
    // it.
    Currency vBC, aliquota, qBCProd, vAliqProd, valor;
    std::string indSoma;  // empty: not written
};

} // namespace

// ---- shared field helpers

TFiscXmlNodePtr TNFeXmlWriter::AddNodeTaxa(const std::string& ID, const std::string& TAG, int ocorrencias,
                                           const TFiscValor& valor, const std::string& Descricao) {
    // Every rate goes through FormatoValor4ou2. The maximum length is 7 when FpUsar_tcDe4 is set
    // and 5 otherwise, read at each call.
    return AddNode(FormatoValor4ou2, ID, TAG, 1, FpUsar_tcDe4 ? 7 : 5, ocorrencias, valor, Descricao);
}

std::string TNFeXmlWriter::CodigoDoLeiaute(const std::string& codigo, bool noLeiaute, const std::string& ID,
                                           const std::string& TAG, const std::string& Descricao) {
    // An empty code is returned untouched and raises no warning. A non-empty code outside the
    // layout raises ERR_MSG_INVALIDO and comes back empty, which the caller then writes instead.
    if (noLeiaute || codigo.empty()) return codigo;
    wAlerta(ID, TAG, Descricao, ERR_MSG_INVALIDO);
    return {};
}

// ---- IPI and II

namespace {

// This is true for every CST from ipi01 to ipi55 in enum order, which selects IPINT over IPITrib
// below.
bool IPINaoTributado(TCstIpi CST) { return CST >= ipi01 && CST <= ipi55; }

} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoIPI(int i) {
    TIPI& ipi = NFe.Det[i].Imposto.IPI;
    // IPI is written only for model 55.
    if (NFe.Ide.modelo != 55) return nullptr;
    // Non-taxed CSTs are dropped unless the GerarTagIPIparaNaoTributado option asks for them.
    if (!Opcoes().GerarTagIPIparaNaoTributado && IPINaoTributado(ipi.CST)) return nullptr;
    // An item with CST ipi00, no cEnq and every value at zero is taken as having no IPI.
    if (ipi.cEnq.empty() && ipi.CST == ipi00 && ipi.vBC == 0 && ipi.qUnid == 0 && ipi.vUnid == 0 && ipi.pIPI == 0 &&
        ipi.vIPI == 0)
        return nullptr;
    auto IPI = CreateElement("IPI");
    if (NFe.infNFe.Versao < 4)
        IPI->AppendChild(AddNode(tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq,
                                 "Classe de enquadramento do IPI para Cigarros e Bebidas"));
    IPI->AppendChild(AddNode(tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd,
                             "CNPJ do produtor da mercadoria, quando diferente do emitente"));
    IPI->AppendChild(AddNode(tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo"));
    IPI->AppendChild(AddNode(tcInt, "O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle"));
    // An empty cEnq becomes "999". Because ipi is a non-const reference, the default is stored in
    // the model item, and later reads see it.
    if (ipi.cEnq.empty()) ipi.cEnq = "999";
    IPI->AppendChild(AddNode(tcStr, "O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI"));
    const std::string CST = CstIpiToStr(ipi.CST);
    // The IPINT branch writes only the CST and returns, so any values filled for a non-taxed CST
    // are not written.
    if (IPINaoTributado(ipi.CST)) {
        IPI->AddChild("IPINT")->AppendChild(
            AddNode(tcStr, "O09", "CST", 2, 2, 1, CST, "Código da situação tributária "));
        return IPI;
    }
    // Any unit quantity or unit value selects the per-unit form; a rate or base filled alongside
    // raises the warning and is not written. For example, qUnid 10, vUnid 0.5 and vBC 100 give
    // qUnid and vUnid, no vBC or pIPI, and a warning.
    const bool porUnidade = ipi.vUnid + ipi.qUnid > 0;
    if (ipi.pIPI + ipi.vBC > 0 && porUnidade)
        wAlerta("O07", "IPITrib", "IPI Tributável",
                "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>");
    TFiscXmlNode* trib = IPI->AddChild("IPITrib");
    trib->AppendChild(AddNode(tcStr, "O09", "CST", 2, 2, 1, CST, "Código da situação tributária "));
    if (porUnidade) {
        trib->AppendChild(AddNode(tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
                                  "Quantidade total na unidade padrão para tributação (somente para os produtos "
                                  "tributados por unidade)"));
        trib->AppendChild(AddNode(tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável"));
    } else {
        trib->AppendChild(AddNode(tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS"));
        trib->AppendChild(AddNodeTaxa("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI"));
    }
    trib->AppendChild(AddNode(tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI,
                              "Valor do Imposto sobre Produtos Industrializados"));
    return IPI;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoII(int i) {
    const TII& ii = NFe.Det[i].Imposto.II;
    // A CFOP starting with "3" marks an import, so II is written even with every value at zero. An
    // empty CFOP gives "" and does not count.
    const bool importacao = NFe.Det[i].Prod.CFOP.substr(0, 1) == "3";
    if (!ValorPositivo(ii.vBc) && !ValorPositivo(ii.vDespAdu) && !ValorPositivo(ii.vII) && !ValorPositivo(ii.vIOF) && !importacao)
        return nullptr;
    auto II = CreateElement("II");
    II->AppendChild(AddNode(tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS"));
    II->AppendChild(AddNode(tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu, "Valor das despesas aduaneiras"));
    II->AppendChild(AddNode(tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação"));
    II->AppendChild(AddNode(tcDe2, "P04", "vIOF", 1, 15, 1, ii.vIOF, "Valor do Imposto sobre operações Financeiras"));
    return II;
}

// ---- PIS and COFINS

namespace {

TFiscXmlNodePtr GrupoPISCOFINS(TNFeXmlWriter& w, const TNomesPISCOFINS& n, const TValoresPISCOFINS& c) {
    const bool naoTributado = c.faixa >= kFaixaNTInicio && c.faixa <= kFaixaNTFim;
    // Model 55 always gets the group. For other models, a CST that is neither non-taxed nor 99
    // gets none when every value is zero. For example, model 65 with CST 01 and all zeros returns
    // nullptr, while CST 04 or 99 still writes.
    if (w.NFe.Ide.modelo != 55 && c.vBC == 0 && c.aliquota == 0 && c.valor == 0 && c.qBCProd == 0 &&
        c.vAliqProd == 0 && !naoTributado && c.faixa != kFaixa99)
        return nullptr;
    const std::string g = n.grupo;
    auto grupo = w.CreateElement(g);
    // The lambdas append to whichever node they are handed, so one set of field writers serves the
    // Aliq, Qtde and Outr children.
    auto CST = [&] { return w.AddNode(tcStr, n.idCST, "CST", 2, 2, 1, c.CST, "Código da situação tributária "); };
    auto porAliquota = [&](TFiscXmlNode& no) {
        no.AppendChild(w.AddNode(tcDe2, n.idvBC, "vBC", 1, 15, 1, c.vBC, "Valor da BC do ICMS"));
        no.AppendChild(w.AddNodeTaxa(n.idAliq, n.tagAliq, 1, c.aliquota, n.descAliq));
    };
    auto porQuantidade = [&](TFiscXmlNode& no) {
        no.AppendChild(w.AddNode(tcDe4, n.idqBCProd, "qBCProd", 1, 16, 1, c.qBCProd, "BC da CIDE"));
        no.AppendChild(w.AddNode(tcDe4, n.idvAliqProd, "vAliqProd", 1, 15, 1, c.vAliqProd,
                                 "Valor da alíquota (em reais)"));
    };
    auto valor = [&](TFiscXmlNode& no) {
        no.AppendChild(w.AddNode(tcDe2, n.idValor, n.tagValor, 1, 15, 1, c.valor, n.descValor));
    };
    // The comparisons use enum order, so the branches follow the bands: Aliq, then Qtde, then NT,
    // and Outr for every remaining code.
    if (c.faixa < kFaixaQtde) {
        TFiscXmlNode* no = grupo->AddChild(g + "Aliq");
        no->AppendChild(CST());
        porAliquota(*no);
        valor(*no);
    } else if (c.faixa == kFaixaQtde) {
        TFiscXmlNode* no = grupo->AddChild(g + "Qtde");
        no->AppendChild(CST());
        porQuantidade(*no);
        valor(*no);
    } else if (naoTributado) {
        grupo->AddChild(g + "NT")->AppendChild(CST());
    } else {
        // In Outr, a quantity or a rate per unit above zero selects the quantity form. If the
        // percentage rate or base is filled too, the warning goes out and those two are not
        // written. For example, vBC 100, pPIS 1.65 and qBCProd 0 give vBC and pPIS.
        const bool quantidade = c.vAliqProd + c.qBCProd > 0;
        if (c.aliquota + c.vBC > 0 && quantidade) w.wAlerta(n.idAlerta, g + "Outr", n.descAlerta, n.msgAlerta);
        TFiscXmlNode* no = grupo->AddChild(g + "Outr");
        no->AppendChild(CST());
        if (quantidade)
            porQuantidade(*no);
        else
            porAliquota(*no);
        valor(*no);
    }
    return grupo;
}

TFiscXmlNodePtr GrupoST(TNFeXmlWriter& w, const TNomesST& n, const TValoresST& c) {
    // The same rule applies as in Outr, without a CST: when both forms are filled, a warning is
    // raised and only the quantity fields go out.
    const bool aliquota = c.aliquota + c.vBC > 0;
    const bool quantidade = c.vAliqProd + c.qBCProd > 0;
    if (aliquota && quantidade) w.wAlerta(n.idAlerta, n.grupo, n.descAlerta, n.msgAlerta);
    if (!aliquota && !quantidade) return nullptr;  // a value alone makes no group
    // The quantity form wins when both are filled.
    auto grupo = w.CreateElement(n.grupo);
    if (quantidade) {
        grupo->AppendChild(w.AddNode(tcDe4, n.idqBCProd, "qBCProd", 1, 16, 1, c.qBCProd, "BC da CIDE"));
        grupo->AppendChild(w.AddNode(tcDe4, n.idvAliqProd, "vAliqProd", 1, 15, 1, c.vAliqProd,
                                     "Valor da alíquota (em reais)"));
    } else {
        grupo->AppendChild(w.AddNode(tcDe2, n.idvBC, "vBC", 1, 15, 1, c.vBC, "Valor da BC do ICMS"));
        grupo->AppendChild(w.AddNodeTaxa(n.idAliq, n.tagAliq, 1, c.aliquota, n.descAliq));
    }
    grupo->AppendChild(w.AddNode(tcDe2, n.idValor, n.tagValor, 1, 15, 1, c.valor, n.descValor));
    // indSoma is written only from 4.00 and only when its text is non-empty; an earlier version
    // drops it even when it is set.
    if (w.NFe.infNFe.Versao >= 4 && !c.indSoma.empty())
        grupo->AppendChild(w.AddNode(tcStr, n.idIndSoma, n.tagIndSoma, 1, 1, 1, c.indSoma, n.descIndSoma));
    return grupo;
}

} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoPIS(int i) {
    const TPIS& p = NFe.Det[i].Imposto.PIS;
    // The CST enum is passed twice: as text for the tag and as its int value for faixa.
    return GrupoPISCOFINS(*this, kPIS, {CSTPisToStr(p.CST), p.CST, p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd});
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoCOFINS(int i) {
    const TCOFINS& c = NFe.Det[i].Imposto.COFINS;
    return GrupoPISCOFINS(*this, kCOFINS,
                          {CSTCofinsToStr(c.CST), c.CST, c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd});
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoPISST(int i) {
    const TPISST& p = NFe.Det[i].Imposto.PISST;
    // An empty result from IndSomaPISSTToStr means no indSomaPISST element is written.
    return GrupoST(*this, kPISST, {p.vBc, p.pPis, p.qBCProd, p.vAliqProd, p.vPIS, IndSomaPISSTToStr(p.indSomaPISST)});
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoCOFINSST(int i) {
    const TCOFINSST& c = NFe.Det[i].Imposto.COFINSST;
    return GrupoST(*this, kCOFINSST,
                   {c.vBC, c.pCOFINS, c.qBCProd, c.vAliqProd, c.vCOFINS, IndSomaCOFINSSTToStr(c.indSomaCOFINSST)});
}

// ---- ISSQN and the ICMS due to the destination state

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoISSQN(int i) {
    const TISSQN& s = NFe.Det[i].Imposto.ISSQN;
    const double v = NFe.infNFe.Versao;
    // The group is skipped only when base, rate and tax are not positive, cMunFG is not positive
    // and cListServ is empty.
    if (!ValorPositivo(s.vBC) && !ValorPositivo(s.vAliq) && !ValorPositivo(s.vISSQN) && s.cMunFG <= 0 && s.cListServ.empty())
        return nullptr;
    auto ISSQN = CreateElement("ISSQN");
    ISSQN->AppendChild(AddNode(tcDe2, "U02", "vBC", 1, 15, 1, s.vBC, "Valor da Base de Cálculo do ISSQN"));
    ISSQN->AppendChild(AddNodeTaxa("U03", "vAliq", 1, s.vAliq, "Alíquota"));
    ISSQN->AppendChild(AddNode(tcDe2, "U04", "vISSQN", 1, 15, 1, s.vISSQN,
                               "Valor do Imposto sobre Serviço de Qualquer Natureza"));
    ISSQN->AppendChild(AddNode(tcInt, "U05", "cMunFG", 7, 7, 1, s.cMunFG, "Código do Município FG"));
    if (!ValidarCodigoMunicipio(s.cMunFG)) wAlerta("U05", "cMunFG", "Código do Município FG", ERR_MSG_INVALIDO);
    const bool pontuado = v >= 3.1;  // 14.01 from 3.10 on
    // From 3.10 the code must be exactly 5 characters; before that it takes 3 to 4.
    ISSQN->AppendChild(AddNode(tcStr, "U06", "cListServ", pontuado ? 5 : 3, pontuado ? 5 : 4, 1, s.cListServ,
                               "Lista Prestação de Serviços"));
    if (Opcoes().ValidarListaServicos && !s.cListServ.empty()) {
        // From 3.10 the dot is dropped by taking two characters, skipping the third and taking two
        // more, so "14.01" gives "1401". std::min keeps the second substr from throwing when the
        // code is shorter than 3 characters.
        std::string codigo = pontuado ? s.cListServ.substr(0, 2) + s.cListServ.substr(std::min<size_t>(3, s.cListServ.size()), 2)
                                      : s.cListServ;
        // Text that SoNumeros rejects is not parsed; it is validated as item 0, so it raises the
        // warning only if item 0 fails ValidarItemListaServicos.
        int item = fiscstr::SoNumeros(codigo) ? std::stoi(codigo) : 0;
        if (!ValidarItemListaServicos(item))
            wAlerta("U06", "cListServ", "Lista Prestação de Serviços", ERR_MSG_INVALIDO);
    }
    // cSitTrib is written only for the 2.x versions.
    if (v >= 2 && v < 3)
        ISSQN->AppendChild(AddNode(tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(s.cSitTrib),
                                   "Código de Tributação do ISSQN"));
    // Before 3.10 the group ends here. From 3.10 the deductions, discounts, vISSRet, indISS, the
    // service and place fields and indIncentivo follow.
    if (!pontuado) return ISSQN;
    ISSQN->AppendChild(AddNode(tcDe2, "U07", "vDeducao", 1, 15, 0, s.vDeducao, "Valor da Dedução"));
    ISSQN->AppendChild(AddNode(tcDe2, "U08", "vOutro", 1, 15, 0, s.vOutro, "Valor Outras Deduções"));
    ISSQN->AppendChild(AddNode(tcDe2, "U09", "vDescIncond", 1, 15, 0, s.vDescIncond, "Valor Desconto Incondicionado"));
    ISSQN->AppendChild(AddNode(tcDe2, "U10", "vDescCond", 1, 15, 0, s.vDescCond, "Valor Desconto Condicionado"));
    ISSQN->AppendChild(AddNode(tcDe2, "U12", "vISSRet", 1, 15, 0, s.vISSRet, "Valor Retenção ISS"));
    ISSQN->AppendChild(AddNode(tcStr, "U13", "indISS", 1, 1, 1, IndISSToStr(s.indISS),
                               "Indicador da Exigibilidade do ISS"));
    ISSQN->AppendChild(AddNode(tcStr, "U14", "cServico", 1, 20, 0, s.cServico, "Código do Serviço"));
    ISSQN->AppendChild(AddNode(tcInt, "U15", "cMun", 1, 7, 0, s.cMun, "Código IBGE do município"));
    ISSQN->AppendChild(AddNode(tcInt, "U16", "cPais", 1, 4, 0, s.cPais, "Código do País"));
    ISSQN->AppendChild(AddNode(tcStr, "U17", "nProcesso", 1, 30, 0, s.nProcesso, "Número do Processo"));
    ISSQN->AppendChild(AddNode(tcStr, "U18", "indIncentivo", 1, 1, 1, IndIncentivoToStr(s.indIncentivo),
                               "Indicador de Incentivo Fiscal"));
    return ISSQN;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoICMSUFDest(int i) {
    const TICMSUFDest& d = NFe.Det[i].Imposto.ICMSUFDest;
    // The group is always built when this is called; only vBCFCPUFDest depends on the version,
    // being written from 4.00.
    auto g = CreateElement("ICMSUFDest");
    g->AppendChild(AddNode(tcDe2, "NA03", "vBCUFDest", 1, 15, 1, d.vBCUFDest,
                           "Valor da BC do ICMS na UF do destinatário"));
    if (NFe.infNFe.Versao >= 4)
        g->AppendChild(AddNode(tcDe2, "NA04", "vBCFCPUFDest", 1, 15, 1, d.vBCFCPUFDest,
                               "Valor da BC do ICMS na UF do destinatário"));
    g->AppendChild(AddNodeTaxa("NA05", "pFCPUFDest", 1, d.pFCPUFDest,
                               "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"));
    g->AppendChild(AddNodeTaxa("NA07", "pICMSUFDest", 1, d.pICMSUFDest, "Alíquota interna da UF do destinatário"));
    // pICMSInter uses tcDe2 with length 5 rather than AddNodeTaxa, so FpUsar_tcDe4 does not change
    // it.
    g->AppendChild(AddNode(tcDe2, "NA09", "pICMSInter", 1, 5, 1, d.pICMSInter,
                           "Alíquota interestadual das UF envolvidas"));
    g->AppendChild(AddNodeTaxa("NA11", "pICMSInterPart", 1, d.pICMSInterPart,
                               "Percentual provisório de partilha entre os Estados"));
    g->AppendChild(AddNode(tcDe2, "NA13", "vFCPUFDest", 1, 15, 1, d.vFCPUFDest,
                           "Valor do ICMS realtivo ao Fundo de Combate à Pobreza"));
    g->AppendChild(AddNode(tcDe2, "NA15", "vICMSUFDest", 1, 15, 1, d.vICMSUFDest,
                           "Valor do ICMS de partilha para a UF do destinatário"));
    g->AppendChild(AddNode(tcDe2, "NA17", "vICMSUFRemet", 1, 15, 1, d.vICMSUFRemet,
                           "Valor do ICMS de partilha para a UF do remetente"));
    return g;
}

// ---- returned goods, observations, presumed credits

TFiscXmlNodePtr TNFeXmlWriter::GerarImpostoDevol(int i) {
    const TDetCollectionItem& det = NFe.Det[i];
    // The group is always built when this is called; vIPIDevol is nested in its own IPI child
    // after pDevol.
    auto devol = CreateElement("impostoDevol");
    devol->AppendChild(AddNode(tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol, "Percentual da Mercadoria Devolvida"));
    devol->AddChild("IPI")->AppendChild(
        AddNode(tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI Devolvido"));
    return devol;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarObservacao(const std::string& nome, const std::string& xCampo,
                                               const std::string& xTexto, const std::string& idCampo,
                                               const std::string& idTexto) {
    auto no = CreateElement(nome);
    // The attribute keeps xCampo untrimmed; only the length check below uses the trimmed text.
    no->SetAttribute("xCampo", xCampo);
    const std::string campo = fiscstr::Trim(xCampo);
    // The trimmed text is measured with utf8::Length. Over 20 raises ERR_MSG_MAIOR and empty
    // raises ERR_MSG_VAZIO, and in both cases the node is still returned.
    if (utf8::Length(campo) > 20)
        wAlerta(idCampo, "xCampo", "Identificação do Campo", ERR_MSG_MAIOR);
    else if (campo.empty())
        wAlerta(idCampo, "xCampo", "Identificação do Campo", ERR_MSG_VAZIO);
    no->AppendChild(AddNode(tcStr, idTexto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarObsItem(int i) {
    const TDetCollectionItem& det = NFe.Det[i];
    // Only xTexto decides: an observation with xCampo but no text is neither written nor checked.
    if (det.obsCont.xTexto.empty() && det.obsFisco.xTexto.empty()) return nullptr;
    auto obs = CreateElement("obsItem");
    const TobsItem& cont = det.obsCont;
    const TobsItem& fisco = det.obsFisco;
    // Each observation passes its own ids, so the shared helper warns under VA03 and VA04 for
    // obsCont, or VA06 and VA07 for obsFisco.
    if (!cont.xTexto.empty()) obs->AppendChild(GerarObservacao("obsCont", cont.xCampo, cont.xTexto, "VA03", "VA04"));
    if (!fisco.xTexto.empty())
        obs->AppendChild(GerarObservacao("obsFisco", fisco.xCampo, fisco.xTexto, "VA06", "VA07"));
    return obs;
}

TFiscXmlNodes TNFeXmlWriter::GerarGruposCredPresumido(int i) {
    const TCredPresumidoCollection& lista = NFe.Det[i].Prod.CredPresumido;
    TFiscXmlNodes nos;
    // One gCred is built per entry, in list order.
    for (const auto& cred : lista) {
        auto g = CreateElement("gCred");
        g->AppendChild(AddNode(tcStr, "I05h", "cCredPresumido", 8, 10, 1, cred.cCredPresumido,
                               "Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item"));
        g->AppendChild(AddNodeTaxa("I05i", "pCredPresumido", 1, cred.pCredPresumido, "Percentual do Crédito Presumido"));
        g->AppendChild(AddNode(tcDe2, "I05j", "vCredPresumido", 1, 15, 1, cred.vCredPresumido,
                               "Valor do Crédito Presumido"));
        nos.push_back(std::move(g));
    }
    // The limit of 4 is checked after all entries are built, so any extra entries still go out.
    AlertaLimite(lista.Count(), 4, "I05g", "gCred", "Quantidade de Documento Fiscal");
    return nos;
}
