#pragma once
// The items of a combo or kit (table it_combo): adding and removing them for
// the products form. Each write is committed on the shared transaction
// (commit-retaining) and the combo list TDM.qIt_Combo is read again.
#include <string>

class TDM;

class TItensCombo {
public:
    explicit TItensCombo(TDM& dm) : dm_(dm) {}

    // Refuses (Exception) a combo as an item of itself.
    void Adiciona(int produto, int item, double quantidade);
    // Removes the item of that key.
    void Exclui(const std::string& uuid);

private:
    void Grava();

    TDM& dm_;
};
