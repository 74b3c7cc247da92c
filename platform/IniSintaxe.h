#pragma once
// The line rules of INI text, shared by the file-backed and the in-memory INI
// classes: section headers, "key=value" entries, value unquoting and the
// case-insensitive comparison of names.
#include <optional>
#include <string>
#include <string_view>

namespace ini {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The text of an INI file's bytes, read alike by both INI classes: valid
// UTF-8 kept, other bytes read as Windows-1252, and a UTF-8 byte-order mark
// at the start (a Windows editor writes one) removed; `bom` tells whether
// there was one.
std::string TextOf(std::string_view bytes, bool* bom = nullptr);

std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// A key name as the files hold it: the reader drops the blanks at its ends,
// so every look-up and every write uses it without them.
std::string_view KeyName(std::string_view key);

// "[name]" -> name (between the "[" and the last "]").
std::optional<std::string_view> SectionOf(std::string_view line);

struct Entry {
    std::string_view key;
    std::string_view raw;  // everything after the "="
};
// A "key=value" line; comments, headers and other lines give nothing.
std::optional<Entry> EntryOf(std::string_view line);
// Blanks around the value dropped and one pair of matching quotes removed; a
// value made only of blanks reads as written.
std::string ValueOf(std::string_view raw);

}  // namespace ini
