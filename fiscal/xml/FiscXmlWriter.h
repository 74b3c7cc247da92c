#pragma once
// Base of the fiscal tree writers: owns a document and the alert list, and
// writes each field of a layout through AddNode, which formats the value by
// its type, checks length and occurrence, and turns every problem into an
// alert line instead of failing. The caller appends the returned element.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlWriterOptions.h"

class TSignature;

class TFiscXmlWriter {
public:
    TFiscXmlWriter();
    virtual ~TFiscXmlWriter();
    TFiscXmlWriter(const TFiscXmlWriter&) = delete;
    TFiscXmlWriter& operator=(const TFiscXmlWriter&) = delete;

    std::vector<std::string> ListaDeAlertas;
    std::string PrefixoPadrao;

    TFiscXmlDocument& Document() { return *FDocument; }
    const TFiscXmlDocument& Document() const { return *FDocument; }
    // Hands the document written so far over to the caller; the writer goes
    // on with a new empty one, with the same save options.
    std::unique_ptr<TFiscXmlDocument> TomarDocumento();
    // The options object of the concrete writer (made by CriarOpcoes on first use).
    TFiscXmlWriterOptions& Opcoes();

    // A new unattached element; with PrefixoPadrao the name is "prefix:name".
    virtual std::unique_ptr<TFiscXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = "",
                                                        const std::string& APrefix = "");
    // ocorrencias: negative do not write, 0 optional, 1 required (other
    // positive values behave as optional). Atributo is "name=value". The
    // texts are views: the layout's constants go in without copies.
    virtual std::unique_ptr<TFiscXmlNode> AddNode(TFiscTipoCampo Tipo, std::string_view ID, std::string_view TAG,
                                                  int min, int max, int ocorrencias, const TFiscValor& valor,
                                                  std::string_view Descricao = {}, bool ParseTextoXML = true,
                                                  std::string_view Atributo = {});
    virtual bool GerarXml() = 0;

    std::unique_ptr<TFiscXmlNode> AddNodeCNPJCPF(const std::string& ID1, const std::string& ID2,
                                                 const std::string& CNPJCPF, bool obrigatorio = true,
                                                 bool PreencheZeros = true);
    std::unique_ptr<TFiscXmlNode> AddNodeCNPJ(const std::string& ID, const std::string& CNPJ, int cPais,
                                              bool obrigatorio);
    void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);
    // The XML-DSig Signature element of the record, unattached.
    std::unique_ptr<TFiscXmlNode> GerarSignature(const TSignature& signature);
    std::string ObterNomeArquivo() const { return {}; }

protected:
    virtual std::unique_ptr<TFiscXmlWriterOptions> CriarOpcoes() = 0;

private:
    std::unique_ptr<TFiscXmlDocument> FDocument;
    std::unique_ptr<TFiscXmlWriterOptions> FOpcoes;
};
