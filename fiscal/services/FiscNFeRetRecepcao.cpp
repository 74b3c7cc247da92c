/*
 * Only resets the receipt-query holder's answer fields to empty, zero and the configured
 * environment and state; no request is built.
 */
#include "fiscal/services/FiscNFeRetRecepcao.h"

void TNFeRetRecepcao::Clear() {
    TNFeWebService::Clear();
    Status = stNFeRetRecepcao;
    Layout = LayNfeRetRecepcao;
    ArqEnv = "ped-rec";
    ArqResp = "pro-rec";
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    xMsg.clear();
    cStat = 0;
    cMsg = 0;
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
}
