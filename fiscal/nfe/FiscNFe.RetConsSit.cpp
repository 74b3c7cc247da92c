/*
 * Fills TRetConsSitNFe from a retConsSitNFe answer. After the header, LerProtocolo runs only for
 * cStat values that carry a protocol, LerCancelamento only for cancellation ones, and LerEventos
 * for every read. LerXmlAutorizacao renames an authorisation or batch-receipt root so that the
 * same LerXml path reads it.
 */
#include "fiscal/nfe/FiscNFe.RetConsSit.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlRotinas.h"

using namespace LeituraRetorno;

namespace {

// The cStat values after which a protNFe is read.
bool TemProtocolo(int cStat) {
    return cStat == 100 || cStat == 101 || cStat == 104 || cStat == 150 || cStat == 151 || cStat == 155;
}
// The cStat values after which retCancNFe is read; each one is also in TemProtocolo.
bool Cancelado(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

// Every occurrence of `de`, in any case, replaced by `para`.
std::string SubstituirSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
    const std::string baixo = fiscstr::Lower(texto), alvo = fiscstr::Lower(de);
    std::string r;
    size_t inicio = 0;
    // Matches are found in the lowered copy, but text is copied from the original, so everything
    // outside a match keeps its case.
    for (size_t p = baixo.find(alvo); p != std::string::npos; p = baixo.find(alvo, inicio)) {
        r.append(texto, inicio, p - inicio).append(para);
        inicio = p + de.size();
    }
    return r.append(texto, inicio);
}

}  // namespace

TRetConsSitNFe::TRetConsSitNFe(const std::string& Versao) : protNFe(Versao, "", "", "") {}

bool TRetConsSitNFe::LerXml() {
    return LerRetorno(XmlRetorno, "retConsSitNFe", [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
        versao = Atributo(raiz, "versao");
        verAplic = Texto(raiz, "verAplic");
        tpAmb = Ambiente(raiz);
        cUF = CodigoIBGE(raiz, "cUF");
        nRec = Texto(raiz, "nRec");
        cStat = Status(raiz);
        xMotivo = Texto(raiz, "xMotivo");
        dhRecbto = DataHora(raiz, "dhRecbto");
        chNfe = Texto(raiz, "chNFe");
        // When there is no protNFe, or cStat is not in the list, protNFe and XMLprotNFe keep what
        // an earlier read left.
        if (const TFiscXmlNode* prot = Filho(raiz, "protNFe"); prot && TemProtocolo(cStat)) LerProtocolo(*prot);
        // Only cStat is reset. When no cancellation is read, the other retCancNFe fields keep the
        // earlier values.
        retCancNFe.cStat = 0;
        if (Cancelado(cStat)) LerCancelamento(*raiz);
        return LerEventos(*raiz);
    });
}

bool TRetConsSitNFe::LerXmlAutorizacao() {
    // The name is searched for case-sensitively, then every occurrence in any case is replaced.
    // retEnviNFe is tried first, so a text holding both names has only retEnviNFe replaced.
    if (XmlRetorno.find("retEnviNFe") != std::string::npos)
        XmlRetorno = SubstituirSemCaixa(XmlRetorno, "retEnviNFe", "retConsSitNFe");
    else if (XmlRetorno.find("retConsReciNFe") != std::string::npos)
        XmlRetorno = SubstituirSemCaixa(XmlRetorno, "retConsReciNFe", "retConsSitNFe");
    // XmlRetorno stays renamed after the read.
    return LerXml();
}

void TRetConsSitNFe::LerProtocolo(const TFiscXmlNode& prot) {
    XMLprotNFe = prot.OuterXmlComNamespaces();
    Protocolo(prot, protNFe);
}

void TRetConsSitNFe::LerCancelamento(const TFiscXmlNode& raiz) {
    // Filho returns null for a null node, so a missing retCancNFe and a missing infCanc both end
    // in the return below.
    const TFiscXmlNode* inf = Filho(Filho(&raiz, "retCancNFe"), "infCanc");
    if (!inf) return;
    retCancNFe.tpAmb = Ambiente(inf);
    retCancNFe.verAplic = Texto(inf, "verAplic");
    retCancNFe.cStat = Status(inf);
    retCancNFe.xMotivo = Texto(inf, "xMotivo");
    retCancNFe.cUF = CodigoIBGE(inf, "cUF");
    retCancNFe.chNFE = Texto(inf, "chNFe");
    retCancNFe.dhRecbto = DataHora(inf, "dhRecbto");
    retCancNFe.nProt = Texto(inf, "nProt");
}

bool TRetConsSitNFe::LerEventos(const TFiscXmlNode& raiz) {
    // Cleared on each read. The loop stops at the first event whose LerXml fails, keeping the
    // events read before it.
    procEventoNFe.Clear();
    for (const TFiscXmlNode* evento : raiz.Childrens().FindAllAnyNs("procEventoNFe")) {
        TRetEventoNFe& ret = procEventoNFe.New().RetEventoNFe;
        ret.XmlRetorno = evento->OuterXmlComNamespaces();
        ret.XML = SerializarComNamespacePadrao(*evento);
        if (!ret.LerXml()) return false;
    }
    return true;
}
