#pragma once
// Shared pieces of the reader's tests: the hand-written documents under
// dados/, a reading into a fresh model, and a small document around a body.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlReader.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

namespace leitor_nfe {

inline const std::string kDados = std::string(PDV_SOURCE_DIR) + "/tests/fiscal/nfe/dados/";
inline const std::string kSchemas = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/";

inline std::string Dado(const std::string& nome) {
    std::ifstream f(kDados + nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads the text into the model (a fresh one unless given).
inline std::unique_ptr<TNFe> Ler(const std::string& xml, std::unique_ptr<TNFe> nfe = std::make_unique<TNFe>()) {
    TNFeXmlReader leitor(nfe.get());
    leitor.Arquivo = xml;
    leitor.LerXml();
    return nfe;
}

// An NFe of the given version whose infNFe holds `corpo`.
inline std::string Documento(const std::string& corpo, const std::string& versao = "4.00") {
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35240511222333000181650010000001231123456788\""
           " versao=\"" + versao + "\">" + corpo + "</infNFe></NFe>";
}

inline Currency C(const char* texto) { return Currency::FromString(texto); }

inline TDateTime DH(int a, int m, int d, int h = 0, int mi = 0, int s = 0) { return EncodeDateTime(a, m, d, h, mi, s); }

} // namespace leitor_nfe
