#pragma once
// The protocol of a fiscal document as a protocol-query answer carries it,
// for any kind of document: the answer's reader fills the fields. The four
// texts given at construction say which wrapper and document it belongs to
// (for the NF-e: its version, the xmlns attribute text, "nfeProc" and "NFe").
#include <string>
#include <utility>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

class TProcDFe {
public:
    TProcDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupo, std::string AtagDFe)
        : FVersao(std::move(AVersao)),
          FNameSpace(std::move(ANameSpace)),
          FtagGrupo(std::move(AtagGrupo)),
          FtagDFe(std::move(AtagDFe)) {}

    const std::string& Versao() const { return FVersao; }
    const std::string& NameSpace() const { return FNameSpace; }
    const std::string& tagGrupo() const { return FtagGrupo; }
    const std::string& tagDFe() const { return FtagDFe; }

    std::string PathDFe;
    std::string PathRetConsReciDFe;
    std::string PathRetConsSitDFe;
    std::string Id;
    TFiscTipoAmbiente tpAmb = taProducao;
    std::string verAplic;
    std::string chDFe;
    TDateTime dhRecbto;
    std::string nProt;
    std::string digVal;
    int cStat = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;
    std::string XML_DFe;
    std::string XML_prot;

private:
    std::string FVersao;
    std::string FNameSpace;
    std::string FtagGrupo;
    std::string FtagDFe;
};
