#pragma once
// Checks a written NF-e/NFC-e with outside tools: signs it with xmlsec (the
// xmlsec1 tool's library) from our signature template (a throw-away
// certificate made with openssl), validates it with libxml2 against the tax
// authority's schema (resources/schemas/PL_010_V1.30/nfe_v4.00.xsd) and
// verifies the signature with xmlsec.
#include <filesystem>
#include <string>
#include <vector>

class TSignature;

class TValidadorNFe {
public:
    // Makes the key pair in a temporary folder; throws when openssl fails.
    TValidadorNFe();
    ~TValidadorNFe();
    TValidadorNFe(const TValidadorNFe&) = delete;
    TValidadorNFe& operator=(const TValidadorNFe&) = delete;

    // The document (root NFe, unsigned) with the template inserted at the end
    // of NFe and filled by xmlsec over infNFe; throws when xmlsec fails.
    std::string Assinar(const std::string& xml) const;
    // libxml2's messages for each schema violation; empty when valid.
    std::vector<std::string> ErrosEsquema(const std::string& xml) const;
    // True when xmlsec verifies the signature with the certificate
    // (FalhaAssinaturaXmlsec).
    bool Verificar(const std::string& xml) const;

    // The three values of the signed text's Signature element, as the
    // document list reads them back before the second run of the writer.
    static void LerAssinatura(const std::string& assinado, TSignature& signature);

private:
    std::filesystem::path FPasta;
};

// `xml` with its first Signature element (a template) filled by xmlsec
// over the element `elementoId` of the NF-e namespace, with the key and
// certificate of the PEM files given, as
// `xmlsec1 --sign --privkey-pem chave,certificado --id-attr:Id <NF-e namespace>:elementoId`
// fills it, with the tool's own library in this process; throws when xmlsec
// fails.
std::string AssinaturaXmlsec(const std::string& xml, const std::string& chavePem, const std::string& certificadoPem,
                             const std::string& elementoId);

// What xmlsec finds wrong with the signature of `xml`, checked as
// `xmlsec1 --verify --trusted-pem caPem --id-attr:Id <NF-e namespace>:elementoId`
// checks it, with the tool's own library in this process: the first
// Signature element, its key from its X509 certificate, that certificate
// trusted through `caPem`, the Id attributes of the elements `elementoId` of
// the NF-e namespace taken as IDs. Empty when the signature verifies.
std::string FalhaAssinaturaXmlsec(const std::string& xml, const std::string& caPem, const std::string& elementoId);

// libxml2's messages for each violation of the schema file (parsed once per
// process); empty when valid.
std::vector<std::string> ErrosEsquemaXsd(const std::string& xml, const std::string& caminhoXsd);
