#pragma once
// Stock adjustment of a product from the products form: the quantity asked
// ("Quantidade" / "Informe a Qtde: ") is written as a stock entry of that
// date at the product's cost, supplier 0 and invoice "AJUSTE" (a negative
// quantity takes stock out), committed on the shared transaction; the
// database's trigger moves the product's stock.
#include "platform/Currency.h"
#include "platform/DateTime.h"

class TDM;

// Writes the entry and commits (commit-retaining); on failure rolls back
// (rollback-retaining) and raises.
void GravaAjusteEstoque(TDM& dm, int produto, double quantidade, Currency custo, TDateTime data);

// The whole adjustment of the current product of dm.qProdutos: asks the
// quantity, writes it, reads the products again so the stock shown follows
// the database, and tells the outcome ("Ajuste processado com sucesso!",
// "Erro ao gravar entradas!", or "Informe uma quantidade válida!" for a text
// that is not a number). Cancel writes nothing.
void AjustaEstoque(TDM& dm, TDateTime hoje);
