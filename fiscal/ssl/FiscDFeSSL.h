#pragma once
// The fiscal component's one gateway to the certificate and to secure
// connections: loading and listing certificates, XML signing, schema
// validation, signature verification, digests and the HTTPS exchange. It
// holds the settings and hands the work to three back-ends, chosen by
// SSLCryptLib, SSLHttpLib and SSLXmlSignLib.
//
// Certificates live in a "store": the folder `Certificados/` of the program
// folder, holding PFX files opened with the password; `Certificados/ca/`
// holds the extra authorities trusted for HTTPS. `PastaCertificados` names
// another folder (tests use it).
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fiscal/ssl/FiscDFeSSLCryptClass.h"
#include "fiscal/ssl/FiscDFeSSLHttpClass.h"
#include "fiscal/ssl/FiscDFeSSLXmlSignClass.h"
#include "fiscal/ssl/FiscDFeSendThread.h"
#include "fiscal/ssl/SSLTipos.h"

class TDFeSSL {
public:
    // Called with a copy of the XML before signing; when it comes back
    // changed, the copy is the signed result.
    using TDFeSSLAntesDeAssinar = std::function<void(std::string& ConteudoXML, const std::string& docElement,
                                                     const std::string& infElement, const std::string& SignatureNode,
                                                     const std::string& SelectionNamespaces,
                                                     const std::string& IdSignature)>;

    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Every setting back to its default, back-ends of "no library".
    void Clear();
    // Every setting of the other facade: back-ends, certificate source and
    // password, transport and signing settings. No certificate is loaded.
    void Assign(TDFeSSL& origem);

    TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TSSLType SSLType = LT_TLSv1_2;
    TSSLDgst SSLDgst = dgstSHA1;
    TSSLStoreLocation StoreLocation = slCurrentUser;
    std::string StoreName = "My";
    std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int TimeOut = 5000;  // ms
    // Sends on a worker thread and stops waiting when TimeOut (in whole
    // seconds) has passed.
    bool TimeOutPorThread = false;
    std::string NameSpaceURI;
    bool UseCertificateHTTP = true;
    TDFeSSLAntesDeAssinar AntesDeAssinar;
    std::string PastaCertificados;  // empty: the program folder's Certificados/

    // The store folder, with a trailing "/".
    std::string PastaStore() const;

    // The four certificate sources exclude one another: a new non-empty value
    // empties the others and unloads a loaded certificate.
    const std::string& ArquivoPFX() const { return FArquivoPFX; }
    void SetArquivoPFX(const std::string& valor);
    const std::string& DadosPFX() const { return FDadosPFX; }
    void SetDadosPFX(const std::string& valor);
    const std::string& URLPFX() const { return FURLPFX; }
    void SetURLPFX(const std::string& valor);
    const std::string& NumeroSerie() const { return FNumeroSerie; }
    // Blanks removed, upper-cased.
    void SetNumeroSerie(const std::string& valor);
    // The password is held scrambled; a different one unloads the certificate.
    std::string Senha() const;
    void SetSenha(const std::string& valor);

    // ---- certificate (forwarded to the crypto back-end)
    bool CertificadoLido() const { return FSSLCryptClass && FSSLCryptClass->CertificadoLido(); }
    const TCertificadoOpenSSL* CertContext();
    std::string CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
    TDateTime CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
    std::string CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
    std::string CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
    std::string CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
    std::string CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
    std::string CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
    TSSLTipoCertificado CertTipo() { return FSSLCryptClass->CertTipo(); }
    TDadosCertificado& DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
    TListaCertificados& ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }
    const std::vector<TPFXNaoAberto>& PFXNaoAbertos() const { return FSSLCryptClass->PFXNaoAbertos(); }

    void CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }
    void CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }
    void DescarregarCertificado();
    void LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }
    // The serial number the user picked (empty when cancelled); a pick is loaded.
    std::string SelecionarCertificado();
    // Unloads, then holds the public certificate of the Base64 DER; false for empty input.
    bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
    // Raises when the document's CNPJ is not of the certificate's company.
    void ValidarCNPJCertificado(const std::string& CNPJDocumento);

    // ---- XML
    std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode = "", const std::string& SelectionNamespaces = "",
                        const std::string& IdSignature = "", const std::string& IdAttr = "",
                        const std::string& IdSignatureValue = "");
    // The same signing, also handing over the signed document's tree (null
    // when AntesDeAssinar gave the result): the text returned is that tree
    // written out, so the schema check may take the tree instead.
    std::string Assinar(const std::string& ConteudoXML, std::unique_ptr<TFiscXmlDocument>& Assinado,
                        const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode = "", const std::string& SelectionNamespaces = "",
                        const std::string& IdSignature = "", const std::string& IdAttr = "",
                        const std::string& IdSignatureValue = "");
    // The signing of a tree the caller built (a writer's document), handed
    // over: the result is the text the signing of its text, declared UTF-8,
    // gives, and Documento becomes the signed tree (null when AntesDeAssinar
    // gave the result). The back-end signs the tree itself when it can, so
    // the text is neither written nor read on the way.
    std::string Assinar(std::unique_ptr<TFiscXmlDocument>& Documento, const std::string& docElement,
                        const std::string& infElement, const std::string& SignatureNode = "",
                        const std::string& SelectionNamespaces = "", const std::string& IdSignature = "",
                        const std::string& IdAttr = "", const std::string& IdSignatureValue = "");
    bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
    bool Validar(const TFiscXmlDocument& Documento, const std::string& ArqSchema, std::string& MsgErro);
    bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement = "",
                             const std::string& SignatureNode = "", const std::string& SelectionNamespaces = "",
                             const std::string& IdSignature = "", const std::string& IdAttr = "");

    // ---- HTTP
    // POST of the XML with the client certificate (when UseCertificateHTTP);
    // an empty MIME type is "application/soap+xml; charset=utf-8".
    std::string Enviar(const std::string& ConteudoXML, const std::string& AURL, const std::string& ASoapAction,
                       const std::string& AMimeType = "", const std::string& AAuthorizationHeader = "",
                       bool AValidateReturnCode = true);
    void HTTPMethod(const std::string& AMethod, const std::string& AURL);
    std::string HTTPGet(const std::string& AURL);
    std::string HTTPPost(const std::string& ADataToSend, const std::string& AURL);
    int HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode; }
    int InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode; }

    // ---- digests
    // The digest (or, with Assina, the signature) of the bytes, as hexadecimal,
    // Base64 or the bytes themselves.
    std::string CalcHash(const std::string& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                         bool Assina = false);
    std::string CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                         bool Assina = false);
    std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                                bool Assina = false);
    // A list of lines, each followed by a CR LF.
    std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                         TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
    // `Hash` is the raw digest, or with Assinado the raw signature.
    bool ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest, const std::string& Hash,
                     bool Assinado = false);
    bool ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                     bool Assinado = false);
    bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
    // HMAC with a 64-byte block, raw bytes.
    std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

    TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
    TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
    // Null after a failed selection, until the next successful one.
    TDFeSSLXmlSignClass* SSLXmlSignClass() { return FSSLXmlSignClass.get(); }

private:
    // The download cache of URLPFX works on the sources without their side effects.
    friend class TDFeSSLCryptClass;

    void LimparOutrasFontes(const std::string& manter);
    TDFeSSLXmlSignClass& XmlSign();
    // Raises when the schema file is not named or not there.
    static void ExigirSchema(const std::string& ArqSchema);

    std::unique_ptr<TDFeSSLHttpClass> CriarHttpClass(TSSLHttpLib valor);
    std::string EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                const std::string& ASoapAction, const std::string& AMimeType);

    TSSLCryptLib FSSLCryptLib = cryNone;
    TSSLHttpLib FSSLHttpLib = httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = xsNone;
    std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
    std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
    std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;

    std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie;
    std::string FSenha;  // scrambled under FK
    std::string FK;
    // One send at a time; a send may load a certificate that is downloaded.
    std::recursive_mutex FEnvio;
    // Sends given up at their time-out, still ending; joined before the facade goes.
    std::vector<std::unique_ptr<TDFeSendThread>> FEnviosAbandonados;
};
