/*
 * Lays the digits of a postcode, phone number or state registration into '*' patterns for printing
 * on the receipt.
 */
#include "printing/receipt/FiscDANFCeTextos.h"

#include <algorithm>
#include <map>

#include "fiscal/base/FiscStrUtil.h"

namespace DANFCeTextos {

namespace {

// Each "*" takes the next digit; the pattern stops where the digits end.
std::string Aplicar(const std::string& digitos, std::string_view padrao) {
    // Literal characters are copied only while digits remain, and the output stops at the first
    // '*' that has no digit. For example, "1234" with "(**)****-****" gives "(12)34".
    std::string r;
    size_t i = 0;
    for (char c : padrao) {
        if (c != '*') {
            if (i < digitos.size()) r += c;
            continue;
        }
        if (i >= digitos.size()) break;
        r += digitos[i++];
    }
    return r;
}

}  // namespace

std::string FormatarCEP(int cep) {
    // The number 1310 is padded to "01310", treated as the 5-digit first part, and becomes
    // "01310-000". The number 1310100 becomes "01310100" and then "01310-100".
    std::string d = fiscstr::PoeZeros(std::to_string(cep), 5);
    if (d.size() == 5) d += "000";
    d = fiscstr::PoeZeros(d, 8);
    return d.substr(0, 5) + "-" + d.substr(5, 3);
}

std::string FormatarFone(const std::string& fone) {
    std::string d = fiscstr::ApenasNumeros(fone);
    // Leading zeros are stripped. A number made only of zeros, or with no digits, gives an empty
    // string.
    const size_t zeros = d.find_first_not_of('0');
    if (zeros == std::string::npos) return {};
    const bool tinhaZero = zeros > 0;
    d.erase(0, zeros);
    switch (d.size()) {
    case 9: return Aplicar(d, "*****-****");
    case 10:
        // A toll-free number keeps its own shape.
        if (tinhaZero && d.starts_with("800")) return "0" + Aplicar(d, "***-***-****");
        return Aplicar(d, "(**)****-****");
    case 11: return Aplicar(d, "(**)*****-****");
    case 12: return Aplicar(d, "+**(**)****-****");
    default:
        // Short numbers are printed without an area code, for example "33334444" gives
        // "3333-4444".
        if (d.size() < 9) return Aplicar(d, "****-****");
        // Zeros after the country code are a carrier prefix.
        d = d.substr(0, 2) + d.substr(std::min(d.size(), d.find_first_not_of('0', 2)));
        return Aplicar(d, "+**(**)*****-****");
    }
}

std::string FormatarIE(const std::string& ie, const std::string& uf) {
    // The value is returned as given, untrimmed, when it reads "isento" in any case.
    if (fiscstr::Upper(fiscstr::Trim(ie)) == "ISENTO") return ie;
    static const std::map<std::string, std::string> mascaras = {
        {"AC", "**.***.***/***-**"}, {"AL", "*********"},       {"AP", "*********"},
        {"AM", "**.***.***-*"},      {"BA", "*******-**"},      {"CE", "********-*"},
        {"DF", "***********-**"},    {"ES", "********-*"},      {"GO", "**.***.***-*"},
        {"MA", "*********"},         {"MT", "**********-*"},    {"MS", "**.***.***-*"},
        {"MG", "***.***.***/****"},  {"PA", "**-******-*"},     {"PB", "********-*"},
        {"PR", "********-**"},       {"PE", "*******-**"},      {"PI", "*********"},
        {"RJ", "**.***.**-*"},       {"RN", "**.***.***-*"},    {"RS", "***/*******"},
        {"RO", "*************-*"},   {"RR", "********-*"},      {"SC", "***.***.***"},
        {"SP", "***.***.***.***"},   {"SE", "*********-*"},     {"TO", "***********"},
    };
    const std::string d = fiscstr::ApenasNumeros(ie);
    auto m = mascaras.find(uf);
    // A state code is matched exactly, in upper case. Unknown codes get the bare digits.
    if (m == mascaras.end()) return d;
    const size_t posicoes = static_cast<size_t>(std::count(m->second.begin(), m->second.end(), '*'));
    // The mask is applied only when the digit count equals its '*' count; the SP mask needs 12
    // digits, for example. Any other count gives the bare digits.
    return d.size() == posicoes ? Aplicar(d, m->second) : d;
}

}  // namespace DANFCeTextos
