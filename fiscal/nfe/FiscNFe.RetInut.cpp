#include "fiscal/nfe/FiscNFe.RetInut.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

bool TRetInutNFe::LerXml() {
    return LerRetorno(XmlRetorno, [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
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
    });
}
