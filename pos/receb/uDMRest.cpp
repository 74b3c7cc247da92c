/*
 * Implements the loyalty data module: remote calls go through `base`, while local writes use the
 * shared connection and transaction. A consumption first queues its ticket locally and commits. It
 * then tries the server and, failing that, queues the points in pontos_pendentes. On each timer
 * tick Timer1Timer sends every queued row with its stored date, inside a transaction of its own,
 * and deletes only the rows whose send returned an empty error text.
 */
#include "pos/receb/uDMRest.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/udm.h"

namespace {

// Time-out of the internet probe that runs before each contact with the loyalty server.
constexpr long TempoInternetMs = 3000;

// The ticket request reuses impressao's columns: acabamento carries the card and quantidade
// carries the amount.
constexpr const char* SqlTicket = "insert into impressao (acabamento, quantidade, tipo)values(:cartao, :valor, :tipo)";
// The local queue; Timer1Timer sends tipo "C" as a consumption and any other kind as a redemption.
constexpr const char* SqlPendente =
    "insert into pontos_pendentes(cartao, empresa, valor, tipo)values(:cartao, :empresa, :valor, :tipo)";
constexpr const char* SqlConsumo = "insert into consumo(cartao, empresa, valor)values(:cartao, :empresa, :valor)";
// The dated forms are used only when the queue is sent, so the row's stored DATA goes along with
// it.
constexpr const char* SqlConsumoData =
    "insert into consumo(cartao, empresa, valor, data)values(:cartao, :empresa, :valor, :data)";
constexpr const char* SqlResgateData =
    "insert into resgate(cartao, empresa, vpontos, data)values(:cartao, :empresa, :vpontos, :data)";

// Money as the remote tables keep it, two decimals.
TDbValue Dinheiro(Currency valor) { return TDbValue::Scaled(valor.Round(2).Raw() / 100, 2); }

} // namespace

// Ends with the :grupo filter so that AbreCartoes can append further conditions and an order
// clause.
const char* const TDMRest::SqlCartoes =
    "select c.codigo, c.nome, c.cpf, c.rg, c.cep, c.endereco, c.cidade, c.bairro, c.uf, c.tel_celular, c.pontos, "
    "c.vpontos, c.visitas, c.credito, c.saldo, e.visitas as vlimite, case when c.visitas >= e.visitas then 'S' "
    "else 'N' end as Status from cartoes c  left join empresas e on (c.empresa = e.codigo) left join grupos g on "
    "(c.grupo = g.codigo) where c.grupo = :grupo";

TDMRest::TDMRest(const TRota& rota, TDbConnection& banco, TDbTransaction& transacao)
    : vHost(rota.Fidelidade.vHost),
      vPorta(rota.Fidelidade.vPorta),
      vLogin(rota.Fidelidade.vLogin),
      vSenha(rota.Fidelidade.vSenha),
      vReload(rota.vfidelidadeReload),
      rota_(rota),
      banco_(banco),
      transacao_(transacao) {
    base.Host = vHost;
    base.Porta = vPorta;
    base.Login = vLogin;
    base.Senha = vSenha;

    // The timer needs a running Qt application; vReload is in minutes, so a RELOAD of 5 gives
    // 300000 ms.
    if (rota_.vFidelidade == "S" && QCoreApplication::instance()) {
        Timer1 = std::make_unique<QTimer>();
        Timer1->setInterval(vReload * 60000);
        // Timer1 is the connection's context object, so the connection goes away with the timer.
        QObject::connect(Timer1.get(), &QTimer::timeout, Timer1.get(), [this] { Timer1Tick(); });
        Timer1->start();
    }
}

TDMRest::~TDMRest() {
    if (Timer1) Timer1->stop();
}

void TDMRest::AbreCartoes(const std::string& final, TParametrosFidelidade params) {
    // grupo goes first because SqlCartoes itself uses it; params is a copy, so the caller's list
    // is unchanged.
    params.insert(params.begin(), {"grupo", TDbValue(rota_.vGrupo)});
    base.Consulta(std::string(SqlCartoes) + final, params, qRDWCartoes);
}

std::string TDMRest::ExecutaRemoto(const std::string& sql, const TParametrosFidelidade& params) {
    return base.Executa(sql, params);
}

bool TDMRest::TemInternet() { return ConectaEndereco(rota_.vcknet, TempoInternetMs); }

bool TDMRest::ServidorFidelidadeAtivo() {
    // Without internet the server login is not attempted at all.
    if (!TemInternet()) return false;
    return base.Conecta();
}

void TDMRest::GravaPendente(const std::string& cartao, int empresa, Currency valor, const char* tipo) {
    TDbQuery q(banco_, &transacao_);
    q.SetSQL(SqlPendente);
    q.ParamByName("cartao").SetString(cartao);
    q.ParamByName("empresa").SetInteger(empresa);
    q.ParamByName("valor").SetCurrency(valor);
    q.ParamByName("tipo").SetString(tipo);
    q.ExecSQL();
    TGravacaoDe::Registro("O lançamento dos pontos de fidelidade do cartão " + cartao + " (" + FormatBR::Moeda(valor) +
                              ") na fila de envio",
                          false, "Lance-o de novo.")
        .Descreve(transacao_);
    // CommitRetaining keeps the shared transaction open for the caller's further work.
    transacao_.CommitRetaining();
}

int TDMRest::RegistraConsumoFidelidade(const std::string& cartao, int empresa, Currency valor) {
    TDbQuery ticket(banco_, &transacao_);
    ticket.SetSQL(SqlTicket);
    ticket.ParamByName("cartao").SetString(cartao);
    ticket.ParamByName("valor").SetCurrency(valor);
    ticket.ParamByName("tipo").SetInteger(4);
    ticket.ExecSQL();
    TGravacaoDe::Registro("O pedido de impressão do tíquete de fidelidade do cartão " + cartao + " (" +
                              FormatBR::Moeda(valor) + ")",
                          false, "Registre o consumo de novo.")
        .Descreve(transacao_);
    // Committed before any remote call, so the ticket request stays even if the server exchange
    // fails or raises.
    transacao_.CommitRetaining();

    bool enviado = false;
    if (ServidorFidelidadeAtivo()) {
        const TParametrosFidelidade params = {
            {"cartao", TDbValue(cartao)}, {"empresa", TDbValue(empresa)}, {"valor", Dinheiro(valor)}};
        enviado = ExecutaRemoto(SqlConsumo, params).empty();
    }
    // Only an empty error text counts as sent; any other answer, or a server found down, puts the
    // consumption in the local queue instead.
    if (!enviado) GravaPendente(cartao, empresa, valor, "C");
    // The result is 1 whichever path was taken.
    return 1;
}

// The upload may fire while a form waits for messages in the middle of its
// own work: it never touches the shared transaction, and it is paused while
// an error it reports is on screen.
void TDMRest::Timer1Tick() {
    Timer1->stop();
    try {
        Timer1Timer();
    } catch (const std::exception& e) {
        Mensagem(1, e.what());
    }
    // Restarting after the work makes the interval count from the end of each upload rather than
    // its start.
    Timer1->start();
}

void TDMRest::Timer1Timer() {
    // The queue is read and cleaned within this one local transaction, committed at the end.
    TDbTransaction transacao(banco_);
    TDbQuery fila(banco_, &transacao);
    fila.SetSQL("select * from pontos_pendentes order by codigo");
    fila.Open();
    std::vector<int> enviados;
    for (; !fila.Eof(); fila.Next()) {
        // The server is probed again for each row; rows met while it is down are skipped and stay
        // queued for a later tick.
        if (!ServidorFidelidadeAtivo()) continue;
        // Example: a row with TIPO "C" goes to consumo with parameter valor, any other to resgate
        // with vpontos, both with the row's DATA.
        const bool consumo = fila.FieldByName("TIPO").AsString() == "C";
        const TParametrosFidelidade params{{"cartao", TDbValue(fila.FieldByName("CARTAO").AsString())},
                                           {"empresa", TDbValue(fila.FieldByName("EMPRESA").AsInteger())},
                                           {consumo ? "valor" : "vpontos", Dinheiro(fila.FieldByName("VALOR").AsCurrency())},
                                           {"data", fila.FieldByName("DATA").Value()}};
        // Trailing blanks of the server's error text are ignored; the key is kept only for an
        // empty text, so a row that failed is never deleted.
        if (RemoveEspacosDireita(ExecutaRemoto(consumo ? SqlConsumoData : SqlResgateData, params)).empty())
            enviados.push_back(fila.FieldByName("CODIGO").AsInteger());
    }
    // RecordCount is read before Close; an empty queue ends here with nothing to delete or log.
    const bool tinhaLinhas = fila.RecordCount() > 0;
    fila.Close();
    if (!tinhaLinhas) return;
    TDbQuery apaga(banco_, &transacao);
    apaga.SetSQL("delete from pontos_pendentes where codigo = :codigo");
    // Keys are deleted one at a time with the same statement.
    for (int codigo : enviados) {
        apaga.ParamByName("codigo").SetInteger(codigo);
        apaga.ExecSQL();
    }
    // No log entry when nothing was accepted, though the commit still runs.
    if (!enviados.empty())
        TGravacaoDe::Registro("A baixa de " + std::to_string(enviados.size()) +
                                  " lançamento(s) de pontos de fidelidade já enviados ao servidor de fidelidade",
                              true, "Eles continuam na fila de envio.")
            .Descreve(transacao);
    transacao.Commit();
}

// The check covers both an absent DM and a DM without DMRest.
TDMRest& ModuloFidelidade() {
    if (!DM || !DM->DMRest) throw Exception("Módulo de fidelidade não criado");
    return *DM->DMRest;
}
