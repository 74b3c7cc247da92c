/*
 * Builds and sends an e-mail over SMTP with libcurl. Addresses, texts and attachments are gathered
 * in the members; Send checks the sender, the recipients and the subject, then calls EnviaUmaVez
 * up to Attempts times. Each attempt builds a fresh curl handle, the envelope recipients (To, Cc,
 * Bcc), the header lines and a MIME tree, and records libcurl's result in FCodigoFalha and
 * FFalhouConexao, which MotivoFalha turns into advice for the user. Text is converted from
 * IDECharset to DefaultCharset, and words that are not ASCII are written in the headers as base64
 * encoded words.
 */
#include "fiscal/services/FiscMail.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <istream>
#include <memory>
#include <sstream>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscErroCurl.h"
#include "platform/Utf8.h"
#include "platform/os/RegistroFalhas.h"

namespace {

// Owns a curl string list and frees it at scope exit, also when an exception is thrown; a failed
// append keeps the old list so it is still freed.
struct TCurlLista {
    curl_slist* lista = nullptr;
    ~TCurlLista() { curl_slist_free_all(lista); }
    void Add(const std::string& linha) {
        curl_slist* nova = curl_slist_append(lista, linha.c_str());
        if (!nova) throw EFiscDFeException("Sem memória para montar o e-mail");
        lista = nova;
    }
};

using TCurl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using TMime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

bool SoAscii(const std::string& texto) {
    // Control characters also count as not ASCII, so a name that holds one is encoded rather than
    // written raw into a header.
    for (unsigned char c : texto)
        if (c >= 0x80 || c < 0x20) return false;
    return true;
}

std::string Juntar(const std::vector<std::string>& enderecos) {
    std::string r;
    // Joins with a comma and a space: {"a@x", "b@y"} gives "a@x, b@y", and an empty list gives an
    // empty string.
    for (const std::string& e : enderecos) r += (r.empty() ? "" : ", ") + e;
    return r;
}

// An address that would break the header or the SMTP command is refused.
void ValidarEndereco(const std::string& email) {
    // A line break would start a new header line, and angle brackets or a comma would break the
    // <address> form and the joined lists.
    if (email.empty() || email.find_first_of("\r\n<>,") != std::string::npos)
        throw EFiscDFeException("Endereço de e-mail inválido: " + email);
}

// The header's day and month names are English whatever the machine's locale.
std::string DataRFC2822() {
    static constexpr const char* Dias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t agora = std::time(nullptr);
    std::tm tm{};
    // gmtime_r gives UTC, which is why the zone is written as +0000.
    gmtime_r(&agora, &tm);
    char texto[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and the use of tm_mon directly
    // as the index into Meses.
    std::snprintf(texto, sizeof texto, "%s, %02d %s %04d %02d:%02d:%02d +0000", Dias[tm.tm_wday], tm.tm_mday,
                  Meses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return texto;
}

// A failure in Portuguese; libcurl's own text in the log of failures.
void Verificar(CURLcode codigo, const char* erro) {
    if (codigo == CURLE_OK) return;
    // The text in curl's error buffer is used when it has any; otherwise libcurl's general text
    // for the code.
    RegistraFalha("E-mail", std::string("Erro ao enviar e-mail: ") + (erro && *erro ? erro : curl_easy_strerror(codigo)));
    throw EFiscDFeException("Erro ao enviar e-mail: " + DescreverFalhaCurl(codigo));
}

// The failures that come before the message is handed over.
bool ErroDeConexao(CURLcode codigo) {
    // These codes set FFalhouConexao; a time-out or a dropped connection is not among them and
    // counts as a failure of the message, not of the connection.
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

curl_mimepart* NovaParte(curl_mime* mime) {
    // curl_mime_addpart returns null on failure; throwing here spares each caller a check.
    curl_mimepart* parte = curl_mime_addpart(mime);
    if (!parte) throw EFiscDFeException("Sem memória para montar o e-mail");
    return parte;
}

}  // namespace

// Resets recipients, attachments, texts and the last failure; the sender and the server settings
// are kept.
void TFiscMail::Clear() {
    FPara.clear();
    FParaNomes.clear();
    FCC.clear();
    FBCC.clear();
    FReplyTo.clear();
    FAnexos.clear();
    Subject.clear();
    Body.clear();
    AltBody.clear();
    FFalhouConexao = false;
    FCodigoFalha = 0;
}

void TFiscMail::AddAddress(const std::string& email, const std::string& nome) {
    // FPara and FParaNomes stay parallel: the name at each index belongs to the address at the
    // same index, and an empty name gives the bare address in To.
    FPara.push_back(email);
    FParaNomes.push_back(nome);
}

std::string TFiscMail::Texto(const std::string& dado) const {
    // Two steps: from IDECharset to UTF-8, then to DefaultCharset, with "?" passed as the
    // replacement for characters windows-1252 cannot hold.
    const std::string utf8 = IDECharset == TFiscMailCharset::CP1252 ? utf8::FromWin1252(dado) : dado;
    return DefaultCharset == TFiscMailCharset::CP1252 ? utf8::ToWin1252(utf8, "?") : utf8;
}

const char* TFiscMail::NomeCharset() const {
    return DefaultCharset == TFiscMailCharset::CP1252 ? "windows-1252" : "UTF-8";
}

std::string TFiscMail::Palavra(const std::string& dado) const {
    // An all-ASCII subject stays as written; any other becomes =?charset?B?...?= holding the
    // base64 of the converted text.
    if (SoAscii(dado)) return dado;
    return std::string("=?") + NomeCharset() + "?B?" + CodificarBase64(Texto(dado)) + "?=";
}

void TFiscMail::AddAttachment(const std::string& arquivo) {
    // Only the path is stored; libcurl opens the file while the message is being built, so it must
    // exist at send time and is read again on each retry.
    FAnexos.push_back({std::filesystem::path(arquivo).filename().string(), arquivo, {}});
}

void TFiscMail::AddAttachment(std::istream& stream, const std::string& nome) {
    // clear() resets an end-of-file or failure state so that seekg can rewind; the whole stream is
    // then copied, and it need not outlive this call.
    stream.clear();
    stream.seekg(0);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    FAnexos.push_back({nome, {}, bytes.str()});
}

std::string TFiscMail::Url() const {
    // SetSSL picks implicit TLS (smtps); SetTLS, applied in EnviaUmaVez, requires TLS on the plain
    // smtp connection.
    return std::string(SetSSL ? "smtps://" : "smtp://") + Host + ":" + std::to_string(Port);
}

std::vector<std::string> TFiscMail::Cabecalhos() const {
    std::vector<std::string> c;
    c.push_back("Date: " + DataRFC2822());
    c.push_back("From: " + (FromName.empty() ? From : Palavra(FromName) + " <" + From + ">"));
    // Bcc addresses never appear here; EnviaUmaVez uses them only as envelope recipients.
    std::vector<std::string> para;
    for (size_t i = 0; i < FPara.size(); ++i)
        para.push_back(FParaNomes[i].empty() ? FPara[i] : Palavra(FParaNomes[i]) + " <" + FPara[i] + ">");
    c.push_back("To: " + Juntar(para));
    if (!FCC.empty()) c.push_back("Cc: " + Juntar(FCC));
    if (!FReplyTo.empty()) c.push_back("Reply-To: " + Juntar(FReplyTo));
    c.push_back("Subject: " + Palavra(Subject));
    // Asks for a read receipt sent to the sender's address.
    if (ReadingConfirmation) c.push_back("Disposition-Notification-To: " + From);
    return c;
}

void TFiscMail::Send() {
    // Reset before the checks, so when an address is refused FCodigoFalha stays 0 and MotivoFalha
    // returns empty.
    FFalhouConexao = false;
    FCodigoFalha = 0;
    ValidarEndereco(From);
    if (FPara.empty()) throw EFiscDFeException("Nenhum destinatário informado");
    for (const auto* lista : {&FPara, &FCC, &FBCC, &FReplyTo})
        for (const std::string& e : *lista) ValidarEndereco(e);
    // A line break in the subject would inject further header lines.
    if (Subject.find_first_of("\r\n") != std::string::npos) throw EFiscDFeException("Assunto do e-mail inválido");

    // Attempts is the total number of tries: with 3 the third failure is rethrown, and with 0 or 1
    // there is a single try. Only EFiscDFeException is retried.
    for (int tentativa = 1;; ++tentativa) {
        try {
            EnviaUmaVez();
            return;
        } catch (const EFiscDFeException&) {
            if (tentativa >= Attempts) throw;
        }
    }
}

void TFiscMail::EnviaUmaVez() const {
    TCurl curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw EFiscDFeException("Não foi possível iniciar o envio de e-mail");
    // The error buffer must outlive curl_easy_perform; it is local to the same scope as the handle
    // that writes to it.
    char erro[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // libcurl copies string options, so the temporary URL text is enough.
    curl_easy_setopt(c, CURLOPT_URL, Url().c_str());
    // Keeps libcurl from using signals for its time-outs, which matters when the send runs on a
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // 30 s to connect, 120 s for the whole exchange.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    if (SetTLS) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!Username.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, Username.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, Password.c_str());
    }
    const std::string remetente = "<" + From + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.c_str());
    TCurlLista destinos;
    for (const auto* lista : {&FPara, &FCC, &FBCC})
        for (const std::string& e : *lista) destinos.Add("<" + e + ">");
    // libcurl does not copy string lists, so destinos and cabecalhos must live until
    // curl_easy_perform returns.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.lista);

    TCurlLista cabecalhos;
    for (const std::string& linha : Cabecalhos()) cabecalhos.Add(linha);
    // With a MIME post, this list supplies the mail's header lines.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.lista);

    TMime mime(curl_mime_init(c), curl_mime_free);
    // alternativa passes to corpo through curl_mime_subparts, after which freeing mime frees it as
    // well.
    curl_mime* alternativa = curl_mime_init(c);
    const std::string charset = std::string("; charset=") + NomeCharset();
    // The plain part takes AltBody, or Body when AltBody is empty; with no AltBody the same text
    // is sent as both plain and HTML.
    const std::string textoPlano = Texto(AltBody.empty() ? Body : AltBody);
    curl_mimepart* plano = NovaParte(alternativa);
    curl_mime_data(plano, textoPlano.data(), textoPlano.size());
    curl_mime_type(plano, ("text/plain" + charset).c_str());
    curl_mime_encoder(plano, "base64");
    const std::string html = Texto(Body);
    // An empty Body leaves only the plain part inside multipart/alternative.
    if (!html.empty()) {
        curl_mimepart* parteHtml = NovaParte(alternativa);
        curl_mime_data(parteHtml, html.data(), html.size());
        curl_mime_type(parteHtml, ("text/html" + charset).c_str());
        curl_mime_encoder(parteHtml, "base64");
    }
    curl_mimepart* corpo = NovaParte(mime.get());
    curl_mime_subparts(corpo, alternativa);
    curl_mime_type(corpo, "multipart/alternative");
    for (const TAnexo& anexo : FAnexos) {
        curl_mimepart* parte = NovaParte(mime.get());
        // Attachments from a stream carry their bytes; for a file attachment, a failing
        // curl_mime_filedata call is raised through Verificar.
        if (anexo.arquivo.empty())
            curl_mime_data(parte, anexo.bytes.data(), anexo.bytes.size());
        else
            Verificar(curl_mime_filedata(parte, anexo.arquivo.c_str()), nullptr);
        curl_mime_filename(parte, anexo.nome.c_str());
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    const CURLcode resultado = curl_easy_perform(c);
    // Recorded before Verificar throws, so MotivoFalha and the connection flag describe the last
    // attempt.
    FFalhouConexao = ErroDeConexao(resultado);
    FCodigoFalha = resultado;
    Verificar(resultado, erro);
}

std::string TFiscMail::MotivoFalha() const {
    // Maps the code of the last attempt; a code not listed falls to the default text.
    switch (FCodigoFalha) {
    case CURLE_OK: return "";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Servidor de e-mail não encontrado: verifique a conexão com a internet e o endereço do servidor SMTP "
               "nas configurações.";
    case CURLE_COULDNT_CONNECT:
        return "Não foi possível conectar ao servidor de e-mail: verifique a conexão com a internet, o servidor e a "
               "porta SMTP nas configurações.";
    case CURLE_OPERATION_TIMEDOUT: return "O servidor de e-mail não respondeu a tempo: tente de novo mais tarde.";
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return "O servidor de e-mail recusou o usuário ou a senha: confira-os nas configurações.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
        return "Falha na conexão segura com o servidor de e-mail: confira a porta e as opções SSL/TLS nas "
               "configurações.";
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return "A conexão com o servidor de e-mail caiu: verifique a internet e tente de novo.";
    default:  // a refused sender, recipient or message (libcurl says CURLE_SEND_ERROR)
        return "O servidor de e-mail não aceitou a mensagem: confira o e-mail de destino e a conta nas "
               "configurações.";
    }
}
