/*
 * Keeps a copy of the open tabs sorted by code and refreshes it from the change log instead of
 * rereading every tab. LeTudo takes the generator's position, primes the seen codes by reading the
 * log above a window below that position, and then reads every tab. Atualiza reads the log above
 * the horizon. A log row without a tab makes it reread everything; otherwise it rereads only the
 * tabs named. comandas_ stays sorted by Cliente because qTudo orders by cliente and LeComanda
 * inserts at the lower bound, and Procura's lookup relies on that order.
 */
#include "pos/mapa/uComandasMapa.h"

#include <algorithm>

namespace {

// Log codes at most this far below the generator are checked for gaps when
// everything is read again: a write still uncommitted then is that recent.
constexpr long long JanelaInicial = 200;
// A gap older than this was a write rolled back.
constexpr auto EsperaLacuna = std::chrono::minutes(10);

// gen_id with an increment of 0 reads the generator's current value without advancing it.
const char* const SqlGerador = "select gen_id(GEN_MAPA_MUDANCA, 0) from rdb$database";
const char* const SqlLog = "select codigo, cliente from mapa_mudanca where codigo > :desde order by codigo";
const char* const SqlTudo = "select * from pedidos_abertos order by cliente";
const char* const SqlComanda = "select * from pedidos_abertos where cliente = :cliente";

// The comparator for lower_bound over comandas_; it assumes comandas_ is sorted by Cliente.
bool PorCliente(const TComandaMapa& c, int cliente) { return c.Cliente < cliente; }

} // namespace

TComandasMapa::TComandasMapa(TDbConnection& banco) : qGerador(banco), qLog(banco), qTudo(banco), qComanda(banco) {
    qGerador.SetSQL(SqlGerador);
    qLog.SetSQL(SqlLog);
    qTudo.SetSQL(SqlTudo);
    qComanda.SetSQL(SqlComanda);
}

TComandaMapa TComandasMapa::Linha(TDbQuery& c) {
    const TDbField& foto = c.FieldByName("FOTO");
    return {c.FieldByName("CLIENTE").AsInteger(),
            c.FieldByName("NOME").AsString(),
            foto.IsNull() ? std::string() : foto.AsBlob(),
            c.FieldByName("TOTAL").AsCurrency(),
            c.FieldByName("CONSUMO").AsCurrency(),
            c.FieldByName("SERVICO").AsCurrency(),
            c.FieldByName("VLCOUVERT").AsCurrency(),
            c.FieldByName("QPESSOAS").AsString(),
            c.FieldByName("PREFECHAMENTO").AsString()};
}

void TComandasMapa::LeTudo() {
    // The log's position first: a change committed while the tabs are read
    // is read again at the next refresh rather than missed.
    qGerador.Open();
    const long long gerador = qGerador.Fields(0).AsInt64();
    qGerador.Close();
    // Example: with the generator at 1000 the horizon becomes 800, so the next log read takes
    // codes 801 to 1000 and tracks any of them not yet visible as a gap. The horizon is clamped at
    // 0 when the generator is below the window.
    horizonte_ = std::max(0LL, gerador - JanelaInicial);
    vistos_.clear();
    lacunas_.clear();
    std::set<int> ignoradas;
    bool todas = false;
    // Here the log read only marks codes as seen. The tabs it names and the all-tabs flag are
    // dropped, because every tab is read just below.
    LeLog(ignoradas, todas);

    comandas_.clear();
    qTudo.Open();
    for (qTudo.First(); !qTudo.Eof(); qTudo.Next()) comandas_.push_back(Linha(qTudo));
    qTudo.Close();
}

bool TComandasMapa::Atualiza(std::set<int>& mudadas) {
    mudadas.clear();
    bool todas = false;
    LeLog(mudadas, todas);
    // A log row with no tab cannot be narrowed to one tab, so the per-tab reads are skipped and
    // both the whole list and the log position are taken again.
    if (todas) {
        mudadas.clear();
        LeTudo();
        return true;
    }
    // Each named tab is read on its own; a tab named by several log rows is read once, because the
    // set holds each code once.
    for (int cliente : mudadas) LeComanda(cliente);
    return false;
}

// The log rows above the horizon not read yet: the tabs they name.
void TComandasMapa::LeLog(std::set<int>& clientes, bool& todas) {
    qLog.ParamByName("desde").SetInt64(horizonte_);
    qLog.Open();
    for (qLog.First(); !qLog.Eof(); qLog.Next()) {
        // The query starts at the horizon, so codes above it that were read before come back at
        // each refresh; insert reports them as duplicates and they are skipped.
        if (!vistos_.insert(qLog.Fields(0).AsInt64()).second) continue;
        if (qLog.Fields(1).IsNull())
            todas = true;
        else
            clientes.insert(qLog.Fields(1).AsInteger());
    }
    qLog.Close();
    AvancaHorizonte();
}

void TComandasMapa::AvancaHorizonte() {
    const auto agora = std::chrono::steady_clock::now();
    // Walks the horizon up over consecutive seen codes, taking each one out of vistos_. A missing
    // code halts the walk until ten minutes have passed since it was first missed; after that it
    // is passed over. Example: horizon 10 and seen {11, 13}. Code 11 is consumed and the horizon
    // becomes 11. Code 12 is missing, so it is stored with the current time and the walk stops,
    // leaving 13 in vistos_. The walk also ends once vistos_ is empty, so no gap is recorded above
    // the highest seen code.
    while (!vistos_.empty()) {
        const long long proximo = horizonte_ + 1;
        if (vistos_.erase(proximo) == 0) {
            // emplace keeps the earlier time stamp when the gap is already known, so the ten
            // minutes count from the first refresh that missed it.
            const auto desde = lacunas_.emplace(proximo, agora).first->second;
            if (agora - desde < EsperaLacuna) break;
        }
        // The code is no longer a gap, whether it was read now or given up.
        lacunas_.erase(proximo);
        horizonte_ = proximo;
    }
}

void TComandasMapa::LeComanda(int cliente) {
    // Finds where the tab is, or where it would go, so an insert keeps comandas_ sorted.
    auto onde = std::lower_bound(comandas_.begin(), comandas_.end(), cliente, PorCliente);
    const bool existia = onde != comandas_.end() && onde->Cliente == cliente;
    qComanda.ParamByName("cliente").SetInteger(cliente);
    qComanda.Open();
    // An empty result means the tab has no row in pedidos_abertos any more; if it was listed, it
    // leaves the list.
    if (qComanda.IsEmpty()) {
        if (existia) comandas_.erase(onde);
    } else if (existia) {
        *onde = Linha(qComanda);
    } else {
        comandas_.insert(onde, Linha(qComanda));
    }
    qComanda.Close();
}

const TComandaMapa* TComandasMapa::Procura(int cliente) const {
    auto onde = std::lower_bound(comandas_.begin(), comandas_.end(), cliente, PorCliente);
    return onde != comandas_.end() && onde->Cliente == cliente ? &*onde : nullptr;
}
