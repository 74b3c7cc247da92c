#pragma once
// The mail sender the fiscal component links: one message at a time, sent by
// SMTP through libcurl (plain, STARTTLS with SetTLS, or SMTPS with SetSSL;
// the server's certificate and name are always verified). The body goes as
// HTML with a plain-text alternative; attachments come from files or streams.
// Texts are given in IDECharset and sent in DefaultCharset; a message the
// server does not take is sent again, Attempts times in all.
#include <iosfwd>
#include <string>
#include <vector>

enum class TFiscMailCharset { UTF_8, CP1252 };

class TFiscMail {
public:
    std::string Host;
    int Port = 25;
    std::string Username;
    std::string Password;
    std::string From;
    std::string FromName;
    bool SetSSL = false;
    bool SetTLS = false;
    bool ReadingConfirmation = false;
    int Attempts = 1;  // below 1 counts as 1
    // The charset the message is sent in (headers and text parts).
    TFiscMailCharset DefaultCharset = TFiscMailCharset::UTF_8;
    // The charset of the texts given (subject, names, bodies): with CP1252,
    // bytes that are not UTF-8 are read as Windows-1252; UTF-8 stays as it is.
    TFiscMailCharset IDECharset = TFiscMailCharset::UTF_8;

    std::string Subject;
    std::string Body;     // HTML
    std::string AltBody;  // plain text

    // Empties recipients, subject, bodies, attachments and the last failure.
    void Clear();
    void AddAddress(const std::string& email, const std::string& nome = "");
    void AddCC(const std::string& email) { FCC.push_back(email); }
    void AddBCC(const std::string& email) { FBCC.push_back(email); }
    void AddReplyTo(const std::string& email) { FReplyTo.push_back(email); }
    // The file is read when the message is sent.
    void AddAttachment(const std::string& arquivo);
    // The stream's content from its start, read now.
    void AddAttachment(std::istream& stream, const std::string& nome);

    // Raises EFiscDFeException with the transport's reason when the server
    // does not take the message.
    void Send();
    // After a failed Send: true when it failed before any message was
    // handed over (the server not reached, the secure channel or the login
    // refused), false when the server refused or lost the message itself.
    bool FalhouConexao() const { return FFalhouConexao; }
    // After a failed Send: what the user should check, in Portuguese (the
    // internet, the server's address and port, the login, the secure
    // channel, the recipient); empty when the failure's own text says it
    // already (an invalid address, no recipient).
    std::string MotivoFalha() const;

private:
    struct TAnexo {
        std::string nome;
        std::string arquivo;  // empty: the bytes below
        std::string bytes;
    };

    void EnviaUmaVez() const;
    std::vector<std::string> Cabecalhos() const;
    std::string Url() const;
    // A text given, in the charset the message is sent in.
    std::string Texto(const std::string& dado) const;
    // A header text outside ASCII as an RFC 2047 word.
    std::string Palavra(const std::string& dado) const;
    const char* NomeCharset() const;

    std::vector<std::string> FPara, FParaNomes;
    std::vector<std::string> FCC, FBCC, FReplyTo;
    std::vector<TAnexo> FAnexos;
    mutable bool FFalhouConexao = false;
    mutable int FCodigoFalha = 0;  // libcurl's code of the last transfer
};
