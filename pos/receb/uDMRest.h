#pragma once
// The loyalty data module: the loyalty server's settings (section FIDELIDADE
// of rota.ini), the remote connection `base`, the remote card query
// qRDWCartoes, and the timer that uploads the local queue pontos_pendentes
// every RELOAD minutes while the feature is on (rota.ini ATIVO = "S").
// Works on the connection and transaction it is given.
#include <memory>
#include <string>

#include "platform/Currency.h"
#include "platform/db/DbMemTable.h"
#include "pos/core/uRota.h"
#include "pos/receb/uClienteFidelidade.h"

class TDbConnection;
class TDbTransaction;

class QTimer;

class TDMRest {
public:
    // Takes the loyalty server and RELOAD from the terminal's settings,
    // configures the connection and starts the upload timer when the
    // feature is on (vFidelidade "S") and an application runs. The settings,
    // the connection and the transaction outlive the module.
    TDMRest(const TRota& rota, TDbConnection& banco, TDbTransaction& transacao);
    ~TDMRest();  // stops the timer
    TDMRest(const TDMRest&) = delete;
    TDMRest& operator=(const TDMRest&) = delete;

    std::string vHost;
    int vPorta = 0;
    std::string vLogin;
    std::string vSenha;  // a secret: never logged nor shown
    int vReload = 0;     // minutes between uploads of the queue

    TClienteFidelidade base;
    // The remote card query: the common text, then the ending a caller gives.
    TDbMemTable qRDWCartoes;
    std::unique_ptr<QTimer> Timer1;

    // The common text of the card query (parameter :grupo).
    static const char* const SqlCartoes;

    // Opens qRDWCartoes with SqlCartoes + `final` (grupo := vGrupo,
    // plus the parameters of the ending). Raises on a failure.
    void AbreCartoes(const std::string& final, TParametrosFidelidade params);
    void FechaCartoes() { qRDWCartoes.Close(); }

    // Remote execution of a statement: the error text, empty on success.
    std::string ExecutaRemoto(const std::string& sql, const TParametrosFidelidade& params);

    // The internet check against vcknet (rota.ini FIDELIDADE CKNET).
    bool TemInternet();
    // TemInternet and the loyalty server answering.
    bool ServidorFidelidadeAtivo();
    // Queues the loyalty ticket, then records the consumption on the server
    // or, when it cannot, in the local queue (kind "C"). Always 1.
    int RegistraConsumoFidelidade(const std::string& cartao, int empresa, Currency valor);
    // Uploads the queue in key order and deletes exactly the rows the server
    // accepted.
    void Timer1Timer();

private:
    void Timer1Tick();
    void GravaPendente(const std::string& cartao, int empresa, Currency valor, const char* tipo);

    const TRota& rota_;
    TDbConnection& banco_;
    TDbTransaction& transacao_;
};

// The loyalty module of the running data module; raises Exception when it
// was not created.
TDMRest& ModuloFidelidade();
