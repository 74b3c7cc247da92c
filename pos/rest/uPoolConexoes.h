#pragma once
// The database connections of the REST server's requests. A request borrows
// one for its whole life and uses it alone, with its own transaction; when
// the request ends the connection is kept open for a later request, unless
// it broke, its request could not roll back, or enough are kept already. Opening a Firebird connection costs several milliseconds and many
// opened at once contend inside the engine, which a few waiters sending
// orders together would feel.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/db/DbConnection.h"

class TPoolConexoes {
public:
    // One borrowed connection; not yet connected when none was kept (it
    // connects on first use, so a request that reads nothing opens nothing).
    class TEmprestimo {
    public:
        explicit TEmprestimo(TPoolConexoes& pool);
        ~TEmprestimo();  // gives the connection back, or closes it when discarded
        TEmprestimo(const TEmprestimo&) = delete;
        TEmprestimo& operator=(const TEmprestimo&) = delete;

        TDbConnection& Conexao() { return *conexao_; }
        // The connection is closed at the end instead of kept.
        void Descarta() { descartar_ = true; }

    private:
        TPoolConexoes& pool_;
        std::unique_ptr<TDbConnection> conexao_;
        bool descartar_ = false;
    };

    // `aoConectar` runs on every connection made (a check that may refuse it).
    TPoolConexoes(TDbConnectionParams params, size_t maxGuardadas,
                  std::function<void(TDbConnection&)> aoConectar = {});
    ~TPoolConexoes();  // closes the connections kept; none may be borrowed
    TPoolConexoes(const TPoolConexoes&) = delete;
    TPoolConexoes& operator=(const TPoolConexoes&) = delete;

    size_t Guardadas() const;

private:
    std::unique_ptr<TDbConnection> Pega();
    void Devolve(std::unique_ptr<TDbConnection> conexao);

    const TDbConnectionParams params_;
    const size_t maxGuardadas_;
    const std::function<void(TDbConnection&)> aoConectar_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TDbConnection>> guardadas_;
};
