#pragma once
// Options of the NF-e/NFC-e writer, with the defaults the writer starts with.
#include <string>

#include "fiscal/xml/FiscXmlWriterOptions.h"

// When the writer adds the Signature element.
enum TFiscTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };

// In which environment a tag that avoids a known rejection is written.
enum TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };

class TNFeXmlWriterOptions : public TFiscXmlWriterOptions {
public:
    bool operator==(const TNFeXmlWriterOptions&) const = default;
    bool AjustarTagNro = false;
    bool GerarTagIPIparaNaoTributado = true;
    bool NormatizarMunicipios = false;
    TFiscTagAssinatura GerarTagAssinatura = taSomenteSeAssinada;
    std::string PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = fgtNunca;
    TForcarGeracaoTag ForcarGerarTagRejeicao906 = fgtNunca;
};
