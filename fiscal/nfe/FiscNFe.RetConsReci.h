#pragma once
// Reads the tax authority's answer to a batch-receipt query
// (retConsReciNFe): the batch's header and one authorisation protocol per
// note of the batch, in answer order.
#include <string>

#include "fiscal/model/FiscDFe.ProcDFe.h"
#include "fiscal/model/FiscObjectList.h"

class TProtNFeCollectionItem {
public:
    TProcDFe protNFe{"", "", "", ""};
    // The whole protNFe element as text.
    std::string XMLprotNFe;
};
class TProtNFeCollection : public TFiscObjectList<TProtNFeCollectionItem> {};

class TRetConsReciNFe {
public:
    std::string XmlRetorno;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string nRec;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int cMsg = 0;
    std::string xMsg;
    TProtNFeCollection ProtNFe;

    // False for an empty text, a text that does not parse, a root other than
    // retConsReciNFe, a protocol without infProt or any other failure while reading.
    bool LerXml();
};
