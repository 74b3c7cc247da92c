// A value repeated in a key, met by a save through the handler guard, whose
// text is not plain ASCII (a login typed with accents, as Brazilian names
// are): stored by another terminal it is a real repetition, only in another
// terminal's save still in progress it is told as held by that save. The
// database keeps its text in WIN1252 and the terminal talks UTF-8 with it:
// the refusal's key text must be read back as the value that repeats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/uGuarda.h"
#include "tests/support/pos/udmFixture.h"

namespace {

class ChaveAlheiaAcentuada : public ModuloDados {
protected:
    static void SetUpTestSuite() { CriaBancoNoServidor(); }
    void SetUp() override {
        if (!db_) GTEST_SKIP() << "sem servidor Firebird em 127.0.0.1";
        ModuloDados::SetUp();
        dm_->transacao.LockTimeout = 1;
        dm_->transacao.Rollback();
    }
    std::vector<std::string> Salva(const std::string& sql) {
        dialogos_->ClearShown();
        ExecutaComGuarda([&] {
            Executa(sql);
            dm_->transacao.CommitRetaining();
        });
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }
    void Outro(TDbConnection& outra, TDbTransaction& t, const std::string& sql) {
        TDbQuery q(outra, &t);
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

const std::string PresoAcentuado =
    "Não foi possível gravar: o registro está preso por uma gravação em andamento no computador do servidor. "
    "Espere essa gravação terminar e tente de novo; se aquele terminal foi desligado ou perdeu a rede, o servidor "
    "desfaz a gravação dele em cerca de 2 minutos. Nada foi gravado.";
const std::string LoginJaExiste = "Não foi possível gravar: já existe um usuário com este login.";

TEST_F(ChaveAlheiaAcentuada, ALoginWithAccentsIsToldHeldWhileUnstoredAndRepeatedOnceStored) {
    int codigo = 900;
    for (const std::string login : {"JOÃO", "CONCEIÇÃO", "ÂNGELA D'ÁVILA", "A, \"LOGIN\" = 'B"}) {
        SCOPED_TRACE(login);
        std::string texto;  // as an SQL literal
        for (char c : login) texto += c == '\'' ? std::string("''") : std::string(1, c);
        const auto insere = [&](const std::string& valor) {
            return "insert into usuarios (codigo, login, senha) values (" + std::to_string(++codigo) + ", '" + valor +
                   "', 'x')";
        };
        auto outra = db_->Connect();
        {
            // Only in the other terminal's save in progress.
            TDbTransaction segura(*outra);
            Outro(*outra, segura, insere(texto));
            EXPECT_EQ(Salva(insere(texto)), std::vector<std::string>{PresoAcentuado});
            segura.Commit();
        }
        // Stored, while the other terminal saves another user: a repetition.
        TDbTransaction escreve(*outra);
        Outro(*outra, escreve, insere("VIZINHO" + std::to_string(codigo)));
        EXPECT_EQ(Salva(insere(texto)), std::vector<std::string>{LoginJaExiste});
        escreve.Rollback();
    }
    GravaTodos({"delete from usuarios where codigo > 899"});
}

} // namespace
