#pragma once
// The shared data module: the one database connection and transaction of the
// main thread, the terminal's settings read from rota.ini, the shared
// datasets with their record rules, the script runner and the window that
// shows the fiscal component's steps. One instance (DM) lives for the run.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbMemTable.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TransacaoOciosa.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscMail.h"
#include "printing/receipt/FiscNFeDANFCeReport.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uRota.h"

class TDMRest;
class TfStatus;

class TDM {
public:
    // Reads rota.ini in the program folder, configures the connection and
    // tests it, reading the version of the database's structure. A failed
    // test, or a database of an older or newer version than this program's,
    // shows its error dialog and leaves ConexaoFalhou() true: the program
    // then ends. A database held by the upgrade offers to try again; a
    // server out of reach is tried again a few times, then the cashier is
    // asked whether to try again.
    TDM();
    // The same with the folder given (with its trailing "/").
    explicit TDM(std::string pastaPrograma);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    bool ConexaoFalhou() const { return conexaoFalhou_; }
    // A connection made during the run (again after a break, or a server
    // restarted for the upgrade; the REST server's too) to a structure of
    // another version is closed and refused with the start's message, as a
    // break that lasts (EDbConnectionRefused, told by that message alone): nothing is done on it. Safe from
    // any thread: it reads only the connection given and the settings.
    void ConfereVersao(TDbConnection& conexao) const;

    // The operator logged in: kept in the connection's session variable
    // OPERADOR (set again after every reconnection), which the database
    // records as responsible for a cancelled line, beside the terminal's
    // number (session variable TERMINAL, set on every connection).
    void DefineOperador(const std::string& login);
    // A break of Banco is told to the user once: true the first time this
    // is asked after Banco broke again.
    bool PrimeiroAvisoDePerda();

    // Runs the script as one EXECUTE BLOCK on Banco and transacao and
    // commits it (commit-retaining): "SUCESSO"; an empty script runs nothing:
    // "A requisição está vazia". A failure is rolled back (rollback-retaining)
    // and raised again. An EXECUTE BLOCK holds at most 255 inserts: larger
    // batches are the caller's to run as prepared statements.
    std::string executascript(const std::string& script);

    // The fiscal component's status event: 0 hides the status window, 1 to 11
    // show the step's text, every status lets pending messages run once.
    void NFCeStatusChange(int status);
    TfStatus* fStatus() const { return fStatus_.get(); }

    // Run after the handler guard told units whose commit had stayed in
    // doubt (the main window reads the register's state again).
    std::function<void()> DuvidasContadas;

    TDbConnection Banco;
    // The main thread's transaction: ended whenever the screen goes idle
    // with nothing written in it (transacaoOciosa_), so windows kept open all
    // evening hold no row versions back.
    TDbTransaction transacao{Banco};
    TDbScript qScriptSQL{Banco, &transacao};
    // The NFC-e issue this terminal broke off when its connection was lost:
    // its order, its row's code, whether its document may have left for the
    // authority, and its commit while in doubt. The next issue of that order
    // takes it up (pos/nfce).
    struct TEmissaoInterrompida {
        int Pedido = 0;
        int Codigo = 0;
        bool Enviada = false;
        TGravacaoUnica Resposta;
    };
    TEmissaoInterrompida EmissaoInterrompida;
    TDbScript fdsConfirmarPedido{Banco, &transacao};

    TDbDataSet qConfig{Banco};
    TDbDataSet qimpcaixa{Banco};
    TDbDataSet qcaixa{Banco, &transacao};
    TDbDataSet qlogin{Banco};
    TDbMemTable tabLogin;  // the logged-in user's row, copied at login

    // Scratch datasets: closed, given their statement and run by each user.
    TDbDataSet qmuda{Banco, &transacao};
    TDbDataSet qaux{Banco};
    TDbDataSet qaux2{Banco};
    TDbDataSet qpendentes{Banco};

    // Registrations, with their record rules.
    TDbDataSet qAcabamento{Banco};
    TDbDataSet qApagar{Banco};
    TDbDataSet qClientes{Banco};
    TDbDataSet qConvenios{Banco};
    TDbDataSet qFiscal{Banco};
    TDbDataSet qFormasPagto{Banco};
    TDbDataSet qFornecedores{Banco};
    TDbDataSet qGarcon{Banco};
    TDbDataSet qGrupos{Banco};
    TDbDataSet qComplementos{Banco};  // of the current group of qGrupos
    TDbDataSet qImpressoras{Banco};
    TDbDataSet qProdutos{Banco};
    TDbDataSet qIt_Combo{Banco};      // of the current product of qProdutos
    TDbDataSet qUsuarios{Banco};
    TDbDataSet qentradas{Banco};      // stock entries with product and supplier names
    static const char* const SqlEntradas;  // its statement, to which a condition is added

    // Cash register: supplies and withdrawals of the register :caixa, with
    // their record rules (a new row belongs to the register open when it is
    // made, and is written only while that register is still open); registers opened between :ini and :fim, and the
    // summaries of the current one, which open, move and close with it.
    TDbDataSet qSangria{Banco};
    TDbDataSet qConsCaixas{Banco};
    TDbDataSet qResumoGarcon{Banco};
    TDbDataSet qResumoServicos{Banco};
    TDbDataSet qresumoCouvert{Banco};
    TDbDataSet qResumoPedidos{Banco};      // deleting a row deletes its order
    TDbDataSet qResumoItensPedido{Banco};  // lines of the current order
    TDbDataSet qResumoPerdas{Banco};
    TDbDataSet qResumoCancelamento{Banco};
    TDbDataSet qVendasExcluidas{Banco};  // sales deleted from the register
    TDbDataSet qItensExcluidos{Banco};   // lines of the current deleted sale

    // Sales floor: open tabs and the lines of the current one, every open
    // line (register closing), product tiles, product search, and the
    // active complements of the group :codigo.
    TDbDataSet qpedidos{Banco};
    TDbDataSet qitenspedidos{Banco};
    TDbDataSet qperdas{Banco};
    TDbDataSet qProdGrid{Banco};
    TDbDataSet qpesqProd{Banco};
    TDbDataSet qconsComplementos{Banco};

    // Reports of the back office. qconsCompras has no statement of its own:
    // the purchase-suggestion screen gives it by the option chosen.
    TDbDataSet qconsPerdas{Banco};
    TDbDataSet qconsCancelamentos{Banco};
    TDbDataSet qconsMaisVendidos{Banco};
    TDbDataSet qconsCompras{Banco};
    TDbDataSet qconsComGarcon{Banco};
    TDbDataSet qconsNFCe{Banco};
    TDbDataSet qFichaProd{Banco};

    // Fiscal code tables and lookups.
    TDbDataSet qNCM{Banco};
    TDbDataSet qCEST{Banco};
    TDbDataSet qCFOP{Banco};
    TDbDataSet qProdOrig{Banco};
    TDbDataSet qCSTICMS{Banco};
    TDbDataSet qCSOSN{Banco};
    TDbDataSet qCSTPISCOFINS{Banco};
    TDbDataSet qCSTIPI{Banco};
    TDbDataSet qFpagNFCE{Banco};
    TDbDataSet qUnidades{Banco};
    TDbDataSet qPesqCidades{Banco};

    // The fiscal component, its 80 mm receipt and its mail sender, linked and
    // set up once; ConfiguraNFCe applies the settings row before every use.
    TFiscNFe NFCe;
    TFiscNFeDANFCeReport DANFCe;
    // Its mail sender: the back office sets the real server before sending.
    TFiscMail FiscMail1;
    // FiscMail1 set up from the settings row as it is now (another terminal
    // may have changed it, so qConfig is read again): server, login, sender
    // and security of the NFC-e e-mail account.
    TFiscMail& ConfiguraEmail();

    // The loyalty client: created by the program's composition, which hands
    // it in once the database is reachable; null when there is none.
    TDMRest* DMRest = nullptr;

    // Folder of the program, with its trailing "/".
    std::string vcam;

    // The terminal's settings (rota.ini), read when the module is made.
    TRota rota;

    // From the settings row.
    std::string vMEI;
    std::string vsenhacouvert, vpedesenhacouvert;
    // XML file of the last NFC-e issued.
    std::string vxml;

private:
    void ConfiguraBanco();
    // Connects, reads the version of the structure (0 when the database
    // records none) and disconnects.
    int LeVersaoDoBanco();
    // The version of the structure, read on a connection made.
    static int VersaoNaConexao(TDbConnection& conexao);
    // LeVersaoDoBanco at start: a database held by the upgrade is told with
    // its reason alone and tried again while the user asks; any other
    // failure shows the start-up error. Nullopt when it did not connect.
    std::optional<int> ConectaNaPartida();
    // Shows that the start connects again, for the pause before the attempt.
    void EsperaNovaTentativa();
    // The refusal of a database older or newer than this program.
    std::string BancoAnterior(int versao) const;
    std::string BancoPosterior(int versao) const;
    void LeMEI();
    void LigaEventos();
    void LigaCadastros();
    void LigaProdutos();
    std::string OutroComOMesmo(TDbRecordSet& r, const char* tabela, const char* campo, const std::string& comparacao);
    void RecusaBarrasRepetido(TDbRecordSet& produto);
    void RecusaGrupoRepetido(TDbRecordSet& grupo);
    void LigaPessoas();
    void LigaSenhas();
    void LigaCaixa();
    void ConfereCaixaAberto(TDbRecordSet& r);
    void LigaVendas();
    void LigaRelatorios();
    void LigaTabelasFiscais();
    void LigaNFCe();

    void GravaSessao();

    TTransacaoOciosa transacaoOciosa_{transacao};
    bool conexaoFalhou_ = false;
    // Set once the start found the database of this program's version:
    // every connection made after it checks the version again.
    bool versaoConferida_ = false;
    std::string operador_;
    int perdaAvisada_ = 0;
    std::shared_ptr<TDbUnitsInDoubt> unidadesEmDuvida_;
    std::unique_ptr<TfStatus> fStatus_;
};

// The one instance: set while a TDM exists.
extern TDM* DM;
