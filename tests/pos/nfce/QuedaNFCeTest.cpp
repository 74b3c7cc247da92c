// Terminals killed (SIGKILL) in the middle of an issue or of a cancellation:
// whatever moment the kill hits, an authorisation is never lost and never
// given twice, and a cancellation ends stored once with its processed event.
// The terminal that dies is this test program run again on a disabled test
// below, on a shop's database of a Firebird server that both processes reach.
#include <gtest/gtest.h>

#include <QDateEdit>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "backoffice/nfce/uPesqNFCe.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "pos/nfce/uModeloNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"

namespace {

using namespace terminais;
using TModo = TAutoridadeFiscalTeste::TModo;
using Relogio = std::chrono::steady_clock;

using QuedaNFCeTest = TerminaisNFCe;

TEST_F(QuedaNFCeTest, KilledAfterTheAuthorisationTheNFCeIsResolvedOnRestart) {
    const TLoja& loja = Loja();
    loja.Pedidos(30, 1);
    TAutoridadeFiscalTeste& autoridade = loja.Autoridade();
    autoridade.Atraso = std::chrono::milliseconds(10000);
    autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});
    TTerminal terminal("QuedaNFCeTerminal.DISABLED_Emite", loja.AmbienteTerminal(30000));
    ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();

    // The authority has authorised the key the terminal kept before sending;
    // its answer is still on the way.
    std::string chave;
    const auto limite = Relogio::now() + std::chrono::seconds(20);
    while (Relogio::now() < limite) {
        chave = loja.Consulta("select chave from nfce");
        if (!chave.empty() && !autoridade.ProtocoloDe(chave).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "a autoridade não autorizou a tempo";
    const int status = terminal.Mata();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(loja.Consulta("select status from nfce"), "R");

    // The next start: the row is old enough and the query finds the authorisation.
    loja.Grava("update nfce set criado = dateadd(-1 day to criado)");
    loja.ComoTerminal(30000, [] { ConsultaNFCePendentes(); });
    EXPECT_EQ(loja.Consulta("select status || '|' || chave || '|' || protocolo from nfce"),
              "A|" + chave + "|" + autoridade.ProtocoloDe(chave));
    EXPECT_EQ(loja.Consulta("select count(*) from nfce_impressao"), "1");
    EXPECT_EQ(autoridade.Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
}

// The zones of the terminals of a bar: the state's, and UTC, as a terminal
// left as Debian installs it is set.
const char* const Fusos[] = {"America/Sao_Paulo", "UTC"};

int Variavel(const char* nome, int padrao) {
    const char* v = getenv(nome);
    return v && *v ? std::atoi(v) : padrao;
}

// The answers of the next requests: slow (some beyond the terminal's
// time-out), cut, refused by a fault, late authorisations, a send kept and
// registered late (right after, or up to 0.8 s after, the first query that
// says its key is unknown), or normal.
void ProgramaRespostas(TAutoridadeFiscalTeste& autoridade, std::mt19937& sorteio) {
    autoridade.Atraso = std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 1400)(sorteio));
    static const TModo modos[] = {TModo::Atrasar, TModo::Cortar, TModo::Falha500, TModo::Autorizar150};
    const int envio = std::uniform_int_distribution<int>(0, 8)(sorteio);
    if (envio < 4) autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {modos[envio]});
    if (envio == 4)
        autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao,
                             TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(
                                 1, std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 800)(sorteio))));
    const int consulta = std::uniform_int_distribution<int>(0, 5)(sorteio);
    if (consulta < 3) autoridade.Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {modos[consulta]});
}

// The answers to a cancellation: registered and answered late (the kill
// then waits for the registration, `janela`), or else slow (some beyond the
// terminal's time-out), cut, refused by a fault, or normal.
void ProgramaCancelamento(TAutoridadeFiscalTeste& autoridade, std::mt19937& sorteio, bool janela) {
    if (janela) {
        autoridade.Atraso = std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 700)(sorteio));
        autoridade.Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {TModo::Atrasar});
        return;
    }
    autoridade.Atraso = std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 1400)(sorteio));
    static const TModo modos[] = {TModo::Atrasar, TModo::Cortar, TModo::Falha500};
    const int envio = std::uniform_int_distribution<int>(0, 4)(sorteio);
    if (envio < 3) autoridade.Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {modos[envio]});
}

// Kills during the cancellation of authorised NFC-e on the management
// screen, each followed by the cashier's retries until the row is
// cancelled: at a random moment of a whole cancellation, or after the
// authority registered it and before its answer arrived (the retry then
// meets "Duplicidade de Evento", which the protocol query resolves). After
// the kill the row is authorised still or cancelled with its event; after
// the retries it is cancelled once, with the protocol the authority gave.
// Counts in `resolvidasPelaConsulta` the retries that met a cancellation the
// authority had registered and the killed terminal had not stored.
void MataCancelamentos(const TLoja& loja, int quantas, std::mt19937& sorteio,
                       std::atomic<int>& resolvidasPelaConsulta) {
    std::vector<std::string> autorizadas = loja.Linhas("select codigo, chave from nfce where status = 'A'");
    std::shuffle(autorizadas.begin(), autorizadas.end(), sorteio);
    TAutoridadeFiscalTeste& autoridade = loja.Autoridade();
    std::chrono::microseconds vida{0};  // the longest whole cancellation seen
    for (int i = 0; i < quantas && i < static_cast<int>(autorizadas.size()); ++i) {
        const auto linha = Partes(autorizadas[static_cast<size_t>(i)]);
        const std::string &codigo = linha[0], &chave = linha[1];
        SCOPED_TRACE("cancelamento da NFC-e " + codigo + " (" + chave + ")");
        const std::string ambiente = loja.AmbienteTerminal(1000, "|" + codigo);
        const std::string status = "select status from nfce where codigo = " + codigo;
        const bool janela = vida.count() == 0 || std::bernoulli_distribution(0.5)(sorteio);
        ProgramaCancelamento(autoridade, sorteio, janela);
        {
            TTerminal terminal("QuedaNFCeTerminal.DISABLED_Cancela", ambiente);
            ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
            if (janela) {
                const auto limite = Relogio::now() + std::chrono::seconds(20);
                while (autoridade.CancelamentoDe(chave).empty() && !terminal.Terminou() && Relogio::now() < limite)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // A terminal that gave up first (its time-out, on a loaded
                // machine) makes this a plain round; one that hangs fails it.
                ASSERT_TRUE(terminal.Terminou() || !autoridade.CancelamentoDe(chave).empty())
                    << "a autoridade não registrou a tempo";
                terminal.EsperaAte(Relogio::now() + std::chrono::milliseconds(std::uniform_int_distribution<long long>(
                                                         0, autoridade.Atraso.count() * 3 / 4)(sorteio)));
            } else {
                terminal.EsperaAte(Relogio::now() + std::chrono::microseconds(std::uniform_int_distribution<long long>(
                                                         0, vida.count() * 3 / 2)(sorteio)));
            }
            terminal.Mata();
        }
        const bool registrada = !autoridade.CancelamentoDe(chave).empty();
        const std::string depois = loja.Consulta(status);
        if (depois == "C")
            loja.ConfereCancelamento(chave);
        else
            EXPECT_EQ(depois, "A") << "depois da queda";
        const size_t eventos = autoridade.Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).size();
        const size_t consultas = autoridade.Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size();
        // A refused or lost answer (a fault programmed before) is tried again.
        for (int tentativa = 0; tentativa < 8 && loja.Consulta(status) != "C"; ++tentativa) {
            const auto inicio = Relogio::now();
            TTerminal terminal("QuedaNFCeTerminal.DISABLED_Cancela", ambiente);
            ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
            const int fim = terminal.Espera();
            ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << fim;
            vida = std::max(vida, std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - inicio));
        }
        loja.ConfereCancelamento(chave);
        EXPECT_FALSE(autoridade.ProtocoloDe(chave).empty());
        if (registrada && depois == "A") {
            // The retry's event met the registered one; the query resolved it.
            EXPECT_GT(autoridade.Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).size(), eventos);
            EXPECT_GT(autoridade.Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size(), consultas);
            ++resolvidasPelaConsulta;
        }
    }
}

// Hundreds of kills at random moments spread over whole runs of a terminal
// (start, resolution of earlier rows, sending an off-line NFC-e again,
// issue, storing of the answer), with slow, late and cut answers mixed in,
// the off-line NFC-e's first sends and some of the counter's sends
// registered late by the authority (after queries that said their keys were
// unknown); no off-line NFC-e loses its row, and no counter's row goes while
// the authority may still register its document. The killed terminals are
// in two time zones by turns, São Paulo's and UTC (a terminal left as
// Debian installs it), so rows issued in one zone are resolved in the
// other. At the end the cashier resolves the drafts and sends the off-line
// ones again until the authority has registered all it will. Then a fifth
// as many kills during the cancellation of authorised NFC-e
// (MataCancelamentos). The kills are
// shared by shops that run side by side, each with its own seed (the test's
// seed plus the shop's number). PDV_QUEDAS sets the number of kills (a
// shorter run by default), PDV_QUEDAS_SEMENTE replays a seed.
TEST_F(QuedaNFCeTest, RandomKillsNeverLoseNorRepeatAnAuthorisation) {
    const int quedas = Variavel("PDV_QUEDAS", 60);
    const unsigned semente = static_cast<unsigned>(Variavel("PDV_QUEDAS_SEMENTE", std::random_device{}() & 0x7fffffff));
    const std::string contexto = "semente " + std::to_string(semente) + " (PDV_QUEDAS_SEMENTE=" +
                                 std::to_string(semente) + " PDV_QUEDAS=" + std::to_string(quedas) + ")";
    SCOPED_TRACE(contexto);
    std::cout << "[          ] " << contexto << std::endl;
    constexpr size_t Pistas = 4;
    Lojas(Pistas);
    constexpr int PorTerminal = 2;
    // The share of shop `p` in `total` kills.
    auto parteDa = [](int total, size_t p) {
        const int n = static_cast<int>(Pistas), i = static_cast<int>(p);
        return total / n + (i < total % n ? 1 : 0);
    };
    auto quedasDa = [&](size_t p) { return parteDa(quedas, p); };
    std::vector<std::mt19937> sorteios;
    for (size_t p = 0; p < Pistas; ++p) sorteios.emplace_back(semente + static_cast<unsigned>(p));
    std::vector<std::map<int, std::string>> offLine(Pistas);
    for (size_t p = 0; p < Pistas; ++p) {
        const int quedasDaPista = quedasDa(p);
        Loja(p).Pedidos(100, PorTerminal * (quedasDaPista + 1));
        offLine[p] = Loja(p).OffLine(5000, quedasDaPista / 4 + 1, true);
    }

    LadoALado(Pistas, [&](size_t p) {
        const TLoja& loja = Loja(p);
        const int quedasDaPista = quedasDa(p);
        std::mt19937& sorteio = sorteios[p];
        const std::string ambiente = loja.AmbienteTerminal(1000);
        // One whole run measures how long a terminal lives.
        auto inicio = Relogio::now();
        {
            TTerminal terminal("QuedaNFCeTerminal.DISABLED_EmiteAte2", ambiente);
            ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
            const int status = terminal.Espera();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const auto vida = std::chrono::duration_cast<std::chrono::microseconds>(Relogio::now() - inicio);
        for (int i = 0; i < quedasDaPista; ++i) {
            ProgramaRespostas(loja.Autoridade(), sorteio);
            const auto momento = std::chrono::microseconds(
                std::uniform_int_distribution<long long>(0, vida.count() * 3 / 2)(sorteio));
            TTerminal terminal("QuedaNFCeTerminal.DISABLED_EmiteAte2", ambiente, Fusos[i % 2]);
            ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
            terminal.EsperaAte(Relogio::now() + momento);
            terminal.Mata();
            loja.Envelhece();
        }
    });

    // The authority answers normally again; the next terminal resolves
    // whatever is left (answers programmed and not yet taken are used up)
    // and sends the off-line NFC-e again, until nothing waits and no late
    // registration is due. The evening has gone on meanwhile past the
    // minutes in which the authority may still register a document it kept
    // (its clock and the documents this terminal builds are a quarter of an
    // hour later): a key it still does not know is unknown for good, and a
    // counter's row that sent it goes.
    constexpr int Adiante = 15 * 60;  // seconds
    const auto relogioDaUF = TModeloNFCe::Agora;
    TModeloNFCe::Agora = [relogioDaUF](const std::string& uf) {
        return TDateTime(relogioDaUF(uf).Value() + Adiante / 86400.0);
    };
    for (size_t p = 0; p < Pistas; ++p) Loja(p).Autoridade().Relogio = [] { return std::time(nullptr) + Adiante; };
    for (size_t p = 0; p < Pistas; ++p) {
        const TLoja& loja = Loja(p);
        loja.ComoTerminal(1000, [&loja] {
            std::string erro;
            ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
            for (int i = 0; i < 20; ++i) {
                loja.Autoridade().EsperarRegistrosTardios();
                const auto offLine = loja.Linhas("select codigo from nfce where status = 'O'");
                if (offLine.empty() && loja.Linhas("select codigo from nfce where status = 'R'").empty()) break;
                ConsultaNFCePendentes();
                for (const std::string& codigo : offLine) {
                    try {
                        ReenviaNFCe(std::stoi(codigo));
                    } catch (const std::exception&) {
                        // Sent again at the next turn.
                    }
                }
                loja.PassaOPrazo();
            }
            loja.Autoridade().EsperarRegistrosTardios();
        });
    }
    TModeloNFCe::Agora = relogioDaUF;
    for (size_t p = 0; p < Pistas; ++p) Loja(p).Autoridade().Relogio = [] { return std::time(nullptr); };
    std::atomic<int> resolvidasPelaConsulta{0};
    LadoALado(Pistas, [&](size_t p) {
        MataCancelamentos(Loja(p), parteDa(quedas / 5, p), sorteios[p], resolvidasPelaConsulta);
    });
    if (quedas / 5 >= static_cast<int>(Pistas)) {
        EXPECT_GT(resolvidasPelaConsulta.load(), 0) << "nenhuma queda entre o registro do cancelamento e sua resposta";
    }
    size_t tardias = 0, doBalcao = 0;
    for (size_t p = 0; p < Pistas; ++p)
        for (const std::string& chave : Loja(p).Autoridade().AutorizadasTarde()) {
            ++tardias;
            if (Loja(p).Consulta("select adiada from nfce where chave = '" + chave + "'") == "N") ++doBalcao;
        }
    EXPECT_GT(tardias, 0u) << "nenhum primeiro envio registrado tarde";
    std::cout << "[          ] registros tardios: " << tardias << ", de envios do balcão: " << doBalcao << std::endl;
    LadoALado(Pistas, [&](size_t p) {
        const TLoja& loja = Loja(p);
        EXPECT_FALSE(loja.Autoridade().ChavesAutorizadas().empty()) << "loja " << p;
        loja.ConfereInvariantes(contexto + ", loja " + std::to_string(p));
        loja.ConfereOffLine(offLine[p]);
    });
}

// The terminal that is killed: issues the NFC-e of order 30 and waits for
// the answer. Run only by the test above.
TEST(QuedaNFCeTerminal, DISABLED_Emite) {
    const char* valor = getenv(VariavelDoTerminal);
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
    const char* valor = getenv(VariavelDoTerminal);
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

// The cashier cancels the NFC-e of the row given after the terminal's
// settings on the management screen, within the time allowed. Run only by
// the test above.
TEST(QuedaNFCeTerminal, DISABLED_Cancela) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    auto roteiro = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& caixa = *roteiro;
    auto dialogos = SetDialogs(std::move(roteiro));
    {
        TDM dm(partes[0]);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, partes[1], std::stoi(partes[2]));
        TfPesqNFCe tela(dm, nullptr);
        tela.FormShow();
        // The row is looked for on its own date: a terminal of another zone
        // dated it, and its day may not be this terminal's today.
        TDbQuery data(dm.Banco, &dm.transacao);
        data.SetSQL("select data from nfce where codigo = :codigo");
        data.ParamByName("codigo").SetInteger(std::stoi(partes[3]));
        data.Open();
        ASSERT_FALSE(data.IsEmpty());
        tela.dataini->setDate(ParaQDate(data.Fields(0).AsDateTime()));
        tela.datafim->setDate(tela.dataini->date());
        data.Close();
        tela.btnlocalizarClick();
        ASSERT_TRUE(dm.qconsNFCe.Locate("CODIGO", TDbValue(std::stoi(partes[3]))));
        tela.gridNFCe->SelecionaLinha(tela.gridNFCe->Modelo().Linha(dm.qconsNFCe.RecNo() - 1));
        caixa.QueueAnswer(DialogResult::Yes);
        caixa.QueueInput("Cliente desistiu da compra");
        tela.btnCancelarClick();
        for (const auto& d : caixa.Shown()) std::cout << "[ caixa    ] " << d.text << std::endl;
    }
    SetDialogs(std::move(dialogos));
}

} // namespace
