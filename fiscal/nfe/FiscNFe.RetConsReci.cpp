/*
 * Fills TRetConsReciNFe from a retConsReciNFe answer: first the batch header, then each protNFe as
 * its raw text plus the parsed protocol.
 */
#include "fiscal/nfe/FiscNFe.RetConsReci.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

bool TRetConsReciNFe::LerXml() {
    // Cleared before reading, so a later call does not append to earlier protocols.
    ProtNFe.Clear();
    return LerRetorno(XmlRetorno, "retConsReciNFe", [this](const TFiscXmlNode& no) {
        const TFiscXmlNode* raiz = &no;
        versao = Atributo(raiz, "versao");
        tpAmb = Ambiente(raiz);
        verAplic = Texto(raiz, "verAplic");
        nRec = Texto(raiz, "nRec");
        cStat = Status(raiz);
        xMotivo = Texto(raiz, "xMotivo");
        cUF = CodigoIBGE(raiz, "cUF");
        dhRecbto = DataHora(raiz, "dhRecbto");
        cMsg = Inteiro(raiz, "cMsg", 4);
        xMsg = Texto(raiz, "xMsg");
        for (const TFiscXmlNode* prot : raiz->Childrens().FindAllAnyNs("protNFe")) {
            // The item is appended before Protocolo runs. A protNFe without infProt makes the read
            // false but leaves that half-filled item in ProtNFe.
            TProtNFeCollectionItem& item = ProtNFe.New();
            item.XMLprotNFe = prot->OuterXmlComNamespaces();
            Protocolo(*prot, item.protNFe);
        }
        return true;
    });
}
