#include "fiscal/services/FiscNFe.NotaFiscal.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.ValidarRegras.h"
#include "fiscal/nfe/FiscNFe.XmlReader.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/services/FiscDFeDANFe.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"

namespace {

std::string PastaComBarra(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

// The document element is NFe, declaring the namespace as its default: the
// whole text is then the element the schema check takes.
bool RaizEhNFe(const TFiscXmlDocument& documento, const std::string& ns) {
    const xmlNode* raiz = xmlDocGetRootElement(documento.XmlDoc());
    return raiz && xmlStrEqual(raiz->name, BAD_CAST "NFe") && raiz->ns && raiz->ns == raiz->nsDef &&
           !raiz->ns->prefix && xmlStrEqual(raiz->ns->href, BAD_CAST ns.c_str());
}

}  // namespace

// Everything a generation's text depends on: the model, the writer's options
// and CSRT, and the zone the dates are written in; with the alerts it raised.
struct NotaFiscal::TGeracao {
    TNFe Modelo;
    TNFeXmlWriterOptions Opcoes;
    int IdCSRT = 0;
    std::string CSRT;
    TTimeZoneConf Fuso;
    std::vector<std::string> Alertas;

    explicit TGeracao(TNFeXmlWriter& escritor)
        : Opcoes(escritor.Opcoes()), IdCSRT(escritor.IdCSRT), CSRT(escritor.CSRT),
          Alertas(escritor.ListaDeAlertas) {
        Modelo.Assign(escritor.NFe);
        Fuso.Assign(ObterTimeZoneConf());
    }

    // The same input but, perhaps, the QR-code group.
    bool MesmaEntradaForaQRCode(TNFeXmlWriter& escritor) {
        const TinfNFeSupl supl = Modelo.infNFeSupl;
        Modelo.infNFeSupl = escritor.NFe.infNFeSupl;
        const bool mesma = Modelo == escritor.NFe && Opcoes == escritor.Opcoes() && IdCSRT == escritor.IdCSRT &&
                           CSRT == escritor.CSRT && Fuso == ObterTimeZoneConf();
        Modelo.infNFeSupl = supl;
        return mesma;
    }
};

NotaFiscal::NotaFiscal(TFiscNFe& AOwner)
    : FOwner(AOwner), FNFeW(std::make_unique<TNFeXmlWriter>(NFe)), FNFeR(std::make_unique<TNFeXmlReader>(&NFe)) {
    TConfiguracoesNFe& conf = FOwner.Configuracoes();
    NFe.Ide.tpNF = tnSaida;
    NFe.Ide.indPag = ipVista;
    NFe.Ide.verProc = "FiscNFe";
    NFe.Emit.EnderEmit.nro = "SEM NUMERO";
    NFe.Ide.modelo = conf.Geral().ModeloDFCodigo();
    NFe.infNFe.Versao = VersaoDFToDbl(conf.Geral().VersaoDF);
    NFe.Ide.tpAmb = conf.WebServices().Ambiente;
    NFe.Ide.tpEmis = conf.Geral().FormaEmissao;
    if (TFiscDFeDANFe* danfe = FOwner.DANFE()) NFe.Ide.tpImp = danfe->TipoDANFE();
}

NotaFiscal::~NotaFiscal() = default;

void NotaFiscal::SetXMLOriginal(const std::string& texto) {
    FGeracao.reset();
    GuardarXML(texto);
}

// A text from elsewhere (read, set or signed): no tree of a generation is its tree.
void NotaFiscal::GuardarXML(std::string texto) {
    FArvoreAssinada.reset();
    FArvoreGerada.reset();
    FTextoPendente = false;
    GuardarTexto(std::move(texto));
}

void NotaFiscal::GuardarTexto(std::string texto) {
    FXMLOriginal = XmlEhUTF8(texto) ? std::move(texto) : ConverterXMLParaUTF8(texto);
    if (XmlEstaAssinado(FXMLOriginal))
        FXMLAssinado = FXMLOriginal;
    else
        FXMLAssinado.clear();
}

// The generation's tree written as the writer writes it.
void NotaFiscal::EscreverGeracao() {
    if (!FTextoPendente || !FArvoreGerada) return;
    GuardarTexto(FArvoreGerada->Xml());
    FTextoPendente = false;
}

const std::string& NotaFiscal::XMLOriginal() {
    EscreverGeracao();
    return FXMLOriginal;
}

const std::string& NotaFiscal::XMLAssinado() {
    EscreverGeracao();
    if (FXMLAssinado.empty()) Assinar();
    return FXMLAssinado;
}

std::string NotaFiscal::NumID() const { return fiscstr::ApenasNumeros(NFe.infNFe.ID); }
bool NotaFiscal::Confirmada() const { return FOwner.CstatConfirmada(NFe.procNFe.cStat); }
bool NotaFiscal::Processada() const { return FOwner.CstatProcessado(NFe.procNFe.cStat); }
bool NotaFiscal::Cancelada() const { return FOwner.CstatCancelada(NFe.procNFe.cStat); }

void NotaFiscal::CopiarOpcoes() {
    TConfiguracoesNFe& conf = FOwner.Configuracoes();
    TNFeXmlWriterOptions& o = FNFeW->Opcoes();
    o.FormatoAlerta = conf.Geral().FormatoAlerta();
    o.RetirarAcentos = conf.Geral().RetirarAcentos;
    o.RetirarEspacos = conf.Geral().RetirarEspacos;
    o.IdentarXML = conf.Geral().IdentarXML;
    o.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
    o.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
    o.CamposFatObrigatorios = conf.Geral().CamposFatObrigatorios;
    o.ForcarGerarTagRejeicao938 = conf.Geral().ForcarGerarTagRejeicao938;
    o.ForcarGerarTagRejeicao906 = conf.Geral().ForcarGerarTagRejeicao906;
    o.QuebraLinha = conf.WebServices().QuebradeLinha;
    ObterTimeZoneConf().Assign(conf.WebServices().TimeZoneConf);
    FNFeW->IdCSRT = conf.RespTec().IdCSRT;
    FNFeW->CSRT = conf.RespTec().CSRT;
}

std::string NotaFiscal::GerarXML() {
    Gerar();
    return XMLOriginal();
}

void NotaFiscal::Gerar() {
    const std::string idAnterior = NFe.infNFe.ID;
    CopiarOpcoes();
    FNFeW->GerarXml();
    FArvoreAssinada.reset();
    FArvoreGerada = FNFeW->TomarDocumento();
    FTextoPendente = true;
    FXMLOriginal.clear();
    FXMLAssinado.clear();
    FGeracao = std::make_unique<TGeracao>(*FNFeW);
    RenomearSeChaveMudou(idAnterior);
    ListarAlertas();
}

void NotaFiscal::ListarAlertas() {
    Alertas.clear();
    for (const std::string& alerta : FNFeW->ListaDeAlertas) Alertas += alerta + "\r\n";
}

// The generation as GerarXML would make it now: the last one while its
// input is unchanged but, perhaps, the QR code.
void NotaFiscal::AtualizarXML() {
    CopiarOpcoes();
    if (!FGeracao || !FGeracao->MesmaEntradaForaQRCode(*FNFeW) || !AjustarInfNFeSupl()) Gerar();
}

// The last generation with the model's QR-code group; false when only a new
// generation gives it (a group to replace, or one that cannot be appended).
bool NotaFiscal::AjustarInfNFeSupl() {
    FNFeW->ListaDeAlertas = FGeracao->Alertas;
    if (FGeracao->Modelo.infNFeSupl == NFe.infNFeSupl) {
        ListarAlertas();
        return true;
    }
    if (!FGeracao->Modelo.infNFeSupl.qrCode.empty() || !AnexarInfNFeSupl()) return false;
    FGeracao->Modelo.infNFeSupl = NFe.infNFeSupl;
    FGeracao->Alertas = FNFeW->ListaDeAlertas;
    ListarAlertas();
    return true;
}

// The QR-code group appended to the generated NFe right after infNFe, where
// the writer puts it; false when something follows infNFe (a signature) or
// the document is not a bare NFe.
bool NotaFiscal::AnexarInfNFeSupl() {
    TFiscXmlNode* raiz = FArvoreGerada ? FArvoreGerada->Root() : nullptr;
    const xmlNode* ultimo = raiz ? raiz->XmlNode()->last : nullptr;
    if (!ultimo || !xmlStrEqual(raiz->XmlNode()->name, BAD_CAST "NFe") || ultimo->type != XML_ELEMENT_NODE ||
        !xmlStrEqual(ultimo->name, BAD_CAST "infNFe"))
        return false;
    raiz->AppendChild(FNFeW->GerarInfNFeSupl());
    FTextoPendente = true;
    return true;
}

// A file name taken from an older key follows the new one.
void NotaFiscal::RenomearSeChaveMudou(const std::string& idAnterior) {
    if (!NomeArq.empty() && NFe.infNFe.ID != idAnterior)
        NomeArq = CalcularNomeArquivoCompleto("", std::filesystem::path(NomeArq).parent_path().string());
}

// The values come from the Signature element the signer appended last, not
// from the document's data before it.
void NotaFiscal::LerAssinatura(const std::string& assinado) {
    static const std::string inicio = "<Signature";
    size_t p = assinado.rfind(inicio);
    while (p != std::string::npos && p > 0 && assinado.find_first_of(" >", p + inicio.size()) != p + inicio.size())
        p = assinado.rfind(inicio, p - 1);
    TLeitor leitor;
    leitor.Arquivo = p == std::string::npos ? assinado : assinado.substr(p);
    leitor.Grupo = leitor.Arquivo;
    NFe.signature.URI = leitor.rAtributo("Reference URI=").AsString();
    NFe.signature.DigestValue = leitor.rCampo(tcStr, "DigestValue").AsString();
    NFe.signature.SignatureValue = leitor.rCampo(tcStr, "SignatureValue").AsString();
    NFe.signature.X509Certificate = leitor.rCampo(tcStr, "X509Certificate").AsString();
}

// The NFC-e's QR code and consultation address for the model as it stands;
// true when they changed.
bool NotaFiscal::PreencherQRCode() {
    const std::string qrCode = FOwner.GetURLQRCode(NFe);
    const std::string urlChave = NFe.infNFe.Versao >= 4
                                     ? FOwner.GetURLConsultaNFCe(NFe.Ide.cUF, NFe.Ide.tpAmb, NFe.infNFe.Versao)
                                     : NFe.infNFeSupl.urlChave;
    if (qrCode == NFe.infNFeSupl.qrCode && urlChave == NFe.infNFeSupl.urlChave) return false;
    NFe.infNFeSupl.qrCode = qrCode;
    NFe.infNFeSupl.urlChave = urlChave;
    return true;
}

// The XML is generated at most once: the text of an earlier generation from
// the same model is signed as it is, the QR code, which lies outside the
// signed element, goes in before signing; only one that reads the
// signature's digest (the off-line contingency) makes a generation after it.
void NotaFiscal::Assinar() {
    TDFeSSL& ssl = FOwner.SSL();
    if (!ssl.AntesDeAssinar) ssl.ValidarCNPJCertificado(NFe.Emit.CNPJCPF);
    const bool nfce = NFe.Ide.modelo == 65;
    if (nfce) {
        const std::string idAnterior = NFe.infNFe.ID;
        CopiarOpcoes();
        FNFeW->GerarChave();
        RenomearSeChaveMudou(idAnterior);
        PreencherQRCode();
    }
    AtualizarXML();
    std::unique_ptr<TFiscXmlDocument> arvore;
    const std::string assinado = AssinarGeracao(ssl, arvore);
    SetXMLOriginal(assinado);
    if (FXMLOriginal == assinado) FArvoreAssinada = std::move(arvore);
    LerAssinatura(assinado);
    if (nfce && PreencherQRCode()) GerarXML();
    TArquivosConfNFe& arquivos = FOwner.Configuracoes().Arquivos();
    if (arquivos.Salvar && !arquivos.SalvarApenasNFeProcessadas)
        FOwner.Gravar(NomeArq.empty() ? CalcularNomeArquivoCompleto() : NomeArq, FXMLAssinado);
}

// The generation's tree is signed as it stands, without writing its text; a
// failed signing leaves the generation as it was, made again from the same
// input.
std::string NotaFiscal::AssinarGeracao(TDFeSSL& ssl, std::unique_ptr<TFiscXmlDocument>& assinada) {
    if (!FArvoreGerada) Gerar();
    assinada = std::move(FArvoreGerada);
    try {
        return ssl.Assinar(assinada, "NFe", "infNFe");
    } catch (...) {
        Gerar();
        throw;
    }
}

// The schema of the note's layout; a missing file is named in full.
std::string NotaFiscal::ArquivoSchema() const {
    TGeralConfNFe& geral = FOwner.Configuracoes().Geral();
    const TLayOut layout =
        FOwner.EhAutorizacao(geral.VersaoDF, geral.ModeloDF, NFe.Ide.cUF) ? LayNfeAutorizacao : LayNfeRecepcao;
    const std::string arquivo = FOwner.GerarNomeArqSchema(layout, NFe.infNFe.Versao);
    if (!arquivo.empty()) return arquivo;
    const std::string procurado = FOwner.Configuracoes().Arquivos().PathSchemas() +
                                  SchemaNFeToStr(LayOutToSchema(layout)) + SeparadorVersaoSchema +
                                  FormatarVersao(NFe.infNFe.Versao) + ".xsd";
    throw EFiscNFeException("Arquivo \r\n" + procurado + "\r\nNão encontrado");
}

// The NFe element is checked; the signer's tree when it is that element, as
// it is when the note was signed here.
void NotaFiscal::Validar() {
    const std::string schema = ArquivoSchema();
    std::string erro;
    bool ok = false;
    if (FArvoreAssinada && RaizEhNFe(*FArvoreAssinada, FOwner.GetNameSpaceURI())) {
        ok = FOwner.SSL().Validar(*FArvoreAssinada, schema, erro);
    } else {
        EscreverGeracao();
        const std::string& xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
        const std::string elemento = ExtrairElementoXml(xml, "NFe", FOwner.GetNameSpaceURI());
        if (elemento.empty())
            erro = "NFe não encontrada no XML";
        else
            ok = FOwner.SSL().Validar(elemento, schema, erro);
    }
    if (ok) return;
    ErroValidacao = "Falha na validação dos dados da nota: " + std::to_string(NFe.Ide.nNF) + "\r\n" + Alertas;
    ErroValidacaoCompleto = ErroValidacao + "\r\n" + erro;
    throw EFiscNFeException(FOwner.Configuracoes().Geral().ExibirErroSchema ? ErroValidacaoCompleto
                                                                             : ErroValidacao);
}

bool NotaFiscal::VerificarAssinatura() {
    EscreverGeracao();
    const std::string xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
    const std::string elemento = ExtrairElementoXml(xml, "NFe", FOwner.GetNameSpaceURI());
    std::string erro;
    bool ok = false;
    if (elemento.empty())
        erro = "NFe não encontrada no XML";
    else
        ok = FOwner.SSL().VerificarAssinatura(elemento, erro, "infNFe");
    if (!ok)
        ErroValidacao = "Falha na validação da assinatura da nota: " + std::to_string(NFe.Ide.nNF) + "\r\n" + erro;
    return ok;
}

bool NotaFiscal::ValidarRegrasdeNegocios() {
    TConfiguracoesNFe& conf = FOwner.Configuracoes();
    try {
        TContextoRegrasNFe contexto;
        contexto.tpAmb = TpAmbToStr(conf.WebServices().Ambiente);
        contexto.Agora = DataHoraAtualUF(conf.WebServices().TimeZoneConf, conf.WebServices().UF());
        const std::string& idCSC = conf.Geral().IdCSC();
        if (!idCSC.empty()) contexto.CSCs[std::atoi(idCSC.c_str())] = conf.Geral().CSC();
        ErroRegrasdeNegocios.clear();
        for (const TRegraViolada& r : TNFeValidarRegras::Validar(TDadosRegrasNFe::DoModelo(NFe), contexto))
            ErroRegrasdeNegocios += (ErroRegrasdeNegocios.empty() ? "" : "\r\n") + std::to_string(r.cStat) + " - " +
                                    r.xMotivo;
    } catch (const std::exception& e) {
        ErroRegrasdeNegocios = std::string("Erro ao validar as regras de negócio: ") + e.what();
    }
    return ErroRegrasdeNegocios.empty();
}

bool NotaFiscal::LerXML(const std::string& texto) {
    SetXMLOriginal(texto);
    FNFeR->Arquivo = FXMLOriginal;
    FNFeR->LerXml();
    return true;
}

std::string NotaFiscal::CalcularNomeArquivoCompleto(std::string nome, std::string pasta) {
    if (nome.empty()) {
        const std::string id = NumID();
        if (id.empty()) throw EFiscNFeException("ID Inválido. Impossível Salvar XML");
        nome = id + "-nfe.xml";
    }
    if (!std::filesystem::path(nome).parent_path().empty()) return nome;
    if (pasta.empty()) {
        TArquivosConfNFe& arquivos = FOwner.Configuracoes().Arquivos();
        const TDateTime data = arquivos.EmissaoPathNFe ? NFe.Ide.dEmi : Now();
        pasta = arquivos.GetPathNFe(data, NFe.Emit.CNPJCPF, NFe.Emit.IE, NFe.Ide.modelo);
    }
    return PastaComBarra(pasta) + nome;
}

bool NotaFiscal::GravarXML(const std::string& nome, const std::string& pasta) {
    if (XMLOriginal().empty()) GerarXML();
    NomeArq = CalcularNomeArquivoCompleto(nome, pasta);
    return FOwner.Gravar(NomeArq, FXMLOriginal);
}

bool NotaFiscal::GravarStream(std::ostream& stream) {
    if (XMLOriginal().empty()) GerarXML();
    stream.write(FXMLOriginal.data(), static_cast<std::streamsize>(FXMLOriginal.size()));
    return true;
}

bool NotaFiscal::GravarTXT(const std::string& nome, const std::string& pasta) {
    NomeArq = CalcularNomeArquivoCompleto(nome, pasta);
    const std::filesystem::path arquivo = std::filesystem::path(NomeArq).replace_extension(".txt");
    if (arquivo.has_parent_path()) CriarPastas(arquivo.parent_path());
    TGerador gerador;  // no layout loaded: the text is empty
    return gerador.SalvarArquivo(arquivo.string(), fgTXT);
}

void NotaFiscal::ExigirDANFE() const {
    if (!FOwner.DANFE()) throw EFiscNFeException("Componente DA" + FOwner.GetNomeModeloDFe() + " não associado.");
}

void NotaFiscal::Imprimir() {
    ExigirDANFE();
    FOwner.DANFE()->ImprimirDANFE(&NFe);
}

void NotaFiscal::ImprimirPDF() {
    ExigirDANFE();
    FOwner.DANFE()->SetIndexImpressaoIndividual(FOwner.NotasFiscais().IndexOf(*this));
    FOwner.DANFE()->ImprimirDANFEPDF(&NFe);
}

bool NotaFiscal::ImprimirPDF(std::ostream& stream) {
    ExigirDANFE();
    FOwner.DANFE()->SetIndexImpressaoIndividual(FOwner.NotasFiscais().IndexOf(*this));
    FOwner.DANFE()->ImprimirDANFEPDF(stream, &NFe);
    return true;
}

void NotaFiscal::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>* sMensagem, bool EnviaPDF,
                             const std::vector<std::string>* sCC, const std::vector<std::string>* Anexos,
                             const std::vector<std::string>* sReplyTo, bool ManterPDFSalvo,
                             const std::vector<std::string>* sBCC) {
    if (!FOwner.MAIL()) throw EFiscNFeException("Componente FiscMail não associado");
    std::vector<std::string> anexos = Anexos ? *Anexos : std::vector<std::string>();
    std::stringstream xml;
    GravarStream(xml);
    // Only the PDF this call writes is ever deleted.
    std::string pdfFeito;
    if (EnviaPDF && FOwner.DANFE()) {
        ImprimirPDF();
        pdfFeito = FOwner.DANFE()->ArquivoPDF();
        anexos.push_back(pdfFeito);
    }
    auto apagarPDF = [&] {
        std::error_code erro;
        if (!ManterPDFSalvo && !pdfFeito.empty()) std::filesystem::remove(pdfFeito, erro);
    };
    try {
        FOwner.EnviarEmail(sPara, sAssunto, sMensagem, sCC, &anexos, &xml, NumID() + "-nfe.xml", sReplyTo, sBCC);
    } catch (...) {
        apagarPDF();
        throw;
    }
    apagarPDF();
}
