/*
 * Fills an NFC-e from the fixtures, writes it with the NF-e writer, and returns its XML text along
 * with the infNFe Id read after writing.
 */
#include "tests/support/fiscal/NFCeEscrita.h"

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "tests/support/fiscal/NFeFixtures.h"

TNFCeEscrita EscreverNFCe(int itens) {
    TNFe nfe;
    nfefixtures::NFCeItens(nfe, itens);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    writer.Document().SetSaveOptions(XML_SAVE_AS_XML);
    return {writer.Document().Xml(), nfe.infNFe.ID};
}
