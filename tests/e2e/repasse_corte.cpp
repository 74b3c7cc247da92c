// The relay of the network-cut scenario between the terminal and the
// Firebird server on 127.0.0.1:PORTA, for a commit the server makes whose
// answer never reaches the terminal.
//
//   ISC_PASSWORD=SENHA repasse_corte PORTA BANCO
//
// Prints the port it listens on (127.0.0.1) on its first line. Each line it
// reads is a query of BANCO that counts rows (as SYSDBA with the password of
// ISC_PASSWORD, from the environment: never among a process's arguments, on
// a connection of its own to the server): the next answer the server sends
// while the count is above zero is dropped with its connection, and
// "cortou" is printed. A query after "duvida " does the same, and the
// terminal's next new connection is closed at once (the server out of reach
// for the question the terminal asks after the loss: the write stays in
// doubt until its next action). Ends at the end of its input.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/RepasseTcp.h"

int main(int argc, char** argv) {
    const char* senha = std::getenv("ISC_PASSWORD");
    if (argc != 3 || !senha) {
        std::cerr << "uso: ISC_PASSWORD=SENHA repasse_corte PORTA BANCO\n";
        return 2;
    }
    TDbConnection banco;
    banco.Params.Server = "127.0.0.1";
    banco.Params.Port = argv[1];
    banco.Params.Database = argv[2];
    banco.Params.Password = senha;
    RepasseTcp repasse(std::stoi(argv[1]));
    std::cout << repasse.Porta() << std::endl;
    std::string sql;
    while (std::getline(std::cin, sql)) {
        const std::string duvida = "duvida ";
        const bool emDuvida = sql.rfind(duvida, 0) == 0;
        if (emDuvida) sql.erase(0, duvida.size());
        repasse.CortaQuando([&banco, &repasse, sql, emDuvida] {
            TDbTransaction t(banco);
            TDbQuery q(banco, &t);
            q.SetSQL(sql);
            q.Open();
            if (q.Fields(0).AsInteger() == 0) return false;
            if (emDuvida) repasse.RecusaProximas(1);
            return true;
        });
        while (!repasse.Cortou()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::cout << "cortou" << std::endl;
    }
    return 0;
}
