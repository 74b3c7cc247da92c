// A terminal cut off (its link down: nothing closed, nothing answered), or
// switched off, inside its NFC-e number draw, holding the settings row, and
// never back, while another terminal issues an NFC-e: the other's issue
// goes through once the server drops the dead terminal's connection (its
// TCP keepalive, here in seconds, in this test's own network namespace, as
// scripts/start-firebird sets it on a server terminal in minutes), within
// the draw's own bound; meanwhile its "Aguarde" window tells the cashier in
// Portuguese that the numbering is held by the terminal of that address.
// Both terminals are processes of their own; the one cut off is on a
// machine of its own (TerminalCalado.h), stopped exactly inside its draw.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/ScriptedDialogs.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/pos/TerminalCalado.h"

namespace {

using namespace terminais;
using Relogio = std::chrono::steady_clock;

// One line of a report: its fields joined by "|" (line breaks of a message
// written as "\r").
std::string Linha(const std::vector<std::string>& campos) {
    std::string linha;
    for (const std::string& campo : campos) {
        if (!linha.empty()) linha += "|";
        for (char c : campo) linha += c == '\r' || c == '\n' ? std::string("\\r") : std::string(1, c);
    }
    return linha;
}

class NumeracaoPresa : public ComTerminalCalado {
protected:
    // The terminal on machine `n` cut off inside its draw (and switched
    // off, with `desligado`) while the other terminal issues; what was
    // measured, for the test's output.
    std::string Caso(int n, bool desligado) {
        const std::string caso = desligado ? "desligado" : "calado";
        SCOPED_TRACE(caso);
        AparelhoNaRede maquina(n);
        ServidorFirebirdRede servidor(maquina.Servidor());
        const TLoja loja(servidor.Acesso(), pasta_ + caso + "/", "NumeracaoPresa_" + caso);
        loja.Pedidos(100, 1);
        loja.Pedidos(200, 1);
        const auto repasse = RepasseNaMaquina(maquina, std::stoi(servidor.Acesso().Porta));
        // Its program folder reaches the server through its machine's relay.
        const std::string pastaCalado = loja.Pasta() + "calado/";
        std::filesystem::create_directories(pastaCalado);
        std::ofstream(pastaCalado + "rota.ini")
            << "[CONEXAO]\r\nSERVIDOR=127.0.0.1\r\nPORTA=" << repasse->Porta() << "\r\nBANCO="
            << loja.Consulta("select mon$database_name from mon$database") << "\r\nSENHA=" << servidor.Acesso().Senha
            << "\r\nTEMPO_CONEXAO=60\r\n";
        const TSinais sinaisCalado(loja.Pasta(), "calado"), sinaisOutro(loja.Pasta(), "outro");
        const std::string relato = loja.Pasta() + "relato";
        const auto calado = TerminalNaMaquina(
            maquina, "NumeracaoPresaTerminal.DISABLED_Emite",
            pastaCalado + "|" + loja.Instalacao().Pasta().string() + "|10000|" + sinaisCalado.Ambiente() + "|100|" +
                loja.Pasta() + "relato-calado");
        TTerminal outro("NumeracaoPresaTerminal.DISABLED_Emite",
                        loja.AmbienteTerminal(10000, "|" + sinaisOutro.Ambiente() + "|200|" + relato));
        if (!calado->Iniciou() || !outro.Iniciou()) {
            ADD_FAILURE() << calado->Erro() << outro.Erro();
            return {};
        }
        if (!sinaisCalado.Pronto(*calado) || !sinaisOutro.Pronto(outro)) {
            ADD_FAILURE() << "um terminal não iniciou";
            return {};
        }

        // Stopped with the settings row locked by its draw; the other's draw
        // waits on it.
        const auto sonda = loja.Conecta();
        const auto cortado = CortaNaGravacao(
            maquina, *repasse, *calado, sinaisCalado, *sonda,
            [&] { return Presa(*sonda, "select codigo from configuracao with lock"); }, [&] { sinaisOutro.Vai(); },
            {{outro.Pid(), "update configuracao"}}, desligado);
        if (!cortado) return {};
        const auto corte = *cortado;

        const auto limite = Abandono + Folga;
        EXPECT_TRUE(EsperaQue([&] { return outro.Terminou(); }, std::chrono::seconds(EsperaMaximaNumeracao) + Folga));
        const int status = outro.Espera();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        // "aviso|instant|text", "fim|instant|emitida or recusada|ms", "dialogo|text".
        std::vector<std::string> avisos, dialogos;
        Relogio::time_point fim{};
        long long duracao = -1;
        std::ifstream in(relato);
        for (std::string l; std::getline(in, l);) {
            const auto c = Partes(l);
            if (c[0] == "aviso") avisos.push_back(c[2]);
            if (c[0] == "dialogo") dialogos.push_back(c[1]);
            if (c[0] == "fim") {
                fim = Relogio::time_point(std::chrono::nanoseconds(std::stoll(c[1])));
                EXPECT_EQ(c[2], "emitida");
                duracao = std::stoll(c[3]);
            }
        }
        EXPECT_GT(duracao, 0) << "a emissão do outro terminal não terminou";
        EXPECT_EQ(dialogos, std::vector<std::string>{});
        const std::string esperado = "A numeração da NFC-e está presa por uma gravação em andamento no terminal " +
                                     maquina.Endereco() + ". Aguardando que ela termine (no máximo 2 minutos)…";
        EXPECT_FALSE(avisos.empty()) << "o caixa não foi avisado enquanto esperava";
        for (const std::string& aviso : avisos) EXPECT_EQ(aviso, esperado);
        EXPECT_LT(fim - corte, limite) << "emitida " << Ms(fim - corte) << " ms depois do corte";
        EXPECT_LT(std::chrono::milliseconds(duracao), std::chrono::seconds(EsperaMaximaNumeracao));
        EXPECT_EQ(ConexoesDe(*sonda, maquina.Endereco()), 0) << "o servidor ainda tem a conexão do terminal";
        EXPECT_EQ(loja.Linhas("select pedido, numero, status from nfce"), std::vector<std::string>{"200|1|A"});
        loja.ConfereInvariantes(caso);
        return caso + ": emitida " + std::to_string(Ms(fim - corte)) + " ms depois do corte (emissão de " +
               std::to_string(duracao) + " ms, " + std::to_string(avisos.size()) + " texto(s) na janela \"Aguarde\": " + (avisos.empty() ? "" : avisos.front()) + ")";
    }
};

// Cut off and switched off, side by side (each on a machine, server and
// shop of its own).
TEST_F(NumeracaoPresa, AnotherTerminalIssuesOnceTheServerDropsATerminalDeadInsideItsDraw) {
    if (!NoNamespaceProprio("NumeracaoPresa.AnotherTerminalIssuesOnceTheServerDropsATerminalDeadInsideItsDraw")) return;
    Keepalive(Silencio, Intervalo, Sondas);
    std::vector<std::string> medidas(2);
    LadoALado(2, [&](size_t i) { medidas[i] = Caso(static_cast<int>(i), i == 1); });
    for (const std::string& m : medidas) std::cout << "[          ] " << m << std::endl;
}

// A terminal of the test above: once its data module is up it says so and
// waits; let go, it issues the NFC-e of its order, and writes to its report
// each new text of the "Aguarde" window as the window shows it, its end
// (the instant, whether issued, how long the issue took) and the messages it
// was shown.
TEST(NumeracaoPresaTerminal, DISABLED_Emite) {
    const char* valor = getenv(VariavelDoTerminal);
    ASSERT_NE(valor, nullptr);
    const auto partes = Partes(valor);
    const TSinaisDoTerminal sinais(partes[3], partes[4]);
    TerminalDaLoja(partes, [&](ScriptedDialogs& dialogos) {
        std::ofstream relato(partes[6]);
        std::string ultimo;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            for (QWidget* janela : QApplication::topLevelWidgets()) {
                auto* texto = janela->findChild<QLabel*>();
                if (!qobject_cast<QDialog*>(janela) || !janela->isVisible() || janela->windowTitle() != "Aguarde" ||
                    !texto || texto->text().toStdString() == ultimo)
                    continue;
                ultimo = texto->text().toStdString();
                relato << Linha({"aviso", std::to_string(Relogio::now().time_since_epoch().count()), ultimo})
                       << std::endl;
            }
        });
        vigia.start(10);
        ASSERT_TRUE(sinais.Espera());
        const auto inicio = Relogio::now();
        const bool emitida = EmitirNFCe(std::stoi(partes[5]), "", "", Currency(), {});
        const auto fim = Relogio::now();
        relato << Linha({"fim", std::to_string(fim.time_since_epoch().count()), emitida ? "emitida" : "recusada",
                         std::to_string(ComTerminalCalado::Ms(fim - inicio))})
               << std::endl;
        for (const auto& d : dialogos.Shown()) relato << Linha({"dialogo", d.text}) << std::endl;
    });
}

}  // namespace
