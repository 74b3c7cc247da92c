// The writes stored for a client that left before their reply: which later
// requests are their resends. The REST server's tests drive it through the
// network; here the moments a request arrived are set, so resends arriving
// together are told from a request sent after a reply without a race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pos/rest/uClienteFoiEmbora.h"
#include "pos/rest/uGravacoesSemResposta.h"

namespace {

using TRelogio = TGravacoesSemResposta::TRelogio;

TCamposHttp::TCampos Campos(const std::string& sql) { return {{"sql", sql.c_str()}}; }

// Requests of the same bytes arriving while the first, whose client has
// left, is on its way wait for it; resends that arrived before the first of
// them was answered are all answered from the unit, however their turns
// fall; a request that arrived after that reply is a new one, as is a
// request that differs in a byte or is of another event.
TEST(GravacoesSemResposta, ReenviosAntesDaRespostaSaoDaUnidadeEODepoisENovo) {
    TGravacoesSemResposta gravacoes;
    const std::string script = "insert into pedidotemp (cliente, produto) values (5, 10);";
    const auto campos = Campos(script);
    const auto antes = TRelogio::now();
    std::vector<std::thread> reenvios;
    std::vector<std::string> respostas(4);
    {
        TGravacoesSemResposta::TVez primeiro(gravacoes, "confpedido", campos, antes);
        ASSERT_FALSE(primeiro.Reenvio());
        // They go on once the first has ended.
        for (size_t i = 0; i < respostas.size(); ++i) {
            reenvios.emplace_back([&, i] {
                TGravacoesSemResposta::TVez vez(gravacoes, "confpedido", campos, antes);
                if (!vez.Reenvio()) return;
                respostas[i] = *vez.Reenvio();
                vez.Respondida()(true);
            });
        }
        primeiro.SemResposta(R"({"resposta":"OK"})", "confpedido (garçom 1, comanda 5)");
    }
    for (auto& t : reenvios) t.join();
    for (const auto& r : respostas) EXPECT_EQ(r, R"({"resposta":"OK"})");

    const auto depois = TRelogio::now();
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos(script + " "), depois)
                     .Reenvio());
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "ConfirmaPedido", campos, antes).Reenvio());
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "confpedido", campos, depois).Reenvio());
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "confpedido", campos, antes).Reenvio())
        << "esquecida quando chegou um pedido novo";
}

// A resend whose own reply was not handed over (its client left too) leaves
// the unit for the next one.
TEST(GravacoesSemResposta, ReenvioSemRespostaDeixaAUnidade) {
    TGravacoesSemResposta gravacoes;
    const auto campos = Campos("x");
    TGravacoesSemResposta::TVez(gravacoes, "ExcluirPedido", campos, TRelogio::now()).SemResposta("OK", "linha 1");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(TGravacoesSemResposta::TVez(gravacoes, "ExcluirPedido", campos, TRelogio::now()).Reenvio(), "OK");
}

// A unit whose commit stayed in doubt: each resend carries its identity to
// be asked, and does nothing while the answer is not known. Stored, that
// resend and those after it are answered with the reply it has when stored
// (until one is handed over); not stored, it is forgotten and the request
// runs as a new one.
TEST(GravacoesSemResposta, UnidadeEmDuvidaEsperaAResposta) {
    TGravacoesSemResposta gravacoes;
    const auto campos = Campos("x");
    const auto vez = [&] { return TGravacoesSemResposta::TVez(gravacoes, "confpedido", campos, TRelogio::now()); };
    for (const bool gravada : {true, false}) {
        vez().EmDuvida(R"({"resposta":"OK"})", "id1", "confpedido (garçom 1, comanda 5)");
        {
            auto ainda = vez();
            EXPECT_EQ(ainda.Duvida(), "id1");
            EXPECT_FALSE(ainda.Reenvio());
        }
        std::function<void(bool)> recebimento = [](bool) {};
        {
            auto reenvio = vez();
            ASSERT_EQ(reenvio.Duvida(), "id1");
            gravada ? reenvio.Gravada() : reenvio.NaoGravada();
            EXPECT_TRUE(reenvio.Duvida().empty());
            EXPECT_EQ(reenvio.Reenvio().has_value(), gravada);
            if (gravada) recebimento = reenvio.Respondida();
        }
        if (gravada) {
            recebimento(false);  // that reply lost too
            auto outro = vez();
            EXPECT_TRUE(outro.Duvida().empty()) << "nothing asked again";
            EXPECT_EQ(outro.Reenvio(), R"({"resposta":"OK"})");
            outro.Respondida()(true);
        }
        const auto depois = vez();
        EXPECT_TRUE(depois.Duvida().empty());
        EXPECT_FALSE(depois.Reenvio());
    }
}

// A unit stored and answered is remembered only when its phone did not
// receive the reply; a request of the same bytes arriving while that is
// not known yet waits for it, and the watch of that reply is told one
// waits (a silent connection's reply is then judged at once). A resend's
// reply not received leaves the unit for the next resend; received, the
// same request after it is new.
TEST(GravacoesSemResposta, RespostaNaoRecebidaELembradaERecebidaNao) {
    TGravacoesSemResposta gravacoes;
    const auto campos = Campos("x");
    const auto vez = [&] { return TGravacoesSemResposta::TVez(gravacoes, "confpedido", campos, TRelogio::now()); };
    for (const bool recebida : {true, false}) {
        SCOPED_TRACE(recebida ? "recebida" : "não recebida");
        std::function<void(bool)> recebimento;
        std::function<bool()> reenvioEspera;
        {
            auto primeiro = vez();
            ASSERT_FALSE(primeiro.Reenvio());
            recebimento = primeiro.AConfirmar(R"({"resposta":"OK"})", "confpedido (garçom 1, comanda 5)");
            reenvioEspera = primeiro.ReenvioEspera();
        }
        EXPECT_FALSE(reenvioEspera());
        std::optional<std::string> reenvio;
        std::atomic<bool> decidido{false};
        std::thread mesmo([&] {
            auto segundo = vez();
            reenvio = segundo.Reenvio();
            decidido = true;
        });
        while (!reenvioEspera()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(decidido) << "espera saber se o primeiro recebeu";
        recebimento(recebida);
        mesmo.join();
        EXPECT_FALSE(reenvioEspera());
        EXPECT_EQ(reenvio.has_value(), !recebida);
    }
    // The unit not received: a resend whose reply is lost too leaves it; one received ends it.
    vez().Respondida()(false);
    EXPECT_TRUE(vez().Reenvio());
    vez().Respondida()(true);
    EXPECT_FALSE(vez().Reenvio());
}

// A unit in doubt is not forgotten among the others: only its settling ends it.
TEST(GravacoesSemResposta, UnidadeEmDuvidaNaoEEsquecida) {
    TGravacoesSemResposta gravacoes;
    TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos("duvida"), TRelogio::now())
        .EmDuvida("OK", "id1", "confpedido (garçom 1, comanda 5)");
    for (size_t i = 0; i <= TGravacoesSemResposta::Maximo; ++i) {
        TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos(std::to_string(i)), TRelogio::now())
            .SemResposta(std::to_string(i), "");
    }
    auto reenvio = TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos("duvida"), TRelogio::now());
    EXPECT_EQ(reenvio.Duvida(), "id1");
    reenvio.Gravada();
    EXPECT_EQ(reenvio.Reenvio(), "OK");
}

// Past its cap the oldest units are forgotten first.
TEST(GravacoesSemResposta, LimiteEsqueceAsMaisAntigas) {
    TGravacoesSemResposta gravacoes;
    for (size_t i = 0; i <= TGravacoesSemResposta::Maximo; ++i) {
        TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos(std::to_string(i)), TRelogio::now())
            .SemResposta(std::to_string(i), "");
    }
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos("0"), TRelogio::now()).Reenvio());
    EXPECT_EQ(TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos("1"), TRelogio::now()).Reenvio(), "1");
    const std::string ultima = std::to_string(TGravacoesSemResposta::Maximo);
    EXPECT_EQ(TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos(ultima), TRelogio::now()).Reenvio(), ultima);
}

// A request of the event confpedido on a thread of its own, made once the
// one before it waits: its `espera` is asked only while it holds its place,
// so the first time it is asked it has one. Told to, it leaves
// while it waits: its client gone, or a failure while asking.
class TPedidoEsperando {
public:
    enum class TSaida { Espera, FoiEmbora, Falha };

    TPedidoEsperando(TGravacoesSemResposta& gravacoes, const TCamposHttp::TCampos& campos,
                     std::function<void(TGravacoesSemResposta::TVez&)> naVez)
        : thread_([this, &gravacoes, campos, naVez = std::move(naVez)] {
              try {
                  TGravacoesSemResposta::TVez vez(gravacoes, "confpedido", campos, TRelogio::now(),
                                                  [this] { return Espera(); });
                  naVez(vez);
              } catch (const EClienteFoiEmbora&) {
                  saiu_ = TSaida::FoiEmbora;
              } catch (const std::runtime_error&) {
                  saiu_ = TSaida::Falha;
              }
          }) {
        std::unique_lock lock(mutex_);
        mudou_.wait(lock, [this] { return naFila_; });
    }
    ~TPedidoEsperando() {
        if (thread_.joinable()) thread_.join();
    }
    TPedidoEsperando(const TPedidoEsperando&) = delete;
    TPedidoEsperando& operator=(const TPedidoEsperando&) = delete;

    // Leaves as told, the next time it is asked, and is gone on return.
    TSaida Sai(TSaida como) {
        {
            std::lock_guard lock(mutex_);
            saida_ = como;
        }
        thread_.join();
        return saiu_;
    }

private:
    bool Espera() {
        std::lock_guard lock(mutex_);
        naFila_ = true;
        mudou_.notify_all();
        if (saida_ == TSaida::Falha) throw std::runtime_error("falha ao perguntar pelo cliente");
        return saida_ != TSaida::FoiEmbora;
    }

    std::mutex mutex_;
    std::condition_variable mudou_;
    bool naFila_ = false;
    TSaida saida_ = TSaida::Espera;
    TSaida saiu_ = TSaida::Espera;
    std::thread thread_;  // last: the rest is made before it runs
};

// The requests of one order's bytes go on in the order they arrived, each
// once the one before it ended and its reply was judged; a request of other
// bytes does not wait behind them.
TEST(GravacoesSemResposta, MesmoPedidoSegueNaOrdemDeChegada) {
    TGravacoesSemResposta gravacoes;
    const auto campos = Campos("insert into pedidotemp (cliente, produto) values (5, 10);");
    std::mutex mutex;
    std::vector<int> ordem;
    std::optional<TGravacoesSemResposta::TVez> primeiro(std::in_place, gravacoes, "confpedido", campos,
                                                         TRelogio::now());
    const auto reenvioEspera = primeiro->ReenvioEspera();
    std::list<TPedidoEsperando> fila;
    constexpr int Pedidos = 8;
    for (int i = 0; i < Pedidos; ++i) {
        fila.emplace_back(gravacoes, campos, [&, i](TGravacoesSemResposta::TVez& vez) {
            EXPECT_FALSE(vez.Reenvio());
            {
                std::lock_guard lock(mutex);
                ordem.push_back(i);
            }
            // Its reply received: the next is a new round too.
            vez.AConfirmar(R"({"resposta":"OK"})", "confpedido (garçom 1, comanda 5)")(true);
        });
    }
    EXPECT_FALSE(TGravacoesSemResposta::TVez(gravacoes, "confpedido", Campos("outro"), TRelogio::now()).Reenvio());
    EXPECT_TRUE(reenvioEspera());
    primeiro.reset();
    fila.clear();
    std::vector<int> chegada(Pedidos);
    std::iota(chegada.begin(), chegada.end(), 0);
    EXPECT_EQ(ordem, chegada);
    EXPECT_FALSE(reenvioEspera()) << "nada fica para um pedido que ninguém espera";
}

// A request that leaves while it waits (its client gone, the server
// stopping, or a failure while it asks), first in line or behind another,
// gives its place to the next, which still waits for the one running.
TEST(GravacoesSemResposta, QuemDesisteDaVezNaoSeguraOsDeTras) {
    using TSaida = TPedidoEsperando::TSaida;
    TGravacoesSemResposta gravacoes;
    const auto campos = Campos("x");
    std::optional<TGravacoesSemResposta::TVez> primeiro(std::in_place, gravacoes, "confpedido", campos,
                                                         TRelogio::now());
    const auto reenvioEspera = primeiro->ReenvioEspera();
    const auto recebimento = primeiro->AConfirmar(R"({"resposta":"OK"})", "confpedido (garçom 1, comanda 5)");
    primeiro.reset();  // its reply is watched now
    std::atomic<bool> foi{false};
    const auto naoSegue = [](TGravacoesSemResposta::TVez&) { ADD_FAILURE() << "seguiu depois de sair"; };
    TPedidoEsperando aFrente(gravacoes, campos, naoSegue);
    TPedidoEsperando doMeio(gravacoes, campos, naoSegue);
    TPedidoEsperando ultimo(gravacoes, campos, [&](TGravacoesSemResposta::TVez& vez) {
        EXPECT_FALSE(vez.Reenvio());
        foi = true;
    });
    EXPECT_EQ(doMeio.Sai(TSaida::Falha), TSaida::Falha);
    EXPECT_EQ(aFrente.Sai(TSaida::FoiEmbora), TSaida::FoiEmbora);
    EXPECT_TRUE(reenvioEspera()) << "o último ainda espera";
    EXPECT_FALSE(foi) << "a resposta do primeiro ainda não foi julgada";
    recebimento(true);
    EXPECT_EQ(ultimo.Sai(TSaida::Espera), TSaida::Espera);
    EXPECT_TRUE(foi);
    EXPECT_FALSE(reenvioEspera());
}

} // namespace
