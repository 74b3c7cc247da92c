/*
 * Fills a fiscal-model NFC-e document from the rows of one NFCE row and the shared settings row,
 * all read through the shared transaction DM->transacao. Preenche reads the NFCE row first and
 * raises when it is missing, then runs the section fillers in the document's order; items and
 * payments open their own queries by the row's code. The emission time comes from the assignable
 * TModeloNFCe::Agora and is read once per document. Codes stored as numbers (CSOSN, payment form,
 * card brand) are mapped onto the model's enumerations, and the last two raise on values outside
 * them.
 */
#include "pos/nfce/uModeloNFCe.h"

#include <array>
#include <utility>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "pos/core/funcoes.h"
#include "pos/core/udm.h"
#include "pos/nfce/uRotinasNFCe.h"

namespace {

constexpr const char* SqlNota = "select * from nfce where codigo = :codigo";
constexpr const char* SqlItens = "select * from nfce_itens where codnfe = :codigo order by nitem";
// In the order they were written, which is the order of the card data.
constexpr const char* SqlPagamentos = "select * from NFCE_PAGCAIXA where NFCE = :codigo order by rdb$db_key";

// The product's CSOSN as a number; any other number is 101.
TCSOSNIcms CSOSN(int codigo) {
    // A linear search over the ten known codes: 500 gives csosn500, while 999 falls through to the
    // fallback below.
    static constexpr std::array<std::pair<int, TCSOSNIcms>, 10> tabela{{
        {101, csosn101}, {102, csosn102}, {103, csosn103}, {201, csosn201}, {202, csosn202},
        {203, csosn203}, {300, csosn300}, {400, csosn400}, {500, csosn500}, {900, csosn900},
    }};
    for (const auto& [numero, valor] : tabela)
        if (numero == codigo) return valor;
    return csosn101;
}

// Every query here is keyed by one integer parameter named codigo; the query is left open for the
// caller to read.
void Abre(TDbQuery& q, const char* sql, int codigo) {
    q.SetSQL(sql);
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
}

// Opens the shared settings query only when it is closed and leaves it open, so later calls reuse
// its current row; an empty table raises, so no document is filled without an issuer.
TDbRecordSet& Configuracao() {
    if (!DM->qConfig.Active()) DM->qConfig.Open();
    if (DM->qConfig.IsEmpty()) throw Exception("Configuração não encontrada: não há emitente para a NFC-e");
    return DM->qConfig;
}

} // namespace

// Assignable: every document's emission time goes through this function, which by default uses the
// fiscal component's clock for the given state.
std::function<TDateTime(const std::string& uf)> TModeloNFCe::Agora = [](const std::string& uf) {
    return DataHoraAtualUF(DM->NFCe.Configuracoes().WebServices().TimeZoneConf, uf);
};

TModeloNFCe::TModeloNFCe(int nfce) : nfce_(nfce) {}

// Reads through DM->transacao, so rows written in that same transaction are found even before they
// are committed.
void TModeloNFCe::Preenche(TNFe& nfe) {
    TDbQuery nota(DM->Banco, &DM->transacao);
    Abre(nota, SqlNota, nfce_);
    if (nota.IsEmpty()) throw Exception("NFC-e " + std::to_string(nfce_) + " não encontrada");
    TDbRecordSet& config = Configuracao();
    Identificacao(nfe, nota, config);
    Emitente(nfe, config);
    Destinatario(nfe, nota);
    // The simplified regime's CSOSN is filled only when CRT is 1; otherwise each item's ICMS keeps
    // the model's default.
    Itens(nfe, config.FieldByName("CRT").AsInteger() == 1);
    Totais(nfe, nota);
    nfe.Transp.modFrete = mfSemFrete;
    Pagamentos(nfe, nota);
    Adicionais(nfe, config);
}

void TModeloNFCe::Identificacao(TNFe& nfe, TDbRecordSet& nota, TDbRecordSet& config) const {
    TIde& ide = nfe.Ide;
    bool ok = false;
    // Read once, so dEmi, dSaiEnt and hSaiEnt all carry the same instant.
    const TDateTime agora = Agora(config.FieldByName("UF").AsString());
    // The row's ID, drawn at random when the rows were written, becomes the document's numeric
    // code.
    ide.cNF = nota.FieldByName("ID").AsInteger();
    ide.natOp = nota.FieldByName("OPERACAO").AsString();
    ide.indPag = ipVista;
    ide.modelo = nota.FieldByName("MODELO").AsInteger();
    ide.serie = nota.FieldByName("SERIE").AsInteger();
    ide.nNF = nota.FieldByName("NUMERO").AsInteger();
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.hSaiEnt = agora;
    ide.tpNF = tnSaida;
    ide.tpEmis = teNormal;
    ide.verProc = "5.00";
    ide.tpAmb = StrToTpAmb(ok, nota.FieldByName("AMBIENTE").AsString());
    ide.cUF = UFToCUF(config.FieldByName("UF").AsString());
    ide.cMunFG = config.FieldByName("CODCIDADE").AsInteger();
    ide.finNFe = fnNormal;
    ide.tpImp = tiNFCe;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.indIntermed = iiSemOperacao;
}

void TModeloNFCe::Emitente(TNFe& nfe, TDbRecordSet& config) const {
    TEmit& e = nfe.Emit;
    bool ok = false;
    e.CNPJCPF = SoNumeros(config.FieldByName("CNPJ").AsString());
    e.IE = SoNumeros(config.FieldByName("IE").AsString());
    e.xNome = config.FieldByName("EMPRESA").AsString();
    e.xFant = config.FieldByName("FANTASIA").AsString();
    e.CRT = StrToCRT(ok, config.FieldByName("CRT").AsString());
    e.IEST = "";
    TenderEmit& end = e.EnderEmit;
    end.fone = "";
    end.CEP = config.FieldByName("CEP").AsInteger();
    end.xLgr = config.FieldByName("ENDERECO").AsString();
    end.nro = config.FieldByName("NUMERO").AsString();
    end.xCpl = config.FieldByName("COMPLEMENTO").AsString();
    end.xBairro = config.FieldByName("BAIRRO").AsString();
    end.cMun = config.FieldByName("CODCIDADE").AsInteger();
    end.xMun = config.FieldByName("CIDADE").AsString();
    end.UF = config.FieldByName("UF").AsString();
    end.cPais = 1058;
    end.xPais = "BRASIL";
}

void TModeloNFCe::Destinatario(TNFe& nfe, TDbRecordSet& nota) const {
    TDest& d = nfe.Dest;
    d.CNPJCPF = SoNumeros(nota.FieldByName("CPF").AsString());
    d.ISUF = "";
    d.xNome = nota.FieldByName("NOME").AsString();
    d.indIEDest = inNaoContribuinte;
}

void TModeloNFCe::Itens(TNFe& nfe, bool simples) const {
    TDbQuery itens(DM->Banco, &DM->transacao);
    Abre(itens, SqlItens, nfce_);
    // One document item per row, in nitem order.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        TDetCollectionItem& det = nfe.Det.New();
        TProd& p = det.Prod;
        p.nItem = itens.FieldByName("NITEM").AsInteger();
        p.cProd = itens.FieldByName("CODPROD").AsString();
        p.cEAN = itens.FieldByName("EAN").AsString();
        // Each taxable field copies its commercial counterpart: EAN, unit, quantity and unit
        // price.
        p.cEANTrib = p.cEAN;
        p.xProd = itens.FieldByName("DESCRICAO").AsString();
        p.NCM = itens.FieldByName("NCM").AsString();
        p.EXTIPI = "";
        p.CFOP = itens.FieldByName("CFOP").AsString();
        p.uCom = itens.FieldByName("UND").AsString();
        p.uTrib = p.uCom;
        p.qCom = itens.FieldByName("QTD").AsCurrency();
        p.qTrib = p.qCom;
        p.vUnCom = itens.FieldByName("PUNIT").AsDouble();
        p.vUnTrib = p.vUnCom;
        p.vProd = itens.FieldByName("PTOTAL").AsCurrency();
        p.vFrete = p.vSeg = p.vOutro = Currency();
        p.vDesc = itens.FieldByName("VDESC").AsCurrency();
        p.CEST = itens.FieldByName("CEST").AsString();
        if (simples) det.Imposto.ICMS.CSOSN = CSOSN(itens.FieldByName("CSOSN").AsInteger());
        det.Imposto.vTotTrib = itens.FieldByName("ICMSVTOTTRIB").AsCurrency();
    }
}

void TModeloNFCe::Totais(TNFe& nfe, TDbRecordSet& nota) const {
    TICMSTot& t = nfe.Total.ICMSTot;
    t = TICMSTot();
    t.vProd = nota.FieldByName("APAGAR").AsCurrency();
    t.vDesc = nota.FieldByName("DESCONTO").AsCurrency();
    // The total due is the order's amount less its discount: APAGAR 100,00 with DESCONTO 12,50
    // gives vNF 87,50.
    t.vNF = t.vProd - t.vDesc;
    t.vTotTrib = nota.FieldByName("ICMSTOTNAC").AsCurrency();
    nfe.Total.ISSQNtot = TISSQNtot();
}

void TModeloNFCe::Pagamentos(TNFe& nfe, TDbRecordSet& nota) const {
    TDbQuery pagamentos(DM->Banco, &DM->transacao);
    Abre(pagamentos, SqlPagamentos, nfce_);
    for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next()) {
        TpagCollectionItem& pag = nfe.pag.New();
        const int forma = pagamentos.FieldByName("FORMA").AsInteger();
        // The stored form is cast to the model's enumeration only after it is checked to lie
        // between the enumeration's first and last ordinals; any other value raises and stops the
        // fill.
        if (forma < fpDinheiro || forma > fpPagamentoPosterior)
            throw Exception("Forma de pagamento da NFC-e desconhecida: " + std::to_string(forma));
        pag.indPag = ipVista;
        pag.tPag = static_cast<TFormaPagamento>(forma);
        pag.xPag = pagamentos.FieldByName("XPAG").AsString();
        pag.vPag = pagamentos.FieldByName("VALOR").AsCurrency();
        // Only card forms carry integration type, brand and authorisation; other payments keep
        // those fields' defaults.
        if (!FormaCartao(forma)) continue;
        pag.tpIntegra = tiPagNaoIntegrado;
        pag.tBand = Bandeira(pagamentos);
        pag.cAut = pagamentos.FieldByName("CAUT").AsString();
    }
    const Currency troco = nota.FieldByName("TROCO").AsCurrency();
    // Negative change is sent as zero: a TROCO of -5,00 becomes vTroco 0, while 3,50 passes as it
    // is.
    nfe.pag.vTroco = troco > Currency() ? troco : Currency();
}

void TModeloNFCe::Adicionais(TNFe& nfe, TDbRecordSet& config) const {
    // Always written, with the settings' Simples rate formatted to two decimals and followed by a
    // percent sign.
    nfe.InfAdic.infCpl = "Empresa Optante pelo Simples Nacional. Alíquota: " +
                         FormatBR::Numero(config.FieldByName("ALIQUOTA_SIMPLES").AsDouble(), 2, false) + " %";
    nfe.InfAdic.infAdFisco = "";
}

TBandeiraCartao TModeloNFCe::Bandeira(TDbRecordSet& pagamento) const {
    TDbField& bandeira = pagamento.FieldByName("TBAND");
    // A payment with no brand gives bcNenhuma; a brand outside the model's range raises, just as
    // an unknown payment form does.
    if (bandeira.IsNull()) return bcNenhuma;
    const int codigo = bandeira.AsInteger();
    if (codigo < bcVisa || codigo > bcOutros)
        throw Exception("Bandeira de cartão desconhecida: " + std::to_string(codigo));
    return static_cast<TBandeiraCartao>(codigo);
}
