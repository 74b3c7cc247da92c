#pragma once
// What the NF-e/NFC-e services share: the endpoint from the service-address
// table by service layout, the running service reported as the component's
// status, and the layout version in the SOAP header of the older layouts.
#include "fiscal/base/FiscRelogioAutoridade.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/services/FiscDFeWebService.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/SSLTipos.h"
#include "platform/DateTime.h"

class TConfiguracoesNFe;
class TProcNFe;

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TFiscNFe& AOwner);

    TStatusFiscNFe Status = stIdle;
    TLayOut Layout = LayNfeStatusServico;
    // What the last answer says of this terminal's clock, judged as it was
    // read by the component's TRelogioAutoridade (Nada before an answer).
    TRelogioAutoridade::TJulgamento Relogio;

    void Clear() override;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void FinalizarServico() override;
    std::string GerarVersaoDadosSoap() override;
    void RetornoExtraido() override;

    // Servico and SoapAction from the table, else the defaults of the service.
    void DefinirServicoPadrao(const std::string& nome, const std::string& operacao);
    // The look-up for this service's Layout; VersaoServico as "0.00".
    void LerURL(const std::string& modelo, const std::string& uf, TFiscTipoAmbiente ambiente, double versao);
    // The state or, in the contingency forms, the shared authority.
    std::string UFParaServico(const std::string& uf) const;
    // "NFe" or "NFCe" for a model code (the configured model when it names none).
    std::string NomeModelo(const std::string& codigo) const;
    // A date-time as the runs' log lines show it; empty for none (zero).
    static std::string DataHoraOuVazio(TDateTime d);
    // Copies the writer settings of the configuration into the options.
    template <class Opcoes>
    void CopiarOpcoes(Opcoes& o) const;
    // The writer settings for the authorised-document wrapper, and the
    // configured time zone made the shared one.
    void PrepararWrapper(TProcNFe& wrapper) const;

    TFiscNFe& FPNFe;
    TConfiguracoesNFe& FPConfiguracoesNFe;

private:
    TSSLType FSSLTypeSalvo = LT_TLSv1_2;
    std::string FHeaderElementSalvo;
};

template <class Opcoes>
void TNFeWebService::CopiarOpcoes(Opcoes& o) const {
    auto& geral = FPConfiguracoesNFe.Geral();
    o.FormatoAlerta = geral.FormatoAlerta();
    o.RetirarAcentos = geral.RetirarAcentos;
    o.RetirarEspacos = geral.RetirarEspacos;
    o.IdentarXML = geral.IdentarXML;
    o.QuebraLinha = FPConfiguracoesNFe.WebServices().QuebradeLinha;
}
