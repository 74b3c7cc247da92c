#pragma once
// Data a screen of this terminal lists by its own day. The database server's
// CURRENT_DATE and CURRENT_TIME are the server's clock in the server's zone:
// a server kept in UTC is a day ahead of São Paulo from 21:00 on, and a form
// that opens on "today" would list nothing a fixture wrote with them. The
// terminal writes its own clock, as the program does.
#include <cctype>
#include <string>
#include <utility>

#include "platform/DateTime.h"
#include "platform/db/DbValue.h"

// `sql` with every CURRENT_DATE and CURRENT_TIME (CURRENT_TIMESTAMP left as
// it stands) read at this terminal's clock, as literals.
inline std::string NoRelogioDoTerminal(std::string sql) {
    const TDateTime agora = Now();
    const std::string dia = "date '" + TDbValue::DateValue(agora).AsString() + "'";
    const std::string hora = "time '" + TDbValue::TimeValue(agora).AsString() + "'";
    for (const auto& [palavra, literal] : {std::pair<std::string, std::string>{"current_date", dia},
                                           std::pair<std::string, std::string>{"current_time", hora}}) {
        for (std::size_t p = sql.find(palavra); p != std::string::npos; p = sql.find(palavra, p)) {
            const std::size_t fim = p + palavra.size();
            if (fim < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[fim])) || sql[fim] == '_')) {
                p = fim;
                continue;
            }
            sql.replace(p, palavra.size(), literal);
            p += literal.size();
        }
    }
    return sql;
}
