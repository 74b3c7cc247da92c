/*
 * Converts between UTC and the wall time of the issuer's state, read from the settings row (opened
 * when needed; the state is empty when that row is missing).
 */
#include "pos/nfce/uHoraNFCe.h"

#include "fiscal/base/FiscDataHora.h"
#include "pos/core/udm.h"
#include "pos/nfce/uModeloNFCe.h"

namespace {

// The issuer's state, as the documents take it.
std::string UFDoEmitente() {
    if (!DM->qConfig.Active()) DM->qConfig.Open();
    return DM->qConfig.IsEmpty() ? std::string() : DM->qConfig.FieldByName("UF").AsString();
}

} // namespace

TDateTime EmissaoUTC(const std::string& uf, TDateTime dEmi) {
    return DataHoraParaUTC(ObterFusoHorario(uf, dEmi), dEmi);
}

TDateTime AgoraUTC() {
    const std::string uf = UFDoEmitente();
    // Reads the clock as documents are dated, then converts it as EmissaoUTC converts their dhEmi.
    return EmissaoUTC(uf, TModeloNFCe::Agora(uf));
}

TDateTime HoraDoEmitente(TDateTime utc) {
    return ConverterFusoHorario(ObterFusoHorario(UFDoEmitente(), utc), true, utc);
}
