#pragma once
// Code tables of the NF-e/NFC-e layout: the enumerations the document model, the
// event model and the fiscal component use as field types, and the converters
// between their values and the layout's code texts.
//
// Shapes of the converters (see FiscCodigosNFe.Tabelas.h for the two families):
//   XToStr(value)                  -> code text
//   StrToX(ok, s)                  -> value, lenient; ok tells whether s was listed
//   StrToX(s)                      -> value, strict; raises EFiscException
//   TryStrToX(s, value)            -> true when s was found (value written only then)
//   XToDescricao(value[, ...])     -> printed text
// Enumerations keep their declared order: ordinals are stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "fiscal/codes/FiscCodigosNFe.Tabelas.h"

// ---------------------------------------------------------------------------
// Identification, environment, party and state codes
// ---------------------------------------------------------------------------

enum TFiscTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
enum TFiscTipoEmissao {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
enum TFiscTipoAmbiente { taProducao, taHomologacao };
enum TFiscProcessoEmissao {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
enum TTipoNFe { tnEntrada, tnSaida };
enum TFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito };
enum TDestinoOperacao { doInterna, doInterestadual, doExterior };
enum TConsumidorFinal { cfNao, cfConsumidorFinal };
enum TPresencaComprador {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros
};
enum TindIntermed { iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador };
enum TtpNFDebito {
    tdNenhum, tdTransferenciaCreditoCooperativa, tdAnulacao, tdDebitosNaoProcessadas, tdMultaJuros,
    tdTransferenciaCreditoSucessao, tdPagamentoAntecipado, tdPerdaEmEstoque, tdDesenquadramentodoSN
};
enum TtpNFCredito {
    tcNenhum, tcMultaJuros, tcApropriacaoCreditoPresumido, tcRetorno, tcReducaoValores,
    tcTransferenciaCreditoSucessao
};
enum TtpEnteGov { tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios };
enum TtpOperGov { togNenhum, togFornecimento, togRecebimentoPag };
enum TCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
enum TindIEDest { inContribuinte, inIsento, inNaoContribuinte };
enum TECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
enum TIndicadorProcesso { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros };
enum TtpAto {
    taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF, taConvenioICMS
};

std::string TipoImpressaoToStr(TFiscTipoImpressao v);
std::string TpImpToStr(TFiscTipoImpressao v);
TFiscTipoImpressao StrToTipoImpressao(bool& ok, std::string_view s);

std::string TipoEmissaoToStr(TFiscTipoEmissao v);
TFiscTipoEmissao StrToTipoEmissao(bool& ok, std::string_view s);

std::string TpAmbToStr(TFiscTipoAmbiente v);
std::string TipoAmbienteToStr(TFiscTipoAmbiente v);
TFiscTipoAmbiente StrToTpAmb(bool& ok, std::string_view s);
TFiscTipoAmbiente StrToTipoAmbiente(std::string_view s);
bool TryStrToTipoAmbiente(std::string_view s, TFiscTipoAmbiente& v);

std::string ProcessoEmissaoToStr(TFiscProcessoEmissao v);
std::string ProcEmiToStr(TFiscProcessoEmissao v);
TFiscProcessoEmissao StrToProcessoEmissao(bool& ok, std::string_view s);

std::string TipoNFeToStr(TTipoNFe v);
std::string TpNFToStr(TTipoNFe v);
TTipoNFe StrToTipoNFe(bool& ok, std::string_view s);

std::string FinalidadeNFeToStr(TFinalidadeNFe v);
TFinalidadeNFe StrToFinalidadeNFe(bool& ok, std::string_view s);

std::string DestinoOperacaoToStr(TDestinoOperacao v);
TDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s);

std::string ConsumidorFinalToStr(TConsumidorFinal v);
TConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s);

std::string PresencaCompradorToStr(TPresencaComprador v);
TPresencaComprador StrToPresencaComprador(bool& ok, std::string_view s);

std::string IndIntermedToStr(TindIntermed v);
TindIntermed StrToIndIntermed(bool& ok, std::string_view s);

std::string TpNFDebitoToStr(TtpNFDebito v);
TtpNFDebito StrToTpNFDebito(std::string_view s);

std::string TpNFCreditoToStr(TtpNFCredito v);
TtpNFCredito StrToTpNFCredito(std::string_view s);

std::string TpEnteGovToStr(TtpEnteGov v);
TtpEnteGov StrToTpEnteGov(std::string_view s);
bool TryStrToTpEnteGov(std::string_view s, TtpEnteGov& v);

std::string TpOperGovToStr(TtpOperGov v);
TtpOperGov StrToTpOperGov(std::string_view s);
bool TryStrToTpOperGov(std::string_view s, TtpOperGov& v);

// The list pairs the empty text and "3" with crtRegimeNormal: the forward
// converter gives "3", an empty regime reads as crtRegimeNormal with ok true.
std::string CRTToStr(TCRT v);
TCRT StrToCRT(bool& ok, std::string_view s);

std::string IndIEDestToStr(TindIEDest v);
std::string DestIndIEDestToStr(TindIEDest v);
TindIEDest StrToIndIEDest(bool& ok, std::string_view s);

std::string ECFModRefToStr(TECFModRef v);
TECFModRef StrToECFModRef(bool& ok, std::string_view s);

std::string IndicadorProcessoToStr(TIndicadorProcesso v);
TIndicadorProcesso StrToIndicadorProcesso(bool& ok, std::string_view s);
std::string IndicadorProcessoToDescricao(TIndicadorProcesso v);

std::string TpAtoToStr(TtpAto v);
TtpAto StrToTpAto(bool& ok, std::string_view s);

// IBGE code of a state abbreviation (exact, case-sensitive); -1 when unknown.
int UFToCUF(std::string_view uf);
// Abbreviation of a state's IBGE code; empty when unknown.
std::string CUFToUF(int cuf);

// ---------------------------------------------------------------------------
// Tax situation codes
// ---------------------------------------------------------------------------

enum TOrigemMercadoria {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo, oeVazio
};
enum TCSTIcms {
    cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80,
    cst81, cst90, cstICMSOutraUF, cstICMSSN, cstPart10, cstPart90, cstRep41, cstRep60, cst02, cst15,
    cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74
};
enum TCSOSNIcms {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400,
    csosn500, csosn900
};
enum TDeterminacaoBaseIcms { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum };
// 255 (no named value) is the unset state: it reads from and writes as the empty text.
enum TDeterminacaoBaseIcmsST : std::uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
    dbisMargemValorAgregado, dbisPauta, dbisValordaOperacao
};
// 255 (no named value) is the unset state: it reads from and writes as the empty text.
enum TMotivoDesoneracaoICMS : std::uint8_t {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
    mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros,
    mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016,
    mdiSolicitadoFisco
};
enum TmotRedAdRem { motTranspColetivo, motOutros };
enum TIndicadorEx { tieNenhum, tieSim, tieNao };
enum TIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
enum TCstIpi {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
enum TCSTPis {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53,
    pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72,
    pis73, pis74, pis75, pis98, pis99
};
enum TCSTCofins {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53,
    cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72,
    cof73, cof74, cof75, cof98, cof99
};
enum TIndSomaPISST { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
enum TIndSomaCOFINSST { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
enum TISSQNcSitTrib {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
enum TindISS {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
enum TindIncentivo { iiSim, iiNao };
enum TRegTribISSQN {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
    RTISSMEI, RTISSMEEPP, RTISSNenhum
};
enum TCSTIBSCBS {
    cstNenhum, cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410, cst510,
    cst515, cst550, cst620, cst800, cst810, cst811, cst820, cst830
};
enum TcCredPres {
    cpNenhum, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13
};
enum TCSTIS { cstisNenhum, cstis000, cstis100, cstis200, cstis300, cstis400, cstis500, cstis600 };
enum TTpCredPresIBSZFM {
    tcpNenhum, tcpSemCredito, tcpBensConsumoFinal, tcpBensCapital, tcpBensIntermediarios,
    tcpBensInformaticaOutros
};

std::string OrigemMercadoriaToStr(TOrigemMercadoria v);
std::string OrigToStr(TOrigemMercadoria v);
TOrigemMercadoria StrToOrigemMercadoria(bool& ok, std::string_view s);

// Fixed table of all 33 values; the pseudo-situations write their real codes.
std::string CSTIcmsToStr(TCSTIcms v);
// Codes of the first 25 values only (cstVazio to cst61); empty for the others.
std::string ICMSCSTToStr(TCSTIcms v);
// Reads the pseudo-situations by their own texts: "91", "10part", "90part", "41rep", "60rep".
TCSTIcms StrToCSTIcms(bool& ok, std::string_view s);

std::string CSOSNIcmsToStr(TCSOSNIcms v);
std::string CSOSNToStr(TCSOSNIcms v);
TCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s);
// Suffix of the simplified-regime ICMS group name ("ICMSSN" + suffix).
std::string CSOSNIcmsToGrupoICMSSN(TCSOSNIcms v);

std::string DeterminacaoBaseIcmsToStr(TDeterminacaoBaseIcms v);
TDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, std::string_view s);

std::string DeterminacaoBaseIcmsSTToStr(TDeterminacaoBaseIcmsST v);
TDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, std::string_view s);

std::string MotivoDesoneracaoICMSToStr(TMotivoDesoneracaoICMS v);
TMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, std::string_view s);

std::string MotRedAdRemToStr(TmotRedAdRem v);
TmotRedAdRem StrToMotRedAdRem(bool& ok, std::string_view s);

std::string IndicadorExToStr(TIndicadorEx v);
std::string SimNaoToStr(TIndicadorEx v);
TIndicadorEx StrToIndicadorEx(bool& ok, std::string_view s);

std::string IndicadorTotalToStr(TIndicadorTotal v);
TIndicadorTotal StrToIndicadorTotal(bool& ok, std::string_view s);

std::string IndEscalaToStr(TIndEscala v);
TIndEscala StrToIndEscala(bool& ok, std::string_view s);

std::string CstIpiToStr(TCstIpi v);
TCstIpi StrToCstIpi(bool& ok, std::string_view s);

std::string CSTPisToStr(TCSTPis v);
std::string PISCSTToStr(TCSTPis v);
TCSTPis StrToCSTPis(bool& ok, std::string_view s);

std::string CSTCofinsToStr(TCSTCofins v);
std::string COFINSCSTToStr(TCSTCofins v);
TCSTCofins StrToCSTCofins(bool& ok, std::string_view s);

std::string IndSomaPISSTToStr(TIndSomaPISST v);
TIndSomaPISST StrToIndSomaPISST(bool& ok, std::string_view s);

std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST v);
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, std::string_view s);

std::string ISSQNcSitTribToStr(TISSQNcSitTrib v);
TISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s);

std::string IndISSToStr(TindISS v);
TindISS StrToIndISS(bool& ok, std::string_view s);

std::string IndIncentivoToStr(TindIncentivo v);
std::string ISSQNIndIncentivoToStr(TindIncentivo v);
TindIncentivo StrToIndIncentivo(bool& ok, std::string_view s);

std::string RegTribISSQNToStr(TRegTribISSQN v);
std::string CRegTribToStr(TRegTribISSQN v);
TRegTribISSQN StrToCRegTrib(bool& ok, std::string_view s);

std::string CSTIBSCBSToStr(TCSTIBSCBS v);
TCSTIBSCBS StrToCSTIBSCBS(std::string_view s);
bool TryStrToCSTIBSCBS(std::string_view s, TCSTIBSCBS& v);

std::string CCredPresToStr(TcCredPres v);
TcCredPres StrToCCredPres(std::string_view s);
bool TryStrToCCredPres(std::string_view s, TcCredPres& v);

std::string CSTISToStr(TCSTIS v);
TCSTIS StrToCSTIS(std::string_view s);
bool TryStrToCSTIS(std::string_view s, TCSTIS& v);

std::string TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v);
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(std::string_view s);

// ---------------------------------------------------------------------------
// Payment, card brand, freight, transport and goods codes
// ---------------------------------------------------------------------------

enum TIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
enum TFormaPagamento {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario,
    fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade,
    fpSemPagamento, fpRegimeEspecial, fpOutro, fpPagamentoInstantaneoEstatico,
    fpCreditoEmLojaPorDevolucao, fpFalhaHardware, fpPagamentoPosterior
};
// 255 (no named value) is the unset brand of a payment: it reads from and writes
// as the empty text.
enum TBandeiraCartao : std::uint8_t {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura,
    bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper,
    bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR,
    bcTicket, bcOutros
};
enum TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
enum TModalidadeFrete {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete
};
enum TtpGuia { tpgNenhum, tpgGTA, tpgTTA, tpgDTA, tpgATV, tpgPTV, tpgGTV, tpgGuiaFlorestal };
enum TTipoViaTransp {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto,
    tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
enum TTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
enum TindImport { iiNacional, iiImportado };
enum TTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum TCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
enum TTipoArma { taUsoPermitido, taUsoRestrito };

enum TVersaoDF : int;

std::string IndicadorPagamentoToStr(TIndicadorPagamento v);
std::string IndPagToStr(TIndicadorPagamento v);
TIndicadorPagamento StrToIndicadorPagamento(std::string_view s);
TIndicadorPagamento StrToIndPag(bool& ok, std::string_view s);

std::string FormaPagamentoToStr(TFormaPagamento v);
TFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s);
// fpOutro with a non-empty xPag prints xPag itself.
std::string FormaPagamentoToDescricao(TFormaPagamento v, std::string_view xPag);

std::string BandeiraCartaoToStr(TBandeiraCartao v);
TBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s);
std::string BandeiraCartaoToDescricao(TBandeiraCartao v);

std::string TpIntegraToStr(TtpIntegra v);
std::string CardTpIntegraToStr(TtpIntegra v);
TtpIntegra StrToTpIntegra(bool& ok, std::string_view s);

std::string ModalidadeFreteToStr(TModalidadeFrete v);
TModalidadeFrete StrToModalidadeFrete(bool& ok, std::string_view s);
std::string ModalidadeFreteToDescricao(TModalidadeFrete v, TVersaoDF versao);

std::string TpGuiaToStr(TtpGuia v);
TtpGuia StrToTpGuia(std::string_view s);

std::string TipoViaTranspToStr(TTipoViaTransp v);
TTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s);

std::string TipoIntermedioToStr(TTipoIntermedio v);
TTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s);

std::string IndImportToStr(TindImport v);
TindImport StrToIndImport(bool& ok, std::string_view s);

std::string TipoOperacaoToStr(TTipoOperacao v);
TTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s);
std::string TipoOperacaoToDescricao(TTipoOperacao v);

std::string CondicaoVeiculoToStr(TCondicaoVeiculo v);
TCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, std::string_view s);
std::string CondicaoVeiculoToDescricao(TCondicaoVeiculo v);

std::string TipoArmaToStr(TTipoArma v);
TTipoArma StrToTipoArma(bool& ok, std::string_view s);
std::string TipoArmaToDescricao(TTipoArma v);

// Printed texts of the vehicle fields. An unlisted number prints as the number
// (for the text fields: the text itself) followed by the fallback word.
std::string TpRestToDescricao(int tpRest);
std::string EspVeicToDescricao(int espVeic);
std::string CorDENATRANToDescricao(std::string_view cor);
std::string TpVeicToDescricao(int tpVeic);
std::string TpCombToDescricao(std::string_view tpComb);
std::string VINToDescricao(std::string_view vin);

// ---------------------------------------------------------------------------
// Models, versions, layouts, schemas, services and events
// ---------------------------------------------------------------------------

enum TModeloDF { moNFe, moNFCe };
enum TVersaoDF : int { ve200, ve300, ve310, ve400 };
enum TVersaoQrCode { veqr000, veqr100, veqr200, veqr300 };
enum TLayOut {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
    LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN,
    LayNFeConsNFeDest, LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao,
    LayAdministrarCSCNFCe, LayDistDFeInt, LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe,
    LayURLConsultaNFCe
};
enum TSchemaNFe {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto,
    schEnvEPEC, schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento,
    schconsNFeDest, schdownloadNFe, schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC,
    schCancSubst, schPedProrrog1, schPedProrrog2, schCanPedProrrog1, schCanPedProrrog2,
    schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
    schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega, schAtorInteressadoNFe,
    schInsucessoEntregaNFe, schCancInsucessoEntregaNFe, schConcFinanceira, schCancConcFinanceira,
    schCancGenerico, schPagIntegLibCredPresAdq, schImporALCZFM,
    schPerecPerdaRouboFurtoTranspContratFornec, schFornecNaoRealizPagAntec, schSolicApropCredPres,
    schDestItemConsPessoal, schPerecPerdaRouboFurtoTranspContratAqu,
    schAceiteDebitoApuracaoNotaCredito, schImobilizacaoItem, schSolicApropCredCombustivel,
    schSolicApropCredBensServicos, schManifPedTransfCredIBSSucessao,
    schManifPedTransfCredCBSSucessao, schAtualizacaoDataPrevisaoEntrega
};
enum TSchemaDFe {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
    schprocEventoBPe, schprocGTVe, schprocCTeSimp
};
// Event types of every fiscal document kind. Some codes stand twice, for events
// of different document kinds ("110112", "110115", "110116", "110117",
// "240140", "240150", "240170").
enum TFiscTipoEvento {
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
    teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC,
    teInclusaoCondutor, teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe,
    teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado,
    teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
    teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
    teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado,
    tePrestDesacordo, teGTV, teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2,
    teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar, teCancCteComplementar,
    teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC, teLiberacaoPrazoCanc, teAutorizadoRedespacho,
    teautorizadoRedespIntermed, teAutorizadoSubcontratacao, teautorizadoServMultimodal, teCancSubst,
    teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega, teInclusaoDFe,
    teAutorizadoSubstituicao, teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao,
    teExcessoBagagem, teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe,
    teAtorInteressadoNFe, teComprEntregaCTe, teCancComprEntregaCTe, teConfirmaServMDFe,
    teAlteracaoPagtoServMDFe, teCancPrestDesacordo, teInsucessoEntregaCTe,
    teCancInsucessoEntregaCTe, teInsucessoEntregaNFe, teCancInsucessoEntregaNFe, teConcFinanceira,
    teCancConcFinanceira, teRegistroPassagemMDFe, teCancGenerico, tePagIntegLibCredPresAdq,
    teImporALCZFM, tePerecPerdaRouboFurtoTranspContratFornec, teFornecNaoRealizPagAntec,
    teSolicApropCredPres, teDestItemConsPessoal, tePerecPerdaRouboFurtoTranspContratAqu,
    teAceiteDebitoApuracaoNotaCredito, teImobilizacaoItem, teSolicApropCredCombustivel,
    teSolicApropCredBensServicos, teManifPedTransfCredIBSSucessao, teManifPedTransfCredCBSSucessao,
    teAtualizacaoDataPrevisaoEntrega
};
enum TTipoAutor {
    taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros, taEmpresaSucessora
};
enum TAutorizacao { taNaoPermite, taPermite, taNaoInformar };
enum TIndAceitacao { iaNaoAceite, iaAceite };
enum TtpMotivo { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };
enum TIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
enum TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
enum TModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };

std::string ModeloDFToStr(TModeloDF v);
TModeloDF StrToModeloDF(bool& ok, std::string_view s);
// "NFCe" for moNFCe, "NFe" for every other value.
std::string ModeloDFToNome(TModeloDF v);

std::string VersaoDFToStr(TVersaoDF v);
// 2, 3, 3.1 or 4; 0 for any other value.
double VersaoDFToDbl(TVersaoDF v);
// Below 3 ve200, below 3.1 ve300, below 4 ve310, else ve400; NaN gives ve200. ok is always true.
TVersaoDF DblToVersaoDF(bool& ok, double versao);

std::string VersaoQrCodeToStr(TVersaoQrCode v);
double VersaoQrCodeToDbl(TVersaoQrCode v);

// Service name of an operation in the service-address table; empty for the
// address-only entries.
std::string LayOutToServico(TLayOut v);
// "RecepcaoEvento" reads as LayNFeEventoAN (the last of its three positions).
TLayOut ServicoToLayOut(bool& ok, std::string_view s);
TSchemaNFe LayOutToSchema(TLayOut v);

// Schema file stem: the value's name without "sch" ("Nfe", "consStatServ", ...).
std::string SchemaNFeToStr(TSchemaNFe v);
// Schema stem of an event detail: "e" + the event code; empty for other schemas.
std::string SchemaEventoToStr(TSchemaNFe v);

// Reads a schema attribute such as "resNFe_v1.01.xsd"; raises Exception
// "\"<name>\" não é um valor TSchemaDFe válido." for an unknown name.
TSchemaDFe StrToSchemaDFe(std::string_view s);

std::string TipoEventoToStr(TFiscTipoEvento v);
// Event codes of the NF-e; "110112" reads as teCancSubst, unlisted as teNaoMapeado.
TFiscTipoEvento StrToTpEventoNFe(bool& ok, std::string_view s);
// Folder name of an event type; empty for the types without one.
std::string TipoEventoToNome(TFiscTipoEvento v);

// Reader of event codes for one kind of fiscal document.
using TStrToTpEvento = TFiscTipoEvento (*)(bool& ok, std::string_view s);

struct TStrToTpEventoDFe {
    TStrToTpEvento StrToTpEventoMethod;
    std::string NomeDFe;  // upper case
};

// Registers a reader under a document kind (compared in upper case). A name
// already registered keeps its first reader. Thread-safe.
void RegistrarStrToTpEvento(TStrToTpEvento conversor, std::string_view nomeDFe);
// Reads an event code with the reader registered for the document kind; an
// unregistered kind gives teNaoMapeado and leaves ok untouched.
TFiscTipoEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe);
// Registers the NF-e reader under "NFe". Called once at program start, before
// any fiscal work; calling it again changes nothing.
void RegistrarStrToTpEventoNFe();

std::string TipoAutorToStr(TTipoAutor v);
TTipoAutor StrToTipoAutor(bool& ok, std::string_view s);

std::string AutorizacaoToStr(TAutorizacao v);
TAutorizacao StrToAutorizacao(bool& ok, std::string_view s);

std::string IndAceitacaoToStr(TIndAceitacao v);
TIndAceitacao StrToIndAceitacao(std::string_view s);
bool TryStrToIndAceitacao(std::string_view s, TIndAceitacao& v);

std::string TpMotivoToStr(TtpMotivo v);
TtpMotivo StrToTpMotivo(bool& ok, std::string_view s);

std::string IndOperacaoToStr(TIndOperacao v);
TIndOperacao StrToIndOperacao(bool& ok, std::string_view s);

TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s);
TModal StrToModal(bool& ok, std::string_view s);
