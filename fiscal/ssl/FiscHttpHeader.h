#pragma once
// An ordered list of HTTP header lines, each "Name: value".
#include <string>
#include <vector>

class THttpHeader {
public:
    // Replaces the first line that begins with the name, else appends.
    void AddHeader(const std::string& AName, const std::string& AValue);
    // The trimmed text after the first ":" of the first line that begins with
    // the name (case-sensitive); empty when there is none.
    std::string GetHeaderValue(const std::string& AName) const;
    void AddLine(const std::string& linha) { FLinhas.push_back(linha); }
    void Clear() { FLinhas.clear(); }
    int Count() const { return static_cast<int>(FLinhas.size()); }
    const std::vector<std::string>& Linhas() const { return FLinhas; }
    // Every line followed by CR LF.
    std::string Text() const;

private:
    std::vector<std::string> FLinhas;
};
