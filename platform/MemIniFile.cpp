/*
 * Parses INI text once into a hash map of sections keyed by upper-cased name, each holding its
 * keys in text order plus an upper-cased index into them; ordem_ keeps section names as first
 * spelled. Look-ups upper-case the requested names the same way, so their case never matters.
 */
#include "platform/MemIniFile.h"

#include <algorithm>
#include <cctype>

#include "platform/IniSintaxe.h"

namespace {

std::string Maiusculas(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return r;
}

}  // namespace

void TMemIniFile::Clear() {
    secoes_.clear();
    ordem_.clear();
}

void TMemIniFile::SetText(std::string_view bytes) {
    Clear();
    const std::string conteudo = ini::TextOf(bytes);
    std::string_view text = conteudo;
    Secao* atual = nullptr;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view linha = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (linha.ends_with('\r')) linha.remove_suffix(1);
        if (auto nome = ini::SectionOf(linha)) {
            // Only the first occurrence joins ordem_, spelled as in the text.
            auto [it, nova] = secoes_.try_emplace(Maiusculas(*nome));
            if (nova) ordem_.emplace_back(*nome);
            // A repeated section adds nothing: the first one counts.
            atual = nova ? &it->second : nullptr;
            continue;
        }
        auto entrada = ini::EntryOf(linha);
        // Lines before the first header, inside a repeated section, or that are no entry are
        // skipped.
        if (!atual || !entrada) continue;
        // The index stores the position the pair is about to take; a later duplicate key fails
        // try_emplace and is dropped, so the first value counts.
        if (atual->indice.try_emplace(Maiusculas(entrada->key), atual->chaves.size()).second)
            atual->chaves.emplace_back(std::string(entrada->key), ini::ValueOf(entrada->raw));
    }
}

const TMemIniFile::Secao* TMemIniFile::Achar(std::string_view section) const {
    auto it = secoes_.find(Maiusculas(section));
    return it == secoes_.end() ? nullptr : &it->second;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    const std::string& defaultValue) const {
    const Secao* s = Achar(section);
    if (!s) return defaultValue;
    // The key is trimmed as the reader trims it before upper-casing; the section name is not
    // trimmed.
    auto it = s->indice.find(Maiusculas(ini::KeyName(key)));
    return it == s->indice.end() ? defaultValue : s->chaves[it->second].second;
}

bool TMemIniFile::SectionExists(std::string_view section) const { return Achar(section) != nullptr; }

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> nomes;
    if (const Secao* s = Achar(section))
        for (const auto& [chave, valor] : s->chaves) nomes.push_back(chave);
    return nomes;
}
