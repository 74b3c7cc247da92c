#pragma once
// The booking of a quick sale's lines on a tab, each line at most once. A
// line carries a booking identity from its first send; when a send's commit
// got no answer (TGravacaoUnica), the next booking asks the server where
// the lines of that send are before it stores anything: a line found open
// on the tab is left there, one found open on another tab the line's own
// sends used moves to this one, one someone moved elsewhere since stays
// there, and a line closed into an order, cancelled since or gone with its
// sale deleted since is not booked again. What was found is told in one
// message. The statements run in the open tabs' transaction; committing is
// the caller's.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "pos/core/uComandaAberta.h"

class TGravacaoUnica;

// A line of the sale as the booking needs it.
struct TLinhaVenda {
    int Item = 0;             // its number on screen, for the messages
    std::string Cupom;        // the product's short name, for the messages
    int Produto = 0;
    Currency Quantidade;      // rounded to 3 places
    std::string Obs;
    Currency Acrescimo;
    std::string Lancamento;   // its booking identity
    std::string Comandas;     // the tabs its sends went to, this one's included: ",0,5,"
    bool Enviada = false;     // sent by an earlier attempt, whose answer may have been lost
};

// What a booking did.
struct TVendaLancada {
    // The lines an earlier send left stored, with where they were found.
    std::map<std::string, TLancamentoGravado> JaGravadas;
    // The lines this booking stored, with the unit price they were stored at.
    std::map<std::string, TLancamentoGravado> Novas;
    // What the cashier is told of the lines found stored; empty when none was.
    std::string Aviso;
};

// The lines of a send whose answer was lost that are stored now (open on a
// tab or closed into an order), as asked before they leave the screen.
struct TGravadosDaVenda {
    std::map<std::string, TLancamentoGravado> Gravadas;
    // Where they are, for the cashier; empty when none is stored.
    std::string Aviso;
    // Whether any is open on a tab (and may be cancelled there).
    bool Abertos = false;
};

// "0,5" as ",0," + ",5,": the mark of a tab among a line's sends.
std::string ComandaMarcada(int cliente);

// Books `linhas` on the tab, waiter, table and people count of `destino`;
// the lines of a send in doubt (`envio`) are looked for first. Raises when a
// line found on another tab changed meanwhile.
TVendaLancada LancaVenda(TComandaAberta& comanda, const std::vector<TLinhaVenda>& linhas, const TDestinoLinha& destino,
                         const TGravacaoUnica& envio);

// The lines among `linhas` sent in doubt that the server holds now.
TGravadosDaVenda GravadosDaVenda(TComandaAberta& comanda, const std::vector<TLinhaVenda>& linhas,
                                 const TGravacaoUnica& envio);

// Cancels on their tabs the open lines among `gravadas`, as any
// cancellation of a tab's line; raises when one is no longer where it was.
void CancelaGravados(TComandaAberta& comanda, const std::map<std::string, TLancamentoGravado>& gravadas);
