#pragma once
// A condition for a relay (RepasseTcp::CortaQuando) that cuts a terminal's
// connection after all the work of its unit and before its commit: the
// first answer that, once the terminal's transaction has written, brings it
// no more writes (the answer to what the database layer asks last before
// the commit, the unit's identity). The writes are counted in the server's
// monitoring tables by `consulta`, a query on a connection of the test's own
// that answers the first column of the first row. (An answer to a read
// between two writes of the unit cuts it there: nothing is committed either.)
#include <functional>
#include <memory>
#include <string>

inline std::function<bool()> DepoisDaUltimaGravacao(std::function<std::string(const std::string&)> consulta) {
    auto anterior = std::make_shared<std::string>("0");
    return [consulta = std::move(consulta), anterior] {
        const std::string agora = consulta(
            "select coalesce(sum(r.mon$record_inserts + r.mon$record_updates + r.mon$record_deletes), 0) "
            "from mon$transactions t join mon$record_stats r on r.mon$stat_id = t.mon$stat_id "
            "where t.mon$attachment_id <> current_connection");
        const bool parou = agora != "0" && agora == *anterior;
        *anterior = agora;
        return parou;
    };
}
