// The writes of the waiters' app with the answer to the REST server's commit
// lost on the way back: the server reaches the database through a relay that
// cuts its connection once the database has done the work. Each writing event
// is sent as the app sends it, and its reply read as the app reads it (the
// status, then the "resposta" of the body): success only when the write is
// stored, and a resend after an error stores it once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/PasswordHash.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "pos/core/udm.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uServerComandas.h"
#include "tests/support/pos/ComRepasse.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

// The catalogue the app's writes name: product 10, tab 5, waiter 1, and the
// supervisor password "1234".
class RestNaRede : public BancoReal {
public:
    static void GravaCadastros() {
        GravaTodos({"update configuracao set senhamaster = '" + PasswordHash::Hash("1234", 1000) + "', tabletpf = 'S'",
                    "insert into grupos (codigo, nome) values (1, 'Bebidas')",
                    "insert into produtos (codigo, nome, venda, grupo) values (10, 'Cerveja', 12.50, 1)",
                    "insert into clientes (codigo, nome, tipo) values (5, 'Mesa 5', 1)",
                    "insert into garcon (codigo, nome) values (1, 'Ana')"});
    }
};

// A writing event of the app: where it is posted, its form, the rows that
// show it stored (a count, not 0 once it is), and the "resposta" the app
// takes for success.
struct TEscritaApp {
    std::string caminho;
    httplib::Params campos;
    std::string gravada;
    std::string sucesso;
};

// The line the deleting events remove.
constexpr int LinhaApagada = 900;
const std::string LinhaSumiu =
    "select count(*) from rdb$database where not exists (select 1 from pedidotemp where codigo = 900)";
const std::string Pedido = "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade) VALUES (5, 1, 10, 1);";
const std::string PedidoGravado = "select count(*) from pedidotemp where produto = 10";
const std::string PreFechamento = "select count(*) from prefechamento where cliente = 5";

const std::vector<TEscritaApp>& Escritas() {
    static const std::vector<TEscritaApp> escritas = {
        {"/ExcluirPedido", {{"codigo", "900"}}, LinhaSumiu, "OK"},
        {"/ConfirmaPedido", {{"sql", Pedido}}, PedidoGravado, "OK"},
        {"/ExecutarScript",
         {{"sql", "INSERT INTO prefechamento (cliente, garcon) VALUES (5, 1);"}, {"senha", "1234"}},
         PreFechamento,
         "OK"},
        {"/excluipedido", {{"codigo", "900"}}, LinhaSumiu, "OK"},
        {"/eventos/confpedido", {{"sql", Pedido}}, PedidoGravado, "OK"},
        {"/eventos/delpedido", {{"codigo", "900"}, {"senha", "1234"}}, LinhaSumiu, "OK"},
        {"/eventos/getPreFechamento", {{"codcli", "5"}, {"codgarcon", "1"}}, PreFechamento,
         "Pré-fechamento solicitado."},
    };
    return escritas;
}

class GravacaoPerdidaRest : public ComRepasse<RestNaRede>, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        ComRepasse<RestNaRede>::SetUp();
        if (IsSkipped()) return;
        GravaTodos({"delete from pedidotemp", "delete from prefechamento",
                    "insert into pedidotemp (codigo, cliente, garcon, produto, quantidade) values (" +
                        std::to_string(LinhaApagada) + ", 5, 1, 11, 1)"});
        dm_ = std::make_unique<TDM>(pasta_);
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        // The pair the start generated for this installation, as the technician types it into the phone.
        par_ = *TParDoApp::Le(pasta_ + "rota.ini");
    }
    void TearDown() override {
        servidor_.reset();
        dm_.reset();
        ComRepasse<RestNaRede>::TearDown();
    }

    const TEscritaApp& Escrita() const { return Escritas()[GetParam()]; }

    // What the app reads of the reply to the write, posted as it posts it:
    // the "resposta" of the root events' envelope or of the JSON object, or
    // the plain body of excluipedido; a reply that is no 200 is a failure.
    std::string Envia() {
        httplib::Client cliente("127.0.0.1", servidor_->Port());
        cliente.set_basic_auth(par_.Usuario, par_.Senha);
        cliente.set_read_timeout(60);
        const auto r = cliente.Post(Escrita().caminho, Escrita().campos);
        if (!r) return "(sem resposta: " + httplib::to_string(r.error()) + ")";
        if (r->status != 200) return "(HTTP " + std::to_string(r->status) + ") " + r->body;
        if (Escrita().caminho == "/excluipedido") return r->body;
        const auto corpo = nlohmann::json::parse(r->body, nullptr, false);
        if (corpo.is_discarded()) return "(corpo inválido) " + r->body;
        const auto& objeto = Escrita().caminho.starts_with("/eventos/") ? corpo : corpo.value("parametros", corpo);
        return objeto.value("resposta", "(sem resposta) " + r->body);
    }
    std::string Gravadas() const { return Consulta(Escrita().gravada); }

    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TServerComandas> servidor_;
    TParDoApp par_;
};

// Stored, the answer lost, the database answering the server's question at
// once: the app reads its usual success (it does not send it again), and
// the write is there once.
TEST_P(GravacaoPerdidaRest, StoredWithTheAnswerLostIsTheUsualSuccess) {
    CortaQuandoGravado(Escrita().gravada);
    EXPECT_EQ(Envia(), Escrita().sucesso);
    EXPECT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Gravadas(), "1");
}

// Cut after the write's work and before its commit: nothing stored, the
// app shows its error, and the same request sent again stores it once.
TEST_P(GravacaoPerdidaRest, CutBeforeTheCommitIsAnErrorAndTheResendStoresItOnce) {
    CortaNaIdentidade();
    const std::string primeira = Envia();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_NE(primeira, Escrita().sucesso);
    EXPECT_EQ(Gravadas(), "0");

    EXPECT_EQ(Envia(), Escrita().sucesso);
    EXPECT_EQ(Gravadas(), "1");
}

// Stored, the answer lost and the database out of reach for the server's
// question: the app shows that it is not known yet. The resend while the
// database is still away changes nothing; once it answers, the resend is
// the usual success with nothing stored twice, and the terminal has nothing
// left to tell of it.
TEST_P(GravacaoPerdidaRest, InDoubtTheResendAsksAndStoresNothingTwice) {
    CortaQuandoGravadoEmDuvida(Escrita().gravada);
    const std::string primeira = Envia();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_TRUE(primeira.starts_with("Não se sabe ainda se foi gravado")) << primeira;
    EXPECT_EQ(Gravadas(), "1");
    EXPECT_TRUE(dm_->Banco.Params.UnitsInDoubt->Waiting());

    repasse_->RecusaNovas(true);
    EXPECT_TRUE(Envia().starts_with("Não se sabe ainda se foi gravado"));
    repasse_->RecusaNovas(false);

    EXPECT_EQ(Envia(), Escrita().sucesso);
    EXPECT_EQ(Gravadas(), "1");
    EXPECT_FALSE(dm_->Banco.Params.UnitsInDoubt->Waiting());
    // A request sent after that answer is a new one.
    if (Escrita().gravada != LinhaSumiu) {
        EXPECT_EQ(Envia(), Escrita().sucesso);
        EXPECT_EQ(Gravadas(), "2");
    }
}

std::string NomeDaEscrita(const ::testing::TestParamInfo<size_t>& info) {
    std::string nome;
    for (char c : Escritas()[info.param].caminho)
        if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
    return nome;
}

INSTANTIATE_TEST_SUITE_P(EventosQueGravam, GravacaoPerdidaRest, ::testing::Range<size_t>(0, Escritas().size()), NomeDaEscrita);

} // namespace
