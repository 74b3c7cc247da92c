// Terminals killed (SIGKILL) in the middle of an issue: whatever moment the
// kill hits, an authorisation is never lost and never given twice. The
// terminal that dies is this test program run again on a disabled test
// below, on a database of a Firebird server that both processes reach.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "platform/db/EDatabaseError.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"

namespace {

using namespace terminais;
using TModo = TAutoridadeFiscalTeste::TModo;
using Relogio = std::chrono::steady_clock;

class QuedaNFCeTest : public TerminaisNFCe {
protected:
    // Time passes: what the terminals left waiting is an hour older. A
    // killed terminal's transaction ends only when the server notices the
    // dead connection; an update that met it is tried again.
    static void Envelhece() {
        for (int tentativa = 1;; ++tentativa) {
            try {
                Grava("update nfce set criado = dateadd(-1 hour to criado) where status = 'R'");
                return;
            } catch (const EDatabaseError&) {
                if (tentativa == 20) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
    }
};

TEST_F(QuedaNFCeTest, KilledAfterTheAuthorisationTheNFCeIsResolvedOnRestart) {
    Pedidos(30, 1);
    TAutoridadeFiscalTeste& autoridade = instalacao_->Autoridade();
    autoridade.Atraso = std::chrono::milliseconds(10000);
    autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});
    TTerminal terminal("QuedaNFCeTerminal.DISABLED_Emite", AmbienteTerminal(30000));
    ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();

    // The authority has authorised the key the terminal kept before sending;
    // its answer is still on the way.
    std::string chave;
    const auto limite = Relogio::now() + std::chrono::seconds(20);
    while (Relogio::now() < limite) {
        chave = Consulta("select chave from nfce");
        if (!chave.empty() && !autoridade.ProtocoloDe(chave).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "a autoridade não autorizou a tempo";
    const int status = terminal.Mata();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(Consulta("select status from nfce"), "R");

    // The next start: the row is old enough and the query finds the authorisation.
    Grava("update nfce set criado = dateadd(-1 day to criado)");
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, instalacao_->Pasta(), 30000);
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status || '|' || chave || '|' || protocolo from nfce"),
              "A|" + chave + "|" + autoridade.ProtocoloDe(chave));
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
    EXPECT_EQ(autoridade.Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
}

int Variavel(const char* nome, int padrao) {
    const char* v = getenv(nome);
    return v && *v ? std::atoi(v) : padrao;
}

// The answers of the next requests: slow (some beyond the terminal's
// time-out), cut, refused by a fault, late authorisations, or normal.
void ProgramaRespostas(TAutoridadeFiscalTeste& autoridade, std::mt19937& sorteio) {
    autoridade.Atraso = std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 1400)(sorteio));
    static const TModo modos[] = {TModo::Atrasar, TModo::Cortar, TModo::Falha500, TModo::Autorizar150};
    const int envio = std::uniform_int_distribution<int>(0, 7)(sorteio);
    if (envio < 4) autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {modos[envio]});
    const int consulta = std::uniform_int_distribution<int>(0, 5)(sorteio);
    if (consulta < 3) autoridade.Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {modos[consulta]});
}

// Hundreds of kills at random moments spread over whole runs of a terminal
// (start, resolution of earlier rows, sending an off-line NFC-e again,
// issue, storing of the answer), with slow, late and cut answers mixed in;
// no off-line NFC-e loses its row. PDV_QUEDAS sets the number of kills
// (a shorter run by default), PDV_QUEDAS_SEMENTE replays a seed.
TEST_F(QuedaNFCeTest, RandomKillsNeverLoseNorRepeatAnAuthorisation) {
    const int quedas = Variavel("PDV_QUEDAS", 60);
    const unsigned semente = static_cast<unsigned>(Variavel("PDV_QUEDAS_SEMENTE", std::random_device{}() & 0x7fffffff));
    const std::string contexto = "semente " + std::to_string(semente) + " (PDV_QUEDAS_SEMENTE=" +
                                 std::to_string(semente) + " PDV_QUEDAS=" + std::to_string(quedas) + ")";
    SCOPED_TRACE(contexto);
    std::cout << "[          ] " << contexto << std::endl;
    std::mt19937 sorteio(semente);
    constexpr int PorTerminal = 2;
    Pedidos(100, PorTerminal * (quedas + 1));
    const int offLine = quedas / 4 + 1;
    OffLine(5000, offLine);
    const auto numeros = Numeros(5000, offLine);
    TAutoridadeFiscalTeste& autoridade = instalacao_->Autoridade();
    const std::string ambiente = AmbienteTerminal(1000);

    // One whole run measures how long a terminal lives.
    auto inicio = Relogio::now();
    {
        TTerminal terminal("QuedaNFCeTerminal.DISABLED_EmiteAte2", ambiente);
        ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
        const int status = terminal.Espera();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto vida = std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - inicio);

    for (int i = 0; i < quedas; ++i) {
        ProgramaRespostas(autoridade, sorteio);
        const auto momento = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, vida.count() * 3 / 2)(sorteio));
        TTerminal terminal("QuedaNFCeTerminal.DISABLED_EmiteAte2", ambiente);
        ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
        std::this_thread::sleep_for(momento);
        terminal.Mata();
        Envelhece();
    }

    // The authority answers normally again; the next terminal resolves
    // whatever is left (answers programmed and not yet taken are used up).
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, instalacao_->Pasta(), 1000);
    auto dialogos = SetDialogs(std::make_unique<ScriptedDialogs>());
    for (int i = 0; i < 20 && !Linhas("select codigo from nfce where status = 'R'").empty(); ++i) {
        ConsultaNFCePendentes();
        Envelhece();
    }
    SetDialogs(std::move(dialogos));
    EXPECT_FALSE(autoridade.ChavesAutorizadas().empty());
    ConfereInvariantes(contexto);
    ConfereOffLine(numeros);
}

// The terminal that is killed: issues the NFC-e of order 30 and waits for
// the answer. Run only by the test above.
TEST(QuedaNFCeTerminal, DISABLED_Emite) {
    const char* valor = getenv(Ambiente);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    TDM dm(partes[0]);
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, partes[1], std::stoi(partes[2]));
    EmitirNFCe(30, "", "", Currency(), {});
    ADD_FAILURE() << "o terminal devia ter sido encerrado antes da resposta";
}

// A terminal's run: the rows left waiting resolved, the first off-line
// NFC-e sent again, then the NFC-e of the next two orders without one.
TEST(QuedaNFCeTerminal, DISABLED_EmiteAte2) {
    const char* valor = getenv(Ambiente);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    auto dialogos = SetDialogs(std::make_unique<ScriptedDialogs>());
    {
        TDM dm(partes[0]);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, partes[1], std::stoi(partes[2]));
        ConsultaNFCePendentes();
        TDbQuery q(dm.Banco, &dm.transacao);
        q.SetSQL("select first 1 codigo from nfce where status = 'O' order by codigo");
        q.Open();
        const int offLine = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        try {
            if (offLine) ReenviaNFCe(offLine);
        } catch (const std::exception&) {
            // Told to the manager; the row stays as the failure left it.
        }
        q.SetSQL("select first 2 codigo from pedido p where not exists (select 1 from nfce n where n.pedido = "
                 "p.codigo) order by codigo");
        q.Open();
        std::vector<int> pedidos;
        for (q.First(); !q.Eof(); q.Next()) pedidos.push_back(q.Fields(0).AsInteger());
        q.Close();
        for (int pedido : pedidos) EmitirNFCe(pedido, "", "", Currency(), {});
    }
    SetDialogs(std::move(dialogos));
}

} // namespace
