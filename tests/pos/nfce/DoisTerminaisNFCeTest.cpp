// Two terminals issuing NFC-e at the same moment, round after round, on
// one database of the Firebird server: every issue is authorised, and the
// invariants of TerminaisNFCe hold. Each terminal is this test program run
// again on the disabled test below; before each round both wait on the test
// process, which lets them go together.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/ui/ScriptedDialogs.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"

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

TEST_F(DoisTerminaisNFCe, TwoTerminalsIssuingAtTheSameMomentBothGetTheirAuthorisation) {
    constexpr int Rodadas = 200;
    Pedidos(1000, Rodadas);
    Pedidos(2000, Rodadas);
    // Per terminal: "pronto" (terminal -> test) and "vai" (test -> terminal).
    std::vector<std::string> fifos;
    for (const char* nome : {"pronto0", "vai0", "pronto1", "vai1"}) {
        fifos.push_back(pasta_ + nome);
        ASSERT_EQ(mkfifo(fifos.back().c_str(), 0600), 0) << fifos.back();
    }
    TTerminal a("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                AmbienteTerminal(10000, "|" + fifos[0] + "|" + fifos[1] + "|1000|" + std::to_string(Rodadas)));
    TTerminal b("DoisTerminaisNFCeTerminal.DISABLED_Emite",
                AmbienteTerminal(10000, "|" + fifos[2] + "|" + fifos[3] + "|2000|" + std::to_string(Rodadas)));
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

    EXPECT_EQ(Consulta("select count(*) from nfce where status = 'A'"), std::to_string(2 * Rodadas));
    EXPECT_EQ(instalacao_->Autoridade().ChavesAutorizadas().size(), 2u * Rodadas);
    ConfereInvariantes("dois terminais");
}

// A terminal of the test above: before each NFC-e it says it is ready and
// waits to be let go; it reports every failure of an issue.
TEST(DoisTerminaisNFCeTerminal, DISABLED_Emite) {
    const char* valor = getenv(Ambiente);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    const int pronto = open(partes[3].c_str(), O_WRONLY);
    const int vai = open(partes[4].c_str(), O_RDONLY);
    ASSERT_TRUE(pronto >= 0 && vai >= 0);
    const int primeiro = std::stoi(partes[5]);
    const int rodadas = std::stoi(partes[6]);
    auto gravados = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& dialogos = *gravados;
    auto anteriores = SetDialogs(std::move(gravados));
    {
        TDM dm(partes[0]);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, partes[1], std::stoi(partes[2]));
        for (int rodada = 0; rodada < rodadas; ++rodada) {
            ASSERT_TRUE(Escreve(pronto) && Le(vai));
            EXPECT_TRUE(EmitirNFCe(primeiro + rodada, "", "", Currency(), {})) << "pedido " << primeiro + rodada;
            for (const auto& d : dialogos.Shown()) ADD_FAILURE() << "pedido " << primeiro + rodada << ": " << d.text;
            dialogos.ClearShown();
        }
        Escreve(pronto);
    }
    SetDialogs(std::move(anteriores));
    close(pronto);
    close(vai);
}

} // namespace
