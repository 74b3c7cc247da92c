#pragma once
// Numbers typed in the small fields of the sales screens (quantity, table,
// people, item number, grid sizes) and the − and + buttons beside them.
#include <string>

// pt-BR decimal comma, at most `casasMaximas` decimals, trailing zeros
// dropped: 1234.5 -> "1234,5", 2 -> "2". No thousands separator: the
// fields are narrow (TextoParaValor reads the text back either way).
std::string FormataNumero(double valor, int casasMaximas);

// The text of the field after a − (passo -1) or + (passo 1) touch: an
// unreadable value becomes 1; − acts only while the value is above 1.
std::string PassoNumero(const std::string& texto, int passo, int casasMaximas);

// A whole number typed in a field; raises EConvertError otherwise.
int LeInteiro(const std::string& texto);
