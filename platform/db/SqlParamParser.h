#pragma once
// Named parameters (":name") of an SQL text, found in code only (not inside
// literals, quoted identifiers or comments), turned into Firebird's "?"
// markers. The same name may appear more than once.
#include <string>
#include <string_view>
#include <vector>

class TSqlParamParser {
public:
    explicit TSqlParamParser(std::string_view sql);

    // The text with each parameter replaced by "?".
    const std::string& Sql() const { return sql_; }
    // The name of each "?" in order (as written), repeats included.
    const std::vector<std::string>& Markers() const { return markers_; }

private:
    std::string sql_;
    std::vector<std::string> markers_;
};
