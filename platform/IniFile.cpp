/*
 * Reads and writes settings INI files by loading the whole file into IniText, a vector of its
 * lines, on every public call and, for a change, editing those lines and saving them all back. The
 * line rules come from the ini helpers, so look-ups, edits and TMemIniFile agree on what a header
 * or an entry is. Writes pass CheckWritable first and store values through Quoted, so a value
 * reads back as given.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "platform/IniSintaxe.h"
#include "platform/Utf8.h"

namespace {

using ini::EntryOf;
using ini::SameText;
using ini::SectionOf;
using ini::TrimLeft;
using ini::ValueOf;

// Takes an optional leading "+", which from_chars does not accept, then needs the whole rest to be
// an int: "", "+", "12a" and values beyond int's range give nothing.
std::optional<int> ParseInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int err) {
    throw Exception(what + " " + fileName + ": " + std::strerror(err));
}

// The whole file, or nothing when it does not exist.
std::optional<std::string> ReadFile(const std::string& fileName) {
    // Only a missing file counts as empty; any other open failure throws.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail("Não foi possível ler o arquivo", fileName, errno);
    }
    std::string bytes;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried instead of failing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved first because close may change it.
            int err = errno;
            ::close(fd);
            Fail("Não foi possível ler o arquivo", fileName, err);
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return bytes;
}

// The file as lines, read fresh for each call and saved whole after a change.
class IniText {
public:
    // A missing file gives no lines and no byte-order mark, so a later Save creates it. Lines
    // split on LF with one trailing CR dropped, and a final line end adds no empty line:
    // "a\r\nb\r\n" gives "a" and "b".
    static IniText Load(const std::string& fileName) {
        IniText t;
        auto bytes = ReadFile(fileName);
        if (!bytes) return t;
        const std::string text = ini::TextOf(*bytes, &t.bom_);
        std::string_view rest = text;
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            if (line.ends_with('\r')) line.remove_suffix(1);
            t.lines_.emplace_back(line);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        }
        return t;
    }

    // Written whole or not at all, with the old file's mode and owner
    // (arquivo::GravarAtomico).
    void Save(const std::string& fileName) const {
        // The mark goes back only when the loaded file had one; every line, the last included,
        // ends in CR LF.
        std::string content = bom_ ? std::string(ini::kBom) : std::string();
        for (const auto& l : lines_) content += l + "\r\n";
        arquivo::GravarAtomico(fileName, content);
    }

    std::optional<size_t> FindSection(std::string_view name) const {
        for (size_t i = 0; i < lines_.size(); ++i) {
            auto s = SectionOf(lines_[i]);
            if (s && SameText(*s, name)) return i;
        }
        return std::nullopt;
    }

    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines_.size() && !SectionOf(lines_[i])) ++i;
        return i;
    }

    std::optional<size_t> FindKey(std::string_view section, std::string_view key) const {
        // Only the first copy of the section is searched, and in it the first key that matches
        // once trimmed as the reader trims it.
        key = ini::KeyName(key);
        auto header = FindSection(section);
        if (!header) return std::nullopt;
        for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i) {
            auto e = EntryOf(lines_[i]);
            if (e && SameText(e->key, key)) return i;
        }
        return std::nullopt;
    }

    std::vector<std::string> Keys(std::string_view section) const {
        std::vector<std::string> keys;
        auto header = FindSection(section);
        if (!header) return keys;
        for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i)
            if (auto e = EntryOf(lines_[i])) AddUnique(keys, e->key);
        return keys;
    }

    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        for (const auto& l : lines_)
            if (auto s = SectionOf(l)) AddUnique(names, *s);
        return names;
    }

    void Write(std::string_view section, std::string_view key, std::string_view value) {
        key = ini::KeyName(key);
        if (auto at = FindKey(section, key)) {
            // The key keeps its spelling in the file and the line is rebuilt whole, so everything
            // after its "=" is replaced; value arrives already quoted by Quoted.
            lines_[*at] = std::string(EntryOf(lines_[*at])->key) + "=" + std::string(value);
            return;
        }
        std::string line = std::string(key) + "=" + std::string(value);
        auto header = FindSection(section);
        // A missing section is appended at the end, spelled as the caller gave it.
        if (!header) {
            lines_.push_back("[" + std::string(section) + "]");
            lines_.push_back(line);
            return;
        }
        size_t at = SectionEnd(*header);
        while (at > *header + 1 && TrimLeft(lines_[at - 1]).empty()) --at;
        lines_.insert(lines_.begin() + std::ptrdiff_t(at), line);
    }

    // Removes the lines matching `pred`; true when any was removed.
    template <class Pred>
    bool RemoveIf(Pred pred) {
        size_t before = lines_.size();
        std::vector<std::string> kept;
        for (size_t i = 0; i < lines_.size(); ++i)
            if (!pred(i)) kept.push_back(lines_[i]);
        lines_ = std::move(kept);
        return lines_.size() != before;
    }

    bool EraseSection(std::string_view section) {
        // All copies are marked on the original indices before anything is removed; lines before
        // them and other sections stay.
        std::vector<bool> drop(lines_.size(), false);
        for (size_t i = 0; i < lines_.size(); ++i) {
            auto s = SectionOf(lines_[i]);
            if (!s || !SameText(*s, section)) continue;
            size_t end = SectionEnd(i);
            std::fill(drop.begin() + std::ptrdiff_t(i), drop.begin() + std::ptrdiff_t(end), true);
            // Skips to the copy's last line; the loop's ++i lands on the next header, which may be
            // another copy.
            i = end - 1;
        }
        return RemoveIf([&](size_t i) { return drop[i]; });
    }

    bool DeleteKey(std::string_view section, std::string_view key) {
        key = ini::KeyName(key);
        auto header = FindSection(section);
        if (!header) return false;
        size_t end = SectionEnd(*header);
        return RemoveIf([&](size_t i) {
            // The header and lines outside the first copy of the section are never removed; every
            // matching key inside it is.
            if (i <= *header || i >= end) return false;
            auto e = EntryOf(lines_[i]);
            return e && SameText(e->key, key);
        });
    }

    const std::string& Line(size_t i) const { return lines_[i]; }

private:
    static void AddUnique(std::vector<std::string>& names, std::string_view name) {
        if (std::none_of(names.begin(), names.end(), [&](const auto& n) { return SameText(n, name); }))
            names.emplace_back(name);
    }

    std::vector<std::string> lines_;
    bool bom_ = false;
};

// Names and values that would not read back as written are refused.
void CheckWritable(std::string_view section, std::string_view key, std::string_view value) {
    // A line break would split the line, an "=" would end the key early, a leading "[" or ";"
    // would make the line read as a header or a comment, a blank-only key is no entry, and bytes
    // that are not UTF-8 would be recoded as Windows-1252 on the next read; a "]" in the section
    // name is refused too.
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    std::string_view k = TrimLeft(key);
    bool bad = hasBreak(section) || hasBreak(key) || hasBreak(value) || section.find(']') != std::string_view::npos ||
               k.empty() || key.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';' ||
               !utf8::IsValid(section) || !utf8::IsValid(key) || !utf8::IsValid(value);
    if (bad)
        throw Exception("Não é possível gravar no arquivo de configuração a chave \"" + std::string(key) +
                        "\" da seção \"" + std::string(section) + "\"");
}

// The value as it goes into the line: quoted when the reader would otherwise
// drop blanks at its ends or a pair of quotes around it (" Ana " and "\"abc\""
// read back as written).
std::string Quoted(std::string_view value) {
    // A value the reader gives back unchanged is stored bare, a blank-only one included; any other
    // gets one pair of quotes, which ValueOf strips again, so " Ana " and "abc" in quotes both
    // read back as given.
    if (ValueOf(value) == value) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
    // The value returns with outer blanks and one pair of matching quotes removed.
    IniText t = IniText::Load(fileName_);
    auto at = t.FindKey(section, key);
    return at ? ValueOf(EntryOf(t.Line(*at))->raw) : defaultValue;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    // A missing key gives "", which ParseInt rejects, so the default comes back.
    return ParseInt(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default passes through as 1 or 0, so a value such as "yes" reads as the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Checked before loading, so a refused write leaves the file untouched.
    CheckWritable(section, key, value);
    IniText t = IniText::Load(fileName_);
    t.Write(section, key, Quoted(value));
    t.Save(fileName_);
}

void TIniFile::WriteStrings(const std::vector<TValue>& values) {
    if (values.empty()) return;
    // Every value is checked before any is written; a key given twice ends with its last value,
    // since the second Write finds the line the first one made.
    for (const TValue& v : values) CheckWritable(v.Section, v.Key, v.Value);
    IniText t = IniText::Load(fileName_);
    for (const TValue& v : values) t.Write(v.Section, v.Key, Quoted(v.Value));
    t.Save(fileName_);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::SectionExists(std::string_view section) const {
    return IniText::Load(fileName_).FindSection(section).has_value();
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return IniText::Load(fileName_).FindKey(section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    return IniText::Load(fileName_).Keys(section);
}

std::vector<std::string> TIniFile::ReadSections() const {
    return IniText::Load(fileName_).Sections();
}

void TIniFile::EraseSection(std::string_view section) {
    IniText t = IniText::Load(fileName_);
    // Saved only when a line was removed, so erasing from a missing file creates none.
    if (t.EraseSection(section)) t.Save(fileName_);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    IniText t = IniText::Load(fileName_);
    if (t.DeleteKey(section, key)) t.Save(fileName_);
}

std::string WindowsPathToLinux(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}
