#pragma once
// The loyalty data module. For now it holds the loyalty server's settings of
// section FIDELIDADE of rota.ini; the remote connection and the upload of
// the queue are built on these.
#include <string>

class TDMRest {
public:
    // Reads HOST, PORTA, LOGIN, SENHA and RELOAD of the rota.ini given,
    // writing back the default of each key that is missing, empty or zero.
    explicit TDMRest(const std::string& arquivoRota);

    std::string vHost;
    int vPorta = 0;
    std::string vLogin;
    std::string vSenha;  // a secret: never logged nor shown
    int vReload = 0;     // minutes between uploads of the queue
};
