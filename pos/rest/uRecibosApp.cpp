/*
 * Acusou records acknowledgements under mutex_: into pendentes_ for the worker, and into
 * recebidas_/ordem_ for Recebida. Trabalha copies pendentes_ as a batch and writes it through
 * Escreve/Executa. On success it trims the journal; on failure it journals the batch and retries
 * each second. It runs Limpa on a timer only while nothing is pending.
 */
#include "pos/rest/uRecibosApp.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/ArquivoAtomico.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/rest/uDMRestServer.h"

namespace {

constexpr std::chrono::seconds EsperaDepoisDaFalha{1};
constexpr std::chrono::minutes PrimeiraLimpeza{1};

} // namespace

// thread_ is declared last, so the worker starts only after pendentes_ and anotadas_ hold the
// journal's contents.
TRecibosApp::TRecibosApp(TDbConnectionParams params, std::function<void(TDbConnection&)> aoConectar,
                         std::filesystem::path diario)
    : conexoes_(std::move(params), 1, std::move(aoConectar)), diario_(std::move(diario)),
      pendentes_(LeDiario(diario_)), anotadas_(pendentes_), thread_([this] { Trabalha(); }) {}

TRecibosApp::~TRecibosApp() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the worker's wait predicate sees it; the worker still tries
        // the pending writes for TentativasAoParar.
        parando_ = true;
    }
    mudou_.notify_all();
    thread_.join();
}

void TRecibosApp::Acusou(int64_t gravacao) {
    {
        std::lock_guard lock(mutex_);
        const auto agora = std::chrono::steady_clock::now();
        while (!ordem_.empty() && agora - ordem_.front().first >= Lembranca) {
            const auto [quando, antiga] = ordem_.front();
            // A write acknowledged twice has two entries in ordem_. Matching the time keeps the
            // newer one: if it was told at 0 and again at 3 minutes, then at 5 minutes the first
            // entry pops, but recebidas_ keeps the 3-minute time.
            if (const auto r = recebidas_.find(antiga); r != recebidas_.end() && r->second == quando) recebidas_.erase(r);
            ordem_.pop_front();
        }
        recebidas_[gravacao] = agora;
        ordem_.emplace_back(agora, gravacao);
        pendentes_.insert(gravacao);
    }
    mudou_.notify_all();
}

bool TRecibosApp::Recebida(int64_t gravacao) const {
    std::lock_guard lock(mutex_);
    // A pending one counts as received past Lembranca, including those taken from an earlier run's
    // journal.
    if (pendentes_.count(gravacao)) return true;
    const auto r = recebidas_.find(gravacao);
    return r != recebidas_.end() && std::chrono::steady_clock::now() - r->second < Lembranca;
}

void TRecibosApp::Trabalha() {
    using TRelogio = std::chrono::steady_clock;
    // Not at once: a start is busy enough.
    auto limpeza = TRelogio::now() + PrimeiraLimpeza;
    std::optional<TRelogio::time_point> desistencia;
    bool avisada = false;
    std::unique_lock lock(mutex_);
    while (true) {
        const auto agora = TRelogio::now();
        if (parando_) {
            if (!desistencia) desistencia = agora + TentativasAoParar;
            if (pendentes_.empty() || agora >= *desistencia) return;
        }
        if (!pendentes_.empty()) {
            // The batch is copied so the lock is free during the database write; Acusou may add to
            // pendentes_ meanwhile.
            const std::set<int64_t> lote = pendentes_;
            lock.unlock();
            const bool escrito = Escreve(lote);
            lock.lock();
            if (escrito) {
                // Only the batch's items are erased, so any added during the write stay pending.
                for (const int64_t gravacao : lote) pendentes_.erase(gravacao);
                avisada = false;
                const std::set<int64_t> restam = pendentes_;
                lock.unlock();
                // The journal is touched only when it holds something; items added during a
                // successful write are journaled only after a later failure.
                if (!anotadas_.empty()) Anota(restam);
                lock.lock();
                continue;
            }
            lock.unlock();
            Anota(lote);
            lock.lock();
            // Logged once per run of failures; a success resets avisada.
            if (!std::exchange(avisada, true))
                RegistraFalha("Servidor REST", "não foi possível gravar no banco que o aparelho recebeu a resposta de " +
                                                   std::to_string(lote.size()) +
                                                   " gravação(ões) do app: tentando de novo a cada segundo");
            // An Acusou or a stop wakes the wait early.
            mudou_.wait_for(lock, EsperaDepoisDaFalha);
            continue;
        }
        if (agora >= limpeza) {
            lock.unlock();
            const bool limpo = Limpa();
            lock.lock();
            // Counted from agora, taken before Limpa ran. A failed cleanup is retried a second
            // later.
            limpeza = agora + (limpo ? std::chrono::duration_cast<TRelogio::duration>(IntervaloDaLimpeza)
                                     : std::chrono::duration_cast<TRelogio::duration>(EsperaDepoisDaFalha));
            continue;
        }
        mudou_.wait_until(lock, limpeza, [this] { return parando_ || !pendentes_.empty(); });
    }
}

// Any std::exception from connecting, running or committing becomes false. The pool of one keeps
// its connection between calls while it stays connected.
bool TRecibosApp::Executa(const std::function<void(TDbQuery&)>& trabalho) {
    try {
        TPoolConexoes::TEmprestimo emprestimo(conexoes_);
        TDbTransaction transacao(emprestimo.Conexao());
        TDbQuery q(emprestimo.Conexao(), &transacao);
        trabalho(q);
        q.Close();
        transacao.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRecibosApp::Escreve(const std::set<int64_t>& gravacoes) {
    return Executa([&gravacoes](TDbQuery& q) {
        q.SetSQL("update respostas_app set recebida = 'S' where gravacao = :gravacao");
        for (const int64_t gravacao : gravacoes) {
            // A failure on any row skips the commit, and the whole batch is retried.
            q.ParamByName("gravacao").SetValue(TDbValue(gravacao));
            q.ExecSQL();
        }
    });
}

bool TRecibosApp::Limpa() {
    return Executa([](TDbQuery& q) {
        q.SetSQL("delete from respostas_app where momento < dateadd(:horas hour to current_timestamp)");
        // Negated so that dateadd goes back: a guard of 24 hours deletes rows older than 24 hours
        // before now.
        q.ParamByName("horas").SetValue(TDbValue(static_cast<int64_t>(-TDMRestServer::GuardaDasRespostas.count())));
        q.ExecSQL();
    });
}

void TRecibosApp::Anota(const std::set<int64_t>& pendentes) {
    // Saves rewriting the same journal on each retry of a failed write.
    if (pendentes == anotadas_) return;
    try {
        if (pendentes.empty()) {
            std::filesystem::remove(diario_);
        } else {
            std::string texto;
            for (const int64_t gravacao : pendentes) texto += std::to_string(gravacao) + "\n";
            arquivo::GravarAtomico(diario_, texto);
        }
        anotadas_ = pendentes;
        // Reset so that a later failure is logged again.
        diarioAvisado_ = false;
    } catch (const std::exception& e) {
        if (!std::exchange(diarioAvisado_, true))
            RegistraFalha("Servidor REST", "não foi possível guardar em " + diario_.string() +
                                               " o que falta gravar no banco das confirmações do app: " + e.what());
    }
}

std::set<int64_t> TRecibosApp::LeDiario(const std::filesystem::path& diario) {
    std::set<int64_t> gravacoes;
    std::ifstream arquivo(diario);
    std::string linha;
    while (std::getline(arquivo, linha)) {
        int64_t gravacao = 0;
        const auto [fim, erro] = std::from_chars(linha.data(), linha.data() + linha.size(), gravacao);
        // Only a line that is wholly a positive number counts; "0", "-3", "12a" and a line ending
        // in "\r" are skipped.
        if (erro == std::errc() && fim == linha.data() + linha.size() && gravacao > 0) gravacoes.insert(gravacao);
    }
    return gravacoes;
}
