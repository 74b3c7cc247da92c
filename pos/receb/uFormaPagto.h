#pragma once
// A payment form (a row of formapagto) as the payment dialogs use it.
#include <string>

// The cash form: the one that takes more than is due (the change), and the
// one the closing counts in the drawer.
constexpr int FormaDinheiro = 1;

struct TFormaPagto {
    int codigo = 0;
    std::string descricao;
    int tipo = 0;          // 1 = discount form
    double desconto = 0;   // percentage (discount forms: the limit)
    std::string senha;     // "S": ask the supervisor password
    std::string nfce;      // "S": ask for the NFC-e
};
