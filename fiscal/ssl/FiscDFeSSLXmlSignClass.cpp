/*
 * Base XML-signature back-end. Its signing, validating and verifying methods raise
 * EFiscDFeException with the concrete class's name, taken from the virtual ClassName, while tree
 * signing only reports that it cannot sign; a derived back-end overrides them. The one working
 * piece reads the SignatureMethod algorithm out of signed XML text with a plain string search and
 * maps its short name to a TSSLDgst digest. A derived verifier can use that digest before checking
 * a hash.
 */
#include "fiscal/ssl/FiscDFeSSLXmlSignClass.h"

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlDocument.h"

std::string TDFeSSLXmlSignClass::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                         const std::string& infElement, const std::string& SignatureNode,
                                         const std::string& SelectionNamespaces, const std::string& IdSignature,
                                         const std::string& IdAttr, const std::string& IdSignatureValue) {
    // The tree that the full overload hands back is dropped here, and only the signed text is
    // returned.
    std::unique_ptr<TFiscXmlDocument> assinado;
    return Assinar(ConteudoXML, assinado, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature,
                   IdAttr, IdSignatureValue);
}

// The message carries the derived ClassName, so an object whose class does not override signing
// fails with its own name.
std::string TDFeSSLXmlSignClass::Assinar(const std::string&, std::unique_ptr<TFiscXmlDocument>&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&) {
    throw EFiscDFeException(ClassName() + ".Assinar, não implementado");
}

std::optional<std::string> TDFeSSLXmlSignClass::AssinarArvore(TFiscXmlDocument&, const std::string&, const std::string&,
                                                              const std::string&, const std::string&,
                                                              const std::string&, const std::string&,
                                                              const std::string&) {
    // It returns nothing rather than raising: this is the header's "otherwise" result, and the
    // tree is left as it was.
    return std::nullopt;
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) {
    throw EFiscDFeException("\"Validar\" não suportado em: " + ClassName());
}

bool TDFeSSLXmlSignClass::Validar(const TFiscXmlDocument&, const std::string&, std::string&) {
    throw EFiscDFeException("\"Validar\" não suportado em: " + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const std::string&,
                                              const std::string&, const std::string&, const std::string&,
                                              const std::string&) {
    throw EFiscDFeException("\"ValidarAssinatura\" não suportado em: " + ClassName());
}

namespace {

std::string NomeAlgoritmo(const std::string& xml, const std::string& identificador) {
    // The key ends at the namespace, so what follows it up to the closing quote is the short name.
    // The text must hold exactly one space before Algorithm and a double quote after the equals
    // sign.
    const std::string abertura = "SignatureMethod Algorithm=\"" + identificador;
    size_t p = xml.find(abertura);
    if (p == std::string::npos) return {};
    p += abertura.size();
    size_t fim = xml.find('"', p);
    // A missing closing quote gives an empty name, the same as no match. Lowercasing lets
    // "RSA-SHA256" match as well.
    return fim == std::string::npos ? std::string() : fiscstr::Lower(xml.substr(p, fim - p));
}

} // namespace

TSSLDgst TDFeSSLXmlSignClass::ObterDigestAlgoritmo(const std::string& ConteudoXML) {
    // Example: an Algorithm value of this namespace followed by "rsa-sha256" yields "rsa-sha256",
    // which the code below maps to dgstSHA256.
    std::string nome = NomeAlgoritmo(ConteudoXML, "http://www.w3.org/2000/09/xmldsig#");
    // The second namespace is tried only when the first gave no name.
    if (nome.empty()) nome = NomeAlgoritmo(ConteudoXML, "http://www.w3.org/2001/04/xmldsig-more#");
    if (nome.empty()) throw EFiscDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
    if (nome == "rsa-sha1") return dgstSHA1;
    if (nome == "rsa-sha256") return dgstSHA256;
    if (nome == "rsa-sha512") return dgstSHA512;
    // Any other short name raises with the name quoted, for example "dsa-sha1".
    throw EFiscDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
}
