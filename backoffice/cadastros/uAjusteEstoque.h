#pragma once
// Stock adjustment of a product from the products form: the quantity asked
// ("Quantidade" / "Informe a Qtde: ") is written as a stock entry of that
// date at the product's cost, supplier 0 and invoice "AJUSTE" (a negative
// quantity takes stock out), committed on the shared transaction; the
// database's trigger moves the product's stock. An adjustment whose commit's
// answer was lost is stored once: left in doubt, the next adjustment asks
// the server for it before asking a quantity (TGravacaoUnica).
#include <string>

#include "pos/core/uGravacaoUnica.h"
#include "platform/DateTime.h"

class TDM;

class TAjusteEstoque {
public:
    explicit TAjusteEstoque(TDM& dm) : dm_(dm) {}

    // The whole adjustment of the current product of dm.qProdutos: asks the
    // quantity (the one typed before when it was not stored), writes it,
    // reads the products again so the stock shown follows the database, and
    // tells the outcome ("Ajuste processado com sucesso!", "Erro ao gravar
    // entradas!", or "Informe uma quantidade válida!" for a text that is not
    // a number). Cancel writes nothing.
    void Ajusta(TDateTime hoje);

private:
    void Grava(int produto, double quantidade, TDateTime data);

    TDM& dm_;
    TGravacaoUnica gravacao_;
    std::string digitado_;  // the quantity of an adjustment not stored
};
