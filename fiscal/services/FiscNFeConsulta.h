#pragma once
// The protocol query (consSitNFe) of one document by its access key: its
// situation, the protocol that decides it (the authorisation, or the
// cancellation when there is one) and the events registered for it. A
// loaded note with that key gets the protocol and its rebuilt nfeProc; the
// document with its events and the event files are saved on request.
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/FiscNFe.ProcNFe.h"
#include "fiscal/nfe/FiscNFe.RetConsSit.h"
#include "fiscal/services/FiscNFeWebService.h"
#include "platform/DateTime.h"

class TNotasFiscais;
class NotaFiscal;

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeConsulta() override;

    const std::string& NFeChave() const { return FNFeChave; }
    // Keeps the digits; raises EFiscNFeException when they are not a valid key.
    void SetNFeChave(const std::string& valor);
    bool ExtrairEventos = false;

    std::string Protocolo;
    TDateTime DhRecbto;
    std::string XMotivo;
    std::string versao;
    TFiscTipoAmbiente TpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string RetNFeDFe;
    TProcNFe& protNFe() { return *FprotNFe; }
    TRetCancNFe& retCancNFe() { return *FretCancNFe; }
    TRetEventoNFeCollection& procEventoNFe() { return *FprocEventoNFe; }

    void Clear() override;

    // Each processed event (procEventoNFe) of the last answer read, in its
    // order, as a document of its own in the NF-e's namespace with no prefix,
    // whatever prefix the answer used; none when it holds none.
    std::vector<std::string> EventosProcessados() const;

protected:
    std::string NomeClasse() const override { return "TNFeConsulta"; }
    void DefinirURL() override;
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeConsultaProtocolo4", "/nfeConsultaNF"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;
    std::string GerarUFSoap() override { return "<cUF>" + std::to_string(cUF) + "</cUF>"; }

private:
    void CopiarEventos(const TRetConsSitNFe& r, bool& cancelado);
    void AtualizarNota(NotaFiscal& nota, const TRetConsSitNFe& r);
    void AtualizarProcNFe(NotaFiscal& nota, const TRetConsSitNFe& r, bool cancelado);
    void SalvarArquivosNota(NotaFiscal& nota);
    // The answer's processed events, each in the event folder (when events are saved).
    void SalvarEventos();

    TNotasFiscais& FNotasFiscais;
    std::string FNFeChave;
    std::unique_ptr<TProcNFe> FprotNFe;
    std::unique_ptr<TRetCancNFe> FretCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};
