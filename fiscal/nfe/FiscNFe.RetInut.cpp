#include "fiscal/nfe/FiscNFe.RetInut.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlDocument.h"

using namespace LeituraRetorno;

bool TRetInutNFe::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TFiscXmlDocument documento;
        documento.LoadFromXml(XmlRetorno);
        const TFiscXmlNode* raiz = documento.Root();
        if (!raiz) return false;
        versao = Atributo(raiz, "versao");
        const TFiscXmlNode* inf = Filho(Filho(raiz, "retInutNFe"), "infInut");
        if (!inf) inf = Filho(raiz, "infInut");
        if (!inf) return false;
        Id = Atributo(inf, "Id");
        tpAmb = Ambiente(inf);
        verAplic = Texto(inf, "verAplic");
        cStat = Inteiro(inf, "cStat");
        xMotivo = Texto(inf, "xMotivo");
        cUF = Inteiro(inf, "cUF");
        ano = Inteiro(inf, "ano");
        CNPJ = Texto(inf, "CNPJ");
        if (CNPJ.empty()) CNPJ = Texto(inf, "CPF");
        Modelo = Inteiro(inf, "mod");
        Serie = Inteiro(inf, "serie");
        nNFIni = Inteiro(inf, "nNFIni");
        nNFFin = Inteiro(inf, "nNFFin");
        dhRecbto = DataHora(inf, "dhRecbto");
        nProt = Texto(inf, "nProt");
        xJust = Texto(inf, "xJust");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
