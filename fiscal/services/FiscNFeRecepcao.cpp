/*
 * Sends the loaded signed notes as one enviNFe batch and applies the authority's answer to them.
 * InicializarServico fixes the layout version from the first note and enforces the NFC-e limits.
 * DefinirURL picks the state, the model and the authorisation or reception layout. DefinirDadosMsg
 * builds and size-checks the batch, and TratarResposta reads the answer into FRetorno. When the
 * batch and its protocol are processed, the note whose key matches the protocol receives the
 * protocol fields and an nfeProc text built from its signed XML and the protocol, and is then
 * written under the file settings.
 */
#include "fiscal/services/FiscNFeRecepcao.h"

#include <filesystem>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/nfe/FiscNFe.RetConsSit.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

namespace {

// 500 KB (500 × 1024 bytes), the limit the error text in DefinirDadosMsg names.
constexpr size_t CTamanhoMaximo = 512000;

// The signed NFe element of the text, without what surrounds it.
std::string ElementoNFe(const std::string& assinado) {
    // Cuts away anything before <NFe, such as an XML declaration, and anything after </NFe>. Text
    // lacking either tag goes into the batch whole.
    const size_t ini = assinado.find("<NFe");
    const size_t fim = assinado.find("</NFe>", ini == std::string::npos ? 0 : ini);
    if (ini == std::string::npos || fim == std::string::npos) return assinado;
    return "<NFe" + assinado.substr(ini + 4, fim - ini - 4) + "</NFe>";
}

}  // namespace

TNFeRecepcao::TNFeRecepcao(TFiscNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais) {}

TNFeRecepcao::~TNFeRecepcao() = default;

std::string TNFeRecepcao::Lote() const { return fiscstr::Trim(FLote); }
std::string TNFeRecepcao::Recibo() const { return fiscstr::Trim(FRecibo); }

void TNFeRecepcao::Clear() {
    TNFeWebService::Clear();
    Status = stNFeRecepcao;
    Layout = LayNfeRecepcao;
    ArqEnv = "env-lot";
    ArqResp = "rec";
    versao.clear();
    TMed = 0;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    FRecibo.clear();
    dhRecbto = TDateTime();
    Protocolo.clear();
    TpAmb = FPConfiguracoesNFe.WebServices().Ambiente;
    cUF = FPConfiguracoesNFe.WebServices().UFCodigo();
    // A blank answer object, so GerarMsgLog has something to dereference before any answer is
    // read.
    FRetorno = std::make_unique<TRetConsSitNFe>("");
}

void TNFeRecepcao::InicializarServico() {
    // Compressed sending is refused outright rather than attempted.
    if (Zipado)
        GerarException("O envio compactado do lote (Zipado) não é feito por este sistema: envie o lote sem "
                       "compactar");
    // NFC-e is forced synchronous and limited to one note; loading two NFC-e raises with the count
    // 2 in the message.
    if (FPConfiguracoesNFe.Geral().ModeloDF == moNFCe) {
        Sincrono = true;
        if (FNotasFiscais.Count() > 1)
            GerarException("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: " +
                           std::to_string(FNotasFiscais.Count()));
    }
    bool ok = false;
    // The first note's layout version decides for the whole batch; with no notes, the configured
    // version is used.
    FVersaoDF = FNotasFiscais.Count() > 0 ? DblToVersaoDF(ok, FNotasFiscais.Items(0).NFe.infNFe.Versao)
                                          : FPConfiguracoesNFe.Geral().VersaoDF;
    TNFeWebService::InicializarServico();
    // This is set after the base initialisation, so it is the value that remains for layouts up to
    // 3.10.
    if (FVersaoDF <= ve310) HeaderElement = "nfeCabecMsg";
}

void TNFeRecepcao::DefinirURL() {
    auto& ws = FPConfiguracoesNFe.WebServices();
    std::string modelo = ModeloDFToStr(FPConfiguracoesNFe.Geral().ModeloDF);
    int codigoUF = ws.UFCodigo();
    if (FNotasFiscais.Count() > 0) {
        const TNFe& nfe = FNotasFiscais.Items(0).NFe;
        modelo = std::to_string(nfe.Ide.modelo);
        codigoUF = nfe.Ide.cUF;
        // A note made for an environment other than the configured one stops the sending before
        // any URL is read.
        if (nfe.Ide.tpAmb != ws.Ambiente)
            throw EFiscNFeException("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                    "(Configuracoes.WebServices.Ambiente)");
    }
    TpAmb = ws.Ambiente;
    bool ok = false;
    const TModeloDF modeloDF = StrToModeloDF(ok, modelo);
    // The layout is chosen by version, model and state through the owner. DefinirServicoEAction
    // reads this Layout for layouts up to 3.10.
    Layout = FPNFe.EhAutorizacao(FVersaoDF, modeloDF, codigoUF) ? LayNfeAutorizacao : LayNfeRecepcao;
    LerURL(NomeModelo(modelo), UFParaServico(CodigoUFParaUF(codigoUF)), TpAmb, VersaoDFToDbl(FVersaoDF));
}

void TNFeRecepcao::DefinirServicoEAction() {
    if (FVersaoDF <= ve310) {
        // Layouts up to 3.10 build the service name from the WSDL prefix and the layout DefinirURL
        // chose; 4.00 uses the fixed authorisation service.
        Servico = GerarPrefixoWsdl() + (Layout == LayNfeRecepcao ? "NfeRecepcao2" : "NfeAutorizacao");
        SoapAction = Servico;
    } else {
        DefinirServicoPadrao("NFeAutorizacao4", "/nfeAutorizacaoLote");
    }
    BodyElement = "nfeDadosMsg";
}

void TNFeRecepcao::DefinirDadosMsg() {
    std::string notas;
    // Each note contributes only its NFe element, in load order.
    for (int i = 0; i < FNotasFiscais.Count(); ++i) notas += ElementoNFe(FNotasFiscais.Items(i).XMLAssinado());
    DadosMsg = "<enviNFe xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico + "\"><idLote>" +
               Lote() + "</idLote><indSinc>" + (Sincrono ? "1" : "0") + "</indSinc>" + notas + "</enviNFe>";
    // The check runs on the whole message including the envelope. The error reports whole KB, so
    // 600000 bytes shows as 585.
    if (DadosMsg.size() > CTamanhoMaximo)
        GerarException("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " +
                       std::to_string(DadosMsg.size() / 1024) + " Kbytes");
    // A new sending forgets the old receipt, so GerarPrefixoArquivo names files by the batch until
    // an answer brings a receipt.
    FRecibo.clear();
}

bool TNFeRecepcao::TratarResposta() {
    ExtrairRetWS({"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult", "nfeResultMsg",
                  "nfeResultMsgZip", "nfeRecepcaoLote2Result"});
    // The answer is read into a fresh object; if reading fails, the previous FRetorno and fields
    // stay as they were.
    auto lido = std::make_unique<TRetConsSitNFe>("");
    lido->XmlRetorno = RetWS;
    if (!RespostaLida(lido->LerXmlAutorizacao())) return false;
    FRetorno = std::move(lido);
    const TRetConsSitNFe& r = *FRetorno;
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    dhRecbto = r.dhRecbto;
    cUF = r.cUF;
    FRecibo = r.nRec;
    // The note protocol's status and reason take precedence over the batch's whenever they are
    // present.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = !r.protNFe.xMotivo.empty() ? r.protNFe.xMotivo : r.xMotivo;
    Msg = xMotivo;
    // Returns true only when the batch status is 104 and CstatProcessado accepts the protocol
    // status. A rejected note still leaves its status and reason in cStat and xMotivo.
    if (r.cStat != 104 || !FPNFe.CstatProcessado(r.protNFe.cStat)) return false;
    Protocolo = r.protNFe.nProt;
    // Only the single protocol in the answer is applied, to the note whose key matches; with no
    // match, the notes are left untouched.
    if (NotaFiscal* nota = NotaDaChave(r.protNFe.chDFe)) AtualizarNota(*nota);
    return true;
}

NotaFiscal* TNFeRecepcao::NotaDaChave(const std::string& chave) {
    // Keys are compared as digits only against NumID.
    const std::string digitos = fiscstr::ApenasNumeros(chave);
    for (int i = 0; i < FNotasFiscais.Count(); ++i)
        if (FNotasFiscais.Items(i).NumID() == digitos) return &FNotasFiscais.Items(i);
    return nullptr;
}

void TNFeRecepcao::AtualizarNota(NotaFiscal& nota) {
    const TProcDFe& prot = FRetorno->protNFe;
    // With ValidarDigest on, a protocol digest that differs from the note's raises before anything
    // is written. An empty protocol digest skips the check.
    if (FPConfiguracoesNFe.Geral().ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != nota.NFe.signature.DigestValue)
        throw EFiscNFeException("DigestValue do documento " + nota.NumID() + " não confere.");
    TProcNFe& proc = nota.NFe.procNFe;
    proc.tpAmb = FRetorno->tpAmb;
    proc.verAplic = FRetorno->verAplic;
    proc.chNFe = prot.chDFe;
    proc.dhRecbto = prot.dhRecbto;
    proc.nProt = prot.nProt;
    proc.digVal = prot.digVal;
    proc.cStat = prot.cStat;
    proc.xMotivo = prot.xMotivo;
    proc.cMsg = prot.cMsg;
    proc.xMsg = prot.xMsg;
    proc.XML_prot = FRetorno->XMLprotNFe;

    // The nfeProc holds the signed note without its XML declaration plus the protocol XML, under
    // the service version.
    TProcNFe wrapper;
    wrapper.XML_NFe = RemoverDeclaracaoXML(nota.XMLAssinado());
    wrapper.XML_prot = FRetorno->XMLprotNFe;
    wrapper.Versao = VersaoServico;
    PrepararWrapper(wrapper);
    wrapper.GerarXML();
    // The authorised text replaces the note's original XML before saving, so the file holds the
    // nfeProc.
    nota.SetXMLOriginal(wrapper.Gerador().ArquivoFormatoXML);
    SalvarNota(nota);
}

void TNFeRecepcao::SalvarNota(NotaFiscal& nota) {
    auto& arquivos = FPConfiguracoesNFe.Arquivos();
    // Nothing is saved when saving is off, or when only processed notes are kept and this one is
    // not processed.
    if (!arquivos.Salvar || (arquivos.SalvarApenasNFeProcessadas && !nota.Processada())) return;
    const bool existe = !nota.NomeArq.empty() && std::filesystem::exists(nota.NomeArq);
    // An existing file is overwritten with the nfeProc text. GravarXML also runs when there is no
    // file yet or the stored name differs from the computed one.
    if (existe) FPNFe.Gravar(nota.NomeArq, nota.XMLOriginal());
    if (!existe || nota.NomeArq != nota.CalcularNomeArquivoCompleto()) nota.GravarXML();
}

std::string TNFeRecepcao::GerarPrefixoArquivo() {
    // With a receipt, responses are saved as pro-rec under it; otherwise they are saved as pro-lot
    // under the batch number.
    if (!Recibo().empty()) {
        ArqResp = "pro-rec";
        return Recibo();
    }
    ArqResp = "pro-lot";
    return Lote();
}

std::string TNFeRecepcao::GerarMsgLog() {
    // Reads FRetorno, which Clear or a read answer sets. Status and reason here are the
    // protocol's, not the batch's.
    const TRetConsSitNFe& r = *FRetorno;
    return "Versão Layout: " + r.versao + " \r\nAmbiente: " + TpAmbToStr(r.tpAmb) + " \r\nVersão Aplicativo: " +
           r.verAplic + " \r\nStatus Código: " + std::to_string(r.protNFe.cStat) + " \r\nStatus Descrição: " +
           r.protNFe.xMotivo + " \r\nUF: " + CodigoUFParaUF(r.cUF) + " \r\ndhRecbto: " +
           DataHoraOuVazio(r.dhRecbto) + " \r\nchNFe: " + r.chNfe +
           " \r\n";
}
