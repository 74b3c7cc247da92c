#pragma once
// The Firebird client library, loaded at run time with dlopen. One table of
// entry points per library path, loaded once and kept for the whole run.
// The entry points that may wait on the server run through TDbEspera.
#include <ibase.h>

#include <string>

#include "platform/db/DbEspera.h"

// An entry point of the client library that may wait on the server: called
// as the function itself, run through the waiter installed.
template <class F>
class TFbEspera;

template <class R, class... A>
class TFbEspera<R (*)(A...)> {
public:
    R operator()(A... a) const {
        R r{};
        TDbEspera::Chama([&] { r = fn(a...); });
        return r;
    }
    R (*fn)(A...) = nullptr;
};

class TFbApi {
public:
    // The table for the library at `path` ("libfbclient.so.2" or a full path);
    // raises EDatabaseError when the library or one of its entry points is missing.
    static const TFbApi& Load(const std::string& path);

    TFbApi(const TFbApi&) = delete;
    TFbApi& operator=(const TFbApi&) = delete;

    TFbEspera<decltype(&::isc_attach_database)> attach_database;
    TFbEspera<decltype(&::isc_detach_database)> detach_database;
    TFbEspera<decltype(&::isc_start_multiple)> start_multiple;
    TFbEspera<decltype(&::isc_commit_transaction)> commit_transaction;
    TFbEspera<decltype(&::isc_commit_retaining)> commit_retaining;
    TFbEspera<decltype(&::isc_rollback_transaction)> rollback_transaction;
    TFbEspera<decltype(&::isc_rollback_retaining)> rollback_retaining;
    TFbEspera<decltype(&::isc_dsql_allocate_statement)> dsql_allocate_statement;
    TFbEspera<decltype(&::isc_dsql_prepare)> dsql_prepare;
    TFbEspera<decltype(&::isc_dsql_describe)> dsql_describe;
    TFbEspera<decltype(&::isc_dsql_describe_bind)> dsql_describe_bind;
    TFbEspera<decltype(&::isc_dsql_execute)> dsql_execute;
    TFbEspera<decltype(&::isc_dsql_execute2)> dsql_execute2;
    TFbEspera<decltype(&::isc_dsql_execute_immediate)> dsql_execute_immediate;
    TFbEspera<decltype(&::isc_dsql_fetch)> dsql_fetch;
    TFbEspera<decltype(&::isc_dsql_free_statement)> dsql_free_statement;
    TFbEspera<decltype(&::isc_dsql_sql_info)> dsql_sql_info;
    TFbEspera<decltype(&::isc_database_info)> database_info;
    TFbEspera<decltype(&::isc_transaction_info)> transaction_info;
    TFbEspera<decltype(&::isc_reconnect_transaction)> reconnect_transaction;
    TFbEspera<decltype(&::isc_create_blob2)> create_blob2;
    TFbEspera<decltype(&::isc_open_blob2)> open_blob2;
    TFbEspera<decltype(&::isc_get_segment)> get_segment;
    TFbEspera<decltype(&::isc_put_segment)> put_segment;
    TFbEspera<decltype(&::isc_close_blob)> close_blob;
    TFbEspera<decltype(&::isc_cancel_blob)> cancel_blob;
    decltype(&::isc_vax_integer) vax_integer = nullptr;
    decltype(&::isc_portable_integer) portable_integer = nullptr;
    decltype(&::isc_sqlcode) sqlcode = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;

private:
    // The library stays mapped for the rest of the run: fbclient keeps threads
    // and exit handlers of its own that an unload would pull from under it.
    explicit TFbApi(const std::string& path);
    void BindAll();
    template <class F> void Bind(F& fn, const char* name);
    template <class F> void Bind(TFbEspera<F>& call, const char* name) { Bind(call.fn, name); }

    std::string path_;
    void* lib_ = nullptr;
};
