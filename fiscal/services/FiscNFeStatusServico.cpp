/*
 * Asks the configured state's authority for the service status (consStatServ) and copies the
 * answer into this object. TratarResposta parses the reply, corrects the receipt time for SVRS
 * endpoints, and may set the receipt-query wait from the average time. Only status 107 counts as
 * success.
 */
#include "fiscal/services/FiscNFeStatusServico.h"

#include <cmath>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

namespace {

// The host-name fragment of the SVRS endpoints in the service-address table.
constexpr const char* CHostSVRS = "svrs.rs.gov.br";

}  // namespace

void TNFeStatusServico::Clear() {
    TNFeWebService::Clear();
    Status = stNFeStatusServico;
    Layout = LayNfeStatusServico;
    ArqEnv = "ped-sta";
    ArqResp = "sta";
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    TMed = 0;
    dhRecbto = TDateTime();
    dhRetorno = TDateTime();
    tpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirDadosMsg() {
    const auto& ws = FPConfiguracoesNFe.WebServices();
    DadosMsg = "<consStatServ xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico + "\"><tpAmb>" +
               TpAmbToStr(ws.Ambiente) + "</tpAmb><cUF>" + std::to_string(ws.UFCodigo()) +
               "</cUF><xServ>STATUS</xServ></consStatServ>";
}

bool TNFeStatusServico::TratarResposta() {
    ExtrairRetWS({"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
    TRetConsStatServ ret;
    ret.XmlRetorno = RetWS;
    if (!RespostaLida(ret.LerXml())) return false;
    versao = ret.versao;
    tpAmb = ret.tpAmb;
    verAplic = ret.verAplic;
    cStat = ret.cStat;
    xMotivo = ret.xMotivo;
    cUF = ret.cUF;
    dhRecbto = CorrigirRecebimento(ret.dhRecbto);
    TMed = ret.tMed;
    dhRetorno = ret.dhRetorno;
    xObs = ret.xObs;
    Msg = xMotivo + "\r\n" + xObs;
    auto& ws = FPConfiguracoesNFe.WebServices();
    // With AjustaAguardaConsultaRet on, the average time in seconds becomes the wait in
    // milliseconds: TMed 3 gives 3000.
    if (ws.AjustaAguardaConsultaRet) ws.AguardarConsultaRet = static_cast<unsigned>(TMed) * 1000;
    return cStat == 107;
}

TDateTime TNFeStatusServico::CorrigirRecebimento(TDateTime recebido) const {
    // Only answers from SVRS hosts are adjusted.
    if (URL.find(CHostSVRS) == std::string::npos) return recebido;
    // TDateTime counts days, so the absolute difference from now times 1440 gives whole minutes,
    // in either direction.
    const double minutos = std::trunc(std::fabs(recebido - Now()) * 24 * 60);
    // More than 50 minutes off outside daylight saving takes one hour away: a time 60 minutes
    // ahead of now becomes now. A difference of 50 minutes or less is kept.
    if (minutos > 50 && !HorarioDeVeraoUF(CodigoUFParaUF(cUF), recebido)) return recebido - 1.0 / 24;
    return recebido;
}

std::string TNFeStatusServico::GerarMsgLog() {
    return "Versão Layout: " + versao + " \r\nAmbiente: " + TpAmbToStr(tpAmb) + "\r\nVersão Aplicativo: " + verAplic +
           " \r\nStatus Código: " + std::to_string(cStat) + "\r\nStatus Descrição: " + xMotivo +
           "\r\nUF: " + CodigoUFParaUF(cUF) + "\r\nRecebimento: " + DataHoraOuVazio(dhRecbto) +
           "\r\nTempo Médio: " + std::to_string(TMed) + "\r\nRetorno: " + DataHoraOuVazio(dhRetorno) +
           "\r\nObservação: " + xObs + "\r\n";
}

// The exception is ignored, and every failure gives the same inactive-service text.
std::string TNFeStatusServico::GerarMsgErro(const std::exception&) {
    return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}
