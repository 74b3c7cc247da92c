/*
 * Loads the Firebird client library at run time and binds each entry point it needs by name. Load
 * keeps one table per path in a map guarded by a mutex, so concurrent first calls for one path
 * load it once; the tables are never freed, so the references it returns stay valid for the run.
 * The constructor opens the library and binds every symbol, unloading it again when any is
 * missing.
 */
#include "platform/db/FbApi.h"

#include "platform/db/EDatabaseError.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

const TFbApi& TFbApi::Load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<TFbApi>> loaded;
    std::lock_guard lock(mutex);
    // operator[] adds an empty slot for a new path; if the constructor throws, the slot stays
    // empty and the next Load of that path tries again.
    auto& slot = loaded[path];
    if (!slot) slot.reset(new TFbApi(path));  // private constructor: make_unique cannot reach it
    return *slot;
}

TFbApi::TFbApi(const std::string& path) : path_(path) {
    // RTLD_NOW resolves the library's own symbols at load time; RTLD_LOCAL keeps them out of the
    // global symbol namespace.
    lib_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
        // dlerror may return null, hence the fallback text.
        const char* why = dlerror();
        throw EDatabaseError("Não foi possível carregar a biblioteca do Firebird \"" + path + "\": " +
                             (why ? why : "erro desconhecido"));
    }
    try {
        BindAll();
    } catch (...) {
        // The library is closed only on failure; a table that loaded keeps it mapped.
        dlclose(lib_);
        throw;
    }
}

// The first missing name aborts the whole load, naming the library path and the function.
void TFbApi::BindAll() {
    Bind(attach_database, "isc_attach_database");
    Bind(detach_database, "isc_detach_database");
    Bind(start_multiple, "isc_start_multiple");
    Bind(commit_transaction, "isc_commit_transaction");
    Bind(commit_retaining, "isc_commit_retaining");
    Bind(rollback_transaction, "isc_rollback_transaction");
    Bind(rollback_retaining, "isc_rollback_retaining");
    Bind(dsql_allocate_statement, "isc_dsql_allocate_statement");
    Bind(dsql_prepare, "isc_dsql_prepare");
    Bind(dsql_describe, "isc_dsql_describe");
    Bind(dsql_describe_bind, "isc_dsql_describe_bind");
    Bind(dsql_execute, "isc_dsql_execute");
    Bind(dsql_execute2, "isc_dsql_execute2");
    Bind(dsql_execute_immediate, "isc_dsql_execute_immediate");
    Bind(dsql_fetch, "isc_dsql_fetch");
    Bind(dsql_free_statement, "isc_dsql_free_statement");
    Bind(dsql_sql_info, "isc_dsql_sql_info");
    Bind(database_info, "isc_database_info");
    Bind(transaction_info, "isc_transaction_info");
    Bind(reconnect_transaction, "isc_reconnect_transaction");
    Bind(create_blob2, "isc_create_blob2");
    Bind(open_blob2, "isc_open_blob2");
    Bind(get_segment, "isc_get_segment");
    Bind(put_segment, "isc_put_segment");
    Bind(close_blob, "isc_close_blob");
    Bind(cancel_blob, "isc_cancel_blob");
    Bind(vax_integer, "isc_vax_integer");
    Bind(portable_integer, "isc_portable_integer");
    Bind(sqlcode, "isc_sqlcode");
    Bind(interpret, "fb_interpret");
}

template <class F>
void TFbApi::Bind(F& fn, const char* name) {
    // dlsym returns a plain pointer, cast to the entry point's own function type; the TFbEspera
    // overload in the header passes its fn member here.
    fn = reinterpret_cast<F>(dlsym(lib_, name));
    if (!fn)
        throw EDatabaseError("A biblioteca do Firebird \"" + path_ + "\" não tem a função " + name);
}
