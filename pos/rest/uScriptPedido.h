#pragma once
// The order script of the waiters' app, checked before anything of it runs:
// statements separated by ";" (outside literals and comments), each exactly
//   INSERT INTO pedidotemp (column, ...) VALUES (literal, ...)
// where a column is one of those the app supplies (cliente, garcon, produto,
// quantidade, mesa, pessoas, obs, acrescimo; the database fills the others)
// and a literal is a quoted text, a number (with an optional sign) or NULL;
// a quantity is a number above zero and an addition a number not below zero.
// Anything else refuses the whole script. Texts lose their control
// characters (a NUL, an escape or a printer command has no place in an
// order); a text the database cannot keep (a character Windows-1252 lacks,
// such as an emoji) refuses the script naming its field and line. The
// inserts are then run with their values bound, never as the text that
// arrived.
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
    // Raises Exception when a statement is not such an insert, ECampoPedido
    // when a text cannot be kept.
    explicit TScriptPedido(std::string_view script);

    const std::vector<TInsercaoPedido>& Insercoes() const { return insercoes_; }

private:
    static TInsercaoPedido Analisa(std::string_view comando);
    // Raises ECampoPedido for a text the database cannot keep.
    static void ConfereTextos(const TInsercaoPedido& insercao, size_t linha);

    std::vector<TInsercaoPedido> insercoes_;
};
