#pragma once
// A node of a fiscal XML tree: an object over a libxml2 node that mirrors its
// children, attributes and namespace declarations as owned objects.
// Destroying the object frees its libxml2 node with the whole subtree.
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "fiscal/xml/FiscXmlAttributeList.h"
#include "fiscal/xml/FiscXmlNamespaceList.h"
#include "fiscal/xml/FiscXmlNodeList.h"
#include "fiscal/xml/FiscXmlNodeType.h"
#include "platform/DateTime.h"

class TFiscXmlDocument;
class TFiscXmlAttribute;
class TFiscXmlNamespace;

class TFiscXmlNode {
public:
    // Wraps an existing libxml2 node and mirrors its subtree.
    TFiscXmlNode(TFiscXmlDocument* doc, xmlNodePtr node);
    ~TFiscXmlNode();
    TFiscXmlNode(const TFiscXmlNode&) = delete;
    TFiscXmlNode& operator=(const TFiscXmlNode&) = delete;

    std::string Name() const;
    void SetName(const std::string& name);  // empty raises
    std::string LocalName() const;
    // The text of the node and of all its descendants.
    std::string Content() const;
    // Appends text (or, for a text holding "<![CDATA[", a CDATA section).
    void SetContent(const std::string& text);
    // Appends the text as it is: a "<![CDATA[" in it is text like any other.
    void AppendText(const std::string& text);
    std::string InnerXml() const;
    std::string OuterXml() const;
    // The element as a document of its own would hold it: with the
    // namespace declarations it takes from its ancestors.
    std::string OuterXmlComNamespaces() const;
    TFiscXmlNodeType NodeType() const;

    // The lists mirror the libxml2 node; they are built on first use.
    TFiscXMLNamespaceList& Namespaces() const { return Espelhado().FNamespaceList; }
    TFiscXMLNodeList& Childrens() const { return Espelhado().FNodeList; }
    TFiscXMLAttributeList& Attributes() const { return Espelhado().FAttributeList; }
    TFiscXmlDocument* Document() const { return FXmlDoc; }
    bool FloatIsIntString() const { return FFloatIsIntString; }
    void SetFloatIsIntString(bool value) { FFloatIsIntString = value; }

    TFiscXmlNode* AddChild(const std::string& AName, const std::string& ANamespace = "",
                           const std::string& APrefix = "");
    // Takes the node as last child; nothing for nullptr. Returns the child.
    TFiscXmlNode* AppendChild(std::unique_ptr<TFiscXmlNode> node);
    // Appends copies of the elements of an XML fragment; nothing when it does not parse.
    void ImportXml(const std::string& xml);
    TFiscXmlAttribute* SetAttribute(const std::string& AName, const std::string& AContent);
    TFiscXmlNamespace* SetNamespace(const std::string& AHref, const std::string& APrefix = "");

    // Each advances the node's own cursor; after the last item it answers
    // false with nullptr and starts over on the next call.
    bool GetNextChild(TFiscXmlNode*& child);
    bool GetNextAttribute(TFiscXmlAttribute*& attribute);
    bool GetNextNamespace(TFiscXmlNamespace*& ns);

    std::string AsString() const { return Content(); }
    int AsInteger() const;  // EConvertError when not an integer
    double AsDouble() const;  // "." as separator; EConvertError when not a number
    TDateTime AsDateTime(const std::string& format) const;
    TDateTime AsDate(const std::string& format) const;
    TDateTime AsTime(const std::string& format) const;

    xmlNodePtr XmlNode() const { return FXmlNode; }
    // The subtree is freed by an ancestor: forget every libxml2 pointer.
    void Desligar();

private:
    template <class T, class List>
    static bool Proximo(std::unique_ptr<TFiscXmlListEnumerator<T>>& cursor, const List& list, T*& out);
    // The node with its lists built from the libxml2 node.
    const TFiscXmlNode& Espelhado() const;
    void AdotarDocumento(TFiscXmlDocument* doc);
    TFiscXmlNode* EspelharUltimoFilho();

    xmlNodePtr FXmlNode;
    TFiscXmlDocument* FXmlDoc;
    mutable bool FEspelhado = false;
    mutable TFiscXMLNamespaceList FNamespaceList{const_cast<TFiscXmlNode*>(this)};
    mutable TFiscXMLNodeList FNodeList{const_cast<TFiscXmlNode*>(this)};
    mutable TFiscXMLAttributeList FAttributeList{const_cast<TFiscXmlNode*>(this)};
    std::unique_ptr<TFiscXMLNamespaceListEnumerator> FNamespaceEnumerator;
    std::unique_ptr<TFiscXMLNodeListEnumerator> FChildEnumerator;
    std::unique_ptr<TFiscXMLAttributeListEnumerator> FAttributeEnumerator;
    bool FFloatIsIntString = false;
};
