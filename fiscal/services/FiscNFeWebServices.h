#pragma once
// The web services of one fiscal component, one object per service, and the
// two entry points that check their inputs and raise on a refusal.
#include <cstdint>
#include <string>

#include "fiscal/services/FiscNFeAdministrarCSC.h"
#include "fiscal/services/FiscNFeConsulta.h"
#include "fiscal/services/FiscNFeConsultaCadastro.h"
#include "fiscal/services/FiscNFeDistribuicaoDFe.h"
#include "fiscal/services/FiscNFeEnvioWebService.h"
#include "fiscal/services/FiscNFeEnvEvento.h"
#include "fiscal/services/FiscNFeInutilizacao.h"
#include "fiscal/services/FiscNFeRecepcao.h"
#include "fiscal/services/FiscNFeRecibo.h"
#include "fiscal/services/FiscNFeRetRecepcao.h"
#include "fiscal/services/FiscNFeStatusServico.h"

class TWebServices {
public:
    explicit TWebServices(TFiscNFe& AOwner);
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TNFeStatusServico StatusServico;
    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeRecibo Recibo;
    TNFeConsulta Consulta;
    TNFeInutilizacao Inutilizacao;
    TNFeConsultaCadastro ConsultaCadastro;
    TNFeEnvEvento EnvEvento;
    TNFeAdministrarCSC AdministrarCSCNFCe;
    TNFeDistribuicaoDFe DistribuicaoDFe;
    TNFeEnvioWebService EnvioWebService;

    // Synchronous authorisation of the component's notes; raises the
    // authority's reason when they are not authorised.
    bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false);
    // Raises on invalid input and on any answer but 102.
    void Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo, int Serie,
                   int NumeroInicial, int NumeroFinal);
};
