#pragma once
// Base of the fiscal tree readers: owns a document and reads element
// contents back as typed values.
#include <iosfwd>
#include <memory>
#include <string>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"
#include "fiscal/xml/FiscXmlDocument.h"

class TFiscXmlReader {
public:
    TFiscXmlReader();
    virtual ~TFiscXmlReader();
    TFiscXmlReader(const TFiscXmlReader&) = delete;
    TFiscXmlReader& operator=(const TFiscXmlReader&) = delete;

    std::string Arquivo;

    TFiscXmlDocument& Document() { return *FDocument; }

    // The file's lines, each followed by CR LF; raises when it cannot be opened.
    bool CarregarArquivo(const std::string& caminho);
    bool CarregarArquivo(std::istream& stream);
    TFiscValor ObterConteudo(const TFiscXmlNode* node, TFiscTipoCampo tipo) const;
    std::string ObterCNPJCPF(const TFiscXmlNode* node) const;
    virtual bool LerXml() = 0;

private:
    std::unique_ptr<TFiscXmlDocument> FDocument;
};
