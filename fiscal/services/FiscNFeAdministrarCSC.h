#pragma once
// Administration of the taxpayer's security codes (CSC) of the NFC-e at the
// state's authority: query the active codes, ask for a new one, or revoke
// one. True when the authority carried out the operation; the codes it
// answers are in dadosCsc (and never in a saved file or the log).
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.RetAdmCscNFCe.h"
#include "fiscal/services/FiscNFeWebService.h"

class TNFeAdministrarCSC : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    // ---- request
    std::string RaizCNPJ;  // the first 8 digits of the CNPJ (a whole CNPJ is cut)
    TIndOperacao indOP = ioConsultaCSC;
    int idCsc = 0;          // revocation only
    std::string codigoCsc;  // revocation only

    // ---- answer
    std::string versao;
    TFiscTipoAmbiente tpAmb = taHomologacao;
    TIndOperacao indOpRetorno = ioConsultaCSC;
    int cStat = 0;
    std::string xMotivo;
    std::vector<TDadosCsc> dadosCsc;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeAdministrarCSC"; }
    void DefinirServicoEAction() override { DefinirServicoPadrao("CscNFCe", "/admCscNFCe"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception&) override;
    std::string TextoParaSalvar(const std::string& conteudo) const override;
};
