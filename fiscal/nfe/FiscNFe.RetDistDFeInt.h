#pragma once
// The answer of the national DF-e distribution (retDistDFeInt): status, the
// last and the highest NSU, and the documents of the batch, each unpacked
// from its gzip and Base64 form.
#include <string>
#include <vector>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

struct TDocZipDFe {
    std::string NSU;
    std::string schema;  // "resNFe_v1.01.xsd", "procNFe_v4.00.xsd", ...
    std::string XML;     // the document, unpacked
    // The schema's base name ("resNFe", "procNFe", "resEvento", "procEventoNFe").
    std::string NomeSchema() const;
};

class TRetDistDFeInt {
public:
    std::string XmlRetorno;

    std::string versao;
    TFiscTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    TDateTime dhResp;
    std::string ultNSU;
    std::string maxNSU;
    std::vector<TDocZipDFe> docZip;

    // False, with no document, when the text does not parse, a field does not
    // read or the answer is out of its form (another root or namespace, a
    // version that is no layout's, an NSU other than 15 digits, a docZip
    // outside the root's batch). A document that does not unpack (named by its
    // NSU, or its place when it has none), or a batch that unpacks past
    // 64 MiB, raises EFiscDFeException: a batch is never read in part.
    bool LerXml();
};
