/*
 * Counts wrong password answers by address and account, by account, and in one run per account
 * shared by addresses that found the table of runs full, and decides how long the next try waits.
 * Tenta looks the runs up under the mutex, refuses a try whose wait is not over, or marks it as
 * being checked in each run that judges it and returns a TTentativa bound to this object. That
 * try's Certa or Errada goes to Responde, which settles the runs; its destruction without an
 * answer goes to Solta(TTentativa&), which only releases the marks. Wrong answers and refusals
 * gather in a summary whose line is written to the log after the mutex is released.
 */
#include "pos/rest/uTentativasSenha.h"

#include <algorithm>

#include "platform/os/RegistroFalhas.h"

namespace {

// Addresses named in a line of pdv.log; the others are counted.
constexpr size_t EnderecosNomeados = 3;

} // namespace

// Each of the three tables holds at most `entradas` entries; the same number caps the summary's
// sets of addresses and accounts.
TTentativasSenha::TTentativasSenha(TRelogio relogio, size_t entradas)
    : relogio_(std::move(relogio)), entradas_(entradas), enderecos_(entradas), contas_(entradas), certas_(entradas) {}

TTentativasSenha::~TTentativasSenha() {
    // An exception must not leave the destructor, so a log that fails to be written is ignored.
    try {
        const std::string linha = Linha();
        if (!linha.empty()) RegistraFalha("Servidor REST", linha);
    } catch (const std::exception&) {
        // the log could not be written: nothing else to do at the end
    }
}

TTentativasSenha::TTentativa::TTentativa(TTentativasSenha* dono, std::string endereco, std::string conta,
                                         int pendentes)
    : dono_(dono), endereco_(std::move(endereco)), conta_(std::move(conta)), pendentes_(pendentes) {}

TTentativasSenha::TTentativa::~TTentativa() {
    // `dono_` is still set only when the try got neither Certa nor Errada, so its marks are
    // released without counting an answer.
    if (dono_) dono_->Solta(*this);
}

void TTentativasSenha::TTentativa::Certa() {
    if (dono_) dono_->Responde(*this, true);
}

void TTentativasSenha::TTentativa::Errada() {
    if (dono_) dono_->Responde(*this, false);
}

std::string TTentativasSenha::Chave(const std::string& endereco, const std::string& conta) {
    // A newline joins the two, so address "a" with account "b" gives "a\nb", one key per pair.
    return endereco + '\n' + conta;
}

bool TTentativasSenha::Esquecido(const TErros& erros, TInstante agora) const {
    // A run with a try still being checked is never forgotten, however old its last wrong answer.
    return erros.Pendentes == 0 && agora - erros.Ultimo >= Esquecimento;
}

TTentativasSenha::TErros* TTentativasSenha::DoEndereco(const std::string& chave, TInstante agora) {
    TErros* erros = enderecos_.Procura(chave);
    if (erros && Esquecido(*erros, agora)) {
        // Removing a forgotten run gives the address its free tries again and frees its place in
        // the table.
        enderecos_.Remove(chave);
        return nullptr;
    }
    return erros;
}

TTentativasSenha::TConta& TTentativasSenha::DaConta(const std::string& conta, TInstante agora) {
    // Obtem may drop the account used longest ago to make room, which loses its runs.
    TConta& c = contas_.Obtem(conta);
    if (Esquecido(c.Todos, agora)) c.Todos = {};
    if (Esquecido(c.Outros, agora)) c.Outros = {};
    return c;
}

bool TTentativasSenha::Conhecido(const std::string& chave, TInstante agora) {
    const TInstante* certa = certas_.Procura(chave);
    if (certa && agora - *certa >= Esquecimento) {
        certas_.Remove(chave);
        return false;
    }
    return certa != nullptr;
}

// Only forgotten runs at the end used longest ago are dropped; one that still counts stops the
// drop, so forgotten runs newer than it keep their places.
bool TTentativasSenha::CabeNovo(TInstante agora) {
    enderecos_.DescartaAntigas([&](const TErros& e) { return Esquecido(e, agora); });
    return !enderecos_.Cheia();
}

std::chrono::seconds TTentativasSenha::Espera(const TErros* erros, int limite, TInstante agora) {
    if (!erros) return std::chrono::seconds(0);
    // Rounded up: 1.2 s left gives 2 s, so a client that waits the time it is told is not refused
    // again.
    if (agora < erros->Libera) return std::chrono::ceil<std::chrono::seconds>(erros->Libera - agora);
    // Past the free count, one try at a time: the one being checked decides the next wait.
    if (erros->Seguidos > 0 && erros->Pendentes > 0 && erros->Seguidos + erros->Pendentes >= limite)
        return std::chrono::seconds(1);
    return std::chrono::seconds(0);
}

void TTentativasSenha::Errou(TErros& erros, int limite, TInstante agora) {
    ++erros.Seguidos;
    erros.Ultimo = agora;
    if (erros.Seguidos < limite) return;
    const int dobras = erros.Seguidos - limite;
    // With limite 5, the 5th wrong answer gives 1 s, the 14th 512 s, and the 15th 1024 s, cut to
    // 900 s; from 20 doublings on the maximum is used at once, which keeps the shift small.
    erros.Libera = agora + (dobras >= 20 ? EsperaMaxima : std::min(EsperaMaxima, std::chrono::seconds(1LL << dobras)));
}

TTentativasSenha::TTentativa TTentativasSenha::Tenta(const std::string& endereco, const std::string& conta,
                                                    TJulgamento julgamento) {
    std::string linha;
    std::chrono::seconds espera{0};
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        const TInstante agora = relogio_();
        const std::string chave = Chave(endereco, conta);
        TConta& daConta = DaConta(conta, agora);
        const bool conhecido = Conhecido(chave, agora);
        // A known address, or a password judged by address, is never held back by the account's
        // shared run.
        TErros* naConta = julgamento == TJulgamento::PorConta && !conhecido ? &daConta.Todos : nullptr;
        TErros* doEndereco = DoEndereco(chave, agora);
        // Without a run of its own and no room for one, the address shares the others'.
        TErros* outros = !doEndereco && !conhecido && !CabeNovo(agora) ? &daConta.Outros : nullptr;
        TErros* proprio = outros ? outros : doEndereco;
        espera = Espera(proprio, ErrosPorEndereco, agora);
        espera = std::max(espera, Espera(naConta, ErrosPorConta, agora));
        // The bits in `pendentes` tell Responde and Solta which runs to release; a run that is
        // null gets no mark.
        if (espera.count() == 0) {
            int pendentes = 0;
            for (const auto& [erros, qual] : {std::pair{doEndereco, NoEndereco}, std::pair{outros, NosOutros},
                                              std::pair{naConta, NaConta}}) {
                if (!erros) continue;
                ++erros->Pendentes;
                pendentes |= qual;
            }
            return TTentativa(this, endereco, conta, pendentes);
        }
        // Only the refusal is noted; no run changes, so a refused try does not lengthen the wait.
        linha = Anota(endereco, conta, true, agora);
    }
    // The log is written outside the lock so other tries are not held while it writes.
    if (!linha.empty()) RegistraFalha("Servidor REST", linha);
    return TTentativa(espera);
}

void TTentativasSenha::Solta(TErros* erros) {
    // Kept at zero or more, so a run removed and made again in between cannot go negative.
    if (erros) erros->Pendentes = std::max(0, erros->Pendentes - 1);
}

void TTentativasSenha::Responde(TTentativa& t, bool certa) {
    std::string linha;
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        const TInstante agora = relogio_();
        const std::string chave = Chave(t.endereco_, t.conta_);
        TConta& daConta = DaConta(t.conta_, agora);
        TErros* doEndereco = enderecos_.Procura(chave);
        if (t.pendentes_ & NoEndereco) Solta(doEndereco);
        if (t.pendentes_ & NosOutros) Solta(&daConta.Outros);
        if (t.pendentes_ & NaConta) Solta(&daConta.Todos);
        if (certa) {
            // Its own run ends; what others guessed stays counted.
            enderecos_.Remove(chave);
            // The right answer makes the pair known for a day; the account's runs keep what was
            // counted.
            certas_.Obtem(chave) = agora;
        } else {
            // A wrong answer goes to the address's own run if it has one, else to the shared run
            // when the try was marked there or no room is left, else to a new run of its own.
            TErros* proprio = doEndereco ? doEndereco
                              : (t.pendentes_ & NosOutros) || !CabeNovo(agora) ? &daConta.Outros
                                                                                 : &enderecos_.Obtem(chave);
            Errou(*proprio, ErrosPorEndereco, agora);
            // A known address that starts a run of its own is judged as any other from then on.
            if (proprio != &daConta.Outros && proprio->Seguidos >= ErrosPorEndereco) certas_.Remove(chave);
            if (t.pendentes_ & NaConta) Errou(daConta.Todos, ErrosPorConta, agora);
            linha = Anota(t.endereco_, t.conta_, false, agora);
        }
    }
    // Cleared so the try's destruction releases nothing a second time.
    t.dono_ = nullptr;
    if (!linha.empty()) RegistraFalha("Servidor REST", linha);
}

void TTentativasSenha::Solta(TTentativa& t) {
    const std::lock_guard<std::mutex> trava(mutex_);
    const std::string chave = Chave(t.endereco_, t.conta_);
    if (t.pendentes_ & NoEndereco) Solta(enderecos_.Procura(chave));
    // Procura rather than DaConta, so releasing never makes an account entry; one already dropped
    // has nothing to release.
    if (TConta* c = t.pendentes_ & (NosOutros | NaConta) ? contas_.Procura(t.conta_) : nullptr) {
        if (t.pendentes_ & NosOutros) Solta(&c->Outros);
        if (t.pendentes_ & NaConta) Solta(&c->Todos);
    }
    t.dono_ = nullptr;
}

std::string TTentativasSenha::Anota(const std::string& endereco, const std::string& conta, bool recusada,
                                    TInstante agora) {
    std::string linha;
    // When a minute has passed since the summary began, its line is taken first, and this answer
    // begins the next summary.
    if (resumo_.Erradas + resumo_.Recusadas > 0 && agora - resumo_.Inicio >= IntervaloDoRegistro) linha = Linha();
    if (resumo_.Erradas + resumo_.Recusadas == 0) resumo_.Inicio = agora;
    resumo_.Ultimo = agora;
    ++(recusada ? resumo_.Recusadas : resumo_.Erradas);
    // The first three distinct addresses are kept in arrival order for naming; the set stops
    // growing at the table size.
    if (resumo_.Enderecos.size() < entradas_ && resumo_.Enderecos.insert(endereco).second &&
        resumo_.Primeiros.size() < EnderecosNomeados)
        resumo_.Primeiros.push_back(endereco);
    if (resumo_.Contas.size() < entradas_) resumo_.Contas.insert(conta);
    return linha;
}

// Told when it holds refusals or a run's worth of wrong answers: a waiter's
// slip of the finger is no guess.
std::string TTentativasSenha::Linha() {
    TResumo resumo;
    // Swapping leaves an empty summary, so the next answer begins a new minute.
    std::swap(resumo, resumo_);
    // With no refusals and fewer than five wrong answers, nothing is logged and the summary is
    // still cleared.
    if (resumo.Recusadas == 0 && resumo.Erradas < ErrosPorEndereco) return "";
    const auto segundos = std::chrono::ceil<std::chrono::seconds>(resumo.Ultimo - resumo.Inicio).count();
    std::string enderecos;
    for (const std::string& e : resumo.Primeiros) enderecos += (enderecos.empty() ? "" : ", ") + e;
    if (resumo.Enderecos.size() > resumo.Primeiros.size()) enderecos += "...";
    std::string contas;
    for (const std::string& c : resumo.Contas) contas += (contas.empty() ? "" : ", ") + c;
    // "mais de" marks a set that reached its cap, since further addresses were not counted.
    return "senhas adivinhadas: " + std::to_string(resumo.Erradas) + " respostas erradas e " +
           std::to_string(resumo.Recusadas) + " tentativas recusadas sem conferir em " + std::to_string(segundos) +
           " s, de " + (resumo.Enderecos.size() >= entradas_ ? "mais de " : "") +
           std::to_string(resumo.Enderecos.size()) + (resumo.Enderecos.size() == 1 ? " endereço (" : " endereços (") +
           enderecos + "), às senhas de " + contas;
}

std::string TTentativasSenha::Recusa(std::chrono::seconds espera) {
    return "Senha errada vezes demais: tente de novo em " + std::to_string(espera.count()) + " s";
}
