/*
 * Queries one document's situation by access key and applies the result. The key set by
 * SetNFeChave drives DefinirURL (state and model) and DefinirDadosMsg. TratarResposta parses the
 * answer into the public fields and FprotNFe and gathers events through CopiarEventos. On a
 * processed or cancelled status it updates the loaded note with that key through AtualizarNota and
 * AtualizarProcNFe, or saves the events when no note is loaded. FprotNFe, FretCancNFe and
 * FprocEventoNFe carry state between these steps, and Clear recreates them.
 */
#include "fiscal/services/FiscNFeConsulta.h"

#include <algorithm>
#include <filesystem>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

TNFeConsulta::TNFeConsulta(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais) {
    // The three result objects exist from construction, so protNFe(), retCancNFe() and
    // procEventoNFe() can be dereferenced before any query.
    FprotNFe = std::make_unique<TProcNFe>();
    FretCancNFe = std::make_unique<TRetCancNFe>();
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::SetNFeChave(const std::string& valor) {
    // The comparison uses the raw text, so a formatted key with the same digits as the stored one
    // is checked again and stored unchanged.
    if (valor == FNFeChave) return;
    const std::string digitos = fiscstr::ApenasNumeros(valor);
    // A bad key throws before FNFeChave changes, so the previous key stays.
    if (!ValidarChave(digitos)) throw EFiscNFeException("Chave \"" + valor + "\" inválida.");
    FNFeChave = digitos;
}

void TNFeConsulta::Clear() {
    TNFeWebService::Clear();
    Status = stNFeConsulta;
    Layout = LayNfeConsulta;
    ArqEnv = "ped-sit";
    ArqResp = "sit";
    verAplic.clear();
    XMotivo.clear();
    Protocolo.clear();
    versao.clear();
    RetNFeDFe.clear();
    cStat = 0;
    DhRecbto = TDateTime();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // Clear replaces the objects, so references taken earlier from protNFe() and the like refer to
    // freed ones.
    FprotNFe = std::make_unique<TProcNFe>();
    FretCancNFe = std::make_unique<TRetCancNFe>();
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::DefinirURL() {
    cUF = ExtrairUFChaveAcesso(FNFeChave);
    // The environment follows the first loaded note, if any, else the settings. The state and
    // model come from the key, so the key must be set first.
    TpAmb = FNotasFiscais.Count() == 0 ? FPConfiguracoesNFe.WebServices().Ambiente
                                       : FNotasFiscais.Items(0).NFe.Ide.tpAmb;
    LerURL(NomeModelo(ExtrairModeloChaveAcesso(FNFeChave)), UFParaServico(CodigoUFParaUF(cUF)), TpAmb,
           VersaoDFToDbl(FPConfiguracoesNFe.Geral().VersaoDF));
}

void TNFeConsulta::DefinirDadosMsg() {
    DadosMsg = "<consSitNFe xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico + "\"><tpAmb>" +
               TpAmbToStr(TpAmb) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + FNFeChave + "</chNFe></consSitNFe>";
}

bool TNFeConsulta::TratarResposta() {
    ExtrairRetWS({"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
    TRetConsSitNFe r("");
    r.XmlRetorno = RetWS;
    if (!RespostaLida(r.LerXml())) return false;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    XMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = XMotivo;
    // A cancellation, from retCancNFe or a cancellation event, sets Protocolo, DhRecbto and Msg
    // and keeps the authorisation protocol below from replacing them.
    bool cancelado = false;
    if (r.retCancNFe.cStat > 0) {
        *FretCancNFe = r.retCancNFe;
        cancelado = true;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
        Msg = r.xMotivo;
    }
    TProcNFe& p = *FprotNFe;
    p.tpAmb = r.protNFe.tpAmb;
    p.verAplic = r.protNFe.verAplic;
    p.chNFe = r.protNFe.chDFe;
    p.dhRecbto = r.protNFe.dhRecbto;
    p.nProt = r.protNFe.nProt;
    p.digVal = r.protNFe.digVal;
    p.cStat = r.protNFe.cStat;
    p.xMotivo = r.protNFe.xMotivo;
    p.cMsg = r.protNFe.cMsg;
    p.xMsg = r.protNFe.xMsg;
    p.Versao = versao;
    // Events are copied only when the answer has some; otherwise FprocEventoNFe keeps what it
    // held.
    if (r.procEventoNFe.Count() > 0) CopiarEventos(r, cancelado);
    if (!cancelado && !p.nProt.empty()) {
        Protocolo = p.nProt;
        DhRecbto = p.dhRecbto;
        Msg = p.xMotivo;
    }
    // A status that FPNFe judges neither processed nor cancelled returns false before any note or
    // file is touched.
    const bool resultado = FPNFe.CstatProcessado(cStat) || FPNFe.CstatCancelada(cStat);
    if (!resultado) return false;
    // Only the first note whose NumID() equals the key is updated. When notes are loaded but none
    // match, nothing is saved.
    if (FNotasFiscais.Count() > 0) {
        for (int i = 0; i < FNotasFiscais.Count(); ++i)
            if (FNotasFiscais.Items(i).NumID() == FNFeChave) {
                AtualizarNota(FNotasFiscais.Items(i), r);
                break;
            }
    } else if (ExtrairEventos) {
        SalvarEventos();
    }
    return true;
}

void TNFeConsulta::CopiarEventos(const TRetConsSitNFe& r, bool& cancelado) {
    FprocEventoNFe->Clear();
    for (const TRetEventoNFeCollectionItem& item : r.procEventoNFe) {
        // The copy is rebuilt from the raw texts and parsed again with LerXml, so its retEvento
        // list is the one read here.
        TRetEventoNFe& copia = FprocEventoNFe->New().RetEventoNFe;
        copia.XmlRetorno = item.RetEventoNFe.XmlRetorno;
        copia.XML = item.RetEventoNFe.XML;
        copia.LerXml();
        for (const TRetInfEventoCollectionItem& ret : copia.retEvento) {
            const EventoNFe::TRetInfEvento& inf = ret.RetInfEvento;
            // Every cancellation or cancellation-by-substitution event overwrites the protocol, so
            // the last one in the answer wins.
            if (inf.tpEvento != teCancelamento && inf.tpEvento != teCancSubst) continue;
            cancelado = true;
            Protocolo = inf.nProt;
            DhRecbto = inf.dhRegEvento;
            Msg = inf.xMotivo;
        }
    }
}

void TNFeConsulta::AtualizarNota(NotaFiscal& nota, const TRetConsSitNFe& r) {
    const bool canceladoCod = FPNFe.CstatCancelada(cStat);
    const bool atualizarCancelado = FPConfiguracoesNFe.Geral().AtualizarXMLCancelado;
    // Example: a cancelled status with AtualizarXMLCancelado off sets false, but a processed
    // protNFe status sets it back to true. The call below then gets cancelado false and writes the
    // authorisation protocol.
    bool atualizar = !r.XMLprotNFe.empty();
    if (canceladoCod && !atualizarCancelado) atualizar = false;
    if (FPNFe.CstatProcessado(FprotNFe->cStat)) atualizar = true;

    const std::string& digest = nota.NFe.signature.DigestValue;
    // The digest comparison ignores case and is skipped when either value is empty. A mismatch
    // throws before the note is changed.
    if (FPConfiguracoesNFe.Geral().ValidarDigest && !FprotNFe->digVal.empty() && !digest.empty() &&
        fiscstr::Upper(FprotNFe->digVal) != fiscstr::Upper(digest))
        throw EFiscNFeException("DigestValue do documento " + nota.NumID() + " não confere.");

    nota.NFe.procNFe.cStat = cStat;
    if (atualizar) AtualizarProcNFe(nota, r, canceladoCod && atualizarCancelado);

    // The document with its events is built for the matching note even when
    // its XML is not updated (a cancellation with AtualizarXMLCancelado off).
    const std::vector<std::string> eventos = EventosProcessados();
    if (!eventos.empty()) {
        // The nfeProc content comes from the note's current XML, which AtualizarProcNFe may have
        // just rebuilt.
        RetNFeDFe = std::string(CDeclaracaoXMLUTF8) + "<NFeDFe><procNFe versao=\"" + versao + "\">" +
                    ExtrairConteudoTag(nota.XMLOriginal(), "nfeProc") + "</procNFe>";
        for (const std::string& evento : eventos) RetNFeDFe += evento;
        RetNFeDFe += "</NFeDFe>";
    }
    // Files are written only when the note was updated and saving is on.
    if (!atualizar || !FPConfiguracoesNFe.Arquivos().Salvar) return;
    SalvarArquivosNota(nota);
    if (ExtrairEventos) SalvarEventos();
}

void TNFeConsulta::AtualizarProcNFe(NotaFiscal& nota, const TRetConsSitNFe& r, bool cancelado) {
    TProcNFe& proc = nota.NFe.procNFe;
    // A cancellation keeps the note's own XML and regenerates it with the cancellation protocol
    // and time, the status and the query's reason.
    if (cancelado) {
        proc.tpAmb = TpAmb;
        proc.verAplic = verAplic;
        proc.chNFe = r.chNfe;
        proc.dhRecbto = DhRecbto;
        proc.nProt = Protocolo;
        proc.digVal = FprotNFe->digVal;
        proc.cStat = cStat;
        proc.xMotivo = XMotivo;
        proc.Versao = versao;
        nota.GerarXML();
        return;
    }
    const TProcNFe& p = *FprotNFe;
    proc.tpAmb = p.tpAmb;
    proc.verAplic = p.verAplic;
    proc.chNFe = p.chNFe;
    proc.dhRecbto = p.dhRecbto;
    proc.nProt = p.nProt;
    proc.digVal = p.digVal;
    proc.cStat = p.cStat;
    proc.xMotivo = p.xMotivo;
    proc.cMsg = p.cMsg;
    proc.xMsg = p.xMsg;
    proc.Versao = versao;
    TProcNFe wrapper;
    // The note without its declaration and the protocol with single quotes turned into double ones
    // make up the rebuilt nfeProc, which becomes the note's XML.
    wrapper.XML_NFe = RemoverDeclaracaoXML(nota.XMLOriginal());
    wrapper.XML_prot = fiscstr::ReplaceAll(r.XMLprotNFe, "'", "\"");
    // With no version in the answer, the service version is used.
    wrapper.Versao = versao.empty() ? VersaoServico : versao;
    PrepararWrapper(wrapper);
    wrapper.GerarXML();
    nota.SetXMLOriginal(wrapper.Gerador().ArquivoFormatoXML);
}

void TNFeConsulta::SalvarArquivosNota(NotaFiscal& nota) {
    auto& arquivos = FPConfiguracoesNFe.Arquivos();
    // With EmissaoPathNFe on, the note is filed by its emission date; otherwise by the current
    // time.
    const TDateTime data = arquivos.EmissaoPathNFe ? nota.NFe.Ide.dEmi : Now();
    const std::string pasta =
        arquivos.GetPathNFe(data, nota.NFe.Emit.CNPJCPF, nota.NFe.Emit.IE, nota.NFe.Ide.modelo);
    if (!RetNFeDFe.empty()) FPNFe.Gravar(FNFeChave + "-NFeDFe.xml", RetNFeDFe, pasta);
    // An existing file is overwritten in place. GravarXML is also called when there is no file or
    // its name differs from CalcularNomeArquivoCompleto().
    const bool existe = !nota.NomeArq.empty() && std::filesystem::exists(nota.NomeArq);
    if (existe) FPNFe.Gravar(nota.NomeArq, nota.XMLOriginal());
    if (!existe || nota.NomeArq != nota.CalcularNomeArquivoCompleto()) nota.GravarXML();
}

std::vector<std::string> TNFeConsulta::EventosProcessados() const {
    std::vector<std::string> eventos;
    for (const TRetEventoNFeCollectionItem& item : *FprocEventoNFe) eventos.push_back(item.RetEventoNFe.XML);
    return eventos;
}

void TNFeConsulta::SalvarEventos() {
    auto& arquivos = FPConfiguracoesNFe.Arquivos();
    if (!arquivos.SalvarEvento) return;
    for (const TRetEventoNFeCollectionItem& item : *FprocEventoNFe) {
        const EventoNFe::TInfEvento& inf = item.RetEventoNFe.InfEvento;
        // The file is named by the digits of the event id, or by the current time when the id has
        // none. The IE is left out of the folder.
        std::string nome = fiscstr::ApenasNumeros(inf.id);
        if (nome.empty()) nome = DataHoraParaTextoCompacto(Now());
        const std::string pasta = arquivos.GetPathEvento(inf.tpEvento, inf.CNPJ, "", inf.dhEvento);
        FPNFe.Gravar(nome + "-procEventoNFe.xml", item.RetEventoNFe.XML, pasta);
    }
}

// The key serves as the prefix of the request and answer files.
std::string TNFeConsulta::GerarPrefixoArquivo() { return fiscstr::Trim(FNFeChave); }

std::string TNFeConsulta::GerarMsgLog() {
    return "Versão Layout: " + versao + " \r\nIdentificador: " + FNFeChave + " \r\nAmbiente: " + TpAmbToStr(TpAmb) +
           " \r\nVersão Aplicativo: " + verAplic + " \r\nStatus Código: " + std::to_string(cStat) +
           " \r\nStatus Descrição: " + XMotivo + " \r\nUF: " + CodigoUFParaUF(cUF) + " \r\nChave Acesso: " +
           FNFeChave + " \r\nRecebimento: " + DataHoraOuVazio(DhRecbto) +
           " \r\nProtocolo: " + Protocolo + " \r\nDigest Value: " + FprotNFe->digVal + " \r\n";
}
