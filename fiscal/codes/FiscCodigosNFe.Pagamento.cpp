// Codes of payment, card brand, freight, transit guides, import declarations,
// fuels, vehicles and weapons, with the texts the printed layouts show.
#include "fiscal/codes/FiscCodigosNFe.h"

#include <charconv>

using namespace TabelasCodigos;

namespace {

// The empty code is the last value's, so that value is written as an empty text and "" reads back
// as it.
constexpr std::string_view kIndicadorPagamento[] = {"0", "1", "2", ""};

// Codes are not in numeric order: "90", "98" and "99" sit before "20", "21", "22" and "91". So the
// value at the 19th place is written "20" and the last one "91". New codes go at the end so that
// no value's place moves.
constexpr std::string_view kFormaPagamento[] = {
    "01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "90", "98", "99", "20", "21", "22", "91"};
// 22 texts, one for each code of kFormaPagamento at the same place: "99" pairs with "Outro", "20"
// with "PIX - Estático" and "91" with "Pagamento Posterior".
constexpr std::string_view kFormaPagamentoDescricao[] = {
    "Dinheiro",
    "Cheque",
    "Cartão de Crédito",
    "Cartão de Débito",
    "Cartão da Loja (Private Label)",
    "Vale Alimentação",
    "Vale Refeição",
    "Vale Presente",
    "Vale Combustível",
    "Duplicata Mercantil",
    "Boleto Bancário",
    "Deposito Bancário",
    "PIX - Dinâmico",
    "Transferência Bancária",
    "Programa Fidelidade",
    "Sem Pagamento",
    "Regime Especial NFF",
    "Outro",
    "PIX - Estático",
    "Crédito em Loja",
    "Falha de hardware do sistema emissor",
    "Pagamento Posterior",
};

// Paired table. The last row maps the empty code to 255, a value outside the named brands, so ""
// reads as 255 and 255 is written as "".
constexpr TParCodigo<TBandeiraCartao> kBandeiraCartao[] = {
    {"01", bcVisa},        {"02", bcMasterCard},  {"03", bcAmericanExpress}, {"04", bcSorocred},
    {"05", bcDinersClub},  {"06", bcElo},         {"07", bcHipercard},       {"08", bcAura},
    {"09", bcCabal},       {"10", bcAlelo},       {"11", bcBanesCard},       {"12", bcCalCard},
    {"13", bcCredz},       {"14", bcDiscover},    {"15", bcGoodCard},        {"16", bcGreenCard},
    {"17", bcHiper},       {"18", bcJcB},         {"19", bcMais},            {"20", bcMaxVan},
    {"21", bcPolicard},    {"22", bcRedeCompras}, {"23", bcSodexo},          {"24", bcValeCard},
    {"25", bcVerocheque},  {"26", bcVR},          {"27", bcTicket},          {"99", bcOutros},
    {"", static_cast<TBandeiraCartao>(255)},
};
// 28 texts in the order of the named brands above, with "Outros" last for "99". The value 255 has
// no text here.
constexpr std::string_view kBandeiraCartaoDescricao[] = {
    "Visa",     "MasterCard", "AmericanExpress", "Sorocred", "Diners Club", "Elo",         "Hipercard",
    "Aura",     "Cabal",      "Alelo",           "BanesCard", "CalCard",    "Credz",       "Discover",
    "GoodCard", "GreenCard",  "Hiper",           "JcB",      "Mais",        "MaxVan",      "Policard",
    "RedeCompras", "Sodexo",  "ValeCard",        "Verocheque", "VR",        "Ticket",      "Outros"};

constexpr std::string_view kTpIntegra[] = {"", "1", "2"};

constexpr std::string_view kModalidadeFrete[] = {"0", "1", "2", "3", "4", "9"};
// Printed freight texts for layouts before 4.00; only the texts of codes "0" and "1" differ from
// the 4.00 list.
constexpr std::string_view kModalidadeFreteDescricaoAntes400[] = {
    "0 - EMITENTE", "1 - DEST/REM", "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE"};
// Same six places as kModalidadeFrete: code "9" pairs with "9 - SEM FRETE" in both lists.
constexpr std::string_view kModalidadeFreteDescricao400[] = {
    "0 - REMETENTE", "1 - DESTINATARIO", "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE"};

// The empty code is the first value's; codes "1" to "7" follow.
constexpr std::string_view kTpGuia[] = {"", "1", "2", "3", "4", "5", "6", "7"};
constexpr std::string_view kTipoViaTransp[] = {"1", "2", "3", "4",  "5",  "6",  "7",
                                               "8", "9", "10", "11", "12", "13"};
constexpr std::string_view kTipoIntermedio[] = {"1", "2", "3"};
constexpr std::string_view kIndImport[] = {"0", "1"};

// "0" is last, so the value written "0" is the fourth, and its description below is "0-OUTROS".
constexpr std::string_view kTipoOperacao[] = {"1", "2", "3", "0"};
constexpr std::string_view kTipoOperacaoDescricao[] = {
    "1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS"};
constexpr std::string_view kCondicaoVeiculo[] = {"1", "2", "3"};
constexpr std::string_view kCondicaoVeiculoDescricao[] = {"1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO"};
constexpr std::string_view kTipoArma[] = {"0", "1"};
constexpr std::string_view kTipoArmaDescricao[] = {"0-USO PERMITIDO", "1-USO RESTRITO"};

// Printed text of a numbered vehicle field.
struct TDescricaoNumero {
    // Compared as is with the number asked for; each table lists a number once.
    int numero;
    // Returned as the whole description, with the code prefix included.
    std::string_view texto;
};

// 5 to 8 are not listed, so 7 falls back to "7NÃO DEFINIDO" through DescricaoPorNumero.
constexpr TDescricaoNumero kTpRest[] = {
    {0, "0-NÃO HÁ"},
    {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
    {2, "2-RESERVA DE DOMICÍLIO"},
    {3, "3-RESERVA DE DOMÍNIO"},
    {4, "4-PENHOR DE VEÍCULOS"},
    {9, "9-OUTRAS"},
};

// Only 1 to 7; species 0 or 8 gives the fallback with kNaoDefinida.
constexpr TDescricaoNumero kEspVeic[] = {
    {1, "01-PASSAGEIRO"}, {2, "02-CARGA"},  {3, "03-MISTO"},    {4, "04-CORRIDA"},
    {5, "05-TRAÇÃO"},     {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"},
};

// Keyed by number, so a color text reaches this table through TextoParaInteiro: "05" and "5" both
// give "05-CINZA".
constexpr TDescricaoNumero kCorDENATRAN[] = {
    {1, "01-AMARELO"}, {2, "02-AZUL"},     {3, "03-BEGE"},     {4, "04-BRANCA"},
    {5, "05-CINZA"},   {6, "06-DOURADA"},  {7, "07-GRENÁ"},    {8, "08-LARANJA"},
    {9, "09-MARROM"},  {10, "10-PRATA"},   {11, "11-PRETA"},   {12, "12-ROSA"},
    {13, "13-ROXA"},   {14, "14-VERDE"},   {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
};

constexpr TDescricaoNumero kTpVeic[] = {
    {1, "01-BICICLETA"},         {2, "02-CICLOMOTOR"},       {3, "03-MOTONETA"},
    {4, "04-MOTOCICLETA"},       {5, "05-TRICICLO"},         {6, "06-AUTOMÓVEL"},
    {7, "07-MICROONIBUS"},       {8, "08-ONIBUS"},           {9, "09-BONDE"},
    {10, "10-REBOQUE"},          {11, "11-SEMI-REBOQUE"},    {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},        {14, "14-CAMINHÃO"},        {15, "15-CARROÇA"},
    {16, "16-CARRO DE MÃO"},     {17, "17-CAMINHÃO TRATOR"}, {18, "18-TRATOR DE RODAS"},
    {19, "19-TRATOR DE ESTEIRAS"}, {20, "20-TRATOR MISTO"},  {21, "21-QUADRICICLO"},
    {22, "22-CHASSI/PLATAFORMA"}, {23, "23-CAMINHONETE"},    {24, "24-SIDE-CAR"},
    {25, "25-UTILITÁRIO"},       {26, "26-MOTOR-CASA"},
};

// There is no entry for 0, as in kCorDENATRAN, so any fuel text that TextoParaInteiro cannot read
// ends in the fallback.
constexpr TDescricaoNumero kTpComb[] = {
    {1, "01-ÁLCOOL"},
    {2, "02-GASOLINA"},
    {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},
    {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"},
    {8, "08-GASOLINA/GNC"},
    {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},
    {11, "11-VIDE CAMPO OBSERVAÇÃO"},
    {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"},
    {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"},
    {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
    {19, "19-GASOLINA/ÁLCOOL/ELÉTRICO"},
    {20, "20-GÁS/NATURAL/LIQUEFEITO"},
    {21, "21-DIESEL/ELÉTRICO"},
    {22, "22-HÍBRIDO"},
    {23, "23-HÍBRIDO PLUG-IN"},
    {24, "24-ELÉTRICO"},
    {25, "25-CÉLULA COMBUSTÍVEL"},
    {26, "26-HÍBRIDO/GÁS NATURAL VEICULAR"},
    {27, "27-ETANOL/ELÉTRICO"},
};

// Fallback word for restriction, vehicle type and fuel; kNaoDefinida serves species, color and
// VIN.
constexpr std::string_view kNaoDefinido = "NÃO DEFINIDO";
constexpr std::string_view kNaoDefinida = "NÃO DEFINIDA";

// The listed text of a number, or the field as given followed by the fallback word.
template <std::size_t N>
std::string DescricaoPorNumero(int numero, std::string_view campo, const TDescricaoNumero (&tabela)[N],
                               std::string_view semDescricao) {
    // Linear scan of at most 27 rows; the first row with the number wins.
    for (const auto& linha : tabela) {
        if (linha.numero == numero)
            return std::string(linha.texto);
    }
    // The field and the word are joined with nothing between them: fuel "30" gives "30NÃO
    // DEFINIDO", and an unreadable fuel "x" gives "xNÃO DEFINIDO".
    return std::string(campo) + std::string(semDescricao);
}

// A code text read as an integer; 0 when it is not one.
int TextoParaInteiro(std::string_view texto) {
    int numero = 0;
    // from_chars for int takes an optional leading minus and decimal digits only, with no blanks
    // and no plus sign.
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    // Both checks are needed. "12a" parses 12 but stops early; "" and "+1" fail outright; a number
    // too large for int reports an error. Each of these gives 0.
    return (erro == std::errc() && fim == texto.data() + texto.size()) ? numero : 0;
}

} // namespace

// Two names over one table, giving the same text for every value.
std::string IndicadorPagamentoToStr(TIndicadorPagamento v) { return CodigoToStr(v, kIndicadorPagamento); }
std::string IndPagToStr(TIndicadorPagamento v) { return CodigoToStr(v, kIndicadorPagamento); }
// This reader passes the type name to StrToCodigo; StrToIndPag reads the same codes and reports
// the outcome through `ok`.
TIndicadorPagamento StrToIndicadorPagamento(std::string_view s) {
    return StrToCodigo<TIndicadorPagamento>(s, kIndicadorPagamento, "TIndicadorPagamento");
}
TIndicadorPagamento StrToIndPag(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TIndicadorPagamento>(ok, s, kIndicadorPagamento);
}

std::string FormaPagamentoToStr(TFormaPagamento v) { return CodigoToStr(v, kFormaPagamento); }
TFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFormaPagamento>(ok, s, kFormaPagamento);
}
// The free text xPag replaces the listed text only for fpOutro, and only when xPag is non-empty.
// Any other value, or fpOutro with an empty xPag, takes the text at its place in
// kFormaPagamentoDescricao.
std::string FormaPagamentoToDescricao(TFormaPagamento v, std::string_view xPag) {
    if (v == fpOutro && !xPag.empty())
        return std::string(xPag);
    return CodigoToStr(v, kFormaPagamentoDescricao);
}

std::string BandeiraCartaoToStr(TBandeiraCartao v) { return EnumeradoToStr(v, kBandeiraCartao); }
TBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kBandeiraCartao); }
// The description is taken by place, unlike the code, which goes through the paired table.
std::string BandeiraCartaoToDescricao(TBandeiraCartao v) { return CodigoToStr(v, kBandeiraCartaoDescricao); }

std::string TpIntegraToStr(TtpIntegra v) { return CodigoToStr(v, kTpIntegra); }
// Alias of TpIntegraToStr over the same table, in which the first value is written "".
std::string CardTpIntegraToStr(TtpIntegra v) { return CodigoToStr(v, kTpIntegra); }
TtpIntegra StrToTpIntegra(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TtpIntegra>(ok, s, kTpIntegra); }

std::string ModalidadeFreteToStr(TModalidadeFrete v) { return CodigoToStr(v, kModalidadeFrete); }
TModalidadeFrete StrToModalidadeFrete(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TModalidadeFrete>(ok, s, kModalidadeFrete);
}
// Every version ordered before ve400 takes the older texts: "0" is described as "0 - EMITENTE" for
// ve310 and as "0 - REMETENTE" for ve400.
std::string ModalidadeFreteToDescricao(TModalidadeFrete v, TVersaoDF versao) {
    return versao < ve400 ? CodigoToStr(v, kModalidadeFreteDescricaoAntes400)
                          : CodigoToStr(v, kModalidadeFreteDescricao400);
}

std::string TpGuiaToStr(TtpGuia v) { return CodigoToStr(v, kTpGuia); }
TtpGuia StrToTpGuia(std::string_view s) { return StrToCodigo<TtpGuia>(s, kTpGuia, "TtpGuia"); }

std::string TipoViaTranspToStr(TTipoViaTransp v) { return CodigoToStr(v, kTipoViaTransp); }
TTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TTipoViaTransp>(ok, s, kTipoViaTransp);
}

std::string TipoIntermedioToStr(TTipoIntermedio v) { return CodigoToStr(v, kTipoIntermedio); }
TTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TTipoIntermedio>(ok, s, kTipoIntermedio);
}

std::string IndImportToStr(TindImport v) { return CodigoToStr(v, kIndImport); }
TindImport StrToIndImport(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TindImport>(ok, s, kIndImport); }

std::string TipoOperacaoToStr(TTipoOperacao v) { return CodigoToStr(v, kTipoOperacao); }
TTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TTipoOperacao>(ok, s, kTipoOperacao);
}
std::string TipoOperacaoToDescricao(TTipoOperacao v) { return CodigoToStr(v, kTipoOperacaoDescricao); }

std::string CondicaoVeiculoToStr(TCondicaoVeiculo v) { return CodigoToStr(v, kCondicaoVeiculo); }
TCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TCondicaoVeiculo>(ok, s, kCondicaoVeiculo);
}
std::string CondicaoVeiculoToDescricao(TCondicaoVeiculo v) { return CodigoToStr(v, kCondicaoVeiculoDescricao); }

std::string TipoArmaToStr(TTipoArma v) { return CodigoToStr(v, kTipoArma); }
TTipoArma StrToTipoArma(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TTipoArma>(ok, s, kTipoArma); }
std::string TipoArmaToDescricao(TTipoArma v) { return CodigoToStr(v, kTipoArmaDescricao); }

std::string TpRestToDescricao(int tpRest) {
    // The number itself becomes the field text of the fallback, so 12 gives "12NÃO DEFINIDO".
    return DescricaoPorNumero(tpRest, std::to_string(tpRest), kTpRest, kNaoDefinido);
}
std::string EspVeicToDescricao(int espVeic) {
    return DescricaoPorNumero(espVeic, std::to_string(espVeic), kEspVeic, kNaoDefinida);
}
std::string CorDENATRANToDescricao(std::string_view cor) {
    // The color arrives as text, and the fallback keeps that text unchanged, so "00" gives "00NÃO
    // DEFINIDA".
    return DescricaoPorNumero(TextoParaInteiro(cor), cor, kCorDENATRAN, kNaoDefinida);
}
std::string TpVeicToDescricao(int tpVeic) {
    return DescricaoPorNumero(tpVeic, std::to_string(tpVeic), kTpVeic, kNaoDefinido);
}
std::string TpCombToDescricao(std::string_view tpComb) {
    // Same path as the color, with the masculine word: "16" gives "16-ÁLCOOL/GASOLINA" and "99"
    // gives "99NÃO DEFINIDO".
    return DescricaoPorNumero(TextoParaInteiro(tpComb), tpComb, kTpComb, kNaoDefinido);
}
// Exact, case-sensitive match: "r" or " R" gives "NÃO DEFINIDA". Unlike the numbered fields, the
// given text is not put in front of the fallback.
std::string VINToDescricao(std::string_view vin) {
    if (vin == "R")
        return "R-REMARCADO";
    if (vin == "N")
        return "N-NORMAL";
    return std::string(kNaoDefinida);
}
