#pragma once
// The XML-signature back-end on libxml2, chosen by xsLibXml2: the enveloped
// XML-DSig signature (inclusive C14N 1.0, RSA with SHA-1, SHA-256 or
// SHA-512), its verification, and XSD validation with compiled schemas kept
// per path. Digests and the RSA signature come from the facade's crypto
// back-end.
//
// Documents are parsed without entity expansion, DTD loading or network
// access; a tree built in memory is signed as it is, without writing and
// parsing it. Line breaks are removed from the document before it is
// digested, so the signed result (which carries none) is exactly what was
// signed, and the signed tree is exactly what its text parses to.
#include <libxml/tree.h>

#include "fiscal/ssl/FiscDFeSSLXmlSignClass.h"

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;

    std::string ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }
    using TDFeSSLXmlSignClass::Assinar;
    std::string Assinar(const std::string& ConteudoXML, std::unique_ptr<TFiscXmlDocument>& Assinado,
                        const std::string& docElement, const std::string& infElement,
                        const std::string& SignatureNode, const std::string& SelectionNamespaces,
                        const std::string& IdSignature, const std::string& IdAttr,
                        const std::string& IdSignatureValue) override;
    // A tree whose text would read back as another tree (indented, with
    // prefixed names, comments or text the reader refuses) is not signed
    // here: its text is. Its unprefixed elements are bound to the default
    // namespace in scope, as the reader binds them.
    std::optional<std::string> AssinarArvore(TFiscXmlDocument& Documento, const std::string& docElement,
                                             const std::string& infElement, const std::string& SignatureNode,
                                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                                             const std::string& IdAttr,
                                             const std::string& IdSignatureValue) override;
    bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) override;
    bool Validar(const TFiscXmlDocument& Documento, const std::string& ArqSchema, std::string& MsgErro) override;
    bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                             const std::string& SignatureNode, const std::string& SelectionNamespaces,
                             const std::string& IdSignature, const std::string& IdAttr) override;

protected:
    // The signature element is always "Signature" in the XML-DSig namespace.
    virtual void AjustarNomesAssinatura(std::string& SignatureNode, std::string& SelectionNamespaces);

private:
    void Inicializar();
    // Line breaks out, an older signature out, the new one in: the tree is
    // the signed document.
    void AssinarDocumento(TFiscXmlDocument& Documento, const std::string& docElement, const std::string& infElement,
                          const std::string& SignatureNode, const std::string& SelectionNamespaces,
                          const std::string& IdSignature, const std::string& IdAttr,
                          const std::string& IdSignatureValue);
    bool FLibXml2Inicializada = false;
};
