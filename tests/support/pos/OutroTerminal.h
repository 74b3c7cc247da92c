#pragma once
// Another terminal acting on its own connection between a screen's read and
// its click: committing at once, or while a statement of this terminal waits
// for the rows it holds.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

// What the other terminal does in its unit of work, not committed.
using TAcaoOutroTerminal = std::function<void(TDbConnection&, TDbTransaction&)>;

// `acao` on terminal `terminal` (its session variable set, as the program
// sets it on connecting), committed; `antesDoCommit`, when given, runs with
// the unit still open (its locks held).
inline void NoOutroTerminal(const TempDatabase& banco, int terminal, const TAcaoOutroTerminal& acao,
                            const std::function<void()>& antesDoCommit = {}) {
    auto outro = banco.Connect();
    TDbTransaction unidade(*outro);
    TDbQuery sessao(*outro, &unidade);
    sessao.SetSQL("select rdb$set_context('USER_SESSION', 'TERMINAL', " + std::to_string(terminal) +
                  ") from rdb$database");
    sessao.Open();
    sessao.Close();
    acao(*outro, unidade);
    if (antesDoCommit) antesDoCommit();
    unidade.Commit();
}

// The same, committed once a statement of this terminal whose text starts
// with `espera` waits for it (or `clique` ended first): true when it was
// seen waiting.
inline bool NoOutroTerminalDurante(const TempDatabase& banco, int terminal, const TAcaoOutroTerminal& acao,
                                   const std::string& espera, const std::function<void()>& clique) {
    std::atomic<bool> aberta = false, feito = false;
    bool esperou = false;
    std::thread outro([&] {
        try {
            NoOutroTerminal(banco, terminal, acao, [&] {
                aberta = true;
                aberta.notify_one();
                esperou = banco.WaitForStatement(espera, [&] { return feito.load(); });
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << "o outro terminal falhou: " << e.what();
        }
        aberta = true;
        aberta.notify_one();
    });
    aberta.wait(false);
    clique();
    feito = true;
    outro.join();
    return esperou;
}
