/*
 * Fills the loyalty server's settings from section FIDELIDADE of the given rota.ini, using
 * defaults where needed, then has TRotaIni write those defaults back.
 */
#include "pos/uDMRest.h"

#include "pos/uRotaIni.h"

namespace {

constexpr const char* Secao = "FIDELIDADE";

} // namespace

TDMRest::TDMRest(const std::string& arquivoRota) {
    TRotaIni rota(arquivoRota);
    vHost = rota.Texto(Secao, "HOST", "localhost");
    vPorta = rota.Inteiro(Secao, "PORTA", 82);
    vLogin = rota.Texto(Secao, "LOGIN", "belmor");
    vSenha = rota.Texto(Secao, "SENHA", "dorvanix@7304");
    vReload = rota.Inteiro(Secao, "RELOAD", 10);
    rota.GravaPadroes();
}
