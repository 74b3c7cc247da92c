/*
 * Builds the NF-e/NFC-e component on TFiscDFe. The constructor installs the NFe settings, then
 * creates the note list, the correction letters, the event batch, the disablement request and the
 * web services. Service, version and schema look-ups take model, state, environment and version
 * from those settings. Operations check batch sizes, fill the note list or the event batch, and
 * hand it to the web services; refusals go through GerarException. SetStatus fires OnStatusChange
 * on a change, and SetDANFE keeps the layout link and its back-link in step.
 */
#include "fiscal/services/FiscNFe.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/nfe/FiscNFe.CartaCorrecao.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/nfe/FiscNFe.Inut.h"
#include "fiscal/services/FiscDFeDANFe.h"
#include "fiscal/services/FiscNFeQRCode.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"

namespace {

// PoeZeros pads the decimal text with zeros on the left, e.g. (5, 2) gives "05".
std::string Digitos(long long valor, size_t largura) { return fiscstr::PoeZeros(std::to_string(valor), largura); }

// Hundredths of the amount, a half going to the even neighbour.
long long Centavos(const Currency& valor) {
    // Raw holds ten-thousandths, so dividing by 100 gives cents. Raw 12345050 gives 123450 with
    // remainder 50 and an even result, so it stays 123450. Raw 12345150 gives odd 123451, which
    // rounds to 123452.
    const std::int64_t raw = valor.Raw();
    long long centavos = raw / 100;
    const std::int64_t resto = raw % 100;
    if (resto > 50 || (resto == 50 && centavos % 2 != 0)) ++centavos;
    // C++ division truncates toward zero and the remainder keeps the sign, so negatives mirror
    // this: raw -150 gives -1, remainder -50, odd, so -2.
    if (resto < -50 || (resto == -50 && centavos % 2 != 0)) --centavos;
    return centavos;
}

// Weights 4, 3, 2, then 9 down to 2 repeating; 0 when a character is no digit.
int DigitoContingencia(const std::string& chave) {
    // 35 weights, read one per key character by position.
    static const std::string pesos = "43298765432987654329876543298765432";
    int soma = 0;
    for (size_t i = 0; i < chave.size(); ++i) {
        // Any non-digit makes the check digit 0 at once, without summing the rest.
        if (chave[i] < '0' || chave[i] > '9') return 0;
        soma += (chave[i] - '0') * (pesos[i] - '0');
    }
    // Remainders 0 and 1 give 0. A sum of 100 leaves 1, giving 0; a sum of 102 leaves 3, giving 8.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

TFiscNFe::TFiscNFe() {
    // Settings are installed before the members that take *this are created.
    Iniciar(std::make_unique<TConfiguracoesNFe>(this));
    FNotasFiscais = std::make_unique<TNotasFiscais>(*this);
    FCartaCorrecao = std::make_unique<TCartaCorrecao>();
    FEventoNFe = std::make_unique<TEventoNFe>();
    FInutNFe = std::make_unique<TinutNFe>();
    FWebServices = std::make_unique<TWebServices>(*this);
}

TFiscNFe::~TFiscNFe() {
    // The layout is not owned, only unlinked, so its back-pointer never refers to a destroyed
    // component.
    if (FDANFE) FDANFE->SetFiscNFe(nullptr);
}

void TFiscNFe::SetStatus(TStatusFiscNFe stNewStatus) {
    if (stNewStatus == FStatus) return;
    FStatus = stNewStatus;
    if (OnStatusChange) OnStatusChange(*this);
}

void TFiscNFe::SetDANFE(TFiscDFeDANFe* danfe) {
    if (danfe == FDANFE) return;
    // FDANFE is updated before either layout is touched. A call back into SetDANFE with the same
    // pointer then stops at the first check.
    TFiscDFeDANFe* antigo = FDANFE;
    FDANFE = danfe;
    // The old layout is released only when it still points here.
    if (antigo && antigo->FiscNFe() == this) antigo->SetFiscNFe(nullptr);
    if (danfe && danfe->FiscNFe() != this) {
        // A layout linked to another component is taken from it first. That component's
        // SetDANFE(nullptr) clears both sides, then the layout is pointed here.
        if (TFiscNFe* outro = danfe->FiscNFe()) outro->SetDANFE(nullptr);
        danfe->SetFiscNFe(this);
    }
}

std::string TFiscNFe::GetNomeModeloDFe() const {
    // This name picks the service and schema entries and appears in error messages.
    return Configuracoes().Geral().ModeloDF == moNFCe ? "NFCe" : "NFe";
}

std::string TFiscNFe::GetNameSpaceURI() const { return kNamespaceNFe; }

std::string TFiscNFe::NomeServicoToNomeSchema(const std::string& NomeServico) const {
    return ::NomeServicoToNomeSchema(NomeServico);
}

// ---- look-ups

void TFiscNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                                  std::string& SoapAction) {
    TConfiguracoesNFe& conf = Configuracoes();
    std::string local = conf.WebServices().UF();
    // SVC contingency uses the virtual authority's entries instead of the configured state's.
    if (conf.Geral().FormaEmissao == teSVCAN) local = "SVC-AN";
    if (conf.Geral().FormaEmissao == teSVCRS) local = "SVC-RS";
    Versao = VersaoDFToDbl(conf.Geral().VersaoDF);
    // Outputs are cleared so no value from an earlier call survives a look-up that fills nothing.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TFiscDFe::LerServicoDeParams(GetNomeModeloDFe(), local, conf.WebServices().Ambiente, LayOutToServico(LayOutServico),
                                 Versao, URL, Servico, SoapAction);
}

std::string TFiscNFe::LerVersaoDeParams(TLayOut LayOutServico) {
    TConfiguracoesNFe& conf = Configuracoes();
    // Unlike LerServicoDeParams, the place here is always the configured state, even in SVC
    // contingency.
    return FormatarVersao(TFiscDFe::LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(),
                                                      conf.WebServices().Ambiente, LayOutToServico(LayOutServico),
                                                      VersaoDFToDbl(conf.Geral().VersaoDF)));
}

std::string TFiscNFe::GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico) {
    const std::string nome = NomeServicoToNomeSchema(LayOutToServico(ALayOut));
    // A layout with no schema name gives empty without searching the folder.
    return nome.empty() ? nome : AcharArquivoSchema(nome, VersaoServico);
}

std::string TFiscNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico) {
    if (VersaoServico == 0) return {};
    // Only the EPEC schema gets the model suffix: PathSchemas + event name + "NFe" or "NFCe" +
    // separator + version + ".xsd".
    const std::string modelo = ASchemaEventoNFe == schEnvEPEC ? GetNomeModeloDFe() : "";
    return Configuracoes().Arquivos().PathSchemas() + SchemaEventoToStr(ASchemaEventoNFe) + modelo +
           SeparadorVersaoSchema + FormatarVersao(VersaoServico) + ".xsd";
}

TSchemaNFe TFiscNFe::IdentificaSchema(const std::string& AXML) {
    // A note wins over the other markers, so XML holding infNFe is a note even if it also holds
    // events.
    if (AXML.find("<infNFe") != std::string::npos) return schNfe;
    if (AXML.find("<infCanc") != std::string::npos) return schcancNFe;
    if (AXML.find("<infInut") != std::string::npos) return schInutNFe;
    // Text with none of the known markers is also treated as a note.
    if (AXML.find("<infEvento") == std::string::npos) return schNfe;
    const size_t inicio = AXML.find("<tpEvento>");
    const size_t fim = AXML.find("</tpEvento>");
    std::string tipo;
    if (inicio != std::string::npos && fim != std::string::npos && fim > inicio)
        tipo = fiscstr::Trim(AXML.substr(inicio + 10, fim - inicio - 10));
    if (tipo == "110111") return schEnvEventoCancNFe;
    if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240") return schEnvConfRecebto;
    if (tipo == "110140") return schEnvEPEC;
    // Any other or missing type falls to the correction-letter schema.
    return schEnvCCe;
}

std::string TFiscNFe::GetURLQRCode(const TNFe& FNFe) {
    TGeralConfNFe& geral = Configuracoes().Geral();
    // Only this overload gives the QR builder a hash callback: SHA-1 through the component's SSL
    // facade, output in Base64.
    const TNFeQRCode qr(Servicos(), geral.VersaoQRCode, geral.CSC(), geral.IdCSC(), [this](const std::string& texto) {
        return SSL().CalcHash(texto, dgstSHA1, outBase64, true);
    });
    return qr.GetURLQRCode(FNFe);
}

std::string TFiscNFe::GetURLQRCode(int CUF, TFiscTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                                   const std::string& Destinatario, TDateTime DataHoraEmissao, Currency ValorTotalNF,
                                   Currency ValorTotalICMS, const std::string& DigestValue, double Versao) {
    TGeralConfNFe& geral = Configuracoes().Geral();
    const TNFeQRCode qr(Servicos(), geral.VersaoQRCode, geral.CSC(), geral.IdCSC());
    return qr.GetURLQRCode(CUF, TipoAmbiente, AChaveNFe, Destinatario, DataHoraEmissao, ValorTotalNF,
                           ValorTotalICMS, DigestValue, Versao);
}

std::string TFiscNFe::GetURLConsultaNFCe(int CUF, TFiscTipoAmbiente TipoAmbiente, double Versao) {
    TGeralConfNFe& geral = Configuracoes().Geral();
    const TNFeQRCode qr(Servicos(), geral.VersaoQRCode, geral.CSC(), geral.IdCSC());
    return qr.GetURLConsultaNFCe(CUF, TipoAmbiente, Versao);
}

TVersaoQrCode TFiscNFe::AjustarVersaoQRCode(TVersaoQrCode AVersaoQRCode, TVersaoDF AVersaoXML) {
    return TNFeQRCode::AjustarVersaoQRCode(AVersaoQRCode, AVersaoXML);
}

bool TFiscNFe::EhAutorizacao(TVersaoDF AVersao, TModeloDF AModelo, int AUFCodigo) {
    // (ve310, moNFCe, 13) gives false. (ve400, moNFCe, 13) skips the first test and gives true.
    // Any other version gives false.
    if (AModelo == moNFCe && AVersao == ve310) return AUFCodigo != 13;
    return AVersao == ve310 || AVersao == ve400;
}

std::string TFiscNFe::GerarChaveContingencia(const TNFe& FNFe) {
    const bool exterior = FNFe.Dest.EnderDest.UF == "EX";
    std::string chave;
    if (exterior) {
        chave = "99";
    } else {
        // The first two digits of the municipality code, e.g. 1234567 gives "12". Outgoing notes
        // use the destination's code, others the emitter's.
        const int cMun = FNFe.Ide.tpNF == tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun;
        chave = std::to_string(cMun).substr(0, 2);
    }
    const TFiscTipoEmissao tpEmis = FNFe.Ide.tpEmis;
    const bool contingencia =
        tpEmis == teContingencia || tpEmis == teFSDA || tpEmis == teSVCAN || tpEmis == teSVCRS;
    // Only the four contingency forms put their own code here; every other form writes "0".
    chave += contingencia ? TipoEmissaoToStr(tpEmis) : "0";
    // The destination's document is trimmed and zero-padded to 14; notes to "EX" use 14 zeros.
    chave += exterior ? std::string(14, '0') : fiscstr::PoeZeros(fiscstr::Trim(FNFe.Dest.CNPJCPF), 14);
    // The total in cents, padded to 14: 1234.56 gives "00000000123456".
    chave += Digitos(Centavos(FNFe.Total.ICMSTot.vNF), 14);
    // Each flag is "1" when the amount is non-zero and "2" when it is zero.
    chave += FNFe.Total.ICMSTot.vICMS.Raw() != 0 ? "1" : "2";
    chave += FNFe.Total.ICMSTot.vST.Raw() != 0 ? "1" : "2";
    // Day of month of emission, two digits.
    chave += Digitos(DecodeDateTime(FNFe.Ide.dEmi).day, 2);
    return chave + std::to_string(DigitoContingencia(chave));
}

// ---- operations over the web services

bool TFiscNFe::Enviar(std::int64_t ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
}

bool TFiscNFe::Enviar(const std::string& ALote, bool Imprimir, bool Sincrono, bool Zipado) {
    // Earlier results are cleared before the count checks, so a refused call leaves none behind.
    FWebServices->Enviar.Clear();
    FWebServices->Retorno.Clear();
    const int quantidade = FNotasFiscais->Count();
    // A refusal the log hook handles still sends nothing.
    if (quantidade <= 0) {
        GerarException("ERRO: Nenhuma NF-e adicionada ao Lote");
        return false;
    }
    // Batches are limited to 50 notes.
    if (quantidade > 50) {
        GerarException("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: " +
                       std::to_string(quantidade));
        return false;
    }
    // Each note is signed and then validated before the batch goes out; an exception from either
    // stops the send.
    FNotasFiscais->Assinar();
    FNotasFiscais->Validar();
    const bool resultado = FWebServices->Envia(ALote, Sincrono, Zipado);
    // Printing ignores Envia's result. Only notes marked confirmed are printed, and only when a
    // layout is linked.
    if (Imprimir && FDANFE)
        for (int i = 0; i < FNotasFiscais->Count(); ++i)
            if (FNotasFiscais->Items(i).Confirmada()) FNotasFiscais->Items(i).Imprimir();
    return resultado;
}

bool TFiscNFe::Consultar(const std::string& AChave, bool AExtrairEventos) {
    // Refused only when there are neither notes nor a key.
    if (FNotasFiscais->Count() == 0 && AChave.empty()) {
        GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
        return false;
    }
    if (!AChave.empty()) {
        // A key discards the loaded notes, and the query runs once for that key.
        FNotasFiscais->Clear();
        FWebServices->Consulta.SetNFeChave(AChave);
        FWebServices->Consulta.ExtrairEventos = AExtrairEventos;
        FWebServices->Consulta.Executar();
        return true;
    }
    // Without a key, each loaded note is queried by its NumID. True is returned whatever the
    // queries answered.
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        FWebServices->Consulta.SetNFeChave(FNotasFiscais->Items(i).NumID());
        FWebServices->Consulta.ExtrairEventos = AExtrairEventos;
        FWebServices->Consulta.Executar();
    }
    return true;
}

NotaFiscal* TFiscNFe::NotaDoEvento(const std::string& chave) {
    // An empty key picks the first note; PrepararEvento only calls this with a non-empty list.
    if (chave.empty()) return &FNotasFiscais->Items(0);
    for (int i = 0; i < FNotasFiscais->Count(); ++i)
        if (FNotasFiscais->Items(i).NumID() == chave) return &FNotasFiscais->Items(i);
    return nullptr;
}

void TFiscNFe::PrepararEvento(int indice) {
    EventoNFe::TInfEvento& ev = FEventoNFe->Evento.Items(indice).InfEvento;
    // A correction letter's sequence is the user's and is checked as given.
    if (ev.nSeqEvento == 0 && ev.tpEvento != teCCe) ev.nSeqEvento = 1;
    // The environment always comes from the settings, overriding the event's own value.
    ev.tpAmb = Configuracoes().WebServices().Ambiente;
    // With no notes loaded, the event keeps its own CNPJ, key and protocol.
    if (FNotasFiscais->Count() == 0) return;
    const std::string chave = fiscstr::ApenasNumeros(ev.chNFe);
    NotaFiscal* nota = NotaDoEvento(chave);
    if (!nota) {
        GerarException("Não existe NFe com a chave [" + chave + "] carregada");
        return;
    }
    // A blank CNPJ and an empty key are filled from the matched note.
    if (fiscstr::Trim(ev.CNPJ).empty()) ev.CNPJ = nota->NFe.Emit.CNPJCPF;
    if (chave.empty()) ev.chNFe = nota->NumID();
    // Only a cancellation still lacking a protocol goes on. It takes the note's protocol, and
    // failing that queries the authority, which raises on failure.
    if (ev.tpEvento != teCancelamento || !fiscstr::Trim(ev.detEvento.nProt).empty()) return;
    ev.detEvento.nProt = nota->NFe.procNFe.nProt;
    if (!ev.detEvento.nProt.empty()) return;
    FWebServices->Consulta.SetNFeChave(ev.chNFe);
    FWebServices->Consulta.ExecutarComExcecao();
    ev.detEvento.nProt = FWebServices->Consulta.Protocolo;
}

bool TFiscNFe::EnviarEvento(std::int64_t idLote) {
    const int quantidade = FEventoNFe->Evento.Count();
    if (quantidade <= 0) {
        GerarException("ERRO: Nenhum Evento adicionado ao Lote");
        return false;
    }
    // Event batches hold 1 to 20 events.
    if (quantidade > 20) {
        GerarException("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: " +
                       std::to_string(quantidade));
        return false;
    }
    FWebServices->EnvEvento.idLote = idLote;
    // Every event is prepared before sending; a key with no loaded note is reported through
    // GerarException.
    for (int i = 0; i < quantidade; ++i) PrepararEvento(i);
    return FWebServices->EnvEvento.ExecutarComExcecao();
}

bool TFiscNFe::Cancelamento(const std::string& AJustificativa, std::int64_t ALote) {
    if (FNotasFiscais->Count() == 0) {
        GerarException("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
        return false;
    }
    // A justification the authority would refuse stops before the protocol query.
    TNFeEnvEvento::ConferirTexto(teCancelamento, AJustificativa);
    for (int i = 0; i < FNotasFiscais->Count(); ++i) {
        NotaFiscal& nota = FNotasFiscais->Items(i);
        // Key and protocol come from a fresh query, not from the note itself.
        FWebServices->Consulta.SetNFeChave(nota.NumID());
        FWebServices->Consulta.ExecutarComExcecao();
        const std::string chave = FWebServices->Consulta.NFeChave();
        FEventoNFe->Evento.Clear();
        EventoNFe::TInfEvento& ev = FEventoNFe->Evento.New().InfEvento;
        ev.CNPJ = nota.NFe.Emit.CNPJCPF;
        // The organ code is the key's first two characters when they are digits, otherwise 0.
        ev.SetcOrgao(fiscstr::SoNumeros(chave.substr(0, 2)) ? std::stoi(chave.substr(0, 2)) : 0);
        ev.dhEvento = Now();
        ev.tpEvento = teCancelamento;
        ev.chNFe = chave;
        ev.detEvento.nProt = FWebServices->Consulta.Protocolo;
        ev.detEvento.xJust = fiscstr::Trim(AJustificativa);
        try {
            EnviarEvento(ALote);
        } catch (const std::exception& e) {
            // A failed send is reported with the authority's reason and the original exception.
            // True is returned at the end whatever happened.
            GerarException(FWebServices->EnvEvento.EventoRetorno.xMotivo, &e);
        }
    }
    return true;
}

bool TFiscNFe::Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                          int ANumInicial, int ANumFinal) {
    // The model code comes from the settings; everything else is passed as given.
    FWebServices->Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie,
                            ANumInicial, ANumFinal);
    return true;
}

bool TFiscNFe::EnviarCartaCorrecao(std::int64_t idLote) {
    // The event batch is replaced by field-by-field copies of the correction letters, each typed
    // as a correction letter.
    FEventoNFe->Evento.Clear();
    for (const TInfEventoCollectionItem& origem : FCartaCorrecao->CCe.Evento) {
        const EventoNFe::TInfEvento& o = origem.InfEvento;
        EventoNFe::TInfEvento& d = FEventoNFe->Evento.New().InfEvento;
        d.id = o.id;
        d.SetcOrgao(o.cOrgao());
        d.tpAmb = o.tpAmb;
        d.CNPJ = o.CNPJ;
        d.chNFe = o.chNFe;
        d.dhEvento = o.dhEvento;
        d.nSeqEvento = o.nSeqEvento;
        d.versaoEvento = o.versaoEvento;
        d.detEvento.versao = o.detEvento.versao;
        d.detEvento.descEvento = o.detEvento.descEvento;
        d.detEvento.SetxCondUso(o.detEvento.xCondUso());
        d.detEvento.xCorrecao = o.detEvento.xCorrecao;
        d.tpEvento = teCCe;
    }
    return EnviarEvento(idLote);
}

bool TFiscNFe::ConsultarCadastro(const std::string& AUF, const std::string& ACNPJ, const std::string& AIE,
                                 const std::string& ACPF) {
    // Every request field is overwritten, empty ones too, so nothing from an earlier query carries
    // over.
    TNFeConsultaCadastro& servico = FWebServices->ConsultaCadastro;
    servico.UF = AUF;
    servico.CNPJ = ACNPJ;
    servico.IE = AIE;
    servico.CPF = ACPF;
    return servico.ExecutarComExcecao();
}

bool TFiscNFe::AdministrarCSC(const std::string& ARaizCNPJ, TIndOperacao AIndOP, int AIdCSC,
                              const std::string& ACodigoCSC) {
    TNFeAdministrarCSC& s = FWebServices->AdministrarCSCNFCe;
    s.RaizCNPJ = ARaizCNPJ;
    s.indOP = AIndOP;
    s.idCsc = AIdCSC;
    s.codigoCsc = ACodigoCSC;
    return s.ExecutarComExcecao();
}

bool TFiscNFe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchNFe) {
    TNFeDistribuicaoDFe& s = FWebServices->DistribuicaoDFe;
    s.cUFAutor = AcUFAutor;
    s.CNPJCPF = ACNPJCPF;
    s.ultNSU = AultNSU;
    s.NSU = ANSU;
    s.chNFe = AchNFe;
    return s.ExecutarComExcecao();
}

bool TFiscNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
    // Each wrapper fills one criterion and leaves the other two empty.
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, "", "");
}

bool TFiscNFe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", ANSU, "");
}

bool TFiscNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe) {
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, "", "", AchNFe);
}

// ---- e-mail

void TFiscNFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, std::istream* StreamNFe, const std::string& NomeArq,
                           const std::vector<std::string>* sReplyTo, const std::vector<std::string>* sBCC) {
    SetStatus(stNFeEmail);
    try {
        // On failure the status is set back to stIdle before the exception is rethrown.
        TFiscDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo, sBCC);
    } catch (...) {
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

bool TFiscNFe::GravarStream(std::stringstream& AStream) {
    // XML is generated only when none exists yet; otherwise the existing request text is used as
    // it is.
    if (FEventoNFe->XmlEnvio.empty()) FEventoNFe->GerarXml();
    AStream.str(FEventoNFe->XmlEnvio);
    // Clears the stream flags, rewinds reading to the start and puts writing at the end, so later
    // writes append after the XML.
    AStream.clear();
    AStream.seekg(0);
    AStream.seekp(0, std::ios::end);
    return true;
}

void TFiscNFe::EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                                 const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                                 const std::vector<std::string>* Anexos, const std::vector<std::string>* sReplyTo) {
    // A copy, so adding the PDF leaves the caller's list unchanged.
    std::vector<std::string> anexos = Anexos ? *Anexos : std::vector<std::string>();
    // A registered event goes as its processed event, signed and with the
    // authority's answer; one not yet sent goes as its request.
    std::stringstream xml;
    if (FEventoNFe->Evento.Count() > 0 && !FEventoNFe->Evento[0].RetInfEvento.XML.empty())
        xml.str(FEventoNFe->Evento[0].RetInfEvento.XML);
    else
        GravarStream(xml);
    // The PDF is made first so that ArquivoPDF names the event just printed.
    ImprimirEventoPDF();
    // A log hook that took the missing layout in hand leaves no PDF to add.
    if (FDANFE) anexos.push_back(FDANFE->ArquivoPDF());
    // With no events the attachment is named just "-procEventoNFe.xml"; the blind-copy list is not
    // passed on.
    const std::string id = FEventoNFe->Evento.Count() > 0 ? FEventoNFe->Evento[0].InfEvento.id : std::string();
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &xml, fiscstr::ApenasNumeros(id) + "-procEventoNFe.xml",
                sReplyTo);
}
