/*
 * Reads a disablement answer: first the root's versao, then infInut, taken from retInutNFe under
 * the root or, failing that, straight under the root. Without either, the reading answers false. A
 * CPF fills CNPJ when no CNPJ is given.
 */
#include "fiscal/nfe/FiscNFe.RetInut.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

bool TRetInutNFe::LerXml() {
    return LerRetorno(XmlRetorno, [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
        versao = Atributo(raiz, "versao");
        // When retInutNFe is absent, this chain gives null and the direct infInut is tried next.
        const TFiscXmlNode* inf = Filho(Filho(raiz, "retInutNFe"), "infInut");
        if (!inf) inf = Filho(raiz, "infInut");
        if (!inf) return false;
        Id = Atributo(inf, "Id");
        tpAmb = Ambiente(inf);
        verAplic = Texto(inf, "verAplic");
        cStat = Status(inf);
        xMotivo = Texto(inf, "xMotivo");
        cUF = CodigoIBGE(inf, "cUF");
        ano = Inteiro(inf, "ano", 2, 2);
        CNPJ = Texto(inf, "CNPJ");
        if (CNPJ.empty()) CNPJ = Texto(inf, "CPF");
        Modelo = Inteiro(inf, "mod", 2, 2);
        Serie = Inteiro(inf, "serie", 3);
        nNFIni = Inteiro(inf, "nNFIni", 9);
        nNFFin = Inteiro(inf, "nNFFin", 9);
        dhRecbto = DataHora(inf, "dhRecbto");
        nProt = Texto(inf, "nProt");
        xJust = Texto(inf, "xJust");
        return true;
    });
}
