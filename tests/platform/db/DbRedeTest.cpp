// A terminal reaching the server terminal's database over the network: the
// connection is encrypted, and the usual failures are explained without the
// password.
#include <gtest/gtest.h>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/ServidorFirebirdRede.h"

namespace {

std::string FalhaAoConectar(TDbConnectionParams p) {
    TDbConnection c;
    c.Params = std::move(p);
    try {
        c.Connect();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "conectou";
}

}  // namespace

TEST(DbRede, EncryptedConnectionAndExplainedFailures) {
    if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
    ServidorFirebirdRede servidor;
    TempDatabase banco(servidor.Acesso());
    {
        auto c = banco.Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') as CRIPTO from rdb$database");
        q.Open();
        EXPECT_EQ(q.FieldByName("CRIPTO").AsString(), "TRUE");
    }

    TDbConnectionParams errada = banco.Params();
    errada.Password = "senha-errada-123";
    const std::string recusada = FalhaAoConectar(errada);
    EXPECT_NE(recusada.find("Usuário ou senha recusados pelo servidor 127.0.0.2:"), std::string::npos) << recusada;
    EXPECT_EQ(recusada.find("senha-errada-123"), std::string::npos);

    TDbConnectionParams semServidor = banco.Params();
    semServidor.Port = "1";  // nothing listens there
    const std::string calado = FalhaAoConectar(semServidor);
    EXPECT_NE(calado.find("O servidor 127.0.0.2:1 não respondeu"), std::string::npos) << calado;
    EXPECT_EQ(calado.find(servidor.Acesso().Senha), std::string::npos);
}
