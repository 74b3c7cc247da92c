// Codes of an item's product indicators and taxes (ICMS, IPI, PIS, COFINS,
// ISSQN, IBS/CBS and IS).
#include "fiscal/codes/FiscCodigosNFe.h"

using namespace TabelasCodigos;

namespace {

// Value stored in the uint8_t enumerations for their unset state; each pair list below pairs it
// with the empty text, so EnumeradoToStr writes 255 as "" and StrToEnumerado reads "" back as 255
// with ok true.
constexpr auto kSemValor255 = 255;

// Indexed by TOrigemMercadoria ordinal: oeVazio, ordinal 10, writes as "". The lenient reader
// takes "" to oeVazio with ok true, while an unlisted text such as "X" gives oeNacional with ok
// false.
constexpr std::string_view kOrigemMercadoria[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ""};

// Holds one entry per TCSTIcms value, 33 in all, so the forward converter can index by ordinal;
// for example, cstPart10, ordinal 17, writes "10". The repeated texts are only written, because
// StrToCSTIcms reads kLeituraCSTIcms instead.
constexpr std::string_view kCSTIcms[] = {
    "",   "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90", "90", "SN",
    "10", "90", "41", "60", "02", "15", "53", "61", "01", "12", "13", "14", "21", "72", "73", "74"};

// The printed situation knows only the first 25 values.
constexpr TParCodigo<TCSTIcms> kICMSCST[] = {
    {"", cstVazio},   {"00", cst00},         {"10", cst10},     {"20", cst20},     {"30", cst30},
    {"40", cst40},    {"41", cst41},         {"45", cst45},     {"50", cst50},     {"51", cst51},
    {"60", cst60},    {"70", cst70},         {"80", cst80},     {"81", cst81},     {"90", cst90},
    {"90", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10", cstPart10}, {"90", cstPart90}, {"41", cstRep41},
    {"60", cstRep60}, {"02", cst02},         {"15", cst15},     {"53", cst53},     {"61", cst61},
};

// The reader tells the pseudo-situations apart by texts of their own.
constexpr TParCodigo<TCSTIcms> kLeituraCSTIcms[] = {
    {"", cstVazio},       {"00", cst00},         {"10", cst10},           {"20", cst20},
    {"30", cst30},        {"40", cst40},         {"41", cst41},           {"45", cst45},
    {"50", cst50},        {"51", cst51},         {"60", cst60},           {"70", cst70},
    {"80", cst80},        {"81", cst81},         {"90", cst90},           {"91", cstICMSOutraUF},
    {"SN", cstICMSSN},    {"10part", cstPart10}, {"90part", cstPart90},   {"41rep", cstRep41},
    {"60rep", cstRep60},  {"02", cst02},         {"15", cst15},           {"53", cst53},
    {"61", cst61},
};

// "" reads as csosnVazio with ok true, and an unlisted code also yields csosnVazio but with ok
// false, so callers must test ok to tell the two apart.
constexpr std::string_view kCSOSNIcms[] = {"", "101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
// Uses the same ordinals as kCSOSNIcms, but several values share a group: csosn103, csosn300 and
// csosn400 give "102", csosn203 gives "202", and csosnVazio gives the empty suffix.
constexpr std::string_view kGrupoICMSSN[] = {"", "101", "102", "102", "201", "202", "202", "102", "102", "500", "900"};

// dbiNenhum, the last ordinal, writes as "", and "" reads back as dbiNenhum.
constexpr std::string_view kDeterminacaoBaseIcms[] = {"0", "1", "2", "3", ""};

// Positions follow the ordinals up to the closing unset entry; an unlisted text reads as
// dbisPrecoTabelado, the value at position 0, with ok false.
constexpr TParCodigo<TDeterminacaoBaseIcmsST> kDeterminacaoBaseIcmsST[] = {
    {"0", dbisPrecoTabelado},       {"1", dbisListaNegativa}, {"2", dbisListaPositiva},
    {"3", dbisListaNeutra},         {"4", dbisMargemValorAgregado}, {"5", dbisPauta},
    {"6", dbisValordaOperacao},     {"", static_cast<TDeterminacaoBaseIcmsST>(kSemValor255)},
};

// Codes are not a run of ordinals: mdiDeficienteCondutor, ordinal 9, is "10" and
// mdiSolicitadoFisco, ordinal 13, is "90". An unlisted text reads as mdiTaxi with ok false.
constexpr TParCodigo<TMotivoDesoneracaoICMS> kMotivoDesoneracaoICMS[] = {
    {"1", mdiTaxi},
    {"2", mdiDeficienteFisico},
    {"3", mdiProdutorAgropecuario},
    {"4", mdiFrotistaLocadora},
    {"5", mdiDiplomaticoConsular},
    {"6", mdiAmazoniaLivreComercio},
    {"7", mdiSuframa},
    {"8", mdiVendaOrgaosPublicos},
    {"9", mdiOutros},
    {"10", mdiDeficienteCondutor},
    {"11", mdiDeficienteNaoCondutor},
    {"12", mdiOrgaoFomento},
    {"16", mdiOlimpiadaRio2016},
    {"90", mdiSolicitadoFisco},
    {"", static_cast<TMotivoDesoneracaoICMS>(kSemValor255)},
};

// motTranspColetivo is "1" and motOutros is "9"; any other text reads as motTranspColetivo with ok
// false.
constexpr std::string_view kMotRedAdRem[] = {"1", "9"};
// tieSim writes "1" and tieNao writes "0", against the codes' numeric order; SimNaoToStr reads
// this same table.
constexpr std::string_view kIndicadorEx[] = {"", "1", "0"};

// List order is opposite to the enum's: position 0 holds itNaoSomaTotalNFe ("0"), so an unlisted
// text reads as itNaoSomaTotalNFe, not as ordinal 0, with ok false.
constexpr TParCodigo<TIndicadorTotal> kIndicadorTotal[] = {
    {"0", itNaoSomaTotalNFe},
    {"1", itSomaTotalNFe},
};

// The lenient reader also accepts "s" and "n"; "" reads as ieNenhum with ok true.
constexpr std::string_view kIndEscala[] = {"S", "N", ""};
// Entries follow the enum's declared order, not numeric order: ipi99 is ordinal 3 and ipi01 is
// ordinal 4. Reordering either the array or the enum alone shifts every later code.
constexpr std::string_view kCstIpi[] = {"00", "49", "50", "99", "01", "02", "03",
                                        "04", "05", "51", "52", "53", "54", "55"};

// PIS and COFINS share the same 33 situation codes.
constexpr std::string_view kCSTPisCofins[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// Shared by the PIS ST and COFINS ST indicators, whose enumerations have the same three-value
// layout: ordinal 1 is "0" and ordinal 2 is "1".
constexpr std::string_view kIndSomaST[] = {"", "0", "1"};
// Holds letter codes; because case is ignored, "r" reads as ISSQNcSitTribRETIDA.
constexpr std::string_view kISSQNcSitTrib[] = {"", "N", "R", "S", "I"};
// Each code is the ordinal plus one: iiExigSuspProcessoAdm, ordinal 6, writes "7".
constexpr std::string_view kIndISS[] = {"1", "2", "3", "4", "5", "6", "7"};
constexpr std::string_view kIndIncentivo[] = {"1", "2"};
constexpr std::string_view kRegTribISSQN[] = {"1", "2", "3", "4", "5", "6", "0"};

// Has the same seven pairs as kRegTribISSQN, so CRegTribToStr and RegTribISSQNToStr agree on every
// value. With "0" at position 0, an unlisted text reads as RTISSNenhum with ok false.
constexpr TParCodigo<TRegTribISSQN> kCRegTrib[] = {
    {"0", RTISSNenhum},     {"1", RTISSMicroempresaMunicipal}, {"2", RTISSEstimativa},
    {"3", RTISSSociedadeProfissionais}, {"4", RTISSCooperativa}, {"5", RTISSMEI},
    {"6", RTISSMEEPP},
};

// Read strictly: "" is listed and reads as cstNenhum, while any unlisted or differently cased text
// is rejected.
constexpr std::string_view kCSTIBSCBS[] = {"",    "000", "010", "011", "200", "220", "221",
                                           "222", "400", "410", "510", "515", "550", "620",
                                           "800", "810", "811", "820", "830"};
constexpr std::string_view kCCredPres[] = {"",   "01", "02", "03", "04", "05", "06",
                                           "07", "08", "09", "10", "11", "12", "13"};
constexpr std::string_view kCSTIS[] = {"", "000", "100", "200", "300", "400", "500", "600"};
// Position 0 is "", so tcpNenhum writes as "" and tcpSemCredito writes as "0".
constexpr std::string_view kTpCredPresIBSZFM[] = {"", "0", "1", "2", "3", "4"};

} // namespace

std::string OrigemMercadoriaToStr(TOrigemMercadoria v) { return CodigoToStr(v, kOrigemMercadoria); }
std::string OrigToStr(TOrigemMercadoria v) { return CodigoToStr(v, kOrigemMercadoria); }
TOrigemMercadoria StrToOrigemMercadoria(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TOrigemMercadoria>(ok, s, kOrigemMercadoria);
}

std::string CSTIcmsToStr(TCSTIcms v) { return CodigoToStr(v, kCSTIcms); }
// Walks the 25-entry kICMSCST list. Values after cst61, such as cst01, match no position and write
// as "", while CSTIcmsToStr does write them.
std::string ICMSCSTToStr(TCSTIcms v) { return EnumeradoToStr(v, kICMSCST); }
// Not the inverse of CSTIcmsToStr: cstICMSOutraUF writes "90", which reads back as cst90, and "01"
// is unlisted, so it gives cstVazio with ok false. "10PART" reads as cstPart10 because case is
// ignored.
TCSTIcms StrToCSTIcms(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kLeituraCSTIcms); }

std::string CSOSNIcmsToStr(TCSOSNIcms v) { return CodigoToStr(v, kCSOSNIcms); }
std::string CSOSNToStr(TCSOSNIcms v) { return CodigoToStr(v, kCSOSNIcms); }
TCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TCSOSNIcms>(ok, s, kCSOSNIcms); }
std::string CSOSNIcmsToGrupoICMSSN(TCSOSNIcms v) { return CodigoToStr(v, kGrupoICMSSN); }

std::string DeterminacaoBaseIcmsToStr(TDeterminacaoBaseIcms v) { return CodigoToStr(v, kDeterminacaoBaseIcms); }
TDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TDeterminacaoBaseIcms>(ok, s, kDeterminacaoBaseIcms);
}

std::string DeterminacaoBaseIcmsSTToStr(TDeterminacaoBaseIcmsST v) {
    return EnumeradoToStr(v, kDeterminacaoBaseIcmsST);
}
TDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, std::string_view s) {
    return StrToEnumerado(ok, s, kDeterminacaoBaseIcmsST);
}

std::string MotivoDesoneracaoICMSToStr(TMotivoDesoneracaoICMS v) {
    return EnumeradoToStr(v, kMotivoDesoneracaoICMS);
}
TMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, std::string_view s) {
    return StrToEnumerado(ok, s, kMotivoDesoneracaoICMS);
}

std::string MotRedAdRemToStr(TmotRedAdRem v) { return CodigoToStr(v, kMotRedAdRem); }
TmotRedAdRem StrToMotRedAdRem(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TmotRedAdRem>(ok, s, kMotRedAdRem); }

std::string IndicadorExToStr(TIndicadorEx v) { return CodigoToStr(v, kIndicadorEx); }
std::string SimNaoToStr(TIndicadorEx v) { return CodigoToStr(v, kIndicadorEx); }
TIndicadorEx StrToIndicadorEx(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TIndicadorEx>(ok, s, kIndicadorEx); }

std::string IndicadorTotalToStr(TIndicadorTotal v) { return EnumeradoToStr(v, kIndicadorTotal); }
TIndicadorTotal StrToIndicadorTotal(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kIndicadorTotal); }

std::string IndEscalaToStr(TIndEscala v) { return CodigoToStr(v, kIndEscala); }
TIndEscala StrToIndEscala(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TIndEscala>(ok, s, kIndEscala); }

std::string CstIpiToStr(TCstIpi v) { return CodigoToStr(v, kCstIpi); }
TCstIpi StrToCstIpi(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TCstIpi>(ok, s, kCstIpi); }

// The PIS and COFINS converters index the one shared table, so TCSTPis and TCSTCofins must keep
// the same 33-value order.
std::string CSTPisToStr(TCSTPis v) { return CodigoToStr(v, kCSTPisCofins); }
std::string PISCSTToStr(TCSTPis v) { return CodigoToStr(v, kCSTPisCofins); }
TCSTPis StrToCSTPis(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TCSTPis>(ok, s, kCSTPisCofins); }

std::string CSTCofinsToStr(TCSTCofins v) { return CodigoToStr(v, kCSTPisCofins); }
std::string COFINSCSTToStr(TCSTCofins v) { return CodigoToStr(v, kCSTPisCofins); }
TCSTCofins StrToCSTCofins(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TCSTCofins>(ok, s, kCSTPisCofins); }

std::string IndSomaPISSTToStr(TIndSomaPISST v) { return CodigoToStr(v, kIndSomaST); }
TIndSomaPISST StrToIndSomaPISST(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TIndSomaPISST>(ok, s, kIndSomaST); }

std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST v) { return CodigoToStr(v, kIndSomaST); }
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TIndSomaCOFINSST>(ok, s, kIndSomaST);
}

std::string ISSQNcSitTribToStr(TISSQNcSitTrib v) { return CodigoToStr(v, kISSQNcSitTrib); }
TISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TISSQNcSitTrib>(ok, s, kISSQNcSitTrib);
}

std::string IndISSToStr(TindISS v) { return CodigoToStr(v, kIndISS); }
TindISS StrToIndISS(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TindISS>(ok, s, kIndISS); }

std::string IndIncentivoToStr(TindIncentivo v) { return CodigoToStr(v, kIndIncentivo); }
std::string ISSQNIndIncentivoToStr(TindIncentivo v) { return CodigoToStr(v, kIndIncentivo); }
TindIncentivo StrToIndIncentivo(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TindIncentivo>(ok, s, kIndIncentivo); }

std::string RegTribISSQNToStr(TRegTribISSQN v) { return CodigoToStr(v, kRegTribISSQN); }
std::string CRegTribToStr(TRegTribISSQN v) { return EnumeradoToStr(v, kCRegTrib); }
TRegTribISSQN StrToCRegTrib(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kCRegTrib); }

std::string CSTIBSCBSToStr(TCSTIBSCBS v) { return CodigoToStr(v, kCSTIBSCBS); }
// Compares case-sensitively; an unlisted text raises EFiscException naming "TCSTIBSCBS" and the
// text.
TCSTIBSCBS StrToCSTIBSCBS(std::string_view s) { return StrToCodigo<TCSTIBSCBS>(s, kCSTIBSCBS, "TCSTIBSCBS"); }
// Leaves v unchanged when s is unlisted, since TryStrToCodigo assigns only on a match.
bool TryStrToCSTIBSCBS(std::string_view s, TCSTIBSCBS& v) { return TryStrToCodigo(s, v, kCSTIBSCBS); }

std::string CCredPresToStr(TcCredPres v) { return CodigoToStr(v, kCCredPres); }
TcCredPres StrToCCredPres(std::string_view s) { return StrToCodigo<TcCredPres>(s, kCCredPres, "TcCredPres"); }
bool TryStrToCCredPres(std::string_view s, TcCredPres& v) { return TryStrToCodigo(s, v, kCCredPres); }

std::string CSTISToStr(TCSTIS v) { return CodigoToStr(v, kCSTIS); }
TCSTIS StrToCSTIS(std::string_view s) { return StrToCodigo<TCSTIS>(s, kCSTIS, "TCSTIS"); }
bool TryStrToCSTIS(std::string_view s, TCSTIS& v) { return TryStrToCodigo(s, v, kCSTIS); }

std::string TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v) { return CodigoToStr(v, kTpCredPresIBSZFM); }
// This type has only the strict reader, so an unlisted text always raises.
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(std::string_view s) {
    return StrToCodigo<TTpCredPresIBSZFM>(s, kTpCredPresIBSZFM, "TTpCredPresIBSZFM");
}
