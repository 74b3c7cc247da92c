#pragma once
// The XML-signature back-end of the SSL facade. This class is the back-end of
// "no library": every operation raises.
#include <string>

#include "fiscal/ssl/SSLTipos.h"

class TDFeSSL;

class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }
    virtual std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                const std::string& infElement, const std::string& SignatureNode,
                                const std::string& SelectionNamespaces, const std::string& IdSignature,
                                const std::string& IdAttr, const std::string& IdSignatureValue);
    virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
    virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                     const std::string& infElement, const std::string& SignatureNode,
                                     const std::string& SelectionNamespaces, const std::string& IdSignature,
                                     const std::string& IdAttr);

protected:
    // The digest of the SignatureMethod algorithm named in the XML text.
    static TSSLDgst ObterDigestAlgoritmo(const std::string& ConteudoXML);

    TDFeSSL& FpDFeSSL;
};
