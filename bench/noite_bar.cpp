// A bar's evening on one terminal with its window open, on a database of the
// Firebird server of 127.0.0.1 made from the schema: the data module
// connected as the program connects it, the orders map on screen (offscreen
// platform) refreshing on its own timer every second, the REST server
// taking the waiters' orders, and the counter paying the tabs: 4,000 orders
// of four lines each feed about 40 open tabs (card numbers 1 to 100, used
// again as tabs close; a new tab at every second order) and 2,000 payments
// close them, the oldest first, the last ones after the last order; the
// screen's event loop runs between them as in the program (an order is
// waited for in it).
//
// Reported at the start (the first 100 of each once 40 tabs are open) and
// at the end (the last 100 during the orders), as medians: the map's
// refresh after an order (its timer's tick, tiles painted), a payment (the
// payment form reads the tab; the close-out writes the order, its lines and
// payment, moves the stock and deletes the lines) and `sincronizardados`
// (ten calls before the first order and ten after the last payment). Then,
// the window still open and the tables read once by another connection,
// the back versions fbstat -r finds in PRODUTOS, PEDIDOTEMP and CAIXA, and
// how far the horizon of Firebird's collection (its oldest snapshot) lags
// behind its next transaction. A transaction the window kept open would
// hold every back version and every deleted line of the evening.
#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/AmbienteBench.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/mapa/uMapaPedidos.h"
#include "pos/receb/uRecebimento.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/udm.h"
#include "tests/support/SaidaComando.h"

namespace {

constexpr int Pedidos = 4000;
constexpr int LinhasPorPedido = 4;
constexpr int ComandasAbertas = 40;
constexpr int Cartoes = 100;
constexpr int Produtos = 200;
constexpr int Amostras = 100;  // of each measure, at the start and at the end
constexpr unsigned Semente = 73;

using Relogio = std::chrono::steady_clock;

double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void Povoa(TempDatabase& db) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    for (const char* sql : {
             "insert into configuracao (codigo, servico, cobrarservico, couvert, vcouvert, mei, tabletpf, estoque) "
             "values (1, 10, 'S', 'N', 0, 'S', 'S', 'S')",
             "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
             "values (1, current_date, current_time, 1, 'A', 0)",
             "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
             "insert into grupos (codigo, nome) values (2, 'PRATOS')",
             "insert into garcon (codigo, nome, comissao) values (1, 'ANA', 10)",
             "insert into formapagto (codigo, descricao, tipo, desconto) values (1, 'DINHEIRO', 0, 0)",
         }) {
        q.SetSQL(sql);
        q.ExecSQL();
    }
    q.SetSQL("insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo, estoque) "
             "values (:codigo, :codigo, :nome, :nome, :venda, :grupo, 'S', 100000)");
    for (int p = 1; p <= Produtos; ++p) {
        q.ParamByName("codigo").SetInteger(p);
        q.ParamByName("nome").SetString("PRODUTO " + std::to_string(p));
        q.ParamByName("venda").SetDouble(4.5 + p % 40);
        q.ParamByName("grupo").SetInteger(1 + p % 2);
        q.ExecSQL();
    }
    q.SetSQL("insert into clientes (codigo, nome, tipo) values (:codigo, :nome, 1)");
    for (int k = 1; k <= Cartoes; ++k) {
        q.ParamByName("codigo").SetInteger(k);
        q.ParamByName("nome").SetString("CARTÃO " + std::to_string(k));
        q.ExecSQL();
    }
    t.Commit();
}

std::string Pedido(int cartao, std::mt19937& sorteio) {
    std::string script;
    for (int l = 0; l < LinhasPorPedido; ++l)
        script += "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (" +
                  std::to_string(cartao) + ", 1, " + std::to_string(1 + sorteio() % Produtos) + ", " +
                  std::to_string(1 + sorteio() % 3) + ", '');\n";
    return script;
}

// Runs `trabalho` on a thread of its own while the screen's event loop runs,
// as the program's loop runs while a waiter's order is served.
template <class F>
auto NoLacoDaTela(F trabalho) {
    QEventLoop laco;
    auto feito = std::async(std::launch::async, [&] {
        auto r = trabalho();
        QMetaObject::invokeMethod(&laco, "quit", Qt::QueuedConnection);
        return r;
    });
    laco.exec();
    return feito.get();
}

// The number written right after the first `rotulo` of `texto` from
// `desde` on, which moves past it; false when there is none.
bool Numero(const std::string& texto, std::string_view rotulo, long long& valor, size_t& desde) {
    const size_t onde = texto.find(rotulo, desde);
    if (onde == std::string::npos) return false;
    const char* inicio = texto.data() + onde + rotulo.size();
    const auto [fim, erro] = std::from_chars(inicio, texto.data() + texto.size(), valor);
    desde = static_cast<size_t>(fim - texto.data());
    return erro == std::errc();
}

// A figure with two decimals and a point, whatever the locale the window
// set (pt_BR writes a comma through printf).
std::string Fixo(double v) {
    char texto[32];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, v, std::chars_format::fixed, 2);
    return erro == std::errc() ? std::string(texto, fim) : "?";
}

// Back versions of the rows of `tabela` as fbstat -r reads them through the
// server: {total, most of one row}.
std::pair<long long, long long> Versoes(const TempDatabase& db, const char* tabela) {
    const TDbConnectionParams p = db.Params();
    const std::string saida =
        SaidaPrograma({"fbstat", "-r", "-t", tabela, p.Server + "/" + p.Port + ":" + p.Database},
                      {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + p.Password});
    long long total = 0, maximo = 0;
    size_t lido = 0;
    if (!Numero(saida, "total versions: ", total, lido) || !Numero(saida, ", max versions: ", maximo, lido))
        throw std::runtime_error("fbstat sem versões: " + saida);
    return {total, maximo};
}

class Noite {
public:
    explicit Noite(AmbienteBench& ambiente)
        : ambiente_(ambiente),
          dm_(ambiente.Pasta()),
          servidor_(dm_),
          mapa_(TMapaPedidosPrincipal{}),
          outra_(ambiente.Banco().Connect()),
          sorteio_(Semente) {
        servidor_.Start(0);
        garcom_ = std::make_unique<httplib::Client>("127.0.0.1", servidor_.Port());
        const TParDoApp par = *TParDoApp::Le(ambiente.Pasta() + "rota.ini");  // generated at the start
        garcom_->set_basic_auth(par.Usuario, par.Senha);
        garcom_->set_keep_alive(true);
        principal_.vrecibo = [] { return std::string("S"); };
        principal_.DefineRecibo = [](const std::string&) {};
        principal_.vusucod = [] { return 1; };
        dm_.DefineOperador("admin");
        mapa_.resize(1366, 700);
        mapa_.show();  // FormShow: every tab read, the timer started
        QApplication::processEvents();
    }

    // One step of the evening: an order (every second one opens a new tab),
    // and at every other one the oldest tab paid once more than 40 are open.
    // False when something failed.
    bool Passo(int i) {
        if (i % 2 == 0) abertas_.push_back(ProximoCartao());
        const int cartao = i % 2 == 0 ? abertas_.back() : abertas_[sorteio_() % abertas_.size()];
        const std::string script = Pedido(cartao, sorteio_);
        const bool ok = NoLacoDaTela([&] {
            auto r = garcom_->Post("/eventos/confpedido", httplib::Params{{"sql", script}});
            return r && r->body == R"({"resposta":"OK"})";
        });
        if (!ok) return Falha("confpedido falhou no pedido " + std::to_string(i));
        const double refresco = Ms(Mede([&] {
            mapa_.treloadTimer();
            QApplication::processEvents();  // the tiles laid out and painted
        }));
        // Measured once the evening is under way: 40 tabs open.
        if (i >= 2 * ComandasAbertas) refrescos_.push_back(refresco);
        if (i % 2 == 1 && abertas_.size() > ComandasAbertas && !PagaMaisAntiga(true)) return false;
        Ocioso();
        return true;
    }

    // The tabs still open at the end of the evening paid (not measured).
    bool FechaANoite() {
        while (!abertas_.empty())
            if (!PagaMaisAntiga(false)) return false;
        return true;
    }

    // Ten calls of `sincronizardados`: their median in milliseconds.
    double Sincroniza() {
        std::vector<double> tempos;
        for (int i = 0; i < 10; ++i) {
            bool ok = false;
            tempos.push_back(Ms(Mede([&] {
                ok = NoLacoDaTela([&] {
                    auto r = garcom_->Get("/eventos/sincronizardados");
                    return r && r->status == 200;
                });
            })));
            if (!ok) Falha("sincronizardados falhou");
        }
        return Mediana(tempos);
    }

    void Relata(benchmark::State& state) {
        const double si = sincronizaInicio_, sf = Sincroniza();
        // Another terminal reads the tables, as the next read of the evening
        // would: the versions no transaction needs are collected then.
        for (const char* t : {"produtos", "pedidotemp", "caixa"}) Conta(std::string("select count(*) from ") + t);
        Ocioso();
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the server's collector thread
        const auto produtos = Versoes(ambiente_.Banco(), "PRODUTOS");
        const auto linhas = Versoes(ambiente_.Banco(), "PEDIDOTEMP");
        const auto caixa = Versoes(ambiente_.Banco(), "CAIXA");
        // The horizon of the collection: versions committed after the oldest
        // snapshot are kept.
        const long long atraso = Conta("select mon$next_transaction - mon$oldest_snapshot from mon$database");

        const double mi = Mediana(Inicio(refrescos_)), mf = Mediana(Fim(refrescos_));
        const double pi = Mediana(Inicio(pagamentos_)), pf = Mediana(Fim(pagamentos_));
        state.counters["mapa_inicio_ms"] = mi;
        state.counters["mapa_fim_ms"] = mf;
        state.counters["pagamento_inicio_ms"] = pi;
        state.counters["pagamento_fim_ms"] = pf;
        state.counters["sincroniza_inicio_ms"] = si;
        state.counters["sincroniza_fim_ms"] = sf;
        state.counters["versoes_produtos"] = static_cast<double>(produtos.first);
        state.counters["versoes_pedidotemp"] = static_cast<double>(linhas.first);
        state.counters["versoes_caixa"] = static_cast<double>(caixa.first);
        state.counters["horizonte_atras"] = static_cast<double>(atraso);
        state.counters["pedidos"] = Pedidos;
        state.counters["pagamentos"] = pagas_;
        std::printf("%d pedidos, %d pagamentos; mapa %s -> %s ms; pagamento %s -> %s ms; "
                    "sincronizardados %s -> %s ms\n"
                    "versões (total/máximo de uma linha): PRODUTOS %lld/%lld, PEDIDOTEMP %lld/%lld, CAIXA %lld/%lld; "
                    "o horizonte da coleta (oldest snapshot) %lld transações atrás da próxima\n",
                    Pedidos, pagas_, Fixo(mi).c_str(), Fixo(mf).c_str(), Fixo(pi).c_str(), Fixo(pf).c_str(),
                    Fixo(si).c_str(), Fixo(sf).c_str(), produtos.first, produtos.second, linhas.first, linhas.second,
                    caixa.first, caixa.second, atraso);
    }

    void InicioMedido() { sincronizaInicio_ = Sincroniza(); }
    const std::string& Erro() const { return erro_; }

private:
    template <class F>
    static Relogio::duration Mede(F f) {
        const auto inicio = Relogio::now();
        f();
        return Relogio::now() - inicio;
    }

    // The screen's loop waits once, as between two of the cashier's actions.
    static void Ocioso() {
        QEventLoop laco;
        QMetaObject::invokeMethod(&laco, "quit", Qt::QueuedConnection);
        laco.exec();
    }

    bool Falha(const std::string& erro) {
        if (erro_.empty()) erro_ = erro;
        return false;
    }

    static std::vector<double> Inicio(const std::vector<double>& v) {
        return {v.begin(), v.begin() + std::min<std::ptrdiff_t>(Amostras, std::ssize(v))};
    }
    static std::vector<double> Fim(const std::vector<double>& v) {
        return {v.end() - std::min<std::ptrdiff_t>(Amostras, std::ssize(v)), v.end()};
    }

    bool PagaMaisAntiga(bool medido) {
        const int cartao = abertas_.front();
        abertas_.pop_front();
        bool lida = false;
        const double ms = Ms(Mede([&] { lida = Paga(cartao); }));
        if (medido) pagamentos_.push_back(ms);
        ++pagas_;
        if (lida && Conta("select count(*) from pedidotemp where cliente = " + std::to_string(cartao)) == 0)
            return true;
        return Falha("o pagamento da comanda " + std::to_string(cartao) + " falhou");
    }

    int ProximoCartao() {
        for (;;) {
            proximo_ = proximo_ % Cartoes + 1;
            if (std::find(abertas_.begin(), abertas_.end(), proximo_) == abertas_.end()) return proximo_;
        }
    }

    // The counter pays the tab in cash, as the payment form does: false when
    // the form found no tab to pay.
    bool Paga(int cartao) {
        TfRecebimento r(cartao, principal_);
        r.EsperaFinal = std::chrono::milliseconds(0);
        if (!r.FormShow()) return false;
        TFormaPagto dinheiro;
        dinheiro.codigo = 1;
        dinheiro.descricao = "DINHEIRO";
        r.IncluiPagamento(dinheiro, r.vResto, false);
        r.btnConfirmarClick();
        return true;
    }

    // The first column of a select read by another terminal, in a
    // transaction of its own that ends.
    long long Conta(const std::string& sql) {
        TDbTransaction t(*outra_);
        TDbQuery q(*outra_, &t);
        q.SetSQL(sql);
        q.Open();
        const long long n = q.Fields(0).AsInt64();
        q.Close();
        t.Commit();
        return n;
    }

    AmbienteBench& ambiente_;
    TDM dm_;
    TServerComandas servidor_;
    TfMapaPedidos mapa_;
    std::unique_ptr<TDbConnection> outra_;
    std::unique_ptr<httplib::Client> garcom_;
    TRecebimentoPrincipal principal_;
    std::mt19937 sorteio_;
    std::deque<int> abertas_;
    int proximo_ = 0;
    int pagas_ = 0;
    std::vector<double> refrescos_, pagamentos_;  // milliseconds, in order
    double sincronizaInicio_ = 0;
    std::string erro_;
};

void BM_NoiteDoBar(benchmark::State& state) {
    if (!TempDatabase::ServerListening()) {
        state.SkipWithError("o servidor Firebird não está em 127.0.0.1:3050 (scripts/start-firebird)");
        return;
    }
    for (auto _ : state) {
        AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen, TempDatabase::TMode::Server);
        Povoa(ambiente.Banco());
        ambiente.EscreveRota("[GRIDMAPA]\r\nTEMPO=1\r\n[IMPRESSAO]\r\nCAIXA=Servidor\r\n");
        Noite noite(ambiente);
        noite.InicioMedido();
        for (int i = 0; i < Pedidos && noite.Passo(i); ++i) {
        }
        if (noite.Erro().empty()) noite.FechaANoite();
        if (noite.Erro().empty()) noite.Relata(state);
        if (!noite.Erro().empty() || !ambiente.Dialogos().Shown().empty()) {
            state.SkipWithError(noite.Erro().empty() ? "uma mensagem apareceu na tela" : noite.Erro().c_str());
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_NoiteDoBar)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
