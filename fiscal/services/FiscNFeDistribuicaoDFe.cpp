/*
 * Builds the distDFeInt request for the national distribution service and reads its answer, saving
 * each returned document under a name made only of digits taken from the answer. DefinirDadosMsg
 * checks the arguments through ConferirArgumentos, then picks exactly one query form.
 * TratarResposta reads the answer into retDistDFeInt and, when saving is on, calls SalvarDocumento
 * once per docZip entry, filling ArquivosSalvos in the same order. The helpers in the anonymous
 * namespace turn answer text into padded NSUs, bounded digit strings, dates and file endings.
 */
#include "fiscal/services/FiscNFeDistribuicaoDFe.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscNFeConfiguracoes.h"

namespace {

// Service version passed to LerURL when the address is looked up.
constexpr double CVersaoDistribuicao = 1.01;

// Keeps only the digits and left-pads them to the layout's fifteen, so "123" gives
// "000000000000123".
std::string NSU15(const std::string& nsu) { return fiscstr::PoeZeros(fiscstr::ApenasNumeros(nsu), 15); }

std::string Tag(const std::string& xml, const char* nome) { return fiscstr::Trim(ExtrairConteudoTag(xml, nome)); }

// A number of the answer that goes into a file or folder name: its digits
// when their count fits the layout, "" otherwise (a damaged answer names no
// path of its own).
std::string Numero(const std::string& texto, size_t minimo, size_t maximo) {
    // With minimo 1 and maximo 2, "7" passes but "123" gives "", and the caller then names the
    // file another way.
    const std::string digitos = fiscstr::ApenasNumeros(texto);
    return digitos.size() >= minimo && digitos.size() <= maximo ? digitos : std::string();
}

// The document's own date (emission or event), for the dated folder levels;
// none (so today) when it has none that reads.
TDateTime DataDoDocumento(const std::string& xml, const char* nome) {
    const std::string texto = RemoverFusoHorario(Tag(xml, nome));
    if (texto.empty()) return {};
    try {
        return TextoISOParaDataHora(texto);
    } catch (const std::exception&) {
        return {};
    }
}

// The file-name ending of a document kind; the kind's text itself, which
// comes from the answer, never goes into a name.
std::string Sufixo(const std::string& nomeSchema) {
    if (nomeSchema == "procNFe") return "-nfe.xml";
    if (nomeSchema == "resNFe") return "-resNFe.xml";
    if (nomeSchema == "resEvento") return "-resEvento.xml";
    if (nomeSchema == "procEventoNFe") return "-procEventoNFe.xml";
    return "-dfe.xml";
}

}  // namespace

void TNFeDistribuicaoDFe::Clear() {
    TNFeWebService::Clear();
    // ArquivosSalvos has to be emptied here because TratarResposta only appends to it.
    Status = stDistDFeInt;
    Layout = LayDistDFeInt;
    ArqEnv = "con-dist-dfe";
    ArqResp = "dist-dfe";
    retDistDFeInt = TRetDistDFeInt();
    ArquivosSalvos.clear();
}

void TNFeDistribuicaoDFe::DefinirURL() {
    LerURL("NFe", "AN", FPConfiguracoesNFe.WebServices().Ambiente, CVersaoDistribuicao);
}

// The arguments the layout or the authority would refuse, told before anything is sent.
void TNFeDistribuicaoDFe::ConferirArgumentos(const std::string& documento, const std::string& chave) {
    // The length picks the check: 14 digits go to the CNPJ check, 11 to the CPF check, and any
    // other length is invalid without a check.
    const bool valido = documento.size() == 14 ? ValidarCNPJ(documento) : documento.size() == 11 && ValidarCPF(documento);
    if (!valido) GerarException("CNPJ/CPF do interessado inválido: " + CNPJCPF);
    // Zero is accepted because it means the tag is left out; any other value must be a known UF
    // code.
    if (cUFAutor != 0 && !ValidarCodigoUF(cUFAutor))
        GerarException("Código da UF do autor inválido: " + std::to_string(cUFAutor));
    // The key is checked only when chNFe has text. A value like "abc" keeps no digits, so its
    // length 0 fails.
    if (!fiscstr::Trim(chNFe).empty() && (chave.size() != 44 || !ValidarChave(chave)))
        GerarException("Chave de acesso inválida: " + chNFe);
    // Both NSUs are checked on their trimmed raw text, so "12a" is refused even though NSU15 would
    // strip the letter. More than 15 digits could not fit the layout.
    for (const auto& [nome, valor] : {std::pair{"NSU", &NSU}, std::pair{"último NSU", &ultNSU}}) {
        const std::string nsu = fiscstr::Trim(*valor);
        if (!nsu.empty() && (!fiscstr::SoNumeros(nsu) || nsu.size() > 15))
            GerarException(std::string(nome) + " inválido: " + *valor + " (até 15 dígitos)");
    }
}

void TNFeDistribuicaoDFe::DefinirDadosMsg() {
    // Punctuation such as dots, slashes and dashes is stripped before the document is checked and
    // sent.
    const std::string documento = fiscstr::ApenasNumeros(CNPJCPF);
    const std::string chave = fiscstr::ApenasNumeros(chNFe);
    ConferirArgumentos(documento, chave);
    std::string dados = "<distDFeInt xmlns=\"" + FPNFe.GetNameSpaceURI() + "\" versao=\"" + VersaoServico +
                        "\"><tpAmb>" + TpAmbToStr(FPConfiguracoesNFe.WebServices().Ambiente) + "</tpAmb>";
    if (cUFAutor > 0) dados += "<cUFAutor>" + std::to_string(cUFAutor) + "</cUFAutor>";
    // After ConferirArgumentos the document has 11 or 14 digits, so anything that is not 14 long
    // is a CPF.
    dados += documento.size() == 14 ? "<CNPJ>" + documento + "</CNPJ>" : "<CPF>" + documento + "</CPF>";
    // Only one query is sent: a key wins over NSU and NSU wins over ultNSU, whatever else is
    // filled.
    if (!chave.empty())
        dados += "<consChNFe><chNFe>" + chave + "</chNFe></consChNFe>";
    else if (!fiscstr::Trim(NSU).empty())
        dados += "<consNSU><NSU>" + NSU15(NSU) + "</NSU></consNSU>";
    else
        dados += "<distNSU><ultNSU>" + NSU15(ultNSU) + "</ultNSU></distNSU>";
    DadosMsg = dados + "</distDFeInt>";
}

void TNFeDistribuicaoDFe::DefinirEnvelopeSoap() {
    EnvelopeSoap = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + "><" + SoapVersion +
                   ":Body><nfeDistDFeInteresse xmlns=\"" + Servico + "\"><" + BodyElement + ">" + DadosMsg + "</" +
                   BodyElement + "></nfeDistDFeInteresse></" + SoapVersion + ":Body></" + SoapVersion + ":Envelope>";
}

bool TNFeDistribuicaoDFe::TratarResposta() {
    ExtrairRetWS({"nfeDistDFeInteresseResult", "nfeResultMsg"});
    TRetDistDFeInt lido;
    lido.XmlRetorno = RetWS;
    // An unreadable answer returns before retDistDFeInt is replaced, so the previous answer stays
    // in place.
    if (!RespostaLida(lido.LerXml())) return false;
    retDistDFeInt = std::move(lido);
    Msg = retDistDFeInt.xMotivo;
    for (const TDocZipDFe& doc : retDistDFeInt.docZip)
        ArquivosSalvos.push_back(FPConfiguracoesNFe.Arquivos().Salvar ? SalvarDocumento(doc) : std::string());
    return retDistDFeInt.cStat == 137 || retDistDFeInt.cStat == 138;
}

// Names keep only the digits the answer gives (key, event type, sequence,
// NSU), each within its layout's length.
std::string TNFeDistribuicaoDFe::SalvarDocumento(const TDocZipDFe& doc) {
    TArquivosConfNFe& arq = FPConfiguracoesNFe.Arquivos();
    const std::string nome = doc.NomeSchema();
    const std::string chave = Numero(Tag(doc.XML, "chNFe"), 44, 44);
    // A CNPJ tag that is present is used even when malformed (giving ""), with no fallback to CPF.
    const std::string cnpj =
        Tag(doc.XML, "CNPJ").empty() ? Numero(Tag(doc.XML, "CPF"), 11, 11) : Numero(Tag(doc.XML, "CNPJ"), 14, 14);
    std::string pasta, arquivo;
    // Events with a 44-digit key go to the event folders. Other documents, and events without such
    // a key, go to the document download folders.
    if ((nome == "resEvento" || nome == "procEventoNFe") && !chave.empty()) {
        bool ok = false;
        const TFiscTipoEvento tipo = StrToTpEventoNFe(ok, Tag(doc.XML, "tpEvento"));
        // A tpEvento that StrToTpEventoNFe cannot map still gets a folder, under teNaoMapeado.
        pasta = arq.GetPathDownloadEvento(ok ? tipo : teNaoMapeado, "", cnpj, "", DataDoDocumento(doc.XML, "dhEvento"));
        // The name is the key, the six-digit event type and the two-digit sequence. For example
        // nSeqEvento "1" becomes "01", so the name is the 44 digits, then "123456", "01" and the
        // ending.
        arquivo = chave + Numero(Tag(doc.XML, "tpEvento"), 6, 6) +
                  fiscstr::PoeZeros(Numero(Tag(doc.XML, "nSeqEvento"), 1, 2), 2) + Sufixo(nome);
    } else {
        pasta = arq.GetPathDownload(Tag(doc.XML, "xNome"), cnpj, "", DataDoDocumento(doc.XML, "dhEmi"));
        // Without a key, the NSU's digits name the file, so NSU "000000000000123" of a resNFe
        // gives "000000000000123-resNFe.xml".
        const std::string base = !chave.empty() ? chave : Numero(doc.NSU, 1, 15);
        arquivo = base + Sufixo(nome);
    }
    FPNFe.Gravar(arquivo, doc.XML, pasta);
    // This joined path is what ArquivosSalvos holds for the document.
    return pasta + "/" + arquivo;
}

std::string TNFeDistribuicaoDFe::GerarMsgLog() {
    const TRetDistDFeInt& r = retDistDFeInt;
    return "Versão Layout: " + r.versao + "\r\nAmbiente: " + TpAmbToStr(r.tpAmb) + "\r\nVersão Aplicativo: " +
           r.verAplic + "\r\nStatus Código: " + std::to_string(r.cStat) + "\r\nStatus Descrição: " + r.xMotivo +
           "\r\nÚltimo NSU: " + r.ultNSU + "\r\nMáximo NSU: " + r.maxNSU +
           "\r\nDocumentos: " + std::to_string(r.docZip.size()) + "\r\n";
}

// The exception's text is not used; the same message is given for any failure.
std::string TNFeDistribuicaoDFe::GerarMsgErro(const std::exception&) {
    return "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.";
}
