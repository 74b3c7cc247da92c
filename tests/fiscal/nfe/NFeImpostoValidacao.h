#pragma once
// The writer's tax and closing groups checked inside whole documents: a
// fixture document is changed where a case says, written, and validated
// against the tax authority's schema. The schema needs a Signature element:
// its values are stand-ins of the right form, since only the structure is
// checked here (the documents signed for real are the fixtures' own test).
#include <string>
#include <vector>

#include "NFeXmlWriterTeste.h"
#include "platform/Currency.h"
#include "tests/support/fiscal/NFeValidacao.h"

// A value as the cases write it ("12.34").
inline Currency V(const char* texto) { return Currency::FromString(texto); }

class NFeImpostoValidacao : public NFeXmlWriterTeste {
protected:
    static TValidadorNFe& Validador() {
        static TValidadorNFe validador;
        return validador;
    }

    // Writes the model with a stand-in signature; the schema's messages.
    std::vector<std::string> GerarEValidar() {
        nfe.signature.DigestValue = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        nfe.signature.SignatureValue = "AAAA";
        nfe.signature.X509Certificate = "AAAA";
        return Validador().ErrosEsquema(Gerar());
    }

    static std::string Juntar(const std::vector<std::string>& linhas) {
        std::string r;
        for (const auto& l : linhas) r += l + "\n";
        return r;
    }
};
