#pragma once
// Stateless routines of the fiscal documents: the 44-digit access key (build,
// check digit, random numeric code, validation, parts, display), validators of
// the codes the NF-e layout carries, the technician's CSRT hash, municipality
// look-ups and two small text routines.
//
// Access key positions (from 1): 1-2 state code, 3-6 "YYMM", 7-20 emitter CNPJ
// (a CPF in 10-20), 21-22 model, 23-25 series, 26-34 number, 35 emission type,
// 36-43 numeric code (or 36 extra digit + 37-43 code), 44 check digit.
#include <string>
#include <string_view>

#include "fiscal/base/FiscExceptions.h"
#include "platform/DateTime.h"

// The XML namespace of the NF-e and NFC-e, of their events and of the answers.
inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// ---- access key

// Numeric code -1 or 0 draws a random code (avoiding `numero`), -2 or less
// gives 0. Parts are zero-padded to their width; a longer value keeps its
// leftmost digits. Inputs are not validated.
std::string GerarChaveAcesso(int codigoUF, TDateTime dataEmissao, std::string_view cnpjCpf, int serie,
                             int numero, int tipoEmissao, int codigoNumerico, int modelo,
                             int digitoExtra = -1);
// A random code of `digitos` digits (0 .. 10^digitos - 2) that
// CodigoNumericoValido accepts; drawn from the system's random source.
int GerarCodigoNumerico(int numero, int digitos = 8);
// False for the document number itself and for the 20 forbidden codes of 7
// and 8 digits (repeated digits and ascending runs).
bool CodigoNumericoValido(int codigo, int numero, int digitos = 8);
// The check digit of the first 43 digits of the text; false unless the text
// has exactly 43 digits.
bool CalcularDigitoChave(std::string_view chave43, int& digito);
bool ValidarChave(std::string_view chave);

std::string ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairUFChaveAcesso(std::string_view chave);
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);
int ExtrairCodigoChaveAcesso(std::string_view chave);
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);
int ExtrairDigitoChaveAcesso(std::string_view chave);
// Digits in groups of four separated by one blank.
std::string FormatarChaveAcesso(std::string_view chave);

// ---- validators (answer false, or -1, for bad data)

bool ValidarCodigoUF(int codigo);
bool ValidarUF(std::string_view sigla);  // 27 states and "EX"
bool ValidarAAMM(std::string_view aamm);
bool ValidarCodigoMunicipio(int codigo);
// 1: a listed country; 0: not listed but its check digit holds; -1: invalid.
int ValidarCodigoPais(int codigo);
bool ValidarRegistroExportacao(std::string_view numero);
bool ValidarNumeroDrawback(std::string_view numero);
bool ValidarNumeroRECOPI(std::string_view numero);
bool ValidarNVE(std::string_view nve);
// Raises EConvertError when one of the first nine characters is not a digit.
bool ValidarISUF(std::string_view isuf);
bool ValidarItemListaServicos(int item);
bool ValidarModeloRefNF(int modelo, double versao);
bool ValidarCNPJ(std::string_view cnpj);
bool ValidarCPF(std::string_view cpf);
bool ValidarCNPJouCPF(std::string_view documento);
bool ValidarIE(std::string_view ie, std::string_view uf);
bool ValidarGTIN(std::string_view gtin);
bool ValidarPrefixoGTIN(std::string_view gtin);

// ---- other routines

// Base64 of SHA-1(CSRT + key), both as 8-bit (Windows-1252) text: 28 characters.
std::string CalcularHashCSRT(std::string_view csrt, std::string_view chave);
// SHA-1 of the bytes in upper-case hexadecimal: the NFC-e QR code's hash.
std::string Sha1Hexa(std::string_view texto);
// "123" -> "000.000.123"; a text longer than 9 keeps its first 9 characters.
std::string FormatarNumeroDocumento(std::string_view numero);
// Trimmed; with `ajustar`, a 1- or 2-digit number is padded to 3 with zeros.
std::string AjustarNumeroLogradouro(bool ajustar, std::string_view numero);

struct TMunicipioUF {
    std::string UF;
    std::string Municipio;
};
// Looks the code up in the cache file of `pastaCache` (the program's folder when
// empty). Nothing is found for a code whose state part is invalid. A lookup
// error gives an empty result, or EFiscDFeException with `gerarErro`.
TMunicipioUF ObterNomeMunicipio(int codigo, const std::string& pastaCache = {}, bool gerarErro = false);
// The code of the municipality of that name in the state, 0 when none (or on error).
int ObterCodigoMunicipio(const std::string& municipio, const std::string& uf,
                         const std::string& pastaCache = {});
