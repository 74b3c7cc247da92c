// What a connection to the server on 127.0.0.1:3050 (skipped when it is not
// running) costs with the connection time set, as the terminals and the REST
// server's workers connect: connect and disconnect, with no other descriptor
// open and with 8,000 TCP sockets open beside it (a REST server under load).
// The two should cost the same: a connection looks only at its own sockets.
#include "platform/db/DbConnection.h"
#include "tests/support/TempDatabase.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Opens `n` TCP sockets, the descriptors' limit raised to hold them;
// closed with the object.
class TSocketsAbertos {
public:
    explicit TSocketsAbertos(int n) {
        rlimit limite{};
        getrlimit(RLIMIT_NOFILE, &limite);
        const rlim_t precisa = static_cast<rlim_t>(n) + 256;
        if (limite.rlim_cur < precisa && limite.rlim_max >= precisa) {
            limite.rlim_cur = precisa;
            setrlimit(RLIMIT_NOFILE, &limite);
        }
        for (int i = 0; i < n; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) break;
            fds_.push_back(fd);
        }
    }
    ~TSocketsAbertos() {
        for (const int fd : fds_) close(fd);
    }
    TSocketsAbertos(const TSocketsAbertos&) = delete;
    TSocketsAbertos& operator=(const TSocketsAbertos&) = delete;
    size_t Quantos() const { return fds_.size(); }

private:
    std::vector<int> fds_;
};

void BM_ConnectWithTimeout(benchmark::State& state) {
    if (!TempDatabase::ServerListening()) {
        state.SkipWithError("servidor Firebird não está em 127.0.0.1:3050");
        return;
    }
    TempDatabase db(TempDatabase::TMode::Server);
    const TSocketsAbertos abertos(static_cast<int>(state.range(0)));
    if (abertos.Quantos() < static_cast<size_t>(state.range(0))) {
        state.SkipWithError("o limite de descritores não deixou abrir os sockets");
        return;
    }
    TDbConnection c;
    c.Params = db.Params();
    c.Params.ConnectTimeout = 5;
    for (auto _ : state) {
        c.Connect();
        c.Disconnect();
    }
}

} // namespace

BENCHMARK(BM_ConnectWithTimeout)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

BENCHMARK_MAIN();
