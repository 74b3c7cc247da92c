// Shared pieces of the code-table converters.
#include "fiscal/codes/FiscCodigosNFe.h"

#include "fiscal/base/FiscExceptions.h"

namespace TabelasCodigos {

namespace {
// Folds only A–Z, so any other byte, including those of accented UTF-8 text, must match exactly.
char MinusculaAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool IgualSemCaixa(std::string_view a, std::string_view b) {
    // Sizes are equal past this check, so indexing b by a's positions stays in range.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (MinusculaAscii(a[i]) != MinusculaAscii(b[i]))
            return false;
    }
    return true;
}

void ErroValorInvalido(std::string_view nomeTipo, std::string_view s) {
    throw EFiscException("Valor string inválido para " + std::string(nomeTipo) + ": " + std::string(s));
}

} // namespace TabelasCodigos
