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

// Hours and minutes of a real offset ("-03:00"): within ±14:00.
bool FusoReal(const std::string& texto) {
    if (texto.size() < 6) return texto == "Z" || texto.ends_with("Z");
    const std::string fuso = texto.substr(texto.size() - 6);
    if (!EhFusoHorario(fuso)) return texto.ends_with("Z");
    const int horas = std::stoi(fuso.substr(1, 2)), minutos = std::stoi(fuso.substr(4, 2));
    return minutos < 60 && horas * 60 + minutos <= 14 * 60;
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
    if (!TemFusoHorario(texto) || !FusoReal(texto)) return std::nullopt;
    try {
        const TDateTime local = TextoISOParaDataHora(RemoverFusoHorario(texto));
        if (local == TDateTime()) return std::nullopt;
        return TDateTime(local.Value() + MinutosParaUTC(texto) / 1440.0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
