#pragma once
// One namespace declaration of an element. Destroying the object takes the
// declaration off its element (unless the whole element is being freed).
#include <libxml/tree.h>

#include <string>

class TFiscXmlNode;

class TFiscXmlNamespace {
public:
    TFiscXmlNamespace(TFiscXmlNode* parent, xmlNsPtr ns);
    ~TFiscXmlNamespace();
    TFiscXmlNamespace(const TFiscXmlNamespace&) = delete;
    TFiscXmlNamespace& operator=(const TFiscXmlNamespace&) = delete;

    std::string Prefixo() const;
    // The declaration keeps its place; only its prefix or URI change.
    void SetPrefixo(const std::string& prefixo);
    std::string Content() const;
    void SetContent(const std::string& uri);
    TFiscXmlNode* Node() const { return FParentNode; }
    xmlNsPtr XmlNs() const { return xmlNsInternal; }

    void Desligar() { xmlNsInternal = nullptr; }

private:
    TFiscXmlNode* FParentNode;
    xmlNsPtr xmlNsInternal;
};
