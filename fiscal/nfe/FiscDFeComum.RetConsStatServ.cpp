#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlDocument.h"

using namespace LeituraRetorno;

bool TRetConsStatServ::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TFiscXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TFiscXmlNode* raiz = documento.Root();
        if (!raiz) return false;
        versao = Atributo(raiz, "versao");
        tpAmb = Ambiente(raiz);
        verAplic = Texto(raiz, "verAplic");
        cStat = Inteiro(raiz, "cStat");
        xMotivo = Texto(raiz, "xMotivo");
        cUF = Inteiro(raiz, "cUF");
        dhRecbto = DataHora(raiz, "dhRecbto");
        tMed = Inteiro(raiz, "tMed");
        dhRetorno = DataHora(raiz, "dhRetorno");
        xObs = Texto(raiz, "xObs");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
