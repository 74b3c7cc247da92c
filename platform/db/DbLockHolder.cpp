#include "platform/db/DbLockHolder.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"

namespace dblock {

namespace {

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
        if (q.IsEmpty()) return {};
        std::string address = q.Fields(0).AsString();
        // "10.0.0.5/51234": the machine, not its port.
        if (const size_t port = address.rfind('/'); port != std::string::npos) address.erase(port);
        return {true, address};
    } catch (const EDatabaseError&) {
        return {};  // the holder is told without its address
    }
}

} // namespace

THolder HolderOf(TDbConnection& connection, std::int64_t transaction) {
    if (transaction <= 0) return {};
    return Holder(connection,
                  "select a.mon$remote_address from mon$transactions t join mon$attachments a on "
                  "a.mon$attachment_id = t.mon$attachment_id where t.mon$transaction_id = :transacao",
                  [&](TDbQuery& q) { q.ParamByName("transacao").SetInt64(transaction); });
}

THolder HolderOfMark(TDbConnection& connection, const std::string& name) {
    return Holder(connection,
                  "select first 1 a.mon$remote_address from mon$context_variables v "
                  "join mon$transactions t on t.mon$transaction_id = v.mon$transaction_id "
                  "join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id "
                  "where v.mon$variable_name = :nome "
                  "and a.mon$attachment_id <> current_connection order by t.mon$transaction_id",
                  [&](TDbQuery& q) { q.ParamByName("nome").SetString(name); });
}

} // namespace dblock
