#pragma once
// Splits a script into statements at the terminator (";" at first), outside
// literals, quoted identifiers and comments. "SET TERM <new> <current>"
// changes the terminator and is not a statement itself. Empty statements
// (blanks and comments only) are skipped.
#include <string>
#include <string_view>
#include <vector>

struct TSqlScriptStatement {
    std::string Text;  // from its first code character, without the terminator
    int Number = 0;    // 1-based among the statements of the script
    int Line = 0;      // 1-based line where it starts
};

class TSqlScriptSplitter {
public:
    explicit TSqlScriptSplitter(std::string_view script);
    const std::vector<TSqlScriptStatement>& Statements() const& { return statements_; }
    // From a temporary splitter: the list itself, so a range-for over it is safe.
    std::vector<TSqlScriptStatement> Statements() && { return std::move(statements_); }

private:
    void Finish(std::string_view script, size_t begin, size_t end);
    static bool IsSetTerm(std::string_view text, std::string& terminator);

    std::string terminator_ = ";";
    std::vector<TSqlScriptStatement> statements_;
    size_t lineCountedTo_ = 0;
    int line_ = 1;
};
