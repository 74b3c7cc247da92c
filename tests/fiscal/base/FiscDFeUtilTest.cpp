/*
 * Tests the access-key and code helpers by rebuilding keys from their fields with a check digit
 * computed independently of the library, then comparing them with what the generator, the
 * validators and the extractors return. The 43-digit body is laid out as state (2), year and month
 * (4), CNPJ or CPF (14), model (2), series (3), number (9), emission type (1) and numeric code
 * (8); the 44th digit is the check digit. Other tests check the plain validators one at a time:
 * state, month, NVE, service item, municipality, country, export register, drawback, RECOPI,
 * SUFRAMA, documents and GTIN. The CSRT hash and the number formatters are also covered.
 */
#include "fiscal/base/FiscDFeUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fiscal/base/FiscDataHora.h"

namespace {

// Independent check digit: the published table of weights of the 43 positions.
int DigitoPorTabela(const std::string& corpo43) {
    // The weights run 4, 3, 2 and then repeat 9 down to 2, so position 42 weighs 2 and position 41
    // weighs 3.
    const std::string pesos = "4329876543298765432987654329876543298765432";
    int soma = 0;
    for (size_t i = 0; i < 43; ++i) soma += (corpo43[i] - '0') * (pesos[i] - '0');
    // Remainders 0 and 1 give 11 or 10, which become 0. For example, remainder 4 gives 7.
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

std::string ComDigito(const std::string& corpo43) { return corpo43 + std::to_string(DigitoPorTabela(corpo43)); }

const std::string CNPJ = "11222333000181";
const std::string CPF = "11144477735";

// NFC-e of SP, May 2024, series 1, number 123, normal emission, code 12345670.
const std::string ChaveNFCe = ComDigito("35" "2405" "11222333000181" "65" "001" "000000123" "1" "12345670");

} // namespace

TEST(FiscDFeUtil, ChaveGeradaTemOsCamposNasPosicoesEDigitoDaTabela) {
    // The CNPJ is passed with dots, slash and hyphen, and only its 14 digits must reach the key.
    const std::string chave = GerarChaveAcesso(35, EncodeDateTime(2024, 5, 10, 14, 30, 0), "11.222.333/0001-81",
                                               1, 123, 1, 12345670, 65);
    EXPECT_EQ(chave, ChaveNFCe);
    EXPECT_TRUE(ValidarChave(chave));
    // The same data as NF-e of RJ in contingency, with the extra-digit layout.
    const std::string outra = GerarChaveAcesso(33, EncodeDate(2019, 12, 31), CNPJ, 890, 987654321, 9, 7654321, 55, 2);
    // When the ninth argument is given, that digit follows the emission type and the code shrinks
    // to 7 digits, so the body stays at 43.
    EXPECT_EQ(outra, ComDigito("33" "1912" "11222333000181" "55" "890" "987654321" "9" "2" "7654321"));
}

TEST(FiscDFeUtil, PartesLongasOuCurtasSaoCortadasOuCompletadas) {
    // A 9-digit code keeps its first 8 digits; a CPF is zero-padded to 14.
    const std::string chave = GerarChaveAcesso(35, EncodeDate(2024, 1, 2), CPF, 1234, 5, 1, 123456789, 65);
    // Characters 6 to 19 hold the emitter. An 11-digit CPF gets three leading zeros.
    EXPECT_EQ(chave.substr(6, 14), "000" + CPF);
    // Series 1234 does not fit the 3-digit field, and the key keeps "123".
    EXPECT_EQ(chave.substr(22, 3), "123");
    // The code field starts at position 35 and holds 8 digits.
    EXPECT_EQ(chave.substr(35, 8), "12345678");
    EXPECT_EQ(chave.size(), 44u);
}

TEST(FiscDFeUtil, CodigoNumericoZeroOuMenosUmSorteiaEMenosCincoDaZeros) {
    // A code of -5 writes eight zeros and draws nothing.
    EXPECT_EQ(GerarChaveAcesso(35, EncodeDate(2024, 5, 10), CNPJ, 1, 123, 1, -5, 65).substr(35, 8), "00000000");
    for (int codigo : {0, -1}) {
        const std::string chave = GerarChaveAcesso(35, EncodeDate(2024, 5, 10), CNPJ, 1, 123, 1, codigo, 65);
        const int sorteado = std::stoi(chave.substr(35, 8));
        // The drawn code must pass the same rule the validator applies against number 123.
        EXPECT_TRUE(CodigoNumericoValido(sorteado, 123, 8)) << chave;
        EXPECT_EQ(chave.back() - '0', DigitoPorTabela(chave.substr(0, 43)));
    }
}

TEST(FiscDFeUtil, CodigoNumericoSorteadoFicaNaFaixaENuncaEhONumero) {
    // With one digit the range is 0..8: the number 5 must never come, the rest must.
    std::set<int> vistos;
    for (int i = 0; i < 600; ++i) {
        // The arguments are the document number 5 and a width of one digit.
        const int c = GerarCodigoNumerico(5, 1);
        ASSERT_GE(c, 0);
        ASSERT_LE(c, 8);
        ASSERT_NE(c, 5);
        vistos.insert(c);
    }
    // Over 600 draws, each of the eight allowed values is expected to appear at least once.
    EXPECT_EQ(vistos, (std::set<int>{0, 1, 2, 3, 4, 6, 7, 8}));
    // A width of zero digits throws instead of returning a code.
    EXPECT_THROW(GerarCodigoNumerico(1, 0), EFiscDFeException);
}

TEST(FiscDFeUtil, CodigosNumericosProibidos) {
    // Rejected here are zero, repeated digits, runs that go up (also those wrapping from 9 to 0)
    // and runs whose leading zero is implied, such as 1234567 read as 01234567.
    for (int c : {0, 11111111, 99999999, 12345678, 23456789, 90123456, 1234567, 45678901})
        EXPECT_FALSE(CodigoNumericoValido(c, 1, 8)) << c;
    for (int c : {0, 1111111, 1234567, 123456, 9012345}) EXPECT_FALSE(CodigoNumericoValido(c, 1, 7)) << c;
    // A code equal to the document number is refused.
    EXPECT_FALSE(CodigoNumericoValido(4711, 4711, 8));
    // One digit off a run is enough to make the code valid.
    EXPECT_TRUE(CodigoNumericoValido(12345679, 1, 8));
    EXPECT_TRUE(CodigoNumericoValido(12345678, 1, 7));  // 8-digit run is fine for 7 digits
    EXPECT_TRUE(CodigoNumericoValido(1234567, 1, 6));
}

TEST(FiscDFeUtil, DigitoDaChaveRestosZeroUmEQuatro) {
    const std::string zeros(41, '0');
    struct Caso { std::string corpo; int digito; } casos[] = {
        {zeros + "00", 0},  // remainder 0
        {zeros + "23", 0},  // 3*2 + 2*3 = 12 -> remainder 1
        {zeros + "02", 7},  // 2*2 = 4 -> remainder 4
        {ChaveNFCe.substr(0, 43), DigitoPorTabela(ChaveNFCe.substr(0, 43))},
    };
    for (const auto& c : casos) {
        int d = -1;
        EXPECT_TRUE(CalcularDigitoChave(c.corpo, d));
        EXPECT_EQ(d, c.digito) << c.corpo;
    }
    int d;
    // A 42-digit body and a full 44-digit key both fail. The body must be exactly 43 digits.
    EXPECT_FALSE(CalcularDigitoChave(zeros + "0", d));
    EXPECT_FALSE(CalcularDigitoChave(ChaveNFCe, d));  // 44 digits
    // Dots and blanks are skipped, and the 43 digits left equal the body of ChaveNFCe.
    EXPECT_TRUE(CalcularDigitoChave("3524.0511 2223330001 8165001000000123112345670", d));
}

TEST(FiscDFeUtil, ValidarChave) {
    const std::string corpo = ChaveNFCe.substr(0, 43);
    EXPECT_TRUE(ValidarChave(ChaveNFCe));
    EXPECT_TRUE(ValidarChave(FormatarChaveAcesso(ChaveNFCe)));
    std::string errada = ChaveNFCe;
    // Adding one to the last digit, modulo 10, always gives a wrong check digit.
    errada.back() = static_cast<char>('0' + (errada.back() - '0' + 1) % 10);
    EXPECT_FALSE(ValidarChave(errada));
    EXPECT_FALSE(ValidarChave(ComDigito("99" + corpo.substr(2))));       // unknown state
    EXPECT_FALSE(ValidarChave(ComDigito("3524" "13" + corpo.substr(6)))) << "month 13";
    EXPECT_FALSE(ValidarChave(ComDigito("35" "2405" "11222333000182" + corpo.substr(20))));  // bad CNPJ
    // A body without its check digit is refused even though its fields are valid.
    EXPECT_FALSE(ValidarChave(ChaveNFCe.substr(0, 43)));
    EXPECT_FALSE(ValidarChave(""));
    // Emitter by CPF: NF-e series 920 carries the CPF in positions 10-20.
    const std::string porCpf = GerarChaveAcesso(35, EncodeDate(2024, 5, 10), CPF, 920, 1, 1, 10203040, 55);
    // The CPF comes back without the padding zeros the key carries.
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(porCpf), CPF);
    EXPECT_TRUE(ValidarChave(porCpf));
}

TEST(FiscDFeUtil, PartesDaChavePorLeiaute) {
    struct Caso {
        std::string chave, modelo, cnpjCpf;
        int uf, serie, codigo, tipoEmissao;
    } casos[] = {
        {ChaveNFCe, "65", CNPJ, 35, 1, 12345670, 1},
        // NF-e of emission type 3 with "2" at position 30: a CPF emitter; otherwise the CNPJ.
        {ComDigito("41" "2405" "00011144477735" "55" "001" "000020077" "3" "87654321"), "55", CPF, 41, 1, 87654321, 3},
        {ComDigito("41" "2405" "11222333000181" "55" "001" "000010077" "3" "87654321"), "55", CNPJ, 41, 1, 87654321, 3},
        // CT-e in contingency: CPF; normal: CNPJ.
        {ComDigito("31" "2405" "00011144477735" "57" "001" "000000077" "3" "87654321"), "57", CPF, 31, 1, 87654321, 3},
        {ComDigito("31" "2405" "11222333000181" "57" "001" "000000077" "1" "87654321"), "57", CNPJ, 31, 1, 87654321, 1},
        // MDF-e: CPF for series 920-969.
        {ComDigito("43" "2405" "00011144477735" "58" "930" "000000077" "1" "87654321"), "58", CPF, 43, 930, 87654321, 1},
        // CF-e SAT: 9-digit series (equipment), 6-digit number, 6-digit code, no emission type.
        {ComDigito("35" "2405" "11222333000181" "59" "900012345" "000321" "654321"), "59", CNPJ, 35, 900012345, 654321, 0},
        // Models 62, 66 and 99 carry a 7-digit code at 37.
        {ComDigito("35" "2405" "11222333000181" "62" "001" "000000077" "1" "5" "1234567"), "62", CNPJ, 35, 1, 1234567, 1},
        {ComDigito("35" "2405" "11222333000181" "66" "001" "000000077" "1" "5" "7654321"), "66", CNPJ, 35, 1, 7654321, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        EXPECT_EQ(ExtrairModeloChaveAcesso(c.chave), c.modelo);
        EXPECT_EQ(ExtrairUFChaveAcesso(c.chave), c.uf);
        EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(c.chave), c.cnpjCpf);
        EXPECT_EQ(ExtrairSerieChaveAcesso(c.chave), c.serie);
        EXPECT_EQ(ExtrairCodigoChaveAcesso(c.chave), c.codigo);
        EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(c.chave), c.tipoEmissao);
        EXPECT_EQ(ExtrairDigitoChaveAcesso(c.chave), c.chave.back() - '0');
    }
    // A key too short to hold a state yields 0 and does not throw.
    EXPECT_EQ(ExtrairUFChaveAcesso("ab"), 0);
}

TEST(FiscDFeUtil, FormatarChaveAcessoTiraSeparadoresEAgrupaDeQuatro) {
    const std::string esperado = "3524 0511 2223 3300 0181 6500 1000 0001 2311 2345 670" +
                                 std::to_string(ChaveNFCe.back() - '0');
    EXPECT_EQ(FormatarChaveAcesso(ChaveNFCe), esperado);
    std::string comPontos = ChaveNFCe;
    comPontos.insert(10, ". ");
    comPontos.insert(2, " ");
    // Blanks and dots anywhere, including at the ends, are dropped before grouping.
    EXPECT_EQ(FormatarChaveAcesso(" " + comPontos + " "), esperado);
}

TEST(FiscDFeUtil, ValidadoresDeCodigosSimples) {
    EXPECT_TRUE(ValidarCodigoUF(35));
    // 91 is accepted as a state code, while 99 is not.
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_FALSE(ValidarCodigoUF(99));
    // Only upper-case letters are valid, and "EX" counts as a state.
    EXPECT_TRUE(ValidarUF("EX"));
    EXPECT_TRUE(ValidarUF("TO"));
    EXPECT_FALSE(ValidarUF("sp"));
    EXPECT_TRUE(ValidarAAMM("2412"));
    // The month must be 01 to 12, and the text exactly four digits.
    for (const char* aamm : {"2413", "2400", "241", "24a1", "24120"}) EXPECT_FALSE(ValidarAAMM(aamm)) << aamm;
    EXPECT_TRUE(ValidarNVE("Ab1234"));
    // An NVE is two letters of either case followed by four digits. An accented letter or any
    // other length is refused.
    for (const char* nve : {"A11234", "AB123", "AB12345", "ÁB1234"}) EXPECT_FALSE(ValidarNVE(nve)) << nve;
    EXPECT_TRUE(ValidarItemListaServicos(1401));
    EXPECT_TRUE(ValidarItemListaServicos(4001));
    EXPECT_FALSE(ValidarItemListaServicos(714));
    // The first argument is the model and the second is the layout version. Model 2 is valid only
    // under 4.00.
    EXPECT_TRUE(ValidarModeloRefNF(1, 3.10));
    EXPECT_FALSE(ValidarModeloRefNF(2, 3.10));
    EXPECT_TRUE(ValidarModeloRefNF(2, 4.00));
    EXPECT_FALSE(ValidarModeloRefNF(4, 4.00));
}

TEST(FiscDFeUtil, CodigoMunicipio) {
    // São Paulo, Rio de Janeiro, Porto Alegre, Manaus: check digits of the IBGE table.
    for (int c : {3550308, 3304557, 4314902, 1302603, 9999999, 2201919, 5203962})
        EXPECT_TRUE(ValidarCodigoMunicipio(c)) << c;
    // Rejected are a wrong last digit, state 99, a six- or eight-digit code, and 3500000.
    for (int c : {3550307, 3304550, 9950308, 3500000, 355030, 35503080, 2201910, 5203960})
        EXPECT_FALSE(ValidarCodigoMunicipio(c)) << c;
}

// The result is 1 for a listed country, 0 for an unlisted code whose digit checks, and -1
// otherwise.
TEST(FiscDFeUtil, CodigoPais) {
    EXPECT_EQ(ValidarCodigoPais(1058), 1);  // Brazil, listed
    EXPECT_EQ(ValidarCodigoPais(132), 1);   // listed as 0132
    // Unlisted 1234: (1*4 + 2*3 + 3*2) mod 11 = 5, digit 11 - 5 = 6.
    EXPECT_EQ(ValidarCodigoPais(1236), 0);
    EXPECT_EQ(ValidarCodigoPais(1234), -1);
    // Unlisted 1000: remainder 4 -> digit 7; 3000: remainder 1 -> "0"; 0000: remainder 0 -> "0".
    EXPECT_EQ(ValidarCodigoPais(1007), 0);
    EXPECT_EQ(ValidarCodigoPais(1008), -1);
    EXPECT_EQ(ValidarCodigoPais(3000), 0);
    EXPECT_EQ(ValidarCodigoPais(0), 0);
    // Five digits give -1.
    EXPECT_EQ(ValidarCodigoPais(12345), -1);
}

TEST(FiscDFeUtil, RegistroExportacaoDrawbackERecopi) {
    // The expected values depend on the current year, so the accepted register years move with the
    // clock.
    const int aa = DecodeDateTime(Now()).year % 100;
    auto dois = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    EXPECT_TRUE(ValidarRegistroExportacao(""));
    // Empty text and twelve zeros are both accepted.
    EXPECT_TRUE(ValidarRegistroExportacao("000000000000"));
    EXPECT_TRUE(ValidarRegistroExportacao(dois(aa) + "1234567001"));
    EXPECT_TRUE(ValidarRegistroExportacao(dois(aa - 1) + "1234567999"));
    // A year two ahead of today is refused, and so are a sequence of 000 and an 11-character
    // register.
    EXPECT_FALSE(ValidarRegistroExportacao(dois(aa + 2) + "1234567001"));
    EXPECT_FALSE(ValidarRegistroExportacao(dois(aa) + "1234567000"));
    EXPECT_FALSE(ValidarRegistroExportacao(dois(aa) + "123456701"));

    // Drawback: 8 digits + module-11 digit; 11 digits keep the last 9.
    const std::string corpo = dois(aa) + "123456";  // weights 9..2 from the left
    int soma = 0;
    for (int i = 0; i < 8; ++i) soma += (corpo[i] - '0') * (9 - i);
    // Remainders 0 and 1 give digit 0; otherwise the digit is 11 minus the remainder.
    const int dv = soma % 11 < 2 ? 0 : 11 - soma % 11;
    EXPECT_TRUE(ValidarNumeroDrawback(corpo + std::to_string(dv)));
    // Eleven digits are accepted when the last nine form a valid number, and so is a hyphen
    // inside.
    EXPECT_TRUE(ValidarNumeroDrawback("20" + corpo + std::to_string(dv)));
    EXPECT_TRUE(ValidarNumeroDrawback(corpo.substr(0, 4) + "-" + corpo.substr(4) + std::to_string(dv)));
    EXPECT_FALSE(ValidarNumeroDrawback(corpo + std::to_string((dv + 1) % 10)));
    // A year three ahead is refused even when the check digit matches.
    EXPECT_FALSE(ValidarNumeroDrawback(dois((aa + 3) % 100) + "123456" + std::to_string(dv)));

    // RECOPI: weights 1..18 then 1..19 from the right over the same digits.
    const std::string base = "201301011234567890";
    auto digito = [](const std::string& d) {
        int s = 0;
        // The weight is the distance from the right end, so the rightmost digit weighs 1 and the
        // leftmost weighs the length.
        for (size_t i = 0; i < d.size(); ++i) s += (d[i] - '0') * static_cast<int>(d.size() - i);
        return s % 11 < 2 ? 0 : 11 - s % 11;
    };
    const std::string com19 = base + std::to_string(digito(base));
    // The second check digit is computed over the 19 digits that already include the first one.
    const std::string recopi = com19 + std::to_string(digito(com19));
    EXPECT_TRUE(ValidarNumeroRECOPI(recopi));
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi.substr(0, 19)));
    std::string troca = recopi;
    // Position 19 is the last digit, so changing it breaks only the second check.
    troca[19] = static_cast<char>('0' + (troca[19] - '0' + 1) % 10);
    EXPECT_FALSE(ValidarNumeroRECOPI(troca));
}

TEST(FiscDFeUtil, InscricaoSuframa) {
    // Weights 9..1 over the nine characters; digit 11 - (sum mod 11), 0 above 9.
    // 10000000x: 9 + x*1; x = 1: sum 10 -> d = 1.
    EXPECT_TRUE(ValidarISUF("100000001"));
    EXPECT_FALSE(ValidarISUF("100000002"));
    EXPECT_FALSE(ValidarISUF("10000001"));
    // A non-digit throws EConvertError instead of returning false.
    EXPECT_THROW(ValidarISUF("1.00000001"), EConvertError);
}

TEST(FiscDFeUtil, ValidadoresDeDocumentos) {
    EXPECT_TRUE(ValidarCNPJouCPF("11.222.333/0001-81"));
    EXPECT_TRUE(ValidarCNPJouCPF("111.444.777-35"));
    // The hyphenated CPF with a wrong last digit is refused, and so is the CNPJ with a wrong last
    // digit.
    EXPECT_FALSE(ValidarCNPJouCPF("111.444.777-36"));
    EXPECT_FALSE(ValidarCNPJouCPF("11222333000182"));
    EXPECT_TRUE(ValidarGTIN("7891000315507"));
    EXPECT_FALSE(ValidarGTIN("SEM GTIN"));
    EXPECT_TRUE(ValidarPrefixoGTIN("7891000315507"));
    // Only the prefix is checked here, and a GTIN starting with 2 is refused.
    EXPECT_FALSE(ValidarPrefixoGTIN("2000000000008"));
    // Empty text is not a valid IE for SP.
    EXPECT_FALSE(ValidarIE("", "SP"));
}

TEST(FiscDFeUtil, HashCSRT) {
    // echo -n "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO41180678393592000146558900000006041028190697" |
    //   openssl dgst -sha1 -binary | base64
    const std::string chave = "41180678393592000146558900000006041028190697";
    const std::string hash = CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave);
    EXPECT_EQ(hash, "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
    // A 20-byte SHA-1 digest encodes to 28 Base64 characters, the last of them a pad.
    EXPECT_EQ(hash.size(), 28u);
}

TEST(FiscDFeUtil, NumeroDocumentoELogradouro) {
    // The number is trimmed, zero-padded to nine digits and grouped in threes with dots.
    EXPECT_EQ(FormatarNumeroDocumento(" 123 "), "000.000.123");
    EXPECT_EQ(FormatarNumeroDocumento("123456789"), "123.456.789");
    // Digits beyond the ninth are dropped.
    EXPECT_EQ(FormatarNumeroDocumento("1234567890"), "123.456.789");
    EXPECT_EQ(AjustarNumeroLogradouro(true, " 7 "), "007");
    EXPECT_EQ(AjustarNumeroLogradouro(true, "42"), "042");
    EXPECT_EQ(AjustarNumeroLogradouro(true, "123"), "123");
    // With true, numeric text is trimmed and padded to three digits, and "S/N" is kept as it is.
    EXPECT_EQ(AjustarNumeroLogradouro(true, "S/N"), "S/N");
    // With false, the text is only trimmed.
    EXPECT_EQ(AjustarNumeroLogradouro(false, " 7"), "7");
}
