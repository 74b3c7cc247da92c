#pragma once
// Writes to the database, on a thread of its own, that the phones received
// the replies of the app's writes (respostas_app RECEBIDA 'S'), as the watch
// of each reply finds it on an I/O thread, which must not wait on the
// database; and deletes, when it starts and every hour, the rows kept past
// their time (TDMRestServer::GuardaDasRespostas), through their index on
// time. Until written, an acknowledged reply is known here (Pendente): the
// same request arriving meanwhile is a new round. A write the database
// refuses (out of reach) is tried again a second later. Its connection is
// its own, apart from the requests'.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "pos/rest/uPoolConexoes.h"

class TRecibosApp {
public:
    // `aoConectar` runs on its connection when made (a check that may refuse it).
    TRecibosApp(TDbConnectionParams params, std::function<void(TDbConnection&)> aoConectar);
    // Writes what is pending (trying for a few seconds at most) and stops.
    ~TRecibosApp();
    TRecibosApp(const TRecibosApp&) = delete;
    TRecibosApp& operator=(const TRecibosApp&) = delete;

    // The phone acknowledged a reply of the write `gravacao` (gravacoes_app CODIGO).
    void Recebida(int64_t gravacao);
    // Whether that is known and not yet written.
    bool Pendente(int64_t gravacao) const;

    static constexpr std::chrono::hours IntervaloDaLimpeza{1};
    static constexpr std::chrono::seconds TentativasAoParar{5};

private:
    void Trabalha();
    // Writes `gravacoes` received; false when the database refused.
    bool Escreve(const std::set<int64_t>& gravacoes);
    // Deletes the rows past their time; false when the database refused.
    bool Limpa();

    TPoolConexoes conexoes_;
    mutable std::mutex mutex_;
    std::condition_variable mudou_;
    std::set<int64_t> pendentes_;
    bool parando_ = false;
    std::thread thread_;
};
