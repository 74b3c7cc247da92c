#pragma once
// The unsigned XML of an NFC-e of `itens` items (nfefixtures::NFCeItens),
// written by the NF-e writer on one line, as it goes to signing; and the Id
// of its infNFe ("NFe" + the access key).
#include <string>

struct TNFCeEscrita {
    std::string Xml;
    std::string Id;
};

TNFCeEscrita EscreverNFCe(int itens);
