/*
 * Finds which client machine holds what another transaction locked, by reading Firebird monitoring
 * and system tables on a separate read-only snapshot transaction with LockTimeout 0. HolderOf and
 * HolderOfMark each run one lookup through Holder. HolderOfDuplicate first parses a unique-key
 * refusal, reads the index definition and confirms that no committed row holds the repeated
 * values; only then does it look for other connections writing to the table. Database errors while
 * asking turn into an empty or absent answer instead of propagating.
 */
#include "platform/db/DbLockHolder.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"

#include <ibase.h>

#include <vector>

namespace dblock {

namespace {

// "10.0.0.5/51234": the machine, not its port.
std::string Machine(std::string address) {
    if (const size_t port = address.rfind('/'); port != std::string::npos) address.erase(port);
    return address;
}

// The holder named by the first row of `sql` (its one column, the address),
// run with `bind` setting its parameters.
template <class Bind>
THolder Holder(TDbConnection& connection, const char* sql, Bind bind) {
    try {
        TDbTransaction leitura(connection);
        leitura.ReadOnlySnapshot = true;
        leitura.LockTimeout = 0;
        TDbQuery q(connection, &leitura);
        q.SetSQL(sql);
        bind(q);
        q.Open();
        // No row means the transaction or mark is no longer running, so the result is Running
        // false.
        if (q.IsEmpty()) return {};
        return {true, Machine(q.Fields(0).AsString())};
    } catch (const EDatabaseError&) {
        return {};  // the holder is told without its address
    }
}

} // namespace

THolder HolderOf(TDbConnection& connection, std::int64_t transaction) {
    // Non-positive numbers are not looked up and give Running false.
    if (transaction <= 0) return {};
    return Holder(connection,
                  "select a.mon$remote_address from mon$transactions t join mon$attachments a on "
                  "a.mon$attachment_id = t.mon$attachment_id where t.mon$transaction_id = :transacao",
                  [&](TDbQuery& q) { q.ParamByName("transacao").SetInt64(transaction); });
}

THolder HolderOfMark(TDbConnection& connection, const std::string& name) {
    // `first 1` with the ordering picks the oldest transaction. The current connection's own marks
    // are excluded.
    return Holder(connection,
                  "select first 1 a.mon$remote_address from mon$context_variables v "
                  "join mon$transactions t on t.mon$transaction_id = v.mon$transaction_id "
                  "join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id "
                  "where v.mon$variable_name = :nome "
                  "and a.mon$attachment_id <> current_connection order by t.mon$transaction_id",
                  [&](TDbQuery& q) { q.ParamByName("nome").SetString(name); });
}

namespace {

// A unique index as the refusal names it (by its own name or its
// constraint's): its table, its fields in order, or the expression it
// indexes; the names as identifiers ready for SQL.
struct TIndex {
    std::string TableName;
    std::string Table;  // quoted
    std::vector<std::string> Fields;  // "\"CODIGO\"", or the expression in brackets
    std::vector<std::string> Labels;  // as the refusal writes each: "\"CODIGO\"", "<expression>"
};

// Same quoting as the dataset's: embedded quotes are doubled.
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// System-table CHAR columns come back padded with spaces; only trailing spaces are removed.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The name is tried both as an index name and as a constraint name, among unique indices only. An
// expression index yields one pseudo-field: the expression in brackets, labelled <expression>.
std::optional<TIndex> IndexNamed(TDbConnection& connection, TDbTransaction& reading, const std::string& name) {
    TDbQuery q(connection, &reading);
    q.SetSQL("select i.rdb$index_name, i.rdb$relation_name, i.rdb$expression_source from rdb$indices i "
             "where i.rdb$unique_flag = 1 and (i.rdb$index_name = :indice or i.rdb$index_name = (select "
             "c.rdb$index_name from rdb$relation_constraints c where c.rdb$constraint_name = :restricao))");
    q.ParamByName("indice").SetString(name);
    q.ParamByName("restricao").SetString(name);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    TIndex index;
    const std::string indexName = Trimmed(q.Fields(0).AsString());
    index.TableName = Trimmed(q.Fields(1).AsString());
    index.Table = Quoted(index.TableName);
    if (!q.Fields(2).IsNull()) {
        index.Fields.push_back("(" + q.Fields(2).AsString() + ")");
        index.Labels.push_back("<expression>");
        return index;
    }
    q.Close();
    q.SetSQL("select rdb$field_name from rdb$index_segments where rdb$index_name = :indice order by "
             "rdb$field_position");
    // Segments are read by the index name found, because `name` may have been a constraint's.
    q.ParamByName("indice").SetString(indexName);
    for (q.Open(); !q.Eof(); q.Next()) {
        index.Fields.push_back(Quoted(Trimmed(q.Fields(0).AsString())));
        index.Labels.push_back(index.Fields.back());
    }
    return index;
}

// The values of the index's fields in the refusal's text, `("A" = 1, "B" =
// 'x')` (strings quoted, their quotes not doubled), in the index's order;
// empty when the text does not read so.
std::vector<std::string> KeyValues(const std::string& text, const TIndex& index) {
    // Take labels "A" and "B" with text `("A" = 1, "B" = 'x')`. The prefix `"A" = ` matches at 0,
    // and the value runs to the `, "B" = ` found at 7, giving 1. The second value gives 'x',
    // stripped to x. Any mismatch returns empty.
    if (text.size() < 2 || text.front() != '(' || text.back() != ')' || index.Labels.empty()) return {};
    const std::string inner = text.substr(1, text.size() - 2);
    std::vector<std::string> values;
    size_t at = 0;
    for (size_t i = 0; i < index.Labels.size(); ++i) {
        const std::string start = (i ? ", " : "") + index.Labels[i] + " = ";
        if (inner.compare(at, start.size(), start) != 0) return {};
        at += start.size();
        const size_t end =
            i + 1 < index.Labels.size() ? inner.find(", " + index.Labels[i + 1] + " = ", at) : inner.size();
        if (end == std::string::npos) return {};
        std::string value = inner.substr(at, end - at);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
        values.push_back(value);
        at = end;
    }
    return values;
}

// Whether a committed row holds `values` in the index's fields.
bool Stored(TDbConnection& connection, TDbTransaction& reading, const TIndex& index,
            const std::vector<std::string>& values) {
    // Each field is compared as text. Two fields give `... where "A" = cast(:v0 as varchar(8191))
    // and "B" = cast(:v1 ...)`, and the snapshot counts only rows already committed.
    std::string sql = "select count(*) from " + index.Table + " where ";
    for (size_t i = 0; i < index.Fields.size(); ++i)
        sql += (i ? " and " : "") + index.Fields[i] + " = cast(:v" + std::to_string(i) + " as varchar(8191))";
    TDbQuery q(connection, &reading);
    q.SetSQL(sql);
    for (size_t i = 0; i < values.size(); ++i) q.ParamByName("v" + std::to_string(i)).SetString(values[i]);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

} // namespace

std::optional<THolder> HolderOfDuplicate(TDbConnection& connection, const EDatabaseError& refusal) {
    std::string name;
    // The index or constraint name comes from the first of the two error codes that carries one.
    // The repeated values' text comes from the isc_idx_key_value argument.
    for (long code : {isc_unique_key_violation, isc_no_dup})
        if (name.empty()) name = refusal.ArgumentOf(code);
    const std::string key = refusal.ArgumentOf(isc_idx_key_value);
    if (name.empty() || key.empty()) return std::nullopt;
    try {
        TDbTransaction reading(connection);
        reading.ReadOnlySnapshot = true;
        reading.LockTimeout = 0;
        const std::optional<TIndex> index = IndexNamed(connection, reading, name);
        if (!index) return std::nullopt;
        const std::vector<std::string> values = KeyValues(key, *index);
        // If the value count differs from the index's fields, the case cannot be told; if a
        // committed row matches, the value is a real repetition. Either way the result is nullopt.
        if (values.size() != index->Fields.size() || Stored(connection, reading, *index, values)) return std::nullopt;
        TDbQuery q(connection, &reading);
        // Selects the distinct addresses of other connections whose transactions have inserted or
        // updated rows of the table.
        q.SetSQL("select distinct a.mon$remote_address from mon$transactions t "
                 "join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id "
                 "join mon$table_stats s on s.mon$stat_id = t.mon$stat_id "
                 "join mon$record_stats r on r.mon$stat_id = s.mon$record_stat_id "
                 "where s.mon$table_name = :tabela and t.mon$attachment_id <> current_connection "
                 "and r.mon$record_inserts + r.mon$record_updates > 0");
        q.ParamByName("tabela").SetString(index->TableName);
        q.Open();
        if (q.IsEmpty()) return std::nullopt;
        const std::string address = Machine(q.Fields(0).AsString());
        q.Next();
        // A second distinct address means several candidates, so the holder is unknown and Running
        // is false. Connections from one machine count once, since rows are distinct by address.
        if (!q.Eof()) return THolder{};
        return THolder{true, address};
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

} // namespace dblock
