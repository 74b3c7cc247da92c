#pragma once
// A failure of the database layer: Firebird's own message text (as
// fb_interpret renders the status vector), with its SQL code and GDS code.
// Errors raised by the layer itself carry codes 0.
#include "platform/Exception.h"

#include <ibase.h>

#include <string>

class TFbApi;

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& msg, long sqlCode = 0, long gdsCode = 0)
        : Exception(msg), SqlCode(sqlCode), GdsCode(gdsCode) {}

    // Raises the error a failed call left in `status`; `context` (may be empty)
    // is put before Firebird's text, on its own line.
    [[noreturn]] static void Raise(const TFbApi& api, const ISC_STATUS* status, const std::string& context = {});
    // Whether `status` holds `gdsCode` anywhere in its chain.
    static bool Holds(const ISC_STATUS* status, ISC_STATUS gdsCode);

    long SqlCode;
    long GdsCode;
};
