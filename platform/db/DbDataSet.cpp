/*
 * Turns the inserts, edits and deletes of a dataset into generated SQL on one table. Every apply
 * call first runs ResolveTarget, which picks the table (from UpdateTableName or the query text),
 * the fields that are its columns, and the key fields (from KeyFields or the table's primary key).
 * RunWrite executes the statement through the transaction's RetryingLoss, rejects a write that
 * touched no row and copies the RETURNING values back into the row. Statements are kept per SQL
 * text, and primary keys per table name, for as long as the dataset lives.
 */
#include "platform/db/DbDataSet.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/SqlScanner.h"

namespace {

// Doubles each embedded quote and wraps the result: ab"c becomes "ab""c".
std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// The table of "select ... from T [alias] [where ...]"; "" for anything else.
std::string SimpleSelectTable(const std::string& sql) {
    std::vector<std::string> t = TSqlScanner::TopLevelTokens(sql);
    if (t.empty() || t[0] != "SELECT") return {};
    size_t from = 1;
    while (from < t.size() && t[from] != "FROM") ++from;
    if (from + 1 >= t.size()) return {};
    // Starts past the table name, so an alias is allowed. A comma or JOIN before the first clause
    // keyword means several tables; commas after it, as in ORDER BY a, b, are ignored.
    for (size_t i = from + 2; i < t.size(); ++i) {
        const std::string& w = t[i];
        if (w == "WHERE" || w == "GROUP" || w == "ORDER" || w == "HAVING" || w == "PLAN" || w == "ROWS") break;
        if (w == "," || w == "JOIN") return {};
    }
    for (const std::string& w : t)
        if (w == "UNION") return {};
    const std::string& table = t[from + 1];
    if (table.front() == '"') return table.substr(1, table.size() - 2);
    return table;
}

} // namespace

std::string TDbDataSet::Column(int field) const { return QuoteIdentifier(FieldDefs()[field].Column); }

// Results are cached per table name, empty lists included, so each table's system tables are read
// at most once per dataset.
std::vector<std::string> TDbDataSet::PrimaryKey(const std::string& table) {
    auto cached = primaryKeys_.find(table);
    if (cached != primaryKeys_.end()) return cached->second;
    TDbStatement& st = Statement(
        "select trim(s.rdb$field_name) from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
        "order by s.rdb$field_position");
    st.Execute(Transaction(), {TDbValue(table)});
    std::vector<TDbValue> cells;
    while (st.Fetch(cells)) {
    }
    std::vector<std::string> keys;
    for (const TDbValue& v : cells) keys.push_back(v.AsString());
    primaryKeys_[table] = keys;
    return keys;
}

TDbDataSet::TTarget TDbDataSet::ResolveTarget() {
    std::string wanted = UpdateTableName.empty() ? SimpleSelectTable(SQL()) : UpdateTableName;
    if (wanted.empty()) throw EDatabaseError("A tabela de atualização do conjunto de dados não está definida");
    std::string key = TDbFieldDefs::Upper(wanted);
    TTarget target;
    std::string stored;
    const TDbFieldDefs& defs = FieldDefs();
    for (size_t i = 0; i < defs.Count(); ++i) {
        // Fields without a column (expressions) are skipped, and the table match ignores letter
        // case. `stored` keeps the spelling from the fields; that spelling names the table in SQL
        // and in the primary-key lookup.
        if (defs[i].Column.empty() || TDbFieldDefs::Upper(defs[i].Relation) != key) continue;
        stored = defs[i].Relation;
        target.Writable.push_back(static_cast<int>(i));
    }
    if (target.Writable.empty())
        throw EDatabaseError("Nenhum campo do conjunto de dados pertence à tabela \"" + wanted + "\"");
    target.Table = QuoteIdentifier(stored);
    if (!KeyFields.empty()) {
        size_t start = 0;
        for (;;) {
            // For "A;B", the first pass reads A up to the ';' at 1. The second reads from 2 to the
            // end (sep is npos) and stops. Key fields given this way need not be writable.
            size_t sep = KeyFields.find(';', start);
            target.Keys.push_back(FieldByName(KeyFields.substr(start, sep - start)).Index());
            if (sep == std::string::npos) break;
            start = sep + 1;
        }
        return target;
    }
    // Each primary-key column must be one of the writable fields, matched by exact column name. A
    // table with no key at all is also an error, and Refresh catches it.
    for (const std::string& column : PrimaryKey(stored)) {
        int found = -1;
        for (int i : target.Writable)
            if (defs[i].Column == column) found = i;
        if (found < 0)
            throw EDatabaseError("A chave \"" + column + "\" da tabela \"" + stored +
                                 "\" não está entre os campos do conjunto de dados");
        target.Keys.push_back(found);
    }
    if (target.Keys.empty()) throw EDatabaseError("A tabela \"" + stored + "\" não tem chave primária");
    return target;
}

std::string TDbDataSet::KeyCondition(const TTarget& target) const {
    std::string where;
    // Keys {0, 2} with columns ID and SEQ give ` where "ID" = ? and "SEQ" = ?`. Callers append the
    // key values after any other parameters.
    for (int k : target.Keys) where += (where.empty() ? " where " : " and ") + Column(k) + " = ?";
    return where;
}

std::string TDbDataSet::Returning(const TTarget& target) const {
    std::string list;
    for (int i : target.Writable) list += (list.empty() ? " returning " : ", ") + Column(i);
    return list;
}

TDbStatement& TDbDataSet::Statement(const std::string& sql) {
    auto& slot = statements_[sql];
    // There is one statement object per distinct SQL text. A cached one that reports itself
    // unprepared is prepared again on the current transaction.
    if (!slot) slot = std::make_unique<TDbStatement>(Connection());
    if (!slot->Prepared()) slot->Prepare(Transaction(), sql);
    return *slot;
}

void TDbDataSet::RunWrite(const std::string& sql, std::vector<TDbValue>& values, const TTarget& target,
                          std::vector<TDbValue>* row) {
    TDbStatement* written = nullptr;
    long long rows = 0;
    // Statement is looked up inside the callable, so each run of it uses the statement as prepared
    // at that moment. `written` ends up pointing at the last one.
    Transaction().RetryingLoss([&] {
        written = &Statement(sql);
        written->Execute(Transaction(), values);
        rows = written->RowsAffected();
    });
    TDbStatement& st = *written;
    if (rows == 0)
        throw EDatabaseError("O registro não foi encontrado no banco de dados "
                             "(pode ter sido alterado ou excluído por outro usuário)");
    if (!row) return;
    fetched_.clear();
    // Only one row is fetched. Cells are copied while both lists last, so a shorter result leaves
    // the remaining fields as they were.
    st.Fetch(fetched_);
    for (size_t i = 0; i < target.Writable.size() && i < fetched_.size(); ++i)
        (*row)[target.Writable[i]] = std::move(fetched_[i]);
}

void TDbDataSet::ApplyInsert(std::vector<TDbValue>& row, const std::vector<bool>& assigned) {
    TTarget target = ResolveTarget();
    std::string columns, markers;
    std::vector<TDbValue> values;
    for (int i : target.Writable) {
        // Unassigned fields are left out so that column defaults apply. With none assigned, the
        // statement becomes `insert into "T" default values returning ...`.
        if (!assigned[i]) continue;
        columns += (columns.empty() ? "" : ", ") + Column(i);
        markers += markers.empty() ? "?" : ", ?";
        values.push_back(row[i]);
    }
    std::string sql = "insert into " + target.Table +
                      (columns.empty() ? " default values" : " (" + columns + ") values (" + markers + ")") +
                      Returning(target);
    RunWrite(sql, values, target, &row);
}

void TDbDataSet::ApplyUpdate(std::vector<TDbValue>& row, const TDbValue* oldRow, const std::vector<bool>& changed) {
    TTarget target = ResolveTarget();
    std::string sets;
    std::vector<TDbValue> values;
    for (int i : target.Writable) {
        if (!changed[i]) continue;
        sets += (sets.empty() ? "" : ", ") + Column(i) + " = ?";
        values.push_back(row[i]);
    }
    if (sets.empty()) return;
    // Key values come from oldRow, after the SET values, so a row whose key field was edited is
    // still found by its previous key.
    for (int k : target.Keys) values.push_back(oldRow[k]);
    RunWrite("update " + target.Table + " set " + sets + KeyCondition(target) + Returning(target), values, target,
             &row);
}

void TDbDataSet::ApplyDelete(const TDbValue* row) {
    TTarget target = ResolveTarget();
    std::vector<TDbValue> values;
    for (int k : target.Keys) values.push_back(row[k]);
    RunWrite("delete from " + target.Table + KeyCondition(target), values, target, nullptr);
}

void TDbDataSet::Refresh() {
    CheckActive();
    Post();
    std::vector<int> keys;
    std::vector<TDbValue> keyValues;
    try {
        if (!IsEmpty())
            for (int k : ResolveTarget().Keys) {
                keys.push_back(k);
                keyValues.push_back(RowAt(CurrentIndex())[k]);
            }
    } catch (const EDatabaseError&) {
        keys.clear();  // no update table or key: keep the position instead
    }
    int position = CurrentIndex();
    // Key values were copied before ReloadRows. The old position is used when there is no key or
    // when Locate finds no record.
    ReloadRows();
    if (!keys.empty()) {
        std::string names;
        for (int k : keys) names += (names.empty() ? "" : ";") + FieldDefs()[k].Name;
        if (Locate(names, keyValues)) return;
    }
    GoTo(position);
}
