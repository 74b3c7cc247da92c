#include "platform/db/DbRoutineNames.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/SqlScanner.h"

#include <map>

namespace {

// Every procedure, function, package and view, with its text where the
// catalogue keeps one.
constexpr const char* CatalogueSql =
    "select trim(rdb$procedure_name), rdb$procedure_source from rdb$procedures"
    " union all select trim(rdb$function_name), rdb$function_source from rdb$functions"
    " union all select trim(rdb$package_name), null from rdb$packages"
    " union all select trim(rdb$relation_name), rdb$view_source from rdb$relations where rdb$view_blr is not null";

// Words of code that change data or the transaction's state.
bool Writes(const std::string& word) {
    static const std::set<std::string> words{"INSERT", "UPDATE", "DELETE", "MERGE", "EXECUTE", "LOCK",
                                             "RDB$SET_CONTEXT"};
    return words.count(word) > 0;
}

// The name a token stands for, as the catalogue keeps it: an unquoted word
// upper-cased (as the scanner gives it), a quoted identifier as written.
std::string CatalogueName(const std::string& token) {
    if (token.size() < 2 || token.front() != '"') return token;
    std::string name;
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        name += token[i];
        if (token[i] == '"') ++i;  // a doubled quote
    }
    return name;
}

// The names of `code` (name -> the words of its texts) that may write,
// those in `opaque` (code whose text the catalogue does not keep) first.
std::set<std::string> Writers(const std::map<std::string, std::vector<std::string>>& code,
                              std::set<std::string> opaque) {
    std::set<std::string> writers = std::move(opaque);
    // Until no more code names a writer (each turn adds one at least, or ends).
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, words] : code) {
            if (writers.count(name)) continue;
            for (const std::string& word : words) {
                if (Writes(word) || (CatalogueName(word) != name && writers.count(CatalogueName(word)))) {
                    writers.insert(name);
                    grew = true;
                    break;
                }
            }
        }
    }
    return writers;
}

} // namespace

TDbRoutineNames::TDbRoutineNames(TDbConnection& connection) : connection_(connection) {
    connection_.AddClient(this);
}

TDbRoutineNames::~TDbRoutineNames() { connection_.RemoveClient(this); }

bool TDbRoutineNames::AnyWriter(TDbTransaction& transaction, const std::vector<std::string>& words) {
    if (loading_) return false;
    if (!loaded_) Load(transaction);
    for (const std::string& word : words)
        if (writers_.count(CatalogueName(word))) return true;
    return false;
}

void TDbRoutineNames::TransactionEnded(const isc_tr_handle*) {
    if (changed_) loaded_ = false;
}

void TDbRoutineNames::Load(TDbTransaction& transaction) {
    std::map<std::string, std::vector<std::string>> code;
    std::set<std::string> opaque;
    loading_ = true;
    try {
        TDbStatement query(connection_);
        query.Prepare(transaction, CatalogueSql);
        query.Execute(transaction, {});
        std::vector<TDbValue> row;
        while (query.Fetch(row)) {
            // Packaged routines share names with others: the texts of all
            // the code of one name count for it.
            std::vector<std::string>& words = code[row[0].AsString()];
            if (row[1].IsNull()) {
                opaque.insert(row[0].AsString());
            } else {
                const std::vector<std::string> more = TSqlScanner::Words(row[1].AsString());
                words.insert(words.end(), more.begin(), more.end());
            }
            row.clear();
        }
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    writers_ = Writers(code, std::move(opaque));
    loaded_ = true;
}
