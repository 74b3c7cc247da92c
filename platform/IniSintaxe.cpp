/*
 * Parses single INI lines into section names and key=value entries, trims blanks and compares
 * names without regard to case; the file-backed and in-memory INI classes both call these.
 */
#include "platform/IniSintaxe.h"

#include <strings.h>

#include "platform/Utf8.h"

namespace ini {

namespace {
// CR counts as a blank, so one left at a line's end is trimmed.
constexpr std::string_view kBlanks = " \t\r\f\v";
}

std::string TextOf(std::string_view bytes, bool* bom) {
    std::string text = utf8::FromWin1252(bytes);
    const bool tem = text.starts_with(kBom);
    if (tem) text.erase(0, kBom.size());
    if (bom) *bom = tem;
    return text;
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = s.find_first_not_of(kBlanks);
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    size_t i = s.find_last_not_of(kBlanks);
    return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

std::string_view KeyName(std::string_view key) { return TrimRight(TrimLeft(key)); }

bool SameText(std::string_view a, std::string_view b) {
    // Lengths are compared first, so strncasecmp compares names of equal length only.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string_view> SectionOf(std::string_view line) {
    line = TrimLeft(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    // The last "]" closes the name: "[a]b] x" gives "a]b", and "[abc" with none is no header.
    size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(1, close - 1);
}

std::optional<Entry> EntryOf(std::string_view line) {
    line = TrimLeft(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
    // Only the first "=" splits, so the value may hold more; "=x" has an empty key and is no
    // entry.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = TrimRight(line.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return Entry{key, line.substr(eq + 1)};
}

std::string ValueOf(std::string_view raw) {
    std::string_view v = TrimRight(TrimLeft(raw));
    if (v.empty()) return std::string(raw);  // only blanks (or nothing): as written
    // Quotes go only as a matching pair of at least two characters; a lone quote or mismatched
    // ends stay.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace ini
