#pragma once
// The NF-e/NFC-e fiscal component: owns the settings, the SSL facade, the
// list of notes, the event batch and the web services; reports progress
// through Status and OnStatusChange; sends notes for authorisation, queries
// protocols, sends events, disables number ranges, e-mails notes, saves XML
// and builds the NFC-e QR code. The receipt layout (DANFE) and the mail
// sender are linked, never owned.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fiscal/base/FiscRelogioAutoridade.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/services/FiscDFe.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

class TCartaCorrecao;
class TEventoNFe;
class TFiscDFeDANFe;
class TinutNFe;
class TNFe;
class TWebServices;

// Ordinals are what the status handler reads.
enum TStatusFiscNFe {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento,
    stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest,
    stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService
};

class TFiscNFe : public TFiscDFe {
public:
    TFiscNFe();
    ~TFiscNFe() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TFiscDFe::Configuracoes()); }
    const TConfiguracoesNFe& Configuracoes() const {
        return static_cast<const TConfiguracoesNFe&>(TFiscDFe::Configuracoes());
    }
    TNotasFiscais& NotasFiscais() { return *FNotasFiscais; }
    TEventoNFe& EventoNFe() { return *FEventoNFe; }
    TCartaCorrecao& CartaCorrecao() { return *FCartaCorrecao; }
    // The disablement request object; the disablement service writes its own.
    TinutNFe& InutNFe() { return *FInutNFe; }
    TWebServices& WebServices() { return *FWebServices; }
    // What the authority's answers say of this terminal's clock, each
    // judged with the one read before it.
    TRelogioAutoridade& RelogioAutoridade() { return FRelogioAutoridade; }

    TStatusFiscNFe Status() const { return FStatus; }
    // A new value is stored and OnStatusChange called; the same value does nothing.
    void SetStatus(TStatusFiscNFe stNewStatus);

    // Linked both ways: the layout's back-link follows. A layout that goes
    // away first unlinks itself with SetDANFE(nullptr).
    TFiscDFeDANFe* DANFE() const { return FDANFE; }
    void SetDANFE(TFiscDFeDANFe* danfe);

    std::string GetNomeModeloDFe() const override;
    std::string GetNameSpaceURI() const override;
    std::string NomeServicoToNomeSchema(const std::string& NomeServico) const override;

    // The look-ups with model, place, environment and version of the settings.
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    using TFiscDFe::LerServicoDeParams;
    std::string LerVersaoDeParams(TLayOut LayOutServico);
    using TFiscDFe::LerVersaoDeParams;

    // The schema file of the layout (exact or closest lower version); empty when none fits.
    std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // The event schema's full name in the schema folder, whether or not it exists.
    std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);
    // The schema of a document by what it holds: a note, an old cancellation,
    // a disablement, or an event by its type (any other type: correction letter).
    static TSchemaNFe IdentificaSchema(const std::string& AXML);

    std::string GetURLQRCode(const TNFe& FNFe);
    std::string GetURLQRCode(int CUF, TFiscTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                             const std::string& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                             Currency ValorTotalICMS, const std::string& DigestValue, double Versao);
    std::string GetURLConsultaNFCe(int CUF, TFiscTipoAmbiente TipoAmbiente, double Versao);
    static TVersaoQrCode AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML);

    static bool CstatConfirmada(int AValue) { return AValue == 100 || AValue == 150; }
    static bool CstatProcessado(int AValue) { return AValue == 100 || AValue == 150; }
    static bool CstatCancelada(int AValue) { return AValue == 101 || AValue == 135 || AValue == 151 || AValue == 155; }
    static bool EhAutorizacao(TVersaoDF AVersao, TModeloDF AModelo, int AUFCodigo);

    // The 36-digit contingency key of a note.
    static std::string GerarChaveContingencia(const TNFe& FNFe);

    // ---- operations over the web services
    bool Enviar(std::int64_t ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);
    bool EnviarEvento(std::int64_t idLote);
    bool Cancelamento(const std::string& AJustificativa, std::int64_t ALote = 0);
    bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                    int ANumInicial, int ANumFinal);
    // Sends the correction letters of CartaCorrecao().CCe as the event batch.
    bool EnviarCartaCorrecao(std::int64_t idLote);
    // The taxpayer register of the state (UF) for one CNPJ, IE or CPF;
    // raises the authority's reason when it finds no one.
    bool ConsultarCadastro(const std::string& AUF, const std::string& ACNPJ, const std::string& AIE = "",
                           const std::string& ACPF = "");
    // CSC administration and DF-e distribution: the arguments go into the
    // service's request, which runs; a refusal raises the authority's reason.
    bool AdministrarCSC(const std::string& ARaizCNPJ, TIndOperacao AIndOP, int AIdCSC,
                        const std::string& ACodigoCSC);
    bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                         const std::string& ANSU, const std::string& AchNFe);
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);

    // Status stNFeEmail while sending, stIdle afterwards (also on failure).
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                     const std::vector<std::string>* sMensagem = nullptr, const std::vector<std::string>* sCC = nullptr,
                     const std::vector<std::string>* Anexos = nullptr, std::istream* StreamNFe = nullptr,
                     const std::string& NomeArq = "", const std::vector<std::string>* sReplyTo = nullptr,
                     const std::vector<std::string>* sBCC = nullptr) override;
    // E-mails the event batch's XML (named after the first event's Id) and
    // its PDF from the linked receipt layout.
    void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem = nullptr,
                           const std::vector<std::string>* sCC = nullptr,
                           const std::vector<std::string>* Anexos = nullptr,
                           const std::vector<std::string>* sReplyTo = nullptr);
    // The event batch's request XML (generated first when empty) into the
    // stream, which is emptied before.
    bool GravarStream(std::stringstream& AStream);

    // ---- prints through the linked receipt layout; without one they raise
    // "Componente DANFE não associado."
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

private:
    bool DANFEAssociado();
    void PrepararEvento(int indice);
    NotaFiscal* NotaDoEvento(const std::string& chave);

    std::unique_ptr<TNotasFiscais> FNotasFiscais;
    std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
    std::unique_ptr<TEventoNFe> FEventoNFe;
    std::unique_ptr<TinutNFe> FInutNFe;
    std::unique_ptr<TWebServices> FWebServices;
    TRelogioAutoridade FRelogioAutoridade;
    TStatusFiscNFe FStatus = stIdle;
    TFiscDFeDANFe* FDANFE = nullptr;
};
