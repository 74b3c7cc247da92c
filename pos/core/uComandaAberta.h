#pragma once
// The open tabs (pedidotemp): every read and write of their lines goes
// through here, whoever asks (quick sale, orders map, payment, register
// closing, the waiters' app). The statements run on the connection and
// transaction given; committing is the caller's, so a caller's steps stay
// one unit of work.
//
// A deleted line counts as cancelled (the table's delete trigger records it)
// unless it was marked first: a line that leaves the tab for a closed order
// or a loss is marked, then deleted.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbValue.h"
#include "platform/Decimal.h"
#include "platform/Exception.h"

class TDbConnection;
class TDbTransaction;

// A line for a tab: pedidotemp's own column names (the caller vouches for
// them) and one value for each.
struct TLinhaComanda {
    std::vector<std::string> Colunas;
    std::vector<TDbValue> Valores;
};

// Who cancelled a booked line, where and when: the terminal (0 when not
// recorded), the operator, and the date and time of the cancellation.
struct TCancelamentoLinha {
    int Terminal = 0;
    std::string Responsavel;
    TDateTime Data;
    TDateTime Hora;
};

// The deleted sale that held a booked line: its order, and the terminal
// (0 when not recorded), the user and the date and time of the deletion.
struct TExclusaoDaLinha {
    int Pedido = 0;
    int Terminal = 0;
    std::string Responsavel;
    TDateTime Data;
    TDateTime Hora;
};

// Where a booked line is stored: its tab, and the closed order it went
// into (0 while it is open on the tab); and the unit price it was stored
// at. A line cancelled since keeps the tab it was cancelled on, and says
// who cancelled it; a line whose sale was deleted since keeps the sale's
// tab, and says which sale and who deleted it.
struct TLancamentoGravado {
    int Cliente = 0;
    int Pedido = 0;
    Currency Unitario;
    std::optional<TCancelamentoLinha> Cancelamento;
    std::optional<TExclusaoDaLinha> Exclusao;
    // Cancelled or deleted with its sale: stored nowhere any more.
    bool Desfeito() const { return Cancelamento.has_value() || Exclusao.has_value(); }
};

// The waiter, table and people count a line of a tab is booked with.
struct TDestinoLinha {
    int Cliente = 0;
    int Garcon = 0;
    int Mesa = 0;
    int Pessoas = 1;
};

// A closed order that took lines of a tab: its number, the terminal that
// closed it (0 when not recorded), the amount paid for it, and whether the
// sale was deleted since (only its deleted-sale record is left).
struct TPedidoFechado {
    int Pedido = 0;
    int Terminal = 0;
    Currency Apagar;
    bool Excluida = false;
};

// A line of a tab as a screen read it: its code and tab, the product's name
// (as messages name the line), and what finds the line again once it left
// the tab: its product, date, time, quantity and booking identity.
struct TLinhaLida {
    TDbValue Codigo;
    int Cliente = 0;
    std::string Nome;
    TDbValue Produto, Data, Hora, Quantidade, Lancamento;
};

// A line a screen read is no longer on its tab: the text says where it
// went and what the action did not do.
class ELinhaAusente : public Exception {
public:
    using Exception::Exception;
};

// "A comanda 10 não tem mais itens abertos: foi fechada, unida a outra ou
// cancelada em outro terminal.", a tab a screen showed that has no open line now.
std::string MotivoComandaAusente(int cliente);

class TComandaAberta {
public:
    TComandaAberta(TDbConnection& banco, TDbTransaction& transacao);

    // The people count of the client's open tab; nothing when it has no open line.
    std::optional<int> Pessoas(int cliente);
    // The lines of the client's tab in code order, opened: codigo, data,
    // hora, produto, punitario, quantidade, acrescimo, ptotal, garcon, obs,
    // desconto, lancamento, and the product's short name (cupom).
    TDbQuery& Linhas(int cliente);
    // The lines as last read.
    TDbQuery& Linhas() { return linhas_; }

    // A new line: pedidotemp's own column names (the caller vouches for
    // them) and one value for each; the table's trigger fills the rest.
    void Inclui(const std::vector<std::string>& colunas, const std::vector<TDbValue>& valores);
    // New lines as Inclui, each stored only when its product, its waiter
    // (none given: the counter's, 0) and its tab exist and its table is not
    // negative, which the inserts themselves check in the caller's
    // transaction: the count of lines stored. The lines go to the server a
    // batch at a time in one statement (an order's lines in one trip, not
    // several trips a line).
    size_t IncluiConferidas(const std::vector<TLinhaComanda>& linhas);
    // The booking identities (pedidotemp's LANCAMENTO) among these whose line
    // is stored, open, already moved into a closed order, cancelled since or
    // gone with its sale deleted since, with where it is: a booking retried
    // after its commit's answer was lost finds here what the first attempt
    // stored, wherever it went.
    std::map<std::string, TLancamentoGravado> Lancados(const std::vector<std::string>& lancamentos);
    // The open line of the booking, while on tab `de`, goes to the tab,
    // waiter, table and people count of `destino`; false when it is no longer
    // open on `de`.
    bool MudaLancamento(const std::string& lancamento, int de, const TDestinoLinha& destino);
    // Deletes the open line of the booking while on tab `cliente`, which
    // counts as cancelled; false when it is no longer open there.
    bool ApagaLancamento(const std::string& lancamento, int cliente);
    // Deletes the line; false when there was none. Unmarked, it counts as cancelled.
    bool Apaga(const TDbValue& codigo);
    // Marks the line so its deletion is not a cancellation; false when the
    // line no longer belongs to the client's tab.
    bool Marca(const TDbValue& codigo, int cliente);
    // Every line of the tab takes the people count; false when the tab has
    // no open line (any more).
    bool MudaPessoas(int cliente, int pessoas);
    // The lines of tab `de` move to tab `para` with the people count given;
    // false when `de` has no open line (any more).
    bool Une(int de, int para, int pessoas);
    // The closed order of the client, other than `exceto`, that took a line
    // as last read by Linhas (another terminal closed the tab meanwhile);
    // when no order stored now did, the client's deleted sale that held one
    // (found by the line's booking identity or, for a line without one, by
    // its product and quantity in a sale deleted after the line was
    // launched); nothing when none did.
    std::optional<TPedidoFechado> FechadaEm(int cliente, int exceto);
    // Why the line is no longer on its tab, one sentence: moved to another
    // tab, closed in an order (with the terminal, and who deleted that sale
    // since), or cancelled (who, where and when); "O item X não está mais na
    // comanda 10." when nothing tells.
    std::string MotivoLinhaAusente(const TLinhaLida& linha);
    // The reason (MotivoLinhaAusente) when the line is no longer on its tab,
    // read without locking anything, for a check before a dialog; nothing
    // while it is.
    std::optional<std::string> LinhaAusente(const TLinhaLida& linha);
    // Locks the line's row while it is on its tab until the unit ends
    // (TravaRegistro), so a payment, a cancellation or a merge on another
    // terminal waits for the unit or the unit sees it: false when the line
    // left its tab; raises EPedidoEmUso while another terminal holds it.
    bool TravaLinha(const TLinhaLida& linha);
    // Takes the line for an action of the transaction: its row locked while
    // on its tab (TravaLinha). Raises ELinhaAusente with the reason followed by
    // `nadaFeito` when the line left its tab; EPedidoEmUso when another
    // terminal still holds it.
    void TomaLinha(const TLinhaLida& linha, const std::string& nadaFeito);
    // Copies the client's lines (as read by Linhas) into the closed order
    // `pedido`, each with its booking identity.
    void CopiaParaPedido(TDbQuery& linhas, int pedido);

private:
    TDbQuery& Pronta(TDbQuery& q, const char* sql);
    // The line of the booking as stored now, open or closed; nothing when it is neither.
    std::optional<TLancamentoGravado> Gravado(const std::string& lancamento);
    // The line of the booking as cancelled; nothing when it never was.
    std::optional<TLancamentoGravado> Cancelado(const std::string& lancamento);
    // The line of the booking as its deleted sale kept it; nothing when no deleted sale held it.
    std::optional<TLancamentoGravado> Excluido(const std::string& lancamento);
    // The first row `sql` (one parameter :l, the booking) gives, as `le` reads it.
    std::optional<TLancamentoGravado> Procura(TDbQuery& q, const char* sql, const std::string& lancamento,
                                              const std::function<TLancamentoGravado(TDbQuery&)>& le);
    // Prepares the insert when its text changed, binds :p0... and runs it.
    void ExecutaInclusao(const std::string& sql, const std::vector<TDbValue>& valores);

    // Stores a batch of lines (at most LinhasPorLote) in one statement.
    size_t IncluiLote(const TLinhaComanda* linhas, size_t quantas);

    TDbConnection& banco_;
    TDbTransaction& transacao_;
    // The first order `sql` finds for a line as last read by Linhas (see FechadaEm).
    std::optional<TPedidoFechado> PedidoDasLinhas(TDbQuery& q, const char* sql, int cliente, int exceto,
                                                  bool excluida);
    // The order `sql` finds for one line of the client's tab.
    std::optional<TPedidoFechado> PedidoDaLinha(TDbQuery& q, const char* sql, const TLinhaLida& linha, int exceto,
                                                bool excluida);
    // The tab the line is on now, by its code; nothing when it left every tab.
    std::optional<int> ComandaDaLinha(const TLinhaLida& linha);
    // The cancellation of the line, found by what it kept of it.
    std::optional<TCancelamentoLinha> CancelamentoDaLinha(const TLinhaLida& linha);

    TDbQuery pessoas_, linhas_, inclui_, apaga_, marca_, muda_, une_, copia_, lancado_, cancelado_,
        excluido_, mudaLancamento_, apagaLancamento_, fechada_, ondeLinha_;
};
