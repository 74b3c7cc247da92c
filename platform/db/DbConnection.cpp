#include "platform/db/DbConnection.h"

#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"

#include <algorithm>

namespace {

void AddDpbString(std::string& dpb, char tag, const std::string& value) {
    if (value.size() > 255) throw EDatabaseError("Parâmetro de conexão longo demais");
    dpb += tag;
    dpb += static_cast<char>(value.size());
    dpb += value;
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
// database; empty for the others. Never names the password.
std::string ExplicaFalhaConexao(const ISC_STATUS* status, const std::string& servidor, const std::string& porta) {
    const std::string onde = servidor + (porta.empty() ? "" : ":" + porta);
    if (EDatabaseError::Holds(status, isc_network_error) || EDatabaseError::Holds(status, isc_net_connect_err) ||
        EDatabaseError::Holds(status, isc_net_lookup_err))
        return "O servidor " + onde + " não respondeu. Verifique se o terminal servidor está ligado, se o Firebird "
               "está em execução nele e se SERVIDOR e PORTA em [CONEXAO] do rota.ini estão corretos.";
    if (EDatabaseError::Holds(status, isc_login))
        return "Usuário ou senha recusados pelo servidor " + onde + ". Confira USUARIO e SENHA em [CONEXAO] do "
               "rota.ini: a senha é a do SYSDBA definida no terminal servidor.";
    if (EDatabaseError::Holds(status, isc_wirecrypt_incompatible) || EDatabaseError::Holds(status, isc_miss_wirecrypt))
        return "O servidor " + onde + " exige conexão criptografada e este terminal não a oferece (WireCrypt). "
               "Configure WireCrypt = Enabled no firebird.conf deste terminal.";
    return {};
}

} // namespace

TDbConnection::TDbConnection() = default;

TDbConnection::~TDbConnection() {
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
    return dpb;
}

void TDbConnection::Connect() {
    if (Connected()) return;
    const TFbApi& api = Api();
    std::string path = ConnectString();
    std::string dpb = ParamBlock();
    ISC_STATUS_ARRAY status;
    if (api.attach_database(status, 0, path.c_str(), &handle_, static_cast<short>(dpb.size()), dpb.data())) {
        handle_ = 0;
        std::string contexto = "Não foi possível conectar ao banco de dados \"" + path + "\":";
        const std::string explicacao = ExplicaFalhaConexao(status, Params.Server, Params.Port);
        if (!explicacao.empty()) contexto = explicacao + "\n" + contexto;
        EDatabaseError::Raise(api, status, contexto);
    }
    if (AfterConnect) AfterConnect(*this);
}

void TDbConnection::Disconnect() {
    if (!Connected()) return;
    if (BeforeDisconnect) BeforeDisconnect(*this);
    // Clients may leave the list while told; tell each one that is still there.
    std::vector<TDbConnectionClient*> told;
    for (;;) {
        auto it = std::find_if(clients_.begin(), clients_.end(), [&](TDbConnectionClient* c) {
            return std::find(told.begin(), told.end(), c) == told.end();
        });
        if (it == clients_.end()) break;
        told.push_back(*it);
        (*it)->ConnectionClosing();
    }
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = handle_;
    handle_ = 0;
    if (api_->detach_database(status, &handle)) EDatabaseError::Raise(*api_, status);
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
