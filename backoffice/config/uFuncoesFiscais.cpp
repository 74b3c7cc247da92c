/*
 * Work behind the fiscal buttons of the settings form, done through the NFC-e component in
 * dm.NFCe. Most operations ask their inputs through input boxes and then load the settings row
 * into the component with Configura. They then run one web service and return the lines to
 * display, or nullopt when the user cancelled or the configuration failed. Everything shares the
 * component's note list and event list, so a function clears a list before it fills it. Inutilizar
 * refuses to run while an earlier removal of numbers is pending. When the disablement is accepted,
 * it hands the range to the TBaixaInutilizados it received.
 */
#include "backoffice/config/uFuncoesFiscais.h"

#include <QString>

#include <charconv>
#include <functional>

#include "backoffice/nfce/uNumerosNaoAutorizados.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/os/RegistroFalhas.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"

namespace funcoesfiscais {
namespace {

const char* const ErroConfiguracao = "Erro ao carregar configurações!";
// This is the cStat on which Inutilizar takes the disabled range off the list of unauthorized
// numbers.
constexpr int InutilizacaoHomologada = 102;
const char* const TituloCancelamento = "WebServices Eventos: Cancelamento";
const char* const PromptLote = "Identificador de controle do Lote de envio do Evento";

// The settings row into the component; on failure the user is told (the
// reason may name a secret's source, so only the fixed text is shown).
bool Configura() {
    std::string erro;
    // The reason in erro is dropped and only the fixed text is shown.
    if (ConfiguraNFCe(erro)) return true;
    Mensagem(1, ErroConfiguracao);
    return false;
}

// The answers of a sequence of input boxes; nothing when one was cancelled.
std::optional<std::vector<std::string>> Pergunta(const std::string& titulo,
                                                 const std::vector<std::pair<std::string, std::string>>& perguntas) {
    std::vector<std::string> respostas;
    for (const auto& [prompt, inicial] : perguntas) {
        std::string valor = inicial;
        // Cancelling any box discards the answers already given; each box opens with its initial
        // text.
        if (!Dialogs().InputText(titulo, prompt, false, valor)) return std::nullopt;
        respostas.push_back(valor);
    }
    return respostas;
}

std::string ErroJustificativa(const std::string& justificativa) {
    // The count is of the trimmed text in UTF-16 units. Fourteen characters give "(informados:
    // 14)", and 15 to 255 give an empty string, which means valid.
    const qsizetype n = QString::fromStdString(justificativa).trimmed().size();
    if (n >= 15 && n <= 255) return "";
    return "A justificativa deve ter de 15 a 255 caracteres (informados: " + std::to_string(n) + ").";
}

// The text as a whole number from `minimo` to `maximo`; nothing otherwise.
std::optional<long long> Numero(const std::string& texto, long long minimo, long long maximo) {
    const std::string t = QString::fromStdString(texto).trimmed().toStdString();
    long long n = 0;
    // from_chars accepts neither spaces nor a '+', hence the trim first. With "12a", fim stops at
    // 'a' and the result is nullopt, and a value that overflows long long sets an error.
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || n < minimo || n > maximo)
        return std::nullopt;
    return n;
}

std::string ErroFaixa(const std::string& campo, const std::string& texto, long long minimo, long long maximo) {
    if (Numero(texto, minimo, maximo)) return "";
    return campo + ": informe um número de " + std::to_string(minimo) + " a " + std::to_string(maximo) + ".";
}

// The six answers of the disablement, each checked as it is typed: a wrong
// one is named and asked again with what was typed; nothing when cancelled.
std::optional<std::vector<std::string>> PerguntaInutilizacao() {
    using TConfere = std::function<std::string(const std::string&)>;
    std::vector<std::string> r;
    // A rejected answer is asked again with valor still holding what was typed. An accepted one is
    // stored trimmed, so r[0] to r[5] are year, model, series, first number, last number and
    // justification.
    const auto pergunta = [&r](const char* prompt, const TConfere& confere) {
        std::string valor;
        for (;;) {
            if (!Dialogs().InputText("WebServices Inutilização ", prompt, false, valor)) return false;
            const std::string erro = confere(valor);
            if (erro.empty()) break;
            Mensagem(2, erro);
        }
        r.push_back(QString::fromStdString(valor).trimmed().toStdString());
        return true;
    };
    // The && chain stops at the first cancelled box, so no later question is asked.
    const bool respondeu =
        pergunta("Ano",
                 [](const std::string& t) {
                     const std::string d = QString::fromStdString(t).trimmed().toStdString();
                     // "26" and "2026" pass, while "202" and "20266" fail. Length is counted after
                     // the trim.
                     return (d.size() == 2 || d.size() == 4) && Numero(d, 0, 9999)
                                ? std::string()
                                : std::string("Ano: informe o ano com 2 ou 4 dígitos (ex.: 26 ou 2026).");
                 }) &&
        pergunta("Modelo",
                 [](const std::string& t) {
                     const auto m = Numero(t, 55, 65);
                     // The range check lets 56 to 64 through, so only the two ends are then
                     // accepted.
                     return m && (*m == 55 || *m == 65) ? std::string()
                                                        : std::string("Modelo: informe 65 (NFC-e) ou 55 (NF-e).");
                 }) &&
        pergunta("Serie", [](const std::string& t) { return ErroFaixa("Série", t, 0, 999); }) &&
        pergunta("Número Inicial", [](const std::string& t) { return ErroFaixa("Número Inicial", t, 1, 999999999); }) &&
        pergunta("Número Final",
                 [&r](const std::string& t) { return ErroFaixa("Número Final", t, *Numero(r[3], 1, 999999999), 999999999); }) &&
        pergunta("Justificativa", ErroJustificativa);
    if (!respondeu) return std::nullopt;
    return r;
}

// The note of an XML file into the component's list; false when the file
// holds no NFC-e with its access key (any other file, a damaged one).
bool CarregaNota(TDM& dm, const std::string& arquivo) {
    TNotasFiscais& lista = dm.NFCe.NotasFiscais();
    // The list is cleared before the load and again on failure, so no note from an earlier
    // operation stays in it.
    lista.Clear();
    try {
        // Only the first note is looked at, and its NumID must have exactly 44 characters.
        if (lista.LoadFromFile(arquivo) && lista.Items(0).NumID().size() == 44) return true;
    } catch (const Exception& e) {
        // Only the component's Exception is logged and treated as "not an NFC-e"; other exception
        // types propagate.
        RegistraFalha("Cancelamento pelo XML", arquivo + ": " + e.Message());
    }
    lista.Clear();
    return false;
}

void NovoCancelamento(TDM& dm, const std::string& justificativa, const std::string& chave, const std::string& autor,
                      const std::string& protocolo) {
    // The event list is emptied so that only this cancellation is sent, always as sequence 1 of
    // version "1.00".
    dm.NFCe.EventoNFe().Evento.Clear();
    EventoNFe::TInfEvento& ev = dm.NFCe.EventoNFe().Evento.New().InfEvento;
    ev.chNFe = chave;
    ev.CNPJ = autor;
    ev.dhEvento = Now();
    ev.tpEvento = teCancelamento;
    ev.nSeqEvento = 1;
    ev.versaoEvento = "1.00";
    ev.detEvento.xJust = justificativa;
    ev.detEvento.nProt = protocolo;
}

} // namespace

bool ConfereJustificativa(const std::string& justificativa) {
    const std::string erro = ErroJustificativa(justificativa);
    if (erro.empty()) return true;
    Mensagem(2, erro);
    return false;
}

// This takes the 14 characters from offset 6; substr clamps, so a 10-character key gives 4
// characters and a key of 6 or fewer gives an empty string.
std::string AutorDaChave(const std::string& chave) { return chave.size() > 6 ? chave.substr(6, 14) : std::string(); }

TResposta StatusServico(TDM& dm) {
    if (!Configura()) return std::nullopt;
    dm.NFCe.Configuracoes().WebServices().Visualizar = true;
    TNFeStatusServico& s = dm.NFCe.WebServices().StatusServico;
    s.Executar();
    return std::vector<std::string>{"",
                                    "Status Serviço",
                                    "tpAmb: " + TpAmbToStr(s.tpAmb),
                                    "verAplic: " + s.verAplic,
                                    "cStat: " + std::to_string(s.cStat),
                                    "xMotivo: " + s.xMotivo,
                                    "cUF: " + std::to_string(s.cUF),
                                    "dhRecbto: " + FormatBR::DataHora(s.dhRecbto),
                                    "tMed: " + std::to_string(s.TMed),
                                    "xObs: " + s.xObs};
}

std::string DataValidade(TDM& dm, const std::string& serie, const std::string& senha) {
    TCertificadosConf& c = dm.NFCe.Configuracoes().Certificados();
    // The PFX path is cleared before the serial and password are set, and only then is the expiry
    // date read.
    c.SetArquivoPFX("");
    c.SetNumeroSerie(serie);
    c.SetSenha(senha);
    return FormatBR::Data(dm.NFCe.SSL().CertDataVenc());
}

TCertificadosDaStore CertificadosDaStore(TDM& dm, const std::string& senha) {
    dm.NFCe.Configuracoes().Certificados().SetSenha(senha);
    dm.NFCe.SSL().LerCertificadosStore();
    TCertificadosDaStore lista;
    for (const TDadosCertificado& d : dm.NFCe.SSL().ListaCertificados())
        if (!d.CNPJ.empty()) lista.Certificados.push_back(d);
    lista.NaoAbertos = dm.NFCe.SSL().PFXNaoAbertos();
    return lista;
}

TResposta Inutilizar(TDM& dm, TBaixaInutilizados& baixa) {
    // While an earlier removal is still pending, nothing is asked and nothing is sent.
    if (baixa.Pendente()) return std::nullopt;
    const auto r = PerguntaInutilizacao();
    if (!r) return std::nullopt;
    // Configura runs only after every answer was given, so a cancel never loads the settings.
    if (!Configura()) return std::nullopt;
    const int ano = LeInteiro((*r)[0]), modelo = LeInteiro((*r)[1]), serie = LeInteiro((*r)[2]);
    const int inicial = LeInteiro((*r)[3]), final = LeInteiro((*r)[4]);
    dm.NFCe.WebServices().Inutiliza(dm.qConfig.FieldByName("CNPJ").AsString(), (*r)[5], ano, modelo, serie, inicial,
                                    final);
    const TNFeInutilizacao& i = dm.NFCe.WebServices().Inutilizacao;
    if (i.cStat == InutilizacaoHomologada)
        baixa.Baixa({i.Modelo, i.Serie, i.TpAmb == taProducao ? 1 : 2, i.NumeroInicial, i.NumeroFinal}, i.Protocolo);
    return std::vector<std::string>{"",
                                    "Inutilização",
                                    "tpAmb: " + TpAmbToStr(i.TpAmb),
                                    "verAplic: " + i.verAplic,
                                    "cStat: " + std::to_string(i.cStat),
                                    "xMotivo: " + i.xMotivo,
                                    "cUF: " + std::to_string(i.cUF),
                                    "Ano: " + std::to_string(i.Ano),
                                    "CNPJ: " + i.CNPJ,
                                    "Modelo: " + std::to_string(i.Modelo),
                                    "Serie: " + std::to_string(i.Serie),
                                    "NumeroInicial: " + std::to_string(i.NumeroInicial),
                                    "NumeroFinal: " + std::to_string(i.NumeroFinal),
                                    "dhRecbto: " + FormatBR::DataHora(i.dhRecbto),
                                    "Protocolo: " + i.Protocolo};
}

TResposta ConsultarPelaChave(TDM& dm) {
    const auto r = Pergunta("WebServices Consultar", {{"Chave da NF-e:", ""}});
    if (!r) return std::nullopt;
    if (!Configura()) return std::nullopt;
    // The note list is emptied so that no note from an earlier operation stays loaded during the
    // query.
    dm.NFCe.NotasFiscais().Clear();
    TNFeConsulta& c = dm.NFCe.WebServices().Consulta;
    c.SetNFeChave((*r)[0]);
    c.Executar();
    return std::vector<std::string>{"", "Consulta NFCe", c.RetWS, "************-------------****************",
                                    c.RetornoWS};
}

TResposta CancelarPelaChave(TDM& dm) {
    std::string chave;
    if (!Dialogs().InputText(TituloCancelamento, "Chave da NF-e", false, chave)) return std::nullopt;
    // Only the digits are kept, so a key pasted with spaces or dots still yields the right author
    // default on the next box.
    chave = SoNumeros(chave);
    const auto r = Pergunta(TituloCancelamento, {{PromptLote, "1"},
                                                 {"CNPJ ou o CPF do autor do Evento", AutorDaChave(chave)},
                                                 {"Protocolo de Autorização", ""},
                                                 {"Justificativa do Cancelamento", "Justificativa do Cancelamento"}});
    if (!r || !ConfereJustificativa((*r)[3])) return std::nullopt;
    if (!Configura()) return std::nullopt;
    const int lote = LeInteiro((*r)[0]);
    // A note of an earlier operation would make the event look for the key
    // among the loaded notes.
    dm.NFCe.NotasFiscais().Clear();
    // The answers are in prompt order: lote, author, protocol, justification; the justification
    // was already checked at 875.
    NovoCancelamento(dm, (*r)[3], chave, (*r)[1], (*r)[2]);
    dm.NFCe.EnviarEvento(lote);
    const TNFeEnvEvento& e = dm.NFCe.WebServices().EnvEvento;
    return std::vector<std::string>{"", "Cancelamento NFCe", e.RetWS, "************-------------*****************",
                                    e.RetornoWS};
}

TResposta CancelarPeloXML(TDM& dm, const TEscolheArquivo& escolheArquivo) {
    // Here Configura comes first, because the file dialog starts in the component's PathSalvar.
    if (!Configura()) return std::nullopt;
    const auto arquivo = escolheArquivo(dm.NFCe.Configuracoes().Arquivos().PathSalvar());
    if (!arquivo) return std::nullopt;
    if (!CarregaNota(dm, *arquivo)) {
        Mensagem(2, "O arquivo escolhido não é o XML de uma NFC-e: escolha o arquivo da nota, terminado em "
                    "-nfe.xml.");
        return std::nullopt;
    }
    const auto r = Pergunta(TituloCancelamento, {{PromptLote, "1"}, {"Justificativa", ""}});
    if (!r || !ConfereJustificativa((*r)[1])) return std::nullopt;
    const int lote = LeInteiro((*r)[0]);
    // Unlike CancelarPelaChave, the list is not cleared: the note loaded by CarregaNota stays
    // there, and the key, author and protocol go in empty.
    NovoCancelamento(dm, (*r)[1], "", "", "");
    // The lot is set on the event list as well as being passed to EnviarEvento.
    dm.NFCe.EventoNFe().idLote = lote;
    dm.NFCe.EnviarEvento(lote);
    const TNFeEnvEvento& e = dm.NFCe.WebServices().EnvEvento;
    const auto& eventos = dm.NFCe.EventoNFe().Evento;
    // The protocol comes from the first returned event and is empty when the list holds none.
    const std::string protocolo = eventos.Count() > 0 ? eventos.Items(0).RetInfEvento.nProt : std::string();
    const char* const separador = "************-------------*****************";
    return std::vector<std::string>{"",        "Cancelamento NFCe pelo XML",
                                    e.RetWS,   separador,
                                    e.RetornoWS, separador,
                                    "Código de Retorno: " + std::to_string(e.cStat),
                                    "Protocolo: " + protocolo};
}

} // namespace funcoesfiscais
