// The closing groups of infNFe (additional information, export, purchase,
// sugar-cane supply, technical responsible) and the protocol of an
// authorised document.
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscCampoDocumento.h"

using fiscstr::Trim;

// ---- additional information

TFiscXmlNodePtr TNFeXmlWriter::GerarInfAdic() {
    const TInfAdic& a = NFe.InfAdic;
    // The group is skipped (nullptr) only when both texts are blank after trimming and all three
    // lists are empty. A single filled observation or process reference is enough to write the
    // whole group, including infAdFisco and infCpl.
    if (Trim(a.infAdFisco).empty() && Trim(a.infCpl).empty() && a.obsCont.Count() == 0 && a.obsFisco.Count() == 0 &&
        a.procRef.Count() == 0)
        return nullptr;
    auto g = CreateElement("infAdic");
    // The numeric arguments are the minimum length, the maximum length and the occurrence.
    // Occurrence 0 is what Opt passes elsewhere, so both texts are optional here.
    g->AppendChild(AddNode(tcStr, "Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco,
                           "Informações adicionais de interesse do Fisco"));
    g->AppendChild(AddNode(tcStr, "Z03", "infCpl", 1, 5000, 0, a.infCpl,
                           "Informações complementares de interesse do Contribuinte"));
    // AnexarTodos appends every node of the returned list to g. The order of these three calls
    // fixes the XML order: obsCont, then obsFisco, then procRef, all after infCpl.
    AnexarTodos(*g, GerarObsCont());
    AnexarTodos(*g, GerarObsFisco());
    AnexarTodos(*g, GerarProcRef());
    return g;
}

TFiscXmlNodes TNFeXmlWriter::GerarObsCont() {
    const TobsContCollection& lista = NFe.InfAdic.obsCont;
    // The count is checked against 10 before any node is built. The loop below does not stop at
    // the limit, so every entry still gets an obsCont element.
    AlertaLimite(lista.Count(), 10, "Z04", "obsCont", "Observações de interesse do Contribuite");
    TFiscXmlNodes nos;
    // GerarObservacao builds one element from xCampo and xTexto, under the two identifiers passed
    // here.
    for (const auto& o : lista) nos.push_back(GerarObservacao("obsCont", o.xCampo, o.xTexto, "ZO5", "Z06"));
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarObsFisco() {
    const TobsFiscoCollection& lista = NFe.InfAdic.obsFisco;
    AlertaLimite(lista.Count(), 10, "Z07", "obsFisco", "Observações de interesse do Fisco");
    TFiscXmlNodes nos;
    for (const auto& o : lista) nos.push_back(GerarObservacao("obsFisco", o.xCampo, o.xTexto, "ZO8", "Z09"));
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarProcRef() {
    const TprocRefCollection& lista = NFe.InfAdic.procRef;
    TFiscXmlNodes nos;
    for (const auto& p : lista) {
        auto g = CreateElement("procRef");
        // nProc and indProc are required (occurrence 1). indProc is converted from its enumeration
        // to the one-character code.
        g->AppendChild(AddNode(tcStr, "Z11", "nProc", 1, 60, 1, p.nProc, "Identificador do processo ou ato concessório"));
        g->AppendChild(AddNode(tcStr, "Z12", "indProc", 1, 1, 1, IndicadorProcessoToStr(p.indProc),
                               "Indicador da origem do processo"));
        // taNenhum means no act type, so tpAto is left out entirely rather than written as an
        // empty code.
        if (p.tpAto != taNenhum)
            g->AppendChild(AddNode(tcStr, "Z13", "tpAto", 2, 2, 0, TpAtoToStr(p.tpAto), "Tipo do Ato Concessório"));
        nos.push_back(std::move(g));
    }
    // Unlike the observation lists, the limit of 100 is checked after the loop, once all procRef
    // nodes are already built.
    AlertaLimite(lista.Count(), 100, "Z10", "procRef", "Observações de interesse do Fisco");
    return nos;
}

// ---- export and purchase

TFiscXmlNodePtr TNFeXmlWriter::GerarExporta() {
    const TExporta& e = NFe.exporta;
    // From layout 3.10 the newer tags and fields are used, otherwise the older pair. The emptiness
    // test looks only at the pair of the active layout: with Versao 4.0 and only UFembarq filled,
    // the group is skipped.
    const bool atual = NFe.infNFe.Versao >= 3.1;
    const std::string& UF = atual ? e.UFSaidaPais : e.UFembarq;
    const std::string& local = atual ? e.xLocExporta : e.xLocEmbarq;
    if (Trim(UF).empty() && Trim(local).empty()) return nullptr;
    const char* tagUF = atual ? "UFSaidaPais" : "UFEmbarq";
    const char* descricaoUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
    auto g = CreateElement("exporta");
    g->AppendChild(AddNode(tcStr, "ZA02", tagUF, 2, 2, 1, UF, descricaoUF));
    // The UF node is appended before validation. An invalid UF only raises an alert, and the
    // element stays in the group.
    if (!ValidarUF(UF)) wAlerta("ZA02", tagUF, descricaoUF, ERR_MSG_INVALIDO);
    g->AppendChild(AddNode(tcStr, "ZA03", atual ? "xLocExporta" : "xLocEmbarq", 1, 60, 1, local,
                           "Local onde ocorrerá o embarque dos produtos"));
    // xLocDespacho exists only in the newer layout, so older versions never write it, even when
    // the field is filled.
    if (atual) g->AppendChild(AddNode(tcStr, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Local de Despacho"));
    return g;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarCompra() {
    const TCompra& c = NFe.compra;
    // All three purchase fields are optional, but the group is written as soon as any one of them
    // is non-blank.
    if (Trim(c.xNEmp).empty() && Trim(c.xPed).empty() && Trim(c.xCont).empty()) return nullptr;
    auto g = CreateElement("compra");
    g->AppendChild(AddNode(tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho"));
    g->AppendChild(AddNode(tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido"));
    g->AppendChild(AddNode(tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato"));
    return g;
}

// ---- sugar-cane supply

TFiscXmlNodePtr TNFeXmlWriter::GerarCana() {
    const Tcana& c = NFe.cana;
    // The totals and values are not part of this test. When safra, ref and both lists are empty,
    // the group is skipped even if qTotMes or vFor hold values.
    if (Trim(c.safra).empty() && Trim(c.ref).empty() && c.fordia.Count() == 0 && c.deduc.Count() == 0)
        return nullptr;
    auto g = CreateElement("cana");
    g->AppendChild(AddNode(tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra"));
    g->AppendChild(AddNode(tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência"));
    // The forDia nodes sit between ref and qTotMes, and the deduc nodes between qTotGer and vFor.
    // The order of appends is the XML order.
    AnexarTodos(*g, GerarForDia());
    g->AppendChild(AddNode(tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês"));
    g->AppendChild(AddNode(tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior"));
    g->AppendChild(AddNode(tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral"));
    AnexarTodos(*g, GerarDeduc());
    g->AppendChild(AddNode(tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos"));
    g->AppendChild(AddNode(tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução"));
    g->AppendChild(AddNode(tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor, "Valor Líquido dos Fornecimentos"));
    return g;
}

TFiscXmlNodes TNFeXmlWriter::GerarForDia() {
    const TForDiaCollection& lista = NFe.cana.fordia;
    // The limit of 31 is checked before the loop, and every entry is still written.
    AlertaLimite(lista.Count(), 31, "ZC04", "forDia", "Grupo de Fornecimento diário de cana");
    TFiscXmlNodes nos;
    for (const auto& f : lista) {
        auto g = CreateElement("forDia");
        // dia is written as an attribute of forDia, not as a child element, using std::to_string
        // of the integer.
        g->SetAttribute("dia", std::to_string(f.dia));
        // qtde is required, with a minimum length of 11 and the tcDe10 format.
        g->AppendChild(AddNode(tcDe10, "ZC06", "qtde", 11, 21, 1, f.qtde, "Quantidade"));
        nos.push_back(std::move(g));
    }
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarDeduc() {
    const TDeducCollection& lista = NFe.cana.deduc;
    AlertaLimite(lista.Count(), 10, "ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições");
    TFiscXmlNodes nos;
    for (const auto& d : lista) {
        auto g = CreateElement("deduc");
        g->AppendChild(AddNode(tcStr, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução"));
        g->AppendChild(AddNode(tcDe2, "ZC12", "vDed", 1, 15, 1, d.vDed, "Valor da Dedução"));
        nos.push_back(std::move(g));
    }
    return nos;
}

// ---- technical responsible

// The CSRT itself is a secret of the configuration: only its hash with the
// access key goes into the document.
TFiscXmlNodePtr TNFeXmlWriter::GerarInfRespTec() {
    const TinfRespTec& r = NFe.infRespTec;
    // An empty CNPJ is the only test. Without it no infRespTec group is written, whatever the
    // contact fields hold.
    if (r.CNPJ.empty()) return nullptr;
    auto g = CreateElement("infRespTec");
    g->AppendChild(AddNodeCNPJ("#82", r.CNPJ, CODIGO_BRASIL, true));
    g->AppendChild(AddNode(tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada"));
    g->AppendChild(AddNode(tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail"));
    g->AppendChild(AddNode(tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone"));
    // idCSRT and hashCSRT are written together or not at all. A zero IdCSRT or an empty CSRT
    // leaves the group with only the CNPJ and the three contact fields.
    if (IdCSRT == 0 || CSRT.empty()) return g;
    g->AppendChild(AddNode(tcInt, "#086", "idCSRT", 2, 2, 1, IdCSRT,
                           "Identificador do código de segurança do responsável técnico"));
    // The hash is computed from CSRT and FpChaveNFe, so FpChaveNFe must already hold this
    // document's access key when this group is generated.
    g->AppendChild(AddNode(tcStr, "#087", "hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, FpChaveNFe),
                           "Hash do token do código de segurança do responsável técnico"));
    return g;
}

// ---- protocol of an authorised document

TFiscXmlNodePtr TNFeXmlWriter::GerarProtNFe() {
    const TProcNFe& p = NFe.procNFe;
    const double versao = NFe.infNFe.Versao;
    auto prot = CreateElement("protNFe");
    // The version goes through Currency with two decimals, so a Versao of 4.0 becomes "4.00".
    prot->SetAttribute("versao", Currency::FromDouble(versao).ToString(2));
    // inf points into the element now owned by prot. The texto lambda captures it by reference and
    // appends each field to it.
    TFiscXmlNode* inf = prot->AppendChild(CreateElement("infProt"));
    // texto bypasses AddNode: no length, format or occurrence checks are applied, and an element
    // is created for every call, even with empty content.
    auto texto = [&](const char* nome, const std::string& conteudo) {
        auto no = CreateElement(nome);
        no->AppendText(conteudo);
        inf->AppendChild(std::move(no));
    };
    // From 3.10 the receipt time is written with the UF's time zone through DataHoraComFusoUF.
    // Older layouts first adjust the time with AjustarDataFusoUF, then format it with
    // DataHoraParaISO.
    const std::string dhRecbto = versao >= 3.1 ? DataHoraComFusoUF(NFe.Ide.cUF, p.dhRecbto)
                                               : DataHoraParaISO(AjustarDataFusoUF(NFe.Ide.cUF, p.dhRecbto));
    // The order of these calls is the order of the children of infProt.
    texto("tpAmb", TpAmbToStr(p.tpAmb));
    texto("verAplic", p.verAplic);
    texto("chNFe", p.chNFe);
    texto("dhRecbto", dhRecbto);
    texto("nProt", p.nProt);
    texto("digVal", p.digVal);
    texto("cStat", std::to_string(p.cStat));
    texto("xMotivo", p.xMotivo);
    return prot;
}
