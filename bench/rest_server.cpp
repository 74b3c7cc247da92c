// The REST server of the waiters' app driven over loopback by real HTTP
// clients, on a database made from the schema in a temporary folder (through
// the Firebird server on 127.0.0.1:3050 when it runs, embedded otherwise).
// Each client measures with its connection kept alive (as the app does) and
// with a new connection for every request.
// Targets: `teste` from 16 kept-alive clients at 0.8 or more of the requests
// per second a bare cpp-httplib "hello" server (TCP no-delay, a thread per
// client, no cap on kept-alive requests) gives the same clients in the same
// run (BM_Teste_ContraHttplib/mantida:1/httplib_ajustado:1 prints the ratio;
// httplib_ajustado:0 is the library with its defaults);
// confpedido of 10 lines from 16 kept-alive clients at once, 16 waiters each
// sending the orders of his own tab (no two alike), with p95 at 25 ms or less,
// and nothing lost or doubled (rows stored = successful replies x 10), judged
// ("meta atingida") on BM_ConfPedido_16Clientes/mantida:1 alone;
// sincronizardados with 500 products under 1 s; getGarcons answered within
// 100 ms while forty requests ask for forty locked lines.
// Refusals (a line, product or tab that does not exist) cost what accepted
// requests of the same event cost, within 20 % (BM_RecusadoContraAceito,
// side by side, with the server's new database connections per hundred
// refusals), and a storm of refused orders from 16 clients leaves the other
// waiters' getGarcons at the latency it has beside accepted orders
// (BM_GetGarcons_SobPedidos).
// BM_GetClientes_16Clientes: getClientes of about 200 KB (2,500 clients) from
// 16 kept-alive clients, replies per second and the process's resident
// memory after: the memory given back must cost it nothing (within 10 % of
// the same server with nothing given back).
// Run under taskset with four processors or more, the servers (ours and the
// library's) run on the lower half of them and the clients Vazao starts on
// the upper half, so the load generator does not take the servers' cores.
// BM_ConfPedido_16Clientes_MesmosBytes sends the very same order from the 16
// clients: a request of the same bytes as one still running, or whose reply
// is still watched, waits for that judgement, so those are served one after
// the other (what it measures is that wait, not 16 waiters' orders).
// BM_ConfPedido_16Clientes_SemHttp gives the share of the database alone (16
// transactions committing at once), BM_ConfPedido_1Cliente_SemHttp that of one
// order at a time. The order benchmarks also count the pages the server wrote
// per order (forced writes: each one a synchronous write, the floor of a
// commit whatever the load). BM_ConfPedido_VezEPerguntaDepoisDoCommit: what
// a write pays so that the resend of a phone gone during its commit is
// answered, not stored again, and, since a reply counts as received only
// once the phone's TCP acknowledged it, the watch of its reply: the unit kept
// meanwhile. The order benchmarks over HTTP include the watch of each reply
// (a descriptor of its own and looks at TCP_INFO's acknowledged bytes) and
// the reply kept in the database with the write (respostas_app, its digest
// looked up first, its acknowledgement written after), as the server does
// for every write it answers; cpu_ms_por_pedido is this process's processor
// time (the server and its clients, not the Firebird server) per order.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <httplib.h>
#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/rest/uDMRestServer.h"
#include "pos/rest/uGravacoesSemResposta.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/udm.h"
#include "tests/support/MemoriaProcesso.h"

namespace {

constexpr int Produtos = 500;
constexpr int Clientes = 2500;
// Waiters (Ana is the first), one for each client of the 16-client benchmarks.
constexpr int Garcons = 16;
// The tab of the waiter `garcom` (1 to Garcons) in those: Mesa 11 to Mesa 26.
int ComandaDoGarcom(int garcom) { return 10 + garcom; }

// The processors of the clients Vazao starts: the upper half of those the
// process may use, when it may use four or more (empty otherwise).
cpu_set_t nucleosDosClientes;

// Splits the processors before any thread starts: this one (and so every
// server thread, started after it) takes the lower half.
bool SeparaNucleos() {
    cpu_set_t todos;
    CPU_ZERO(&nucleosDosClientes);
    if (sched_getaffinity(0, sizeof todos, &todos) != 0 || CPU_COUNT(&todos) < 4) return false;
    cpu_set_t servidores;
    CPU_ZERO(&servidores);
    for (int cpu = 0, vistos = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &todos)) continue;
        CPU_SET(cpu, vistos++ < CPU_COUNT(&todos) / 2 ? &servidores : &nucleosDosClientes);
    }
    return sched_setaffinity(0, sizeof servidores, &servidores) == 0;
}
const bool nucleosSeparados = SeparaNucleos();

void NosNucleosDosClientes() {
    if (nucleosSeparados) pthread_setaffinity_np(pthread_self(), sizeof nucleosDosClientes, &nucleosDosClientes);
}

// One database, terminal folder, TDM and running server for the whole run.
class Ambiente {
public:
    static Ambiente& Get() {
        static Ambiente a;
        return a;
    }
    int Porta() const { return servidor_->Port(); }
    bool Servidor() const { return modo_ == TempDatabase::TMode::Server; }

    // The pair the server generated for this installation at its start.
    const TParDoApp& Par() const { return par_; }

    // A client with the app's credentials that waits for a reply as long as
    // the app does (its minute), not the library's 5 s.
    std::unique_ptr<httplib::Client> Cliente(bool mantida) const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", Porta());
        c->set_basic_auth(par_.Usuario, par_.Senha);
        c->set_keep_alive(mantida);
        c->set_read_timeout(TServerComandas::TempoDoAppPadrao);
        return c;
    }
    // A connection of another terminal.
    std::unique_ptr<TDbConnection> Conecta() { return ambiente_.Banco().Connect(); }
    // Lines of open tabs, as another connection sees them.
    int Linhas() {
        auto c = ambiente_.Banco().Connect();
        TDbQuery q(*c);
        q.SetSQL("select count(*) from pedidotemp");
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // Connections made to the database so far (the ids Firebird gives grow
    // by one for each): the id of a connection made for the count, the
    // newest (the database's own kept connection would tell its old one).
    long long Anexacoes() {
        auto c = ambiente_.Banco().Connect();
        TDbQuery q(*c);
        q.SetSQL("select current_connection from rdb$database");
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // Pages the server has written to and fetched from the database so far
    // (its monitoring tables; each forced write is one synchronous write).
    std::pair<double, double> Paginas() {
        auto c = ambiente_.Banco().Connect();
        TDbQuery q(*c);
        q.SetSQL("select io.mon$page_writes, io.mon$page_fetches from mon$database d "
                 "join mon$io_stats io on io.mon$stat_id = d.mon$stat_id");
        q.Open();
        return {q.Fields(0).AsDouble(), q.Fields(1).AsDouble()};
    }

private:
    Ambiente()
        : modo_(TempDatabase::ServerListening() ? TempDatabase::TMode::Server : TempDatabase::TMode::Embedded),
          ambiente_(AmbienteBench::TJanelas::Nenhuma, modo_) {
        Povoa();
        ambiente_.EscreveRota();
        dm_ = std::make_unique<TDM>(ambiente_.Pasta());
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        par_ = *TParDoApp::Le(ambiente_.Pasta() + "rota.ini");
        conexoes_ = std::make_unique<TPoolConexoes>(dm_->Banco.Params, TServerComandas::ConexoesSimultaneas);
    }

    void Povoa() {
        auto c = ambiente_.Banco().Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        for (const char* sql : {
                 "insert into configuracao (codigo, tabletpf) values (1, 'S')",
                 "insert into grupos (codigo, nome) values (1, 'Bebidas')",
                 "insert into grupos (codigo, nome) values (2, 'Pratos')",
                 "insert into clientes (codigo, nome, tipo) values (5, 'Mesa 5', 1)",
                 "insert into garcon (codigo, nome) values (1, 'Ana')",
                 "insert into complementos (codigo, grupo, descricao, valor) values (1, 2, 'Bacon', 4)",
             }) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
        // The other waiters of the 16-client benchmarks, each with his own tab.
        q.SetSQL("insert into garcon (codigo, nome) values (:codigo, :nome)");
        for (int i = 2; i <= Garcons; ++i) {
            q.ParamByName("codigo").SetInteger(i);
            q.ParamByName("nome").SetString("Garçom " + std::to_string(i));
            q.ExecSQL();
        }
        q.SetSQL("insert into clientes (codigo, nome, tipo) values (:codigo, :nome, 1)");
        for (int i = 1; i <= Garcons; ++i) {
            q.ParamByName("codigo").SetInteger(ComandaDoGarcom(i));
            q.ParamByName("nome").SetString("Mesa " + std::to_string(ComandaDoGarcom(i)));
            q.ExecSQL();
        }
        q.SetSQL("insert into clientes (codigo, nome, bairro, tipo) values (:codigo, :nome, 'Centro', 2)");
        for (int i = 1; i <= Clientes; ++i) {
            q.ParamByName("codigo").SetInteger(1000 + i);
            q.ParamByName("nome").SetString("Cliente de número " + std::to_string(i));
            q.ExecSQL();
        }
        q.SetSQL("insert into produtos (codigo, nome, venda, grupo) values (:codigo, :nome, :venda, :grupo)");
        for (int i = 1; i <= Produtos; ++i) {
            q.ParamByName("codigo").SetInteger(i);
            q.ParamByName("nome").SetString("Produto número " + std::to_string(i));
            q.ParamByName("venda").SetString(std::to_string(i) + ".90");
            q.ParamByName("grupo").SetInteger(1 + i % 2);
            q.ExecSQL();
        }
        t.Commit();
    }

    TempDatabase::TMode modo_;
    AmbienteBench ambiente_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TServerComandas> servidor_;
    TParDoApp par_;
    std::unique_ptr<TPoolConexoes> conexoes_;
    TEsperasPorBloqueio esperas_{TServerComandas::EsperasPorBloqueio};

public:
    // Database connections for the requests run here without HTTP, and
    // their places for waits on locked rows.
    TPoolConexoes& Conexoes() { return *conexoes_; }
    TEsperasPorBloqueio& Esperas() { return esperas_; }
};

// The bare library beside ours: cpp-httplib's server with TCP no-delay,
// answering "hello" on its own threads. Tuned, it has as many threads as
// clients and no limit on the requests of a kept-alive connection; with its
// defaults it has 8 threads and closes a connection after 5 requests, which
// holds it back: a ratio against it is not one against the tuned library.
class ServidorHttplib {
public:
    explicit ServidorHttplib(bool ajustado) {
        servidor_.set_tcp_nodelay(true);
        if (ajustado) {
            servidor_.set_keep_alive_max_count(1'000'000);
            servidor_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        }
        servidor_.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        porta_ = servidor_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { servidor_.listen_after_bind(); });
        for (int i = 0; i < 1000 && !servidor_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServidorHttplib() {
        servidor_.stop();
        thread_.join();
    }
    int Porta() const { return porta_; }

private:
    httplib::Server servidor_;
    int porta_ = 0;
    std::thread thread_;
};

// One request of a client, as Vazao sends it.
using TRequisicao = std::function<httplib::Result(httplib::Client&)>;

// Requests per second answered 200 that `clientes` clients at once get from
// 127.0.0.1:`porta` sending `pede` over and over during `duracao`, each the
// same httplib client with the app's credentials, its connection kept alive or
// new every time.
double Vazao(int porta, const TRequisicao& pede, bool mantida, int clientes, std::chrono::milliseconds duracao) {
    std::atomic<long> respondidos{0};
    std::atomic<bool> fim{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clientes; ++i) {
        threads.emplace_back([&] {
            NosNucleosDosClientes();
            httplib::Client c("127.0.0.1", porta);
            c.set_basic_auth(Ambiente::Get().Par().Usuario, Ambiente::Get().Par().Senha);
            c.set_keep_alive(mantida);
            while (!fim) {
                auto r = pede(c);
                if (r && r->status == 200) ++respondidos;
            }
        });
    }
    const auto inicio = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(duracao);
    fim = true;
    for (auto& t : threads) t.join();
    const std::chrono::duration<double> segundos = std::chrono::steady_clock::now() - inicio;
    return static_cast<double>(respondidos) / segundos.count();
}

// An order of `linhas` lines for the tab `comanda` from the waiter `garcom`:
// the products from `primeiro` on (after the last, the first again), each
// `quantidade` times.
std::string Pedido(int linhas, int comanda = 5, int garcom = 1, int primeiro = 1, int quantidade = 1) {
    std::string script;
    for (int i = 0; i < linhas; ++i)
        script += "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (" +
                  std::to_string(comanda) + ", " + std::to_string(garcom) + ", " +
                  std::to_string(1 + (primeiro - 1 + i) % Produtos) + ", " + std::to_string(quantidade) +
                  ", 'sem gelo; 50% ''menos'' + limão');\n";
    return script;
}

// The value below which the fraction `p` of the sorted `v` lies.
double Percentil(const std::vector<double>& v, double p) { return v[static_cast<size_t>(p * (v.size() - 1))]; }

// Argument of the benchmarks: 1 keeps each client's connection alive, 0
// opens one for every request.
bool Mantida(const benchmark::State& state) { return state.range(0) != 0; }

constexpr int LinhasPorPedido = 10;
const char* const PedidoOK = R"({"resposta":"OK"})";

// The order number `pedido` of the waiter `garcom` for his own tab: a run of
// products of its own, one quantity for all its lines. No two of the bench's
// orders are alike (each waiter's first 2,500).
std::string PedidoDoGarcom(int garcom, int pedido) {
    constexpr int Sequencias = Produtos / LinhasPorPedido;  // runs of products of one quantity
    return Pedido(LinhasPorPedido, ComandaDoGarcom(garcom), garcom,
                  1 + garcom * 31 + (pedido % Sequencias) * LinhasPorPedido, 1 + pedido / Sequencias);
}

// An order handed to a data module as the server hands it (its record in
// gravacoes_app written with it), with no HTTP: neither the digest looked up
// nor the reply kept in respostas_app (a request the server answers does both).
bool ConfPedidoSemHttp(const std::string& script) {
    static const TEventoRest& evento = *TDMRestServer::Evento("eventos", "confpedido");
    TDMRestServer modulo(Ambiente::Get().Conexoes(), Ambiente::Get().Esperas());
    return modulo.Atende(evento, {{"sql", TCamposHttp::TTexto(script)}}).Texto() == PedidoOK;
}
// An order refused for a product that does not exist.
const char* const PedidoRecusado = "INSERT INTO pedidotemp (cliente, garcon, produto) VALUES (5, 1, 999999)";

// `teste` from each benchmark thread.
void BM_Teste(benchmark::State& state) {
    auto c = Ambiente::Get().Cliente(Mantida(state));
    for (auto _ : state) {
        auto r = c->Get("/eventos/teste");
        if (!r || r->status != 200) state.SkipWithError("teste falhou");
    }
    state.SetItemsProcessed(state.iterations());
}

// `teste` against the bare library's "hello", 16 clients, in turns of half a
// second (ours, the library's, ours, ...) so that the machine's load falls
// on both alike; the ratio is ours over the library's. The second argument
// picks the library tuned (1, the target's peer) or with its defaults (0).
void BM_Teste_ContraHttplib(benchmark::State& state) {
    static ServidorHttplib ajustado(true), padrao(false);
    ServidorHttplib& httplib = state.range(1) != 0 ? ajustado : padrao;
    constexpr int Clientes = 16, Turnos = 4;
    const bool mantida = Mantida(state);
    double nosso = 0, deles = 0;
    for (auto _ : state) {
        for (int i = 0; i < Turnos; ++i) {
            nosso += Vazao(Ambiente::Get().Porta(), [](httplib::Client& c) { return c.Get("/eventos/teste"); }, mantida,
                           Clientes, std::chrono::milliseconds(500));
            deles += Vazao(httplib.Porta(), [](httplib::Client& c) { return c.Get("/hello"); }, mantida, Clientes,
                           std::chrono::milliseconds(500));
        }
    }
    state.counters["nosso_req_s"] = nosso / (Turnos * state.iterations());
    state.counters["httplib_req_s"] = deles / (Turnos * state.iterations());
    state.counters["razao"] = nosso / deles;
    state.counters["nucleos_separados"] = nucleosSeparados ? 1 : 0;
    if (mantida && state.range(1) != 0) state.SetLabel(nosso / deles >= 0.8 ? "meta atingida" : "META NÃO ATINGIDA");
}

// One order of 10 lines at a time: the cost of a request alone.
void BM_ConfPedido_1Cliente(benchmark::State& state) {
    auto c = Ambiente::Get().Cliente(Mantida(state));
    const std::string script = Pedido(LinhasPorPedido);
    for (auto _ : state) {
        auto r = c->Post("/eventos/confpedido", httplib::Params{{"sql", script}});
        if (!r || r->body != PedidoOK) state.SkipWithError("confpedido falhou");
    }
}

// One client's way of placing its order number `pedido` (counted over the
// benchmark's iterations): true when it was answered OK.
using TEnvio = std::function<bool(int pedido)>;

// 16 clients at once, each placing 40 orders of 10 lines through the sender
// `novoCliente` makes for it (given the client's waiter, 1 to 16); the
// latency of every order is kept and the
// percentiles reported, and the rows stored are checked against the orders
// answered OK (nothing lost, nothing doubled). The verdict on the target
// (p95 at `metaP95` or less, nothing lost or doubled) is printed only for
// the variants the target names.
void DezesseisClientes(benchmark::State& state, const std::function<TEnvio(int garcom)>& novoCliente,
                       std::optional<double> metaP95) {
    constexpr int Clientes = 16, PorCliente = 40;
    std::vector<double> latencias;
    std::atomic<int> erros{0}, aceitos{0};
    const int linhasAntes = Ambiente::Get().Linhas();
    const auto paginasAntes = Ambiente::Get().Paginas();
    const auto cpu = [] {
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1000.0 +
               (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1000.0;
    };
    const double cpuAntes = cpu();
    int iteracao = 0;
    for (auto _ : state) {
        std::mutex m;
        std::vector<std::thread> clientes;
        for (int i = 0; i < Clientes; ++i) {
            clientes.emplace_back([&, garcom = 1 + i] {
                const TEnvio envia = novoCliente(garcom);
                for (int k = 0; k < PorCliente; ++k) {
                    const auto inicio = std::chrono::steady_clock::now();
                    const bool ok = envia(iteracao * PorCliente + k);
                    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - inicio;
                    ++(ok ? aceitos : erros);
                    std::lock_guard lock(m);
                    latencias.push_back(ms.count());
                }
            });
        }
        for (auto& t : clientes) t.join();
        ++iteracao;
    }
    const int diferenca = Ambiente::Get().Linhas() - linhasAntes - aceitos * LinhasPorPedido;
    state.counters["paginas_gravadas_por_pedido"] =
        (Ambiente::Get().Paginas().first - paginasAntes.first) / static_cast<double>(latencias.size());
    std::sort(latencias.begin(), latencias.end());
    state.counters["p50_ms"] = Percentil(latencias, 0.50);
    state.counters["p95_ms"] = Percentil(latencias, 0.95);
    state.counters["max_ms"] = latencias.back();
    state.counters["cpu_ms_por_pedido"] = (cpu() - cpuAntes) / static_cast<double>(latencias.size());
    state.counters["erros"] = erros.load();
    state.counters["linhas_a_mais_ou_a_menos"] = diferenca;
    state.counters["pedidos"] = static_cast<double>(latencias.size());
    state.counters["servidor_fb"] = Ambiente::Get().Servidor() ? 1 : 0;
    if (metaP95) {
        const bool meta = erros == 0 && diferenca == 0 && Percentil(latencias, 0.95) <= *metaP95;
        state.SetLabel(meta ? "meta atingida" : "META NÃO ATINGIDA");
    }
}

// The sender of a client over HTTP, its connection kept alive or new for
// every order, posting the order `script` gives for each number.
TEnvio PorHttp(bool mantida, std::function<std::string(int pedido)> script) {
    std::shared_ptr<httplib::Client> c = Ambiente::Get().Cliente(mantida);
    return [c, script = std::move(script)](int pedido) {
        auto r = c->Post("/eventos/confpedido", httplib::Params{{"sql", script(pedido)}});
        return r && r->body == PedidoOK;
    };
}

// 16 waiters over HTTP, each sending his own orders for his own tab, with the
// connection kept alive (target p95 25 ms) or a new one for every order.
void BM_ConfPedido_16Clientes(benchmark::State& state) {
    const bool mantida = Mantida(state);
    DezesseisClientes(
        state,
        [mantida](int garcom) {
            return PorHttp(mantida, [garcom](int pedido) { return PedidoDoGarcom(garcom, pedido); });
        },
        mantida ? std::optional<double>(25) : std::nullopt);
}

// The 16 clients over HTTP all sending the very same order (tab 5, waiter
// 1): each request waits until the reply to the one of the same bytes before
// it is judged received or not, so they are served one after the other.
void BM_ConfPedido_16Clientes_MesmosBytes(benchmark::State& state) {
    const bool mantida = Mantida(state);
    const std::string script = Pedido(LinhasPorPedido);
    DezesseisClientes(
        state,
        [mantida, &script](int) { return PorHttp(mantida, [&script](int) { return script; }); }, std::nullopt);
}

// The waiters' orders handed to the request's data module directly: the
// share of the database alone (commits of 16 transactions at once), with no
// HTTP.
void BM_ConfPedido_16Clientes_SemHttp(benchmark::State& state) {
    DezesseisClientes(
        state,
        [](int garcom) { return [garcom](int pedido) { return ConfPedidoSemHttp(PedidoDoGarcom(garcom, pedido)); }; },
        std::nullopt);
}

// One client's orders of 1 and of 10 lines handed to the data module, no
// HTTP: the order of one line is about the floor of a commit (one
// transaction of one row), and the difference the cost of the lines.
// The pages each order made the server write (each a synchronous write,
// forced writes being on) and fetch are counted too: what the commit costs
// whatever the machine's load.
void BM_ConfPedido_1Cliente_SemHttp(benchmark::State& state) {
    const std::string script = Pedido(static_cast<int>(state.range(0)));
    const auto antes = Ambiente::Get().Paginas();
    for (auto _ : state)
        if (!ConfPedidoSemHttp(script)) state.SkipWithError("confpedido falhou");
    const auto depois = Ambiente::Get().Paginas();
    const double pedidos = static_cast<double>(state.iterations());
    state.counters["paginas_gravadas_por_pedido"] = (depois.first - antes.first) / pedidos;
    state.counters["paginas_lidas_por_pedido"] = (depois.second - antes.second) / pedidos;
}

// What a write of the app adds to its own cost so that a phone that left
// while its commit was on its way has its resend answered rather than stored
// again: the turn of its request's bytes (their digest, for an order of 10
// lines) taken before it runs, the ask whether its client still waits (a
// poll of its socket) once the commit is back, and the watch of its reply
// (the unit kept until told, and one look at the socket's unacknowledged
// bytes, which most replies need before they are told). Beside an order's
// milliseconds (BM_ConfPedido_*), compared with a build without them.
void BM_ConfPedido_VezEPerguntaDepoisDoCommit(benchmark::State& state) {
    TGravacoesSemResposta gravacoes;
    const TCamposHttp::TCampos campos{{"sql", TCamposHttp::TTexto(Pedido(LinhasPorPedido))}};
    int par[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, par) != 0) return state.SkipWithError("socketpair");
    for (auto _ : state) {
        TGravacoesSemResposta::TVez vez(gravacoes, "confpedido", campos, std::chrono::steady_clock::now());
        pollfd estado{par[0], POLLRDHUP, 0};
        benchmark::DoNotOptimize(poll(&estado, 1, 0));
        const auto recebida = vez.AConfirmar(PedidoOK, "confpedido (garçom 1, comanda 5)");
        int aCaminho = 0;
        benchmark::DoNotOptimize(ioctl(par[0], SIOCOUTQ, &aCaminho));
        recebida(aCaminho == 0);
    }
    close(par[0]);
    close(par[1]);
}

// getGarcons (it reads the database) from one kept-alive client while forty
// requests ask to delete forty lines another terminal holds locked (a tab
// paid at the counter): the slowest of its answers meanwhile ("pior_ms"),
// target 100 ms.
void BM_GetGarcons_40LinhasBloqueadas(benchmark::State& state) {
    constexpr int Bloqueadas = 40;
    auto outroTerminal = Ambiente::Get().Conecta();
    auto c = Ambiente::Get().Cliente(true);
    // One round: the lines locked, the deletes sent, getGarcons asked ten
    // times meanwhile; the slowest answer.
    auto rodada = [&] {
        TDbTransaction trava(*outroTerminal);
        TDbQuery q(*outroTerminal, &trava);
        q.SetSQL("insert into pedidotemp (cliente, garcon, produto, quantidade) values (5, 1, 1, 1) returning codigo");
        std::vector<std::string> codigos;
        for (int i = 0; i < Bloqueadas; ++i) {
            q.Open();
            codigos.push_back(q.Fields(0).AsString());
            q.Close();
        }
        trava.CommitRetaining();
        q.SetSQL("update pedidotemp set obs = 'cobrando'");
        q.ExecSQL();
        std::vector<std::thread> exclusoes;
        for (const std::string& codigo : codigos) {
            exclusoes.emplace_back([codigo] {
                auto e = Ambiente::Get().Cliente(false);
                e->set_read_timeout(std::chrono::seconds(60));
                e->Get("/ExcluirPedido?codigo=" + codigo);
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the requests sent
        double pior = 0;
        for (int i = 0; i < 10; ++i) {
            const auto inicio = std::chrono::steady_clock::now();
            auto r = c->Get("/eventos/getGarcons");
            if (!r || r->status != 200) return -1.0;
            const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - inicio;
            pior = std::max(pior, ms.count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (auto& t : exclusoes) t.join();
        trava.Rollback();
        q.SetSQL("delete from pedidotemp");
        q.ExecSQL();
        trava.Commit();
        return pior;
    };
    // The first round opens the server's database connections (forty at
    // once take a second or more): not what is measured here.
    rodada();
    double pior = 0;
    for (auto _ : state) {
        const double ms = rodada();
        if (ms < 0) state.SkipWithError("getGarcons falhou");
        pior = std::max(pior, ms);
    }
    state.counters["pior_ms"] = pior;
    state.counters["meta_atingida"] = pior <= 100 ? 1 : 0;
}

// A refused and an accepted request of the same event.
struct TParDeRequisicoes {
    const char* Nome;
    std::function<bool(httplib::Client&)> Recusada, Aceita;
};

const TParDeRequisicoes Pares[] = {
    {"itens do pedido",
     [](httplib::Client& c) {
         auto r = c.Get("/eventos/getitenspedido?cliente=abc");
         return r && r->body == R"({"resposta":"Erro ao carregar itens do pedido"})";
     },
     [](httplib::Client& c) {
         auto r = c.Get("/eventos/getitenspedido?cliente=5");
         return r && r->status == 200 && r->body.front() == '[';
     }},
    {"login",
     [](httplib::Client& c) {
         auto r = c.Get("/eventos/login?codigo=x&senha=1");
         return r && r->body == R"({"erro":"Erro ao consultar garcon"})";
     },
     [](httplib::Client& c) {
         auto r = c.Get("/eventos/login?codigo=1&senha=1");
         return r && r->body == R"({"erro":"Login Inválido"})";
     }},
    {"pedido",
     [](httplib::Client& c) {
         auto r = c.Post("/eventos/confpedido", httplib::Params{{"sql", PedidoRecusado}});
         return r && r->body == R"({"resposta":"Erro ao confirmar pedido"})";
     },
     [](httplib::Client& c) {
         auto r = c.Post("/eventos/confpedido", httplib::Params{{"sql", Pedido(1)}});
         return r && r->body == PedidoOK;
     }},
};

// Each pair's refused and accepted requests from one kept-alive client, in
// turns of ten, timed apart: milliseconds of each, the ratio, and the
// database connections the server made per hundred refusals.
void BM_RecusadoContraAceito(benchmark::State& state) {
    const TParDeRequisicoes& par = Pares[state.range(0)];
    auto c = Ambiente::Get().Cliente(true);
    using Relogio = std::chrono::steady_clock;
    Relogio::duration recusadas{}, aceitas{};
    long n = 0;
    double anexacoes = 0;
    auto turno = [&](const std::function<bool(httplib::Client&)>& envia, Relogio::duration& soma) {
        const auto inicio = Relogio::now();
        for (int i = 0; i < 10; ++i)
            if (!envia(*c)) state.SkipWithError("resposta inesperada");
        soma += Relogio::now() - inicio;
    };
    for (auto _ : state) {
        const long long antes = Ambiente::Get().Anexacoes();
        turno(par.Recusada, recusadas);
        anexacoes += Ambiente::Get().Anexacoes() - antes - 1;  // the count's own connection aside
        turno(par.Aceita, aceitas);
        n += 10;
    }
    const auto ms = [n](Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.SetLabel(par.Nome);
    state.counters["recusada_ms"] = ms(recusadas);
    state.counters["aceita_ms"] = ms(aceitas);
    state.counters["razao"] = ms(recusadas) / ms(aceitas);
    state.counters["conexoes_novas_por_100_recusas"] = 100 * anexacoes / static_cast<double>(n);
    state.counters["meta_atingida"] = ms(recusadas) <= 1.2 * ms(aceitas) ? 1 : 0;
}

// getGarcons from one kept-alive client every 20 ms for two seconds while 16
// clients send orders nonstop: refused ones (range 1: a product that does
// not exist) or accepted ones (range 0); its median and p95, and the orders
// answered per second.
void BM_GetGarcons_SobPedidos(benchmark::State& state) {
    const bool recusados = state.range(0) != 0;
    const std::string script = recusados ? PedidoRecusado : Pedido(1);
    const TRequisicao pede = [&script](httplib::Client& c) {
        return c.Post("/eventos/confpedido", httplib::Params{{"sql", script}});
    };
    constexpr auto Duracao = std::chrono::seconds(2);
    std::vector<double> latencias;
    double pedidosPorSegundo = 0;
    for (auto _ : state) {
        // The 16 clients' orders meanwhile, on a thread of their own.
        auto vazao =
            std::async(std::launch::async, [&] { return Vazao(Ambiente::Get().Porta(), pede, true, 16, Duracao); });
        auto c = Ambiente::Get().Cliente(true);
        const auto inicio = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - inicio < Duracao) {
            const auto pedido = std::chrono::steady_clock::now();
            auto r = c->Get("/eventos/getGarcons");
            if (!r || r->status != 200) state.SkipWithError("getGarcons falhou");
            latencias.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pedido).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pedidosPorSegundo += vazao.get();
    }
    std::sort(latencias.begin(), latencias.end());
    state.SetLabel(recusados ? "pedidos recusados" : "pedidos aceitos");
    state.counters["getGarcons_p50_ms"] = Percentil(latencias, 0.50);
    state.counters["getGarcons_p95_ms"] = Percentil(latencias, 0.95);
    state.counters["pedidos_por_s"] = pedidosPorSegundo / static_cast<double>(state.iterations());
}

void BM_GetClientes_16Clientes(benchmark::State& state) {
    double porSegundo = 0;
    for (auto _ : state)
        porSegundo += Vazao(Ambiente::Get().Porta(), [](httplib::Client& c) { return c.Get("/eventos/getClientes"); },
                            true, 16, std::chrono::seconds(3));
    auto c = Ambiente::Get().Cliente(true);
    auto r = c->Get("/eventos/getClientes");
    state.counters["bytes"] = r ? static_cast<double>(r->body.size()) : 0;
    state.counters["req_s"] = porSegundo / static_cast<double>(state.iterations());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the memory given back meanwhile
    state.counters["rss_mib"] = static_cast<double>(MemoriaResidente()) / (1024 * 1024);
    state.counters["nucleos_separados"] = nucleosSeparados ? 1 : 0;
}

void BM_SincronizarDados_500Produtos(benchmark::State& state) {
    auto c = Ambiente::Get().Cliente(true);
    size_t bytes = 0;
    for (auto _ : state) {
        auto r = c->Get("/eventos/sincronizardados");
        if (!r || r->status != 200) state.SkipWithError("sincronizardados falhou");
        else bytes = r->body.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The 16 clients over HTTP with their connections kept alive and not, three
// rounds each.
void DezesseisMantidasOuNao(benchmark::internal::Benchmark* b) {
    b->ArgName("mantida")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Teste)->ArgName("mantida")->Arg(1)->Arg(0)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_Teste_ContraHttplib)
    ->ArgNames({"mantida", "httplib_ajustado"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_ConfPedido_1Cliente)->ArgName("mantida")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfPedido_16Clientes)->Apply(DezesseisMantidasOuNao);
BENCHMARK(BM_ConfPedido_16Clientes_MesmosBytes)->Apply(DezesseisMantidasOuNao);
BENCHMARK(BM_ConfPedido_16Clientes_SemHttp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfPedido_1Cliente_SemHttp)->ArgName("linhas")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConfPedido_VezEPerguntaDepoisDoCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetGarcons_40LinhasBloqueadas)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecusadoContraAceito)->DenseRange(0, static_cast<int>(std::size(Pares)) - 1)->Iterations(30)->UseRealTime();
BENCHMARK(BM_GetGarcons_SobPedidos)->ArgName("recusados")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GetClientes_16Clientes)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SincronizarDados_500Produtos)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
