// The groups particular to a kind of product: veicProd, med, arma and comb.
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.Valores.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscFormatoCampo.h"

namespace {

constexpr int kCodigoANPGLP = 210203001;
constexpr const char* kDescUFCons = "Sigla da UF de consumo";


} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarProdVeicProd(int i) {
    const TveicProd& v = NFe.Det[i].Prod.veicProd;
    // An item whose chassis is empty or only spaces is treated as not a vehicle, and the method
    // returns null with no group.
    if (fiscstr::Trim(v.chassi).empty()) return nullptr;
    // Versao is compared as a number, so 2.00 and anything above it, such as 3.10 or 4.00, take
    // the tags cilin and CMT and the three trailing fields J24 to J26; a version below 2 keeps CM3
    // and CMKG and stops after cMod.
    const bool desde200 = NFe.infNFe.Versao >= 2;
    auto no = CreateElement("veicProd");
    no->AppendChild(AddNode(tcStr, "J02", "tpOp", 1, 1, 1, TipoOperacaoToStr(v.tpOP), "Tipo da operação"));
    no->AppendChild(AddNode(tcStr, "J03", "chassi", 17, 17, 1, v.chassi, "Número do chassi"));
    no->AppendChild(AddNode(tcStr, "J04", "cCor", 1, 4, 1, v.cCor, "Cor do Veículo"));
    no->AppendChild(AddNode(tcStr, "J05", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor"));
    no->AppendChild(AddNode(tcStr, "J06", "pot", 1, 4, 1, v.pot, "Potência Motor"));
    // Only the element name depends on the version. The id stays J07 and the length is fixed at
    // exactly 4 under either name, as it is for J13 at exactly 9.
    no->AppendChild(AddNode(tcStr, "J07", desde200 ? "cilin" : "CM3", 4, 4, 1, v.Cilin, "Cilindradas"));
    no->AppendChild(AddNode(tcStr, "J08", "pesoL", 0, 9, 1, v.pesoL, "Peso Líquido (em kg)"));
    no->AppendChild(AddNode(tcStr, "J09", "pesoB", 0, 9, 1, v.pesoB, "Peso Bruto (em kg)"));
    no->AppendChild(AddNode(tcStr, "J10", "nSerie", 0, 9, 1, v.nSerie, "Número de série"));
    no->AppendChild(AddNode(tcStr, "J11", "tpComb", 1, 2, 1, v.tpComb, "Tipo de combustível"));
    no->AppendChild(AddNode(tcStr, "J12", "nMotor", 0, 21, 1, v.nMotor, "Número de Motor"));
    no->AppendChild(AddNode(tcStr, "J13", desde200 ? "CMT" : "CMKG", 9, 9, 1, v.CMT, "Capacidade Máxima de Tração"));
    no->AppendChild(AddNode(tcStr, "J14", "dist", 0, 4, 1, v.dist, "Distância entre os eixos"));
    no->AppendChild(AddNode(tcInt, "J16", "anoMod", 0, 4, 1, v.anoMod, "Ano do Modelo de Fabricação"));
    no->AppendChild(AddNode(tcInt, "J17", "anoFab", 0, 4, 1, v.anoFab, "Ano de Fabricação"));
    no->AppendChild(AddNode(tcStr, "J18", "tpPint", 0, 1, 1, v.tpPint, "Tipo de Pintura"));
    no->AppendChild(AddNode(tcInt, "J19", "tpVeic", 0, 2, 1, v.tpVeic, "Tipo de Veículo"));
    no->AppendChild(AddNode(tcInt, "J20", "espVeic", 0, 1, 1, v.espVeic, "Espécie de veículo"));
    no->AppendChild(AddNode(tcStr, "J21", "VIN", 0, 1, 1, v.VIN, "Condição do VIN"));
    // Like tpOP above, condVeic is an enumerated value, and it is written as the string its
    // converter returns.
    no->AppendChild(AddNode(tcStr, "J22", "condVeic", 0, 1, 1, CondicaoVeiculoToStr(v.condVeic), "Condições do Veículo"));
    no->AppendChild(AddNode(tcStr, "J23", "cMod", 0, 6, 1, v.cMod, "Modelo do Veículo"));
    if (desde200) {
        no->AppendChild(AddNode(tcStr, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN, "Código da Cor DENATRAN"));
        no->AppendChild(AddNode(tcInt, "J25", "lota", 1, 3, 1, v.lota, "Indicador de lotação"));
        no->AppendChild(AddNode(tcInt, "J26", "tpRest", 1, 1, 1, v.tpRest, "Restrição"));
    }
    return no;
}

// From 4.00 a medicine carries its ANVISA code instead of the batch, which
// moved to rastro.
TFiscXmlNodes TNFeXmlWriter::GerarProdMed(int i) {
    // Builds one med node per entry of the item's collection, in collection order, and hands the
    // list to the caller to attach. An empty collection returns an empty list.
    const TMedCollection& lista = NFe.Det[i].Prod.med;
    // Before 4.00 each entry writes its batch number, quantity and the manufacture and expiry
    // dates. From 4.00 it writes the ANVISA code and the exemption reason instead. vPMC follows in
    // both cases.
    const bool desde400 = NFe.infNFe.Versao >= 4;
    TFiscXmlNodes nos;
    for (const TMedCollectionItem& m : lista) {
        auto no = CreateElement("med");
        if (desde400) {
            no->AppendChild(AddNode(tcStr, "K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA, "Código de Produto da ANVISA"));
            // The sixth argument 0 makes xMotivoIsencao optional, while cProdANVISA, with 1, is
            // required at 6 to 13 characters.
            no->AppendChild(AddNode(tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao,
                                    "Código de Produto da ANVISA"));
        } else {
            no->AppendChild(AddNode(tcStr, "K02", "nLote", 1, 20, 1, m.nLote, "Número do Lote do medicamento"));
            no->AppendChild(AddNode(tcDe3, "K03", "qLote", 0, 11, 1, m.qLote,
                                    "Quantidade de produto no Lote do medicamento"));
            no->AppendChild(AddNode(tcDat, "K04", "dFab", 10, 10, 1, m.dFab, "Data de fabricação"));
            no->AppendChild(AddNode(tcDat, "K05", "dVal", 10, 10, 1, m.dVal, "Data de validade"));
        }
        no->AppendChild(AddNode(tcDe2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor"));
        nos.push_back(std::move(no));
    }
    // The limit passed is 1 from 4.00 and 500 before. The check runs after the loop, so every
    // entry has already become a node whatever the count. For example, two entries under 4.00
    // still return two nodes.
    AlertaLimite(lista.Count(), desde400 ? 1 : 500, "K01", "med", kDescNumeroItem);
    return nos;
}

// Same shape as GerarProdMed but with no version split: one arma node per entry, four required
// fields each, and a limit of 500 handed to AlertaLimite after the loop.
TFiscXmlNodes TNFeXmlWriter::GerarProdArma(int i) {
    const TArmaCollection& lista = NFe.Det[i].Prod.arma;
    TFiscXmlNodes nos;
    for (const TArmaCollectionItem& a : lista) {
        auto no = CreateElement("arma");
        no->AppendChild(AddNode(tcStr, "L02", "tpArma", 1, 1, 1, TipoArmaToStr(a.tpArma),
                                "Indicador do tipo de arma de fogo"));
        no->AppendChild(AddNode(tcStr, "L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série"));
        no->AppendChild(AddNode(tcStr, "L04", "nCano", 1, 15, 1, a.nCano, "Numero de série do cano"));
        no->AppendChild(AddNode(tcStr, "L05", "descr", 1, 256, 1, a.descr, "Descrição completa"));
        nos.push_back(std::move(no));
    }
    AlertaLimite(lista.Count(), 500, "L01", "arma", kDescNumeroItem);
    return nos;
}

// Returns null when cProdANP is zero or negative, which marks the item as not a fuel. After
// cProdANP, the version picks the pre-4.00 gas share or the 4.00 description and GLP block. Then
// the layout splits: the older one with ICMS groups, or the current one with UFCons, CIDE,
// encerrante, pBio and origComb.
TFiscXmlNodePtr TNFeXmlWriter::GerarProdComb(int i) {
    const TComb& c = NFe.Det[i].Prod.comb;
    if (c.cProdANP <= 0) return nullptr;
    // Kept as a double so the thresholds 2 and 4 are compared against fractional versions such as
    // 3.10 directly.
    const double versao = NFe.infNFe.Versao;
    auto no = CreateElement("comb");
    no->AppendChild(AddNode(tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP"));
    if (versao < 4) {
        no->AppendChild(AddNode(tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN, "Percentual de Gás Natural"));
    } else {
        no->AppendChild(AddNode(tcStr, "LA03", "descANP", 2, 95, 1, c.descANP, "Descrição do produto conforme ANP"));
        // Only this exact code gets the three GLP shares and vPart. For example, cProdANP
        // 210203001 writes LA03a to LA03d, while any other code goes straight on to CODIF.
        if (c.cProdANP == kCodigoANPGLP) {
            // A share of exactly 100 % is written as "100.00" and may be left out.
            auto percentual = [this](const char* id, const char* tag, Currency valor, const char* desc) {
                // The comparison with 100 is exact on Currency. A value of 100 takes tcDe2 and is
                // optional, while 99.5 or 0 takes tcDe4 and is required.
                const bool cem = valor == Currency(100);
                return AddNode(cem ? tcDe2 : tcDe4, id, tag, 1, 7, cem ? 0 : 1, valor, desc);
            };
            no->AppendChild(percentual("LA03a", "pGLP", c.pGLP, "Percentual do GLP derivado do petróleo no produto GLP"));
            no->AppendChild(percentual("LA03b", "pGNn", c.pGNn,
                                       "Percentual de Gás Natural Nacional – GLGNn para o produto GLP"));
            no->AppendChild(percentual("LA03c", "pGNi", c.pGNi,
                                       "Percentual de Gás Natural Importado – GLGNi para o produto GLP"));
            no->AppendChild(AddNode(tcDe2, "LA03d", "vPart", 1, 15, 0, c.vPart, "Valor de partida"));
        }
    }
    // CODIF is written only when it is non-blank after trimming. qTemp below is written whenever
    // it is nonzero, including a negative value.
    if (!fiscstr::Trim(c.CODIF).empty())
        no->AppendChild(AddNode(tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF, "Código de autorização / registro do CODIF"));
    if (c.qTemp != Currency(0))
        no->AppendChild(AddNode(tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp,
                                "Quantidade de combustível faturada à temperatura ambiente."));
    // The old layout applies only below version 2 and only when at least one of the eight ICMS,
    // interstate or consumption amounts is positive. A pre-2.00 note with all of them zero or
    // negative falls through to the current layout.
    const bool leiauteAntigo =
        versao < 2 && (ValorPositivo(c.ICMS.vBCICMS) || ValorPositivo(c.ICMS.vICMS) || ValorPositivo(c.ICMS.vBCICMSST) ||
                       ValorPositivo(c.ICMS.vICMSST) || ValorPositivo(c.ICMSInter.vBCICMSSTDest) ||
                       ValorPositivo(c.ICMSInter.vICMSSTDest) || ValorPositivo(c.ICMSCons.vBCICMSSTCons) ||
                       ValorPositivo(c.ICMSCons.vICMSSTCons));
    // This branch returns early, so it writes no comb-level UFCons, encerrante, pBio or origComb.
    // ICMSComb is built without any check, while the CIDE, Inter and Cons builders decide for
    // themselves and may give null.
    if (leiauteAntigo) {
        no->AppendChild(GerarProdCombCIDE(i));
        no->AppendChild(GerarProdCombICMS(i));
        no->AppendChild(GerarProdCombICMSInter(i));
        no->AppendChild(GerarProdCombICMSCons(i));
        return no;
    }
    no->AppendChild(AddNode(tcStr, "L120", "UFCons", 2, 2, 1, c.UFcons, kDescUFCons));
    // The node is appended before validation, so an invalid UF still appears in the XML, and
    // wAlerta records a warning next to it.
    if (!ValidarUF(c.UFcons)) wAlerta("L120", "UFcons", kDescUFCons, ERR_MSG_INVALIDO);
    no->AppendChild(GerarProdCombCIDE(i));
    // The encerrante group is tied to a positive nozzle number; GerarProdCombEncerrante itself
    // does no check.
    if (c.encerrante.nBico > 0) no->AppendChild(GerarProdCombEncerrante(i));
    no->AppendChild(AddNode(tcDe4, "LA17", "pBio", 1, 7, 0, c.pBio, "Percentual do índice de mistura do Biodiesel"));
    // Each origComb node returned is attached after pBio, in collection order. With no entries,
    // pBio is the last child.
    AnexarTodos(*no, GerarProdCombOrigComb(i));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarProdCombCIDE(int i) {
    const TCIDE& cide = NFe.Det[i].Prod.comb.CIDE;
    // CIDE is written when at least one of its three values is positive. Once written, all three
    // are required, so a zero rate is written as well.
    if (!ValorPositivo(cide.qBCProd) && !ValorPositivo(cide.vAliqProd) && !ValorPositivo(cide.vCIDE)) return nullptr;
    auto no = CreateElement("CIDE");
    no->AppendChild(AddNode(tcDe4, "L106", "qBCProd", 1, 16, 1, cide.qBCProd, "BC da CIDE"));
    no->AppendChild(AddNode(tcDe4, "L107", "vAliqProd", 1, 15, 1, cide.vAliqProd, "Valor da alíquota (em reais)"));
    no->AppendChild(AddNode(tcDe2, "L108", "vCIDE", 1, 15, 1, cide.vCIDE, "Valor da CIDE"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarProdCombEncerrante(int i) {
    const Tencerrante& e = NFe.Det[i].Prod.comb.encerrante;
    auto no = CreateElement("encerrante");
    // nBico, which gated this group in the caller, is required here; nBomba is the only optional
    // field.
    no->AppendChild(AddNode(tcInt, "LA12", "nBico", 1, 3, 1, e.nBico, "Número de identificação do bico"));
    no->AppendChild(AddNode(tcInt, "LA13", "nBomba", 1, 3, 0, e.nBomba, "Número de identificação da bomba"));
    no->AppendChild(AddNode(tcInt, "LA14", "nTanque", 1, 3, 1, e.nTanque, "Número de identificação do tanque"));
    no->AppendChild(AddNode(tcDe3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni,
                            "Valor do Encerrante no início do abastecimento"));
    no->AppendChild(AddNode(tcDe3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin,
                            "Valor do Encerrante no final do abastecimento"));
    return no;
}

// This builder has no emptiness check of its own. In the old layout it runs whenever that branch
// is taken, and all four amounts are written as required.
TFiscXmlNodePtr TNFeXmlWriter::GerarProdCombICMS(int i) {
    const TICMSComb& icms = NFe.Det[i].Prod.comb.ICMS;
    auto no = CreateElement("ICMSComb");
    no->AppendChild(AddNode(tcDe2, "L110", "vBCICMS", 1, 15, 1, icms.vBCICMS, "BC do ICMS"));
    no->AppendChild(AddNode(tcDe2, "L111", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS"));
    no->AppendChild(AddNode(tcDe2, "L112", "vBCICMSST", 1, 15, 1, icms.vBCICMSST, "BC do ICMS ST retido"));
    no->AppendChild(AddNode(tcDe2, "L113", "vICMSST", 1, 15, 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarProdCombICMSInter(int i) {
    const TICMSInter& inter = NFe.Det[i].Prod.comb.ICMSInter;
    // ICMSInter is skipped only when neither destination amount is positive.
    if (!ValorPositivo(inter.vBCICMSSTDest) && !ValorPositivo(inter.vICMSSTDest)) return nullptr;
    auto no = CreateElement("ICMSInter");
    no->AppendChild(AddNode(tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, inter.vBCICMSSTDest,
                            "BC do ICMS ST da UF de destino"));
    no->AppendChild(AddNode(tcDe2, "L116", "vICMSSTDest", 1, 15, 1, inter.vICMSSTDest,
                            "Valor do ICMS Substituição Tributaria da UF de Destino"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarProdCombICMSCons(int i) {
    const TICMSCons& cons = NFe.Det[i].Prod.comb.ICMSCons;
    // A filled UFcons alone is enough to write the group. For example, both amounts at 0 with
    // UFcons "SP" writes ICMSCons with two zero amounts.
    if (!ValorPositivo(cons.vBCICMSSTCons) && !ValorPositivo(cons.vICMSSTCons) && fiscstr::Trim(cons.UFcons).empty())
        return nullptr;
    auto no = CreateElement("ICMSCons");
    no->AppendChild(AddNode(tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, cons.vBCICMSSTCons,
                            "Valor do ICMS ST da UF de consumo"));
    no->AppendChild(AddNode(tcDe2, "L119", "vICMSSTCons", 1, 15, 1, cons.vICMSSTCons,
                            "Valor do ICMS Substituição Tributaria da UF de Consumo"));
    // Same id and tag as the comb-level UFCons, but read from the ICMSCons field, and checked with
    // the same ValidarUF and warning text.
    no->AppendChild(AddNode(tcStr, "L120", "UFCons", 2, 2, 1, cons.UFcons, kDescUFCons));
    if (!ValidarUF(cons.UFcons)) wAlerta("L120", "UFcons", kDescUFCons, ERR_MSG_INVALIDO);
    return no;
}

// One origComb node per entry, with empty descriptions. The count is passed to AlertaLimite with a
// limit of 30 after the loop.
TFiscXmlNodes TNFeXmlWriter::GerarProdCombOrigComb(int i) {
    const TorigCombCollection& lista = NFe.Det[i].Prod.comb.origComb;
    TFiscXmlNodes nos;
    for (const TorigCombCollectionItem& o : lista) {
        auto no = CreateElement("origComb");
        no->AppendChild(AddNode(tcStr, "LA19", "indImport", 1, 1, 1, IndImportToStr(o.indImport), ""));
        no->AppendChild(AddNode(tcInt, "LA20", "cUFOrig", 2, 2, 1, o.cUFOrig, ""));
        no->AppendChild(AddNode(tcDe4, "LA21", "pOrig", 1, 7, 1, o.pOrig, ""));
        nos.push_back(std::move(no));
    }
    AlertaLimite(lista.Count(), 30, "LA18", "origComb", "");
    return nos;
}
