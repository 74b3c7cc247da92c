#pragma once
// Reads the tax authority's situation answer (retConsSitNFe): the header,
// the authorisation protocol protNFe, a cancellation answer and the events
// registered for the document. The synchronous authorisation answer
// (retEnviNFe) is read here too (LerXmlAutorizacao).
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
    // Each event's XmlRetorno is its element as the answer wrote it, with the
    // namespaces it takes from the answer; its XML is the same event as a
    // document of its own in the NF-e's namespace, with no prefix whatever
    // the answer used and without the answer's comments.
    TRetEventoNFeCollection procEventoNFe;

    // False for an empty text, a text that does not parse, a root other than
    // retConsSitNFe, a protocol without infProt, an event that does not read
    // or any other failure while reading.
    bool LerXml();
    // The answer to an authorisation request (retEnviNFe, or a batch-receipt
    // answer retConsReciNFe) read as a situation answer: its root is renamed
    // in XmlRetorno first.
    bool LerXmlAutorizacao();

private:
    void LerProtocolo(const TFiscXmlNode& prot);
    void LerCancelamento(const TFiscXmlNode& raiz);
    bool LerEventos(const TFiscXmlNode& raiz);
};
