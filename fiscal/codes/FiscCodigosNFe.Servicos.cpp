// Codes that identify what a message is: document model, layout and QR-code
// versions, web-service operations, schema files, event types and the small code
// lists of the event messages; and the registry of event-code readers per kind
// of fiscal document.
#include "fiscal/codes/FiscCodigosNFe.h"

#include <cmath>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Exception.h"

using namespace TabelasCodigos;

namespace {

// Two model codes; ModeloDFToNome below gives "NFCe" only for moNFCe and "NFe" for any other
// value.
constexpr std::string_view kModeloDF[] = {"55", "65"};
// Parallel to kVersaoDFNumero place by place, so "3.10" is 3.1.
constexpr std::string_view kVersaoDF[] = {"2.00", "3.00", "3.10", "4.00"};
// Read by ordinal in VersaoDFToDbl, which checks the bound and gives 0.0 beyond these four
// entries.
constexpr double kVersaoDFNumero[] = {2.0, 3.0, 3.1, 4.0};
constexpr std::string_view kVersaoQrCode[] = {"0", "1", "2", "3"};

// Operations with a service name in the service-address table; the address-only
// entries (QR code and consultation pages) have none and are left out.
constexpr TParCodigo<TLayOut> kServicos[] = {
    {"NfeRecepcao", LayNfeRecepcao},
    {"NfeRetRecepcao", LayNfeRetRecepcao},
    {"NfeCancelamento", LayNfeCancelamento},
    {"NfeInutilizacao", LayNfeInutilizacao},
    {"NfeConsultaProtocolo", LayNfeConsulta},
    {"NfeStatusServico", LayNfeStatusServico},
    {"NfeConsultaCadastro", LayNfeCadastro},
    {"RecepcaoEvento", LayNFeCCe},
    {"RecepcaoEvento", LayNFeEvento},
    {"RecepcaoEvento", LayNFeEventoAN},
    {"NfeConsultaDest", LayNFeConsNFeDest},
    {"NfeDownloadNF", LayNFeDownloadNFe},
    {"NfeAutorizacao", LayNfeAutorizacao},
    {"NfeRetAutorizacao", LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", LayAdministrarCSCNFCe},
    {"NFeDistribuicaoDFe", LayDistDFeInt},
    {"EventoEPEC", LayNFCeEPEC},
};

// Request schema of each operation, by ordinal.
constexpr TSchemaNFe kLayOutSchema[] = {
    schNfe, schconsReciNFe, schcancNFe, schInutNFe, schconsSitNFe, schconsStatServ, schconsCad,
    schenvEvento, schenvEvento, schenvEvento, schconsNFeDest, schdownloadNFe, schNfe, schretEnviNFe,
    schadmCscNFCe, schdistDFeInt, scheventoEPEC, schErro, schErro, schErro,
};

// Names of the schema values, by ordinal; the file stem drops the "sch" prefix.
constexpr std::string_view kSchemaNFeNomes[] = {
    "schErro", "schNfe", "schcancNFe", "schInutNFe", "schEnvCCe", "schEnvEventoCancNFe",
    "schEnvConfRecebto", "schEnvEPEC", "schconsReciNFe", "schconsSitNFe", "schconsStatServ",
    "schconsCad", "schenvEvento", "schconsNFeDest", "schdownloadNFe", "schretEnviNFe",
    "schadmCscNFCe", "schdistDFeInt", "scheventoEPEC", "schCancSubst", "schPedProrrog1",
    "schPedProrrog2", "schCanPedProrrog1", "schCanPedProrrog2", "schManifDestConfirmacao",
    "schManifDestCiencia", "schManifDestDesconhecimento", "schManifDestOperNaoRealizada",
    "schCompEntrega", "schCancCompEntrega", "schAtorInteressadoNFe", "schInsucessoEntregaNFe",
    "schCancInsucessoEntregaNFe", "schConcFinanceira", "schCancConcFinanceira", "schCancGenerico",
    "schPagIntegLibCredPresAdq", "schImporALCZFM", "schPerecPerdaRouboFurtoTranspContratFornec",
    "schFornecNaoRealizPagAntec", "schSolicApropCredPres", "schDestItemConsPessoal",
    "schPerecPerdaRouboFurtoTranspContratAqu", "schAceiteDebitoApuracaoNotaCredito",
    "schImobilizacaoItem", "schSolicApropCredCombustivel", "schSolicApropCredBensServicos",
    "schManifPedTransfCredIBSSucessao", "schManifPedTransfCredCBSSucessao",
    "schAtualizacaoDataPrevisaoEntrega",
};
// Length of "sch", the prefix every name in kSchemaNFeNomes and kSchemaDFeNomes carries.
constexpr std::size_t kPrefixoSchema = 3;

// Each code is "e" followed by the six-digit event code that kTpEventoNFe lists. "e110111", the
// cancellation, uses schcancNFe, and "e110001" uses the generic schCancGenerico.
constexpr TParCodigo<TSchemaNFe> kSchemaEvento[] = {
    {"e110001", schCancGenerico},
    {"e110110", schEnvCCe},
    {"e110111", schcancNFe},
    {"e110112", schCancSubst},
    {"e110140", schEnvEPEC},
    {"e111500", schPedProrrog1},
    {"e111501", schPedProrrog2},
    {"e111502", schCanPedProrrog1},
    {"e111503", schCanPedProrrog2},
    {"e210200", schManifDestConfirmacao},
    {"e210210", schManifDestCiencia},
    {"e210220", schManifDestDesconhecimento},
    {"e210240", schManifDestOperNaoRealizada},
    {"e110130", schCompEntrega},
    {"e110131", schCancCompEntrega},
    {"e110150", schAtorInteressadoNFe},
    {"e110192", schInsucessoEntregaNFe},
    {"e110193", schCancInsucessoEntregaNFe},
    {"e110750", schConcFinanceira},
    {"e110751", schCancConcFinanceira},
    {"e112110", schPagIntegLibCredPresAdq},
    {"e112120", schImporALCZFM},
    {"e112130", schPerecPerdaRouboFurtoTranspContratFornec},
    {"e112140", schFornecNaoRealizPagAntec},
    {"e211110", schSolicApropCredPres},
    {"e211120", schDestItemConsPessoal},
    {"e211124", schPerecPerdaRouboFurtoTranspContratAqu},
    {"e211128", schAceiteDebitoApuracaoNotaCredito},
    {"e211130", schImobilizacaoItem},
    {"e211140", schSolicApropCredCombustivel},
    {"e211150", schSolicApropCredBensServicos},
    {"e212110", schManifPedTransfCredIBSSucessao},
    {"e212120", schManifPedTransfCredCBSSucessao},
    {"e112150", schAtualizacaoDataPrevisaoEntrega},
};

// StrToSchemaDFe returns the place of the matching name as the TSchemaDFe, so this order must
// follow that enumeration: "schresNFe" is 0 and "schprocCTeSimp" is 15.
constexpr std::string_view kSchemaDFeNomes[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe", "schprocCTe",
    "schprocCTeOS", "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe",
    "schresBPe", "schprocBPe", "schprocEventoBPe", "schprocGTVe", "schprocCTeSimp",
};

// Code and folder name of every event type, by ordinal.
struct TLinhaEvento {
    // Six-digit event code, or "-99999" for the unmapped value.
    std::string_view codigo;
    // Folder name, empty for the values that have no folder of their own.
    std::string_view nome;
};

// Indexed directly by the event value in TipoEventoToStr and TipoEventoToNome, so there is one row
// per enumerator, in its order, as the trailing comments mark. Codes repeat across document kinds:
// "110112" is both teEncerramento and teCancSubst, and "110115" is both teNaoEmbarque and
// teInclusaoDFe. So this table only writes codes, and reading is done per kind through the
// registry.
constexpr TLinhaEvento kTiposEvento[] = {
    {"-99999", "NaoMapeado"},  // teNaoMapeado
    {"110110", "CCe"},  // teCCe
    {"110111", "Cancelamento"},  // teCancelamento
    {"210200", "ManifDestConfirmacao"},  // teManifDestConfirmacao
    {"210210", "ManifDestCiencia"},  // teManifDestCiencia
    {"210220", "ManifDestDesconhecimento"},  // teManifDestDesconhecimento
    {"210240", "ManifDestOperNaoRealizada"},  // teManifDestOperNaoRealizada
    {"110112", "Encerramento"},  // teEncerramento
    {"110113", "EPEC"},  // teEPEC
    {"110114", "InclusaoCondutor"},  // teInclusaoCondutor
    {"110160", "MultiModal"},  // teMultiModal
    {"310620", "RegistroPassagem"},  // teRegistroPassagem
    {"510620", "RegistroPassagemBRId"},  // teRegistroPassagemBRId
    {"110140", "EPECNFe"},  // teEPECNFe
    {"610600", "RegistroCTe"},  // teRegistroCTe
    {"610501", "RegistroPassagemNFeCancelado"},  // teRegistroPassagemNFeCancelado
    {"610550", "RegistroPassagemNFeRFID"},  // teRegistroPassagemNFeRFID
    {"610601", "CTeCancelado"},  // teCTeCancelado
    {"610611", "MDFeCancelado"},  // teMDFeCancelado
    {"990900", "VistoriaSuframa"},  // teVistoriaSuframa
    {"111500", "PedProrrog1"},  // tePedProrrog1
    {"111501", "PedProrrog2"},  // tePedProrrog2
    {"111502", "CanPedProrrog1"},  // teCanPedProrrog1
    {"111503", "CanPedProrrog2"},  // teCanPedProrrog2
    {"411500", "EventoFiscoPP1"},  // teEventoFiscoPP1
    {"411501", "EventoFiscoPP2"},  // teEventoFiscoPP2
    {"411502", "EventoFiscoCPP1"},  // teEventoFiscoCPP1
    {"411503", "EventoFiscoCPP2"},  // teEventoFiscoCPP2
    {"610500", "RegistroPassagemNFe"},  // teRegistroPassagemNFe
    {"990910", "ConfInternalizacao"},  // teConfInternalizacao
    {"000000", "CTeAutorizado"},  // teCTeAutorizado
    {"610610", "MDFeAutorizado"},  // teMDFeAutorizado
    {"610110", "PrestDesacordo"},  // tePrestDesacordo
    {"110170", "GTV"},  // teGTV
    {"310610", "MDFeAutorizado2"},  // teMDFeAutorizado2
    {"110115", "NaoEmbarque"},  // teNaoEmbarque
    {"310611", "MDFeCancelado2"},  // teMDFeCancelado2
    {"610614", "MDFeAutorizadoComCTe"},  // teMDFeAutorizadoComCTe
    {"610510", "RegPasNfeProMDFe"},  // teRegPasNfeProMDFe
    {"610514", "RegPasNfeProMDFeCte"},  // teRegPasNfeProMDFeCte
    {"610554", "RegPasAutMDFeComCte"},  // teRegPasAutMDFeComCte
    {"610615", "CancelamentoMDFeAutComCTe"},  // teCancelamentoMDFeAutComCTe
    {"790700", "AverbacaoExportacao"},  // teAverbacaoExportacao
    {"240130", "AutCteComplementar"},  // teAutCteComplementar
    {"240131", "CancCteComplementar"},  // teCancCteComplementar
    {"240140", "CTeSubstituicao"},  // teCTeSubstituicao
    {"240150", "CTeAnulacao"},  // teCTeAnulacao
    {"240160", "LiberacaoEPEC"},  // teLiberacaoEPEC
    {"240170", "LiberacaoPrazoCanc"},  // teLiberacaoPrazoCanc
    {"440130", "AutorizadoRedespacho"},  // teAutorizadoRedespacho
    {"440140", "AutorizadoRedespIntermed"},  // teautorizadoRedespIntermed
    {"440150", "AutorizadoSubcontratacao"},  // teAutorizadoSubcontratacao
    {"440160", "AutorizadoServMultimodal"},  // teautorizadoServMultimodal
    {"110112", "CancelamentoPorSubstituicao"},  // teCancSubst
    {"110116", "AlteracaoPoltrona"},  // teAlteracaoPoltrona
    {"110180", ""},  // teComprEntrega
    {"110181", ""},  // teCancComprEntrega
    {"110115", ""},  // teInclusaoDFe
    {"240140", ""},  // teAutorizadoSubstituicao
    {"240150", ""},  // teAutorizadoAjuste
    {"240170", ""},  // teLiberacaoPrazoCancelado
    {"110116", ""},  // tePagamentoOperacao
    {"110117", "ExcessoBagagem"},  // teExcessoBagagem
    {"310112", "EncerramentoFisco"},  // teEncerramentoFisco
    {"110130", "ComprEntregaNFe"},  // teComprEntregaNFe
    {"110131", "CancComprEntregaNFe"},  // teCancComprEntregaNFe
    {"110150", "AtorInteressadoNFe"},  // teAtorInteressadoNFe
    {"610130", "ComprEntregaCTe"},  // teComprEntregaCTe
    {"610131", "CancComprEntregaCTe"},  // teCancComprEntregaCTe
    {"110117", ""},  // teConfirmaServMDFe
    {"110118", ""},  // teAlteracaoPagtoServMDFe
    {"610111", "CancPrestDesacordo"},  // teCancPrestDesacordo
    {"110190", "InsucessoEntregaCTe"},  // teInsucessoEntregaCTe
    {"110191", "CancInsucessoEntregaCTe"},  // teCancInsucessoEntregaCTe
    {"110192", ""},  // teInsucessoEntregaNFe
    {"110193", ""},  // teCancInsucessoEntregaNFe
    {"110750", "ConcFinanceira"},  // teConcFinanceira
    {"110751", "CancConcFinanceira"},  // teCancConcFinanceira
    {"510630", "RegistroPassagemMDFe"},  // teRegistroPassagemMDFe
    {"110001", "CancGenerico"},  // teCancGenerico
    {"112110", "PagIntegLibCredPresAdq"},  // tePagIntegLibCredPresAdq
    {"112120", "ImporALCZFM"},  // teImporALCZFM
    {"112130", "PerecPerdaRouboFurtoTranspContratFornec"},  // tePerecPerdaRouboFurtoTranspContratFornec
    {"112140", "FornecNaoRealizPagAntec"},  // teFornecNaoRealizPagAntec
    {"211110", "SolicApropCredPres"},  // teSolicApropCredPres
    {"211120", "DestItemConsPessoal"},  // teDestItemConsPessoal
    {"211124", "PerecPerdaRouboFurtoTranspContratAqu"},  // tePerecPerdaRouboFurtoTranspContratAqu
    {"211128", "AceiteDebitoApuracaoNotaCredito"},  // teAceiteDebitoApuracaoNotaCredito
    {"211130", "ImobilizacaoItem"},  // teImobilizacaoItem
    {"211140", "SolicApropCredCombustivel"},  // teSolicApropCredCombustivel
    {"211150", "SolicApropCredBensServicos"},  // teSolicApropCredBensServicos
    {"212110", "ManifPedTransfCredIBSSucessao"},  // teManifPedTransfCredIBSSucessao
    {"212120", "ManifPedTransfCredCBSSucessao"},  // teManifPedTransfCredCBSSucessao
    {"112150", "AtualizacaoDataPrevisaoEntrega"},  // teAtualizacaoDataPrevisaoEntrega
};

// Event codes of the NF-e; "110112" is the cancellation by substitution here.
constexpr TParCodigo<TFiscTipoEvento> kTpEventoNFe[] = {
    {"-99999", teNaoMapeado},
    {"110110", teCCe},
    {"110111", teCancelamento},
    {"110112", teCancSubst},
    {"110140", teEPECNFe},
    {"111500", tePedProrrog1},
    {"111501", tePedProrrog2},
    {"111502", teCanPedProrrog1},
    {"111503", teCanPedProrrog2},
    {"210200", teManifDestConfirmacao},
    {"210210", teManifDestCiencia},
    {"210220", teManifDestDesconhecimento},
    {"210240", teManifDestOperNaoRealizada},
    {"610600", teRegistroCTe},
    {"610614", teMDFeAutorizadoComCTe},
    {"790700", teAverbacaoExportacao},
    {"990900", teVistoriaSuframa},
    {"990910", teConfInternalizacao},
    {"110180", teComprEntrega},
    {"610554", teRegPasAutMDFeComCte},
    {"610510", teRegPasNfeProMDFe},
    {"610615", teCancelamentoMDFeAutComCTe},
    {"610610", teMDFeAutorizado},
    {"110130", teComprEntregaNFe},
    {"110131", teCancComprEntregaNFe},
    {"110150", teAtorInteressadoNFe},
    {"610130", teComprEntregaCTe},
    {"610131", teCancComprEntregaCTe},
    {"610601", teCTeCancelado},
    {"110192", teInsucessoEntregaNFe},
    {"110193", teCancInsucessoEntregaNFe},
    {"610514", teRegPasNfeProMDFeCte},
    {"610500", teRegistroPassagemNFe},
    {"110750", teConcFinanceira},
    {"110751", teCancConcFinanceira},
    {"510630", teRegistroPassagemMDFe},
    {"110001", teCancGenerico},
    {"112110", tePagIntegLibCredPresAdq},
    {"112120", teImporALCZFM},
    {"112130", tePerecPerdaRouboFurtoTranspContratFornec},
    {"112140", teFornecNaoRealizPagAntec},
    {"211110", teSolicApropCredPres},
    {"211120", teDestItemConsPessoal},
    {"211124", tePerecPerdaRouboFurtoTranspContratAqu},
    {"211128", teAceiteDebitoApuracaoNotaCredito},
    {"211130", teImobilizacaoItem},
    {"211140", teSolicApropCredCombustivel},
    {"211150", teSolicApropCredBensServicos},
    {"212110", teManifPedTransfCredIBSSucessao},
    {"212120", teManifPedTransfCredCBSSucessao},
    {"112150", teAtualizacaoDataPrevisaoEntrega},
};

// "8" follows "9", so the value written "8" is the last one.
constexpr std::string_view kTipoAutor[] = {"1", "2", "3", "5", "6", "9", "8"};
// The empty code belongs to the last value.
constexpr std::string_view kAutorizacao[] = {"0", "1", ""};
constexpr std::string_view kIndAceitacao[] = {"0", "1"};
constexpr std::string_view kTpMotivo[] = {"1", "2", "3", "4"};
constexpr std::string_view kIndOperacao[] = {"1", "2", "3"};
constexpr std::string_view kSituacaoDFe[] = {"1", "2", "3", "4"};
// Two-digit codes with a leading zero; "1" is not listed.
constexpr std::string_view kModal[] = {"01", "02", "03", "04", "05", "06"};

// Readers of event codes per document kind, filled at start-up and read afterwards.
class TRegistroStrToTpEvento {
public:
    // In Registrar and Ler alike, names pass through fiscstr::Upper before they are compared, so
    // both sides compare the same form. A later registration under a name already listed is
    // ignored, so the first reader registered for a kind stays.
    void Registrar(TStrToTpEvento conversor, std::string_view nomeDFe) {
        std::string nome = fiscstr::Upper(nomeDFe);
        // Exclusive lock, because push_back may move the vector's storage while a reader is
        // scanning it.
        std::unique_lock trava(mutex_);
        for (const auto& item : itens_) {
            if (item.NomeDFe == nome)
                return;
        }
        itens_.push_back({conversor, std::move(nome)});
    }

    // With no reader registered for the name, the result is teNaoMapeado and `ok` is left as the
    // caller set it, so the caller must initialise it. Registrar keeps names unique, so at most
    // one reader runs.
    TFiscTipoEvento Ler(bool& ok, std::string_view s, std::string_view nomeDFe) const {
        const std::string nome = fiscstr::Upper(nomeDFe);
        // Shared lock: lookups from several threads run together and wait only for a registration.
        std::shared_lock trava(mutex_);
        TFiscTipoEvento resultado = teNaoMapeado;
        for (const auto& item : itens_) {
            if (item.NomeDFe == nome)
                resultado = item.StrToTpEventoMethod(ok, s);
        }
        return resultado;
    }

private:
    // Mutable so that the const Ler can lock it.
    mutable std::shared_mutex mutex_;
    // Each entry pairs a reader with its normalized kind name, in registration order.
    std::vector<TStrToTpEventoDFe> itens_;
};

TRegistroStrToTpEvento& Registro() {
    // Built on the first call, with thread-safe initialisation. A registration made during another
    // file's static initialisation therefore finds it constructed, whatever order the files are
    // initialised in.
    static TRegistroStrToTpEvento registro;
    return registro;
}

} // namespace

std::string ModeloDFToStr(TModeloDF v) { return CodigoToStr(v, kModeloDF); }
TModeloDF StrToModeloDF(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TModeloDF>(ok, s, kModeloDF); }
std::string ModeloDFToNome(TModeloDF v) { return v == moNFCe ? "NFCe" : "NFe"; }

std::string VersaoDFToStr(TVersaoDF v) { return CodigoToStr(v, kVersaoDF); }
double VersaoDFToDbl(TVersaoDF v) {
    // The ordinal is the index; a value outside the four gives 0.0 instead of reading past the
    // array.
    const auto i = static_cast<std::size_t>(v);
    return i < std::size(kVersaoDFNumero) ? kVersaoDFNumero[i] : 0.0;
}
TVersaoDF DblToVersaoDF(bool& ok, double versao) {
    // Every number maps to some version, so `ok` is always set to true.
    ok = true;
    // NaN must be caught first: every comparison with NaN is false, so it would otherwise fall
    // through to ve400. Anything below 3.0, negatives included, is ve200.
    if (std::isnan(versao) || versao < 3.0)
        return ve200;
    // The ranges are half-open: 3.05 gives ve300, exactly 3.1 and 3.99 give ve310, and 4.0 or
    // anything above, infinity included, gives ve400.
    if (versao < 3.1)
        return ve300;
    if (versao < 4.0)
        return ve310;
    return ve400;
}

std::string VersaoQrCodeToStr(TVersaoQrCode v) { return CodigoToStr(v, kVersaoQrCode); }
double VersaoQrCodeToDbl(TVersaoQrCode v) {
    switch (v) {
    case veqr100: return 1.0;
    case veqr200: return 2.0;
    case veqr300: return 3.0;
    default: return 0.0;
    }
}

// "RecepcaoEvento" is the service of three layouts (LayNFeCCe, LayNFeEvento, LayNFeEventoAN). Each
// writes that name, but reading the name back yields a single layout and cannot tell them apart.
std::string LayOutToServico(TLayOut v) { return EnumeradoToStr(v, kServicos); }
TLayOut ServicoToLayOut(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kServicos); }
// Indexed by the layout's ordinal into kLayOutSchema, which has 20 places. Any later layout gives
// schErro, as do the last three places.
TSchemaNFe LayOutToSchema(TLayOut v) {
    const auto i = static_cast<std::size_t>(v);
    return i < std::size(kLayOutSchema) ? kLayOutSchema[i] : schErro;
}

std::string SchemaNFeToStr(TSchemaNFe v) {
    const std::string nome = CodigoToStr(v, kSchemaNFeNomes);
    // Drops the "sch" prefix: schNfe gives "Nfe" and schconsReciNFe gives "consReciNFe". A name of
    // three characters or fewer gives "".
    return nome.size() > kPrefixoSchema ? nome.substr(kPrefixoSchema) : std::string();
}
// Turns an event schema into its "e"-prefixed code, so schEnvCCe gives "e110110".
std::string SchemaEventoToStr(TSchemaNFe v) { return EnumeradoToStr(v, kSchemaEvento); }

TSchemaDFe StrToSchemaDFe(std::string_view s) {
    // Everything from the first '_' on is cut; without a '_' the whole text is kept. So
    // "resNFe_v1.01.xsd" becomes "resNFe".
    std::string nome(s.substr(0, s.find('_')));
    // The prefix test is an exact byte compare, and "sch" is added when it is missing, so "resNFe"
    // and "schresNFe" both match place 0.
    if (nome.compare(0, kPrefixoSchema, "sch") != 0)
        nome = "sch" + nome;
    for (std::size_t i = 0; i < std::size(kSchemaDFeNomes); ++i) {
        if (IgualSemCaixa(kSchemaDFeNomes[i], nome))
            return static_cast<TSchemaDFe>(i);
    }
    // When no name matches, the message names the text after prefixing.
    throw Exception("\"" + nome + "\" não é um valor TSchemaDFe válido.");
}

std::string TipoEventoToStr(TFiscTipoEvento v) {
    const auto i = static_cast<std::size_t>(v);
    // Gives "" for values beyond the table.
    return i < std::size(kTiposEvento) ? std::string(kTiposEvento[i].codigo) : std::string();
}
// Reads through kTpEventoNFe, the NF-e's own list, where "110112" is teCancSubst.
TFiscTipoEvento StrToTpEventoNFe(bool& ok, std::string_view s) { return StrToEnumerado(ok, s, kTpEventoNFe); }
std::string TipoEventoToNome(TFiscTipoEvento v) {
    const auto i = static_cast<std::size_t>(v);
    return i < std::size(kTiposEvento) ? std::string(kTiposEvento[i].nome) : std::string();
}

void RegistrarStrToTpEvento(TStrToTpEvento conversor, std::string_view nomeDFe) {
    Registro().Registrar(conversor, nomeDFe);
}
// Only registered kinds are known. Before RegistrarStrToTpEventoNFe runs, a read for "NFe" gives
// teNaoMapeado and leaves `ok` untouched.
TFiscTipoEvento StrToTpEventoDFe(bool& ok, std::string_view s, std::string_view nomeDFe) {
    return Registro().Ler(ok, s, nomeDFe);
}
// Registers the NF-e reader under "NFe"; calling this again has no effect, because Registrar skips
// a name already listed.
void RegistrarStrToTpEventoNFe() { RegistrarStrToTpEvento(StrToTpEventoNFe, "NFe"); }

std::string TipoAutorToStr(TTipoAutor v) { return CodigoToStr(v, kTipoAutor); }
TTipoAutor StrToTipoAutor(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TTipoAutor>(ok, s, kTipoAutor); }

std::string AutorizacaoToStr(TAutorizacao v) { return CodigoToStr(v, kAutorizacao); }
TAutorizacao StrToAutorizacao(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TAutorizacao>(ok, s, kAutorizacao); }

std::string IndAceitacaoToStr(TIndAceitacao v) { return CodigoToStr(v, kIndAceitacao); }
// Three readers share these codes: this one passes the type name, while the Try form reports a
// text that is not listed through its bool result.
TIndAceitacao StrToIndAceitacao(std::string_view s) {
    return StrToCodigo<TIndAceitacao>(s, kIndAceitacao, "TIndAceitacao");
}
bool TryStrToIndAceitacao(std::string_view s, TIndAceitacao& v) { return TryStrToCodigo(s, v, kIndAceitacao); }

std::string TpMotivoToStr(TtpMotivo v) { return CodigoToStr(v, kTpMotivo); }
TtpMotivo StrToTpMotivo(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TtpMotivo>(ok, s, kTpMotivo); }

std::string IndOperacaoToStr(TIndOperacao v) { return CodigoToStr(v, kIndOperacao); }
TIndOperacao StrToIndOperacao(bool& ok, std::string_view s) {
    return StrToCodigoSemCaixa<TIndOperacao>(ok, s, kIndOperacao);
}

// Only readers exist for these two lists. "4" is the last situation, and the modal codes are two
// digits.
TSituacaoDFe StrToSituacaoDFe(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TSituacaoDFe>(ok, s, kSituacaoDFe); }
TModal StrToModal(bool& ok, std::string_view s) { return StrToCodigoSemCaixa<TModal>(ok, s, kModal); }
