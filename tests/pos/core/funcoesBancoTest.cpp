/*
 * Tests the shared database routines against the fresh database of the ModuloDados fixture: next
 * codes and generators, field lookup by key, the cashier printer label and the one-time
 * replacement of an old password. Table, column and generator names that carry extra SQL must
 * throw, while keys are matched only as bound values.
 */
#include "pos/core/funcoesBanco.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/db/DbValue.h"
#include "tests/support/LinhasPresas.h"
#include "tests/support/pos/udmFixture.h"

// The shared routines on the data module of a fresh database.
using funcoesBanco = ModuloDados;

TEST_F(funcoesBanco, NextCodesAndGenerators) {
    EXPECT_EQ(ProximoCodigo(dm_->Banco, "grupos", "codigo"), 1);
    Executa("insert into grupos (codigo, nome) values (41, 'BEBIDAS')");
    // With the single stored code at 41 the result is 42, so the next code follows the highest
    // stored value rather than the row count.
    EXPECT_EQ(ProximoCodigo(dm_->Banco, "grupos", "codigo"), 42);
    const long long g = ValorGenerator(dm_->Banco, "COD_PEDIDO");
    // Each call advances the generator by one: g, then g + 1.
    EXPECT_EQ(ValorGenerator(dm_->Banco, "COD_PEDIDO"), g + 1);
    // A table name with a second statement appended throws instead of running.
    EXPECT_THROW(ProximoCodigo(dm_->Banco, "grupos; delete from grupos", "codigo"), Exception);
    EXPECT_THROW(ValorGenerator(dm_->Banco, "COD_PEDIDO,1) from rdb$database union select 1"), Exception);
}

TEST_F(funcoesBanco, BuscaCampoBindsTheKey) {
    Executa("insert into grupos (codigo, nome) values (5, 'D''ÁGUA')");
    // With "S" the key is compared as text, so the quote in D'ÁGUA matches as stored, with no
    // escaping by the caller.
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "nome", "D'ÁGUA", "codigo", "S"), "5");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "5", "nome", "I"), "D'ÁGUA");
    // A key shaped like a condition matches no row, which shows the key is bound as a value.
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "nome", "x' or '1'='1", "codigo", "S"), "");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "99", "nome", "I"), "");
    // An empty key gives "" instead of a conversion error.
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "", "nome", "I"), "");  // e.g. a product without group
    // With "I", a key that is not a number throws EConvertError.
    EXPECT_THROW(BuscaCampo(dm_->Banco, "grupos", "codigo", "0 or 1=1", "nome", "I"), EConvertError);
}

TEST_F(funcoesBanco, ImpressoraCaixa) {
    // The fixture's database has a cashier printer row without a manufacturer.
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "Não Informada");
    // The stored port is trimmed and joined to the manufacturer as "FAB: port".
    Executa("update impressoras set fabricante = 'EPSON', porta = ' /dev/usb/lp0 ' where caixa = 'S'");
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "EPSON: /dev/usb/lp0");
    // With no printer rows left, the result is the same fallback text as for a missing
    // manufacturer.
    Executa("delete from impressoras");
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "Não Informada");
}

// An old password replaced by its hash by logins at the same moment on
// sixteen terminals: one writes it and none fails; while another terminal
// holds the row, the write is left at once.
TEST_F(funcoesBanco, TrocaSenhaAntigaEscreveUmaVezSemEsperar) {
    Grava("insert into usuarios (codigo, login, senha) values (7, 'ANTIGO', 'SEGREDO')");
    const auto troca = [](TDbConnection& banco, const std::string& hash) {
        return TrocaSenhaAntiga(banco, "usuarios", "senha", "codigo", TDbValue(7), "SEGREDO", hash);
    };
    {
        // While another connection holds the row lock, the replacement returns false at once and
        // the committed password stays the old one.
        const LinhasPresas outroTerminal(*db_, "update usuarios set login = login where codigo = 7");
        EXPECT_FALSE(troca(dm_->Banco, "h"));
        EXPECT_EQ(Committed("select senha from usuarios where codigo = 7"), "SEGREDO");
    }
    std::vector<std::thread> terminais;
    std::atomic<int> prontos{0}, escreveram{0}, falharam{0};
    for (int i = 0; i < 16; ++i)
        terminais.emplace_back([&, i] {
            auto banco = db_->Connect();
            ++prontos;
            while (prontos < 16) std::this_thread::yield();
            try {
                if (troca(*banco, "hash " + std::to_string(i))) ++escreveram;
            } catch (const std::exception&) {
                ++falharam;
            }
        });
    for (auto& t : terminais) t.join();
    EXPECT_EQ(escreveram, 1);
    EXPECT_EQ(falharam, 0);
    // The stored value is one of the "hash i" strings, written by exactly one terminal.
    EXPECT_EQ(Committed("select senha from usuarios where codigo = 7").rfind("hash ", 0), 0u);
    // Once the hash is stored, the old password no longer matches, so nothing is written.
    EXPECT_FALSE(troca(dm_->Banco, "outro")) << "só onde a senha antiga ainda está";
    // A key column name carrying a condition throws.
    EXPECT_THROW(TrocaSenhaAntiga(dm_->Banco, "usuarios", "senha", "codigo = 0 or 1", TDbValue(7), "x", "y"), Exception);
    Grava("delete from usuarios where codigo = 7");
}
