// The relay of the network-cut scenarios between the terminal and the
// Firebird server on 127.0.0.1:PORTA, for a commit the server makes whose
// answer never reaches the terminal, or a link that falls silent at a commit.
//
//   ISC_PASSWORD=SENHA repasse_corte PORTA BANCO [REDE]
//
// Prints the port it listens on (127.0.0.1) on its first line. Each line it
// reads is a query of BANCO that counts rows (as SYSDBA with the password of
// ISC_PASSWORD, from the environment: never among a process's arguments, on
// a connection of its own to the server), asked before each answer the
// server sends:
//   QUERY             the next answer while the count is above zero is
//                     dropped with its connection, and "cortou" is printed;
//   duvida QUERY      the same, and the terminal's next new connection is
//                     closed at once (the server out of reach for the
//                     question the terminal asks after the loss: the write
//                     stays in doubt until its next action);
//   cala QUERY        the next answer while the count is above zero is
//                     dropped and the link falls silent: the connections made
//                     so far hear nothing more either way and none is closed,
//                     and the terminal's network goes down (the loopback of
//                     the network namespace of the process REDE), as a cable
//                     cut just after the server committed; "calou" is printed;
//   cala-antes QUERY  the same at the first answer that brings no more
//                     writes once the count has risen past what it was when
//                     the line was read: the last thing asked before the
//                     commit, which never reaches the server.
// Ends at the end of its input.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/CorteAntesDoCommit.h"
#include "tests/support/NamespaceDeRede.h"
#include "tests/support/RepasseTcp.h"

namespace {

// The first column of the first row of `sql`, on a transaction of its own.
std::string Consulta(TDbConnection& banco, const std::string& sql) {
    TDbTransaction t(banco);
    TDbQuery q(banco, &t);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
}

// Takes the loopback of the network namespace of process `rede` down, on a
// thread of its own (which alone enters that namespace); the relay ends
// when it cannot, as nothing that follows would be a silent link.
void DerrubaRede(int rede) {
    std::string erro;
    std::thread([rede, &erro] {
        const int ns = open(("/proc/" + std::to_string(rede) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) {
            erro = "sem o namespace de rede do processo " + std::to_string(rede);
        } else {
            try {
                LigaRede(false);
            } catch (const std::exception& e) {
                erro = e.what();
            }
        }
        if (ns >= 0) close(ns);
    }).join();
    if (!erro.empty()) {
        std::cerr << "repasse_corte: " << erro << '\n';
        std::_Exit(1);
    }
}

// Whether `linha` starts with `comando` and a blank; if so the rest is left in it.
bool Comando(std::string& linha, const std::string& comando) {
    if (linha.rfind(comando + " ", 0) != 0) return false;
    linha.erase(0, comando.size() + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* senha = std::getenv("ISC_PASSWORD");
    // REDE: the pid of a process in the terminal's network namespace.
    int rede = 0;
    const bool redeLida =
        argc != 4 || [&] {
            const std::string_view texto(argv[3]);
            const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), rede);
            return erro == std::errc() && fim == texto.data() + texto.size() && rede > 0;
        }();
    if (argc < 3 || argc > 4 || !senha || !redeLida) {
        std::cerr << "uso: ISC_PASSWORD=SENHA repasse_corte PORTA BANCO [REDE]\n";
        return 2;
    }
    TDbConnection banco;
    banco.Params.Server = "127.0.0.1";
    banco.Params.Port = argv[1];
    banco.Params.Database = argv[2];
    banco.Params.Password = senha;
    RepasseTcp repasse(std::stoi(argv[1]));
    std::cout << repasse.Porta() << std::endl;
    const auto conta = [&banco](const std::string& sql) { return Consulta(banco, sql); };
    std::string sql;
    while (std::getline(std::cin, sql)) {
        const bool emDuvida = Comando(sql, "duvida");
        const bool antes = !emDuvida && Comando(sql, "cala-antes");
        const bool cala = antes || (!emDuvida && Comando(sql, "cala"));
        if (cala && rede == 0) {
            std::cerr << "repasse_corte: calar pede o processo da rede do terminal (REDE)\n";
            return 2;
        }
        if (antes) {
            repasse.CalaQuando(
                [conta, sql, base = std::stol(conta(sql)), semGravar = DepoisDaUltimaGravacao(conta)] {
                    return std::stol(conta(sql)) > base && semGravar();
                },
                [rede] { DerrubaRede(rede); });
        } else if (cala) {
            repasse.CalaQuando([conta, sql] { return std::stol(conta(sql)) > 0; }, [rede] { DerrubaRede(rede); });
        } else {
            repasse.CortaQuando([conta, sql, emDuvida, &repasse] {
                if (std::stol(conta(sql)) == 0) return false;
                if (emDuvida) repasse.RecusaProximas(1);
                return true;
            });
        }
        while (!repasse.Cortou()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::cout << (cala ? "calou" : "cortou") << std::endl;
    }
    return 0;
}
