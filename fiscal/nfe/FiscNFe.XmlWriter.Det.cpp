// The items: det, prod with its general sub-groups (NVE, DI with adi,
// detExport, rastro) and imposto, which decides the tax groups of an item.
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscValidador.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscFormatoCampo.h"

namespace {

constexpr const char* kSemGTIN = "SEM GTIN";
constexpr const char* kDescNDraw = "Número do Drawback";

// From layout 4.00 an item without a bar code says so, for documents issued
// after 1 December 2018.
bool UsaSemGTIN(double versao, TDateTime dEmi, const std::string& codigo) {
    // All three conditions must hold: layout 4 or later, a code that is blank after trimming, and
    // an emission day (DateOf drops the time) strictly after the cut-off. On the cut-off day
    // itself the code stays empty.
    return versao >= 4 && fiscstr::Trim(codigo).empty() && DateOf(dEmi) > EncodeDate(2018, 12, 1);
}

void ValidarGTINItem(TNFeXmlWriter& w, const std::string& codigo, const char* id, const char* tag,
                     const char* descricao) {
    // Neither an empty code nor the marker is checked. Any other value goes to ValidarDocumento as
    // a GTIN, and a non-empty error text is reported through wAlerta.
    if (codigo.empty() || codigo == kSemGTIN) return;
    std::string erro = ValidarDocumento(TFiscTipoDocumento::docGTIN, codigo);
    if (!erro.empty()) w.wAlerta(id, tag, descricao, erro);
}

} // namespace

TFiscXmlNodes TNFeXmlWriter::GerarDet() {
    TFiscXmlNodes nos;
    // Items are built by index, in collection order. The limit of 990 is checked only after all of
    // them are built.
    for (int i = 0; i < NFe.Det.Count(); ++i) nos.push_back(GerarDetItem(i));
    AlertaLimite(NFe.Det.Count(), 990, "H02", "nItem", kDescNumeroItem);
    return nos;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarDetItem(int i) {
    const TDetCollectionItem& item = NFe.Det[i];
    auto no = CreateElement("det");
    // The nItem attribute comes from Prod.nItem, not from the loop index i.
    no->SetAttribute("nItem", std::to_string(item.Prod.nItem));
    no->AppendChild(GerarProd(i));
    no->AppendChild(GerarImposto(i));
    // The returned-goods tax group is added only when pDevol is strictly positive.
    if (item.pDevol > Currency(0)) no->AppendChild(GerarImpostoDevol(i));
    // The remaining children follow imposto in the order of these appends, which is the XML order.
    no->AppendChild(AddNode(tcStr, "V01", "infAdProd", 1, 500, 0, item.infAdProd, "Informações adicionais do Produto"));
    no->AppendChild(GerarObsItem(i));
    no->AppendChild(AddNode(tcDe2, "V01", "vItem", 1, 15, 0, item.vItem, "Valor total do Item"));
    no->AppendChild(GerarDFeReferenciado(item.DFeReferenciado));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarProd(int i) {
    // prod is a non-const reference. GerarProd writes cEAN, cEANTrib and xProd back into the
    // document, so a second generation sees the changed values.
    TProd& prod = NFe.Det[i].Prod;
    const double versao = NFe.infNFe.Versao;
    const TIde& ide = NFe.Ide;
    if (UsaSemGTIN(versao, ide.dEmi, prod.cEAN)) prod.cEAN = kSemGTIN;
    // The test uses nItem == 1, not index 0. In homologation for model 65, the description of that
    // item is replaced by the fixed text before it is written.
    if (prod.nItem == 1 && ide.tpAmb == taHomologacao && ide.modelo == 65)
        prod.xProd = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

    auto no = CreateElement("prod");
    no->AppendChild(AddNode(tcStr, "I02", "cProd", 1, 60, 1, prod.cProd, "Código do produto ou serviço"));
    no->AppendChild(AddNode(tcStr, "I03", "cEAN", 0, 14, 1, prod.cEAN, "Código de Barra do Item"));
    ValidarGTINItem(*this, prod.cEAN, "I03", "cEAN", "Código de Barra do Item");
    no->AppendChild(AddNode(tcStr, "I03a", "cBarra", 3, 30, 0, prod.cBarra, "Código de Barras próprio ou de terceiros"));
    no->AppendChild(AddNode(tcStr, "I04", "xProd", 1, 120, 1, prod.xProd, "Descrição do Produto ou Serviço"));
    // NCM is required from layout 2 on and optional before it.
    no->AppendChild(AddNode(tcStr, "I05", "NCM", 2, 8, versao >= 2 ? 1 : 0, prod.NCM, "Código NCM"));
    AnexarTodos(*no, GerarProdNVE(i));
    const char* descCEST = "Código Identificador da Substitução Tributária";
    // CEST keeps only its digits, so "28.038.00" becomes "2803800".
    std::string cest = fiscstr::ApenasNumeros(prod.CEST);
    // Below 4.00 CEST is always written as optional with id I05w. From 4.00 it is written only
    // when it has digits, and then indEscala and CNPJFab follow it, so they never appear without
    // CEST.
    if (versao < 4) {
        no->AppendChild(AddNode(tcStr, "I05w", "CEST", 7, 7, 0, cest, descCEST));
    } else if (!cest.empty()) {
        no->AppendChild(AddNode(tcStr, "I05c", "CEST", 7, 7, 1, cest, descCEST));
        no->AppendChild(AddNode(tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(prod.indEscala),
                                "Indicador de Escala de Produção"));
        no->AppendChild(AddNode(tcStr, "I05e", "CNPJFab", 14, 14, 0, prod.CNPJFab, "CNPJ do Fabricante da Mercadoria"));
    }
    if (versao >= 4) {
        no->AppendChild(AddNode(tcStr, "I05f", "cBenef", 8, 10, 0, prod.cBenef,
                                "Código de Benefício Fiscal na UF aplicado ao item"));
        AnexarTodos(*no, GerarGruposCredPresumido(i));
    }
    // Unlike cBenef, these two fields are written for every layout version, both with id I06.
    no->AppendChild(AddNode(tcStr, "I06", "tpCredPresIBSZFM", 1, 1, 0, TpCredPresIBSZFMToStr(prod.tpCredPresIBSZFM),
                            "Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                            "presumido na ZFM"));
    no->AppendChild(AddNode(tcStr, "I06", "EXTIPI", 2, 3, 0, prod.EXTIPI, "EX_TIPI"));
    // CFOP keeps only its digits and is written with the special tcEsp type.
    no->AppendChild(AddNode(tcEsp, "I08", "CFOP", 4, 4, 1, fiscstr::ApenasNumeros(prod.CFOP), "CFOP"));
    no->AppendChild(AddNode(tcStr, "I09", "uCom", 1, 6, 1, prod.uCom, "Unidade Comercial"));
    no->AppendChild(AddNode(tcDe4, "I10", "qCom", 0, 15, 1, prod.qCom, "Quantidade Comercial"));
    // The format of vUnCom and vUnTrib is read from the writer's FormatoValor10ou4 at this point,
    // not fixed here.
    no->AppendChild(AddNode(FormatoValor10ou4, "I10a", "vUnCom", 0, 21, 1, prod.vUnCom,
                            "Valor Unitário de Comercialização"));
    no->AppendChild(AddNode(tcDe2, "I11", "vProd", 0, 15, 1, prod.vProd, "Valor Total Bruto dos Produtos ou Serviços"));
    // cEANTrib is treated on its own: a filled cEAN with an empty cEANTrib gives the marker to
    // cEANTrib only.
    if (UsaSemGTIN(versao, ide.dEmi, prod.cEANTrib)) prod.cEANTrib = kSemGTIN;
    no->AppendChild(AddNode(tcStr, "I12", "cEANTrib", 0, 14, 1, prod.cEANTrib, "Código de Barra do Item Tributação"));
    ValidarGTINItem(*this, prod.cEANTrib, "I12", "cEANTrib", "Código de Barra do Item Tributação");
    no->AppendChild(AddNode(tcStr, "I12a", "cBarraTrib", 3, 30, 0, prod.cBarraTrib,
                            "Código de Barras próprio ou de terceiros (Tributação)"));
    no->AppendChild(AddNode(tcStr, "I13", "uTrib", 1, 6, 1, prod.uTrib, "Unidade Tributável"));
    no->AppendChild(AddNode(tcDe4, "I14", "qTrib", 0, 15, 1, prod.qTrib, "Quantidade Tributável"));
    no->AppendChild(AddNode(FormatoValor10ou4, "I14a", "vUnTrib", 0, 21, 1, prod.vUnTrib, "Valor unitário de Tributação"));
    no->AppendChild(AddNode(tcDe2, "I15", "vFrete", 0, 15, 0, prod.vFrete, "Valor Total do Frete"));
    no->AppendChild(AddNode(tcDe2, "I16", "vSeg", 0, 15, 0, prod.vSeg, "Valor Total do Seguro"));
    no->AppendChild(AddNode(tcDe2, "I17", "vDesc", 0, 15, 0, prod.vDesc, "Valor do desconto"));
    no->AppendChild(AddNode(tcDe2, "I17a", "vOutro", 0, 15, 0, prod.vOutro, "Outras Despesas Acessórias"));
    if (versao >= 2)
        no->AppendChild(AddNode(tcStr, "I17b", "indTot", 1, 1, 1, IndicadorTotalToStr(prod.IndTot),
                                "Indicador de soma no total da NFe"));
    // indBemMovelUsado is written only from 4.00 and only when it is tieSim. Any other value
    // leaves the field out.
    if (versao >= 4 && prod.indBemMovelUsado == tieSim)
        no->AppendChild(AddNode(tcStr, "I17c", "indBemMovelUsado", 1, 1, 1, IndicadorExToStr(prod.indBemMovelUsado),
                                "Indicador de fornecimento de bem móvel usado"));
    // DI and detExport follow the totals and indicators, and the order purchase and FCI fields
    // come after them.
    AnexarTodos(*no, GerarProdDI(i));
    AnexarTodos(*no, GerarProddetExport(i));
    no->AppendChild(AddNode(tcStr, "I30", "xPed", 1, 15, 0, prod.xPed, "Pedido"));
    no->AppendChild(AddNode(tcStr, "I31", "nItemPed", 1, 6, 0, fiscstr::ApenasNumeros(prod.nItemPed),
                            "Item do Pedido de Compra da DI – adição"));
    no->AppendChild(AddNode(tcStr, "I70", "nFCI", 36, 36, 0, prod.nFCI, "Número de Controle da FCI"));
    if (versao >= 4) AnexarTodos(*no, GerarProdRastro(i));
    // Vehicle, medicine, weapon and fuel groups follow, then nRECOPI, in this fixed order.
    no->AppendChild(GerarProdVeicProd(i));
    AnexarTodos(*no, GerarProdMed(i));
    AnexarTodos(*no, GerarProdArma(i));
    no->AppendChild(GerarProdComb(i));
    const char* descRECOPI = "Número do RECOPI";
    no->AppendChild(AddNode(tcStr, "L109", "nRECOPI", 20, 20, 0, prod.nRECOPI, descRECOPI));
    // nRECOPI is appended first. It is checked only when non-blank, and a failure raises an alert
    // but keeps the node.
    if (!fiscstr::Trim(prod.nRECOPI).empty() && !ValidarNumeroRECOPI(prod.nRECOPI))
        wAlerta("L109", "nRECOPI", descRECOPI, ERR_MSG_INVALIDO);
    return no;
}

TFiscXmlNodes TNFeXmlWriter::GerarProdNVE(int i) {
    const TNVECollection& lista = NFe.Det[i].Prod.NVE;
    const char* desc = "Nomenclatura de Valor Aduaneiro e Estatística";
    TFiscXmlNodes nos;
    for (const TNVECollectionItem& nve : lista) {
        nos.push_back(AddNode(tcStr, "I05a", "NVE", 6, 6, 0, nve.NVE, desc));
        // Each NVE is appended before it is checked, so an invalid code stays in the output with
        // an alert.
        if (!ValidarNVE(nve.NVE)) wAlerta("I05a", "NVE", desc, ERR_MSG_INVALIDO);
    }
    // The limit of 8 is checked after all NVE nodes are built.
    AlertaLimite(lista.Count(), 8, "I05a", "NVE", kDescNumeroItem);
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarProdDI(int i) {
    const TDICollection& lista = NFe.Det[i].Prod.DI;
    // Layouts before 3.00 stop after dDesemb. The transport and intermediary fields exist only
    // from 3.00.
    const bool desde300 = NFe.infNFe.Versao >= 3;
    TFiscXmlNodes nos;
    for (int j = 0; j < lista.Count(); ++j) {
        const TDICollectionItem& di = lista[j];
        auto no = CreateElement("DI");
        no->AppendChild(AddNode(tcStr, "I19", "nDI", 1, 15, 1, di.nDi, "Numero do Documento de Importação DI/DSI/DA"));
        no->AppendChild(AddNode(tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro da DI/DSI/DA"));
        no->AppendChild(AddNode(tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb, "Local de Desembaraço"));
        const char* descUFDesemb = "Sigla da UF onde ocorreu o Desembaraço Aduaneiro";
        no->AppendChild(AddNode(tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, descUFDesemb));
        if (!ValidarUF(di.UFDesemb)) wAlerta("I22", "UFDesemb", descUFDesemb, ERR_MSG_INVALIDO);
        no->AppendChild(AddNode(tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb, "Data do Desembaraço Aduaneiro"));
        if (desde300) {
            no->AppendChild(AddNode(tcStr, "I23a", "tpViaTransp", 2, 2, 1, TipoViaTranspToStr(di.tpViaTransp),
                                    "Via de Transporte Internacional"));
            // vAFRMM is required only when tpViaTransp is tvMaritima, and optional for any other
            // route.
            no->AppendChild(AddNode(tcDe2, "I23b", "vAFRMM", 0, 15, di.tpViaTransp == tvMaritima ? 1 : 0, di.vAFRMM,
                                    "Valor da AFRMM"));
            no->AppendChild(AddNode(tcStr, "I23c", "tpIntermedio", 1, 1, 1, TipoIntermedioToStr(di.tpIntermedio),
                                    "Forma de Importação"));
            no->AppendChild(AddNodeCNPJCPF("I23d", "I23d1", di.CNPJ, false, true));
            no->AppendChild(AddNode(tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF"));
            // UFTerceiro is checked only when non-empty, while UFDesemb is checked
            // unconditionally.
            if (!di.UFTerceiro.empty() && !ValidarUF(di.UFTerceiro))
                wAlerta("I23e", "UFTerceiro", "Sigla da UF", ERR_MSG_INVALIDO);
        }
        no->AppendChild(AddNode(tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador, "Código do exportador"));
        // Both indices are passed so that GerarProdDIadi reads NFe.Det[i].Prod.DI[j].adi.
        AnexarTodos(*no, GerarProdDIadi(i, j));
        nos.push_back(std::move(no));
    }
    AlertaLimite(lista.Count(), 100, "I18", "DI", kDescNumeroItem);
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarProdDIadi(int i, int j) {
    const TAdiCollection& lista = NFe.Det[i].Prod.DI[j].adi;
    TFiscXmlNodes nos;
    for (const TAdiCollectionItem& adi : lista) {
        auto no = CreateElement("adi");
        // nAdicao is optional and nSeqAdic is required.
        no->AppendChild(AddNode(tcInt, "I26", "nAdicao", 1, 3, 0, adi.nAdicao, "Numero da Adição"));
        no->AppendChild(AddNode(tcInt, "I27", "nSeqAdic", 1, 3, 1, adi.nSeqAdi,
                                "Numero seqüencial do item dentro da adição"));
        no->AppendChild(AddNode(tcStr, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante"));
        no->AppendChild(AddNode(tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI, "Valor do desconto do item da DI – adição"));
        no->AppendChild(AddNode(tcStr, "I29a", "nDraw", 9, 20, 0, adi.nDraw, kDescNDraw));
        // nDraw is checked only when non-blank after trimming. An invalid number keeps its node
        // and raises an alert.
        if (!fiscstr::Trim(adi.nDraw).empty() && !ValidarNumeroDrawback(adi.nDraw))
            wAlerta("I29a", "nDraw", kDescNDraw, ERR_MSG_INVALIDO);
        nos.push_back(std::move(no));
    }
    // The limit of 999 per DI is checked after its adi nodes are built.
    AlertaLimite(lista.Count(), 999, "I25", "adi", kDescNumeroItem);
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarProddetExport(int i) {
    const TdetExportCollection& lista = NFe.Det[i].Prod.detExport;
    TFiscXmlNodes nos;
    for (const TdetExportCollectionItem& exp : lista) {
        auto no = CreateElement("detExport");
        no->AppendChild(AddNode(tcStr, "I51", "nDraw", 9, 20, 0, exp.nDraw, kDescNDraw));
        if (!fiscstr::Trim(exp.nDraw).empty() && !ValidarNumeroDrawback(exp.nDraw))
            wAlerta("I51", "nDraw", kDescNDraw, ERR_MSG_INVALIDO);
        // exportInd is created when nRE or chNFe is non-empty. All three fields are then written
        // as required, and both codes are checked.
        if (!exp.nRE.empty() || !exp.chNFe.empty()) {
            TFiscXmlNode* ind = no->AppendChild(CreateElement("exportInd"));
            const char* descRE = "Número do Registro de Exportação";
            const char* descChave = "Chave de acesso das NF-e referenciadas";
            ind->AppendChild(AddNode(tcStr, "I53", "nRE", 12, 12, 1, exp.nRE, descRE));
            if (!ValidarRegistroExportacao(exp.nRE)) wAlerta("I53", "nRE", descRE, ERR_MSG_INVALIDO);
            // Only the digits of chNFe are written, while ValidarChave receives the field as
            // stored.
            ind->AppendChild(AddNode(tcEsp, "I54", "chNFe", 44, 44, 1, fiscstr::ApenasNumeros(exp.chNFe), descChave));
            if (!ValidarChave(exp.chNFe)) wAlerta("I54", "chNFe", descChave, ERR_MSG_INVALIDO);
            ind->AppendChild(AddNode(tcDe4, "I55", "qExport", 0, 15, 1, exp.qExport, "Qtde Exportada"));
        }
        nos.push_back(std::move(no));
    }
    // The limits of 500 for detExport and for rastro are both checked after the loop.
    AlertaLimite(lista.Count(), 500, "I50", "detExport", kDescNumeroItem);
    return nos;
}

TFiscXmlNodes TNFeXmlWriter::GerarProdRastro(int i) {
    const TRastroCollection& lista = NFe.Det[i].Prod.rastro;
    TFiscXmlNodes nos;
    for (const TRastroCollectionItem& r : lista) {
        auto no = CreateElement("rastro");
        no->AppendChild(AddNode(tcStr, "I81", "nLote", 1, 20, 1, r.nLote, "Número do Lote do medicamento"));
        no->AppendChild(AddNode(tcDe3, "I82", "qLote", 0, 11, 1, r.qLote,
                                "Quantidade de produto no Lote do medicamento"));
        // Both dates use tcDat with a fixed length of 10, and both are required for each lot.
        no->AppendChild(AddNode(tcDat, "I83", "dFab", 10, 10, 1, r.dFab, "Data de fabricação"));
        no->AppendChild(AddNode(tcDat, "I84", "dVal", 10, 10, 1, r.dVal, "Data de validade"));
        no->AppendChild(AddNode(tcStr, "I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de Agregação"));
        nos.push_back(std::move(no));
    }
    AlertaLimite(lista.Count(), 500, "I80", "rastro", kDescNumeroItem);
    return nos;
}

// Credit and debit notes carry only the reform's taxes, except the return
// of goods; a service item carries ISSQN in place of ICMS and II.
TFiscXmlNodePtr TNFeXmlWriter::GerarImposto(int i) {
    const TImposto& imposto = NFe.Det[i].Imposto;
    const TIde& ide = NFe.Ide;
    const double versao = NFe.infNFe.Versao;
    auto no = CreateElement("imposto");
    // vTotTrib and IBSCBS are written in every case. Only the groups in between depend on
    // tradicionais.
    no->AppendChild(AddNode(tcDe2, "M02", "vTotTrib", 1, 15, 0, imposto.vTotTrib, "Valor Aproximado Total de Tributos"));
    const bool tradicionais = (ide.finNFe != fnCredito && ide.finNFe != fnDebito) || ide.tpNFCredito == tcRetorno;
    if (tradicionais) {
        // An item counts as a service when its ISSQN situation is filled, or, above layout 3, when
        // cListServ is non-empty even with an empty situation.
        const bool servico = imposto.ISSQN.cSitTrib != ISSQNcSitTribVazio ||
                             (versao > 3 && !imposto.ISSQN.cListServ.empty());
        if (servico) {
            // A service item gets IPI before ISSQN only from 3.00, and never gets ICMS or II.
            if (versao >= 3) no->AppendChild(GerarGrupoIPI(i));
            no->AppendChild(GerarGrupoISSQN(i));
        } else {
            no->AppendChild(GerarGrupoICMS(i));
            no->AppendChild(GerarGrupoIPI(i));
            no->AppendChild(GerarGrupoII(i));
        }
        no->AppendChild(GerarGrupoPIS(i));
        no->AppendChild(GerarGrupoPISST(i));
        no->AppendChild(GerarGrupoCOFINS(i));
        no->AppendChild(GerarGrupoCOFINSST(i));
        // ICMSUFDest is written only when pICMSInterPart is strictly positive.
        if (imposto.ICMSUFDest.pICMSInterPart > Currency(0)) no->AppendChild(GerarGrupoICMSUFDest(i));
    }
    no->AppendChild(GerarIBSCBS(imposto.IBSCBS));
    return no;
}
