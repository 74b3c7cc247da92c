#include "pos/core/udm.h"

#include <optional>

#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ProcessMessages.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uStatus.h"

TDM* DM = nullptr;

namespace {

std::optional<std::string> TextoDoStatus(int status) {
    static const char* const textos[] = {
        "Verificando Status do servico...",
        "Enviando dados da NFe...",
        "Recebendo dados da NFe...",
        "Consultando NFe...",
        "Enviando cancelamento de NFe...",
        "Enviando pedido de Inutilização...",
        "Consultando Recibo de Lote...",
        "Consultando Cadastro...",
        "Enviando Email...",
        "Enviando Carta de Correção...",
        "Enviando Evento...",
    };
    if (status < 1 || status > 11) return std::nullopt;
    return textos[status - 1];
}

// The reason of a failed connection, on a line of its own: the one the
// database layer found, or our own text; Firebird's own text (in English) is
// not for the cashier.
std::string MotivoDaFalha(const std::exception& e) {
    const auto* erro = dynamic_cast<const EDatabaseError*>(&e);
    if (erro && !erro->Reason.empty()) return "\r" + erro->Reason;
    if (erro && erro->GdsCode != 0) return "";
    return "\r" + std::string(e.what());
}

// The structure's version this program was built for: the one
// resources/schema.sql records in versao_banco.
constexpr int VersaoDoEsquema = PDV_VERSAO_BANCO;

std::string Aparado(const std::string& s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

} // namespace

TDM::TDM() : TDM(ProgramFolder()) {}

TDM::TDM(std::string pastaPrograma) : vcam(std::move(pastaPrograma)), rota(TRota::Le(vcam)) {
    DM = this;
    Banco.SetDefaultTransaction(&transacao);
    LigaEventos();
    LigaCadastros();
    LigaProdutos();
    LigaPessoas();
    LigaSenhas();
    LigaCaixa();
    LigaVendas();
    LigaRelatorios();
    LigaTabelasFiscais();
    LigaNFCe();
    int versao = 0;
    try {
        ConfiguraBanco();
        versao = LeVersaoDoBanco();
    } catch (const std::exception& e) {
        try {
            Banco.Disconnect();
        } catch (const std::exception&) {
            // the connection is being given up: its closing errors add nothing
        }
        conexaoFalhou_ = true;
        Mensagem(1, "Erro ao conectar o banco de dados, Verifique em configurações!\rBanco Rejeitado : " + rota.vbanco +
                        MotivoDaFalha(e));
        return;
    }
    if (versao < VersaoDoEsquema) {
        // Sales would fail later on a table or column it lacks.
        conexaoFalhou_ = true;
        Mensagem(1, "O banco de dados " + rota.vbanco + " tem a estrutura de uma versão anterior do programa (versão " +
                        std::to_string(versao) + "; este programa precisa da " + std::to_string(VersaoDoEsquema) +
                        ").\rFeche o programa em todos os terminais e, no terminal servidor, atualize o banco com "
                        "sudo make run ou sudo scripts/upgrade-db " + rota.vbanco + ".");
        return;
    }
    LeMEI();
}

TDM::~TDM() {
    try {
        Banco.Disconnect();
    } catch (const std::exception&) {
        // nothing left to tell at the end of the run
    }
    if (DM == this) DM = nullptr;
}

void TDM::LigaEventos() {
    qConfig.SetSQL("select * from configuracao");
    qimpcaixa.SetSQL("select * from impressoras where caixa = 'S'");
    qcaixa.SetSQL("select c.codigo, c.dataabertura, c.horaabertura, u.login, c.suprimento from caixa c "
                  "left join usuarios u on (u.codigo = c.operador) where c.sit = 'A'");
    qlogin.SetSQL("select * from usuarios where login = :usuario and senha = :senha");
    Banco.AfterConnect = [this](TDbConnection&) {
        qimpcaixa.Open();
        GravaOperadorNaSessao();
    };
    Banco.BeforeDisconnect = [this](TDbConnection&) { qimpcaixa.Close(); };
    auto copiaCouvert = [this](TDbRecordSet& q) {
        vpedesenhacouvert = q.IsEmpty() ? "" : q.FieldByName("PEDISENHACOUVERT").AsString();
        vsenhacouvert = q.IsEmpty() ? "" : q.FieldByName("SENHACOUVERT").AsString();
    };
    qConfig.AfterOpen = copiaCouvert;
    qConfig.AfterPost = copiaCouvert;
}

void TDM::DefineOperador(const std::string& login) {
    operador_ = login;
    if (Banco.Connected()) GravaOperadorNaSessao();
}

void TDM::GravaOperadorNaSessao() {
    if (operador_.empty()) return;
    TDbQuery q(Banco);
    q.SetSQL("select rdb$set_context('USER_SESSION', 'OPERADOR', :operador) from rdb$database");
    q.ParamByName("operador").SetString(operador_);
    q.Open();
    q.Close();
}

void TDM::ConfiguraBanco() {
    Banco.Disconnect();
    TDbConnectionParams p;
    // A server of blanks only names no server: the database is opened directly.
    p.Server = Aparado(rota.vserver);
    p.Port = rota.vporta;
    p.UserName = rota.vusu;
    p.Password = rota.vsenha;
    p.Database = rota.vbanco;
    p.CharacterSet = "UTF8";
    p.VendorLib = rota.vlib;
    p.ConnectTimeout = rota.vTempoConexao;
    Banco.Params = p;
}

int TDM::LeVersaoDoBanco() {
    Banco.Connect();
    TDbQuery q(Banco);
    // A database made before the version was recorded has no versao_banco: version 0.
    q.SetSQL("select count(*) from rdb$relations where rdb$relation_name = 'VERSAO_BANCO'");
    q.Open();
    int versao = 0;
    if (q.Fields(0).AsInteger() > 0) {
        q.SetSQL("select coalesce(max(versao), 0) from versao_banco");
        q.Open();
        versao = q.Fields(0).AsInteger();
    }
    q.Close();
    Banco.Disconnect();
    return versao;
}

void TDM::LeMEI() {
    qConfig.Open();
    vMEI = qConfig.IsEmpty() ? "" : qConfig.FieldByName("MEI").AsString();
    qConfig.Close();
}

bool TDM::PrimeiroAvisoDePerda() {
    if (Banco.Losses() == perdaAvisada_) return false;
    perdaAvisada_ = Banco.Losses();
    return true;
}

std::string TDM::executascript(const std::string& script) {
    if (script.empty()) return "A requisição está vazia";
    try {
        qScriptSQL.ExecuteAsOne("EXECUTE BLOCK AS BEGIN\n" + script + "\nEND");
        transacao.CommitRetaining();
    } catch (...) {
        try {
            transacao.RollbackRetaining();
        } catch (...) {
            // the script's own error is the one the caller needs
        }
        throw;
    }
    return "SUCESSO";
}

void TDM::NFCeStatusChange(int status) {
    if (status == 0) {
        if (fStatus_) fStatus_->hide();
    } else if (auto texto = TextoDoStatus(status)) {
        if (!fStatus_) fStatus_ = std::make_unique<TfStatus>();
        fStatus_->Mostra(*texto);
        ProcessMessages();
    }
    ProcessMessages();
}
