#pragma once
// The disablement of a range of numbers of one series and model (signed
// inutNFe). True for 102; the processed document is kept for 102 and 563.
// The year (two digits, or four from 2000), series, range and justification
// are checked before anything is sent.
#include <string>

#include "fiscal/services/FiscNFeWebService.h"
#include "platform/DateTime.h"

class TNFeInutilizacao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    std::string CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    const std::string& Justificativa() const { return FJustificativa; }
    // Trimmed; raises when empty, shorter than 15 or longer than 255
    // characters, or with a character the authority does not take.
    void SetJustificativa(const std::string& valor);
    std::string ID;

    std::string versao;
    TFiscTipoAmbiente TpAmb = taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string Protocolo;
    std::string XML_ProcInutNFe;
    std::string NomeArquivo;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeInutilizacao"; }
    void DefinirURL() override;
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeInutilizacao4", "/nfeInutilizacaoNF"); }
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;

private:
    // Raises when the year, series or numbers are outside the layout.
    void ConferirFaixa() const;
    void GuardarProcessado();

    std::string FJustificativa;
};
