/*
 * Lends out and takes back the REST requests' database connections. A TEmprestimo takes one
 * through Pega when built and gives it to Devolve when destroyed, unless Descarta was called. Pega
 * reuses the connection kept last, or builds a new one that carries the pool's params and
 * aoConectar. Devolve keeps only connected ones, up to maxGuardadas_. mutex_ guards guardadas_
 * alone.
 */
#include "pos/rest/uPoolConexoes.h"

TPoolConexoes::TEmprestimo::TEmprestimo(TPoolConexoes& pool) : pool_(pool), conexao_(pool.Pega()) {}

TPoolConexoes::TEmprestimo::~TEmprestimo() {
    if (!descartar_) pool_.Devolve(std::move(conexao_));
    // otherwise (or when not kept) the connection closes with its object
}

TPoolConexoes::TPoolConexoes(TDbConnectionParams params, size_t maxGuardadas,
                             std::function<void(TDbConnection&)> aoConectar)
    : params_(std::move(params)), maxGuardadas_(maxGuardadas), aoConectar_(std::move(aoConectar)) {}

TPoolConexoes::~TPoolConexoes() = default;

size_t TPoolConexoes::Guardadas() const {
    std::lock_guard lock(mutex_);
    return guardadas_.size();
}

std::unique_ptr<TDbConnection> TPoolConexoes::Pega() {
    {
        std::lock_guard lock(mutex_);
        if (!guardadas_.empty()) {
            auto conexao = std::move(guardadas_.back());
            guardadas_.pop_back();
            return conexao;
        }
    }
    // Built outside the lock and left unconnected; the connection and aoConectar run on first use.
    auto conexao = std::make_unique<TDbConnection>();
    conexao->Params = params_;
    conexao->AfterConnect = aoConectar_;
    return conexao;
}

void TPoolConexoes::Devolve(std::unique_ptr<TDbConnection> conexao) {
    // A connection never opened, or one that dropped, is not kept: it is destroyed here.
    if (!conexao->Connected()) return;
    std::lock_guard lock(mutex_);
    // When maxGuardadas_ are already kept, the connection is destroyed and so closes.
    if (guardadas_.size() < maxGuardadas_) guardadas_.push_back(std::move(conexao));
}
