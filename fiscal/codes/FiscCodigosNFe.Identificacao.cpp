// Codes of the identification group, the parties, referenced documents,
// process references and the states.
#include "fiscal/codes/FiscCodigosNFe.h"

#include "fiscal/base/FiscDataHora.h"

using namespace TabelasCodigos;

namespace {

// Each table here is a flat list of codes, so a value and its code are tied only by their place in
// the list. Inserting, moving or dropping an entry changes the code of every value after it.
constexpr std::string_view kTipoImpressao[] = {"0", "1", "2", "3", "4", "5"};
constexpr std::string_view kTipoEmissao[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kTipoAmbiente[] = {"1", "2"};
constexpr std::string_view kProcessoEmissao[] = {"0", "1", "2", "3"};
constexpr std::string_view kTipoNFe[] = {"0", "1"};
constexpr std::string_view kFinalidadeNFe[] = {"1", "2", "3", "4", "5", "6"};
constexpr std::string_view kDestinoOperacao[] = {"1", "2", "3"};
constexpr std::string_view kConsumidorFinal[] = {"0", "1"};
constexpr std::string_view kPresencaComprador[] = {"0", "1", "2", "3", "4", "5", "9"};
// The empty first code goes with the first value, so that value is written as an empty text and an
// empty text reads back as it.
constexpr std::string_view kIndIntermed[] = {"", "0", "1"};
// Codes are two digits with a leading zero: "01" is listed, "1" is not.
constexpr std::string_view kTpNFDebito[] = {"", "01", "02", "03", "04", "05", "06", "07", "08"};
constexpr std::string_view kTpNFCredito[] = {"", "01", "02", "03", "04", "05"};
constexpr std::string_view kTpEnteGov[] = {"", "1", "2", "3", "4"};
constexpr std::string_view kTpOperGov[] = {"", "1", "2"};
// "9" follows "2" directly, so the third value is written "9".
constexpr std::string_view kIndIEDest[] = {"1", "2", "9"};
constexpr std::string_view kECFModRef[] = {"", "2B", "2C", "2D"};
// "9" follows "4" directly, so the sixth value is written "9", not "5".
constexpr std::string_view kIndicadorProcesso[] = {"0", "1", "2", "3", "4", "9"};
// Kept in step with kIndicadorProcesso, place by place: the value written "9" is described as
// "OUTROS" and the one written "0" as "SEFAZ". The two lists must grow together.
constexpr std::string_view kIndicadorProcessoDescricao[] = {
    "SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "CONFAZ", "OUTROS"};
// The empty code belongs to the first value; the other codes are two digits and not consecutive,
// so "12" is the fourth value.
constexpr std::string_view kTpAto[] = {"", "08", "10", "12", "14", "15"};

// Unlike the flat lists, code and value are paired explicitly. crtRegimeNormal is listed twice,
// under "" and "3", so both texts read as it. Which of the two it is written as rests on
// EnumeradoToStr.
constexpr TParCodigo<TCRT> kCRT[] = {
    {"", crtRegimeNormal},
    {"1", crtSimplesNacional},
    {"2", crtSimplesExcessoReceita},
    {"3", crtRegimeNormal},
    {"4", crtMEI},
};

} // namespace

std::string TipoImpressaoToStr(TFiscTipoImpressao v) { return CodigoToStr(v, kTipoImpressao); }
// Same table as TipoImpressaoToStr, so both names give the same text for every value.
std::string TpImpToStr(TFiscTipoImpressao v) { return CodigoToStr(v, kTipoImpressao); }
// `ok` carries the outcome of the lookup. The value returned when s is not listed is whatever
// StrToCodigoSemCaixa gives.
TFiscTipoImpressao StrToTipoImpressao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFiscTipoImpressao>(ok, s, kTipoImpressao);
}

std::string TipoEmissaoToStr(TFiscTipoEmissao v) { return CodigoToStr(v, kTipoEmissao); }
TFiscTipoEmissao StrToTipoEmissao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFiscTipoEmissao>(ok, s, kTipoEmissao);
}

std::string TpAmbToStr(TFiscTipoAmbiente v) { return CodigoToStr(v, kTipoAmbiente); }
std::string TipoAmbienteToStr(TFiscTipoAmbiente v) { return CodigoToStr(v, kTipoAmbiente); }
TFiscTipoAmbiente StrToTpAmb(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFiscTipoAmbiente>(ok, s, kTipoAmbiente);
}
// The three readers of this enumeration share one table and differ only in how a text that is not
// listed is reported: through `ok`, through StrToCodigo given the type name, or through the bool
// result of the Try form.
TFiscTipoAmbiente StrToTipoAmbiente(std::string_view s) {
    return StrToCodigo<TFiscTipoAmbiente>(s, kTipoAmbiente, "TFiscTipoAmbiente");
}
bool TryStrToTipoAmbiente(std::string_view s, TFiscTipoAmbiente& v) { return TryStrToCodigo(s, v, kTipoAmbiente); }

std::string ProcessoEmissaoToStr(TFiscProcessoEmissao v) { return CodigoToStr(v, kProcessoEmissao); }
std::string ProcEmiToStr(TFiscProcessoEmissao v) { return CodigoToStr(v, kProcessoEmissao); }
TFiscProcessoEmissao StrToProcessoEmissao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFiscProcessoEmissao>(ok, s, kProcessoEmissao);
}

std::string TipoNFeToStr(TTipoNFe v) { return CodigoToStr(v, kTipoNFe); }
std::string TpNFToStr(TTipoNFe v) { return CodigoToStr(v, kTipoNFe); }
TTipoNFe StrToTipoNFe(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TTipoNFe>(ok, s, kTipoNFe); }

std::string FinalidadeNFeToStr(TFinalidadeNFe v) { return CodigoToStr(v, kFinalidadeNFe); }
TFinalidadeNFe StrToFinalidadeNFe(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TFinalidadeNFe>(ok, s, kFinalidadeNFe);
}

std::string DestinoOperacaoToStr(TDestinoOperacao v) { return CodigoToStr(v, kDestinoOperacao); }
TDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TDestinoOperacao>(ok, s, kDestinoOperacao);
}

std::string ConsumidorFinalToStr(TConsumidorFinal v) { return CodigoToStr(v, kConsumidorFinal); }
TConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TConsumidorFinal>(ok, s, kConsumidorFinal);
}

std::string PresencaCompradorToStr(TPresencaComprador v) { return CodigoToStr(v, kPresencaComprador); }
TPresencaComprador StrToPresencaComprador(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TPresencaComprador>(ok, s, kPresencaComprador);
}

std::string IndIntermedToStr(TindIntermed v) { return CodigoToStr(v, kIndIntermed); }
TindIntermed StrToIndIntermed(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TindIntermed>(ok, s, kIndIntermed);
}

std::string TpNFDebitoToStr(TtpNFDebito v) { return CodigoToStr(v, kTpNFDebito); }
// Debit and credit note types have only the reader that takes the type name, with no `ok` form.
TtpNFDebito StrToTpNFDebito(std::string_view s) { return StrToCodigo<TtpNFDebito>(s, kTpNFDebito, "TtpNFDebito"); }

std::string TpNFCreditoToStr(TtpNFCredito v) { return CodigoToStr(v, kTpNFCredito); }
TtpNFCredito StrToTpNFCredito(std::string_view s) {
    return StrToCodigo<TtpNFCredito>(s, kTpNFCredito, "TtpNFCredito");
}

std::string TpEnteGovToStr(TtpEnteGov v) { return CodigoToStr(v, kTpEnteGov); }
TtpEnteGov StrToTpEnteGov(std::string_view s) { return StrToCodigo<TtpEnteGov>(s, kTpEnteGov, "TtpEnteGov"); }
// Same table as StrToTpEnteGov; a text that is not listed shows in the bool result instead.
bool TryStrToTpEnteGov(std::string_view s, TtpEnteGov& v) { return TryStrToCodigo(s, v, kTpEnteGov); }

std::string TpOperGovToStr(TtpOperGov v) { return CodigoToStr(v, kTpOperGov); }
TtpOperGov StrToTpOperGov(std::string_view s) { return StrToCodigo<TtpOperGov>(s, kTpOperGov, "TtpOperGov"); }
bool TryStrToTpOperGov(std::string_view s, TtpOperGov& v) { return TryStrToCodigo(s, v, kTpOperGov); }

// CRT goes through the paired table kCRT, not the flat-list routines, because one value has two
// codes.
std::string CRTToStr(TCRT v) { return EnumeradoToStr(v, kCRT); }
TCRT StrToCRT(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCRT); }

std::string IndIEDestToStr(TindIEDest v) { return CodigoToStr(v, kIndIEDest); }
// Alias of IndIEDestToStr over the same table.
std::string DestIndIEDestToStr(TindIEDest v) { return CodigoToStr(v, kIndIEDest); }
TindIEDest StrToIndIEDest(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TindIEDest>(ok, s, kIndIEDest); }

std::string ECFModRefToStr(TECFModRef v) { return CodigoToStr(v, kECFModRef); }
TECFModRef StrToECFModRef(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TECFModRef>(ok, s, kECFModRef);
}

std::string IndicadorProcessoToStr(TIndicadorProcesso v) { return CodigoToStr(v, kIndicadorProcesso); }
TIndicadorProcesso StrToIndicadorProcesso(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TIndicadorProcesso>(ok, s, kIndicadorProcesso);
}
// The description comes from the parallel list, so it relies on every value having the same place
// there as in kIndicadorProcesso.
std::string IndicadorProcessoToDescricao(TIndicadorProcesso v) {
    return CodigoToStr(v, kIndicadorProcessoDescricao);
}

std::string TpAtoToStr(TtpAto v) { return CodigoToStr(v, kTpAto); }
TtpAto StrToTpAto(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TtpAto>(ok, s, kTpAto); }

// Both scan the shared state table; unlike its own routines, an unknown
// abbreviation gives -1 and a code is only a state's own IBGE code (90 and 91,
// which the date-time routines take as "DF", give nothing here).
int UFToCUF(std::string_view uf) {
    // UFParaCodigoUF gives 0 for an abbreviation it does not know. That 0 is turned into -1 here,
    // so no unknown abbreviation ever yields 0.
    const int codigo = UFParaCodigoUF(uf);
    return codigo == 0 ? -1 : codigo;
}

// A code is kept only when its abbreviation reads back to the same code. 90 gives "DF", which
// reads back as that state's own code, not 90, so "" comes back.
std::string CUFToUF(int cuf) {
    const std::string uf = CodigoUFParaUF(cuf);
    return UFParaCodigoUF(uf) == cuf ? uf : std::string();
}
