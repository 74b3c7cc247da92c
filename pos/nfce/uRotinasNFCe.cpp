#include "pos/nfce/uRotinasNFCe.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/db/DbLockHolder.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/funcoes.h"
#include "pos/core/uGravacaoAlheia.h"
#include "pos/core/uGravacaoUnica.h"

namespace {

// One statement: the row stays locked by this transaction until the commit.
constexpr const char* SqlProximaNFCe =
    "update configuracao set geral_nfce = coalesce(geral_nfce, 0) + 1, geral_lote = coalesce(geral_lote, 0) + 1 "
    "returning geral_nfce, geral_lote, geral_serie, ws_ambiente";

// A terminal that meets another's draw waits for its commit (at most the
// lock time-out) and gets an update conflict: the failed statement undid
// itself, so it is run again; after a short random pause when the other
// draw is over, so that a terminal drawing in quick succession cannot keep
// winning the row from another.
constexpr int PausaMaximaMs = 20;
// Each try waits this long on the row: between tries the cashier is told
// who holds it.
constexpr int EsperaPorTentativa = 5;  // seconds

constexpr const char* SqlProduto =
    "select barras, ncm, cfop, nome, und, cest, csosn from produtos where codigo = :codigo";
constexpr const char* SqlImposto = "select ipfederal from produtos where codigo = :codigo";
constexpr const char* SqlFormaPagto =
    "select cast(coalesce(nullif(trim(fp.fpag_nfce), ''), '0') as integer) as forma from pagcaixa pc "
    "inner join formapagto fp on (pc.forma = fp.codigo) where pc.pedido = :pedido";

constexpr const char* SqlCartoes =
    "select fp.descricao, pc.valor from pagcaixa pc inner join formapagto fp on (pc.forma = fp.codigo) "
    "where pc.pedido = :pedido and coalesce(fp.tipo, 0) <> 1 and trim(fp.fpag_nfce) in ('2', '3') "
    "order by pc.rdb$db_key";

// Codes of the payment-form enumeration used for payments without one.
constexpr const char* CodigoFidelidade = "14";  // tPag 19: programa de fidelidade
constexpr const char* CodigoOutros = "17";      // tPag 99: outros, with its description
constexpr int FormaPontos = 0;                  // pagcaixa.forma of a payment with points
constexpr int TipoDesconto = 1;                 // formapagto.tipo of a discount form

void PausaAleatoria() {
    thread_local std::minstd_rand gerador{std::random_device{}()};
    std::uniform_int_distribution<int> ms(1, PausaMaximaMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(gerador)));
}

TNumeroNFCe LeNumero(TDbQuery& q) {
    // With no settings row the update returns nothing, or nulls.
    if (q.IsEmpty() || q.FieldByName("GERAL_NFCE").IsNull())
        throw Exception("Configuração não encontrada: não há como numerar a NFC-e");
    TNumeroNFCe n;
    n.Numero = q.FieldByName("GERAL_NFCE").AsInteger();
    n.Lote = q.FieldByName("GERAL_LOTE").AsInteger();
    n.Serie = q.FieldByName("GERAL_SERIE").AsInteger();
    n.Ambiente = q.FieldByName("WS_AMBIENTE").AsInteger();
    return n;
}

// The NCM as 8 digits: a code kept as a number lost its leading zeros.
std::string NCM8(const std::string& texto) {
    std::string ncm = SoNumeros(texto);
    if (ncm.size() < 8) ncm.insert(0, 8 - ncm.size(), '0');
    return ncm;
}

std::string Barras(const std::string& texto) {
    const std::string barras = RemoveEspacos(texto);
    return utf8::Length(barras) < 13 ? "SEM GTIN" : barras;
}

} // namespace

std::string NomeDaNFCe(int numero, int serie, int pedido) {
    return "NFC-e nº " + std::to_string(numero) + " (série " + std::to_string(serie) + ") do pedido " +
           std::to_string(pedido);
}

TNumeroNFCe ProximaNFCe(TDbTransaction& transacao, const std::function<void(const std::string&)>& aguardando,
                        const std::function<std::chrono::steady_clock::time_point()>& relogio) {
    const auto agora = [&relogio] { return relogio ? relogio() : std::chrono::steady_clock::now(); };
    if (!transacao.Active()) transacao.LockTimeout = EsperaPorTentativa;
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlProximaNFCe);
    const auto limite = agora() + std::chrono::seconds(EsperaMaximaNumeracao);
    // The one try past the bound, after a holder that ended as the try gave up.
    bool ultima = false;
    for (;;) {
        const auto inicio = agora();
        try {
            q.Open();
            break;
        } catch (const EDatabaseError& e) {
            if (!e.IsLockConflict()) throw;
            const auto fim = agora();
            const dblock::THolder dono = dblock::HolderOf(transacao.Connection(), e.ConcurrentTransaction());
            const bool esperouTudo =
                fim - inicio >= std::chrono::seconds(EsperaPorTentativa) - std::chrono::milliseconds(500);
            // One more try would end past the bound.
            const bool esgotada = fim + std::chrono::seconds(EsperaPorTentativa) > limite;
            // The wait was cut short and the holder is gone (it committed or
            // undid its draw): the row is free, drawn again whatever the clock.
            if (!dono.Running && !esperouTudo) {
                PausaAleatoria();
                continue;
            }
            // The holder ended just as the try gave up: past the bound, once
            // more, so that a holder the server cannot name still meets it.
            if (!dono.Running && esgotada && !ultima) {
                ultima = true;
                continue;
            }
            const std::string quem = "A numeração da NFC-e está presa por " + GravacaoDe(dono);
            if (esgotada)
                throw Exception(quem + " há " + std::to_string(EsperaMaximaNumeracao / 60) +
                                " minutos: nenhuma NFC-e foi emitida. " + EsperaPelaGravacao() +
                                " Depois, emita a NFC-e pela consulta do caixa.");
            if (aguardando)
                aguardando(quem + ". Aguardando que ela termine (no máximo " +
                           std::to_string(EsperaMaximaNumeracao / 60) + " minutos)…");
        }
    }
    const TNumeroNFCe n = LeNumero(q);
    q.Close();
    TGravacaoDe::Registro("A reserva do número " + std::to_string(n.Numero) + " (série " +
                              std::to_string(n.Serie) + ") de NFC-e",
                          true, "Emita a NFC-e de novo.")
        .Descreve(transacao);
    transacao.CommitRetaining();
    return n;
}

TDadosFiscaisProduto DadosFiscaisProduto(TDbTransaction& transacao, int produto) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlProduto);
    q.ParamByName("codigo").SetInteger(produto);
    q.Open();
    if (q.IsEmpty()) throw Exception("Produto " + std::to_string(produto) + " não encontrado");
    TDadosFiscaisProduto d;
    d.Barras = Barras(q.FieldByName("BARRAS").AsString());
    d.NCM = NCM8(q.FieldByName("NCM").AsString());
    d.CEST = q.FieldByName("CEST").AsString();
    d.CFOP = q.FieldByName("CFOP").AsString();
    d.CSOSN = q.FieldByName("CSOSN").AsString();
    d.Nome = q.FieldByName("NOME").AsString();
    d.Und = q.FieldByName("UND").AsString();
    return d;
}

std::vector<Currency> RateiaDesconto(Currency desconto, const std::vector<Currency>& valores) {
    constexpr std::int64_t Centavo = Currency::Scale / 100;
    const std::int64_t d = desconto.Round(2).Raw() / Centavo;
    std::vector<std::int64_t> v;
    std::int64_t soma = 0;
    for (Currency valor : valores) {
        v.push_back(std::max<std::int64_t>(valor.Round(2).Raw() / Centavo, 0));
        soma += v.back();
    }
    if (d < 0) throw Exception("Desconto negativo: " + FormatBR::Moeda(desconto));
    if (d > soma)
        throw Exception("Desconto de " + FormatBR::Moeda(desconto) + " acima do valor do pedido (" +
                        FormatBR::Moeda(Currency::FromRaw(soma * Centavo)) + ")");
    std::vector<Currency> partes(v.size());
    if (d == 0) return partes;
    // Each part is d x v / soma; integer arithmetic, so no cent is lost. The
    // products stay far below 2^63 for any order a bar takes.
    std::vector<std::pair<std::int64_t, size_t>> restos;
    std::int64_t distribuido = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::int64_t produto = d * v[i];
        partes[i] = Currency::FromRaw(produto / soma * Centavo);
        distribuido += produto / soma;
        restos.emplace_back(produto % soma, i);
    }
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::int64_t k = 0; k < d - distribuido; ++k) partes[restos[k].second] += Currency::FromRaw(Centavo);
    return partes;
}

Currency ImpostoAproximado(TDbTransaction& transacao, int produto, Currency valor) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlImposto);
    q.ParamByName("codigo").SetInteger(produto);
    q.Open();
    if (q.IsEmpty()) return Currency();
    return Currency::FromDouble(Arredonda(2, q.FieldByName("IPFEDERAL").AsDouble() * valor.ToDouble() / 100));
}

std::optional<TFormaNFCe> FormaDoPagamento(int forma, int tipo, const std::string& fpagNFCe,
                                           const std::string& descricao) {
    if (forma == FormaPontos) return TFormaNFCe{CodigoFidelidade, ""};
    if (tipo == TipoDesconto) return std::nullopt;
    const std::string codigo = RemoveEspacos(fpagNFCe);
    if (!codigo.empty() && codigo != "90") return TFormaNFCe{codigo, ""};
    // The schema wants 2 to 60 characters.
    std::string texto = utf8::Left(RemoveEspacos(descricao), 60);
    if (utf8::Length(texto) < 2) texto = "OUTROS";
    return TFormaNFCe{CodigoOutros, texto};
}

std::vector<TPagamentoCartao> PagamentosCartao(TDbTransaction& transacao, int pedido) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlCartoes);
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    std::vector<TPagamentoCartao> cartoes;
    for (q.First(); !q.Eof(); q.Next())
        cartoes.push_back({q.FieldByName("DESCRICAO").AsString(), q.FieldByName("VALOR").AsCurrency()});
    return cartoes;
}

int FormaPagtoNFCe(TDbTransaction& transacao, int pedido) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlFormaPagto);
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    if (q.IsEmpty()) return -1;
    for (q.First(); !q.Eof(); q.Next())
        if (FormaCartao(q.FieldByName("FORMA").AsInteger())) return q.FieldByName("FORMA").AsInteger();
    q.First();
    return q.FieldByName("FORMA").AsInteger();
}
