#include "pos/nfce/uRotinasNFCe.h"

#include <ibase.h>

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/funcoes.h"

namespace {

// One statement: the row stays locked by this transaction until the commit.
constexpr const char* SqlProximaNFCe =
    "update configuracao set geral_nfce = coalesce(geral_nfce, 0) + 1, geral_lote = coalesce(geral_lote, 0) + 1 "
    "returning geral_nfce, geral_lote, geral_serie, ws_ambiente";

// A terminal that meets another's draw waits for its commit (at most the
// lock time-out) and gets an update conflict: the failed statement undid
// itself, so it is run again.
constexpr int TentativasNumero = 5;

constexpr const char* SqlProduto =
    "select barras, ncm, cfop, nome, und, cest, csosn from produtos where codigo = :codigo";
constexpr const char* SqlDescontoItem =
    "select p.desconto, p.total, p.apagar, ip.ptotal from pedido p left join itenspedido ip on "
    "(p.codigo = ip.pedido) where p.codigo = :pedido and ip.codigo = :item";
constexpr const char* SqlImposto = "select ipfederal from produtos where codigo = :codigo";
constexpr const char* SqlFormaPagto =
    "select cast(coalesce(nullif(trim(fp.fpag_nfce), ''), '0') as integer) as forma from pagcaixa pc "
    "inner join formapagto fp on (pc.forma = fp.codigo) where pc.pedido = :pedido";

bool ConflitoDeAtualizacao(const EDatabaseError& e) {
    return e.GdsCode == isc_deadlock || e.GdsCode == isc_update_conflict;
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

TNumeroNFCe ProximaNFCe(TDbTransaction& transacao) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlProximaNFCe);
    for (int tentativa = 1;; ++tentativa) {
        try {
            q.Open();
            break;
        } catch (const EDatabaseError& e) {
            if (!ConflitoDeAtualizacao(e) || tentativa == TentativasNumero) throw;
        }
    }
    const TNumeroNFCe n = LeNumero(q);
    q.Close();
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

double ParteDoDesconto(int pedido, double valor, double desconto, double apagar) {
    if (apagar == 0)
        throw Exception("Pedido " + std::to_string(pedido) + " sem valor a pagar: não há como ratear o desconto");
    return valor * (desconto / apagar);
}

double DescontoItem(TDbTransaction& transacao, int pedido, int item) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlDescontoItem);
    q.ParamByName("pedido").SetInteger(pedido);
    q.ParamByName("item").SetInteger(item);
    q.Open();
    if (q.IsEmpty()) return 0;
    return ParteDoDesconto(pedido, q.FieldByName("PTOTAL").AsDouble(), q.FieldByName("DESCONTO").AsDouble(),
                           q.FieldByName("APAGAR").AsDouble());
}

Currency ImpostoAproximado(TDbTransaction& transacao, int produto, Currency valor) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlImposto);
    q.ParamByName("codigo").SetInteger(produto);
    q.Open();
    if (q.IsEmpty()) return Currency();
    return Currency::FromDouble(Arredonda(2, q.FieldByName("IPFEDERAL").AsDouble() * valor.ToDouble() / 100));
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
