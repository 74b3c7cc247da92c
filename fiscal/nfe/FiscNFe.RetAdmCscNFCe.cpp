/*
 * Fills TRetAdmCscNFCe from XmlRetorno through LeituraRetorno. It takes the root's header fields
 * and then one TDadosCsc per dadosCsc child, in answer order.
 */
#include "fiscal/nfe/FiscNFe.RetAdmCscNFCe.h"

#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "fiscal/xml/FiscXmlNodeList.h"

using namespace LeituraRetorno;

bool TRetAdmCscNFCe::LerXml() {
    // Cleared before reading, so a later call does not append to earlier codes. A read that fails
    // midway keeps the codes pushed before the failure.
    dadosCsc.clear();
    return LerRetorno(XmlRetorno, [this](const TFiscXmlNode& raiz) {
        versao = Atributo(&raiz, "versao");
        tpAmb = Ambiente(&raiz);
        indOp = StrToIndOperacao(indOpInformado, Texto(&raiz, "indOp"));
        cStat = Status(&raiz);
        xMotivo = Texto(&raiz, "xMotivo");
        // Unlike Filho, repeated dadosCsc children are expected here, and each one is read.
        for (const TFiscXmlNode* no : raiz.Childrens().FindAllAnyNs("dadosCsc"))
            dadosCsc.push_back({Texto(no, "idCsc"), Texto(no, "codigoCsc")});
        return true;
    });
}
