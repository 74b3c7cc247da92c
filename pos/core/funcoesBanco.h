#pragma once
// Single-value lookups and next codes, read on the connection given (in its
// default transaction). Table, column and generator names must be plain
// identifiers; values are bound.
#include <optional>
#include <string>
#include <utility>

#include "platform/DateTime.h"

#include "platform/Exception.h"
#include "platform/db/DbLockHolder.h"

class TDbConnection;
class TDbQuery;
class TDbValue;
class TDbTransaction;

// The highest code plus one, read outside the writer's transaction: two
// terminals may read the same. New writers use CodigoGerado.
int ProximoCodigo(TDbConnection& banco, const std::string& tabela, const std::string& coluna);
// A new code of the table from its generator (GEN_<TABLE> when none is
// named), raised first past the highest code stored: no two calls, on any
// terminal, get the same code.
int CodigoGerado(TDbConnection& banco, const std::string& tabela, const std::string& generator = {});
long long ValorGenerator(TDbConnection& banco, const std::string& generator);
std::string BuscaCampo(TDbConnection& banco, const std::string& tabela, const std::string& campoChave,
                       const std::string& valorChave, const std::string& campoResultado, const std::string& tipo);
std::string ImpressoraCaixa(TDbConnection& banco);
// A name column compared as the towns' names are, without regard to case or
// accents ("AGUA" finds "Água"): the column in the Portuguese collation of
// the database's character set, for "like" and "=" (a search by part of a
// name uses no index either way).
std::string NomeSemAcentos(const std::string& coluna);

// A booking (an order, a payment, a supply or withdrawal, a loss) into a
// register that is not open.
class ECaixaFechado : public Exception {
public:
    ECaixaFechado() : Exception("Não existe caixa aberto! Abra o caixa!") {}
};

// Writes `hash` in place of the old password `antiga` kept in the clear (or
// scrambled) in column `coluna` of the rows of `tabela` whose `chave` is
// `valor` (every row when `chave` is empty), in a transaction of its own that
// waits on no row, and only where the row still holds `antiga`: of logins at
// the same moment, on several terminals or requests, one writes its hash and
// the others find it written, or the row held by the one writing it, and
// leave it (the password typed was right all the same). Whether this call
// wrote it; a failure other than such a collision is raised.
bool TrocaSenhaAntiga(TDbConnection& banco, const std::string& tabela, const std::string& coluna,
                      const std::string& chave, const TDbValue& valor, const std::string& antiga,
                      const std::string& hash);

// The open register as the transaction sees it now; nothing when none is open.
std::optional<int> CaixaAberto(TDbConnection& banco, TDbTransaction& transacao);
// The register a booking of this transaction goes into: the open one, read
// now (never a number kept from earlier). Raises ECaixaFechado when none is open.
int CaixaParaLancamento(TDbConnection& banco, TDbTransaction& transacao);
// True when the error is the database's refusal of a booking into a closed register.
bool RecusaCaixaFechado(const std::exception& e);

// Another terminal holds the order's row (an NFC-e being issued, a sale being
// deleted or paid): the lock wait ran out, or the row changed again. Carries
// whose save holds it, asked of the server while the refusal was fresh.
class EPedidoEmUso : public Exception {
public:
    explicit EPedidoEmUso(dblock::THolder dono)
        : Exception("pedido em uso em outro terminal"), Dono(std::move(dono)) {}
    // "O registro <deQue> está preso por <the holder's save>: <nadaFeito>
    // <what to do>" (RegistroPreso).
    std::string Mensagem(const std::string& deQue, const std::string& nadaFeito) const;

    dblock::THolder Dono;
};
// Locks the order's row (pedido) in `transacao` until its unit ends: the one
// lock that the issue of its NFC-e and the deletion of the sale both take
// before reading anything of the order. A holder that changed the row and
// committed while this waited is waited past once: the lock is asked again
// on the row as it left it. False when the order no longer exists; raises
// EPedidoEmUso when another terminal still holds it once the transaction's
// lock wait ran out (one wait, not two).
bool TravaPedido(TDbConnection& banco, TDbTransaction& transacao, int pedido);
// Opens `trava`, a "select ... with lock" of one row, as TravaPedido locks
// the order's: a holder that changed the row and committed while this
// waited is waited past once. False when the row is not there (any more);
// raises EPedidoEmUso when another terminal still holds it.
bool TravaRegistro(TDbQuery& trava);

// A sale that an action picked from a list, or that the terminal
// remembered, no longer exists: the text says why and what was not done.
class EVendaAusente : public Exception {
public:
    using Exception::Exception;
};
// Who undid a record, where and when, as the messages tell it: " no
// terminal 3 por ana em 14/12/2026 às 19:05:00"; a part not recorded
// (terminal 0, no name, no date or time) is left out.
std::string NoTerminalPorQuando(int terminal, const std::string& responsavel, const std::optional<TDateTime>& data,
                                const std::optional<TDateTime>& hora);
// Why the order's sale is no longer there, one sentence from the record
// its deletion left: "A venda nº 601 foi excluída no terminal 3 por ana em
// 14/12/2026 às 19:05:00."; "A venda nº 601 não existe mais." when there is
// no record.
std::string MotivoVendaAusente(TDbConnection& banco, TDbTransaction& transacao, int pedido);
// The reason (MotivoVendaAusente) when the order is no longer there, read
// without locking anything, for a check before a dialog; nothing while it is.
std::optional<std::string> VendaAusente(TDbConnection& banco, TDbTransaction& transacao, int pedido);
// Takes the sale of an order for an action of `transacao`: its row locked
// (TravaPedido) until the unit ends, so a deletion on another terminal
// waits for the action or the action sees the deletion. Raises
// EVendaAusente with the reason followed by `nadaFeito` (what the action
// did not do) when the order is gone; EPedidoEmUso when another terminal
// still holds it.
void TomaVenda(TDbConnection& banco, TDbTransaction& transacao, int pedido, const std::string& nadaFeito);
