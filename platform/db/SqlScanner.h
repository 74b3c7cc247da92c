#pragma once
// Walks SQL text in pieces: a literal ('...', including Q'{...}' quoting), a
// quoted identifier ("..."), a comment (-- to the end of the line, /* ... */)
// as one piece each, and plain code one character at a time. Whatever looks
// for parameters, terminators or keywords reads only the code pieces.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TSqlScanner {
public:
    enum class TKind { Code, Literal, QuotedIdentifier, Comment };
    struct TPiece {
        TKind Kind = TKind::Code;
        size_t Begin = 0;
        size_t End = 0;  // one past the last character
    };

    explicit TSqlScanner(std::string_view sql) : sql_(sql) {}
    // The next piece; false at the end of the text.
    bool Next(TPiece& piece);
    size_t Position() const { return pos_; }
    // Moves on to `pos` (forward only, within the text).
    void Skip(size_t pos) { pos_ = pos; }

    static bool IsIdentifierStart(char c);
    static bool IsIdentifierChar(char c);
    // The tokens of a statement outside parentheses: upper-cased words,
    // quoted identifiers (with their quotes) and commas.
    static std::vector<std::string> TopLevelTokens(std::string_view sql);
    // The words and quoted identifiers of a statement, inside parentheses
    // too, in the same form.
    static std::vector<std::string> Words(std::string_view sql);

private:
    // The tokens outside parentheses, or (`nested`) at any depth.
    static std::vector<std::string> Tokens(std::string_view sql, bool nested);
    size_t QuoteEnd(size_t from, char quote) const;
    size_t AlternateQuoteEnd(size_t from) const;

    std::string_view sql_;
    size_t pos_ = 0;
};
