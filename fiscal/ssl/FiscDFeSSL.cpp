/*
 * Keeps the DF-e settings (TLS version, digest, certificate store, proxy, time-outs) and owns
 * three back-ends, for certificates and digests, HTTP and XML signing; each setter for them swaps
 * the back-end object. The certificate can come from four sources: the PFX file, PFX data, a URL
 * and a serial number. Setting one clears the sources it excludes and unloads any certificate
 * already read, so the next use loads it again from the new source. The password is kept only
 * scrambled with a key taken from the clock. Signing runs through the optional AntesDeAssinar hook
 * before the XML back-end. Sending, directly or on a worker thread with a deadline, is serialised
 * by the recursive mutex FEnvio, and hashes and the HMAC are all built on the crypt back-end's
 * CalcHash.
 */
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/Hexa.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/ssl/FiscDFeCryptOpenSSL.h"
#include "fiscal/ssl/FiscDFeHttpCurl.h"
#include "fiscal/ssl/FiscDFeXsLibXml2.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "platform/os/ProgramFolder.h"

namespace {

// Byte i (from 1) meets key character i mod length (the last one for 0):
// different bytes are combined by exclusive or, equal ones stay.
std::string Embaralhar(const std::string& valor, const std::string& chave) {
    // With no key or no value there is nothing to combine, and the value comes back as given.
    // Senha applies this same pass with FK to read the stored password back.
    if (chave.empty() || valor.empty()) return valor;
    std::string r = valor;
    // Worked example with key "ab": i=1 gives k=1 and key[0] 'a', i=2 gives k=0 and so the last
    // character 'b', and i=3 gives 'a' again.
    for (size_t i = 1; i <= r.size(); ++i) {
        size_t k = i % chave.size();
        char c = chave[(k == 0 ? chave.size() : k) - 1];
        if (r[i - 1] != c) r[i - 1] = static_cast<char>(r[i - 1] ^ c);
    }
    return r;
}

// "hhnnsszzz" of the present moment.
std::string ChaveDoRelogio() {
    // The milliseconds come from the epoch count, since to_time_t drops them; for 14:05:09.042
    // local time the key is "140509042".
    const auto agora = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(agora);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The nine digits and the terminator fit in 16 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

std::string LerStream(std::istream* s) {
    if (!s) throw EFiscDFeException("Stream inválido");
    // clear() resets the end-of-file and fail flags, so a stream that was already read to its end
    // can still be rewound.
    s->clear();
    // Always reads from the start, wherever the caller left the stream.
    s->seekg(0);
    return std::string(std::istreambuf_iterator<char>(*s), std::istreambuf_iterator<char>());
}

} // namespace

TDFeSSL::TDFeSSL() { Clear(); }

TDFeSSL::~TDFeSSL() {
    // Abandoned send threads are destroyed first, since they were given this facade and its mutex,
    // and they must be gone before the certificate is unloaded.
    FEnviosAbandonados.clear();
    if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::Clear() {
    SSLType = LT_TLSv1_2;
    SSLDgst = dgstSHA1;
    StoreLocation = slCurrentUser;
    StoreName = "My";
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    FSenha.clear();
    FK.clear();
    ProxyHost.clear();
    ProxyPort.clear();
    ProxyUser.clear();
    ProxyPass.clear();
    TimeOut = 5000;
    TimeOutPorThread = false;
    NameSpaceURI.clear();
    UseCertificateHTTP = true;
    AntesDeAssinar = nullptr;
    FSSLCryptLib = cryNone;
    FSSLHttpLib = httpNone;
    FSSLXmlSignLib = xsNone;
    // The base classes match the "none" values set just above. A later Set...Lib call with a real
    // library replaces them, and a call with the same "none" value returns early.
    FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
    FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
    FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor) {
    if (valor == FSSLCryptLib) return;
    // Raises before anything is changed, so the current back-end stays.
    if (valor == cryCapicom)
        throw EFiscDFeException("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    // The old back-end is destroyed before the new one is created. Only cryWinCrypt gets the
    // OpenSSL class; every other value gets the base class.
    FSSLCryptClass.reset();
    if (valor == cryWinCrypt)
        FSSLCryptClass = std::make_unique<TDFeCryptOpenSSL>(*this);
    else
        FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
    FSSLCryptLib = valor;
}

void TDFeSSL::Assign(TDFeSSL& origem) {
    if (&origem == this) return;
    // The back-ends are copied first, so that the unload and SetSenha below act on the back-end
    // chosen here.
    SetSSLCryptLib(origem.FSSLCryptLib);
    SetSSLHttpLib(origem.FSSLHttpLib);
    SetSSLXmlSignLib(origem.FSSLXmlSignLib);
    SSLType = origem.SSLType;
    SSLDgst = origem.SSLDgst;
    StoreLocation = origem.StoreLocation;
    StoreName = origem.StoreName;
    ProxyHost = origem.ProxyHost;
    ProxyPort = origem.ProxyPort;
    ProxyUser = origem.ProxyUser;
    ProxyPass = origem.ProxyPass;
    TimeOut = origem.TimeOut;
    TimeOutPorThread = origem.TimeOutPorThread;
    NameSpaceURI = origem.NameSpaceURI;
    UseCertificateHTTP = origem.UseCertificateHTTP;
    AntesDeAssinar = origem.AntesDeAssinar;
    PastaCertificados = origem.PastaCertificados;
    // The sources are written straight to the fields, not through their setters, so
    // LimparOutrasFontes does not clear the ones just copied. The password passes through Senha
    // and SetSenha to be scrambled again under this object's own key.
    if (CertificadoLido()) DescarregarCertificado();
    FURLPFX = origem.FURLPFX;
    FDadosPFX = origem.FDadosPFX;
    FArquivoPFX = origem.FArquivoPFX;
    FNumeroSerie = origem.FNumeroSerie;
    SetSenha(origem.Senha());
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor) {
    if (valor == FSSLHttpLib) return;
    FSSLHttpClass.reset();
    FSSLHttpLib = valor;
    // EnviarPorThread also calls CriarHttpClass, so each thread gets a transport of its own.
    FSSLHttpClass = CriarHttpClass(valor);
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarHttpClass(TSSLHttpLib valor) {
    if (valor == httpWinHttp) return std::make_unique<TDFeHttpCurl>(*this);
    return std::make_unique<TDFeSSLHttpClass>(*this);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
    // Unlike the other setters, the same value is built again when there is no back-end. After one
    // of the refusals below, the library value is already stored and the back-end is empty, so
    // XmlSign raises until a working value is set.
    if (valor == FSSLXmlSignLib && FSSLXmlSignClass) return;
    FSSLXmlSignClass.reset();
    FSSLXmlSignLib = valor;
    switch (valor) {
    case xsLibXml2: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this); break;
    case xsXmlSec:
        throw EFiscDFeException("Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
                                "{$DEFINE DFE_SEM_XMLSEC}");
    case xsMsXml: throw EFiscDFeException("Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}");
    case xsMsXmlCapicom:
        throw EFiscDFeException("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
                                "compilação {$DEFINE DFE_SEM_MSXML}");
    default: FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this); break;
    }
}

TDFeSSLXmlSignClass& TDFeSSL::XmlSign() {
    if (!FSSLXmlSignClass) throw EFiscDFeException("Nenhuma biblioteca de assinatura XML selecionada");
    return *FSSLXmlSignClass;
}

std::string TDFeSSL::PastaStore() const {
    // Always ends in '/': "/etc/certs" becomes "/etc/certs/", and an empty PastaCertificados gives
    // the program folder plus "Certificados/". The HTTPS transport appends "ca/" to this.
    std::string pasta = PastaCertificados.empty() ? ProgramFolder() + "Certificados" : PastaCertificados;
    if (!pasta.ends_with('/')) pasta += '/';
    return pasta;
}

// ---- sources

void TDFeSSL::LimparOutrasFontes(const std::string& manter) {
    // The resulting table: keeping ArquivoPFX or URLPFX leaves the file and the URL and clears the
    // data and the serial. Keeping DadosPFX clears the other three. Keeping NumeroSerie also
    // clears the other three. So a file and a URL are the only pair that can be set together.
    if (manter != "ArquivoPFX" && manter != "URLPFX") FArquivoPFX.clear();
    if (manter != "DadosPFX") FDadosPFX.clear();
    if (manter == "DadosPFX" || manter == "NumeroSerie") FURLPFX.clear();
    if (manter == "NumeroSerie") return;
    FNumeroSerie.clear();
}

void TDFeSSL::SetArquivoPFX(const std::string& valor) {
    if (valor == FArquivoPFX) return;
    FArquivoPFX = valor;
    // An empty value is stored, but it clears no other source and unloads nothing.
    if (valor.empty()) return;
    LimparOutrasFontes("ArquivoPFX");
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& valor) {
    if (valor == FDadosPFX) return;
    FDadosPFX = valor;
    if (valor.empty()) return;
    LimparOutrasFontes("DadosPFX");
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetURLPFX(const std::string& valor) {
    if (valor == FURLPFX) return;
    FURLPFX = valor;
    if (valor.empty()) return;
    LimparOutrasFontes("URLPFX");
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& valor) {
    std::string limpo;
    // Spaces and tabs inside the number are dropped, then the rest is uppercased and trimmed: "0a
    // 1b\t2c" becomes "0A1B2C".
    for (char c : valor)
        if (c != ' ' && c != '\t') limpo += c;
    limpo = fiscstr::Trim(fiscstr::Upper(limpo));
    if (limpo == FNumeroSerie) return;
    FNumeroSerie = limpo;
    if (limpo.empty()) return;
    LimparOutrasFontes("NumeroSerie");
    if (CertificadoLido()) DescarregarCertificado();
}

std::string TDFeSSL::Senha() const { return Embaralhar(FSenha, FK); }

void TDFeSSL::SetSenha(const std::string& valor) {
    // The comparison uses the current key, because the stored form depends on it. Right after
    // Clear, FK is empty, so any password is taken and scrambled.
    if (!FK.empty() && Embaralhar(valor, FK) == FSenha) return;
    // Each new password gets a fresh key from the clock.
    FK = ChaveDoRelogio();
    FSenha = Embaralhar(valor, FK);
    // Unloads so that the next load opens the PFX with the new password.
    if (CertificadoLido()) DescarregarCertificado();
}

// ---- certificate

const TCertificadoOpenSSL* TDFeSSL::CertContext() {
    // Loads the certificate from its source on first use.
    CarregarCertificadoSeNecessario();
    return FSSLCryptClass->CertContext();
}

void TDFeSSL::DescarregarCertificado() { FSSLCryptClass->DescarregarCertificado(); }

std::string TDFeSSL::SelecionarCertificado() {
    std::string serie = FSSLCryptClass->SelecionarCertificado();
    // An empty serial means the dialog was cancelled, and nothing changes. Otherwise the serial
    // clears the other sources, and the certificate is loaded at once.
    if (!serie.empty()) {
        SetNumeroSerie(serie);
        CarregarCertificado();
    }
    return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
    // The current certificate is unloaded even when the data is empty and false is returned.
    DescarregarCertificado();
    if (DadosX509Base64.empty()) return false;
    return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
    const std::string documento = fiscstr::ApenasNumeros(CNPJDocumento);
    // Anything other than 14 digits, on either side (an 11-digit CPF, for example), passes without
    // a check.
    if (documento.size() != 14) return;
    const std::string certificado = fiscstr::ApenasNumeros(CertCNPJ());
    if (certificado.size() != 14) return;
    if (!ValidarCNPJ(documento) || documento == std::string(14, '0'))
        throw EFiscDFeException("Erro CNPJ Documento: CNPJ inválido.");
    // Only the first eight digits, the root shared by all establishments, must match, so
    // 12345678000190 passes against a certificate for 12345678000270.
    if (documento.compare(0, 8, certificado, 0, 8) != 0)
        throw EFiscDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// ---- XML

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr, const std::string& IdSignatureValue) {
    // The signed document tree is built and then thrown away; only the text is returned.
    std::unique_ptr<TFiscXmlDocument> assinado;
    return Assinar(ConteudoXML, assinado, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature,
                   IdAttr, IdSignatureValue);
}

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, std::unique_ptr<TFiscXmlDocument>& Assinado,
                             const std::string& docElement, const std::string& infElement,
                             const std::string& SignatureNode, const std::string& SelectionNamespaces,
                             const std::string& IdSignature, const std::string& IdAttr,
                             const std::string& IdSignatureValue) {
    Assinado.reset();
    // The declaration is kept only for UTF-8 input, so it can be put back after signing.
    const std::string declaracao = XmlEhUTF8(ConteudoXML) ? ObterDeclaracaoXML(ConteudoXML) : std::string();
    if (AntesDeAssinar) {
        std::string copia = ConteudoXML;
        AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
        // When the hook changes the XML, its result is returned unsigned by the back-end and
        // Assinado stays empty.
        if (copia != ConteudoXML) return copia;
    }
    std::string r = XmlSign().Assinar(ConteudoXML, Assinado, docElement, infElement, SignatureNode,
                                      SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue);
    if (declaracao.empty()) return r;
    const std::string atual = ObterDeclaracaoXML(r);
    // A signed text with no declaration gets the original declaration prepended; a different one
    // is replaced at its first occurrence.
    if (atual.empty()) return declaracao + r;
    if (atual != declaracao) r.replace(r.find(atual), atual.size(), declaracao);
    return r;
}

std::string TDFeSSL::Assinar(std::unique_ptr<TFiscXmlDocument>& Documento, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr, const std::string& IdSignatureValue) {
    // Without a hook, the tree is signed in place when the back-end can do it; an empty optional
    // falls back to signing the text.
    if (!AntesDeAssinar)
        if (std::optional<std::string> r = XmlSign().AssinarArvore(*Documento, docElement, infElement, SignatureNode,
                                                                   SelectionNamespaces, IdSignature, IdAttr,
                                                                   IdSignatureValue))
            return *std::move(r);
    // The text is taken before the call below, because Documento is passed in as Assinado and is
    // reset at its start.
    const std::string texto = ConverterXMLParaUTF8(Documento->Xml());
    return Assinar(texto, Documento, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr,
                   IdSignatureValue);
}

void TDFeSSL::ExigirSchema(const std::string& ArqSchema) {
    if (ArqSchema.empty()) throw EFiscDFeException("Arquivo de Schema não especificado");
    if (!std::filesystem::exists(ArqSchema))
        throw EFiscDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
    // A missing schema raises before MsgErro is cleared.
    ExigirSchema(ArqSchema);
    MsgErro.clear();
    return XmlSign().Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::Validar(const TFiscXmlDocument& Documento, const std::string& ArqSchema, std::string& MsgErro) {
    ExigirSchema(ArqSchema);
    MsgErro.clear();
    return XmlSign().Validar(Documento, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces, const std::string& IdSignature,
                                  const std::string& IdAttr) {
    MsgErro.clear();
    return XmlSign().VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode, SelectionNamespaces,
                                         IdSignature, IdAttr);
}

// ---- HTTP

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                            const std::string& AMimeType, const std::string& AAuthorizationHeader,
                            bool AValidateReturnCode) {
    // The certificate is loaded here, on the caller's thread, before any worker thread starts.
    if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
    const std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;
    if (TimeOutPorThread) return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mime);
    // FEnvio is recursive, so one thread may enter again, while other threads wait for the
    // exchange in progress.
    std::lock_guard<std::recursive_mutex> envio(FEnvio);
    return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mime, AAuthorizationHeader, AValidateReturnCode);
}

// The wait is TimeOut in whole seconds; an empty answer counts as none.
std::string TDFeSSL::EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType) {
    // Finished threads left over from earlier time-outs are freed now.
    std::erase_if(FEnviosAbandonados, [](const auto& t) { return t->Done(); });
    // Integer division truncates: 5000 ms waits 5 s, 1500 ms waits 1 s, and anything under 1000 or
    // negative gives a deadline of now.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(TimeOut, 0) / 1000);
    auto envio = std::make_unique<TDFeSendThread>(this, CriarHttpClass(FSSLHttpLib), FEnvio, ConteudoXML, AURL,
                                                  ASoapAction, AMimeType);
    envio->Aguardar(limite);
    const std::string resposta = envio->Response();
    const std::string erro = envio->ExceptMessage();
    // A thread still running is told to abort and is kept, so its object outlives its work and is
    // freed by a later call or by the destructor.
    if (!envio->Done()) {
        envio->Abort();
        FEnviosAbandonados.push_back(std::move(envio));
    }
    // A thread's error is reported before an empty answer is taken as a time-out.
    if (!erro.empty()) throw EFiscDFeException("Erro na thread de envio: " + erro);
    if (resposta.empty()) throw EFiscDFeException("Timeout - Não foi possível obter a resposta do servidor");
    return resposta;
}

void TDFeSSL::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
    std::lock_guard<std::recursive_mutex> envio(FEnvio);
    FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

std::string TDFeSSL::HTTPGet(const std::string& AURL) {
    std::lock_guard<std::recursive_mutex> envio(FEnvio);
    // Clear empties the previous request and answer before the method runs; the answer is returned
    // from DataResp.
    FSSLHttpClass->Clear();
    FSSLHttpClass->HTTPMethod("GET", AURL);
    return FSSLHttpClass->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& ADataToSend, const std::string& AURL) {
    std::lock_guard<std::recursive_mutex> envio(FEnvio);
    FSSLHttpClass->Clear();
    FSSLHttpClass->DataReq = ADataToSend;
    FSSLHttpClass->HTTPMethod("POST", AURL);
    return FSSLHttpClass->DataResp;
}

// ---- digests

std::string TDFeSSL::CalcHash(const std::string& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
    // An empty input raises and is never hashed.
    if (BinaryString.empty()) throw EFiscDFeException("Stream vazio");
    const std::string bruto = FSSLCryptClass->CalcHash(BinaryString, Digest, Assina);
    switch (ModoSaida) {
    case outHexa: return ParaHexa(bruto);
    case outBase64: return fiscstr::Trim(CodificarBase64(bruto));
    default: return bruto;
    }
}

std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina) {
    return CalcHash(LerStream(AStream), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                                     bool Assina) {
    std::ifstream f(NomeArquivo, std::ios::binary);
    // Opened in binary mode, so the bytes are hashed as they are stored in the file.
    if (!f) throw EFiscDFeException("Arquivo: " + NomeArquivo + " não encontrado");
    return CalcHash(&f, Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
    if (SourceString.empty()) throw EFiscDFeException("Stream vazio");
    if (Hash.empty()) throw EFiscDFeException("Hash vazio");
    return FSSLCryptClass->ValidarHash(SourceString, Digest, Hash, Assinado);
}

namespace {

std::string Linhas(const std::vector<std::string>& lista) {
    std::string texto;
    // Every line ends with CRLF, the last one too: {"a","b"} gives "a\r\nb\r\n". An empty list
    // gives "", which CalcHash and ValidarHash refuse as "Stream vazio".
    for (const auto& linha : lista) texto += linha + "\r\n";
    return texto;
}

} // namespace

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
    return CalcHash(Linhas(AStringList), Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
    return ValidarHash(Linhas(AStringList), Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
    return ValidarHash(LerStream(AStream), Digest, Hash, Assinado);
}

// The block is 64 bytes, 128 for SHA-512 (its own block size).
std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest) {
    const size_t bloco = Digest == dgstSHA512 ? 128 : 64;
    // A key longer than the block is replaced by its digest, and then the key is padded with zero
    // bytes to the block size. A 20-byte key with SHA-1 gets 44 zeros.
    std::string chave = AKey.size() > bloco ? FSSLCryptClass->CalcHash(AKey, Digest, false) : AKey;
    chave.resize(bloco, '\0');
    std::string ipad = chave, opad = chave;
    for (size_t i = 0; i < bloco; ++i) {
        ipad[i] = static_cast<char>(ipad[i] ^ 0x36);
        opad[i] = static_cast<char>(opad[i] ^ 0x5C);
    }
    // The inner digest covers the key masked with 0x36 followed by the message; the outer digest
    // covers the key masked with 0x5C followed by the raw inner digest.
    const std::string interno = FSSLCryptClass->CalcHash(ipad + BinaryString, Digest, false);
    return FSSLCryptClass->CalcHash(opad + interno, Digest, false);
}
