#pragma once
// Pieces the record rules of TDM's datasets share (udmRegras*.cpp): default
// values of a new record, the next code of a new record, required fields,
// chaining a rule after another, and committing a dataset's own writes.
#include <functional>
#include <utility>
#include <vector>

#include "platform/db/DbRecordSet.h"
#include "platform/db/DbValue.h"
#include "pos/core/uGravacaoUnica.h"

class TDbTransaction;

namespace udm {

// Field names and values, in the order they are assigned.
using TPadroes = std::vector<std::pair<const char*, TDbValue>>;

// Assigns each value to its field.
void Atribui(TDbRecordSet& q, const TPadroes& valores);

bool Inserindo(const TDbRecordSet& q);

// A new record takes the table's next code; with `soVazio`, only when the
// record brings none. An edited record keeps its code.
void NovoCodigo(TDbRecordSet& q, const char* tabela, bool soVazio);

// Runs `regra` after the rule the event already has.
void DepoisDe(TDbEvent& evento, TDbEvent regra);

// Fields a record cannot be posted without, each with the label the user
// knows it by.
using TObrigatorios = std::vector<std::pair<const char*, const char*>>;

// Raises EDatabaseError "O campo "Nome" deve ser preenchido." naming the
// first of the fields that is null or blank in the current record.
void ConfereObrigatorios(TDbRecordSet& r, const TObrigatorios& campos);

// Refuses the post, before the rules the event already has run, while one of
// the fields is null or blank (ConfereObrigatorios).
void ExigePreenchidos(TDbEvent& antesDeGravar, TObrigatorios campos);

// The range a number field's value must lie in, with the label the user
// knows the field by; `acimaDoMinimo` refuses the minimum itself (an amount
// "above zero"). A null value passes (required fields are checked apart).
struct TFaixa {
    const char* campo;
    const char* rotulo;
    double minimo;
    double maximo;
    bool acimaDoMinimo = false;
};
// The largest amount a price, a cost or a bill may have, well inside a money column.
inline constexpr double ValorMaximo = 999999999.99;

// Refuses the post, before the rules the event already has run, while one of
// the fields is out of its range: EDatabaseError naming the field and the range.
void ExigeFaixas(TDbEvent& antesDeGravar, std::vector<TFaixa> faixas);

// How a commit whose answer was lost names the record: its save and its
// delete, from the record (an empty one: the caller describes it itself).
struct TDescricaoDoRegistro {
    std::function<TGravacaoDe(TDbRecordSet&)> gravacao;
    std::function<TGravacaoDe(TDbRecordSet&)> exclusao;
};

// Commits (commit-retaining) the shared transaction after every post and
// every delete of the dataset, so its rows do not wait for other work; each
// commit described as `descricao` names its record.
void ConfirmaAoGravar(TDbRecordSet& q, TDbTransaction& transacao, TDescricaoDoRegistro descricao);

} // namespace udm
