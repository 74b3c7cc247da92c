// "Último Comprovante" on the orders map with the answer to its commit lost
// (the terminal reaches the server through a relay that cuts the connection
// once the server has done the work): the receipt is queued once whatever
// became of the first click, and the cashier is told what the server holds.
#include <string>
#include <vector>

#include "tests/pos/mapa/MapaFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

using MapaCortado = ComRepasse<MapaFixture>;

const std::string Fila = "select count(*) from prefechamento where tipo = 2 and pedido = 501";

class UltimoComprovantePerdido : public MapaCortado {
protected:
    void SetUp() override {
        MapaCortado::SetUp();
        if (!repasse_) return;
        GravaTodos({"insert into pedido values (501, current_date, current_time, 10, 55, 0, 0, 70.50, 70.50, 0, 7, "
                    "5.50, 10, 2)",
                    "insert into pedido_terminal (pedido, terminal) values (501, 1)"});
        dialogos_->ClearShown();
    }
    void TearDown() override {
        if (repasse_) GravaTodos({"delete from pedido_terminal", "delete from pedido"});
        MapaCortado::TearDown();
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> textos;
        for (const auto& d : dialogos_->Shown()) textos.push_back(d.text);
        return textos;
    }
};

TEST_F(UltimoComprovantePerdido, StoredWithTheAnswerLostIsQueuedOnce) {
    CortaQuandoGravado(Fila);
    mapa_->btnUltimoComprovanteClick();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Consulta(Fila), "1");
    EXPECT_TRUE(Textos().empty()) << Textos()[0];
}

TEST_F(UltimoComprovantePerdido, InDoubtTheNextClickFindsItQueued) {
    CortaQuandoGravadoEmDuvida(Fila);
    mapa_->btnUltimoComprovanteClick();
    ASSERT_TRUE(repasse_->Cortou());
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0].rfind("Erro ao processar impressão!\rConexão com o banco de dados perdida", 0), 0u)
        << Textos()[0];
    EXPECT_NE(Textos()[0].find("Não se sabe ainda se a gravação chegou ao servidor"), std::string::npos);

    dialogos_->ClearShown();
    mapa_->btnUltimoComprovanteClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"O comprovante da venda 501 já estava na fila de impressão (a conexão "
                                                 "caiu depois da gravação): não foi enviado de novo."});
    EXPECT_EQ(Consulta(Fila), "1");

    dialogos_->ClearShown();
    mapa_->btnUltimoComprovanteClick();  // asked for again: queued again, as any click
    EXPECT_EQ(Consulta(Fila), "2");
    EXPECT_TRUE(Textos().empty()) << Textos()[0];
}

TEST_F(UltimoComprovantePerdido, CutBeforeTheCommitQueuesNothingAndTheNextClickQueuesIt) {
    CortaNaIdentidade();
    mapa_->btnUltimoComprovanteClick();
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Consulta(Fila), "0");
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0].rfind("Erro ao processar impressão!\rConexão com o banco de dados perdida", 0), 0u)
        << Textos()[0];

    dialogos_->ClearShown();
    mapa_->btnUltimoComprovanteClick();
    EXPECT_EQ(Consulta(Fila), "1");
    EXPECT_TRUE(Textos().empty()) << Textos()[0];
}

} // namespace
