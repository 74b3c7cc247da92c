#pragma once
// One attribute of an element. Destroying the object removes the attribute
// from its element (unless the whole element is being freed).
#include <libxml/tree.h>

#include <string>

class TFiscXmlNode;

class TFiscXmlAttribute {
public:
    TFiscXmlAttribute(TFiscXmlNode* parent, xmlAttrPtr attr);
    ~TFiscXmlAttribute();
    TFiscXmlAttribute(const TFiscXmlAttribute&) = delete;
    TFiscXmlAttribute& operator=(const TFiscXmlAttribute&) = delete;

    std::string Name() const;
    // Renames the attribute, keeping its value; an empty name raises.
    void SetName(const std::string& name);
    std::string Content() const;
    void SetContent(const std::string& value);
    TFiscXmlNode* Node() const { return FParentNode; }
    xmlAttrPtr XmlAttr() const { return xmlAttInternal; }

    // The element is freed as a whole: forget the libxml2 attribute.
    void Desligar() { xmlAttInternal = nullptr; }

private:
    TFiscXmlNode* FParentNode;
    xmlAttrPtr xmlAttInternal;
};
