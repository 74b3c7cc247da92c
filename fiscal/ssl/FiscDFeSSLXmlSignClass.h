#pragma once
// The XML-signature back-end of the SSL facade. This class is the back-end of
// "no library": every operation raises.
#include <memory>
#include <optional>
#include <string>

#include "fiscal/ssl/SSLTipos.h"

class TDFeSSL;
class TFiscXmlDocument;

class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }
    std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode, const std::string& SelectionNamespaces,
                        const std::string& IdSignature, const std::string& IdAttr,
                        const std::string& IdSignatureValue);
    // The same signing, also handing over the signed document's tree: the
    // text returned is that tree written out, so a later step may work on the
    // tree instead of parsing the text again.
    virtual std::string Assinar(const std::string& ConteudoXML, std::unique_ptr<TFiscXmlDocument>& Assinado,
                                const std::string& docElement, const std::string& infElement,
                                const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                const std::string& IdSignature, const std::string& IdAttr,
                                const std::string& IdSignatureValue);
    // The same signing of a tree built in memory, in place, when the
    // back-end can sign it as the text it writes would be read back: the
    // signed text; nothing (and the tree as it was) otherwise.
    virtual std::optional<std::string> AssinarArvore(TFiscXmlDocument& Documento, const std::string& docElement,
                                                     const std::string& infElement, const std::string& SignatureNode,
                                                     const std::string& SelectionNamespaces,
                                                     const std::string& IdSignature, const std::string& IdAttr,
                                                     const std::string& IdSignatureValue);
    virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
    // The same check of a document already parsed.
    virtual bool Validar(const TFiscXmlDocument& Documento, const std::string& ArqSchema, std::string& MsgErro);
    virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                     const std::string& infElement, const std::string& SignatureNode,
                                     const std::string& SelectionNamespaces, const std::string& IdSignature,
                                     const std::string& IdAttr);

protected:
    // The digest of the SignatureMethod algorithm named in the XML text.
    static TSSLDgst ObterDigestAlgoritmo(const std::string& ConteudoXML);

    TDFeSSL& FpDFeSSL;
};
