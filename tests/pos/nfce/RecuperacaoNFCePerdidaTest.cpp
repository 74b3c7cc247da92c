// The writes that settle an NFC-e whose state was in doubt (the protocol
// query's authorisation, its discarding of a row never sent, its noting of
// a query without answer, and the sending again of an off-line NFC-e) whose
// commit's answer is lost and whose server cannot be asked at once (the
// terminal reaches the database server through a relay that cuts the
// connection once the server stored the write, and refuses the next
// connection): the handler guard tells each, once the server answers, by
// the NFC-e's number, series and order, never as a write of some moment.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/uGuarda.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

using TModo = TAutoridadeFiscalTeste::TModo;

struct TCaso {
    const char* nome;
    // The NFC-e written to be sent later (not issued at once), then sent
    // again; else the protocol query asks the rows waiting.
    bool reenvio;
    // What the row is made before the write, on the test's connection.
    std::vector<std::string> prepara;
    // The authority's answer to the protocol query (nothing: as it is).
    std::optional<TModo> consulta;
    // Counts 1 once the write is stored.
    const char* gravado;
    // What the guard tells.
    const char* contado;
};

// A row left waiting by an issue, old enough for the protocol query.
const char* const Aguardando = "update nfce set status = 'R', criado = dateadd(-6 minute to current_timestamp)";

class RecuperacaoNFCePerdida : public ComRepasse<NFCeAutoridadeFixture>,
                                public ::testing::WithParamInterface<TCaso> {
protected:
    void SetUp() override {
        ComRepasse::SetUp();
        if (IsSkipped()) return;
        GravaTodos({"delete from nfce_impressao"});
        GravaPedido1357();
    }
};

TEST_P(RecuperacaoNFCePerdida, InDoubtToldByTheNFCeOnceTheServerAnswers) {
    const TCaso& caso = GetParam();
    ASSERT_TRUE(EmitirNFCe(Pedido1357, "", "", Currency(), {}, !caso.reenvio)) << dialogos_->ShownTexts();
    if (!caso.prepara.empty()) GravaTodos(caso.prepara);
    const int codigo = std::stoi(Consulta("select codigo from nfce"));
    std::string erro;
    ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;  // as the NFC-e screen does before sending
    if (caso.consulta) autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {*caso.consulta});

    dialogos_->ClearShown();
    CortaQuandoGravadoEmDuvida(caso.gravado);
    ExecutaComGuarda([&] {
        if (caso.reenvio)
            ReenviaNFCe(codigo);
        else
            ConsultaNFCePendente();
    });
    ASSERT_TRUE(repasse_->Cortou());
    EXPECT_EQ(Consulta(caso.gravado), "1");

    // The next action, once the server answers, tells it and does nothing else.
    dialogos_->ClearShown();
    bool agiu = false;
    ExecutaComGuarda([&] { agiu = true; });
    EXPECT_FALSE(agiu);
    ASSERT_EQ(dialogos_->Shown().size(), 1u) << dialogos_->ShownTexts();
    EXPECT_EQ(dialogos_->Shown()[0].text, caso.contado);
    ExecutaComGuarda([&] { agiu = true; });
    EXPECT_TRUE(agiu);
    EXPECT_EQ(dialogos_->Shown().size(), 1u) << "told once";
}

INSTANTIATE_TEST_SUITE_P(
    Escritas, RecuperacaoNFCePerdida,
    ::testing::Values(
        // The authority has it authorised: stored 'A' again.
        TCaso{"Confirmacao",
              false,
              {Aguardando, "update nfce set protocolo = ''"},
              std::nullopt,
              "select count(*) from nfce where status = 'A'",
              "A autorização da NFC-e nº 42 (série 2) do pedido 1357 foi gravada (a conexão caiu depois da "
              "gravação)."},
        // A row never sent goes.
        TCaso{"Descarte",
              false,
              {Aguardando, "update nfce set chave = ''"},
              std::nullopt,
              "select iif(count(*) = 0, 1, 0) from nfce",
              "O descarte da NFC-e nº 42 (série 2) do pedido 1357 foi gravado (a conexão caiu depois da "
              "gravação)."},
        // The authority does not answer: the row waits, its query noted.
        TCaso{"Consulta",
              false,
              {Aguardando},
              TModo::Falha500,
              "select count(*) from nfce where consultado is not null",
              "O resultado da consulta da NFC-e nº 42 (série 2) do pedido 1357 foi gravado (a conexão caiu "
              "depois da gravação)."},
        // An NFC-e written to be sent later, sent: waiting again before the send.
        TCaso{"Reenvio",
              true,
              {},
              std::nullopt,
              "select count(*) from nfce where status = 'R'",
              "O reenvio da NFC-e nº 42 (série 2) do pedido 1357 foi gravado (a conexão caiu depois da gravação)."}),
    [](const ::testing::TestParamInfo<TCaso>& info) { return std::string(info.param.nome); });

} // namespace
