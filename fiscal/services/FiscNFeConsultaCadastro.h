#pragma once
// The taxpayer-register query (ConsCad): asks a state's authority for the
// registrations of one CNPJ, IE or CPF (the first given, in that order).
// True when it found someone (111 one record, 112 several); the records are
// in RetConsCad.InfCad. The register is an NF-e service: the look-up uses the
// NF-e sections of the service-address table for the state asked.
#include <string>

#include "fiscal/nfe/FiscNFe.RetConsCad.h"
#include "fiscal/services/FiscNFeWebService.h"

class TNFeConsultaCadastro : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    // Inputs: the state asked and the one document to look for.
    std::string UF;
    std::string CNPJ;
    std::string IE;
    std::string CPF;

    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhCons;
    // The whole answer, with the records found.
    TRetConsCad RetConsCad;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeConsultaCadastro"; }
    void DefinirURL() override;
    void DefinirServicoEAction() override { DefinirServicoPadrao("CadConsultaCadastro4", "/consultaCadastro"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;

private:
    // The element of the document asked ("<CNPJ>...</CNPJ>"); raises when
    // none is given or it is not a valid one.
    std::string DocumentoConsultado() const;
};
