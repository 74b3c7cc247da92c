#pragma once
// A save refused because another terminal's save, still in progress, holds
// what it meets: the rows that save changed stay locked until it commits or
// is undone. A terminal that went away in the middle of a save (switched
// off, its cable cut) holds them until the server drops its connection.
#include <optional>
#include <string>

#include "platform/db/DbLockHolder.h"

class TDbConnection;
class EDatabaseError;

// The save of `dono` as the cashier reads it: "uma gravação em andamento no
// terminal 10.0.0.5", "... em outro terminal" when the server does not say.
std::string GravacaoDe(const dblock::THolder& dono);

// Who holds what `e` (a lock conflict) met (GravacaoDe), asked on `banco`.
std::string GravacaoQueSegura(TDbConnection& banco, const EDatabaseError& e);

// Who holds the value a save repeated in a key (`e`, a duplicate refusal)
// when no stored record has it, only another terminal's save still in
// progress (GravacaoDe), asked on `banco`; nullopt for a real repetition.
std::optional<std::string> GravacaoQueSeguraAChave(TDbConnection& banco, const EDatabaseError& e);

// Who holds the open register that a closing (or a deletion of it) waited
// for in vain: a booking in progress on it (the mark each booking leaves
// while its transaction lives), asked on `banco`.
std::string GravacaoQueSeguraOCaixa(TDbConnection& banco);

// Whether `e` is such a refusal: the register's row could not be let go.
bool CaixaPresoPorLancamento(const EDatabaseError& e);

// What the cashier can do while a save of another terminal holds a record.
std::string EsperaPelaGravacao();

// "<oQue> está preso por <dono's save>" (GravacaoDe): "o registro está preso
// por uma gravação em andamento no terminal 10.0.0.5".
std::string PresoPor(const std::string& oQue, const std::string& dono);

// An action refused because `dono` holds its record, as the cashier is told:
// whose save holds it, what was not done and what to do. "O registro da
// venda nº 100 está preso por uma gravação em andamento no terminal
// 10.0.0.5: nenhuma NFC-e foi emitida. Espere essa gravação terminar ..."
// for `deQue` "da venda nº 100" and `nadaFeito` "nenhuma NFC-e foi emitida.".
std::string RegistroPreso(const std::string& deQue, const dblock::THolder& dono, const std::string& nadaFeito);
