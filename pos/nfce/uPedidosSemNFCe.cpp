/*
 * Finds a register's paid orders that have no NFC-e row, words the cashier's warning about them,
 * and issues their NFC-e one by one. The list is read in the caller's transaction, while the check
 * for an unanswered issue uses the shared DM->transacao. Each order goes through
 * EmitirNFCeDoPedido in list order, and the run stops early once an order is left waiting for the
 * authority.
 */
#include "pos/nfce/uPedidosSemNFCe.h"

#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"

namespace {

// An order qualifies when at least one of its payments uses a form marked nfce = 'S' and no NFCE
// row of any status points at it; rows are ordered by order code, so the warning and the issue
// follow the same order.
constexpr const char* SqlPedidosSemNFCe =
    "select p.codigo, p.cliente, p.apagar, p.desconto, p.hora from pedido p where p.caixa = :caixa "
    "and exists (select 1 from pagcaixa pc join formapagto fp on fp.codigo = pc.forma "
    "where pc.pedido = p.codigo and fp.nfce = 'S') "
    "and not exists (select 1 from nfce n where n.pedido = p.codigo) order by p.codigo";

// More than these are counted, not listed: the dialog stays on screen.
constexpr size_t Listados = 10;

// "pedido 100, comanda 5, R$ 12,50".
std::string DescrevePedido(const TPedidoSemNFCe& p) {
    return "pedido " + std::to_string(p.Pedido) + ", comanda " + std::to_string(p.Comanda) + ", " +
           FormatBR::Moeda(p.Valor);
}

// The order's NFC-e was sent and is waiting for the authority's answer.
bool SemRespostaDaSefaz(int pedido) {
    // True when the order's NFCE row is still 'R' after its issue, that is, sent but with no
    // answer stored.
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select 1 from nfce where pedido = :pedido and status = 'R'");
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

std::vector<TPedidoSemNFCe> PedidosSemNFCe(TDbTransaction& transacao, int caixa) {
    TDbQuery q(transacao.Connection(), &transacao);
    q.SetSQL(SqlPedidosSemNFCe);
    q.ParamByName("caixa").SetInteger(caixa);
    q.Open();
    std::vector<TPedidoSemNFCe> pedidos;
    // HORA is formatted and cut to its first five characters, hours and minutes, as in "14:02".
    for (; !q.Eof(); q.Next())
        pedidos.push_back({q.FieldByName("CODIGO").AsInteger(), q.FieldByName("CLIENTE").AsInteger(),
                           q.FieldByName("APAGAR").AsCurrency(), q.FieldByName("DESCONTO").AsCurrency(),
                           FormatBR::Hora(q.FieldByName("HORA").AsDateTime()).substr(0, 5)});
    return pedidos;
}

std::string AvisoPedidosSemNFCe(const std::vector<TPedidoSemNFCe>& pedidos) {
    if (pedidos.empty()) return {};
    std::string texto = pedidos.size() == 1 ? "Um pedido pago deste caixa está sem NFC-e:"
                                            : std::to_string(pedidos.size()) + " pedidos pagos deste caixa estão sem NFC-e:";
    // Lists at most Listados orders, one per '\r' line; with 13 orders the text lists ten and ends
    // with "e mais 3".
    for (size_t i = 0; i < pedidos.size() && i < Listados; ++i) {
        const TPedidoSemNFCe& p = pedidos[i];
        texto += "\r  " + DescrevePedido(p) + ", pago às " + p.Hora;
    }
    if (pedidos.size() > Listados) texto += "\r  e mais " + std::to_string(pedidos.size() - Listados);
    return texto + "\rA emissão foi cancelada na tela de dados da NFC-e, ou o terminal que recebeu o pagamento foi "
                   "desligado antes de emiti-la.\rEmitir agora a NFC-e de cada um? (Ou depois, em Gerencial › Caixas: "
                   "selecione o pedido e clique em \"Gerar NFCe\".)";
}

void EmiteNFCeDosPedidos(const std::vector<TPedidoSemNFCe>& pedidos, const std::function<void(QDialog&)>& exibeModal) {
    for (size_t i = 0; i < pedidos.size(); ++i) {
        const TPedidoSemNFCe& p = pedidos[i];
        std::string qual = DescrevePedido(p);
        // Capitalised to name the order on the dialog: "pedido 100, ..." becomes "Pedido 100,
        // ...".
        qual[0] = 'P';
        EmitirNFCeDoPedido(p.Pedido, p.Desconto, exibeModal, {}, qual);
        // The last order needs no check. An order with no 'R' row afterwards (authorised, deleted
        // or never written) lets the loop go on; one left 'R' stops it and names every later
        // order.
        if (i + 1 == pedidos.size() || !SemRespostaDaSefaz(p.Pedido)) continue;
        // The authority answers none now: the others are not asked one by one.
        std::string restantes;
        for (size_t k = i + 1; k < pedidos.size(); ++k)
            restantes += (k > i + 1 ? ", " : "") + std::to_string(pedidos[k].Pedido);
        Mensagem(2, "Como a SEFAZ não respondeu, as NFC-e dos pedidos seguintes não foram emitidas agora: " +
                        restantes + ". Elas continuam pendentes: emita-as depois em Gerencial › Caixas (selecione o "
                        "pedido e clique em \"Gerar NFCe\").");
        return;
    }
}
