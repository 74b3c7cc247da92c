// The item's ICMS group: one group chosen by the tax situation (CST or, for
// the Simples Nacional regime, CSOSN), with the fields of that situation.
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.Valores.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"

namespace {

// The layout's dictionary of the ICMS fields. A group that uses another
// identifier, type or description for a field says so where it writes it.
struct TCampoICMS {
    // tag is the element name and the lookup key of CampoICMS. id is not unique: several entries
    // share N15, N17 or N27a.
    std::string_view tag;
    std::string_view id;
    TFiscTipoCampo tipo;  // of amounts, quantities and codes
    bool taxa;            // a rate: the writer's rate format and limits
    // These are the length limits passed to AddNode. Rate fields written through AddNodeTaxa do
    // not use them.
    int min, max;
    std::string_view descricao;
    Currency TICMS::*valor;  // nullptr for codes and texts
};

// The lookup is by tag, so the order of entries does not matter. Each group writes its fields in
// the order of its own calls, and every tag a group uses needs an entry here.
constexpr TCampoICMS kCampos[] = {
    {"orig", "N11", tcStr, false, 1, 1, "Origem da mercadoria", nullptr},
    {"CST", "N12", tcStr, false, 2, 2, "Código da situação tributária ", nullptr},
    {"CSOSN", "N12a", tcStr, false, 3, 3, "Código de Situação da Operação – Simples Nacional", nullptr},
    {"modBC", "N13", tcStr, false, 1, 1, "Modalidade de determinação da BC do ICMS", nullptr},
    {"pRedBC", "N14", tcDe2, true, 1, 5, "Percentual da Redução de BC", &TICMS::pRedBC},
    {"cBenefRBC", "N14a", tcStr, false, 8, 10,
     "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC.", nullptr},
    {"vBC", "N15", tcDe2, false, 1, 15, "Valor da BC do ICMS", &TICMS::vBC},
    {"pICMS", "N16", tcDe2, true, 1, 5, "Alíquota do imposto", &TICMS::pICMS},
    {"vICMSOp", "N16a", tcDe2, false, 1, 15, "Valor do ICMS", &TICMS::vICMSOp},
    {"pDif", "N16b", tcDe2, true, 1, 5, "Percentual do diferimento", &TICMS::pDif},
    {"vICMSDif", "N16c", tcDe2, false, 1, 15, "Valor do ICMS", &TICMS::vICMSDif},
    {"vICMS", "N17", tcDe2, false, 1, 15, "Valor do ICMS", &TICMS::vICMS},
    {"vBCFCP", "N17a", tcDe2, false, 1, 15, "Valor da Base de Cálculo do FCP", &TICMS::vBCFCP},
    {"pFCP", "N17b", tcDe2, true, 1, 5, "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)",
     &TICMS::pFCP},
    {"vFCP", "N17c", tcDe2, false, 1, 15, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)",
     &TICMS::vFCP},
    {"pFCPDif", "N17d", tcDe2, true, 1, 5,
     "Percentual do diferimento do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMS::pFCPDif},
    {"vFCPDif", "N17e", tcDe2, false, 1, 15,
     "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido", &TICMS::vFCPDif},
    {"vFCPEfet", "N17f", tcDe2, false, 1, 15, "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)",
     &TICMS::vFCPEfet},
    {"modBCST", "N18", tcStr, false, 1, 1, "Modalidade de determinação da BC do ICMS ST", nullptr},
    {"pMVAST", "N19", tcDe2, true, 1, 5, "Percentual da margem de valor Adicionado do ICMS ST", &TICMS::pMVAST},
    {"pRedBCST", "N20", tcDe2, true, 1, 5, "Percentual da Redução de BC do ICMS ST", &TICMS::pRedBCST},
    {"vBCST", "N21", tcDe2, false, 1, 15, "Valor da BC do ICMS ST", &TICMS::vBCST},
    {"pICMSST", "N22", tcDe2, true, 1, 5, "Alíquota do imposto do ICMS ST", &TICMS::pICMSST},
    {"vICMSST", "N23", tcDe2, false, 1, 15, "Valor do ICMS Substituição Tributaria", &TICMS::vICMSST},
    {"vBCFCPST", "N23a", tcDe2, false, 1, 15, "Valor da Base de Cálculo do FCP por Substituição Tributária",
     &TICMS::vBCFCPST},
    {"pFCPST", "N23b", tcDe2, true, 1, 5, "Percentual do FCP retido por Substituição Tributária", &TICMS::pFCPST},
    {"vFCPST", "N23d", tcDe2, false, 1, 15, "Valor do FCP retido por Substituição Tributária", &TICMS::vFCPST},
    {"UFST", "N24", tcStr, false, 2, 2, "UF para qual é devido o ICMS ST", nullptr},
    {"pBCOp", "N25", tcDe2, true, 1, 5, "Percentual da BC operação própria", &TICMS::pBCOp},
    {"vBCSTRet", "N26", tcDe2, false, 1, 15, "Valor da BC do ICMS ST Retido", &TICMS::vBCSTRet},
    {"pST", "N26.1", tcDe2, true, 1, 5, "Alíquota suportada pelo Consumidor Final", &TICMS::pST},
    {"vICMSSubstituto", "N26b", tcDe2, false, 1, 15, "Valor do ICMS Substituto", &TICMS::vICMSSubstituto},
    {"vICMSSTRet", "N27", tcDe2, false, 1, 15, "Valor do ICMS Substituição Tributaria Retido", &TICMS::vICMSSTRet},
    {"vBCFCPSTRet", "N27a", tcDe2, false, 1, 15, "Valor da Base de Cálculo do FCP por Substituição Tributária",
     &TICMS::vBCFCPSTRet},
    {"pFCPSTRet", "N27b", tcDe2, true, 1, 5, "Percentual do FCP retido anteriormente por Substituição Tributária",
     &TICMS::pFCPSTRet},
    {"vFCPSTRet", "N27d", tcDe2, false, 1, 15, "Valor do FCP retido por Substituição Tributária",
     &TICMS::vFCPSTRet},
    {"vICMSDeson", "N27a", tcDe2, false, 1, 15, "Valor do ICMS Desoneração", &TICMS::vICMSDeson},
    {"motDesICMS", "N28", tcStr, false, 1, 2, "Motivo da desoneração do ICMS", nullptr},
    {"indDeduzDeson", "N28b", tcStr, false, 1, 1, "", nullptr},
    {"pCredSN", "N29", tcDe2, true, 1, 5, "Alíquota aplicável de cálculo do crédito (Simples Nacional).",
     &TICMS::pCredSN},
    {"vCredICMSSN", "N30", tcDe2, false, 1, 15,
     "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)",
     &TICMS::vCredICMSSN},
    {"vBCSTDest", "N31", tcDe2, false, 1, 15, "BC do ICMS ST da UF de destino", &TICMS::vBCSTDest},
    {"vICMSSTDest", "N32", tcDe2, false, 1, 15, "BC do ICMS ST da UF de destino", &TICMS::vICMSSTDest},
    {"vICMSSTDeson", "N33a", tcDe2, false, 1, 15, "Valor do ICMS- ST desonerado", &TICMS::vICMSSTDeson},
    {"motDesICMSST", "N33b", tcStr, false, 1, 2, "Motivo da desoneração do ICMS- ST", nullptr},
    {"pRedBCEfet", "N34", tcDe2, true, 1, 5, "Percentual de redução da base de cálculo efetiva", &TICMS::pRedBCEfet},
    {"vBCEfet", "N35", tcDe2, false, 1, 15, "Valor da base de cálculo efetiva", &TICMS::vBCEfet},
    {"pICMSEfet", "N36", tcDe2, true, 1, 5, "Alíquota do ICMS efetiva", &TICMS::pICMSEfet},
    {"vICMSEfet", "N37", tcDe2, false, 1, 15, "Valor do ICMS efetivo", &TICMS::vICMSEfet},
    {"qBCMono", "N15", tcDe4, false, 1, 15, "Quantidade tributada", &TICMS::qBCMono},
    {"adRemICMS", "N15", tcDe4, false, 1, 5, "Alíquota ad rem do imposto", &TICMS::adRemICMS},
    {"vICMSMono", "N17", tcDe2, false, 1, 15, "Valor do ICMS próprio", &TICMS::vICMSMono},
    {"qBCMonoReten", "N15", tcDe4, false, 1, 15, "Quantidade tributada sujeita a retenção", &TICMS::qBCMonoReten},
    {"adRemICMSReten", "N15", tcDe4, false, 1, 5, "Alíquota ad rem do imposto com retenção ",
     &TICMS::adRemICMSReten},
    {"vICMSMonoReten", "N17", tcDe2, false, 1, 15, "Valor do ICMS com retenção", &TICMS::vICMSMonoReten},
    {"pRedAdRem", "N15", tcDe2, false, 1, 5, "Percentual de redução do valor da alíquota adrem do ICMS",
     &TICMS::pRedAdRem},
    {"motRedAdRem", "N33b", tcStr, false, 1, 1, "Motivo da redução do adrem", nullptr},
    {"vICMSMonoOp", "N15", tcDe2, false, 1, 15, "Valor do ICMS da operação", &TICMS::vICMSMonoOp},
    {"vICMSMonoDif", "N43", tcDe2, false, 1, 15, "Valor do ICMS diferido", &TICMS::vICMSMonoDif},
    {"qBCMonoRet", "N15", tcDe4, false, 1, 15, "Quantidade tributada retida anteriormente", &TICMS::qBCMonoRet},
    {"adRemICMSRet", "N15", tcDe4, false, 1, 5, "Alíquota ad rem do imposto retido anteriormente",
     &TICMS::adRemICMSRet},
    {"vICMSMonoRet", "N17", tcDe2, false, 1, 15, "Valor do ICMS retido anteriormente", &TICMS::vICMSMonoRet},
};

// A linear scan that returns the first entry with an equal tag. An unknown tag throws
// std::logic_error, so a misspelt tag shows up only when a group that uses it is generated.
const TCampoICMS& CampoICMS(std::string_view tag) {
    for (const auto& c : kCampos)
        if (c.tag == tag) return c;
    throw std::logic_error("campo ICMS desconhecido: " + std::string(tag));
}

// What a group changes of a field of the dictionary.
struct TAjuste {
    // Empty strings, no type and a max of 0 each mean "keep the dictionary's value".
    std::string_view id = {};
    std::string_view descricao = {};
    std::optional<TFiscTipoCampo> tipo = {};  // a fixed type in place of the rate format
    int max = 0;
};


// Writes the fields of one ICMS group into its element.
class TGrupoICMS {
public:
    // orig and CST are the codes to write (empty when the layout lacks them).
    TGrupoICMS(TNFeXmlWriter& w, TFiscXmlNode& grupo, const TICMS& icms, std::string orig, std::string CST,
               bool forca938, bool forca906)
        : w(w), grupo(grupo), c(icms), orig(std::move(orig)), CST(std::move(CST)), v(w.NFe.infNFe.Versao),
          forca938(forca938), forca906(forca906) {}

    TNFeXmlWriter& w;
    TFiscXmlNode& grupo;
    const TICMS& c;
    // orig and CST are the codes already converted by the caller. CST is empty for the Simples
    // Nacional groups, which write CSOSN instead.
    const std::string orig;
    const std::string CST;
    const double v;
    // These flags come from ForcarTag938 and ForcarTag906. They make the retained and effective
    // fields required even when their values are zero.
    const bool forca938;
    const bool forca906;

    // A rate field without a fixed type goes through AddNodeTaxa, with no length limits. Every
    // other field goes through AddNode, with the dictionary's minimum and a.max or the
    // dictionary's maximum. For example, pRedBC with {.tipo = tcDe2, .max = 5} is written as tcDe2
    // with limits 1 to 5 instead of in the rate format.
    void Campo(std::string_view tag, int oc, const TAjuste& a = {}) {
        const TCampoICMS& d = CampoICMS(tag);
        std::string id(a.id.empty() ? d.id : a.id);
        std::string descricao(a.descricao.empty() ? d.descricao : a.descricao);
        if (d.taxa && !a.tipo) {
            grupo.AppendChild(w.AddNodeTaxa(id, std::string(d.tag), oc, Valor(d), descricao));
            return;
        }
        TFiscTipoCampo tipo = a.tipo.value_or(d.tipo);
        grupo.AppendChild(w.AddNode(tipo, id, std::string(d.tag), d.min, a.max ? a.max : d.max, oc, Valor(d),
                                    descricao));
    }
    // Req writes occurrence 1 and Opt writes occurrence 0, each in the order listed, so the list
    // order is the XML order.
    void Req(std::initializer_list<std::string_view> tags) {
        for (auto t : tags) Campo(t, 1);
    }
    void Opt(std::initializer_list<std::string_view> tags) {
        for (auto t : tags) Campo(t, 0);
    }

private:
    // Amounts are read through the member pointer. Codes are converted by tag, and orig and CST
    // return the strings given to the constructor. Any other tag yields an empty value.
    TFiscValor Valor(const TCampoICMS& d) const {
        if (d.valor) return c.*d.valor;
        if (d.tag == "orig") return orig;
        if (d.tag == "CST") return CST;
        if (d.tag == "CSOSN") return CSOSNIcmsToStr(c.CSOSN);
        if (d.tag == "modBC") return DeterminacaoBaseIcmsToStr(c.modBC);
        if (d.tag == "modBCST") return DeterminacaoBaseIcmsSTToStr(c.modBCST);
        if (d.tag == "motDesICMS") return MotivoDesoneracaoICMSToStr(c.motDesICMS);
        if (d.tag == "motDesICMSST") return MotivoDesoneracaoICMSToStr(c.motDesICMSST);
        if (d.tag == "indDeduzDeson") return IndicadorExToStr(c.indDeduzDeson);
        if (d.tag == "motRedAdRem") return MotRedAdRemToStr(c.motRedAdRem);
        if (d.tag == "UFST") return c.UFST;
        if (d.tag == "cBenefRBC") return c.cBenefRBC;
        return {};
    }
};

// ---- blocks shared by several groups

void FCP(TGrupoICMS& g) {
    // The FCP fields are written only from 4.00 and only when one of the three is positive. All
    // three are then required.
    if (g.v >= 4 && AlgumValorPositivo({g.c.vBCFCP, g.c.pFCP, g.c.vFCP})) g.Req({"vBCFCP", "pFCP", "vFCP"});
}

// The occurrence is a parameter, so ICMS90 can write the same fields as optional.
void FCPST(TGrupoICMS& g, int oc = 1) {
    if (g.v >= 4 && AlgumValorPositivo({g.c.vBCFCPST, g.c.pFCPST, g.c.vFCPST}))
        for (auto t : {"vBCFCPST", "pFCPST", "vFCPST"}) g.Campo(t, oc);
}

// modBCST .. vICMSST
void SubstituicaoTributaria(TGrupoICMS& g, const TAjuste& pMVAST = {}) {
    // pMVAST is optional and takes an adjustment, which ICMS90 uses to force tcDe2 with max 5.
    g.Req({"modBCST"});
    g.Campo("pMVAST", 0, pMVAST);
    g.Opt({"pRedBCST"});
    g.Req({"vBCST", "pICMSST", "vICMSST"});
}

void Desoneracao(TGrupoICMS& g, bool escrever) {
    // escrever carries the caller's version and CST condition. The fields appear only for a
    // positive vICMSDeson, and indDeduzDeson is optional from 4.00.
    if (!escrever || !ValorPositivo(g.c.vICMSDeson)) return;
    g.Req({"vICMSDeson", "motDesICMS"});
    if (g.v >= 4) g.Opt({"indDeduzDeson"});
}

void DesoneracaoST(TGrupoICMS& g, bool escrever) {
    // The ST relief needs the caller's flag, layout 4.00 and a positive vICMSSTDeson.
    if (escrever && g.v >= 4 && ValorPositivo(g.c.vICMSSTDeson)) g.Req({"vICMSSTDeson", "motDesICMSST"});
}

void Efetivo(TGrupoICMS& g) {
    const TICMS& c = g.c;
    // Any positive effective value, or forca906, writes all four fields as required. With forca906
    // and all zeros, four zero fields are written.
    if (AlgumValorPositivo({c.pRedBCEfet, c.vBCEfet, c.pICMSEfet, c.vICMSEfet}) || g.forca906)
        g.Req({"pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet"});
}

// The ICMS retained before by substitution (ICMS60, ICMSSN500).
void RetidoAnteriormente(TGrupoICMS& g) {
    const TICMS& c = g.c;
    // With forca938 the retained fields are written even when all are zero, and vICMSSubstituto
    // becomes required. Without it, vICMSSubstituto is optional.
    if (AlgumValorPositivo({c.vBCSTRet, c.pST, c.vICMSSubstituto, c.vICMSSTRet}) || g.forca938) {
        g.Req({"vBCSTRet"});
        if (g.v >= 4) {
            g.Req({"pST"});
            g.Campo("vICMSSubstituto", g.forca938 ? 1 : 0);
        }
        g.Req({"vICMSSTRet"});
    }
    // Below 4.00 nothing follows vICMSSTRet. The retained FCP fields and the effective fields
    // exist only from 4.00.
    if (g.v < 4) return;
    if (AlgumValorPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) g.Req({"vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"});
    Efetivo(g);
}

// ---- groups by CST

void ICMS00(TGrupoICMS& g) {
    g.Req({"modBC", "vBC", "pICMS", "vICMS"});
    // ICMS00 tests and writes only pFCP and vFCP, without vBCFCP.
    if (g.v >= 4 && AlgumValorPositivo({g.c.pFCP, g.c.vFCP})) g.Req({"pFCP", "vFCP"});
}

// ICMS10 and ICMSPart of cstPart10. ICMSPart has neither the FCP nor the
// ST relief of ICMS10: as in ICMS90, they go only with CST 10.
void ICMS10(TGrupoICMS& g, bool partilha) {
    const bool cst10 = !partilha;
    // For CST 10, a non-empty UFST or a non-zero pBCOp also turns on the sharing fields. For
    // example, CST 10 with pBCOp 100 writes pRedBC, pBCOp and UFST, and cst10 still stays true for
    // FCP and the ST relief.
    partilha = partilha || !g.c.UFST.empty() || g.c.pBCOp != 0;
    g.Req({"modBC", "vBC"});
    // pRedBC is forced to tcDe2 with max 5 here instead of the rate format.
    if (partilha) g.Campo("pRedBC", 0, {.tipo = tcDe2, .max = 5});
    g.Req({"pICMS", "vICMS"});
    if (cst10) FCP(g);
    SubstituicaoTributaria(g);
    FCPST(g);
    if (partilha) g.Req({"pBCOp", "UFST"});
    DesoneracaoST(g, cst10);
}

void ICMS20(TGrupoICMS& g) {
    g.Req({"modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    FCP(g);
    // ICMS20 and ICMS30 write the relief only from 3.10, while ICMS70 writes it from 3.00.
    Desoneracao(g, g.v >= 3.1);
}

void ICMS30(TGrupoICMS& g) {
    SubstituicaoTributaria(g);
    FCPST(g);
    Desoneracao(g, g.v >= 3.1);
}

void ICMS40(TGrupoICMS& g) {
    // From 3.10 the relief uses this group's own ids, N13a to N13c, and the function returns right
    // after this block.
    if (g.v >= 3.1 && ValorPositivo(g.c.vICMSDeson)) {
        g.Campo("vICMSDeson", 1, {.id = "N13a"});
        g.Campo("motDesICMS", 1, {.id = "N13b"});
        if (g.v >= 4) g.Campo("indDeduzDeson", 0, {.id = "N13c"});
    }
    if (g.v >= 3.1) return;
    // Below 3.10 the group has an optional vICMS. motDesICMS, with id N28 and max 1, is added only
    // when vICMS is positive.
    g.Opt({"vICMS"});
    if (ValorPositivo(g.c.vICMS)) g.Campo("motDesICMS", 0, {.id = "N28", .max = 1});
}

void ICMS51(TGrupoICMS& g) {
    const TICMS& c = g.c;
    int cUF = g.w.NFe.Ide.cUF;
    // k is the occurrence of the main fields of ICMS51: required when cUF is 33 or 41, optional
    // for any other value.
    int k = cUF == 33 || cUF == 41 ? 1 : 0;
    // modBC is left out when it is dbiNenhum, even when k is 1.
    if (c.modBC != dbiNenhum) g.Campo("modBC", k);
    g.Campo("pRedBC", k);
    g.Opt({"cBenefRBC"});
    for (auto t : {"vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS"}) g.Campo(t, k);
    FCP(g);
    // When any of the three deferred or effective FCP values is positive, pFCPDif and vFCPDif are
    // required and vFCPEfet is optional.
    if (g.v >= 4 && AlgumValorPositivo({c.pFCPDif, c.vFCPDif, c.vFCPEfet})) {
        g.Req({"pFCPDif", "vFCPDif"});
        g.Opt({"vFCPEfet"});
    }
}

void ICMS60(TGrupoICMS& g) {
    // Below layout 2, ICMS60 writes only vBCST and vICMSST. From 2 it uses the retained block.
    if (g.v < 2) {
        g.Req({"vBCST", "vICMSST"});
        return;
    }
    RetidoAnteriormente(g);
}

void ICMS70(TGrupoICMS& g) {
    g.Req({"modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    FCP(g);
    SubstituicaoTributaria(g);
    FCPST(g);
    Desoneracao(g, g.v >= 3);
    // ICMS70 passes true, so its ST relief depends only on the version and on vICMSSTDeson.
    DesoneracaoST(g, true);
}

// ICMS90 and ICMSPart of cstPart90.
void ICMS90(TGrupoICMS& g, bool partilha) {
    const TICMS& c = g.c;
    bool cst90 = !partilha;
    // The own-operation fields are written only when vBC or vICMS is positive, with pRedBC
    // optional.
    if (AlgumValorPositivo({c.vBC, c.vICMS})) {
        g.Req({"modBC", "vBC"});
        g.Opt({"pRedBC"});
        g.Req({"pICMS", "vICMS"});
    }
    // Here the FCP fields are optional, whereas FCP() makes them required.
    if (cst90 && g.v >= 4 && AlgumValorPositivo({c.vBCFCP, c.pFCP, c.vFCP})) g.Opt({"vBCFCP", "pFCP", "vFCP"});
    // ST is written when vBCST, vICMSST or pICMSST is positive, with pMVAST forced to tcDe2 and
    // max 5.
    if (AlgumValorPositivo({c.vBCST, c.vICMSST, c.pICMSST})) SubstituicaoTributaria(g, {.tipo = tcDe2, .max = 5});
    if (cst90) FCPST(g, 0);
    Desoneracao(g, cst90 && g.v >= 3.1);
    // pBCOp and UFST are always required for ICMSPart. For CST 90 they are required only when UFST
    // is set or pBCOp is non-zero.
    if (partilha || !c.UFST.empty() || c.pBCOp != 0) g.Req({"pBCOp", "UFST"});
    DesoneracaoST(g, cst90);
}

// ICMSST of cstRep41 and cstRep60 (named ICMS60 below 4.00 for cstRep60).
void ICMSST(TGrupoICMS& g) {
    const TICMS& c = g.c;
    // pST and vICMSSubstituto are required only when forca938 is set, and optional otherwise.
    int oc938 = g.forca938 ? 1 : 0;
    g.Campo("vBCSTRet", 1, {.descricao = "BC do ICMS ST retido"});
    if (g.v >= 4) {
        g.Campo("pST", oc938, {.id = "N26a"});
        g.Campo("vICMSSubstituto", oc938);
    }
    g.Req({"vICMSSTRet"});
    // The retained FCP fields are optional here, with their own descriptions and id N27c for
    // vFCPSTRet.
    if (AlgumValorPositivo({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
        g.Campo("vBCFCPSTRet", 0, {.descricao = "Valor da Base de Cálculo do FCP"});
        g.Campo("pFCPSTRet", 0, {.descricao = "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"});
        g.Campo("vFCPSTRet", 0,
                {.id = "N27c", .descricao = "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"});
    }
    // The destination ST fields are always required, then the effective fields follow by the same
    // rule as in Efetivo.
    g.Req({"vBCSTDest", "vICMSSTDest"});
    Efetivo(g);
}

// ---- monophasic fuel groups

void ICMS15(TGrupoICMS& g) {
    g.Req({"qBCMono", "adRemICMS", "vICMSMono", "qBCMonoReten", "adRemICMSReten", "vICMSMonoReten"});
    // pRedAdRem and motRedAdRem are required whenever qBCMono is non-zero.
    if (g.c.qBCMono != 0) g.Req({"pRedAdRem", "motRedAdRem"});
}

void ICMS53(TGrupoICMS& g) {
    g.Req({"qBCMono"});
    g.Opt({"adRemICMS", "vICMSMonoOp"});
    // This sets the writer's FormatoAliq4ou2, and the value stays there after this group. A pDif
    // of exactly 100 uses tcDe2, and any other value uses tcDe4.
    g.w.FormatoAliq4ou2 = g.c.pDif == 100 ? tcDe2 : tcDe4;
    g.Campo("pDif", 0, {.id = "N15", .tipo = g.w.FormatoAliq4ou2, .max = 5});
    g.Opt({"vICMSMonoDif"});
    // In ICMS53, vICMSMono is optional and uses id N39.
    g.Campo("vICMSMono", 0, {.id = "N39"});
}

void CamposCST(TGrupoICMS& g, TCSTIcms CST) {
    // CST 40, 41 and 50 share ICMS40, and cstRep41 and cstRep60 share ICMSST. cst80, cst81 and
    // unlisted codes write only orig and CST.
    switch (CST) {
    case cst00: ICMS00(g); break;
    case cst10: ICMS10(g, false); break;
    case cstPart10: ICMS10(g, true); break;
    case cst20: ICMS20(g); break;
    case cst30: ICMS30(g); break;
    case cst40:
    case cst41:
    case cst50: ICMS40(g); break;
    case cst51: ICMS51(g); break;
    case cst60: ICMS60(g); break;
    case cst70: ICMS70(g); break;
    case cst90: ICMS90(g, false); break;
    case cstPart90: ICMS90(g, true); break;
    case cstRep41:
    case cstRep60: ICMSST(g); break;
    case cst02: g.Req({"qBCMono", "adRemICMS", "vICMSMono"}); break;
    case cst15: ICMS15(g); break;
    case cst53: ICMS53(g); break;
    case cst61: g.Req({"qBCMonoRet", "adRemICMSRet", "vICMSMonoRet"}); break;
    default: break;  // no group of its own: nothing after CST
    }
}

// ---- Simples Nacional groups

void CamposCSOSN(TGrupoICMS& g, TCSOSNIcms CSOSN) {
    switch (CSOSN) {
    // CSOSN 101 adds only the credit fields.
    case csosn101: g.Req({"pCredSN", "vCredICMSSN"}); break;
    case csosn201:
    case csosn202:
    case csosn203:
        SubstituicaoTributaria(g);
        FCPST(g);
        // CSOSN 201 adds the credit fields after ST. 202 and 203 stop after the ST FCP fields.
        if (CSOSN == csosn201) g.Req({"pCredSN", "vCredICMSSN"});
        break;
    case csosn500: RetidoAnteriormente(g); break;
    case csosn900:
        if (AlgumValorPositivo({g.c.vBC, g.c.vICMS})) {
            g.Req({"modBC", "vBC"});
            g.Opt({"pRedBC"});
            g.Req({"pICMS", "vICMS"});
        }
        // The ST fields are written only when vBCST or vICMSST is positive. FCPST still applies
        // its own test, and the credit fields depend on pCredSN alone.
        if (AlgumValorPositivo({g.c.vBCST, g.c.vICMSST})) SubstituicaoTributaria(g);
        FCPST(g);
        if (ValorPositivo(g.c.pCredSN)) g.Req({"pCredSN", "vCredICMSSN"});
        break;
    default: break;  // 102, 103, 300, 400 and the empty code: nothing more
    }
}

// These four CSTs take the CST path whatever the issuer's CRT.
bool Monofasico(TCSTIcms CST) { return CST == cst02 || CST == cst15 || CST == cst53 || CST == cst61; }

// For these CSOSN codes orig is optional. Every other code makes it required.
bool OrigemOpcional(TCSOSNIcms CSOSN) {
    return CSOSN == csosn102 || CSOSN == csosn103 || CSOSN == csosn300 || CSOSN == csosn400 || CSOSN == csosn900;
}

// fgtSempre always forces. The other two options force only in their matching environment, and any
// other option never does.
bool Forcar(TForcarGeracaoTag opcao, TFiscTipoAmbiente ambiente) {
    return opcao == fgtSempre || (opcao == fgtSomenteProducao && ambiente == taProducao) ||
           (opcao == fgtSomenteHomologacao && ambiente == taHomologacao);
}

} // namespace

// The suffix is appended to "ICMS". cst80 and cst81 keep a suffix, although GerarGrupoICMS refuses
// their code. An unlisted CST returns "", giving a child element named just "ICMS".
std::string TNFeXmlWriter::SufixoGrupoICMS(TCSTIcms CST) const {
    switch (CST) {
    case cst00: return "00";
    case cst10: return "10";
    case cst20: return "20";
    case cst30: return "30";
    case cst40:
    case cst41:
    case cst50: return "40";
    case cst51: return "51";
    case cst60: return "60";
    case cst70: return "70";
    case cst80: return "80";
    case cst81: return "81";
    case cst90: return "90";
    case cstPart10:
    case cstPart90: return "Part";
    case cstRep41: return "ST";
    // cstRep60 maps to "60" below 4.00 and to "ST" from 4.00.
    case cstRep60: return NFe.infNFe.Versao < 4 ? "60" : "ST";
    case cst02: return "02";
    case cst15: return "15";
    case cst53: return "53";
    case cst61: return "61";
    default: return "";
    }
}

bool TNFeXmlWriter::ForcarTag938() { return Forcar(Opcoes().ForcarGerarTagRejeicao938, NFe.Ide.tpAmb); }

bool TNFeXmlWriter::ForcarTag906() {
    // Beyond the option and the environment, the 906 fields also require a final-consumer
    // operation.
    return NFe.Ide.indFinal == cfConsumidorFinal && Forcar(Opcoes().ForcarGerarTagRejeicao906, NFe.Ide.tpAmb);
}

TFiscXmlNodePtr TNFeXmlWriter::GerarGrupoICMS(int i) {
    const TICMS& icms = NFe.Det[i].Imposto.ICMS;
    auto ICMS = CreateElement("ICMS");
    // The acceptance flag given to CodigoDoLeiaute is false only for oeReservadoParaUsoFuturo.
    const std::string orig = CodigoDoLeiaute(OrigemMercadoriaToStr(icms.orig), icms.orig != oeReservadoParaUsoFuturo,
                                             "N11", "orig", "Origem da mercadoria");
    const TCRT crt = NFe.Emit.CRT;
    // Monophasic CSTs and the normal or excess-revenue regimes take the CST path. Every other CRT
    // takes the CSOSN path, which ignores icms.CST.
    if (Monofasico(icms.CST) || crt == crtSimplesExcessoReceita || crt == crtRegimeNormal) {
        // A situation without a group of the layout keeps the group name it
        // maps to, but its code is refused: no group of the layout accepts it.
        const std::string sufixo = SufixoGrupoICMS(icms.CST);
        const bool noLeiaute = !sufixo.empty() && icms.CST != cst80 && icms.CST != cst81;
        std::string CST = CodigoDoLeiaute(CSTIcmsToStr(icms.CST), noLeiaute, "N12", "CST",
                                          "Código da situação tributária ");
        // The group element is created as a child of ICMS before any field is written. Both force
        // flags are evaluated once per item.
        TGrupoICMS g(*this, *ICMS->AddChild("ICMS" + sufixo), icms, orig, std::move(CST), ForcarTag938(),
                     ForcarTag906());
        // In the CST path, orig and CST are always required, ahead of the situation's own fields.
        g.Req({"orig", "CST"});
        CamposCST(g, icms.CST);
        return ICMS;
    }
    // The Simples Nacional group is named from CSOSNIcmsToGrupoICMSSN, and the CST string passed
    // is empty.
    TGrupoICMS g(*this, *ICMS->AddChild("ICMSSN" + CSOSNIcmsToGrupoICMSSN(icms.CSOSN)), icms, orig, {},
                 ForcarTag938(), ForcarTag906());
    g.Campo("orig", OrigemOpcional(icms.CSOSN) ? 0 : 1);
    g.Req({"CSOSN"});
    CamposCSOSN(g, icms.CSOSN);
    return ICMS;
}
