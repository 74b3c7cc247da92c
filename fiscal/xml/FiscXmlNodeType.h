#pragma once
// The kind of a node of the fiscal XML layer, numbered as libxml2 numbers them.
enum TFiscXmlNodeType {
    ntUnknown, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity, ntProcessingInstr,
    ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation, ntHtmlDocument, ntDtd,
    ntElementDeclaration, ntAttributeDeclaration, ntEntityDeclaration, ntNamespaceDeclaration,
    ntXIncludeStart, ntXIncludeEnd, ntDocbDocument
};

constexpr TFiscXmlNodeType FiscXmlNodeTypeDe(int tipoLibXml2) {
    return tipoLibXml2 >= ntElement && tipoLibXml2 <= ntDocbDocument ? static_cast<TFiscXmlNodeType>(tipoLibXml2)
                                                                      : ntUnknown;
}
