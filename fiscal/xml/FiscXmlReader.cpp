/*
 * Loads a file's text into Arquivo and passes typed reads of element contents on to the shared
 * routines of FiscXmlRotinas; building the tree is left to each subclass's LerXml.
 */
#include "fiscal/xml/FiscXmlReader.h"

#include <istream>
#include <iterator>

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "platform/Utf8.h"

TFiscXmlReader::TFiscXmlReader() : FDocument(std::make_unique<TFiscXmlDocument>()) {}

TFiscXmlReader::~TFiscXmlReader() = default;

bool TFiscXmlReader::CarregarArquivo(const std::string& caminho) {
    Arquivo = fiscstr::CarregarLinhasCRLF(caminho);
    return true;
}

bool TFiscXmlReader::CarregarArquivo(std::istream& stream) {
    // The whole stream is read and passed through utf8::FromWin1252; both loaders answer true
    // whenever they return.
    Arquivo = utf8::FromWin1252(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()));
    return true;
}

TFiscValor TFiscXmlReader::ObterConteudo(const TFiscXmlNode* node, TFiscTipoCampo tipo) const {
    return ObterConteudoTag(node, tipo);
}

std::string TFiscXmlReader::ObterCNPJCPF(const TFiscXmlNode* node) const { return LerCNPJCPF(node); }
