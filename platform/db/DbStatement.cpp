/*
 * Wraps one Firebird DSQL statement handle. Prepare allocates and prepares it, describes its
 * output and input areas, reads the engine's statement type and decides whether running it counts
 * as a write. Execute closes any earlier cursor, converts and binds the values, runs the statement
 * and notes the write on the transaction. Fetch then hands out rows, either the one row of a
 * singleton or rows from the cursor until the end. As a connection client, the connection closing
 * drops the handle, and the cursor's transaction ending marks the cursor closed.
 */
#include "platform/db/DbStatement.h"

#include "platform/Utf8.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbRoutineNames.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"
#include "platform/db/SqlScanner.h"

namespace {

// Whether a select ends with WITH LOCK (the lock clause is the only place
// these two words follow each other outside parentheses).
bool LocksRows(const std::vector<std::string>& topLevel) {
    // Each adjacent pair of tokens is checked, so a list of fewer than two tokens never locks.
    for (size_t i = 1; i < topLevel.size(); ++i)
        if (topLevel[i - 1] == "WITH" && topLevel[i] == "LOCK") return true;
    return false;
}

// Whether a statement the engine types as a select is something else that
// gives rows (EXECUTE BLOCK ... SUSPEND): not a plain SELECT nor WITH ... SELECT.
bool RunsCode(const std::vector<std::string>& topLevel) {
    // An empty token list counts as running code, which makes the statement a write.
    return topLevel.empty() || (topLevel.front() != "SELECT" && topLevel.front() != "WITH");
}

} // namespace

TDbStatement::TDbStatement(TDbConnection& connection) : connection_(connection) {
    connection_.AddClient(this);
}

TDbStatement::~TDbStatement() {
    Unprepare();
    connection_.RemoveClient(this);
}

void TDbStatement::ConnectionClosing() { Unprepare(); }

// The engine closed the cursor with its transaction (a reply given up
// halfway, a failure rolled back): closing it again would fail.
void TDbStatement::TransactionEnded(const isc_tr_handle* transaction) {
    if (transaction == cursorTr_) cursorOpen_ = false;
}

void TDbStatement::Unprepare() {
    // Does nothing when not prepared, so it is called freely before Prepare, on close and in the
    // destructor.
    if (!handle_) return;
    ISC_STATUS_ARRAY status;
    connection_.Api().dsql_free_statement(status, &handle_, DSQL_drop);  // gone with the attachment anyway
    handle_ = 0;
    cursorOpen_ = false;
    singletonPending_ = false;
}

void TDbStatement::Prepare(TDbTransaction& transaction, const std::string& sql) {
    Unprepare();
    const TFbApi& api = connection_.Api();
    ISC_STATUS_ARRAY status;
    // Connected and the transaction started before the statement is made: a
    // transaction that cannot start leaves no half-made statement.
    isc_db_handle* db = connection_.Handle();
    isc_tr_handle* tr = transaction.Handle();
    if (api.dsql_allocate_statement(status, db, &handle_)) connection_.Raise(status);
    // out_ is handed to the prepare call, which fills the output description; Describe(false) only
    // describes it again when the area proved too small.
    if (api.dsql_prepare(status, tr, &handle_, 0, sql.c_str(), SQL_DIALECT_V6, out_.Get())) {
        std::string context = "Erro ao preparar o comando:\n" + sql + "\n";
        // The handle is dropped before raising, so a failed prepare leaves Prepared() false.
        Unprepare();
        connection_.Raise(status, context);
    }
    sql_ = sql;
    Describe(false);
    Describe(true);
    type_ = InfoStatementType();
    // If MayWrite throws, for example while reading the catalogue, the statement stays counted as
    // a write.
    mayWrite_ = true;  // until the catalogue tells otherwise
    mayWrite_ = MayWrite(transaction);
}

bool TDbStatement::MayWrite(TDbTransaction& transaction) {
    // Every statement type other than a select counts as a write.
    if (!IsSelect()) return true;
    const std::vector<std::string> topLevel = TSqlScanner::TopLevelTokens(sql_);
    return LocksRows(topLevel) || RunsCode(topLevel) ||
           connection_.RoutineNames().AnyWriter(transaction, TSqlScanner::Words(sql_));
}

void TDbStatement::Describe(bool input) {
    const TFbApi& api = connection_.Api();
    TFbSqlDa& da = input ? in_ : out_;
    auto call = input ? api.dsql_describe_bind : api.dsql_describe;
    ISC_STATUS_ARRAY status;
    if (input && call(status, &handle_, SQL_DIALECT_V6, da.Get())) connection_.Raise(status);
    // When the engine reports more columns than the area has room for, the area grows and is
    // described again. For example, room for 10 and 12 described resizes to 12 and describes once
    // more.
    if (da.Described() > da.Room()) {
        da.Resize(da.Described());
        if (call(status, &handle_, SQL_DIALECT_V6, da.Get())) connection_.Raise(status);
    }
    da.Setup(input ? params_ : fields_);
}

int TDbStatement::InfoStatementType() {
    const TFbApi& api = connection_.Api();
    const char item = isc_info_sql_stmt_type;
    char buffer[16];
    ISC_STATUS_ARRAY status;
    if (api.dsql_sql_info(status, &handle_, 1, &item, sizeof buffer, buffer)) connection_.Raise(status);
    // The info reply is the item byte, a 2-byte little-endian length, then the value itself.
    short len = static_cast<short>(api.vax_integer(buffer + 1, 2));
    return static_cast<int>(api.vax_integer(buffer + 3, len));
}

bool TDbStatement::IsSelect() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

void TDbStatement::Bind(TDbTransaction& transaction, const std::vector<TDbValue>& values,
                        const std::vector<std::string>* names) {
    size_t n = params_.Count();
    // The count is checked before any value is converted, so a mismatch binds nothing.
    if (values.size() != n)
        throw EDatabaseError("O comando espera " + std::to_string(n) + " parâmetro(s) e recebeu " +
                             std::to_string(values.size()));
    bound_.resize(n);
    TFbSqlDa::TBlobContext blobs{connection_.Api(), connection_.Handle(), transaction.Handle()};
    for (size_t i = 0; i < n; ++i) {
        const TDbFieldDef& def = params_[i];
        try {
            // A parameter whose type the engine left Unknown is bound as a string.
            TFieldType target = def.Type == TFieldType::Unknown ? TFieldType::String : def.Type;
            bound_[i] = values[i].ConvertTo(target, def.Scale);
            in_.WriteParam(static_cast<int>(i), bound_[i], blobs);
        } catch (const EDbConnectionLost&) {
            connection_.DropLost();  // a blob written through a broken connection
            throw;
        } catch (const EConvertError& e) {
            // Uses the caller's name when one is given for this index, else the 1-based position
            // (the third parameter reads "3").
            std::string name = names && i < names->size() ? (*names)[i] : std::to_string(i + 1);
            throw EConvertError("Parâmetro \"" + name + "\": " + e.what());
        }
    }
}

void TDbStatement::Execute(TDbTransaction& transaction, const std::vector<TDbValue>& values,
                           const std::vector<std::string>* names) {
    if (!Prepared()) throw EDatabaseError("O comando não está preparado");
    CloseCursor();
    Bind(transaction, values, names);
    const TFbApi& api = connection_.Api();
    ISC_STATUS_ARRAY status;
    // A non-select that has output fields (EXECUTE PROCEDURE, RETURNING) gets its one row straight
    // into out_ through dsql_execute2.
    bool singleton = !IsSelect() && fields_.Count() > 0;
    ISC_STATUS rc = singleton
        ? api.dsql_execute2(status, transaction.Handle(), &handle_, SQL_DIALECT_V6, in_.Get(), out_.Get())
        : api.dsql_execute(status, transaction.Handle(), &handle_, SQL_DIALECT_V6, in_.Get());
    if (rc) RaiseExecuteError(status);
    // Noted only after a successful run.
    if (mayWrite_) transaction.NoteWrite();
    // A DDL statement may change stored code, so the cached routine names are dropped.
    if (type_ == isc_info_sql_stmt_ddl) connection_.RoutineNames().Forget();
    // Kept so TransactionEnded can match this cursor and Fetch reads blobs under the same
    // transaction.
    cursorTr_ = transaction.Handle();
    cursorOpen_ = IsSelect();
    singletonPending_ = singleton;
}

void TDbStatement::RaiseExecuteError(const ISC_STATUS* status) {
    // On a transliteration failure, the error names the first bound text value for which
    // utf8::PrimeiroForaDoWin1252 returns something non-empty; otherwise the server's status is
    // raised as usual.
    if (EDatabaseError::Holds(status, isc_transliteration_failed)) {
        for (const TDbValue& v : bound_) {
            if (v.IsNull() || v.Type() == TFieldType::Blob) continue;
            std::string bad = utf8::PrimeiroForaDoWin1252(v.AsString());
            if (!bad.empty())
                throw EDatabaseError("O texto contém um caractere que o banco de dados não aceita: \"" + bad + "\"",
                                     connection_.Api().sqlcode(status), status[1]);
        }
    }
    connection_.Raise(status);
}

bool TDbStatement::Fetch(std::vector<TDbValue>& cells) {
    TFbSqlDa::TBlobContext blobs{connection_.Api(), connection_.Handle(), cursorTr_};
    if (singletonPending_) {
        // The singleton row is given once, with no fetch call; cursorOpen_ stays false for a
        // non-select, so the next call returns false.
        singletonPending_ = false;
        ReadRow(cells, blobs);
        return true;
    }
    if (!cursorOpen_) return false;
    const TFbApi& api = connection_.Api();
    ISC_STATUS_ARRAY status;
    ISC_STATUS rc = api.dsql_fetch(status, &handle_, SQL_DIALECT_V6, out_.Get());
    // 100 is the engine's end-of-cursor code, not an error.
    if (rc == 100) {
        CloseCursor();
        return false;
    }
    if (rc) connection_.Raise(status);
    ReadRow(cells, blobs);
    return true;
}

void TDbStatement::ReadRow(std::vector<TDbValue>& cells, const TFbSqlDa::TBlobContext& blobs) {
    try {
        out_.ReadRow(cells, blobs);
    } catch (const EDbConnectionLost&) {
        connection_.DropLost();  // a blob read through a broken connection
        throw;
    }
}

void TDbStatement::CloseCursor() {
    // Cleared even with no open cursor, so a singleton row not yet fetched is discarded.
    singletonPending_ = false;
    if (!cursorOpen_) return;
    // Cleared before the close call, so a close that fails is not attempted again.
    cursorOpen_ = false;
    ISC_STATUS_ARRAY status;
    if (connection_.Api().dsql_free_statement(status, &handle_, DSQL_close)) connection_.Raise(status);
}

long long TDbStatement::RowsAffected() {
    const TFbApi& api = connection_.Api();
    const char item = isc_info_sql_records;
    char buffer[64];
    ISC_STATUS_ARRAY status;
    if (api.dsql_sql_info(status, &handle_, 1, &item, sizeof buffer, buffer)) connection_.Raise(status);
    // A reply without the records item counts as no rows.
    if (buffer[0] != isc_info_sql_records) return 0;
    long long total = 0;
    const char* p = buffer + 3;  // item, 2-byte length
    // Each sub-item is a kind byte, a 2-byte length and a count; select counts are skipped, so 2
    // inserted plus 3 updated gives 5.
    while (*p != isc_info_end) {
        char kind = *p++;
        short len = static_cast<short>(api.vax_integer(p, 2));
        p += 2;
        long count = api.vax_integer(p, len);
        p += len;
        if (kind == isc_info_req_insert_count || kind == isc_info_req_update_count ||
            kind == isc_info_req_delete_count)
            total += count;
    }
    return total;
}
