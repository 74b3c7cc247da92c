#include "fiscal/base/FiscRelogioAutoridade.h"

#include <cmath>

#include "fiscal/base/FiscDataHora.h"

namespace {

// The authority's refusals of a document for its emission time.
constexpr int EmitidaDepoisDoRecebimento = 703;  // this terminal's clock ahead
constexpr int EmitidaHaMuitoTempo = 704;          // this terminal's clock behind

constexpr double MinutosPorDia = 24 * 60;

// Whether some Brazilian state has the offset of `dhRecbto` at its wall time
// `local`.
bool FusoDoBrasil(const std::string& dhRecbto, TDateTime local) {
    const std::optional<int> minutos = MinutosParaUTC(dhRecbto);
    for (int codigo = 11; codigo <= 53; ++codigo) {
        const std::string uf = CodigoUFParaUF(codigo);
        if (!uf.empty() && MinutosParaUTC(FusoHorarioPorUF(uf, local)) == minutos) return true;
    }
    return false;
}

// The answer's moment as the cashier reads it: its wall time and offset.
std::string ComoDito(const std::string& dhRecbto, TDateTime local) {
    const std::string fuso = dhRecbto.ends_with('Z') ? "UTC" : dhRecbto.substr(dhRecbto.size() - 6);
    return FormatarDataHora(local) + " " + fuso;
}

} // namespace

TRelogioAutoridade::TRelogioAutoridade() : Agora([] { return DataHoraParaUTC("", Now()); }) {}

TRelogioAutoridade::TJulgamento TRelogioAutoridade::Julgar(const std::string& dhRecbto, TDateTime agoraUTC,
                                                           int cStat) {
    TJulgamento j;
    if (dhRecbto.empty()) return j;
    const std::optional<TDateTime> momento = InstanteComFuso(dhRecbto);
    const bool recusaPelaHora = cStat == EmitidaDepoisDoRecebimento || cStat == EmitidaHaMuitoTempo;
    if (!momento) {
        if (!recusaPelaHora) j.tipo = TJulgamento::Estranho;
        return j;
    }
    const double diferenca = (momento->Value() - agoraUTC.Value()) * MinutosPorDia;
    const TDateTime local = TextoISOParaDataHora(RemoverFusoHorario(dhRecbto));
    const bool plausivel = std::abs(diferenca) < MinutosPorDia && FusoDoBrasil(dhRecbto, local);
    const std::optional<TAnterior> antes = anterior_;
    if (plausivel) anterior_ = TAnterior{diferenca, agoraUTC};
    if (std::abs(diferenca) <= MinutosAdmitidos) return j;
    // Read before this one (on a clock not moved back) and recently.
    const double lidaHa = antes ? (agoraUTC.Value() - antes->lida.Value()) * MinutosPorDia : 0;
    const bool concorda = antes && lidaHa >= 0 && lidaHa <= MinutosDeMemoria &&
                          std::abs(antes->diferenca - diferenca) <= MinutosDeConcordancia;
    const bool confirmado =
        plausivel && (recusaPelaHora ? (cStat == EmitidaHaMuitoTempo) == (diferenca > 0) : concorda);
    if (confirmado) {
        j.tipo = TJulgamento::Confirmado;
        j.minutos = static_cast<int>(std::lround(diferenca));
    } else if (!recusaPelaHora) {
        j.tipo = TJulgamento::Estranho;
        j.momento = ComoDito(dhRecbto, local);
    }
    return j;
}
