/*
 * Keeps HTTP header lines in insertion order. Adding a name that a line already starts with
 * replaces that line in place. Text joins the lines, each ending in CRLF.
 */
#include "fiscal/ssl/FiscHttpHeader.h"

#include "fiscal/base/FiscStrUtil.h"

void THttpHeader::AddHeader(const std::string& AName, const std::string& AValue) {
    const std::string linha = AName + ": " + AValue;
    for (auto& l : FLinhas)
        if (l.starts_with(AName)) {
            l = linha;
            return;
        }
    FLinhas.push_back(linha);
}

std::string THttpHeader::GetHeaderValue(const std::string& AName) const {
    for (const auto& l : FLinhas)
        if (l.starts_with(AName)) {
            size_t p = l.find(':');
            return p == std::string::npos ? std::string() : fiscstr::Trim(l.substr(p + 1));
        }
    return {};
}

std::string THttpHeader::Text() const {
    std::string r;
    for (const auto& l : FLinhas) r += l + "\r\n";
    return r;
}
