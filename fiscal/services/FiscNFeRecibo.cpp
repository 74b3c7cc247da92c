/*
 * Queries the outcome of a received batch by its receipt number and copies the answer's header
 * fields into this object. DefinirDadosMsg validates the receipt and builds consReciNFe.
 * TratarResposta keeps the parsed answer in NFeRetorno only when it was read.
 */
#include "fiscal/services/FiscNFeRecibo.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

void TNFeRecibo::Clear() {
    TNFeWebService::Clear();
    Status = stNFeRecibo;
    Layout = LayNfeRetAutorizacao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xMsg.clear();
    cStat = 0;
    cMsg = 0;
    dhRecbto = TDateTime();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // Each reset discards the previous answer and its protocols.
    NFeRetorno = TRetConsReciNFe();
}

void TNFeRecibo::DefinirDadosMsg() {
    // A receipt is 15 digits; anything else never reaches the request.
    const std::string recibo = fiscstr::Trim(Recibo);
    // The error shows the receipt as given, untrimmed.
    if (recibo.size() != 15 || !fiscstr::SoNumeros(recibo)) throw EFiscNFeException("Recibo inválido: " + Recibo);
    // The environment sent is the configured one, not the TpAmb field, which reflects only the
    // last answer.
    DadosMsg = "<consReciNFe xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico + "\"><tpAmb>" +
               TpAmbToStr(FPConfiguracoesNFe.WebServices().Ambiente) + "</tpAmb><nRec>" + recibo +
               "</nRec></consReciNFe>";
}

bool TNFeRecibo::TratarResposta() {
    ExtrairRetWS({"nfeRetAutorizacaoLoteResult", "nfeRetAutorizacaoResult", "nfeResultMsg"});
    TRetConsReciNFe lido;
    lido.XmlRetorno = RetWS;
    // On a failed read, NFeRetorno and the fields keep their earlier values.
    if (!RespostaLida(lido.LerXml())) return false;
    NFeRetorno = std::move(lido);
    versao = NFeRetorno.versao;
    TpAmb = NFeRetorno.tpAmb;
    verAplic = NFeRetorno.verAplic;
    cStat = NFeRetorno.cStat;
    xMotivo = NFeRetorno.xMotivo;
    cUF = NFeRetorno.cUF;
    dhRecbto = NFeRetorno.dhRecbto;
    cMsg = NFeRetorno.cMsg;
    xMsg = NFeRetorno.xMsg;
    Msg = xMotivo;
    // Returns true only for 104; the outcomes of individual notes are not judged here.
    return cStat == 104;
}

std::string TNFeRecibo::GerarMsgLog() {
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TpAmbToStr(TpAmb) + " \r\nVersão Aplicativo: " + verAplic +
           " \r\nRecibo: " + NFeRetorno.nRec + " \r\nStatus Código: " + std::to_string(cStat) +
           " \r\nStatus Descrição: " + xMotivo + " \r\nUF: " + CodigoUFParaUF(cUF) + " \r\nRecebimento: " +
           DataHoraOuVazio(dhRecbto) + " \r\n";
}

std::string TNFeRecibo::GerarPrefixoArquivo() { return fiscstr::ApenasNumeros(Recibo); }
