/*
 * Turns numbers into the text of small numeric fields with a decimal comma and trimmed zeros,
 * steps that text for the − and + buttons, and reads whole numbers strictly.
 */
#include "pos/comum/uCampoNumerico.h"

#include <charconv>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "pos/core/funcoes.h"

std::string FormataNumero(double valor, int casasMaximas) {
    std::string texto = FormatBR::Numero(valor, casasMaximas, false);
    // Without a comma there are no decimals, and this return keeps "100" from losing its zeros.
    if (texto.find(',') == std::string::npos) return texto;
    while (texto.back() == '0') texto.pop_back();
    if (texto.back() == ',') texto.pop_back();
    return texto;
}

std::string PassoNumero(const std::string& texto, int passo, int casasMaximas) {
    double valor = 1;
    try {
        valor = TextoParaValor(texto);
    } catch (const EConvertError&) {
        return FormataNumero(1, casasMaximas);
    }
    // "3" with − gives 2, "1" with − stays 1, and "0,5" with + gives "1,5" while "0,5" with −
    // stays "0,5".
    if (passo > 0 || valor > 1) valor += passo;
    return FormataNumero(valor, casasMaximas);
}

int LeInteiro(const std::string& texto) {
    int valor = 0;
    const char* fim = texto.data() + texto.size();
    auto r = std::from_chars(texto.data(), fim, valor);
    // Rejects empty text, overflow and trailing characters: "12a" and " 12" both fail because
    // from_chars stops before the end.
    if (texto.empty() || r.ec != std::errc() || r.ptr != fim)
        throw EConvertError("'" + texto + "' não é um número inteiro válido");
    return valor;
}
