#pragma once
// Checks a written NF-e/NFC-e with outside tools: signs it with xmlsec1 from
// our signature template (a throw-away certificate made with openssl),
// validates it with libxml2 against the tax authority's schema
// (resources/schemas/PL_010_V1.30/nfe_v4.00.xsd) and verifies the signature
// with xmlsec1.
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
    // of NFe and filled by xmlsec1 over infNFe; throws when xmlsec1 fails.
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
    std::filesystem::path Gravar(const std::string& nome, const std::string& texto) const;

    std::filesystem::path FPasta;
};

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
