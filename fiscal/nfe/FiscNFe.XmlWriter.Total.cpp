// The document's totals, copied from the model as they stand: the writer adds
// nothing up.
#include <initializer_list>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.Valores.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"

// The children go in the order appended here: ICMSTot, then ISSQNtot and retTrib (either may come
// back as nullptr when its values are empty), then the IBS/CBS totals, and vNFTot last. vNFTot is
// passed occurrence 0, where most ICMS totals get 1.
TFiscXmlNodePtr TNFeXmlWriter::GerarTotal() {
    auto total = CreateElement("total");
    total->AppendChild(GerarICMSTot());
    total->AppendChild(GerarISSQNtot());
    total->AppendChild(GerarRetTrib());
    total->AppendChild(GerarIBSCBSTot(NFe.Total.IBSCBSTot));
    total->AppendChild(AddNode(tcDe2, "W60", "vNFTot", 1, 15, 0, NFe.Total.vNFTot,
                               "Valor Total da NF considerando os impostos por fora IBS, CBS e IS"));
    return total;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarICMSTot() {
    const TICMSTot& t = NFe.Total.ICMSTot;
    const double v = NFe.infNFe.Versao;
    auto g = CreateElement("ICMSTot");
    // The lambda fixes type tcDe2 and length 1 to 15, so each field differs only in id, tag,
    // occurrence, value and text. It appends to g by reference, so the fields land in the element
    // in call order.
    auto campo = [&](const char* id, const char* tag, int oc, Currency valor, const char* descricao) {
        g->AppendChild(AddNode(tcDe2, id, tag, 1, 15, oc, valor, descricao));
    };
    campo("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
    campo("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
    // Fields depend on the layout version. Below 3.10 none of the guarded fields are written. At
    // 3.10, vICMSDeson and the three interstate-share fields are written, but not vFCP, the FCP ST
    // fields, the single-phase fields or vIPIDevol. At 4.00 all of them are written.
    if (v >= 3.1) {
        campo("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
        campo("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
        campo("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
        campo("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
    }
    // vFCP sits between the interstate fields and vBCST because the element order is the call
    // order; moving this call moves the tag.
    if (v >= 4) campo("W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    campo("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
    campo("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
    if (v >= 4) {
        campo("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
        campo("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
        // The quantities go with two decimals here, as the layout's totals take them.
        campo("W06b1", "qBCMono", 0, t.qBCMono, "Quantidade tributada");
        campo("W06c", "vICMSMono", 0, t.vICMSMono, "Valor do ICMS próprio");
        campo("W06c1", "qBCMonoReten", 0, t.qBCMonoReten, "Quantidade tributada sujeita a retenção");
        campo("W06d", "vICMSMonoReten", 0, t.vICMSMonoReten, "Valor do ICMS com retenção");
        campo("W06d1", "qBCMonoRet", 0, t.qBCMonoRet, "Quantidade tributada retida anteriormente");
        campo("W06e", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor do ICMS retido anteriormente");
    }
    campo("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    campo("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    campo("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    campo("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
    campo("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
    campo("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    if (v >= 4) campo("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
    campo("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    campo("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
    campo("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
    campo("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    campo("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
    return g;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarISSQNtot() {
    const TISSQNtot& t = NFe.Total.ISSQNtot;
    // Only these five values decide whether the group exists. A note whose ISSQN totals carry just
    // vDeducao or vISSRet, for example, gets no ISSQNtot at all.
    if (!AlgumValorPositivo({t.vServ, t.vBC, t.vISS, t.vPIS, t.vCOFINS})) return nullptr;
    auto g = CreateElement("ISSQNtot");
    auto campo = [&](const char* id, const char* tag, Currency valor, const char* descricao) {
        g->AppendChild(AddNode(tcDe2, id, tag, 1, 15, 0, valor, descricao));
    };
    campo("W18", "vServ", t.vServ,
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    campo("W19", "vBC", t.vBC, "Valor da BC do ICMS");
    campo("W20", "vISS", t.vISS, "Valor do Imposto sobre Serviço");
    campo("W21", "vPIS", t.vPIS, "Valor do PIS");
    campo("W22", "vCOFINS", t.vCOFINS, "Valor do COFINS");
    // Before 3.10 the group ends after vCOFINS. dCompet, the deductions, the discounts, vISSRet
    // and cRegTrib are written only from 3.10 on.
    if (NFe.infNFe.Versao < 3.1) return g;
    // dCompet is a date of fixed length 10 and, unlike the money fields of this group, is passed
    // occurrence 1.
    g->AppendChild(AddNode(tcDat, "W22a", "dCompet", 10, 10, 1, t.dCompet, "Data da Prestação do Serviço"));
    campo("W22b", "vDeducao", t.vDeducao, "Valor da Dedução");
    campo("W22c", "vOutro", t.vOutro, "Valor Outras Deduções");
    campo("W22d", "vDescIncond", t.vDescIncond, "Valor Desconto Incondicionado");
    campo("W22e", "vDescCond", t.vDescCond, "Valor Desconto Condicionado");
    campo("W22f", "vISSRet", t.vISSRet, "Valor Retenção ISS");
    // With RTISSNenhum there is no regime code to write, so the cRegTrib element is not built at
    // all.
    if (t.cRegTrib != RTISSNenhum)
        g->AppendChild(AddNode(tcStr, "W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(t.cRegTrib),
                               "Código do Regime Especial de Tributação"));
    return g;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarRetTrib() {
    const TretTrib& t = NFe.Total.retTrib;
    // All seven retained values are checked, and any single positive one is enough for the group
    // to be built with all seven fields passed to AddNode.
    if (!AlgumValorPositivo({t.vRetPIS, t.vRetCOFINS, t.vRetCSLL, t.vBCIRRF, t.vIRRF, t.vBCRetPrev, t.vRetPrev}))
        return nullptr;
    auto g = CreateElement("retTrib");
    auto campo = [&](const char* id, const char* tag, Currency valor, const char* descricao) {
        g->AppendChild(AddNode(tcDe2, id, tag, 1, 15, 0, valor, descricao));
    };
    campo("W24", "vRetPIS", t.vRetPIS, "Valor Retido do PIS");
    campo("W25", "vRetCOFINS", t.vRetCOFINS, "Valor Retido do COFINS");
    campo("W26", "vRetCSLL", t.vRetCSLL, "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
    campo("W27", "vBCIRRF", t.vBCIRRF, "Base de Cálculo do IRRF");
    campo("W28", "vIRRF", t.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
    campo("W29", "vBCRetPrev", t.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
    campo("W30", "vRetPrev", t.vRetPrev, "Valor da Retenção da Previdência Social");
    return g;
}
