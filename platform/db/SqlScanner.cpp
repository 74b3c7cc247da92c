#include "platform/db/SqlScanner.h"

bool TSqlScanner::IsIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool TSqlScanner::IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// After the closing quote; a doubled quote stands for itself. Unterminated: the end.
size_t TSqlScanner::QuoteEnd(size_t from, char quote) const {
    // Starts past the opening quote; for 'it''s' the doubled quote is stepped over and the result
    // is the index after the last quote.
    size_t i = from + 1;
    while (i < sql_.size()) {
        if (sql_[i] == quote) {
            if (i + 1 < sql_.size() && sql_[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql_.size();
}

// Q'<delimiter>text<closing delimiter>' starting at the Q.
size_t TSqlScanner::AlternateQuoteEnd(size_t from) const {
    // The delimiter at from + 2 is known to exist; brackets close with their mirror and any other
    // character with itself, so Q'{a}' ends after "}'" and Q'!a!' after "!'".
    char open = sql_[from + 2];
    char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>' : open;
    for (size_t i = from + 3; i + 1 < sql_.size(); ++i)
        if (sql_[i] == close && sql_[i + 1] == '\'') return i + 2;
    return sql_.size();
}

bool TSqlScanner::Next(TPiece& piece) {
    if (pos_ >= sql_.size()) return false;
    size_t begin = pos_;
    char c = sql_[pos_];
    char next = pos_ + 1 < sql_.size() ? sql_[pos_ + 1] : '\0';
    piece.Begin = begin;
    if (c == '\'') {
        piece.Kind = TKind::Literal;
        pos_ = QuoteEnd(begin, '\'');
    } else if (c == '"') {
        piece.Kind = TKind::QuotedIdentifier;
        pos_ = QuoteEnd(begin, '"');
    } else if ((c == 'q' || c == 'Q') && next == '\'' && pos_ + 2 < sql_.size() &&
               (begin == 0 || !IsIdentifierChar(sql_[begin - 1]))) {
        // Taken only when a delimiter follows the quote and the Q does not end a word, so "xq'a'"
        // stays code followed by a plain literal.
        piece.Kind = TKind::Literal;
        pos_ = AlternateQuoteEnd(begin);
    } else if (c == '-' && next == '-') {
        piece.Kind = TKind::Comment;
        // The newline is left out and becomes the next code piece.
        size_t eol = sql_.find('\n', begin);
        pos_ = eol == std::string_view::npos ? sql_.size() : eol;
    } else if (c == '/' && next == '*') {
        piece.Kind = TKind::Comment;
        size_t close = sql_.find("*/", begin + 2);
        pos_ = close == std::string_view::npos ? sql_.size() : close + 2;
    } else {
        piece.Kind = TKind::Code;
        pos_ = begin + 1;
    }
    piece.End = pos_;
    return true;
}

std::vector<std::string> TSqlScanner::TopLevelTokens(std::string_view sql) { return Tokens(sql, false); }

std::vector<std::string> TSqlScanner::Words(std::string_view sql) {
    std::vector<std::string> words;
    for (std::string& token : Tokens(sql, true))
        if (token != ",") words.push_back(std::move(token));
    return words;
}

std::vector<std::string> TSqlScanner::Tokens(std::string_view sql, bool nested) {
    std::vector<std::string> tokens;
    TSqlScanner scanner(sql);
    TPiece piece;
    int depth = 0;
    std::string word;
    auto flush = [&] {
        if (!word.empty() && (nested || depth == 0)) tokens.push_back(word);
        word.clear();
    };
    while (scanner.Next(piece)) {
        char c = sql[piece.Begin];
        // Letters, digits, "_" and "$" of code extend the current word; any other piece, comments
        // and literals included, ends it.
        if (piece.Kind == TKind::Code && IsIdentifierChar(c)) {
            word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            continue;
        }
        flush();
        if (piece.Kind == TKind::QuotedIdentifier && (nested || depth == 0))
            tokens.emplace_back(sql.substr(piece.Begin, piece.End - piece.Begin));
        if (piece.Kind != TKind::Code) continue;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // For "insert into T (a, b)" the top level gives INSERT, INTO, T and Words gives INSERT,
        // INTO, T, A, B; commas are kept only at depth zero.
        if (c == ',' && depth == 0) tokens.push_back(",");
    }
    flush();
    return tokens;
}
