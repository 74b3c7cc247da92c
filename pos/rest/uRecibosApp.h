#pragma once
// Writes to the database, on a thread of its own, that the phones received
// the replies of the app's writes (respostas_app RECEBIDA 'S'), as the watch
// of each reply finds it on an I/O thread, which must not wait on the
// database; and deletes, a minute after it starts and every hour, the rows kept past
// their time (TDMRestServer::GuardaDasRespostas), through their index on
// time. An acknowledged reply is known here (Recebida) from when it is told
// until well after it is written (Lembranca), longer than any request's read
// of the database lasts: a request that read the row before it was written
// still takes the same bytes for a new round. A write the database
// refuses (out of reach) is tried again a second later, and what waits is
// kept meanwhile in a journal file of the program's own, replaced whole at
// each change and removed once written: a program closed or killed before
// the database is back writes it at its next start, and counts it received
// until then. Its connection is its own, apart from the requests'.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <thread>

#include "platform/db/DbQuery.h"
#include "pos/rest/uPoolConexoes.h"

class TRecibosApp {
public:
    // `aoConectar` runs on its connection when made (a check that may refuse
    // it); `diario`: the journal of what waits for the database (what an
    // earlier run left there is taken first).
    TRecibosApp(TDbConnectionParams params, std::function<void(TDbConnection&)> aoConectar,
                std::filesystem::path diario);
    // Writes what is pending (trying for a few seconds at most) and stops.
    ~TRecibosApp();
    TRecibosApp(const TRecibosApp&) = delete;
    TRecibosApp& operator=(const TRecibosApp&) = delete;

    // The phone acknowledged a reply of the write `gravacao` (gravacoes_app CODIGO).
    void Acusou(int64_t gravacao);
    // Whether that was told within Lembranca, or waits to be written.
    bool Recebida(int64_t gravacao) const;

    static constexpr std::chrono::minutes Lembranca{5};

    static constexpr std::chrono::hours IntervaloDaLimpeza{1};
    static constexpr std::chrono::seconds TentativasAoParar{5};

private:
    void Trabalha();
    // Runs `trabalho` in a transaction of its own and commits; false when the database refused.
    bool Executa(const std::function<void(TDbQuery&)>& trabalho);
    // Writes `gravacoes` received; false when the database refused.
    bool Escreve(const std::set<int64_t>& gravacoes);
    // Deletes the rows past their time; false when the database refused.
    bool Limpa();
    // Keeps `pendentes` in the journal (removed when none), once they differ
    // from what it holds (anotadas_); told once in pdv.log when it cannot.
    void Anota(const std::set<int64_t>& pendentes);
    // What the journal `diario` holds (none without it).
    static std::set<int64_t> LeDiario(const std::filesystem::path& diario);

    TPoolConexoes conexoes_;
    mutable std::mutex mutex_;
    std::condition_variable mudou_;
    const std::filesystem::path diario_;
    std::set<int64_t> pendentes_;  // to write
    std::set<int64_t> anotadas_;   // in the journal (the worker's)
    bool diarioAvisado_ = false;   // its failure told (the worker's)
    std::map<int64_t, std::chrono::steady_clock::time_point> recebidas_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, int64_t>> ordem_;  // of recebidas_, oldest first
    bool parando_ = false;
    std::thread thread_;
};
