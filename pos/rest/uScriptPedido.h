#pragma once
// The order script of the waiters' app, checked before anything of it runs:
// statements separated by ";" (outside literals and comments), each exactly
//   INSERT INTO pedidotemp (column, ...) VALUES (literal, ...)
// where a column is one of those the app supplies (cliente, garcon, produto,
// quantidade, mesa, pessoas, obs, acrescimo; the database fills the others)
// and a literal is a quoted text, a number (with an optional sign) or NULL;
// a quantity is a number above zero and an addition a number not below zero.
// Anything else refuses the whole script. The text of obs loses its control
// characters (a NUL, an escape or a printer command has no place in an
// order). A field the database would not keep as written refuses the script
// naming the field and line: a code or count that is not a whole number
// (never rounded to another record, nor read past a control character), a
// quantity or addition with more decimals than its column keeps, a number
// beyond its column's range, an observation over 255 characters, a text
// with a character Windows-1252 lacks (such as an emoji). The inserts are
// then run with their values bound, never as the text that arrived.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/db/DbValue.h"
#include "pos/core/uComandaAberta.h"

// A field of the script the waiter must change, named in the message
// ("o campo obs da linha 2 ...").
class ECampoPedido : public Exception {
public:
    using Exception::Exception;
};

// One insert of the script: the table's own column names, upper case, and
// one value for each.
using TInsercaoPedido = TLinhaComanda;

class TScriptPedido {
public:
    // Raises Exception when a statement is not such an insert (at the first
    // token out of the form: the script is read as it is judged) or the
    // order has too many lines, ECampoPedido when a field cannot be kept as
    // written.
    explicit TScriptPedido(std::string_view script);

    const std::vector<TInsercaoPedido>& Insercoes() const { return insercoes_; }

private:
    std::vector<TInsercaoPedido> insercoes_;
};
