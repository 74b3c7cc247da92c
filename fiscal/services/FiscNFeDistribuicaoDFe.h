#pragma once
// The national DF-e distribution (distDFeInt): the documents of interest to
// a CNPJ or CPF, by last NSU received, by one NSU, or by the access key of a
// note. True for 137 (nothing found) and 138 (documents found); with
// Arquivos.Salvar each document received is saved in the download folders.
#include <string>

#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "fiscal/services/FiscNFeWebService.h"

class TNFeDistribuicaoDFe : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;

    // ---- request (one of chNFe, NSU, ultNSU, in that order of precedence)
    int cUFAutor = 0;  // 0: not sent
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string chNFe;

    // ---- answer
    TRetDistDFeInt retDistDFeInt;
    // The file of each saved document, in the order of retDistDFeInt.docZip
    // (empty for a document not saved).
    std::vector<std::string> ArquivosSalvos;
    int cStat() const { return retDistDFeInt.cStat; }
    const std::string& xMotivo() const { return retDistDFeInt.xMotivo; }

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeDistribuicaoDFe"; }
    // The national authority's section ("NFe_AN_"), whatever the state and model.
    void DefinirURL() override;
    void DefinirServicoEAction() override { DefinirServicoPadrao("NFeDistribuicaoDFe", "/nfeDistDFeInteresse"); }
    void DefinirDadosMsg() override;
    // The request goes inside nfeDadosMsg inside the operation's element.
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarMsgErro(const std::exception&) override;

private:
    void ConferirArgumentos(const std::string& documento, const std::string& chave);
    std::string SalvarDocumento(const TDocZipDFe& doc);
};
