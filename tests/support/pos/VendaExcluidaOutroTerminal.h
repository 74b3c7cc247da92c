#pragma once
// Another terminal deletes a closed sale as "Excluir Venda" does, on its own
// connection, and the reason a terminal then reads for the sale being gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pos/caixa/ExclusaoVenda.h"
#include "tests/support/pos/OutroTerminal.h"

// The sale deleted and committed by user `usuario` on terminal `terminal`;
// `antesDoCommit`, when given, runs with the deletion still open (its lock on
// the order held).
inline void ExcluiNoOutroTerminal(const TempDatabase& banco, int pedido, int usuario, int terminal,
                                  const std::function<void()>& antesDoCommit = {}) {
    NoOutroTerminal(
        banco, terminal,
        [&](TDbConnection& outro, TDbTransaction& unidade) {
            TExclusaoVenda(outro, unidade, TDbValue(usuario), terminal).Exclui(pedido);
        },
        antesDoCommit);
}

// The same deletion, committed once a statement of this terminal waits for
// the order's lock (or `acao` ended first): true when it was seen waiting.
inline bool ExclusaoDurante(const TempDatabase& banco, int pedido, int usuario, int terminal,
                            const std::function<void()>& acao) {
    return NoOutroTerminalDurante(
        banco, terminal,
        [&](TDbConnection& outro, TDbTransaction& unidade) {
            TExclusaoVenda(outro, unidade, TDbValue(usuario), terminal).Exclui(pedido);
        },
        "select codigo from pedido where codigo", acao);
}

// "A venda nº N foi excluída no terminal T por X em dd/mm/aaaa às hh:mm:ss.",
// the when read back from the record the deletion left.
inline std::string ExcluidaNoOutroTerminal(const TempDatabase& banco, int pedido, int terminal,
                                           const std::string& usuario) {
    const std::string quando = banco.Value(
        "select lpad(extract(day from dataexc), 2, '0') || '/' || lpad(extract(month from dataexc), 2, '0') || '/' "
        "|| extract(year from dataexc) || ' às ' || substring(cast(horaexc as varchar(13)) from 1 for 8) "
        "from vendaexcluida where pedido = " + std::to_string(pedido));
    return "A venda nº " + std::to_string(pedido) + " foi excluída no terminal " + std::to_string(terminal) +
           " por " + usuario + " em " + quando + ".";
}
