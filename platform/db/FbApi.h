#pragma once
// The Firebird client library, loaded at run time with dlopen. One table of
// entry points per library path, loaded once and kept for the whole run.
#include <ibase.h>

#include <string>

class TFbApi {
public:
    // The table for the library at `path` ("libfbclient.so.2" or a full path);
    // raises EDatabaseError when the library or one of its entry points is missing.
    static const TFbApi& Load(const std::string& path);

    TFbApi(const TFbApi&) = delete;
    TFbApi& operator=(const TFbApi&) = delete;

    decltype(&::isc_attach_database) attach_database = nullptr;
    decltype(&::isc_detach_database) detach_database = nullptr;
    decltype(&::isc_start_multiple) start_multiple = nullptr;
    decltype(&::isc_commit_transaction) commit_transaction = nullptr;
    decltype(&::isc_commit_retaining) commit_retaining = nullptr;
    decltype(&::isc_rollback_transaction) rollback_transaction = nullptr;
    decltype(&::isc_rollback_retaining) rollback_retaining = nullptr;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement = nullptr;
    decltype(&::isc_dsql_prepare) dsql_prepare = nullptr;
    decltype(&::isc_dsql_describe) dsql_describe = nullptr;
    decltype(&::isc_dsql_describe_bind) dsql_describe_bind = nullptr;
    decltype(&::isc_dsql_execute) dsql_execute = nullptr;
    decltype(&::isc_dsql_execute2) dsql_execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate = nullptr;
    decltype(&::isc_dsql_fetch) dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) dsql_free_statement = nullptr;
    decltype(&::isc_dsql_sql_info) dsql_sql_info = nullptr;
    decltype(&::isc_create_blob2) create_blob2 = nullptr;
    decltype(&::isc_open_blob2) open_blob2 = nullptr;
    decltype(&::isc_get_segment) get_segment = nullptr;
    decltype(&::isc_put_segment) put_segment = nullptr;
    decltype(&::isc_close_blob) close_blob = nullptr;
    decltype(&::isc_cancel_blob) cancel_blob = nullptr;
    decltype(&::isc_vax_integer) vax_integer = nullptr;
    decltype(&::isc_sqlcode) sqlcode = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;

private:
    // The library stays mapped for the rest of the run: fbclient keeps threads
    // and exit handlers of its own that an unload would pull from under it.
    explicit TFbApi(const std::string& path);
    void BindAll();
    template <class F> void Bind(F& fn, const char* name);

    std::string path_;
    void* lib_ = nullptr;
};
