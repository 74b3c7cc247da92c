// Totals, transport, billing, payments and the closing groups of infNFe.
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include <charconv>

#include "fiscal/xml/FiscXmlAttribute.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "platform/Exception.h"

namespace {

// The value of an attribute that must be a whole integer, as written.
int AtributoInteiro(const TFiscXmlNode& node, const std::string& nome) {
    const TFiscXmlAttribute* a = node.Attributes().Items(nome);
    // A missing attribute becomes empty text, so it reaches the same error as an invalid one.
    std::string t = a ? a->Content() : std::string();
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars must consume the whole text. "7" gives 7; " 7" fails on the leading space; "7x"
    // stops at 'x', so p != end; and "99999999999" reports result_out_of_range. Each failure
    // raises with the attribute and element names.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw EConvertError("Valor inválido no atributo " + nome + " de " + node.Name() + ": \"" + t + "\"");
    return v;
}

} // namespace

// Each sub-reader returns on a null child. vNFTot goes through Decimal as a double, while the
// ICMSTot amounts go through Valor as Currency.
void TNFeXmlReader::LerTotal(const TFiscXmlNode* total) {
    if (!total) return;
    LerICMSTot(Filho(total, "ICMSTot"));
    LerISSQNtot(Filho(total, "ISSQNtot"));
    LerRetTrib(Filho(total, "retTrib"));
    LerISTot(Filho(total, "ISTot"));
    LerIBSCBSTot(Filho(total, "IBSCBSTot"));
    NFe->Total.vNFTot = Decimal(total, "vNFTot");
}

void TNFeXmlReader::LerICMSTot(const TFiscXmlNode* g) {
    if (!g) return;
    // Every field goes through Valor, so an amount that Currency cannot hold raises naming that
    // field; fields assigned before it keep their new values.
    TICMSTot& t = NFe->Total.ICMSTot;
    t.vBC = Valor(g, "vBC");
    t.vICMS = Valor(g, "vICMS");
    t.vICMSDeson = Valor(g, "vICMSDeson");
    t.vFCPUFDest = Valor(g, "vFCPUFDest");
    t.vICMSUFDest = Valor(g, "vICMSUFDest");
    t.vICMSUFRemet = Valor(g, "vICMSUFRemet");
    t.vFCP = Valor(g, "vFCP");
    t.vBCST = Valor(g, "vBCST");
    t.vST = Valor(g, "vST");
    t.vFCPST = Valor(g, "vFCPST");
    t.vFCPSTRet = Valor(g, "vFCPSTRet");
    t.qBCMono = Valor(g, "qBCMono");
    t.vICMSMono = Valor(g, "vICMSMono");
    t.qBCMonoReten = Valor(g, "qBCMonoReten");
    t.vICMSMonoReten = Valor(g, "vICMSMonoReten");
    t.qBCMonoRet = Valor(g, "qBCMonoRet");
    t.vICMSMonoRet = Valor(g, "vICMSMonoRet");
    t.vProd = Valor(g, "vProd");
    t.vFrete = Valor(g, "vFrete");
    t.vSeg = Valor(g, "vSeg");
    t.vDesc = Valor(g, "vDesc");
    t.vII = Valor(g, "vII");
    t.vIPI = Valor(g, "vIPI");
    t.vIPIDevol = Valor(g, "vIPIDevol");
    t.vPIS = Valor(g, "vPIS");
    t.vCOFINS = Valor(g, "vCOFINS");
    t.vOutro = Valor(g, "vOutro");
    t.vNF = Valor(g, "vNF");
    t.vTotTrib = Valor(g, "vTotTrib");
}

void TNFeXmlReader::LerISSQNtot(const TFiscXmlNode* g) {
    if (!g) return;
    TISSQNtot& t = NFe->Total.ISSQNtot;
    t.vServ = Valor(g, "vServ");
    t.vBC = Valor(g, "vBC");
    t.vISS = Valor(g, "vISS");
    t.vPIS = Valor(g, "vPIS");
    t.vCOFINS = Valor(g, "vCOFINS");
    // Fields up to vCOFINS are read for every layout. Below 3.00 the method returns here and the
    // later fields keep their previous values; VersaoMinima relies on Versao being set by LerXml.
    if (!VersaoMinima(3.00)) return;
    t.dCompet = Data(g, "dCompet");
    t.vDeducao = Valor(g, "vDeducao");
    t.vOutro = Valor(g, "vOutro");
    t.vDescIncond = Valor(g, "vDescIncond");
    t.vDescCond = Valor(g, "vDescCond");
    t.vISSRet = Valor(g, "vISSRet");
    // Empty text is turned into "0" before conversion, and the ok flag is not checked, so any text
    // yields whatever StrToCRegTrib returns.
    std::string cRegTrib = Texto(g, "cRegTrib");
    bool ok = false;
    t.cRegTrib = StrToCRegTrib(ok, cRegTrib.empty() ? "0" : cRegTrib);
}

void TNFeXmlReader::LerRetTrib(const TFiscXmlNode* g) {
    if (!g) return;
    TretTrib& t = NFe->Total.retTrib;
    t.vRetPIS = Valor(g, "vRetPIS");
    t.vRetCOFINS = Valor(g, "vRetCOFINS");
    t.vRetCSLL = Valor(g, "vRetCSLL");
    t.vBCIRRF = Valor(g, "vBCIRRF");
    t.vIRRF = Valor(g, "vIRRF");
    t.vBCRetPrev = Valor(g, "vBCRetPrev");
    t.vRetPrev = Valor(g, "vRetPrev");
}

// Optional groups are assigned only when present. The reboque and vol lists are cleared and
// rebuilt, so a reread replaces their items rather than appending to them.
void TNFeXmlReader::LerTransp(const TFiscXmlNode* transp) {
    if (!transp) return;
    TTransp& t = NFe->Transp;
    t.modFrete = Codigo(transp, "modFrete", StrToModalidadeFrete);
    t.vagao = Texto(transp, "vagao");
    t.balsa = Texto(transp, "balsa");
    if (const TFiscXmlNode* g = Filho(transp, "transporta")) {
        t.Transporta.CNPJCPF = ObterCNPJCPF(g);
        t.Transporta.xNome = Texto(g, "xNome");
        t.Transporta.IE = Texto(g, "IE");
        t.Transporta.xEnder = Texto(g, "xEnder");
        t.Transporta.xMun = Texto(g, "xMun");
        t.Transporta.UF = Texto(g, "UF");
    }
    if (const TFiscXmlNode* g = Filho(transp, "retTransp")) {
        t.retTransp.vServ = Valor(g, "vServ");
        t.retTransp.vBCRet = Valor(g, "vBCRet");
        t.retTransp.pICMSRet = Valor(g, "pICMSRet");
        t.retTransp.vICMSRet = Valor(g, "vICMSRet");
        t.retTransp.CFOP = Texto(g, "CFOP");
        t.retTransp.cMunFG = Inteiro(g, "cMunFG");
    }
    if (const TFiscXmlNode* g = Filho(transp, "veicTransp")) {
        t.veicTransp.placa = Texto(g, "placa");
        t.veicTransp.UF = Texto(g, "UF");
        t.veicTransp.RNTC = Texto(g, "RNTC");
    }
    // With no reboque elements the list ends up empty rather than keeping items from before.
    t.Reboque.Clear();
    for (const TFiscXmlNode* g : transp->Childrens().FindAll("reboque")) {
        TReboqueCollectionItem& item = t.Reboque.New();
        item.placa = Texto(g, "placa");
        item.UF = Texto(g, "UF");
        item.RNTC = Texto(g, "RNTC");
    }
    // LerVol dereferences transp without checking it, so it must only be reached after the null
    // check above.
    LerVol(transp);
}

void TNFeXmlReader::LerVol(const TFiscXmlNode* transp) {
    TVolCollection& vols = NFe->Transp.Vol;
    // The precondition is a non-null transp; each vol becomes one item, in document order.
    vols.Clear();
    for (const TFiscXmlNode* g : transp->Childrens().FindAll("vol")) {
        TVolCollectionItem& item = vols.New();
        item.qVol = Inteiro(g, "qVol");
        item.esp = Texto(g, "esp");
        item.marca = Texto(g, "marca");
        item.nVol = Texto(g, "nVol");
        item.pesoL = Valor(g, "pesoL");
        item.pesoB = Valor(g, "pesoB");
        // Each new volume starts its seal list empty, and every lacres element appends one nLacre.
        item.Lacres.Clear();
        for (const TFiscXmlNode* lacre : g->Childrens().FindAll("lacres"))
            item.Lacres.New().nLacre = Texto(lacre, "nLacre");
    }
}

void TNFeXmlReader::LerCobr(const TFiscXmlNode* infNFe) {
    // Takes infNFe and finds cobr in any namespace. An absent cobr leaves the whole Cobr
    // untouched, including Dup.
    const TFiscXmlNode* cobr = infNFe->Childrens().FindAnyNs("cobr");
    if (!cobr) return;
    TCobr& c = NFe->Cobr;
    if (const TFiscXmlNode* fat = cobr->Childrens().FindAnyNs("fat")) {
        c.Fat.nFat = Texto(fat, "nFat");
        c.Fat.vOrig = Valor(fat, "vOrig");
        c.Fat.vDesc = Valor(fat, "vDesc");
        c.Fat.vLiq = Valor(fat, "vLiq");
    }
    // Dup is cleared only when cobr exists, then refilled with one item per dup.
    c.Dup.Clear();
    for (const TFiscXmlNode* dup : cobr->Childrens().FindAll("dup")) {
        TDupCollectionItem& item = c.Dup.New();
        item.nDup = Texto(dup, "nDup");
        item.dVenc = Data(dup, "dVenc");
        item.vDup = Valor(dup, "vDup");
    }
}

// Below 3.00 there are no payments; below 4.00 each pag is one payment; from
// 4.00 one pag holds the change and one detPag per payment.
void TNFeXmlReader::LerPag(const TFiscXmlNode* infNFe) {
    // Below 3.00 nothing is read and pag keeps its items; from 3.00 onward the list is cleared
    // first.
    if (!VersaoMinima(3.00)) return;
    NFe->pag.Clear();
    // For version 3.10, for example, each pag element (in any namespace) becomes one item through
    // LerDetPag, and vTroco is not read.
    if (!VersaoMinima(4.00)) {
        for (const TFiscXmlNode* pag : infNFe->Childrens().FindAllAnyNs("pag")) LerDetPag(pag);
        return;
    }
    // From 4.00 only the first pag is read: its vTroco, then one item per detPag.
    const TFiscXmlNode* pag = infNFe->Childrens().FindAnyNs("pag");
    if (!pag) return;
    NFe->pag.vTroco = Valor(pag, "vTroco");
    for (const TFiscXmlNode* detPag : pag->Childrens().FindAllAnyNs("detPag")) LerDetPag(detPag);
}

void TNFeXmlReader::LerDetPag(const TFiscXmlNode* detPag) {
    // Appends exactly one item per call. The card fields are assigned only when a card group is
    // present; otherwise they are not assigned.
    TpagCollectionItem& item = NFe->pag.New();
    item.indPag = Codigo(detPag, "indPag", StrToIndicadorPagamento);
    item.tPag = Codigo(detPag, "tPag", StrToFormaPagamento);
    item.xPag = Texto(detPag, "xPag");
    item.vPag = Valor(detPag, "vPag");
    item.dPag = Data(detPag, "dPag");
    item.CNPJPag = Texto(detPag, "CNPJPag");
    item.UFPag = Texto(detPag, "UFPag");
    const TFiscXmlNode* card = Filho(detPag, "card");
    if (!card) return;
    item.tpIntegra = Codigo(card, "tpIntegra", StrToTpIntegra);
    item.CNPJ = Texto(card, "CNPJ");
    item.tBand = Codigo(card, "tBand", StrToBandeiraCartao);
    item.cAut = Texto(card, "cAut");
    item.CNPJReceb = Texto(card, "CNPJReceb");
    item.idTermPag = Texto(card, "idTermPag");
}

void TNFeXmlReader::LerInfIntermed(const TFiscXmlNode* infIntermed) {
    if (!infIntermed) return;
    NFe->infIntermed.CNPJ = Texto(infIntermed, "CNPJ");
    NFe->infIntermed.idCadIntTran = Texto(infIntermed, "idCadIntTran");
}

// Texts first, then the two observation lists through the shared template, then procRef cleared
// and rebuilt, one item per element.
void TNFeXmlReader::LerInfAdic(const TFiscXmlNode* infAdic) {
    if (!infAdic) return;
    TInfAdic& a = NFe->InfAdic;
    a.infAdFisco = Texto(infAdic, "infAdFisco");
    a.infCpl = Texto(infAdic, "infCpl");
    LerObservacoes(infAdic, "obsCont", a.obsCont);
    LerObservacoes(infAdic, "obsFisco", a.obsFisco);
    a.procRef.Clear();
    for (const TFiscXmlNode* g : infAdic->Childrens().FindAll("procRef")) {
        TprocRefCollectionItem& item = a.procRef.New();
        item.nProc = Texto(g, "nProc");
        item.indProc = Codigo(g, "indProc", StrToIndicadorProcesso);
        item.tpAto = Codigo(g, "tpAto", StrToTpAto);
    }
}

// The field name is an attribute, kept as written.
template <class TLista>
void TNFeXmlReader::LerObservacoes(const TFiscXmlNode* infAdic, const char* nome, TLista& lista) {
    // Works for any list type that offers Clear and New and whose items have xCampo and xTexto.
    // xCampo is assigned only when the attribute exists.
    lista.Clear();
    for (const TFiscXmlNode* g : infAdic->Childrens().FindAll(nome)) {
        auto& item = lista.New();
        if (const TFiscXmlAttribute* xCampo = g->Attributes().Items(std::string("xCampo")))
            item.xCampo = xCampo->Content();
        item.xTexto = Texto(g, "xTexto");
    }
}

void TNFeXmlReader::LerExporta(const TFiscXmlNode* exporta) {
    if (!exporta) return;
    TExporta& e = NFe->exporta;
    // The element is UFEmbarq while the model field is UFembarq; the lookup uses the element's
    // spelling.
    e.UFembarq = Texto(exporta, "UFEmbarq");
    e.xLocEmbarq = Texto(exporta, "xLocEmbarq");
    e.UFSaidaPais = Texto(exporta, "UFSaidaPais");
    e.xLocExporta = Texto(exporta, "xLocExporta");
    e.xLocDespacho = Texto(exporta, "xLocDespacho");
}

void TNFeXmlReader::LerCompra(const TFiscXmlNode* compra) {
    if (!compra) return;
    NFe->compra.xNEmp = Texto(compra, "xNEmp");
    NFe->compra.xPed = Texto(compra, "xPed");
    NFe->compra.xCont = Texto(compra, "xCont");
}

void TNFeXmlReader::LerCana(const TFiscXmlNode* cana) {
    if (!cana) return;
    Tcana& c = NFe->cana;
    c.safra = Texto(cana, "safra");
    c.ref = Texto(cana, "ref");
    // The three quantities stay doubles through Decimal; the money fields go through Valor as
    // Currency.
    c.qTotMes = Decimal(cana, "qTotMes");
    c.qTotAnt = Decimal(cana, "qTotAnt");
    c.qTotGer = Decimal(cana, "qTotGer");
    c.vFor = Valor(cana, "vFor");
    c.vTotDed = Valor(cana, "vTotDed");
    c.vLiqFor = Valor(cana, "vLiqFor");
    c.fordia.Clear();
    for (const TFiscXmlNode* g : cana->Childrens().FindAll("forDia")) {
        TForDiaCollectionItem& item = c.fordia.New();
        // dia is an attribute of forDia, not a child element, and is strict: a missing or
        // non-integer value raises EConvertError.
        item.dia = AtributoInteiro(*g, "dia");
        item.qtde = Valor(g, "qtde");
    }
    c.deduc.Clear();
    for (const TFiscXmlNode* g : cana->Childrens().FindAll("deduc")) {
        TDeducCollectionItem& item = c.deduc.New();
        item.xDed = Texto(g, "xDed");
        item.vDed = Valor(g, "vDed");
    }
}

void TNFeXmlReader::LerInfRespTec(const TFiscXmlNode* infRespTec) {
    if (!infRespTec) return;
    TinfRespTec& r = NFe->infRespTec;
    r.CNPJ = Texto(infRespTec, "CNPJ");
    r.xContato = Texto(infRespTec, "xContato");
    r.email = Texto(infRespTec, "email");
    r.fone = Texto(infRespTec, "fone");
    // idCSRT is converted as an integer; every other field here is kept as text.
    r.idCSRT = Inteiro(infRespTec, "idCSRT");
    r.hashCSRT = Texto(infRespTec, "hashCSRT");
}
