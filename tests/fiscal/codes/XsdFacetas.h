#pragma once
// Reads the value restrictions (xs:enumeration and xs:pattern) of element or
// attribute declarations in the tax authority's XSD files, so tests can check
// the codes our converters write against the official layout.
#include <memory>
#include <string>
#include <vector>

class TXsdFacetas {
public:
    // Files of the schema package folder, parsed without network or DTD loading.
    explicit TXsdFacetas(const std::vector<std::string>& arquivos);
    ~TXsdFacetas();
    TXsdFacetas(const TXsdFacetas&) = delete;
    TXsdFacetas& operator=(const TXsdFacetas&) = delete;

    // True when at least one declaration selected by the XPath (prefix "xs")
    // accepts the code: it is one of its enumerations (when it has any) and
    // matches one of its patterns (when it has any). Throws when the XPath
    // selects nothing or a declaration restricts nothing.
    bool Aceita(const std::string& xpath, const std::string& codigo) const;

    // Every enumeration value of the selected declarations.
    std::vector<std::string> Enumeracoes(const std::string& xpath) const;

    static std::string Pasta();

private:
    struct TRestricao {
        std::vector<std::string> enumeracoes;
        std::vector<std::string> padroes;
    };
    std::vector<TRestricao> Restricoes(const std::string& xpath) const;

    struct TDados;
    std::unique_ptr<TDados> d_;
};
