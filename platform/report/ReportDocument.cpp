/*
 * Replaces the page tokens in an item's text when the page is output.
 */
#include "platform/report/ReportDocument.h"

namespace {

void Troca(std::string& texto, const std::string& token, const std::string& valor) {
    // The search resumes after the inserted value, so the value itself is not searched for the
    // token.
    for (size_t p = texto.find(token); p != std::string::npos; p = texto.find(token, p + valor.size()))
        texto.replace(p, token.size(), valor);
}

} // namespace

std::string TReportDocument::TextoFinal(const TReportItem& item, size_t pagina) const {
    std::string texto = item.Texto;
    // A text without the \x01 byte holds no token and comes back unchanged.
    if (texto.find('\x01') == std::string::npos) return texto;
    Troca(texto, TokenPagina, std::to_string(pagina + 1));
    Troca(texto, TokenTotalPaginas, std::to_string(Paginas.size()));
    return texto;
}
