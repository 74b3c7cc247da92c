#pragma once
// Reads the tax authority's situation answer (retConsSitNFe): the header,
// the authorisation protocol protNFe, a cancellation answer and the events
// registered for the document. The synchronous authorisation answer
// (retEnviNFe) is read here too, once its root is renamed.
#include <memory>
#include <string>

#include "fiscal/model/FiscDFe.ProcDFe.h"
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/nfe/FiscNFe.RetCancNFe.h"
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"

class TFiscXmlNode;

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFe RetEventoNFe;
};
class TRetEventoNFeCollection : public TFiscObjectList<TRetEventoNFeCollectionItem> {};

class TRetConsSitNFe {
public:
    explicit TRetConsSitNFe(const std::string& Versao);

    std::string XmlRetorno;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string chNfe;
    std::string nRec;
    TProcDFe protNFe;
    std::string XMLprotNFe;
    TRetCancNFe retCancNFe;
    TRetEventoNFeCollection procEventoNFe;

    // False for an empty text, a text without a root element or any failure while reading.
    bool LerXml();

private:
    void LerProtocolo(const TFiscXmlNode& prot);
    void LerCancelamento(const TFiscXmlNode& raiz);
    void LerEventos(const TFiscXmlNode& raiz);
};
