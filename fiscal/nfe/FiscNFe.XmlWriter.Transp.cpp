// Transport, billing, payments (with cards and change) and the intermediary
// of the sale.
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"

using fiscstr::Trim;

// ---- transport

TFiscXmlNodePtr TNFeXmlWriter::GerarTransp() {
    // modFrete goes first and is passed occurrence 1; the sub-groups follow in call order.
    // Trailers and volumes are added through AnexarTodos because GerarReboques and GerarVolumes
    // return lists rather than one node.
    const TTransp& t = NFe.Transp;
    auto transp = CreateElement("transp");
    transp->AppendChild(AddNode(tcStr, "X02", "modFrete", 1, 1, 1, ModalidadeFreteToStr(t.modFrete),
                                "Modalidade do Frete"));
    transp->AppendChild(GerarTransporta());
    transp->AppendChild(GerarRetTransp());
    transp->AppendChild(GerarVeicTransp());
    AnexarTodos(*transp, GerarReboques());
    transp->AppendChild(AddNode(tcStr, "X25a", "vagao", 1, 20, 0, t.vagao, "Identificação do vagão"));
    transp->AppendChild(AddNode(tcStr, "X25b", "balsa", 1, 20, 0, t.balsa, "Identificação da balsa"));
    AnexarTodos(*transp, GerarVolumes());
    return transp;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarTransporta() {
    const TTransporta& t = NFe.Transp.Transporta;
    // All six fields are trimmed before the test, so a carrier filled only with blanks yields no
    // transporta group.
    if (Trim(t.CNPJCPF).empty() && Trim(t.xNome).empty() && Trim(t.IE).empty() && Trim(t.xEnder).empty() &&
        Trim(t.xMun).empty() && Trim(t.UF).empty())
        return nullptr;
    auto g = CreateElement("transporta");
    // The trimmed CNPJCPF decides whether the element is written, but the untrimmed text is what
    // goes to AddNodeCNPJCPF.
    if (!Trim(t.CNPJCPF).empty()) g->AppendChild(AddNodeCNPJCPF("X04", "X05", t.CNPJCPF, true, true));
    g->AppendChild(AddNode(tcStr, "X06", "xNome", 1, 60, 0, t.xNome, "Razão social ou Nome"));
    // "ISENTO" (after trimming) is written as it stands. Any other IE is reduced to its digits by
    // ApenasNumeros, so "123.456.789" goes out as "123456789".
    if (Trim(t.IE) == "ISENTO") {
        g->AppendChild(AddNode(tcStr, "X07", "IE", 2, 14, 0, t.IE, "Inscrição Estadual"));
    } else {
        g->AppendChild(AddNode(tcStr, "X07", "IE", 2, 14, 0, fiscstr::ApenasNumeros(t.IE), "Inscrição Estadual"));
        // Validation runs only with the ValidarInscricoes option and a non-empty IE, and it checks
        // the raw IE against the carrier's UF. A failure only raises a warning; the node is kept.
        if (Opcoes().ValidarInscricoes && !t.IE.empty() && !ValidarIE(t.IE, t.UF))
            wAlerta("X07", "IE", "Inscrição Estadual", ERR_MSG_INVALIDO);
    }
    g->AppendChild(AddNode(tcStr, "X08", "xEnder", 1, 60, 0, t.xEnder, "Endereço Completo"));
    g->AppendChild(AddNode(tcStr, "X09", "xMun", 1, 60, 0, t.xMun, "Nome do município"));
    // UF is written and checked only once it is non-blank. An invalid sigla still goes into the
    // XML, alongside a warning.
    if (!Trim(t.UF).empty()) {
        g->AppendChild(AddNode(tcStr, "X10", "UF", 1, 2, 0, t.UF, "Sigla da UF"));
        if (!ValidarUF(t.UF)) wAlerta("X10", "UF", "Sigla da UF", ERR_MSG_INVALIDO);
    }
    return g;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarRetTransp() {
    const TretTransp& r = NFe.Transp.retTransp;
    // Any one of the four values above zero, a non-blank CFOP or a positive cMunFG is enough to
    // build the group. All six fields are then passed occurrence 1, including those left at zero.
    if (!(r.vServ > 0) && !(r.vBCRet > 0) && !(r.pICMSRet > 0) && !(r.vICMSRet > 0) && Trim(r.CFOP).empty() &&
        r.cMunFG <= 0)
        return nullptr;
    auto g = CreateElement("retTransp");
    g->AppendChild(AddNode(tcDe2, "X12", "vServ", 1, 15, 1, r.vServ,
                           "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
                           "Serviço"));
    g->AppendChild(AddNode(tcDe2, "X13", "vBCRet", 1, 15, 1, r.vBCRet, "BC da Retenção do ICMS"));
    g->AppendChild(AddNode(tcDe2, "X14", "pICMSRet", 1, 5, 1, r.pICMSRet, "Alíquota da Retenção"));
    g->AppendChild(AddNode(tcDe2, "X15", "vICMSRet", 1, 15, 1, r.vICMSRet, "Valor do ICMS Retido"));
    // CFOP is reduced to digits, so "5.352" becomes "5352", which fits the fixed length of 4.
    g->AppendChild(AddNode(tcEsp, "X16", "CFOP", 4, 4, 1, fiscstr::ApenasNumeros(r.CFOP), "CFOP"));
    // cMunFG is written as its decimal text, so an unset 0 goes out as "0" and is still passed to
    // ValidarCodigoMunicipio below.
    g->AppendChild(AddNode(tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(r.cMunFG), "Código do Município FG"));
    if (!ValidarCodigoMunicipio(r.cMunFG)) wAlerta("X17", "cMunFG", "Código do Município FG", ERR_MSG_INVALIDO);
    return g;
}

namespace {

// A vehicle or trailer: placa, UF (checked) and RNTC.
template <class T>
TFiscXmlNodePtr Veiculo(TNFeXmlWriter& w, const std::string& nome, const T& v, const char* idPlaca,
                        const char* idUF, const char* idRNTC) {
    // T must have placa, UF and RNTC members. The element name and the three ids let the same code
    // serve veicTransp (X19 to X21) and each reboque (X23 to X25).
    auto g = w.CreateElement(nome);
    g->AppendChild(w.AddNode(tcStr, idPlaca, "placa", 6, 7, 1, v.placa, "Placa do Veículo"));
    g->AppendChild(w.AddNode(tcStr, idUF, "UF", 2, 2, 0, v.UF, "Sigla da UF"));
    // An empty UF is written but not checked; a filled but invalid one only raises a warning.
    if (!v.UF.empty() && !ValidarUF(v.UF)) w.wAlerta(idUF, "UF", "Sigla da UF", ERR_MSG_INVALIDO);
    g->AppendChild(w.AddNode(tcStr, idRNTC, "RNTC", 1, 20, 0, v.RNTC,
                             "Registro Nacional de Transportador de Carga (ANTT)"));
    return g;
}

} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarVeicTransp() {
    const TveicTransp& v = NFe.Transp.veicTransp;
    // Blank placa, UF and RNTC after trimming mean no vehicle group; any one of them filled writes
    // all three.
    if (Trim(v.placa).empty() && Trim(v.UF).empty() && Trim(v.RNTC).empty()) return nullptr;
    return Veiculo(*this, "veicTransp", v, "X19", "X20", "X21");
}

TFiscXmlNodes TNFeXmlWriter::GerarReboques() {
    const TReboqueCollection& lista = NFe.Transp.Reboque;
    // The count is checked against 5 before writing, but the loop below still writes every trailer
    // in the list.
    AlertaLimite(lista.Count(), 5, "X22", "reboque", "Reboque");
    TFiscXmlNodes nos;
    for (const auto& r : lista) nos.push_back(Veiculo(*this, "reboque", r, "X23", "X24", "X25"));
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarVolumes() {
    TFiscXmlNodes nos;
    // An index loop is used because GerarLacres takes the volume's position rather than the item
    // itself.
    for (int i = 0; i < NFe.Transp.Vol.Count(); ++i) {
        const TVolCollectionItem& v = NFe.Transp.Vol[i];
        auto g = CreateElement("vol");
        g->AppendChild(AddNode(tcInt, "X27", "qVol", 1, 15, 1, v.qVol, "Quantidade de volumes transportados"));
        g->AppendChild(AddNode(tcStr, "X28", "esp", 1, 60, 0, v.esp, "Espécie dos volumes transportados"));
        g->AppendChild(AddNode(tcStr, "X29", "marca", 1, 60, 0, v.marca, "Marca dos volumes transportados"));
        g->AppendChild(AddNode(tcStr, "X30", "nVol", 1, 60, 0, v.nVol, "Numeração dos volumes transportados"));
        g->AppendChild(AddNode(tcDe3, "X31", "pesoL", 1, 15, 0, v.pesoL, "Peso Líquido (em kg)"));
        g->AppendChild(AddNode(tcDe3, "X32", "pesoB", 1, 15, 0, v.pesoB, "Peso Bruto (em kg)"));
        // Each volume's seals go inside that volume, after the weights, in list order.
        AnexarTodos(*g, GerarLacres(i));
        nos.push_back(std::move(g));
    }
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarLacres(int i) {
    TFiscXmlNodes nos;
    for (const auto& l : NFe.Transp.Vol[i].Lacres) {
        auto g = CreateElement("lacres");
        g->AppendChild(AddNode(tcStr, "X34", "nLacre", 1, 60, 1, l.nLacre, "Número dos Lacres"));
        nos.push_back(std::move(g));
    }
    return nos;
}

// ---- billing

TFiscXmlNodePtr TNFeXmlWriter::GerarCobr() {
    const TFat& f = NFe.Cobr.Fat;
    // A cobr group exists if the invoice has any data or there is at least one duplicate. GerarFat
    // repeats the invoice test on its own, so a bill with only duplicates gets a cobr holding dup
    // children and no fat.
    if (Trim(f.nFat).empty() && !(f.vOrig > 0) && !(f.vDesc > 0) && !(f.vLiq > 0) && NFe.Cobr.Dup.Count() == 0)
        return nullptr;
    auto cobr = CreateElement("cobr");
    cobr->AppendChild(GerarFat());
    AnexarTodos(*cobr, GerarDuplicatas());
    return cobr;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarFat() {
    const TFat& f = NFe.Cobr.Fat;
    if (Trim(f.nFat).empty() && !(f.vOrig > 0) && !(f.vDesc > 0) && !(f.vLiq > 0)) return nullptr;
    // The invoice fields get occurrence 1 only when the CamposFatObrigatorios option is on and the
    // version is 4.00 or later; otherwise all four are passed 0.
    const int oc = Opcoes().CamposFatObrigatorios && NFe.infNFe.Versao >= 4 ? 1 : 0;
    auto fat = CreateElement("fat");
    fat->AppendChild(AddNode(tcStr, "Y03", "nFat", 1, 60, oc, f.nFat, "Número da fatura"));
    fat->AppendChild(AddNode(tcDe2, "Y04", "vOrig", 1, 15, oc, f.vOrig, "Valor Original da Fatura"));
    fat->AppendChild(AddNode(tcDe2, "Y05", "vDesc", 1, 15, oc, f.vDesc, "Valor do desconto"));
    fat->AppendChild(AddNode(tcDe2, "Y06", "vLiq", 1, 15, oc, f.vLiq, "Valor Líquido da Fatura"));
    return fat;
}

TFiscXmlNodes TNFeXmlWriter::GerarDuplicatas() {
    const TDupCollection& lista = NFe.Cobr.Dup;
    // From 4.00, nDup and dVenc take occurrence 1 as well; vDup has occurrence 1 in every version.
    const int oc = NFe.infNFe.Versao >= 4 ? 1 : 0;
    TFiscXmlNodes nos;
    for (const auto& d : lista) {
        auto g = CreateElement("dup");
        g->AppendChild(AddNode(tcStr, "Y08", "nDup", 1, 60, oc, d.nDup, "Número da duplicata"));
        g->AppendChild(AddNode(tcDat, "Y09", "dVenc", 10, 10, oc, d.dVenc, "Data de vencimento"));
        g->AppendChild(AddNode(tcDe2, "Y10", "vDup", 1, 15, 1, d.vDup, "Valor da duplicata"));
        nos.push_back(std::move(g));
    }
    // The limit of 120 is checked after every duplicate has been built, so an over-long list is
    // still written in full.
    AlertaLimite(lista.Count(), 120, "Y07", "dup", "Numero do item");
    return nos;
}

// ---- payments

namespace {

// tPag .. card of one payment, into a pag (before 4.00) or a detPag element.
void CamposPagamento(TNFeXmlWriter& w, TFiscXmlNode& g, const TpagCollectionItem& p) {
    // CamposPagamento does not create the element it fills, so the same code fills a pag before
    // 4.00 and a detPag from 4.00. Fields go into g in call order.
    g.AppendChild(w.AddNode(tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento"));
    g.AppendChild(w.AddNode(tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição da forma de Pagamento"));
    g.AppendChild(w.AddNode(tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento"));
    g.AppendChild(w.AddNode(tcDat, "YA03a", "dPag", 10, 10, 0, p.dPag,
                            "Data de pagamento do Documento de Arrecadação"));
    // CNPJPag and UFPag travel as a pair: if either is filled, both are written with occurrence 1,
    // so the one left empty still produces its element.
    if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
        g.AppendChild(w.AddNode(tcStr, "YA03c", "CNPJPag", 14, 14, 1, p.CNPJPag, "CNPJ Transacional do Pagamento"));
        g.AppendChild(w.AddNode(tcStr, "YA03d", "UFPag", 2, 2, 1, p.UFPag,
                                "UF do CNPJ do estabelecimento onde o pagamento foi processado/transacionado/"
                                "recebido"));
    }
    // The card group exists only when tpIntegra is informed; the other card fields are then passed
    // occurrence 0.
    if (p.tpIntegra == tiNaoInformado) return;
    // AppendChild hands back the appended node, so the card fields are added through that pointer
    // after g has taken the element.
    TFiscXmlNode* card = g.AppendChild(w.CreateElement("card"));
    card->AppendChild(w.AddNode(tcStr, "YA04a", "tpIntegra", 1, 1, 1, TpIntegraToStr(p.tpIntegra),
                                "Tipo de Integração para pagamento"));
    card->AppendChild(w.AddNode(tcStr, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)"));
    card->AppendChild(w.AddNode(tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                                "Bandeira da Operadora de Cartão"));
    card->AppendChild(w.AddNode(tcStr, "YA07", "cAut", 1, 128, 0, p.cAut, "Número da Autorização"));
    card->AppendChild(w.AddNode(tcStr, "YA07a", "CNPJReceb", 14, 14, 0, p.CNPJReceb,
                                "CNPJ do beneficiário do pagamento"));
    card->AppendChild(w.AddNode(tcStr, "YA07b", "idTermPag", 0, 40, 0, p.idTermPag,
                                "Identificador do terminal de pagamento"));
}

} // namespace

TFiscXmlNodes TNFeXmlWriter::GerarPag() {
    // From 4.00 there is one pag with a detPag per payment, closed by vTroco; earlier versions get
    // one pag per payment with no detPag and no vTroco. For example, two payments at 4.00 give one
    // pag with two detPag, while at 3.10 they give two pag elements.
    const bool detalhado = NFe.infNFe.Versao >= 4;
    TFiscXmlNodes nos;
    // The single pag is created before the loop, so nos.front() exists even with no payments, and
    // vTroco is then still written.
    if (detalhado) nos.push_back(CreateElement("pag"));
    for (const auto& p : NFe.pag) {
        if (!detalhado) {
            nos.push_back(CreateElement("pag"));
            CamposPagamento(*this, *nos.back(), p);
            continue;
        }
        // Each detPag is appended to the one pag created above, never to the returned list.
        TFiscXmlNode* det = nos.front()->AppendChild(CreateElement("detPag"));
        // The layout knows only "0" and "1": any other indicator is left out.
        const std::string indPag = CodigoDoLeiaute(IndicadorPagamentoToStr(p.indPag), p.indPag != ipOutras, "YA01b",
                                                   "indPag", "Indicador da forma de pagamento");
        det->AppendChild(AddNode(tcStr, "YA01b", "indPag", 1, 1, 0, indPag, "Indicador da forma de pagamento"));
        CamposPagamento(*this, *det, p);
    }
    if (detalhado)
        nos.front()->AppendChild(AddNode(tcDe2, "YA09", "vTroco", 1, 15, 0, NFe.pag.vTroco, "Valor do Pagamento"));
    // The limit of 100 is checked after the list has been built, so extra payments are still
    // written.
    AlertaLimite(NFe.pag.Count(), 100, "YA01", "pag", "");
    return nos;
}

// ---- intermediary

TFiscXmlNodePtr TNFeXmlWriter::GerarInfIntermed() {
    const TinfIntermed& i = NFe.infIntermed;
    // Below 4.00 the group is never written. From 4.00 it appears once either CNPJ or idCadIntTran
    // is non-blank, and both fields are then passed occurrence 1.
    if (NFe.infNFe.Versao < 4 || (Trim(i.CNPJ).empty() && Trim(i.idCadIntTran).empty())) return nullptr;
    auto g = CreateElement("infIntermed");
    g->AppendChild(AddNode(tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ, "CNPJ do Intermediador da Transação"));
    g->AppendChild(AddNode(tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
                           "Nome do usuário ou identificação do perfil do vendedor no site do intermediador"));
    return g;
}
