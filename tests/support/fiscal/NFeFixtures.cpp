/*
 * Builds complete NF-e and NFC-e fixtures by composing small fillers that all write into the same
 * TNFe: identification, issuer, items with their taxes, totals, transport and payments. Each
 * document builder runs them in one order: identification and issuer, then items, then Totalizar,
 * then transport and payments. That order matters because payments, change and billing read vNF,
 * which only Totalizar sets. Tax amounts are passed as text rather than computed from the rates,
 * so each fixture's figures are matched to its rates by hand. kDocumentos lists the fixed builders
 * by name.
 */
#include "tests/support/fiscal/NFeFixtures.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"

namespace nfefixtures {
namespace {

// Amounts given as decimal text go through Currency::FromString, while unit prices are passed in
// as double.
Currency Valor(const char* texto) { return Currency::FromString(texto); }

void Identificacao(TNFe& nfe, int modelo, int numero) {
    nfe.infNFe.Versao = 4.0;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 48213957;
    ide.natOp = "VENDA DE MERCADORIA";
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = numero;
    ide.dEmi = EncodeDateTime(2026, 5, 10, 12, 30, 0);
    ide.tpNF = tnSaida;
    ide.idDest = doInterna;
    ide.cMunFG = 3550308;
    // Model 65 gets the NFC-e print type and any other model (55 here) gets portrait; each builder
    // passes its own document number.
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    ide.tpEmis = teNormal;
    ide.tpAmb = taHomologacao;
    ide.finNFe = fnNormal;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.indIntermed = iiOperacaoSemIntermediador;
    ide.procEmi = peAplicativoContribuinte;
    ide.verProc = "PDV 1.0";
}

void Emitente(TNFe& nfe, TCRT crt) {
    TEmit& e = nfe.Emit;
    e.CNPJCPF = "11222333000181";
    e.xNome = "BAR E RESTAURANTE BOA MESA LTDA";
    e.xFant = "Boa Mesa";
    e.IE = "110042490114";
    e.CRT = crt;
    TenderEmit& end = e.EnderEmit;
    end.xLgr = "Rua Augusta";
    end.nro = "1500";
    end.xBairro = "Consolação";
    end.cMun = 3550308;
    end.xMun = "São Paulo";
    end.UF = "SP";
    end.CEP = 1304001;
    end.fone = "(11) 3333-4444";
}

TDetCollectionItem& Item(TNFe& nfe, const char* descricao, const char* quantidade, double unitario,
                         const char* total) {
    // The item is numbered by the collection's count after the append, so the first item gets 1
    // and product code "1001". The caller's total is taken as given and never checked against
    // quantity times price.
    TDetCollectionItem& det = nfe.Det.New();
    TProd& p = det.Prod;
    p.nItem = nfe.Det.Count();
    p.cProd = std::to_string(1000 + p.nItem);
    p.xProd = descricao;
    p.NCM = "21069090";
    p.CFOP = "5102";
    p.uCom = "UN";
    p.qCom = Valor(quantidade);
    p.vUnCom = unitario;
    p.vProd = Valor(total);
    p.uTrib = "UN";
    // The taxable quantity and unit price copy the commercial ones.
    p.qTrib = p.qCom;
    p.vUnTrib = unitario;
    p.IndTot = itSomaTotalNFe;
    return det;
}

void SimplesNacional(TDetCollectionItem& det) {
    det.Imposto.ICMS.orig = oeNacional;
    det.Imposto.ICMS.CSOSN = csosn102;
    det.Imposto.PIS.CST = pis49;
    det.Imposto.COFINS.CST = cof49;
}

// CST 00 at 18 %, PIS 1.65 % and COFINS 7.6 % on the item's value.
void RegimeNormal00(TDetCollectionItem& det, const char* icms, const char* pis, const char* cofins) {
    TICMS& i = det.Imposto.ICMS;
    i.orig = oeNacional;
    i.CST = cst00;
    i.modBC = dbiValorOperacao;
    // The base is the item's value less its discount, and PIS and COFINS reuse it. The tax amounts
    // are the caller's text: for example, 74.00 at 18 % gives the 13.32 that NFCeCST00e60 passes.
    i.vBC = det.Prod.vProd - det.Prod.vDesc;
    i.pICMS = Valor("18");
    i.vICMS = Valor(icms);
    det.Imposto.PIS.CST = pis01;
    det.Imposto.PIS.vBC = i.vBC;
    det.Imposto.PIS.pPIS = Valor("1.65");
    det.Imposto.PIS.vPIS = Valor(pis);
    det.Imposto.COFINS.CST = cof01;
    det.Imposto.COFINS.vBC = i.vBC;
    det.Imposto.COFINS.pCOFINS = Valor("7.6");
    det.Imposto.COFINS.vCOFINS = Valor(cofins);
}

// The document totals as the sums of the items.
void Totalizar(TNFe& nfe) {
    TICMSTot& t = nfe.Total.ICMSTot;
    // Starts from a fresh ICMSTot so a second call does not double the sums. Only ICMSTot is
    // filled, so the IBS/CBS totals must be set separately.
    t = TICMSTot();
    for (const TDetCollectionItem& det : nfe.Det) {
        const TImposto& imp = det.Imposto;
        t.vBC += imp.ICMS.vBC;
        t.vICMS += imp.ICMS.vICMS;
        t.vProd += det.Prod.vProd;
        t.vDesc += det.Prod.vDesc;
        t.vPIS += imp.PIS.vPIS;
        t.vCOFINS += imp.COFINS.vCOFINS;
        t.vTotTrib += imp.vTotTrib;
    }
    // vNF is products less discounts. In NFCeCSOSN102: 36.00 + 32.00 + 12.75 = 80.75, less 3.20,
    // gives 77.55.
    t.vNF = t.vProd - t.vDesc;
}

void SemFrete(TNFe& nfe) { nfe.Transp.modFrete = mfSemFrete; }

// Returns the new payment so the caller can add card details or a payment term.
TpagCollectionItem& Pagamento(TNFe& nfe, TFormaPagamento forma, Currency valor) {
    TpagCollectionItem& p = nfe.pag.New();
    p.tPag = forma;
    p.vPag = valor;
    return p;
}

} // namespace

void NFCeDinheiro(TNFe& nfe) {
    Identificacao(nfe, 65, 101);
    Emitente(nfe, crtSimplesNacional);
    SimplesNacional(Item(nfe, "X-SALADA", "1", 28.5, "28.50"));
    Totalizar(nfe);
    SemFrete(nfe);
    Pagamento(nfe, fpDinheiro, nfe.Total.ICMSTot.vNF);
}

void NFCeCartaoEDinheiroComTroco(TNFe& nfe) {
    Identificacao(nfe, 65, 102);
    Emitente(nfe, crtSimplesNacional);
    nfe.Dest.CNPJCPF = "52998224725";
    nfe.Dest.indIEDest = inNaoContribuinte;
    SimplesNacional(Item(nfe, "PICANHA NA CHAPA", "1", 89.9, "89.90"));
    SimplesNacional(Item(nfe, "REFRIGERANTE LATA", "2", 6.5, "13.00"));
    Totalizar(nfe);
    SemFrete(nfe);
    TpagCollectionItem& cartao = Pagamento(nfe, fpCartaoCredito, Valor("60.00"));
    cartao.tpIntegra = tiPagNaoIntegrado;
    cartao.tBand = bcVisa;
    cartao.cAut = "A1B2C3";
    Pagamento(nfe, fpDinheiro, Valor("50.00"));
    // The change is how far the two payments exceed the total: 60.00 + 50.00 − 102.90 (89.90 +
    // 13.00) = 7.10.
    nfe.pag.vTroco = Valor("60.00") + Valor("50.00") - nfe.Total.ICMSTot.vNF;
}

void NFCeCSOSN102(TNFe& nfe) {
    Identificacao(nfe, 65, 103);
    Emitente(nfe, crtSimplesNacional);
    SimplesNacional(Item(nfe, "CAIPIRINHA DE LIMAO", "2", 18.0, "36.00"));
    TDetCollectionItem& porcao = Item(nfe, "PORCAO DE FRITAS", "1", 32.0, "32.00");
    porcao.Prod.vDesc = Valor("3.20");
    SimplesNacional(porcao);
    TDetCollectionItem& agua = Item(nfe, "AGUA MINERAL 500ML", "3", 4.25, "12.75");
    agua.Prod.cEAN = "7891234567895";  // a valid check digit
    agua.Prod.cEANTrib = "7891234567895";
    SimplesNacional(agua);
    // Set before Totalizar so that vTotTrib sums to 3 × 2.10 = 6.30.
    for (TDetCollectionItem& det : nfe.Det) det.Imposto.vTotTrib = Valor("2.10");
    Totalizar(nfe);
    SemFrete(nfe);
    Pagamento(nfe, fpDinheiro, nfe.Total.ICMSTot.vNF);
}

void NFCeCST00e60(TNFe& nfe) {
    Identificacao(nfe, 65, 104);
    Emitente(nfe, crtRegimeNormal);
    RegimeNormal00(Item(nfe, "FILE A PARMEGIANA", "1", 74.0, "74.00"), "13.32", "1.22", "5.62");
    TDetCollectionItem& cerveja = Item(nfe, "CERVEJA LONG NECK", "4", 11.0, "44.00");
    cerveja.Prod.CFOP = "5405";
    cerveja.Prod.CEST = "03.021.00";
    // The CST 60 item skips RegimeNormal00. Its ICMS holds only retained substitution figures, and
    // its PIS/COFINS CST 04 set no amounts.
    TICMS& st = cerveja.Imposto.ICMS;
    st.orig = oeNacional;
    st.CST = cst60;
    st.vBCSTRet = Valor("40.00");
    st.pST = Valor("18");
    st.vICMSSubstituto = Valor("3.10");
    st.vICMSSTRet = Valor("4.10");
    cerveja.Imposto.PIS.CST = pis04;
    cerveja.Imposto.COFINS.CST = cof04;
    Totalizar(nfe);
    SemFrete(nfe);
    Pagamento(nfe, fpDinheiro, nfe.Total.ICMSTot.vNF);
}

void NFCeIBSCBS(TNFe& nfe) {
    Identificacao(nfe, 65, 105);
    Emitente(nfe, crtRegimeNormal);
    TDetCollectionItem& det = Item(nfe, "MOQUECA DE PEIXE", "1", 120.0, "120.00");
    RegimeNormal00(det, "21.60", "1.98", "9.12");
    TIBSCBS& r = det.Imposto.IBSCBS;
    r.CST = cst000;
    r.cClassTrib = "000001";
    // On a base of 120.00, 0.1 % gives an IBS of 0.12 and 0.9 % a CBS of 1.08. The municipal share
    // is zero, so vIBS equals the state share.
    r.gIBSCBS.vBC = 120.0;
    r.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    r.gIBSCBS.gIBSUF.vIBSUF = 0.12;
    r.gIBSCBS.gIBSMun.pIBSMun = 0;
    r.gIBSCBS.gIBSMun.vIBSMun = 0;
    r.gIBSCBS.vIBS = 0.12;
    r.gIBSCBS.gCBS.pCBS = 0.9;
    r.gIBSCBS.gCBS.vCBS = 1.08;
    Totalizar(nfe);
    // Set by hand after Totalizar, which leaves IBSCBSTot untouched, to the single item's figures.
    TIBSCBSTot& tot = nfe.Total.IBSCBSTot;
    tot.vBCIBSCBS = 120.0;
    tot.gIBS.gIBSUFTot.vIBSUF = 0.12;
    tot.gIBS.vIBS = 0.12;
    tot.gCBS.vCBS = 1.08;
    SemFrete(nfe);
    Pagamento(nfe, fpDinheiro, nfe.Total.ICMSTot.vNF);
}

void NFeItens(TNFe& nfe, int itens) {
    Identificacao(nfe, 55, 2001);
    Emitente(nfe, crtRegimeNormal);
    TDest& d = nfe.Dest;
    d.CNPJCPF = "45997418000153";
    d.xNome = "COMERCIAL DE ALIMENTOS EXEMPLO LTDA";
    d.indIEDest = inNaoContribuinte;
    d.Email = "compras@exemplo.com.br";
    TEnderDest& e = d.EnderDest;
    e.xLgr = "Avenida Paulista";
    e.nro = "900";
    e.xCpl = "Conjunto 12";
    e.xBairro = "Bela Vista";
    e.cMun = 3550308;
    e.xMun = "São Paulo";
    e.UF = "SP";
    e.CEP = 1310100;
    for (int i = 0; i < itens; ++i) {
        std::string nome = "INSUMO " + std::to_string(i + 1);
        // Each item is 10.00 with ICMS 1.80, PIS 0.17 and COFINS 0.76, so 990 items total 9900.00.
        RegimeNormal00(Item(nfe, nome.c_str(), "1", 10.0, "10.00"), "1.80", "0.17", "0.76");
    }
    Totalizar(nfe);
    SemFrete(nfe);
    // The invoice, its single instalment and the bank-slip payment all take vNF, so they must
    // follow Totalizar.
    TFat& fat = nfe.Cobr.Fat;
    fat.nFat = "2001";
    fat.vOrig = nfe.Total.ICMSTot.vNF;
    fat.vLiq = nfe.Total.ICMSTot.vNF;
    TDupCollectionItem& dup = nfe.Cobr.Dup.New();
    dup.nDup = "001";
    dup.dVenc = EncodeDate(2026, 6, 10);
    dup.vDup = nfe.Total.ICMSTot.vNF;
    TpagCollectionItem& boleto = Pagamento(nfe, fpBoletoBancario, nfe.Total.ICMSTot.vNF);
    boleto.indPag = ipPrazo;
    nfe.InfAdic.infCpl = "Pedido 2001 - entrega no balcao";
    TinfRespTec& resp = nfe.infRespTec;
    resp.CNPJ = "11222333000181";
    resp.xContato = "Suporte PDV";
    resp.email = "suporte@exemplo.com.br";
    resp.fone = "1133334444";
}

void NFCeItens(TNFe& nfe, int itens) {
    Identificacao(nfe, 65, 106);
    Emitente(nfe, crtSimplesNacional);
    for (int i = 0; i < itens; ++i) {
        std::string nome = "PRATO " + std::to_string(i + 1);
        SimplesNacional(Item(nfe, nome.c_str(), "1", 25.0, "25.00"));
    }
    Totalizar(nfe);
    SemFrete(nfe);
    Pagamento(nfe, fpDinheiro, nfe.Total.ICMSTot.vNF);
}

void PreencherQrCode(TNFe& nfe) {
    // Keeps only the digits of the current Id, so this must run after the Id is set.
    std::string chave = fiscstr::ApenasNumeros(nfe.infNFe.ID);
    nfe.infNFeSupl.qrCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave +
                            "|2|2|1|0123456789abcdef0123456789abcdef01234567";
    nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
}

// The 990-item NF-e is wrapped in a lambda because the table holds one-argument fillers.
const std::vector<TDocumento> kDocumentos = {
    {"NFCeDinheiro", NFCeDinheiro},
    {"NFCeCartaoEDinheiroComTroco", NFCeCartaoEDinheiroComTroco},
    {"NFCeCSOSN102", NFCeCSOSN102},
    {"NFCeCST00e60", NFCeCST00e60},
    {"NFCeIBSCBS", NFCeIBSCBS},
    {"NFe990Itens", [](TNFe& nfe) { NFeItens(nfe, 990); }},
};

} // namespace nfefixtures
