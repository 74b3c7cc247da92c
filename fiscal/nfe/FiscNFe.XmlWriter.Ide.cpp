// The ide group and the documents the document refers to (NFref).
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscCampoDocumento.h"
#include "fiscal/xml/FiscFormatoCampo.h"

namespace {

// Builds the ide element of an NF-e and an NFref element for each document it refers to, reading
// NFe.Ide in TNFeXmlWriter. GerarIde adds each field through AddNode in layout order, and
// infNFe.Versao decides which fields appear and how dates are formatted. It calls GerarIdeNFref,
// which calls one sub-generator for each kind of reference. Each sub-generator gets the item index
// and reads NFe.Ide.NFref again itself. Invalid codes, keys and periods raise wAlerta alerts, but
// the node is still written, so one pass collects every problem.
constexpr const char* kDescCodigoUF = "Código IBGE da UF";
constexpr const char* kDescMunFG = "Código do Município FG";
constexpr const char* kDescMunFGIBS = "Código do Município de consumo, fato gerador do IBS / CBS";
constexpr const char* kDescChaveNFe = "Chave de acesso das NF-e referenciadas";
constexpr const char* kDescAAMM = "Ano e Mês";
constexpr const char* kDescModelo = "Modelo do Documento Fiscal";
constexpr const char* kDescSerie = "Série do Documento Fiscal";
constexpr const char* kDescNumero = "Numero do Documento Fiscal";

} // namespace

// Versions below 4 write indPag. Below 3 the dates are dEmi, dSaiEnt and hSaiEnt, and NFref comes
// after cMunFG. From 3 on, dates are written as 25-character dhEmi and dhSaiEnt strings with the
// time zone of cUF, and NFref comes after the contingency fields. For example, 2.0 gives indPag,
// dEmi and NFref after cMunFG, while 4.0 gives dhEmi, idDest, indFinal, indPres, indIntermed and a
// late NFref.
TFiscXmlNodePtr TNFeXmlWriter::GerarIde() {
    TIde& ide = NFe.Ide;
    const double versao = NFe.infNFe.Versao;
    auto no = CreateElement("ide");
    no->AppendChild(AddNode(tcInt, "B02", "cUF", 2, 2, 1, ide.cUF, kDescCodigoUF));
    // The check runs after the append, so an invalid cUF is still written and only adds an alert.
    // cMunFG and the reference keys follow the same pattern.
    if (!ValidarCodigoUF(ide.cUF)) wAlerta("B02", "cUF", kDescCodigoUF, ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcInt, "B03", "cNF", 8, 8, 1, ide.cNF, "Código do Documento Fiscal"));
    no->AppendChild(AddNode(tcStr, "B04", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação"));
    if (versao < 4)
        no->AppendChild(AddNode(tcStr, "B05", "indPag", 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                                "Indicador da forma de pagamento"));
    no->AppendChild(AddNode(tcInt, "B06", "mod", 2, 2, 1, ide.modelo, kDescModelo));
    no->AppendChild(AddNode(tcInt, "B07", "serie", 1, 3, 1, ide.serie, kDescSerie));
    no->AppendChild(AddNode(tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, kDescNumero));
    if (versao < 3) {
        no->AppendChild(AddNode(tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão"));
        no->AppendChild(AddNode(tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt,
                                "Data de saída ou entrada da mercadoria/produto"));
        // hSaiEnt is written only when dSaiEnt holds a positive value.
        if (ide.dSaiEnt.Value() > 0)
            no->AppendChild(AddNode(tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt,
                                    "Hora de saída ou entrada da mercadoria/produto"));
    } else {
        no->AppendChild(AddNode(tcStr, "B09", "dhEmi", 25, 25, 1, DataHoraComFusoUF(ide.cUF, ide.dEmi),
                                "Data de emissão"));
        // From version 3 the departure date is written only for model 55, and only when it is set.
        // A model 65 document never gets dhSaiEnt here.
        if (ide.modelo == 55 && ide.dSaiEnt.Value() != 0)
            no->AppendChild(AddNode(tcStr, "B10", "dhSaiEnt", 25, 25, 0, DataHoraComFusoUF(ide.cUF, ide.dSaiEnt),
                                    "Data de saída ou entrada da mercadoria/produto"));
    }
    // dPrevEntrega is added in every version and uses the B09 ID, the same ID as the emission
    // date.
    no->AppendChild(AddNode(tcDat, "B09", "dPrevEntrega", 10, 10, 0, ide.dPrevEntrega, "Data de previsão de entrega"));
    no->AppendChild(AddNode(tcStr, "B11", "tpNF", 1, 1, 1, TipoNFeToStr(ide.tpNF), "Tipo do Documento Fiscal"));
    if (versao >= 3)
        no->AppendChild(AddNode(tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
                                "Destino da Operação"));
    no->AppendChild(AddNode(tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, kDescMunFG));
    if (!ValidarCodigoMunicipio(ide.cMunFG)) wAlerta("B12", "cMunFG", kDescMunFG, ERR_MSG_INVALIDO);
    // A cMunFGIBS of 0 or less skips both the element and its municipality check.
    if (ide.cMunFGIBS > 0) {
        no->AppendChild(AddNode(tcInt, "B12a", "cMunFGIBS", 7, 7, 0, ide.cMunFGIBS, kDescMunFGIBS));
        if (!ValidarCodigoMunicipio(ide.cMunFGIBS)) wAlerta("B12a", "cMunFGIBS", kDescMunFGIBS, ERR_MSG_INVALIDO);
    }
    // This call and the one after the contingency fields have complementary conditions.
    // GerarIdeNFref therefore runs exactly once, and only its position changes with the version.
    if (versao < 3) AnexarTodos(*no, GerarIdeNFref());
    no->AppendChild(AddNode(tcStr, "B21", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                            "Formato de Impressão do Documento Auxiliar"));
    no->AppendChild(AddNode(tcStr, "B22", "tpEmis", 1, 1, 1, TipoEmissaoToStr(ide.tpEmis), "Tipo de Emissão"));
    // The code table still lists 8, which the layout no longer accepts.
    if (ide.tpEmis == teSVCSP) wAlerta("B22", "tpEmis", "Tipo de Emissão", ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador"));
    no->AppendChild(AddNode(tcStr, "B24", "tpAmb", 1, 1, 1, TpAmbToStr(ide.tpAmb), "Identificação do Ambiente"));
    no->AppendChild(AddNode(tcStr, "B25", "finNFe", 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
                            "Finalidade de emissão da NFe"));
    // finNFe holds a single value, so at most one of tpNFDebito and tpNFCredito is written, and
    // only from version 4.
    if (versao >= 4 && ide.finNFe == fnDebito)
        no->AppendChild(AddNode(tcStr, "B25a", "tpNFDebito", 2, 2, 0, TpNFDebitoToStr(ide.tpNFDebito),
                                "Tipo de Nota de Débito"));
    if (versao >= 4 && ide.finNFe == fnCredito)
        no->AppendChild(AddNode(tcStr, "B25b", "tpNFCredito", 2, 2, 0, TpNFCreditoToStr(ide.tpNFCredito),
                                "Tipo de Nota de Crédito"));
    if (versao >= 3) {
        no->AppendChild(AddNode(tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                                "Indicador de Operação com Consumidor Final"));
        no->AppendChild(AddNode(tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                                "Indicador de Presença do Consumidor Final"));
    }
    if (versao >= 4)
        no->AppendChild(AddNode(tcStr, "B25b", "indIntermed", 1, 1, 0, IndIntermedToStr(ide.indIntermed),
                                "Indicador de Intermediador/marketplace"));
    no->AppendChild(AddNode(tcStr, "B26", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
                            "Processo de emissão do DF-e"));
    no->AppendChild(AddNode(tcStr, "B27", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão"));
    // A contingency time or a justification triggers both elements, even if one of the two is
    // empty. Below version 3 dhCont is a 19-character ISO string with no time zone. From 3 on it
    // has 25 characters and carries the time zone of cUF.
    if (ide.dhCont.Value() > 0 || !ide.xJust.empty()) {
        const char* desc = "Data e Hora da entrada em contingência";
        if (versao < 3)
            no->AppendChild(AddNode(tcStr, "B28", "dhCont", 19, 19, 1, DataHoraParaISO(ide.dhCont), desc));
        else
            no->AppendChild(AddNode(tcStr, "B28", "dhCont", 25, 25, 1, DataHoraComFusoUF(ide.cUF, ide.dhCont), desc));
        no->AppendChild(AddNode(tcStr, "B29", "xJust", 1, 256, 1, ide.xJust,
                                "Justificativa da entrada em contingência"));
    }
    if (versao >= 3) AnexarTodos(*no, GerarIdeNFref());
    // gCompraGov and then gPagAntecipado always come last, after NFref.
    no->AppendChild(GerarGCompraGov());
    no->AppendChild(GerarGPagAntecipado());
    return no;
}

// Builds one NFref per item, in list order. An item that holds several kinds of reference gets all
// of them written. An item that holds none still produces an empty NFref.
TFiscXmlNodes TNFeXmlWriter::GerarIdeNFref() {
    TFiscXmlNodes nos;
    const TNFrefCollection& lista = NFe.Ide.NFref;
    for (int i = 0; i < lista.Count(); ++i) {
        const TNFrefCollectionItem& ref = lista[i];
        auto no = CreateElement("NFref");
        // A plain key or a signed key sends the item to GerarRefNFe, which writes only one of the
        // two.
        if (!ref.refNFe.empty() || !ref.refNFeSig.empty()) no->AppendChild(GerarRefNFe(i));
        // nNF greater than 0 is the only test of whether refNF or refNFP is filled in.
        if (ref.RefNF.nNF > 0) no->AppendChild(GerarRefNF(i));
        if (ref.RefNFP.nNF > 0) no->AppendChild(GerarRefNFP(i));
        if (!ref.refCTe.empty()) no->AppendChild(GerarRefCTe(i));
        if (!ref.RefECF.nCOO.empty()) no->AppendChild(GerarRefECF(i));
        nos.push_back(std::move(no));
    }
    // The limit of 999 is checked after the loop, so by then every item has already become a node.
    AlertaLimite(lista.Count(), 999, "B12a", "NFref", "Quantidade de Documento Fiscal");
    return nos;
}

// A signed reference is written only when there is no plain one.
TFiscXmlNodePtr TNFeXmlWriter::GerarRefNFe(int i) {
    const TNFrefCollectionItem& ref = NFe.Ide.NFref[i];
    // refNFeSig is only reduced to digits; ValidarChave is not run on it.
    if (ref.refNFe.empty())
        return AddNode(tcEsp, "B13", "refNFeSig", 44, 44, 1, fiscstr::ApenasNumeros(ref.refNFeSig), kDescChaveNFe);
    auto no = AddNode(tcEsp, "B13", "refNFe", 44, 44, 1, fiscstr::ApenasNumeros(ref.refNFe), kDescChaveNFe);
    // ValidarChave checks the key as stored, not the digits-only form that was written.
    if (!ValidarChave(ref.refNFe)) wAlerta("B13", "refNFe", kDescChaveNFe, ERR_MSG_INVALIDO);
    return no;
}

// The model check passes infNFe.Versao, so the accepted models depend on the layout version.
TFiscXmlNodePtr TNFeXmlWriter::GerarRefNF(int i) {
    const TRefNF& ref = NFe.Ide.NFref[i].RefNF;
    auto no = CreateElement("refNF");
    no->AppendChild(AddNode(tcInt, "B15", "cUF", 2, 2, 1, ref.cUF, kDescCodigoUF));
    if (!ValidarCodigoUF(ref.cUF)) wAlerta("B15", "cUF", kDescCodigoUF, ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcEsp, "B16", "AAMM", 4, 4, 1, ref.AAMM, kDescAAMM));
    if (!ValidarAAMM(ref.AAMM)) wAlerta("B16", "AAMM", kDescAAMM, "Periodo inválido");
    no->AppendChild(AddNodeCNPJ("B17", ref.CNPJ, CODIGO_BRASIL, true));
    no->AppendChild(AddNode(tcInt, "B18", "mod", 2, 2, 1, ref.modelo, kDescModelo));
    if (!ValidarModeloRefNF(ref.modelo, NFe.infNFe.Versao))
        wAlerta("B18", "mod", kDescModelo, "Modelo de documento inválido");
    no->AppendChild(AddNode(tcInt, "B19", "serie", 1, 3, 1, ref.serie, kDescSerie));
    no->AppendChild(AddNode(tcInt, "B20", "nNF", 1, 9, 1, ref.nNF, kDescNumero));
    return no;
}

// Has the same shape as refNF, but the issuer is a CNPJ or CPF and an IE is added. Only cUF and
// AAMM are checked here, and IE and mod share the B20f ID.
TFiscXmlNodePtr TNFeXmlWriter::GerarRefNFP(int i) {
    const TRefNFP& ref = NFe.Ide.NFref[i].RefNFP;
    auto no = CreateElement("refNFP");
    no->AppendChild(AddNode(tcInt, "B20b", "cUF", 2, 2, 1, ref.cUF, kDescCodigoUF));
    if (!ValidarCodigoUF(ref.cUF)) wAlerta("B20b", "cUF", kDescCodigoUF, ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcEsp, "B20c", "AAMM", 4, 4, 1, ref.AAMM, kDescAAMM));
    if (!ValidarAAMM(ref.AAMM)) wAlerta("B20c", "AAMM", kDescAAMM, "Periodo inválido");
    no->AppendChild(AddNodeCNPJCPF("B20d", "B20e", ref.CNPJCPF, true, true));
    no->AppendChild(AddNode(tcStr, "B20f", "IE", 1, 14, 1, ref.IE, "Inscrição Estadual"));
    no->AppendChild(AddNode(tcInt, "B20f", "mod", 2, 2, 1, ref.modelo, kDescModelo));
    no->AppendChild(AddNode(tcInt, "B20g", "serie", 1, 3, 1, ref.serie, kDescSerie));
    no->AppendChild(AddNode(tcInt, "B20h", "nNF", 1, 9, 1, ref.nNF, kDescNumero));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarRefCTe(int i) {
    const std::string& chave = NFe.Ide.NFref[i].refCTe;
    const char* desc = "Chave de acesso do CT-e referenciado";
    // As with refNFe, the written key is digits only while the check runs on the stored string.
    auto no = AddNode(tcEsp, "B20i", "refCTe", 44, 44, 1, fiscstr::ApenasNumeros(chave), desc);
    if (!ValidarChave(chave)) wAlerta("B20i", "refCTe", desc, ERR_MSG_INVALIDO);
    return no;
}

// No check is made: mod is converted by ECFModRefToStr, and nECF and nCOO are written as given.
TFiscXmlNodePtr TNFeXmlWriter::GerarRefECF(int i) {
    const TRefECF& ref = NFe.Ide.NFref[i].RefECF;
    auto no = CreateElement("refECF");
    no->AppendChild(AddNode(tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(ref.modelo), kDescModelo));
    no->AppendChild(AddNode(tcInt, "B20l", "nECF", 3, 3, 1, ref.nECF, "Número de ordem seqüencial do ECF"));
    no->AppendChild(AddNode(tcInt, "B20m", "nCOO", 6, 6, 1, ref.nCOO,
                            "Número do Contador de Ordem de Operação - COO"));
    return no;
}
