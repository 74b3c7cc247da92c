/*
 * Turns a Firebird status vector into an exception. Raise first checks the chain for a broken
 * connection and throws EDbConnectionLost; otherwise it builds the message with Interpret and
 * fills Codes and Arguments from the same status. ChainCodes and ChainArguments step through the
 * clusters the same way, so entry i of Codes and entry i of Arguments belong to the same code,
 * which ArgumentOf relies on. The static checks (Holds, IsLoss, MayHideLoss) read a raw status;
 * HasCode, IsLockConflict and ConcurrentTransaction read only the filled fields.
 */
#include "platform/db/EDatabaseError.h"

#include <algorithm>

#include "platform/db/FbApi.h"

std::string EDatabaseError::Interpret(const TFbApi& api, const ISC_STATUS* status, const std::string& context) {
    std::string text = context;
    char line[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret writes one message line, moves cursor past the clusters it used and returns 0
    // when nothing is left. With an empty context the first line gets no newline before it.
    while (api.interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    if (text.empty()) text = "Erro do banco de dados";
    return text;
}

void EDatabaseError::Raise(const TFbApi& api, const ISC_STATUS* status, const std::string& context) {
    // The loss check comes before any message is built, so a broken connection never reaches the
    // caller as a plain EDatabaseError; status[1] is the code of the first cluster.
    if (IsLoss(status)) throw EDbConnectionLost(status[1]);
    EDatabaseError erro(Interpret(api, status, context), api.sqlcode(status), status[1]);
    erro.Codes = ChainCodes(status);
    erro.Arguments = ChainArguments(status);
    throw erro;
}

std::vector<std::vector<std::string>> EDatabaseError::ChainArguments(const ISC_STATUS* status) {
    std::vector<std::vector<std::string>> arguments;
    // Each cluster is a kind word and one value word, except isc_arg_cstring, which has a length
    // word before its pointer. Strings before the first isc_arg_gds, and null pointers, are
    // dropped.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds) arguments.emplace_back();
        if (kind == isc_arg_string && !arguments.empty() && *p)
            arguments.back().emplace_back(reinterpret_cast<const char*>(*p));
        if (kind == isc_arg_cstring) {
            const auto length = static_cast<size_t>(*p++);
            if (!arguments.empty() && *p) arguments.back().emplace_back(reinterpret_cast<const char*>(*p), length);
        }
        // Steps over the value word of every kind, including the numeric ones that are not
        // collected.
        ++p;
    }
    return arguments;
}

std::string EDatabaseError::ArgumentOf(long gdsCode) const {
    // Stops at the shorter of the two lists and returns the first argument of the first matching
    // code that has any.
    for (size_t i = 0; i < Codes.size() && i < Arguments.size(); ++i)
        if (Codes[i] == gdsCode && !Arguments[i].empty()) return Arguments[i].front();
    return {};
}

std::vector<long> EDatabaseError::ChainCodes(const ISC_STATUS* status) {
    // Clusters: isc_arg_gds code, isc_arg_string text, ... up to isc_arg_end.
    std::vector<long> codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds) codes.push_back(static_cast<long>(*p));
        if (kind == isc_arg_cstring) ++p;  // length before the pointer
        ++p;
    }
    return codes;
}

std::int64_t EDatabaseError::ConcurrentTransaction() const {
    // The client library hands the number on as text.
    const std::string number = ArgumentOf(isc_concurrent_transaction);
    try {
        // Text that stoll cannot read, or a number out of range, gives 0 instead of an exception.
        return number.empty() ? 0 : std::stoll(number);
    } catch (const std::exception&) {
        return 0;
    }
}

bool EDatabaseError::IsLockConflict() const {
    for (long code : {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout})
        if (HasCode(code)) return true;
    return false;
}

bool EDatabaseError::HasCode(long gdsCode) const {
    // GdsCode is checked too, since it is set even when the chain is empty.
    return GdsCode == gdsCode || std::find(Codes.begin(), Codes.end(), gdsCode) != Codes.end();
}

bool EDatabaseError::Holds(const ISC_STATUS* status, ISC_STATUS gdsCode) {
    // The code list is built again on each call; IsLoss and MayHideLoss call this once per code
    // they test.
    for (long code : ChainCodes(status))
        if (code == gdsCode) return true;
    return false;
}

bool EDatabaseError::IsLoss(const ISC_STATUS* status) {
    for (ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                            isc_conn_lost, isc_att_shutdown})
        if (Holds(status, code)) return true;
    return false;
}

bool EDatabaseError::MayHideLoss(const ISC_STATUS* status) {
    for (ISC_STATUS code : {isc_dsql_cursor_err, isc_dsql_cursor_open_err, isc_dsql_cursor_close_err,
                            isc_bad_db_handle, isc_bad_trans_handle, isc_bad_stmt_handle, isc_bad_req_handle})
        if (Holds(status, code)) return true;
    return false;
}
