#pragma once
// Sending a batch of events (envEvento): each event is signed, the request
// and each event's details are validated against their schemas, and every
// registered event (135, 136, 155) gets its processed event procEventoNFe,
// saved on request. True when the batch was processed (128).
#include <cstdint>
#include <string>
#include <vector>

#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"
#include "fiscal/services/FiscNFeWebService.h"

class TEventoNFe;

class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TFiscNFe& AOwner, TEventoNFe& AEvento);
    ~TNFeEnvEvento() override;

    std::int64_t idLote = 0;
    int cStat = 0;
    std::string xMotivo;
    TFiscTipoAmbiente TpAmb = taProducao;
    // The answer: batch header and one result per event.
    TRetEventoNFe EventoRetorno;

    void Clear() override;
    // The free text of an event the authority would refuse, or that would
    // have to be changed to pass (the correction letter's correction, the
    // cancellation's justification), raised as EFiscNFeException naming what
    // is wrong. Other events have no text checked here.
    static void ConferirTexto(TFiscTipoEvento tipo, const std::string& texto);

protected:
    std::string NomeClasse() const override { return "TNFeEnvEvento"; }
    void DefinirURL() override;
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeRecepcaoEvento4", "/nfeRecepcaoEvento"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override { return std::to_string(idLote); }

private:
    void PreencherEnvio(TEventoNFe& envio) const;
    std::string AssinarEventos(const std::string& gerado);
    // Texts and sequences of the batch, before anything is signed or sent.
    void ConferirEventos() const;
    void ValidarPedido();
    void ValidarDetalhes(const std::string& gerado);
    void RegistrarEvento(int indice, const std::string& infEventoRetorno);
    int ResultadoDoEvento(const EventoNFe::TInfEvento& evento, std::vector<bool>& usados) const;

    TEventoNFe& FPEvento;
};
