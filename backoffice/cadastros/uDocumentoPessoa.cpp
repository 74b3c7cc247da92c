/*
 * Builds the CPF/CNPJ edit mask and checks the number against the person type; for example,
 * MascaraCPFCNPJ("F", false) gives "000.000.000-00;0; ".
 */
#include "backoffice/cadastros/uDocumentoPessoa.h"

#include "fiscal/base/FiscValidador.h"
#include "pos/core/funcoes.h"

std::string MascaraCPFCNPJ(const std::string& pessoa, bool guardaPontuacao) {
    const std::string corpo = pessoa == "J" ? "00.000.000/0000-00" : "000.000.000-00";
    return corpo + (guardaPontuacao ? ";1; " : ";0; ");
}

std::string ConfereCPFCNPJ(const std::string& pessoa, const std::string& numero) {
    // Nothing to check yields "": CampoVazio holds, or SoNumeros leaves no characters, as with a
    // field holding only the mask's punctuation.
    if (CampoVazio(numero) || SoNumeros(numero).empty()) return {};
    if (pessoa == "J") return ValidarDocumento(TFiscTipoDocumento::docCNPJ, numero);
    if (pessoa == "F") return ValidarDocumento(TFiscTipoDocumento::docCPF, numero);
    return {};
}
