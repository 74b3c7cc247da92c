#pragma once
// The XML-DSig signature of a fiscal document: the record of its four
// variable values, the empty template the signer fills, and the text
// routines around it.
#include <memory>
#include <string>

#include "fiscal/xml/SSLDgst.h"

class TGerador;

inline constexpr const char* CXmlDSigNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* CC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr const char* CEnvelopedSignature = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
inline constexpr const char* CRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr const char* CSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr const char* CRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
inline constexpr const char* CSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
inline constexpr const char* CRsaSha512 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
inline constexpr const char* CSha512 = "http://www.w3.org/2001/04/xmlenc#sha512";

class TSignature {
public:
    TSignature();
    ~TSignature();
    TSignature(const TSignature& other);
    TSignature& operator=(const TSignature& other);

    std::string URI;
    std::string DigestValue;
    std::string SignatureValue;
    std::string X509Certificate;

    void Clear();
    void Assign(const TSignature& source);
    // The four values; the generator is not compared.
    bool operator==(const TSignature& other) const;
    // Writes the Signature element through the own generator (its text is in
    // Gerador().ArquivoFormatoXML); true when no alert was raised.
    bool GerarXML();
    TGerador& Gerador() { return *FGerador; }

private:
    std::unique_ptr<TGerador> FGerador;
};

// True when the lower-cased text holds "<signature".
bool XmlEstaAssinado(const std::string& xml);

// The empty Signature element, on one line, for the signer to fill.
std::string SignatureTemplate(const std::string& URI, bool AddX509Data = true,
                              const std::string& IdSignature = "", TSSLDgst Digest = dgstSHA1,
                              const std::string& IdSignatureValue = "");

// The value of attribute `atributo` ("Id" when empty) after the first "<" +
// tag (from the start when tag is empty); "" when absent. Raises
// EFiscDFeException when a quote is missing.
std::string ExtrairURI(const std::string& xml, const std::string& tag = "", const std::string& atributo = "");
