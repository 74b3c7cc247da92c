/*
 * Builds, checks and splits the 44-digit access key of fiscal documents, and gathers validators
 * for codes and registration numbers. GerarChaveAcesso joins zero-padded parts, draws a random
 * numeric code through GerarCodigoNumerico when none is given, and appends a modulo-11 digit. The
 * Extrair functions read fields back at fixed 1-based positions that depend on the model at
 * positions 21-22. Document checks go to ValidarDocumento, where an empty result means valid.
 * Municipality lookups use the shared IBGE object after its cache file has been pointed at a
 * folder.
 */
#include "fiscal/base/FiscDFeUtil.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <random>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscFormatoDataHora.h"
#include "fiscal/base/FiscIBGE.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscValidador.h"
#include "platform/Hexa.h"
#include "platform/Utf8.h"

namespace {

using fiscstr::ApenasNumeros;

// Municipality codes accepted as they are (their digit does not follow the rule).
const std::array<int, 9> MunicipiosExcecao = {2201919, 2202251, 2201988, 2611533, 3117836,
                                              3152131, 4305871, 5203939, 5203962};

// Items of the service list.
const std::array<int, 193> ItensListaServicos = {
    101, 102, 103, 104, 105, 106, 107, 108, 201, 302, 303, 304, 305, 401, 402, 403,
    404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419,
    420, 421, 422, 423, 501, 502, 503, 504, 505, 506, 507, 508, 509, 601, 602, 603,
    604, 605, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713, 716,
    717, 718, 719, 720, 721, 722, 801, 802, 901, 902, 903, 1001, 1002, 1003, 1004, 1005,
    1006, 1007, 1008, 1009, 1010, 1101, 1102, 1103, 1104, 1201, 1202, 1203, 1204, 1205, 1206, 1207,
    1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1302, 1303, 1304, 1305, 1401, 1402,
    1403, 1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1501, 1502, 1503, 1504, 1505,
    1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1601, 1701, 1702,
    1703, 1704, 1705, 1706, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719,
    1720, 1721, 1722, 1723, 1724, 1801, 1901, 2001, 2002, 2003, 2101, 2201, 2301, 2401, 2501, 2502,
    2503, 2504, 2601, 2701, 2801, 2901, 3001, 3101, 3201, 3301, 3401, 3501, 3601, 3701, 3801, 3901,
    4001,
};

// Countries of the central bank's table, accepted without a check.
const std::array<int, 254> PaisesBacen = {
    9946, 132, 7560, 175, 230, 370, 400, 418, 434, 477, 531, 590, 639, 647, 655, 698,
    728, 736, 779, 809, 9950, 817, 833, 850, 876, 884, 2291, 906, 973, 990, 981, 1015,
    1058, 1082, 1112, 310, 1155, 1198, 1279, 1457, 1414, 1490, 1511, 1546, 1376, 1538, 7889, 1589,
    1600, 1635, 5118, 7412, 1651, 1694, 1732, 1775, 8885, 1830, 1872, 1902, 1937, 1961, 1988, 1953,
    1996, 2003, 2321, 7838, 2356, 2402, 6874, 2445, 2399, 2437, 2470, 2461, 2453, 2496, 2518, 7544,
    2534, 2550, 2593, 8702, 2674, 2712, 1619, 2755, 2810, 2852, 2895, 2917, 2933, 2976, 3018, 3050,
    3093, 3131, 3174, 1504, 3379, 3255, 3298, 3344, 3310, 3417, 3450, 3514, 3557, 3573, 3611, 3654,
    3727, 3697, 3751, 3794, 3832, 3867, 3913, 3999, 1508, 3964, 4030, 4111, 4200, 4235, 4260, 4278,
    4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642, 4677, 3595,
    4723, 4740, 4766, 4774, 4855, 4880, 4885, 4936, 930, 4995, 4901, 5053, 4944, 4952, 4979, 4985,
    5010, 5070, 5088, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5487, 5568, 9970, 5665, 5738,
    5754, 5780, 5800, 5452, 5762, 5860, 5894, 5932, 5991, 6033, 6114, 6076, 9903, 6238, 6254, 6289,
    6408, 6475, 6602, 6700, 6750, 6769, 6858, 6781, 6777, 6904, 6912, 6971, 7102, 7153, 6955, 6980,
    6998, 699, 7005, 7200, 7056, 7285, 7358, 7370, 7315, 7447, 7480, 7501, 7595, 7600, 7641, 7676,
    7706, 7722, 7765, 7803, 7919, 7820, 7951, 8001, 8109, 8052, 8150, 8206, 8230, 8249, 8273, 8281,
    8311, 8338, 8451, 8478, 5517, 8486, 8508, 8583, 8630, 8664, 8737, 8907, 6653, 8958,
};

// A text of digits as an integer; 0 when it is empty or has another character.
int Inteiro(std::string_view s) {
    // Nine digits at most, so stoi cannot overflow; a longer text gives 0, just as a stray
    // character does.
    return fiscstr::SoNumeros(s) && s.size() <= 9 ? std::stoi(std::string(s)) : 0;
}

// The value's decimal digits, zero-padded to the width or cut to its leftmost ones.
std::string Parte(long long valor, size_t largura) {
    const std::string s = std::to_string(valor);
    // Parte(12345, 3) gives "123" and Parte(7, 3) gives "007".
    return s.size() > largura ? s.substr(0, largura) : fiscstr::PoeZeros(s, largura);
}

int AnoCorrente2Digitos() { return DecodeDateTime(Now()).year % 100; }

// 7 or 8 repeated digits, or an ascending run such as 12345678 or 01234567.
bool CodigoNumericoProibido(int codigo, int digitos) {
    // Only 7- and 8-digit codes have forbidden patterns; no other width is refused here.
    if (digitos != 7 && digitos != 8) return false;
    for (int inicio = 0; inicio <= 9; ++inicio) {
        int repetido = 0, sequencia = 0;
        for (int i = 0; i < digitos; ++i) {
            repetido = repetido * 10 + inicio;
            // For inicio 9 the run wraps, as in 90123456. For inicio 0 both values are compared as
            // ints, so code 0 and 1234567 are refused.
            sequencia = sequencia * 10 + (inicio + i) % 10;
        }
        if (codigo == repetido || codigo == sequencia) return true;
    }
    return false;
}

int DigitoChar(char c) { return c - '0'; }

std::filesystem::path PastaPrograma() {
    std::error_code ec;
    // The link names the running executable; when it cannot be read, the working directory is used
    // instead.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Points the shared lookup at its cache file in the folder (the program's when empty).
TFiscIBGE& PrepararIBGE(const std::string& pastaCache) {
    TFiscIBGE& ibge = ObterFiscIBGE();
    // The cache keeps its current file name and only its folder changes; the default name is used
    // until a name has been set.
    std::filesystem::path nome = ibge.CacheArquivo().filename();
    if (nome.empty()) nome = TFiscIBGE::NomeArquivoPadrao;
    const std::filesystem::path pasta = pastaCache.empty() ? PastaPrograma() : std::filesystem::path(pastaCache);
    ibge.CacheArquivo(pasta / nome);
    return ibge;
}

} // namespace

// ---- access key

std::string GerarChaveAcesso(int codigoUF, TDateTime dataEmissao, std::string_view cnpjCpf, int serie,
                             int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoExtra) {
    // Both -1 and 0 ask for a random code; any value of -2 or less puts a literal 0 in the key;
    // positive codes are used as given.
    if (codigoNumerico == -1) codigoNumerico = 0;
    if (codigoNumerico == 0) codigoNumerico = GerarCodigoNumerico(numero, 8);
    else if (codigoNumerico <= -2) codigoNumerico = 0;

    std::string documento = ApenasNumeros(cnpjCpf);
    // Digits only, padded to 14 on the left (an 11-digit CPF gets leading zeros) or cut to the
    // first 14.
    documento = documento.size() > 14 ? documento.substr(0, 14) : fiscstr::PoeZeros(documento, 14);

    // The year and month come from the issue date after AjustarDataFusoUF has moved it to the
    // state's time zone.
    std::string chave = Parte(codigoUF, 2) +
                        FiscFormatoDataHora::Formatar("yymm", AjustarDataFusoUF(codigoUF, dataEmissao)) +
                        documento + Parte(modelo, 2) + Parte(serie, 3) + Parte(numero, 9) + Parte(tipoEmissao, 1);
    // With digitoExtra, one digit of it comes before seven of the code; Parte keeps the leftmost
    // digits, so an 8-digit code loses its last one.
    chave += digitoExtra == -1 ? Parte(codigoNumerico, 8) : Parte(digitoExtra, 1) + Parte(codigoNumerico, 7);
    // The 43 digits plus their modulo-11 digit make the 44-digit key.
    return chave + std::to_string(DigitoModulo11(ApenasNumeros(chave)));
}

int GerarCodigoNumerico(int numero, int digitos) {
    // Nine digits is the most for which 10^digitos still fits in an int.
    if (digitos < 1 || digitos > 9)
        throw EFiscDFeException("Quantidade de dígitos do código numérico inválida: " + std::to_string(digitos));
    int limite = 1;
    for (int i = 0; i < digitos; ++i) limite *= 10;
    std::random_device fonte;
    // The draw stops at limite-2, so the all-nines code is never produced; for 8 digits the range
    // is 0..99999998.
    std::uniform_int_distribution<int> sorteio(0, limite - 2);
    int codigo;
    // Draws again until the code differs from the document number and shows no forbidden pattern.
    do codigo = sorteio(fonte);
    while (!CodigoNumericoValido(codigo, numero, digitos));
    return codigo;
}

bool CodigoNumericoValido(int codigo, int numero, int digitos) {
    return codigo != numero && !CodigoNumericoProibido(codigo, digitos);
}

bool CalcularDigitoChave(std::string_view chave43, int& digito) {
    const std::string d = ApenasNumeros(chave43);
    // The digit is zeroed before the length check, so callers read 0 whenever false is returned.
    digito = 0;
    if (d.size() != 43) return false;
    digito = DigitoModulo11(d);
    return true;
}

bool ValidarChave(std::string_view chave) {
    try {
        const std::string d = ApenasNumeros(chave);
        int digito;
        // The 44th digit must match the digit computed over the first 43.
        if (d.size() != 44 || !CalcularDigitoChave(d.substr(0, 43), digito) || digito != DigitoChar(d[43]))
            return false;
        // Digits 1-2 must be a known state code and digits 3-6 a year and month.
        if (!ValidarCodigoUF(Inteiro(d.substr(0, 2))) || !ValidarAAMM(d.substr(2, 4))) return false;
        const std::string emitente = ExtrairCNPJCPFChaveAcesso(d);
        return emitente.size() == 11 ? ValidarCPF(emitente) : ValidarCNPJ(emitente);
    } catch (const std::exception&) {
        return false;
    }
}

// Positions are taken from the text as given, not from its digits alone.
std::string ExtrairModeloChaveAcesso(std::string_view chave) { return std::string(fiscstr::Copia(chave, 21, 2)); }

int ExtrairUFChaveAcesso(std::string_view chave) { return Inteiro(fiscstr::Copia(ApenasNumeros(chave), 1, 2)); }

int ExtrairSerieChaveAcesso(std::string_view chave) {
    const std::string d = ApenasNumeros(chave);
    // Model "59" has a 9-digit series from position 23; every other model has 3 digits.
    return Inteiro(ExtrairModeloChaveAcesso(chave) == "59" ? fiscstr::Copia(d, 23, 9) : fiscstr::Copia(d, 23, 3));
}

int ExtrairCodigoChaveAcesso(std::string_view chave) {
    const std::string d = ApenasNumeros(chave);
    switch (Inteiro(ExtrairModeloChaveAcesso(chave))) {
    case 59: return Inteiro(fiscstr::Copia(d, 38, 6));
    // The length of the numeric code depends on the model: 6 digits for 59, 7 for 62, 66 and 99,
    // and 8 otherwise.
    case 62: case 66: case 99: return Inteiro(fiscstr::Copia(d, 37, 7));
    default: return Inteiro(fiscstr::Copia(d, 36, 8));
    }
}

int ExtrairTipoEmissaoChaveAcesso(std::string_view chave) {
    // Model 59 has no emission type here and reports 0.
    if (ExtrairModeloChaveAcesso(chave) == "59") return 0;
    return Inteiro(fiscstr::Copia(ApenasNumeros(chave), 35, 1));
}

int ExtrairDigitoChaveAcesso(std::string_view chave) {
    const std::string d = ApenasNumeros(chave);
    // The last digit is the check digit; a text without digits gives 0.
    return d.empty() ? 0 : DigitoChar(d.back());
}

std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave) {
    // The CPF is the last 11 digits of the 14-digit field that starts at position 7.
    const std::string cpf(fiscstr::Copia(chave, 10, 11)), cnpj(fiscstr::Copia(chave, 7, 14));
    const int serie = ExtrairSerieChaveAcesso(chave);
    const bool contingencia = ExtrairTipoEmissaoChaveAcesso(chave) == 3;
    switch (Inteiro(ExtrairModeloChaveAcesso(chave))) {
    case 55:
    case 65:
        // For these models, emission type 3 picks the CPF when position 30 holds "2"; otherwise
        // series 910-969 mean a CPF.
        if (contingencia) return fiscstr::Copia(chave, 30, 1) == "2" ? cpf : cnpj;
        return serie >= 910 && serie <= 969 ? cpf : cnpj;
    case 57: return contingencia ? cpf : cnpj;
    case 58: return serie >= 920 && serie <= 969 ? cpf : cnpj;
    // Every other model takes all 14 digits as the CNPJ.
    default: return std::string(fiscstr::Copia(ApenasNumeros(chave), 7, 14));
    }
}

std::string FormatarChaveAcesso(std::string_view chave) {
    const std::string d = ApenasNumeros(chave);
    std::string r;
    // Groups of four separated by spaces: a 44-digit key becomes 11 groups.
    for (size_t i = 0; i < d.size(); i += 4) {
        if (!r.empty()) r += ' ';
        r += d.substr(i, 4);
    }
    return r;
}

// ---- validators

bool ValidarCodigoUF(int codigo) { return !CodigoUFParaUF(codigo).empty(); }

// "EX" is accepted besides every acronym that has a code.
bool ValidarUF(std::string_view sigla) { return sigla == "EX" || UFParaCodigoUF(sigla) != 0; }

bool ValidarAAMM(std::string_view aamm) {
    if (aamm.size() != 4 || !fiscstr::SoNumeros(aamm)) return false;
    // Only the month is range-checked; any two digits pass as the year.
    const int mes = Inteiro(aamm.substr(2, 2));
    return mes >= 1 && mes <= 12;
}

bool ValidarCodigoMunicipio(int codigo) {
    // 9999999 is accepted with no further check.
    if (codigo == 9999999) return true;
    const std::string s = std::to_string(codigo);
    // A code whose first six digits match an exception is valid only if it is exactly a listed
    // code, even when its digit follows the rule.
    const bool familiaExcecao = std::any_of(MunicipiosExcecao.begin(), MunicipiosExcecao.end(), [&](int e) {
        return std::to_string(e).substr(0, 6) == s.substr(0, 6);
    });
    if (familiaExcecao)
        return std::find(MunicipiosExcecao.begin(), MunicipiosExcecao.end(), codigo) != MunicipiosExcecao.end();
    // The code needs seven digits, a known state prefix and something other than 0000 in digits
    // 3-6.
    if (s.size() != 7 || !ValidarCodigoUF(Inteiro(s.substr(0, 2))) || s.substr(2, 4) == "0000") return false;
    static const int pesos[7] = {1, 2, 1, 2, 1, 2, 0};
    int soma = 0;
    // The first six digits are weighted 1,2,1,2,1,2, and each product has its digits summed. For
    // 123456: 1+4+3+8+5+(1+2) = 24, 24 % 10 = 4, so the seventh digit must be 6.
    for (int i = 0; i < 7; ++i) {
        const int produto = DigitoChar(s[i]) * pesos[i];
        soma += produto / 10 + produto % 10;
    }
    const int resto = soma % 10;
    return DigitoChar(s[6]) == (resto == 0 ? 0 : 10 - resto);
}

int ValidarCodigoPais(int codigo) {
    // A code found in the table is accepted as 1 without any digit check.
    if (std::find(PaisesBacen.begin(), PaisesBacen.end(), codigo) != PaisesBacen.end()) return 1;
    if (codigo < 0 || codigo > 9999) return -1;
    const std::string s = Parte(codigo, 4);
    // Weights 4,3,2 over the first three digits after zero-padding: 1236 gives 16 % 11 = 5, and
    // 11-5 = 6 matches, so it returns 0.
    const int resto = (DigitoChar(s[0]) * 4 + DigitoChar(s[1]) * 3 + DigitoChar(s[2]) * 2) % 11;
    // A remainder of 0 or 1 allows only a final '0'; 11-0 gives "11", which never equals one
    // character.
    if ((resto < 2 && s[3] == '0') || std::to_string(11 - resto) == std::string(1, s[3])) return 0;
    return -1;
}

bool ValidarRegistroExportacao(std::string_view numero) {
    // An empty number or twelve zeros count as valid.
    if (numero.empty() || numero == "000000000000") return true;
    if (numero.size() != 12 || !fiscstr::SoNumeros(numero)) return false;
    const int ano = Inteiro(numero.substr(0, 2)), atual = AnoCorrente2Digitos();
    const int sequencia = Inteiro(numero.substr(9, 3));
    // The first two digits must be within one of the current two-digit year, and digits 10-12 must
    // lie between 1 and 999.
    return ano >= atual - 1 && ano <= atual + 1 && sequencia >= 1 && sequencia <= 999;
}

bool ValidarNumeroDrawback(std::string_view numero) {
    std::string d = ApenasNumeros(numero);
    // An 11-digit number drops its first two digits; the remaining nine carry a year within two of
    // the current one and a modulo-11 digit over the first eight.
    if (d.size() == 11) d = d.substr(2);
    if (d.size() != 9) return false;
    const int ano = Inteiro(d.substr(0, 2)), atual = AnoCorrente2Digitos();
    return ano >= atual - 2 && ano <= atual + 2 && DigitoChar(d[8]) == DigitoModulo11(d.substr(0, 8));
}

bool ValidarNumeroRECOPI(std::string_view numero) {
    const std::string d = ApenasNumeros(numero);
    // Two check digits: the 19th is taken over the first 18 digits and the 20th over the first 19.
    return d.size() == 20 && DigitoChar(d[18]) == DigitoModulo11(d.substr(0, 18), 1, 18) &&
           DigitoChar(d[19]) == DigitoModulo11(d.substr(0, 19), 1, 19);
}

bool ValidarNVE(std::string_view nve) {
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return nve.size() == 6 && letra(nve[0]) && letra(nve[1]) && fiscstr::SoNumeros(nve.substr(2));
}

bool ValidarISUF(std::string_view isuf) {
    if (ApenasNumeros(isuf).size() < 9) return false;
    int soma = 0;
    for (int i = 0; i < 9; ++i) {
        // The count above looks at digits anywhere in the text, but the first nine characters must
        // themselves be digits, or EConvertError is raised instead of false.
        if (!std::isdigit(static_cast<unsigned char>(isuf[i])))
            throw EConvertError("'" + std::string(1, isuf[i]) + "' não é um número inteiro válido");
        // Weights 9 down to 1 over the first nine characters; a result of 10 or 11 becomes 0.
        soma += DigitoChar(isuf[i]) * (9 - i);
    }
    int digito = 11 - soma % 11;
    if (digito > 9) digito = 0;
    return DigitoChar(isuf[8]) == digito;
}

bool ValidarItemListaServicos(int item) {
    return std::find(ItensListaServicos.begin(), ItensListaServicos.end(), item) != ItensListaServicos.end();
}

bool ValidarModeloRefNF(int modelo, double versao) {
    // Versions below 4.00 accept model 1 only; later versions accept 1 or 2.
    return versao < 4.00 ? modelo == 1 : modelo == 1 || modelo == 2;
}

bool ValidarCNPJ(std::string_view cnpj) { return ValidarDocumento(TFiscTipoDocumento::docCNPJ, cnpj).empty(); }

bool ValidarCPF(std::string_view cpf) { return ValidarDocumento(TFiscTipoDocumento::docCPF, cpf).empty(); }

bool ValidarCNPJouCPF(std::string_view documento) {
    // More than 11 digits selects the CNPJ check, anything shorter the CPF check.
    return ApenasNumeros(documento).size() > 11 ? ValidarCNPJ(documento) : ValidarCPF(documento);
}

bool ValidarIE(std::string_view ie, std::string_view uf) {
    return ValidarDocumento(TFiscTipoDocumento::docInscEstadual, ie, uf).empty();
}

bool ValidarGTIN(std::string_view gtin) { return ValidarDocumento(TFiscTipoDocumento::docGTIN, gtin).empty(); }

bool ValidarPrefixoGTIN(std::string_view gtin) {
    return ValidarDocumento(TFiscTipoDocumento::docPrefixoGTIN, gtin).empty();
}

// ---- other routines

std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave) {
    // The joined text is converted to Windows-1252, with "?" for characters it lacks, before
    // hashing; the 20-byte SHA-1 becomes 28 Base64 characters.
    const std::string dados = utf8::ToWin1252(std::string(csrt) + std::string(chave), "?");
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), digest);
    return CodificarBase64(std::string_view(reinterpret_cast<const char*>(digest), SHA_DIGEST_LENGTH));
}

std::string Sha1Hexa(std::string_view texto) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), digest);
    return ParaHexa(digest, sizeof digest);
}

std::string FormatarNumeroDocumento(std::string_view numero) {
    std::string t = fiscstr::Trim(numero);
    // "12345" becomes "000012345" and then "000.012.345"; more than nine characters are cut to the
    // first nine.
    t = t.size() > 9 ? t.substr(0, 9) : fiscstr::PoeZeros(t, 9);
    return t.substr(0, 3) + "." + t.substr(3, 3) + "." + t.substr(6, 3);
}

std::string AjustarNumeroLogradouro(bool ajustar, std::string_view numero) {
    const std::string t = fiscstr::Trim(numero);
    // Only a numeric text of one or two characters is padded, as "7" to "007".
    if (!ajustar || !fiscstr::SoNumeros(t) || t.size() > 2) return t;
    return fiscstr::PoeZeros(t, 3);
}

TMunicipioUF ObterNomeMunicipio(int codigo, const std::string& pastaCache, bool gerarErro) {
    // A code whose first two digits are no state returns empty without a lookup.
    if (!ValidarCodigoUF(Inteiro(std::to_string(codigo).substr(0, 2)))) return {};
    try {
        const auto cidades = PrepararIBGE(pastaCache).BuscarPorCodigo(codigo);
        if (!cidades.empty()) return {cidades.front().UF, cidades.front().Municipio};
    } catch (const Exception& e) {
        // Lookup errors are raised again as EFiscDFeException only when gerarErro is set;
        // otherwise the result is empty.
        if (gerarErro) throw EFiscDFeException(e.Message());
    }
    return {};
}

int ObterCodigoMunicipio(const std::string& municipio, const std::string& uf, const std::string& pastaCache) {
    try {
        const auto cidades = PrepararIBGE(pastaCache).BuscarPorNome(municipio, uf);
        // The first match supplies the code; no match, or any Exception, gives 0.
        return cidades.empty() ? 0 : cidades.front().CodMunicipio;
    } catch (const Exception&) {
        return 0;
    }
}
