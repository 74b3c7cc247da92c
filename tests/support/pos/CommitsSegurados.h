#pragma once
// The suite's database with the orders' commits held when the test wants:
// once armed, the commit of a transaction that wrote order lines waits until
// let go (30 s at most, 'now' read anew at each turn), so an order is stored
// and its reply written at the moment the test chooses.
#include <string>

#include "tests/support/pos/PosFixtures.h"

class CommitsSegurados : public BancoReal {
protected:
    // Made once per suite, after its records.
    static void CriaEsperaDosCommits() {
        for (const char* sequencia : {"commit_armado", "commit_comecou", "commit_solto"})
            Grava(std::string("create sequence ") + sequencia);
        Grava("create trigger pedido_marca for pedidotemp active after insert as declare n integer; "
              "begin n = rdb$set_context('USER_TRANSACTION', 'PEDIDO', 1); end");
        Grava("create trigger commit_espera active on transaction commit as "
              "declare n bigint; declare ate timestamp; begin "
              "if (gen_id(commit_armado, 0) > 0 and rdb$get_context('USER_TRANSACTION', 'PEDIDO') = '1') then "
              "begin n = gen_id(commit_comecou, 1); ate = dateadd(30 second to cast('now' as timestamp)); "
              "while (gen_id(commit_solto, 0) = 0 and cast('now' as timestamp) < ate) do n = n + 0; end end");
    }
    // The orders' commits from now on wait until SoltaCommits.
    static void ArmaCommits() {
        for (const char* sequencia : {"commit_comecou", "commit_solto"})
            Grava(std::string("alter sequence ") + sequencia + " restart with 0");
        Consulta("select gen_id(commit_armado, 1) from rdb$database");
    }
    static int CommitsEsperando() { return std::stoi(Consulta("select gen_id(commit_comecou, 0) from rdb$database")); }
    // Those waiting go on, and the next ones do not wait.
    static void SoltaCommits() {
        Grava("alter sequence commit_armado restart with 0");
        Consulta("select gen_id(commit_solto, 1) from rdb$database");
    }
};
