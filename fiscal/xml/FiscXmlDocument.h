#pragma once
// A fiscal XML document: an object layer over a libxml2 document. Parsing
// never expands entities, never loads a DTD and never reaches the network,
// and refuses markup past MarcacaoAlemDosLimites before libxml2 reads it.
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <iosfwd>
#include <memory>
#include <string>

#include "fiscal/xml/FiscXmlNode.h"

// libxml2 save flags, summed: XML_SAVE_FORMAT (1), XML_SAVE_NO_DECL (2),
// XML_SAVE_NO_EMPTY (4), XML_SAVE_AS_XML (32).
using TSaveOptions = int;

class TFiscXmlDocument {
public:
    explicit TFiscXmlDocument(const std::string& AName = "", const std::string& ANamespace = "",
                              const std::string& APrefix = "");
    ~TFiscXmlDocument();
    TFiscXmlDocument(const TFiscXmlDocument&) = delete;
    TFiscXmlDocument& operator=(const TFiscXmlDocument&) = delete;

    // A new element of this document, not attached; the name is kept whole.
    std::unique_ptr<TFiscXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = "",
                                                const std::string& APrefix = "");
    std::unique_ptr<TFiscXmlNode> CreateCDATA(const std::string& text);

    TFiscXmlNode* Root() const { return xmlRootElement.get(); }
    // Frees the current document element and puts `node` in its place.
    void SetRoot(std::unique_ptr<TFiscXmlNode> node);
    void Clear();
    std::string Name() const;

    std::string Xml() const;
    void SaveToFile(const std::string& fileName) const;
    void SaveToStream(std::ostream& stream) const;
    // Each replaces the tree; on failure the previous tree stays.
    void LoadFromXml(const std::string& xml);
    // The same without raising: false when the text does not parse.
    bool TryLoadFromXml(const std::string& xml);
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(std::istream& stream);

    TSaveOptions SaveOptions() const { return FSaveOptions; }
    void SetSaveOptions(TSaveOptions options) { FSaveOptions = options; }

    xmlDocPtr XmlDoc() const { return xmlDocInternal; }
    // Serialises one node of this document (options without indentation).
    std::string SerializarNo(xmlNodePtr node) const;
    // The same for an element, as a document of its own would hold it: with
    // the namespace declarations it takes from its ancestors.
    std::string SerializarComNamespaces(xmlNodePtr node) const;
    // Whether the text last loaded uses only prefixes it declares (libxml2
    // reads an undeclared prefix as part of the name and calls it a
    // namespace error, not a failure).
    bool NamespacesDeclarados() const { return FNamespacesDeclarados; }

private:
    void Substituir(xmlDocPtr novo);

    xmlDocPtr xmlDocInternal = nullptr;
    std::unique_ptr<TFiscXmlNode> xmlRootElement;
    TSaveOptions FSaveOptions = XML_SAVE_FORMAT | XML_SAVE_AS_XML;
    bool FNamespacesDeclarados = true;
};
