#pragma once
// INI text held in memory, read-only, with the same line rules as TIniFile
// (case-insensitive names, the first of two equal sections or keys counts).
// Built once from the text; every look-up is a hash-table search, so it suits
// tables consulted many times (the fiscal service addresses).
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TMemIniFile {
public:
    TMemIniFile() = default;
    explicit TMemIniFile(std::string_view text) { SetText(text); }

    // Replaces the content by the text's sections (lines end in LF or CR LF),
    // read as TIniFile reads a file: Windows-1252 bytes recoded, a leading
    // byte-order mark dropped.
    void SetText(std::string_view text);
    void Clear();

    std::string ReadString(std::string_view section, std::string_view key, const std::string& defaultValue) const;
    bool SectionExists(std::string_view section) const;
    // Key names of the section in text order, as spelled in the text.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in text order.
    const std::vector<std::string>& ReadSections() const { return ordem_; }

private:
    struct Secao {
        std::vector<std::pair<std::string, std::string>> chaves;  // in text order
        std::unordered_map<std::string, std::size_t> indice;     // upper-cased key -> position
    };
    const Secao* Achar(std::string_view section) const;

    std::unordered_map<std::string, Secao> secoes_;  // upper-cased name
    std::vector<std::string> ordem_;
};
