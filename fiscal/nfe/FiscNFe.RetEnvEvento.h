#pragma once
// Reads the tax authority's answer to a batch of events (retEnvEvento), and
// also a stored event (evento), a processed event (procEventoNFe), a request
// (envEvento) or the protocol query's event wrapper (NFeDFe), into the event
// records. Reading never raises: LerXml answers false when the text is empty,
// does not parse or lacks a required part, keeping what was read so far.
#include <cstdint>
#include <string>

#include "fiscal/model/FiscNFe.EventoClasses.h"
#include "fiscal/xml/Signature.h"

class TFiscXmlNode;

class TRetInfEventoCollectionItem {
public:
    EventoNFe::TRetInfEvento RetInfEvento;
};
class TRetInfEventoCollection : public TFiscObjectList<TRetInfEventoCollectionItem> {};

class TRetEventoNFe {
public:
    std::int64_t idLote = 0;
    std::string versao;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    EventoNFe::TInfEvento InfEvento;
    TSignature signature;
    TRetInfEventoCollection retEvento;
    std::string XML;
    std::string XmlRetorno;

    // Reads XmlRetorno into the fields; adds to the lists without clearing them.
    bool LerXml();

private:
    void LerRaiz(const TFiscXmlNode& raiz);
    void LerCabecalho(const TFiscXmlNode& no);
    void LerResultado(const TFiscXmlNode& infEvento);
    void LerEvento(const TFiscXmlNode& infEvento);
    void LerDetalhes(const TFiscXmlNode& detEvento);
    void LerDestinatario(const TFiscXmlNode& dest);
    void LerPagamento(const TFiscXmlNode& detPag);
    void LerGruposReforma(const TFiscXmlNode& detEvento);
};
