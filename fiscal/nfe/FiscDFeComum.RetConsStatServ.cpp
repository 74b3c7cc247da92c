/*
 * Parses the reply to a service status query. LerRetorno finds the retConsStatServ root in
 * XmlRetorno. The callback then fills each public field from that root's children, and versao from
 * its attribute.
 */
#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

bool TRetConsStatServ::LerXml() {
    return LerRetorno(XmlRetorno, "retConsStatServ", [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
        versao = Atributo(raiz, "versao");
        tpAmb = Ambiente(raiz);
        verAplic = Texto(raiz, "verAplic");
        cStat = Status(raiz);
        xMotivo = Texto(raiz, "xMotivo");
        cUF = CodigoIBGE(raiz, "cUF");
        dhRecbto = DataHora(raiz, "dhRecbto");
        tMed = Inteiro(raiz, "tMed", 4);
        dhRetorno = DataHora(raiz, "dhRetorno");
        xObs = Texto(raiz, "xObs");
        return true;
    });
}
