#include "pos/core/uGravacaoUnica.h"
#include "pos/core/udm.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/db/DbQuery.h"
#include "platform/db/DbUnitsInDoubt.h"
#include "platform/db/EDatabaseError.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProcessMessages.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uIdentidadeTerminal.h"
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

// Whether the connection failed because the server could not be reached
// or did not answer, or broke at once: a network not back yet, a server
// terminal still starting.
bool ServidorFora(const std::exception& e) {
    if (dynamic_cast<const EDbConnectionLost*>(&e)) return true;
    const auto* erro = dynamic_cast<const EDatabaseError*>(&e);
    if (!erro) return false;
    if (erro->GdsCode == 0 && !erro->Reason.empty()) return true;  // no answer within the connection time
    for (const long codigo : {isc_network_error, isc_net_connect_err, isc_net_lookup_err, isc_connect_reject})
        if (std::find(erro->Codes.begin(), erro->Codes.end(), codigo) != erro->Codes.end()) return true;
    return false;
}

// Start-up attempts made by themselves after one that found no server,
// before the cashier is asked, and the pause before each.
constexpr int TentativasSozinho = 3;
constexpr auto PausaEntreTentativas = std::chrono::seconds(2);

// The structure's version this program was built for: the one
// resources/schema.sql records in versao_banco.
constexpr int VersaoDoEsquema = PDV_VERSAO_BANCO;

// The units whose commit stayed in doubt, in the program folder: a private
// file, so a restart still tells them once the server answers.
const char* const ArquivoUnidadesEmDuvida = "gravacoes-em-duvida.txt";

std::string Aparado(const std::string& s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Whether the connection failed because another engine holds the whole file:
// scripts/upgrade-db while it upgrades the structure, for a few seconds.
bool BancoPreso(const std::exception& e) {
    const auto* erro = dynamic_cast<const EDatabaseError*>(&e);
    return erro && std::find(erro->Codes.begin(), erro->Codes.end(), isc_already_opened) != erro->Codes.end();
}

// A path as it is pasted into a shell, as the scripts write it: as it is
// when it holds only ASCII letters and digits and @%+=:,./_-, otherwise in
// single quotes (a quote in it written '"'"').
std::string ParaOShell(const std::string& caminho) {
    const bool simples = !caminho.empty() && std::all_of(caminho.begin(), caminho.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
    });
    if (simples) return caminho;
    std::string out = "'";
    for (char c : caminho) out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return out + "'";
}

// Whether the terminal opens its database on this computer: no server named
// (the file opened directly) or this computer's own name.
bool ServidorLocal(const std::string& servidor) {
    std::string s = Aparado(servidor);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s.empty() || s == "localhost" || s.rfind("127.", 0) == 0;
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
    try {
        unidadesEmDuvida_ = std::make_shared<TDbUnitsInDoubt>(vcam + ArquivoUnidadesEmDuvida);
    } catch (const Exception& e) {
        Mensagem(1, e.Message() + ": as gravações que ficaram em dúvida numa queda da conexão não serão contadas.");
    }
    const auto versao = ConectaNaPartida();
    if (!versao) {
        conexaoFalhou_ = true;
        return;
    }
    if (*versao != VersaoDoEsquema) {
        conexaoFalhou_ = true;
        Mensagem(1, *versao < VersaoDoEsquema ? BancoAnterior(*versao) : BancoPosterior(*versao));
        return;
    }
    versaoConferida_ = true;
    LeMEI();
}

std::optional<int> TDM::ConectaNaPartida() {
    int tentativas = 0;
    for (;;) {
        try {
            ConfiguraBanco();
            const int versao = LeVersaoDoBanco();
            if (fStatus_) fStatus_->hide();
            return versao;
        } catch (const std::exception& e) {
            try {
                Banco.Disconnect();
            } catch (const std::exception&) {
                // the connection is being given up: its closing errors add nothing
            }
            // The settings are right: the upgrade lets the file go in a few seconds.
            if (BancoPreso(e)) {
                // Enter, the cashier's key, tries again; only "Não" ends the run.
                if (Dialogs().Ask(MotivoDaFalha(e).substr(1) + "\r\rTentar de novo?", "Banco de dados em uso", true))
                    continue;
                return std::nullopt;
            }
            const std::string texto = "Erro ao conectar o banco de dados, Verifique em configurações!\rBanco Rejeitado : " +
                                      rota.vbanco + MotivoDaFalha(e);
            if (!ServidorFora(e)) {
                Mensagem(1, texto);
                return std::nullopt;
            }
            // A terminal started before its network is back (a power cut), or
            // the server terminal still starting: tried again, by itself a few
            // times and then at the cashier's word, rather than ending the
            // run; its first connection ends what its earlier run left on the
            // server.
            if (++tentativas <= TentativasSozinho) {
                EsperaNovaTentativa();
                continue;
            }
            if (fStatus_) fStatus_->hide();
            if (Dialogs().Ask(texto + "\r\rTentar de novo?", "Servidor fora do ar", true)) {
                tentativas = 0;
                continue;
            }
            return std::nullopt;
        }
    }
}

void TDM::EsperaNovaTentativa() {
    if (!fStatus_) fStatus_ = std::make_unique<TfStatus>();
    fStatus_->Mostra("Conectando ao servidor " + Aparado(rota.vserver) + "...");
    const auto ate = std::chrono::steady_clock::now() + PausaEntreTentativas;
    while (std::chrono::steady_clock::now() < ate) {
        ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Sales would fail later on a table or column the database lacks: the
// message names the command that upgrades this terminal's database where it is.
std::string TDM::BancoAnterior(int versao) const {
    const std::string onde = ServidorLocal(rota.vserver) ? "neste terminal" : "no terminal servidor (" + Aparado(rota.vserver) + ")";
    return "O banco de dados " + rota.vbanco + " tem a estrutura de uma versão anterior do programa (versão " +
           std::to_string(versao) + "; este programa precisa da " + std::to_string(VersaoDoEsquema) +
           ").\rFeche o programa em todos os terminais e, " + onde + ", atualize o banco com sudo make run ou "
           "sudo scripts/upgrade-db " + ParaOShell(rota.vbanco) + ".";
}

// A terminal not yet rebuilt would write what the newer structure's rules
// no longer allow (NFC-e sent again without the earlier keys it keeps). The
// terminal that keeps the database was itself upgraded past this program.
std::string TDM::BancoPosterior(int versao) const {
    const std::string qual = ServidorLocal(rota.vserver)
        ? "Este terminal é o que guarda o banco: atualize o programa deste terminal para a versão do programa que "
          "atualizou o banco"
        : "Atualize o programa deste terminal para a versão do terminal servidor (" + Aparado(rota.vserver) + ")";
    return "O banco de dados " + rota.vbanco + " é de uma versão mais nova do programa (versão " +
           std::to_string(versao) + "; este programa é da " + std::to_string(VersaoDoEsquema) + ").\r" + qual +
           ": traga o código dessa versão para a pasta do código deste terminal e rode sudo make run nela. Até lá, "
           "este terminal não abre o banco.";
}

TDM::~TDM() {
    try {
        // Told "Conexão … perdida" and closed: what the server still holds of
        // the connections lost goes now, rather than when the system gives
        // them up.
        Banco.EndLostConnections();
    } catch (const std::exception&) {
        // the server out of reach: the next start of this terminal ends them
    }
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
        if (versaoConferida_) ConfereVersao(Banco);
        qimpcaixa.Open();
        GravaSessao();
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
    if (Banco.Connected()) GravaSessao();
}

// The terminal always; the operator once someone logged in.
void TDM::GravaSessao() {
    TDbQuery q(Banco);
    if (operador_.empty()) {
        q.SetSQL("select rdb$set_context('USER_SESSION', 'TERMINAL', :terminal) from rdb$database");
    } else {
        q.SetSQL("select rdb$set_context('USER_SESSION', 'TERMINAL', :terminal), "
                 "rdb$set_context('USER_SESSION', 'OPERADOR', :operador) from rdb$database");
        q.ParamByName("operador").SetString(operador_);
    }
    q.ParamByName("terminal").SetString(std::to_string(rota.vTerminal));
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
    p.SettlesLostCommits = true;
    p.UnitsInDoubt = unidadesEmDuvida_;
    p.Terminal = IdentidadeDoTerminal(vcam);
    Banco.Params = p;
}

int TDM::LeVersaoDoBanco() {
    Banco.Connect();
    const int versao = VersaoNaConexao(Banco);
    Banco.Disconnect();
    return versao;
}

int TDM::VersaoNaConexao(TDbConnection& conexao) {
    TDbQuery q(conexao);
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
    return versao;
}

void TDM::ConfereVersao(TDbConnection& conexao) const {
    const int versao = VersaoNaConexao(conexao);
    if (versao == VersaoDoEsquema) return;
    conexao.Disconnect();
    throw EDbConnectionRefused(versao < VersaoDoEsquema ? BancoAnterior(versao) : BancoPosterior(versao));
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
        TGravacaoDe::Registro("O script recebido pela rede", false, "Envie-o de novo.").Descreve(transacao);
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
