#include "fiscal/nfe/FiscNFe.RetConsSit.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

namespace {

bool TemProtocolo(int cStat) {
    return cStat == 100 || cStat == 101 || cStat == 104 || cStat == 150 || cStat == 151 || cStat == 155;
}
bool Cancelado(int cStat) { return cStat == 101 || cStat == 151 || cStat == 155; }

}  // namespace

TRetConsSitNFe::TRetConsSitNFe(const std::string& Versao) : protNFe(Versao, "", "", "") {}

bool TRetConsSitNFe::LerXml() {
    return LerRetorno(XmlRetorno, [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
        versao = Atributo(raiz, "versao");
        verAplic = Texto(raiz, "verAplic");
        tpAmb = Ambiente(raiz);
        cUF = Inteiro(raiz, "cUF");
        nRec = Texto(raiz, "nRec");
        cStat = Inteiro(raiz, "cStat");
        xMotivo = Texto(raiz, "xMotivo");
        dhRecbto = DataHora(raiz, "dhRecbto");
        chNfe = Texto(raiz, "chNFe");
        if (const TFiscXmlNode* prot = Filho(raiz, "protNFe"); prot && TemProtocolo(cStat)) LerProtocolo(*prot);
        retCancNFe.cStat = 0;
        if (Cancelado(cStat)) LerCancelamento(*raiz);
        LerEventos(*raiz);
        return true;
    });
}

void TRetConsSitNFe::LerProtocolo(const TFiscXmlNode& prot) {
    XMLprotNFe = prot.OuterXml();
    Protocolo(prot, protNFe);
}

void TRetConsSitNFe::LerCancelamento(const TFiscXmlNode& raiz) {
    const TFiscXmlNode* inf = Filho(Filho(&raiz, "retCancNFe"), "infCanc");
    if (!inf) return;
    retCancNFe.tpAmb = Ambiente(inf);
    retCancNFe.verAplic = Texto(inf, "verAplic");
    retCancNFe.cStat = Inteiro(inf, "cStat");
    retCancNFe.xMotivo = Texto(inf, "xMotivo");
    retCancNFe.cUF = Inteiro(inf, "cUF");
    retCancNFe.chNFE = Texto(inf, "chNFe");
    retCancNFe.dhRecbto = DataHora(inf, "dhRecbto");
    retCancNFe.nProt = Texto(inf, "nProt");
}

void TRetConsSitNFe::LerEventos(const TFiscXmlNode& raiz) {
    procEventoNFe.Clear();
    for (const TFiscXmlNode* evento : raiz.Childrens().FindAllAnyNs("procEventoNFe")) {
        TRetEventoNFe& ret = procEventoNFe.New().RetEventoNFe;
        ret.XmlRetorno = evento->OuterXml();
        ret.XML = ret.XmlRetorno;
        ret.LerXml();
    }
}
