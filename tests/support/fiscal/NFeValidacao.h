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
    // True when xmlsec1 verifies the signature with the certificate.
    bool Verificar(const std::string& xml) const;

    // The three values of the signed text's Signature element, as the
    // document list reads them back before the second run of the writer.
    static void LerAssinatura(const std::string& assinado, TSignature& signature);

private:
    std::filesystem::path Gravar(const std::string& nome, const std::string& texto) const;

    std::filesystem::path FPasta;
};

// libxml2's messages for each violation of the schema file (parsed once per
// process); empty when valid.
std::vector<std::string> ErrosEsquemaXsd(const std::string& xml, const std::string& caminhoXsd);
