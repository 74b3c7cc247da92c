#pragma once
// UTF-8 text by characters, and the Windows-1252 recoding at the borders.
#include <string>
#include <string_view>

namespace utf8 {

bool IsValid(std::string_view s);
// Number of characters (code points) of valid UTF-8 text.
size_t Length(std::string_view s);
// The first `count` characters.
std::string Left(std::string_view s, size_t count);
// Characters from `start` (0-based), at most `count`.
std::string Mid(std::string_view s, size_t start, size_t count = std::string::npos);

// The text without control characters (C0, DEL and C1), the rest unchanged:
// text from outside made safe to print or to store. Line breaks (CR, LF) go
// too unless `quebras` keeps them (a message of several lines).
std::string SemControles(std::string_view s, bool quebras = false);

// Valid UTF-8 passes unchanged; other bytes are read as Windows-1252.
std::string FromWin1252(std::string_view s);
// To Windows-1252; raises Exception naming the first character the code page
// lacks unless `replacement` is given, which then stands for each one.
std::string ToWin1252(std::string_view s, const char* replacement = nullptr);
// The first character of `s` that Windows-1252 lacks, or "".
std::string PrimeiroForaDoWin1252(std::string_view s);
// To any iconv code page, unknown characters as "?".
std::string ToCodePage(std::string_view s, const std::string& codePage);

} // namespace utf8
