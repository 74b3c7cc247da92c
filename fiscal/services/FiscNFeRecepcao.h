#pragma once
// The authorisation of a batch of signed notes (enviNFe), always synchronous
// for the NFC-e: the protocol comes back in the answer, is checked against
// the note's digest and written into the note with its authorised document
// nfeProc, which is saved.
#include <memory>
#include <string>

#include "fiscal/services/FiscNFeWebService.h"
#include "platform/DateTime.h"

class TNotasFiscais;
class NotaFiscal;
class TRetConsSitNFe;

class TNFeRecepcao : public TNFeWebService {
public:
    TNFeRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRecepcao() override;

    std::string Lote() const;
    void SetLote(const std::string& valor) { FLote = valor; }
    bool Sincrono = false;
    bool Zipado = false;

    std::string Recibo() const;
    std::string versao;
    TFiscTipoAmbiente TpAmb = taProducao;
    std::string verAplic;
    int cUF = 0;
    TDateTime dhRecbto;
    int cStat = 0;
    std::string xMotivo;
    int TMed = 0;
    std::string Protocolo;

    void Clear() override;

protected:
    std::string NomeClasse() const override { return "TNFeRecepcao"; }
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    std::string GerarMsgLog() override;
    std::string GerarPrefixoArquivo() override;

private:
    NotaFiscal* NotaDaChave(const std::string& chave);
    void AtualizarNota(NotaFiscal& nota);
    void SalvarNota(NotaFiscal& nota);

    TNotasFiscais& FNotasFiscais;
    std::unique_ptr<TRetConsSitNFe> FRetorno;
    TVersaoDF FVersaoDF = ve400;
    std::string FLote;
    std::string FRecibo;
};
