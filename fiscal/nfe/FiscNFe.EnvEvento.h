#pragma once
// The writer of the event request envEvento: a batch number and one evento
// element per entry of the list, each with its infEvento and, once signed,
// its Signature. Every NF-e event type shares the frame; only detEvento
// differs by type. Content problems become alert lines, never exceptions.
#include <cstdint>
#include <memory>
#include <string>

#include "fiscal/model/FiscNFe.EventoClasses.h"
#include "fiscal/xml/FiscXmlWriter.h"
#include "fiscal/xml/Signature.h"

class TInfEventoCollectionItem {
public:
    EventoNFe::TInfEvento InfEvento;
    TSignature signature;
    EventoNFe::TRetInfEvento RetInfEvento;
    std::string XML;
};

class TInfEventoCollection : public TFiscObjectList<TInfEventoCollectionItem> {
public:
    TInfEventoCollectionItem& GetItem(int Index) { return Items(Index); }
    void SetItem(int Index, const TInfEventoCollectionItem& Value) { Items(Index) = Value; }
};

class TEventoNFe : public TFiscXmlWriter {
public:
    std::int64_t idLote = 0;
    TInfEventoCollection Evento;
    std::string Versao;
    std::string XmlEnvio;

    // Builds the request into Document() and XmlEnvio (one line, no
    // declaration); always true.
    bool GerarXml() override;
    void SetOpcoes(std::unique_ptr<TFiscXmlWriterOptions> opcoes);
    // The request's file name for an event type; raises EventoException for
    // a type without one.
    std::string ObterNomeArquivo(TFiscTipoEvento tpEvento) const;

protected:
    std::unique_ptr<TFiscXmlWriterOptions> CriarOpcoes() override;

private:
    std::unique_ptr<TFiscXmlNode> GerarEvento(TInfEventoCollectionItem& item);
    std::unique_ptr<TFiscXmlNode> GerarInfEvento(TInfEventoCollectionItem& item);
    void GerarDocumentoAutor(TFiscXmlNode& pai, const EventoNFe::TInfEvento& ev);
    std::unique_ptr<TFiscXmlNode> GerarDetEvento(const EventoNFe::TInfEvento& ev);
    void GerarCabecalhoAutor(TFiscXmlNode& det, const EventoNFe::TDetEvento& d, const char* idOrgao,
                             const char* idAutor, const char* idVerAplic);
    void GerarDestinatarioEPEC(TFiscXmlNode& det, const EventoNFe::TInfEvento& ev);
    void GerarDocumentoPessoa(TFiscXmlNode& pai, const std::string& documento, const char* idCNPJ,
                              const char* idCPF);
    std::unique_ptr<TFiscXmlNode> GerarDetPag(const EventoNFe::TdetPagCollectionItem& pag);
    void GerarGruposReforma(TFiscXmlNode& det, const EventoNFe::TInfEvento& ev);
    void AlertaOcorrencias(int quantidade, int maximo, const std::string& tag);
    std::string DataHoraComFuso(TDateTime dataHora, int codigoUF) const;
};
