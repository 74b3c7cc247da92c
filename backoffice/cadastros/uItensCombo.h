#pragma once
// The items of a combo or kit (table it_combo): adding and removing them for
// the products form. Each write is committed on the shared transaction
// (commit-retaining) and the combo list TDM.qIt_Combo is read again. A write
// whose commit's answer was lost is stored once: left in doubt, the next
// write asks the server for it first (TGravacaoUnica); a removal repeated
// removes nothing more.
#include <functional>
#include <string>

#include "pos/core/uGravacaoUnica.h"

class TDM;
class TDbQuery;

class TItensCombo {
public:
    explicit TItensCombo(TDM& dm) : dm_(dm) {}

    // Whether the write before, in doubt, was found stored (the user told,
    // the list read again): the click that asked does nothing more.
    bool AnteriorGravado();
    // Refuses (Exception) a combo as an item of itself.
    void Adiciona(int produto, int item, double quantidade);
    // Removes the item of that key; `nome`, the item's name, for the messages.
    void Exclui(const std::string& uuid, const std::string& nome);

private:
    void Grava(const TGravacaoDe& de, const std::string& sql, const std::function<void(TDbQuery&)>& valores);
    void Relista();

    TDM& dm_;
    TGravacaoUnica gravacao_;
};
