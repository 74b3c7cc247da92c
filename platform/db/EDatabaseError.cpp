#include "platform/db/EDatabaseError.h"

#include "platform/db/FbApi.h"

void EDatabaseError::Raise(const TFbApi& api, const ISC_STATUS* status, const std::string& context) {
    std::string text = context;
    char line[1024];
    const ISC_STATUS* cursor = status;
    while (api.interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    if (text.empty()) text = "Erro do banco de dados";
    throw EDatabaseError(text, api.sqlcode(status), status[1]);
}

bool EDatabaseError::Holds(const ISC_STATUS* status, ISC_STATUS gdsCode) {
    // Clusters: isc_arg_gds code, isc_arg_string text, ... up to isc_arg_end.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && *p == gdsCode) return true;
        if (kind == isc_arg_cstring) ++p;  // length before the pointer
        ++p;
    }
    return false;
}
