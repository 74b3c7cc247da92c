/*
 * Scans code pieces for the current terminator; a statement runs from its first non-blank code
 * character to the terminator, so leading comments drop out while inner ones stay. Finish trims
 * it, swallows a SET TERM, which replaces terminator_ for the rest of the scan, and records the
 * others with number and line.
 */
#include "platform/db/SqlScriptSplitter.h"

#include "platform/db/SqlScanner.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Matches `word` case-insensitively at the start of `text`, followed by a blank.
bool TakeWord(std::string_view& text, std::string_view word) {
    if (text.size() <= word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] & ~0x20) != word[i]) return false;
    if (!IsBlank(text[word.size()])) return false;
    text.remove_prefix(word.size());
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return true;
}

} // namespace

TSqlScriptSplitter::TSqlScriptSplitter(std::string_view script) {
    TSqlScanner scanner(script);
    TSqlScanner::TPiece piece;
    size_t begin = std::string_view::npos;  // first code character of the statement
    while (scanner.Next(piece)) {
        if (piece.Kind != TSqlScanner::TKind::Code) continue;
        // terminator_ is read anew at each piece, so a SET TERM applies from the next statement
        // on.
        if (script.compare(piece.Begin, terminator_.size(), terminator_) == 0) {
            if (begin != std::string_view::npos) Finish(script, begin, piece.Begin);
            begin = std::string_view::npos;
            scanner.Skip(piece.Begin + terminator_.size());
        } else if (begin == std::string_view::npos && !IsBlank(script[piece.Begin])) {
            begin = piece.Begin;
        }
    }
    if (begin != std::string_view::npos) Finish(script, begin, script.size());
}

void TSqlScriptSplitter::Finish(std::string_view script, size_t begin, size_t end) {
    std::string_view text = script.substr(begin, end - begin);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (IsSetTerm(text, terminator_)) return;
    // Counts newlines only since the last recorded start, keeping the total work linear in the
    // script.
    line_ += static_cast<int>(std::count(script.begin() + lineCountedTo_, script.begin() + begin, '\n'));
    lineCountedTo_ = begin;
    statements_.push_back({std::string(text), static_cast<int>(statements_.size()) + 1, line_});
}

bool TSqlScriptSplitter::IsSetTerm(std::string_view text, std::string& terminator) {
    // For "SET TERM ^" both words are taken and "^" becomes the terminator; anything after it is
    // ignored.
    if (!TakeWord(text, "SET") || !TakeWord(text, "TERM") || text.empty()) return false;
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    terminator = std::string(text.substr(0, end));
    return true;
}
