// Two terminals issuing NFC-e at the same moment, round after round, on
// one shop's database of the Firebird server: every issue is authorised, and
// the invariants of TerminaisNFCe hold. Each terminal is this test program run
// again on the disabled test below; before each round both wait on the test
// process, which lets them go together.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <QDateEdit>

#include "backoffice/nfce/uPesqNFCe.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"
#include "tests/support/TimeZoneGuard.h"

namespace {

using namespace terminais;

using DoisTerminaisNFCe = TerminaisNFCe;

// One byte from `fd`, waiting at most a minute; false when the other side
// is gone or silent.
bool Le(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return poll(&p, 1, 60000) == 1 && read(fd, &c, 1) == 1;
}

bool Escreve(int fd) { return write(fd, "v", 1) == 1; }

// Two terminals of a shop, the rounds of one test shared by shops that run
// side by side.
TEST_F(DoisTerminaisNFCe, TwoTerminalsIssuingAtTheSameMomentBothGetTheirAuthorisation) {
    constexpr int Rodadas = 200;
    constexpr size_t Pistas = 4;
    constexpr int PorLoja = Rodadas / static_cast<int>(Pistas);
    Lojas(Pistas);
    LadoALado(Pistas, [&](size_t p) {
        const TLoja& loja = Loja(p);
        loja.Pedidos(1000, PorLoja);
        loja.Pedidos(2000, PorLoja);
        // Per terminal: "pronto" (terminal -> test) and "vai" (test -> terminal).
        std::vector<std::string> fifos;
        for (const char* nome : {"pronto0", "vai0", "pronto1", "vai1"}) {
            fifos.push_back(loja.Pasta() + nome);
            ASSERT_EQ(mkfifo(fifos.back().c_str(), 0600), 0) << fifos.back();
        }
        TTerminal a("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                    loja.AmbienteTerminal(10000, "|" + fifos[0] + "|" + fifos[1] + "|1000|" + std::to_string(PorLoja)));
        TTerminal b("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                    loja.AmbienteTerminal(10000, "|" + fifos[2] + "|" + fifos[3] + "|2000|" + std::to_string(PorLoja)));
        ASSERT_TRUE(a.Iniciou() && b.Iniciou()) << a.Erro() << b.Erro();
        std::vector<int> fds;
        for (size_t i = 0; i < fifos.size(); ++i) fds.push_back(open(fifos[i].c_str(), i % 2 ? O_WRONLY : O_RDONLY));
        for (int fd : fds) ASSERT_GE(fd, 0);

        for (int rodada = 0; rodada < PorLoja; ++rodada) {
            ASSERT_TRUE(Le(fds[0]) && Le(fds[2])) << "um terminal parou na rodada " << rodada << " da loja " << p;
            ASSERT_TRUE(Escreve(fds[1]) && Escreve(fds[3]));
        }
        ASSERT_TRUE(Le(fds[0]) && Le(fds[2])) << "um terminal parou na última rodada da loja " << p;
        for (int fd : fds) close(fd);
        for (TTerminal* t : {&a, &b}) {
            const int status = t->Espera();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }

        EXPECT_EQ(loja.Consulta("select count(*) from nfce where status = 'A'"), std::to_string(2 * PorLoja));
        EXPECT_EQ(loja.Autoridade().ChavesAutorizadas().size(), 2u * PorLoja);
        loja.ConfereInvariantes("dois terminais, loja " + std::to_string(p));
    });
}

// One order issued by two terminals (one of them on UTC) at the same
// moment, round after round, as two cashiers do from screens that both list
// it without an NFC-e: the order gets exactly one NFC-e, and the cashier
// whose issue came second is told which one the order has and sent to the
// NFC-e screen; no number is spent on the refused issue.
TEST_F(DoisTerminaisNFCe, TwoTerminalsIssuingOneOrderGiveItOneNFCeAndTellTheOther) {
    constexpr int Rodadas = 12;
    const TLoja& loja = Loja();
    loja.Pedidos(7000, Rodadas);
    std::vector<std::string> fifos, relatos;
    for (const char* nome : {"pronto0", "vai0", "pronto1", "vai1"}) {
        fifos.push_back(loja.Pasta() + nome);
        ASSERT_EQ(mkfifo(fifos.back().c_str(), 0600), 0) << fifos.back();
    }
    for (const char* nome : {"relato0", "relato1"}) relatos.push_back(loja.Pasta() + nome);
    TTerminal a("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                loja.AmbienteTerminal(10000, "|" + fifos[0] + "|" + fifos[1] + "|7000|" + std::to_string(Rodadas) +
                                                 "|" + relatos[0]));
    TTerminal b("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                loja.AmbienteTerminal(10000, "|" + fifos[2] + "|" + fifos[3] + "|7000|" + std::to_string(Rodadas) +
                                                 "|" + relatos[1]),
                "UTC");
    ASSERT_TRUE(a.Iniciou() && b.Iniciou()) << a.Erro() << b.Erro();
    std::vector<int> fds;
    for (size_t i = 0; i < fifos.size(); ++i) fds.push_back(open(fifos[i].c_str(), i % 2 ? O_WRONLY : O_RDONLY));
    for (int fd : fds) ASSERT_GE(fd, 0);
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        ASSERT_TRUE(Le(fds[0]) && Le(fds[2])) << "um terminal parou na rodada " << rodada;
        ASSERT_TRUE(Escreve(fds[1]) && Escreve(fds[3]));
    }
    ASSERT_TRUE(Le(fds[0]) && Le(fds[2])) << "um terminal parou na última rodada";
    for (int fd : fds) close(fd);
    for (TTerminal* t : {&a, &b}) {
        const int status = t->Espera();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    EXPECT_EQ(loja.Linhas("select pedido from nfce group by pedido having count(*) <> 1"), std::vector<std::string>{});
    EXPECT_EQ(loja.Consulta("select count(*) from nfce where status = 'A'"), std::to_string(Rodadas));
    EXPECT_EQ(loja.Autoridade().ChavesAutorizadas().size(), static_cast<size_t>(Rodadas));
    EXPECT_EQ(loja.Consulta("select max(numero) - min(numero) + 1 from nfce"), std::to_string(Rodadas));
    // Per order, one terminal issued it and the other was told: "pedido|issued
    // or what it was told".
    std::map<int, std::vector<std::string>> relatado;
    for (const std::string& arquivo : relatos) {
        std::ifstream in(arquivo);
        for (std::string linha; std::getline(in, linha);) {
            const auto partes = Partes(linha);
            relatado[std::stoi(partes[0])].push_back(partes[1]);
        }
    }
    for (int pedido = 7000; pedido < 7000 + Rodadas; ++pedido) {
        SCOPED_TRACE("pedido " + std::to_string(pedido));
        const std::string numero = loja.Consulta("select numero from nfce where pedido = " + std::to_string(pedido));
        std::vector<std::string> r = relatado[pedido];
        std::sort(r.begin(), r.end());
        // The other's NFC-e as it was then: being sent, or authorised.
        ASSERT_EQ(r.size(), 2u) << ::testing::PrintToString(r);
        EXPECT_EQ(r[1], "emitida");
        EXPECT_TRUE(r[0].starts_with("A venda nº " + std::to_string(pedido) + " já tem a NFC-e nº " + numero +
                                     " (") &&
                    r[0].ends_with("): nenhuma outra foi emitida. Acesse a tela de NFCe para ter acesso aos dados."))
            << r[0];
    }
    loja.ConfereInvariantes("um pedido, dois terminais");
}

// An NFC-e the authority keeps (HTTP 500) and registers late, right after
// the first query of its key that it answers 217, issued by a terminal in
// one time zone and asked at once by a terminal in another: through
// "Consulta NFCe" of the management screen (a draft of any age) or through
// the resolution of pending rows. The row waits while the authority may
// still register it, whatever the zone of either terminal, and the late
// authorisation is stored once, with its own XML and one receipt, and told.
TEST_F(DoisTerminaisNFCe, ALateRegistrationIsWaitedForWhateverZoneEachTerminalIsIn) {
    const struct {
        const char* emite;
        const char* consulta;
        bool tela;  // "Consulta NFCe" (else the resolution of pending rows)
    } casos[] = {
        {"America/Sao_Paulo", "UTC", true},
        {"America/Sao_Paulo", "America/Noronha", true},
        {"America/Sao_Paulo", "UTC", false},
        {"America/Sao_Paulo", "America/Noronha", false},
        {"UTC", "America/Sao_Paulo", true},
    };
    const TLoja& loja = Loja();
    constexpr int Primeiro = 8000;
    loja.Pedidos(Primeiro, static_cast<int>(std::size(casos)));
    int pedido = Primeiro;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("emitida em ") + c.emite + ", consultada em " + c.consulta +
                     (c.tela ? " pela tela de NFCe" : " pela resolução das pendentes"));
        loja.Autoridade().Programar(TAutoridadeFiscalTeste::Autorizacao,
                                    TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
        {
            TTerminal emissor("DoisTerminaisNFCeTerminal.DISABLED_EmiteUm",
                              loja.AmbienteTerminal(10000, "|" + std::to_string(pedido)), c.emite);
            ASSERT_TRUE(emissor.Iniciou()) << emissor.Erro();
            const int status = emissor.Espera();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::string doPedido = " from nfce where pedido = " + std::to_string(pedido);
        const std::string codigo = loja.Consulta("select codigo" + doPedido);
        ASSERT_EQ(loja.Consulta("select status" + doPedido), "R");
        auto gravados = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& dialogos = *gravados;
        auto anteriores = SetDialogs(std::move(gravados));
        {
            TimeZoneGuard zona(c.consulta);
            loja.ComoTerminal(10000, [&] {
                const auto consulta = [&] {
                    if (!c.tela) {
                        loja.Envelhece();
                        ConsultaNFCePendentes();
                        return;
                    }
                    TfPesqNFCe tela(*DM, nullptr);
                    tela.FormShow();
                    tela.dataini->setDate(tela.dataini->date().addDays(-1));
                    tela.datafim->setDate(tela.datafim->date().addDays(1));
                    tela.btnlocalizarClick();
                    ASSERT_TRUE(DM->qconsNFCe.Locate("CODIGO", TDbValue(std::stoi(codigo))));
                    tela.gridNFCe->SelecionaLinha(tela.gridNFCe->Modelo().Linha(DM->qconsNFCe.RecNo() - 1));
                    tela.btnConsultaClick();
                };
                consulta();
                EXPECT_EQ(loja.Linhas("select status" + doPedido), std::vector<std::string>{"R"});
                const auto mensagem = loja.Linhas("select mensagem" + doPedido);
                EXPECT_TRUE(mensagem.size() == 1 &&
                            mensagem[0].starts_with("Ainda não registrada pela SEFAZ, que pode registrá-la até "))
                    << ::testing::PrintToString(mensagem);
                loja.Autoridade().EsperarRegistrosTardios();
                dialogos.ClearShown();
                consulta();
                EXPECT_EQ(loja.Linhas("select status" + doPedido), std::vector<std::string>{"A"});
            });
        }
        const auto usados = SetDialogs(std::move(anteriores));
        bool avisado = false;
        for (const auto& d : dialogos.Shown())
            avisado = avisado || d.text.find("que a SEFAZ ainda não tinha registrado, foi autorizada") != std::string::npos;
        EXPECT_TRUE(avisado) << "a autorização tardia não foi avisada";
        ++pedido;
    }
    loja.ConfereInvariantes("dois fusos");
}

// A process paused and let go in bursts (20 to 100 ms stopped, 1 to 15 ms
// running) until the object goes; it is left running.
class TPausas {
public:
    TPausas(pid_t pid, unsigned semente)
        : thread_([this, pid, semente] {
              std::mt19937 sorteio(semente);
              while (!fim_) {
                  kill(pid, SIGSTOP);
                  std::this_thread::sleep_for(
                      std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 100)(sorteio)));
                  kill(pid, SIGCONT);
                  std::this_thread::sleep_for(
                      std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 15)(sorteio)));
              }
          }) {}
    ~TPausas() {
        fim_ = true;
        thread_.join();
    }
    TPausas(const TPausas&) = delete;
    TPausas& operator=(const TPausas&) = delete;

private:
    std::atomic<bool> fim_{false};
    std::thread thread_;
};

// One terminal paused and let go in bursts (SIGSTOP/SIGCONT) while it sends
// off-line NFC-e again and issues new ones; this process is a second
// terminal whose NFC-e management consults every draft ('R') in a loop,
// with no age rule. The gaps between a terminal's commits are wide, and
// yet no draft is taken from a live send: every authorisation keeps its one
// 'A' row, and no off-line order loses its row. PDV_PAUSAS_SEMENTE replays
// a seed.
TEST_F(DoisTerminaisNFCe, APausedTerminalAndAConsultationInALoopLoseNoAuthorisation) {
    const char* valor = getenv("PDV_PAUSAS_SEMENTE");
    const unsigned semente = valor && *valor ? static_cast<unsigned>(std::atoi(valor))
                                             : static_cast<unsigned>(std::random_device{}() & 0x7fffffff);
    const std::string contexto = "semente " + std::to_string(semente) + " (PDV_PAUSAS_SEMENTE=" +
                                 std::to_string(semente) + ")";
    SCOPED_TRACE(contexto);
    std::cout << "[          ] " << contexto << std::endl;
    constexpr int Rodadas = 8;
    const TLoja& loja = Loja();
    loja.Pedidos(3000, Rodadas);
    const auto offLine = loja.OffLine(4000, Rodadas);

    TTerminal terminal("DoisTerminaisNFCeTerminal.DISABLED_EnviaDeNovoEEmite",
                       loja.AmbienteTerminal(10000, "|3000|" + std::to_string(Rodadas)));
    ASSERT_TRUE(terminal.Iniciou()) << terminal.Erro();
    loja.ComoTerminal(10000, [&] {
        {
            TPausas pausas(terminal.Pid(), semente);
            while (!terminal.Terminou())
                for (const std::string& codigo : loja.Linhas("select codigo from nfce where status = 'R'")) {
                    try {
                        ResolveNFCePendente(std::stoi(codigo));
                    } catch (const std::exception&) {
                        // The draft waits for the next turn.
                    }
                }
        }
        const int status = terminal.Espera();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Whatever is left waiting is resolved (the authority kept nothing
        // to register late).
        for (int i = 0; i < 5 && !loja.Linhas("select codigo from nfce where status = 'R'").empty(); ++i) {
            loja.PassaOPrazo();
            ConsultaNFCePendentes();
        }
    });
    loja.ConfereInvariantes(contexto);
    loja.ConfereOffLine(offLine);
}

// The paused terminal of the test above: in each round it sends the first
// off-line NFC-e again and issues the next order's.
TEST(DoisTerminaisNFCeTerminal, DISABLED_EnviaDeNovoEEmite) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    const int primeiro = std::stoi(partes[3]);
    const int rodadas = std::stoi(partes[4]);
    auto dialogos = SetDialogs(std::make_unique<ScriptedDialogs>());
    {
        TDM dm(partes[0]);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, partes[1], std::stoi(partes[2]));
        for (int rodada = 0; rodada < rodadas; ++rodada) {
            TDbQuery q(dm.Banco, &dm.transacao);
            q.SetSQL("select first 1 codigo from nfce where status = 'O' order by codigo");
            q.Open();
            const int codigo = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            try {
                if (codigo) ReenviaNFCe(codigo);
            } catch (const std::exception&) {
                // Told to the manager; the row stays as the failure left it.
            }
            EmitirNFCe(primeiro + rodada, "", "", Currency(), {});
        }
    }
    SetDialogs(std::move(dialogos));
}

// The terminal of the zone test above: issues the one order given and ends.
TEST(DoisTerminaisNFCeTerminal, DISABLED_EmiteUm) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    auto dialogos = SetDialogs(std::make_unique<ScriptedDialogs>());
    {
        TDM dm(partes[0]);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, partes[1], std::stoi(partes[2]));
        EXPECT_TRUE(EmitirNFCe(std::stoi(partes[3]), "", "", Currency(), {}));
    }
    SetDialogs(std::move(dialogos));
}

// A terminal of the first test and of the one-order test: before each
// NFC-e it says it is ready and waits to be let go; it reports every failure
// of an issue, or, given a report file, writes "pedido|emitida" or
// "pedido|what it was told" there.
TEST(DoisTerminaisNFCeTerminal, DISABLED_Emite) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    const int pronto = open(partes[3].c_str(), O_WRONLY);
    const int vai = open(partes[4].c_str(), O_RDONLY);
    ASSERT_TRUE(pronto >= 0 && vai >= 0);
    const int primeiro = std::stoi(partes[5]);
    const int rodadas = std::stoi(partes[6]);
    std::optional<std::ofstream> relato;
    if (partes.size() > 7) relato.emplace(partes[7]);
    TerminalDaLoja(partes, [&](ScriptedDialogs& dialogos) {
        for (int rodada = 0; rodada < rodadas; ++rodada) {
            const int pedido = primeiro + rodada;
            ASSERT_TRUE(Escreve(pronto) && Le(vai));
            const bool emitida = EmitirNFCe(pedido, "", "", Currency(), {});
            if (relato) {
                std::string texto = emitida ? "emitida" : "";
                for (const auto& d : dialogos.Shown()) texto += d.text;
                *relato << pedido << "|" << texto << std::endl;
            } else {
                EXPECT_TRUE(emitida) << "pedido " << pedido;
                for (const auto& d : dialogos.Shown()) ADD_FAILURE() << "pedido " << pedido << ": " << d.text;
            }
            dialogos.ClearShown();
        }
        Escreve(pronto);
    });
    close(pronto);
    close(vai);
}

} // namespace
