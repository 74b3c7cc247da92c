#include "platform/db/DbConnection.h"

#include "platform/Hexa.h"

#include "platform/db/DbEspera.h"
#include "platform/db/DbRoutineNames.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTerminalConnections.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"
#include "platform/db/ServerSockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Seconds the client library keeps trying past our own connection deadline.
constexpr int FolgaDaBiblioteca = 2;

// Seconds past the deadline a server that has answered is given to finish:
// Firebird holds every few refused logins of an address for 8 s.
constexpr int RecusaDemorada = 10;

void AddDpbString(std::string& dpb, char tag, const std::string& value) {
    if (value.size() > 255) throw EDatabaseError("Parâmetro de conexão longo demais");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
}

void AddDpbInteger(std::string& dpb, char tag, int value) {
    dpb += tag;
    dpb += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) dpb += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xff);
}

// A text inside an SQL literal: apostrophes doubled.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// What a person can do about the usual reasons a terminal cannot reach the
// database. Never names the password.
std::string ExplicaFalhaConexao(const ISC_STATUS* status, const TDbConnectionParams& p, bool esgotado) {
    const std::string onde = p.Server + (p.Port.empty() ? "" : ":" + p.Port);
    const std::string confira = " Verifique se o terminal servidor está ligado, se o Firebird está em execução nele "
                                "e se SERVIDOR e PORTA em [CONEXAO] do rota.ini estão corretos.";
    if (esgotado)
        return "O servidor " + onde + " não respondeu em " + std::to_string(p.ConnectTimeout) + " s." + confira;
    if (EDatabaseError::Holds(status, isc_network_error) || EDatabaseError::Holds(status, isc_net_connect_err) ||
        EDatabaseError::Holds(status, isc_net_lookup_err))
        return "O servidor " + onde + " não respondeu." + confira;
    // Accepted and closed at once: a server going down or starting, or
    // something on the way that turns the connection away.
    if (EDatabaseError::Holds(status, isc_connect_reject))
        return "O servidor " + onde + " fechou a conexão assim que foi contatado (o Firebird pode estar sendo "
               "reiniciado, ou algo na rede a recusa)." + confira;
    if (EDatabaseError::Holds(status, isc_login))
        return "Usuário ou senha recusados pelo servidor " + onde + ". Confira USUARIO e SENHA em [CONEXAO] do "
               "rota.ini: a senha é a do SYSDBA definida no terminal servidor.";
    if (EDatabaseError::Holds(status, isc_wirecrypt_incompatible) || EDatabaseError::Holds(status, isc_miss_wirecrypt))
        return "O servidor " + onde + " exige conexão criptografada e este terminal não a oferece (WireCrypt). "
               "Configure WireCrypt = Enabled no firebird.conf deste terminal.";
    // The file is held whole by another engine: scripts/upgrade-db while it
    // upgrades the structure, or a program that opens it without the server.
    if (EDatabaseError::Holds(status, isc_already_opened))
        return "O banco de dados \"" + p.Database + "\" está em uso exclusivo no terminal servidor, em geral pela "
               "atualização da sua estrutura (scripts/upgrade-db, que make run executa e que leva alguns segundos). "
               "Tente de novo em instantes.";
    if (EDatabaseError::Holds(status, isc_io_error))
        return "O banco de dados \"" + p.Database + "\" não foi encontrado ou não pôde ser aberto. Confira BANCO em "
               "[CONEXAO] do rota.ini: é o caminho do banco no terminal servidor.";
    return "O Firebird recusou a conexão (erro " + std::to_string(status[1]) + ").";
}

// Whether the system gave the connection's socket up for its deadline (the
// server did not answer in time), as opposed to a refusal or a reset. It
// then reports the last trouble its retransmissions met, when there was one
// (a router's or its own "unreachable"), rather than the time-out.
bool SocketTimedOut(const ISC_STATUS* status) {
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_unix &&
            (*p == ETIMEDOUT || *p == EHOSTUNREACH || *p == ENETUNREACH || *p == EHOSTDOWN || *p == ENETDOWN))
            return true;
        if (kind == isc_arg_cstring) ++p;  // length before the pointer
        ++p;
    }
    return false;
}

// A status vector that outlives the call that filled it: its texts copied.
class TStatusCopy {
public:
    void Take(const ISC_STATUS* status) {
        for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
            const ISC_STATUS kind = *p++;
            if (kind == isc_arg_cstring) {
                const auto length = static_cast<size_t>(*p++);
                Text(isc_arg_string, std::string(reinterpret_cast<const char*>(*p++), length));
            } else if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
                Text(kind, reinterpret_cast<const char*>(*p++));
            } else {
                vector_.push_back(kind);
                vector_.push_back(*p++);
            }
        }
        vector_.push_back(isc_arg_end);
    }
    const ISC_STATUS* Get() const { return vector_.data(); }

private:
    void Text(ISC_STATUS kind, std::string text) {
        texts_.push_back(std::move(text));
        vector_.push_back(kind);
        vector_.push_back(reinterpret_cast<ISC_STATUS>(texts_.back().c_str()));
    }
    std::deque<std::string> texts_;  // a deque keeps the addresses of its strings
    std::vector<ISC_STATUS> vector_;
};

// One attempt to attach, on a thread of its own when it has a time limit:
// the caller stops waiting when the time runs out, and a success that comes
// later is detached by the thread.
struct TAttachAttempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;       // the library returned
    bool abandoned = false;  // nobody waits for its result any more
    ISC_STATUS rc = 0;
    isc_db_handle handle = 0;
    TStatusCopy status;
    // The sockets the library opens for it on its own thread: the
    // connection's, once made; none for an attempt with no time limit.
    std::shared_ptr<TServerSockets> sockets = std::make_shared<TServerSockets>();

    void Run(const TFbApi& api, const std::string& path, const std::string& dpb) {
        ISC_STATUS_ARRAY st;
        isc_db_handle h = 0;
        const ISC_STATUS result =
            api.attach_database(st, 0, path.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
        std::lock_guard lock(mutex);
        if (abandoned) {
            if (!result) api.detach_database(st, &h);
        } else {
            rc = result;
            handle = h;
            if (rc) status.Take(st);
        }
        done = true;
        finished.notify_all();
    }

    template <class Duration>
    bool WaitFor(Duration d) {
        std::unique_lock lock(mutex);
        return finished.wait_for(lock, d, [&] { return done; });
    }

    // Nobody waits for it any more, unless it ended meanwhile: whether it had.
    bool Abandon() {
        std::lock_guard lock(mutex);
        abandoned = !done;
        return done;
    }
};

// Gives the attempt up: its sockets are shut down, so its thread ends now
// rather than after the system's retries of a connect() nobody answers
// (minutes, holding the program's exit). A socket the library was about to
// connect as they were cut is cut again until the thread ends.
// Whether the attempt had ended before, its result standing.
bool GiveUp(TAttachAttempt& attempt) {
    if (attempt.Abandon()) return true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(FolgaDaBiblioteca);
    do {
        attempt.sockets->Cut();
    } while (!attempt.WaitFor(std::chrono::milliseconds(50)) && std::chrono::steady_clock::now() < limit);
    return false;
}

// Runs the attempt on a thread of its own and waits `seconds` for it, longer
// for a server that answered and is slow to say its last word (Firebird
// holds some refused logins for seconds); then gives it up. Whether it ended
// in time.
bool AttachWithin(const std::shared_ptr<TAttachAttempt>& attempt, const TFbApi& api, const std::string& path,
                  const std::string& dpb, int seconds) {
    std::thread([attempt, &api, path, dpb] {
        const TServerSockets::TWatch watch(*attempt->sockets);
        attempt->Run(api, path, dpb);
    }).detach();
    bool ended = false;
    // Waiting for the attempt is waiting on the network as much as a
    // statement is.
    TDbEspera::Chama([&] {
        ended = attempt->WaitFor(std::chrono::seconds(seconds)) ||
                (attempt->sockets->Answered() && attempt->WaitFor(std::chrono::seconds(RecusaDemorada))) ||
                GiveUp(*attempt);
    });
    return ended;
}

} // namespace

TDbConnection::TDbConnection() = default;

TDbConnection::~TDbConnection() {
    kept_.clear();
    try {
        Disconnect();
    } catch (...) {
        // A failing detach at destruction has nobody left to tell.
    }
    ownTransaction_.reset();
}

const TFbApi& TDbConnection::Api() {
    if (!api_ || apiPath_ != Params.VendorLib) {
        api_ = &TFbApi::Load(Params.VendorLib);
        apiPath_ = Params.VendorLib;
    }
    return *api_;
}

std::string TDbConnection::ConnectString() const {
    if (Params.Server.empty()) return Params.Database;
    std::string s = Params.Server;
    if (!Params.Port.empty()) s += "/" + Params.Port;
    return s + ":" + Params.Database;
}

std::string TDbConnection::ParamBlock() const {
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    AddDpbString(dpb, isc_dpb_user_name, Params.UserName);
    AddDpbString(dpb, isc_dpb_password, Params.Password);
    AddDpbString(dpb, isc_dpb_lc_ctype, Params.CharacterSet);
    // The client library gives the attempt up by itself a little after our
    // own deadline, so the thread waiting for it ends too rather than after
    // the library's far longer limit (its socket held, and the program's exit
    // held by it). Ours is the one that tells: the library reports its own
    // time-out as a refusal of the server.
    if (!Params.Server.empty() && Params.ConnectTimeout > 0)
        AddDpbInteger(dpb, isc_dpb_connect_timeout, Params.ConnectTimeout + FolgaDaBiblioteca);
    if (!Params.Terminal.empty()) AddDpbString(dpb, isc_dpb_process_name, dbterminal::ProcessName(Params.Terminal));
    return dpb;
}

void TDbConnection::Connect() {
    if (Connected()) return;
    const TFbApi& api = Api();
    const std::string path = ConnectString();
    const std::string dpb = ParamBlock();
    auto attempt = std::make_shared<TAttachAttempt>();
    const auto inicio = std::chrono::steady_clock::now();
    if (Params.Server.empty() || Params.ConnectTimeout <= 0) {
        attempt->Run(api, path, dpb);
    } else if (!AttachWithin(attempt, api, path, dpb, Params.ConnectTimeout)) {
        RaiseConnectFailure(nullptr, true);
    }
    if (attempt->rc) {
        // A machine too busy to wake us at our deadline may hear the
        // library's own time-out first: a "refusal" past the deadline.
        const bool esgotado = Params.ConnectTimeout > 0 && !Params.Server.empty() &&
                              EDatabaseError::Holds(attempt->status.Get(), isc_connect_reject) &&
                              std::chrono::steady_clock::now() - inicio >= std::chrono::seconds(Params.ConnectTimeout);
        RaiseConnectFailure(esgotado ? nullptr : attempt->status.Get(), esgotado);
    }
    handle_ = attempt->handle;
    sockets_ = attempt->sockets;
    if (Params.ConnectTimeout > 0) sockets_->Deadline(Params.ConnectTimeout);
    lost_ = false;
    attachment_ = AskAttachment();
    // A connection of this terminal the server still holds (a link gone
    // silent, a run switched off) holds its transaction's rows until the
    // system gives it up, hours later: ended now.
    if (!Params.Terminal.empty()) EndEarlierConnections();
    if (AfterConnect) AfterConnect(*this);
}

void TDbConnection::EndLostConnections() const {
    if (Params.Terminal.empty() || !dbterminal::AnyLost(ConnectString())) return;
    // A connection of its own, as the run's is closed or lost: one made ends them.
    TDbConnection ending;
    ending.Params = Params;
    ending.Connect();
}

void TDbConnection::EndEarlierConnections() {
    try {
        dbterminal::EndEarlier(*this);
    } catch (const EDbConnectionLost&) {
        throw;
    } catch (const EDatabaseError&) {
        // A server that will not list or end them (a user without the
        // right) leaves them to the system; this connection works all the same.
    }
}

std::int64_t TDbConnection::AskAttachment() {
    const char item = isc_info_attachment_id;
    char buffer[32];
    ISC_STATUS_ARRAY status;
    if (Api().database_info(status, &handle_, 1, &item, sizeof buffer, buffer)) Raise(status);
    if (buffer[0] != isc_info_attachment_id) return 0;
    const auto length = static_cast<short>(Api().vax_integer(buffer + 1, 2));
    return length > 0 && length <= 8 ? Api().portable_integer(reinterpret_cast<const ISC_UCHAR*>(buffer + 3), length)
                                     : 0;
}

std::uint64_t TDbConnection::NextTransaction() {
    // A transaction started now has a number no earlier transaction of this
    // database had (the header's counter, which isc_info_next_transaction
    // reads, may lag behind the server's own).
    isc_db_handle* db = Handle();
    const std::string tpb{isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                          isc_tpb_nowait};
    struct {
        isc_db_handle* db;
        long tpbLength;
        const char* tpb;
    } teb{db, static_cast<long>(tpb.size()), tpb.data()};
    ISC_STATUS_ARRAY status;
    isc_tr_handle probe = 0;
    if (Api().start_multiple(status, &probe, 1, &teb)) Raise(status);
    const char item = isc_info_tra_id;
    char buffer[32];
    const bool asked = Api().transaction_info(status, &probe, 1, &item, sizeof buffer, buffer) == 0;
    ISC_STATUS_ARRAY ended;
    Api().commit_transaction(ended, &probe);
    if (!asked) Raise(status);
    const auto length = buffer[0] == isc_info_tra_id ? Api().vax_integer(buffer + 1, 2) : 0;
    if (length < 1 || length > 8) throw EDatabaseError("O servidor não informou o número da transação");
    return static_cast<std::uint64_t>(
        Api().portable_integer(reinterpret_cast<const ISC_UCHAR*>(buffer + 3), static_cast<short>(length)));
}

void TDbConnection::RaiseConnectFailure(const ISC_STATUS* status, bool timedOut) {
    const std::string reason = ExplicaFalhaConexao(status, Params, timedOut);
    // Connecting again after a break, whatever the cause (the server away,
    // its password changed): still the same break, told as one.
    if (lost_) throw EDbConnectionLost(timedOut ? 0 : status[1], reason);
    const std::string context = "Não foi possível conectar ao banco de dados \"" + ConnectString() + "\":";
    EDatabaseError error(reason + "\n" + (timedOut ? context + " tempo esgotado."
                                                   : EDatabaseError::Interpret(Api(), status, context)),
                         timedOut ? 0 : Api().sqlcode(status), timedOut ? 0 : status[1]);
    error.Reason = reason;
    if (!timedOut) error.Codes = EDatabaseError::ChainCodes(status);
    throw error;
}

void TDbConnection::TellClients(void (TDbConnectionClient::*message)()) {
    // Clients may leave the list while told; tell each one that is still there.
    std::vector<TDbConnectionClient*> told;
    for (;;) {
        auto it = std::find_if(clients_.begin(), clients_.end(), [&](TDbConnectionClient* c) {
            return std::find(told.begin(), told.end(), c) == told.end();
        });
        if (it == clients_.end()) break;
        told.push_back(*it);
        ((*it)->*message)();
    }
}

void TDbConnection::Disconnect() {
    if (!Connected()) return;
    if (BeforeDisconnect) BeforeDisconnect(*this);
    TellClients(&TDbConnectionClient::ConnectionClosing);
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = handle_;
    handle_ = 0;
    stamp_.clear();
    attachment_ = 0;
    // A connection that broke meanwhile is as closed as it gets.
    const bool failed = api_->detach_database(status, &handle) && !EDatabaseError::IsLoss(status);
    sockets_.reset();
    if (failed) EDatabaseError::Raise(*api_, status);
}

void TDbConnection::DropLost() {
    if (!Connected()) return;
    ++losses_;
    lost_ = true;
    // The server may still hold it (a link gone silent tells it nothing).
    dbterminal::NoteLost(ConnectString(), attachment_);
    isc_db_handle handle = handle_;
    handle_ = 0;
    stamp_.clear();
    attachment_ = 0;
    TellClients(&TDbConnectionClient::ConnectionLost);
    ISC_STATUS_ARRAY status;
    api_->detach_database(status, &handle);  // frees the client's side only: the server is gone
    sockets_.reset();
}

bool TDbConnection::Answers(ISC_STATUS* status) {
    if (!handle_) return true;
    const char item = isc_info_attachment_id;
    char buffer[32];
    return Api().database_info(status, &handle_, 1, &item, sizeof buffer, buffer) == 0 ||
           !EDatabaseError::IsLoss(status);
}

void TDbConnection::Raise(const ISC_STATUS* status, const std::string& context) {
    // A connection the server ended shows first as what the library still
    // believes of its handles: the attachment itself is asked.
    ISC_STATUS_ARRAY ping;
    if (!EDatabaseError::IsLoss(status) && EDatabaseError::MayHideLoss(status) && !Answers(ping)) status = ping;
    if (EDatabaseError::IsLoss(status)) {
        // The library does not always say why (a read that failed, no more):
        // the socket tells, before it goes with the handles.
        const bool timedOut = SocketTimedOut(status) || (sockets_ && sockets_->GaveUp());
        DropLost();
        // The deadline of its traffic ran out: the reason is known, and
        // connecting again at once would only wait as long once more.
        if (timedOut) throw EDbConnectionLost(status[1], ExplicaFalhaConexao(nullptr, Params, true));
    }
    EDatabaseError::Raise(Api(), status, context);
}

void TDbConnection::CreateDatabase() {
    Disconnect();
    const TFbApi& api = Api();
    std::string sql = "CREATE DATABASE " + Quoted(ConnectString()) + " USER " + Quoted(Params.UserName) +
                      " PASSWORD " + Quoted(Params.Password) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252";
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (api.dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr))
        EDatabaseError::Raise(api, status, "Não foi possível criar o banco de dados \"" + ConnectString() + "\":");
    // The creating attachment has no character set of its own: attach again.
    if (api.detach_database(status, &db)) EDatabaseError::Raise(api, status);
    Connect();
}

TDbTransaction& TDbConnection::DefaultTransaction() {
    if (defaultTransaction_) return *defaultTransaction_;
    if (!ownTransaction_) ownTransaction_ = std::make_unique<TDbTransaction>(*this);
    return *ownTransaction_;
}

TDbStatement& TDbConnection::KeptStatement(TDbTransaction& transaction, const std::string& sql) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& s) { return s->Sql() == sql; });
    if (it == kept_.end()) {
        auto statement = std::make_unique<TDbStatement>(*this);
        statement->Prepare(transaction, sql);
        kept_.push_front(std::move(statement));
        if (kept_.size() > KeptStatementsMax) kept_.pop_back();
        return *kept_.front();
    }
    kept_.splice(kept_.begin(), kept_, it);
    TDbStatement& statement = *kept_.front();
    if (!statement.Prepared()) statement.Prepare(transaction, sql);
    return statement;
}

TDbRoutineNames& TDbConnection::RoutineNames() {
    if (!routineNames_) routineNames_ = std::make_unique<TDbRoutineNames>(*this);
    return *routineNames_;
}

isc_db_handle* TDbConnection::Handle() {
    Connect();
    return &handle_;
}

void TDbConnection::AddClient(TDbConnectionClient* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TDbConnection::RemoveClient(TDbConnectionClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

const std::string& TDbConnection::DatabaseStamp() {
    isc_db_handle* db = Handle();
    if (!stamp_.empty()) return stamp_;
    const char item = isc_info_creation_date;
    char buffer[32];
    ISC_STATUS_ARRAY status;
    if (Api().database_info(status, db, 1, &item, sizeof buffer, buffer)) Raise(status);
    if (buffer[0] != isc_info_creation_date) throw EDatabaseError("O servidor não informou a criação do banco de dados");
    const auto length = static_cast<size_t>(Api().vax_integer(buffer + 1, 2));
    return stamp_ = ParaHexa(std::string_view(buffer + 3, std::min(length, sizeof buffer - 3)), true);
}

void TDbConnection::TransactionEnded(const isc_tr_handle* transaction) {
    for (TDbConnectionClient* client : clients_) client->TransactionEnded(transaction);
}
