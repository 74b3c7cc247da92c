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
    return EmissaoUTC(uf, TModeloNFCe::Agora(uf));
}

TDateTime HoraDoEmitente(TDateTime utc) {
    return ConverterFusoHorario(ObterFusoHorario(UFDoEmitente(), utc), true, utc);
}

std::optional<TDateTime> InstanteComFuso(const std::string& texto) {
    const std::optional<int> minutos = MinutosParaUTC(texto);
    if (!minutos) return std::nullopt;
    try {
        const TDateTime local = TextoISOParaDataHora(RemoverFusoHorario(texto));
        if (local == TDateTime()) return std::nullopt;
        return TDateTime(local.Value() + *minutos / 1440.0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
