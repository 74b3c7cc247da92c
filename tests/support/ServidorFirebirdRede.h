#pragma once
// A Firebird server of its own for a test, as a server terminal of a bar
// would run it: reached over the network on one address (127.0.0.2 by
// default) and a free port, with encrypted connections only and a SYSDBA
// password of its own. It runs from a private configuration folder (its own
// firebird.conf, security database and lock files), so the shared server of
// the other tests is untouched. Stopped and removed with the object.
#include <sys/types.h>

#include <string>

#include "tests/support/TempDatabase.h"

class ServidorFirebirdRede {
public:
    explicit ServidorFirebirdRede(std::string endereco = "127.0.0.2", std::string senha = "Rede-Bar-2024");
    ~ServidorFirebirdRede();
    ServidorFirebirdRede(const ServidorFirebirdRede&) = delete;
    ServidorFirebirdRede& operator=(const ServidorFirebirdRede&) = delete;

    TServidorBanco Acesso() const { return {endereco_, std::to_string(porta_), senha_}; }
    // A folder for the server's databases.
    const std::string& Pasta() const { return pasta_; }

    // Stops the server program at once (killed: the system closes its
    // clients' connections, as on any stop of the program), and starts it
    // again on the same address and port.
    void Parar();
    void Iniciar();
    // Stops the server, gives SYSDBA a new password and starts it again, as
    // scripts/start-firebird senha does.
    void TrocarSenha(const std::string& senha);

    // Whether the Firebird server program is installed here.
    static bool Disponivel();

private:
    void Configurar();
    void DefinirSenha();
    void Esperar();

    std::string endereco_;
    std::string senha_;
    int porta_ = 0;
    std::string raiz_;
    std::string pasta_;
    pid_t pid_ = -1;
};
