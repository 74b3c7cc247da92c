#pragma once
// The authorisation protocol of a document and the builder of the authorised
// wrapper nfeProc: the signed NFe element, copied byte for byte, followed by
// the protocol element protNFe. The wrapper is assembled as text, never
// re-serialised, so the signature of the copied document stays valid.
//
// GerarXML works in one of three modes:
//  - text:   XML_NFe and/or XML_prot given (the road of the web services);
//  - file:   both texts empty; the signed document is read from PathNFe and the
//            protocol from a saved receipt answer (PathRetConsReciNFe) or a
//            saved situation answer (PathRetConsSitNFe);
//  - fields: file mode with neither answer path; the protocol is written from
//            the record's own fields (tpAmb ... xMsg).
// Problems become lines of Gerador().ListaDeAlertas; nothing is raised.
#include <string>

#include "fiscal/xml/Gerador.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TProcNFe {
public:
    TProcNFe() = default;
    TProcNFe(const TProcNFe&) = delete;
    TProcNFe& operator=(const TProcNFe&) = delete;

    // The generator the wrapper is written into (output text and alerts).
    TGerador& Gerador() { return FGerador; }
    const TGerador& Gerador() const { return FGerador; }

    std::string PathNFe;
    std::string PathRetConsReciNFe;
    std::string PathRetConsSitNFe;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chNFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    std::string Versao;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_NFe;
    std::string XML_prot;

    // Copies every field but the generator.
    void Assign(const TProcNFe& Source);
    // Every field but the generator.
    bool operator==(const TProcNFe& other) const;

    // Builds the wrapper into Gerador().ArquivoFormatoXML; true when no alert
    // was raised. The wrapper is written only when there are no alerts and
    // both the signed document and the protocol are present.
    bool GerarXML();

private:
    void LerArquivos();
    std::string CarregarNFe();
    void ProtocoloDoRecibo(std::string& protocolo);
    void ProtocoloDaSituacao(std::string& protocolo);
    std::string ProtocoloDosCampos() const;
    std::string UFDoRecibo() const;
    void EscreverWrapper();

    TGerador FGerador;
};
