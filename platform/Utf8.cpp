/*
 * Handles UTF-8 text by characters and recodes it to and from Windows-1252 and other code pages.
 * SeqLen decodes one sequence and rejects overlong forms, surrogates and values past U+10FFFF;
 * IsValid, Mid and FromWin1252 walk text with it. Convert wraps iconv and hands each failing
 * character to a callback, which returns its replacement or throws.
 */
#include "platform/Utf8.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/Exception.h"

namespace utf8 {
namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when invalid.
size_t SeqLen(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) return 1;
    // The lead byte pattern 110xxxxx, 1110xxxx or 11110xxx gives the length. For é (C3 A9): n=2,
    // cp=3, then (3<<6)|0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t minCp[] = {0, 0, 0x80, 0x800, 0x10000};
    // An overlong form decodes below its length's minimum and is rejected: C0 80 gives 0, which is
    // under 0x80.
    if (cp < minCp[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with iconv; `onBad` decides what an unconvertible character becomes.
template <class OnBad>
std::string Convert(std::string_view in, const char* to, const char* from, OnBad onBad) {
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) throw Exception(std::string("Página de código desconhecida: ") + to);
    // Closes the descriptor on every exit, including an exception thrown by onBad.
    std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    std::string src(in);
    char* ip = src.data();
    size_t il = src.size();
    char buf[4096];
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(raw, &ip, &il, &op, &ol);
        out.append(buf, op - buf);
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means the buffer is full. What fit is already appended, so the loop
            // resumes with an empty buffer.
            if (errno == E2BIG) continue;
            // On any other failure, skips the whole UTF-8 sequence where conversion stopped, or
            // one byte when no valid sequence starts there, and appends onBad's text for it.
            size_t skip = SeqLen(std::string_view(ip, il), 0);
            if (skip == 0) skip = 1;
            out += onBad(std::string(ip, skip));
            ip += skip;
            il -= skip;
        }
    }
    return out;
}

} // namespace

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = SeqLen(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

size_t Length(std::string_view s) {
    size_t count = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string Mid(std::string_view s, size_t start, size_t count) {
    size_t i = 0, ch = 0;
    while (i < s.size() && ch < start) {
        size_t n = SeqLen(s, i);
        // A byte that starts no valid sequence counts as one character, so the walk always
        // advances.
        i += n ? n : 1;
        ++ch;
    }
    size_t b = i;
    ch = 0;
    while (i < s.size() && ch < count) {
        size_t n = SeqLen(s, i);
        i += n ? n : 1;
        ++ch;
    }
    return std::string(s.substr(b, i - b));
}

std::string Left(std::string_view s, size_t count) { return Mid(s, 0, count); }

std::string SemControles(std::string_view s, bool quebras) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Line breaks are kept before the control test below, which would otherwise drop them.
        if (quebras && (c == '\n' || c == '\r')) {
            r += s[i];
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        // U+0080 to U+009F are C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(s[i + 1]) >= 0x80) {
            ++i;
            continue;
        }
        r += s[i];
    }
    return r;
}

// Text mixing UTF-8 and stray Windows-1252 bytes keeps its UTF-8 sequences;
// only each run of bytes that are not UTF-8 is recoded.
std::string FromWin1252(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (size_t i = 0; i < s.size();) {
        size_t n = SeqLen(s, i);
        if (n > 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        size_t fim = i + 1;
        while (fim < s.size() && SeqLen(s, fim) == 0) ++fim;
        out += Convert(s.substr(i, fim - i), "UTF-8", "WINDOWS-1252", [](const std::string&) { return std::string("?"); });
        i = fim;
    }
    return out;
}

std::string ToWin1252(std::string_view s, const char* replacement) {
    return Convert(s, "WINDOWS-1252", "UTF-8", [replacement](const std::string& bad) -> std::string {
        if (replacement) return replacement;
        throw Exception("O caractere \"" + bad + "\" não é aceito (Windows-1252)");
    });
}

std::string PrimeiroForaDoWin1252(std::string_view s) {
    std::string primeiro;
    Convert(s, "WINDOWS-1252", "UTF-8", [&primeiro](const std::string& bad) {
        // Keeps only the first failing character. The empty return lets the conversion run on, and
        // its output is discarded.
        if (primeiro.empty()) primeiro = bad;
        return std::string();
    });
    return primeiro;
}

std::string ToCodePage(std::string_view s, const std::string& codePage) {
    return Convert(s, codePage.c_str(), "UTF-8", [](const std::string&) { return std::string("?"); });
}

} // namespace utf8
