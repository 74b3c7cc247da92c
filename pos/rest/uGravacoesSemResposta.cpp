#include "pos/rest/uGravacoesSemResposta.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/os/RegistroFalhas.h"
#include "pos/rest/uClienteFoiEmbora.h"

namespace {

// A SHA-256 digest taken a part at a time, each part with its length first:
// no two requests that differ give one digest.
class TResumo {
public:
    TResumo() : contexto_(EVP_MD_CTX_new()) {
        if (!contexto_ || !EVP_DigestInit_ex(contexto_, EVP_sha256(), nullptr)) Falha();
    }
    ~TResumo() { EVP_MD_CTX_free(contexto_); }
    TResumo(const TResumo&) = delete;
    TResumo& operator=(const TResumo&) = delete;

    void Acrescenta(std::string_view parte) {
        const std::string tamanho = std::to_string(parte.size()) + ':';
        if (!EVP_DigestUpdate(contexto_, tamanho.data(), tamanho.size()) ||
            !EVP_DigestUpdate(contexto_, parte.data(), parte.size()))
            Falha();
    }
    std::string Final() {
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        if (!EVP_DigestFinal_ex(contexto_, resumo, &n)) Falha();
        return std::string(reinterpret_cast<const char*>(resumo), n);
    }

private:
    [[noreturn]] static void Falha() { throw std::runtime_error("SHA-256 indisponível"); }
    EVP_MD_CTX* contexto_;
};

// Asks `espera` without the lock (the other digests' requests do not wait on
// it), which is held again on return; raises EClienteFoiEmbora when it says no.
void Pergunta(std::unique_lock<std::mutex>& lock, const std::function<bool()>& espera) {
    lock.unlock();
    bool ainda = false;
    try {
        ainda = espera();
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
    if (!ainda) throw EClienteFoiEmbora();
}

} // namespace

TGravacoesSemResposta::TChave TGravacoesSemResposta::Chave(const std::string& evento,
                                                           const TCamposHttp::TCampos& campos) {
    // An order may be large: its digest is kept, not its bytes.
    TResumo resumo;
    resumo.Acrescenta(evento);
    for (const auto& [nome, valor] : campos) {
        resumo.Acrescenta(std::string_view(nome.data(), nome.size()));
        resumo.Acrescenta(std::string_view(valor.data(), valor.size()));
    }
    return resumo.Final();
}

void TGravacoesSemResposta::Expira(TRelogio::time_point agora) {
    while (!ordem_.empty() && (agora - ordem_.front().first >= Validade || ordem_.size() > Maximo)) {
        const auto& [quando, chave] = ordem_.front();
        const auto unidade = unidades_.find(chave);
        // A unit remembered again later keeps its later place; one in doubt
        // stays, out of the order, until the doubt is settled.
        if (unidade != unidades_.end() && unidade->second.Lembrada == quando && unidade->second.Identidade.empty())
            unidades_.erase(unidade);
        ordem_.pop_front();
    }
}

// A request's place among those of its digest waiting for their turn, held
// from its arrival until it leaves, whichever way: its turn came, it gave up
// or it failed. Leaving wakes the next (its turn may have come), and the
// digest's queue goes when empty. Made and gone under the lock.
class TGravacoesSemResposta::TLugar {
public:
    TLugar(TGravacoesSemResposta& gravacoes, const TChave& chave)
        : gravacoes_(gravacoes), fila_(gravacoes.fila_.try_emplace(chave).first) {
        try {
            lugar_ = fila_->second.insert(fila_->second.end(), &vez_);
        } catch (...) {
            if (fila_->second.empty()) gravacoes_.fila_.erase(fila_);
            throw;
        }
    }
    ~TLugar() {
        fila_->second.erase(lugar_);
        if (fila_->second.empty())
            gravacoes_.fila_.erase(fila_);
        else
            fila_->second.front()->notify_one();
    }
    TLugar(const TLugar&) = delete;
    TLugar& operator=(const TLugar&) = delete;

    bool Primeiro() const { return fila_->second.begin() == lugar_; }
    // Woken when its turn may have come.
    std::condition_variable& Vez() { return vez_; }

private:
    TGravacoesSemResposta& gravacoes_;
    std::condition_variable vez_;
    const decltype(TGravacoesSemResposta::fila_)::iterator fila_;
    std::list<std::condition_variable*>::iterator lugar_;
};

TGravacoesSemResposta::TVez::TVez(TGravacoesSemResposta& gravacoes, const std::string& evento,
                                  const TCamposHttp::TCampos& campos, TRelogio::time_point chegada,
                                  const std::function<bool()>& espera)
    : gravacoes_(gravacoes), chave_(Chave(evento, campos)) {
    std::unique_lock lock(gravacoes_.mutex_);
    // Gone before the lock, whether the request goes on or leaves by an exception.
    TLugar lugar(gravacoes_, chave_);
    Espera(lock, lugar, espera);
    Decide(chegada);
    numero_ = ++gravacoes_.numerados_;
    gravacoes_.emCurso_.emplace(chave_, numero_);
}

void TGravacoesSemResposta::TVez::Espera(std::unique_lock<std::mutex>& lock, TLugar& lugar,
                                         const std::function<bool()>& espera) {
    // Whether this is a resend or a new round is known only once every
    // request of the same bytes before it has ended and its reply was
    // judged: each is bounded by its client's time-out, and a reply whose
    // connection is silent is judged as soon as this one waits (ReenvioEspera).
    const auto vez = [&] {
        return lugar.Primeiro() && gravacoes_.emCurso_.count(chave_) == 0 && gravacoes_.aConfirmar_.count(chave_) == 0;
    };
    auto pergunta = TRelogio::now() + PassoDaEspera;
    while (!vez()) {
        if (!espera) {
            lugar.Vez().wait(lock);
            continue;
        }
        lugar.Vez().wait_until(lock, pergunta);
        if (TRelogio::now() < pergunta || vez()) continue;
        Pergunta(lock, espera);
        pergunta = TRelogio::now() + PassoDaEspera;
    }
    // Asked once more as its turn comes: a request whose client left, or
    // that the server's stop caught waiting, never begins.
    if (espera) Pergunta(lock, espera);
}

void TGravacoesSemResposta::TVez::Decide(TRelogio::time_point chegada) {
    gravacoes_.Expira(TRelogio::now());
    const auto unidade = gravacoes_.unidades_.find(chave_);
    if (unidade == gravacoes_.unidades_.end()) return;
    const auto& respondida = unidade->second.Respondida;
    if (!unidade->second.Identidade.empty()) {
        duvida_ = unidade->second.Identidade;
        respostaSeGravada_ = unidade->second.Resposta;
        gravacaoSeGravada_ = unidade->second.Gravacao;
    } else if ((!respondida || chegada < *respondida) && chegada - unidade->second.Gravada < PrazoDoReenvio) {
        reenvio_ = unidade->second.Resposta;
        gravacao_ = unidade->second.Gravacao;
    } else {
        gravacoes_.unidades_.erase(unidade);  // its client was told, or it is past its resends: this one is new
    }
}

std::function<bool()> TGravacoesSemResposta::TVez::ReenvioEspera() const {
    return [&gravacoes = gravacoes_, chave = chave_] {
        std::lock_guard lock(gravacoes.mutex_);
        return gravacoes.fila_.count(chave) > 0;
    };
}

std::string TGravacoesSemResposta::TVez::Resumo() const {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : chave_) {
        hex += Hex[c >> 4];
        hex += Hex[c & 15];
    }
    return hex;
}

void TGravacoesSemResposta::TVez::Guardada(int64_t gravacao, std::string resposta, std::chrono::seconds idade,
                                           std::string descricao) {
    std::lock_guard lock(gravacoes_.mutex_);
    reenvio_ = resposta;
    gravacao_ = gravacao;
    gravacoes_.Lembra(chave_, {std::move(resposta), std::move(descricao), TRelogio::now() - idade, std::nullopt, {},
                               gravacao});
}

TGravacoesSemResposta::TVez::~TVez() {
    std::lock_guard lock(gravacoes_.mutex_);
    for (auto [esta, fim] = gravacoes_.emCurso_.equal_range(chave_); esta != fim; ++esta) {
        if (esta->second == numero_) {
            gravacoes_.emCurso_.erase(esta);
            break;
        }
    }
    gravacoes_.Chama(chave_);
}

std::function<void(bool)> TGravacoesSemResposta::TVez::Respondida() {
    std::string descricao;
    TRelogio::time_point gravada;
    std::function<void(bool)> aviso;
    {
        std::lock_guard lock(gravacoes_.mutex_);
        const auto unidade = gravacoes_.unidades_.find(chave_);
        if (unidade == gravacoes_.unidades_.end()) return [](bool) {};
        descricao = unidade->second.Descricao;
        gravada = unidade->second.Gravada;
        aviso = gravacoes_.Vigia(chave_, {numero_, std::nullopt, gravada, TRelogio::now()});
    }
    RegistraFalha("Servidor REST",
                  "reenvio de " + descricao + ", gravado há " +
                      std::to_string(
                          std::chrono::duration_cast<std::chrono::seconds>(TRelogio::now() - gravada).count()) +
                      " s sem que o aparelho soubesse: respondido como gravado, sem gravar de novo");
    return aviso;
}

std::function<void(bool)> TGravacoesSemResposta::TVez::AConfirmar(std::string resposta, std::string descricao,
                                                                  int64_t gravacao) {
    std::lock_guard lock(gravacoes_.mutex_);
    return gravacoes_.Vigia(chave_, {numero_,
                                     TUnidade{std::move(resposta), std::move(descricao), TRelogio::now(), {}, {}, gravacao}});
}

std::function<void(bool)> TGravacoesSemResposta::Vigia(const TChave& chave, TAConfirmar aConfirmar) {
    const uint64_t numero = aConfirmar.Numero;
    aConfirmar_.emplace(chave, std::move(aConfirmar));
    return [this, chave, numero](bool recebida) {
        std::lock_guard lock(mutex_);
        Confirmou(chave, numero, recebida);
    };
}

void TGravacoesSemResposta::Confirmou(const TChave& chave, uint64_t numero, bool recebida) {
    auto [esta, fim] = aConfirmar_.equal_range(chave);
    while (esta != fim && esta->second.Numero != numero) ++esta;
    if (esta == fim) return;
    TAConfirmar vigiada = std::move(esta->second);
    aConfirmar_.erase(esta);
    // The next request of these bytes goes on once the lock is free, after
    // what follows (even if it fails).
    Chama(chave);
    if (vigiada.Unidade && !recebida) Lembra(chave, std::move(*vigiada.Unidade));
    if (!vigiada.Unidade && recebida) {
        // Its phone was told: the same request from then on is a new
        // one (the unit it answered, not one stored again since).
        const auto unidade = unidades_.find(chave);
        if (unidade != unidades_.end() && unidade->second.Gravada == vigiada.Reenviada &&
            (!unidade->second.Respondida || vigiada.Entregue < *unidade->second.Respondida))
            unidade->second.Respondida = vigiada.Entregue;
    }
}

void TGravacoesSemResposta::Chama(const TChave& chave) {
    if (const auto fila = fila_.find(chave); fila != fila_.end()) fila->second.front()->notify_one();
}

void TGravacoesSemResposta::TVez::Gravada() {
    std::lock_guard lock(gravacoes_.mutex_);
    const auto unidade = gravacoes_.unidades_.find(chave_);
    if (unidade != gravacoes_.unidades_.end() && unidade->second.Identidade == duvida_) {
        // Settled: from now on it is forgotten as any unit stored unanswered.
        unidade->second.Identidade.clear();
        gravacoes_.Enfileira(chave_, unidade->second);
    }
    reenvio_ = std::move(respostaSeGravada_);
    gravacao_ = gravacaoSeGravada_;
    duvida_.clear();
}

void TGravacoesSemResposta::TVez::NaoGravada() {
    std::lock_guard lock(gravacoes_.mutex_);
    const auto unidade = gravacoes_.unidades_.find(chave_);
    if (unidade != gravacoes_.unidades_.end() && unidade->second.Identidade == duvida_)
        gravacoes_.unidades_.erase(unidade);
    duvida_.clear();
}

void TGravacoesSemResposta::TVez::SemResposta(std::string resposta, std::string descricao, int64_t gravacao) {
    std::lock_guard lock(gravacoes_.mutex_);
    gravacoes_.Lembra(chave_, {std::move(resposta), std::move(descricao), TRelogio::now(), std::nullopt, {}, gravacao});
}

void TGravacoesSemResposta::TVez::EmDuvida(std::string resposta, std::string identidade, std::string descricao,
                                           int64_t gravacao) {
    std::lock_guard lock(gravacoes_.mutex_);
    gravacoes_.Lembra(chave_, {std::move(resposta), std::move(descricao), TRelogio::now(), std::nullopt,
                               std::move(identidade), gravacao});
}

void TGravacoesSemResposta::Lembra(const TChave& chave, TUnidade unidade) {
    TUnidade& lembrada = unidades_[chave] = std::move(unidade);
    Enfileira(chave, lembrada);
}

void TGravacoesSemResposta::Enfileira(const TChave& chave, TUnidade& unidade) {
    const auto agora = TRelogio::now();
    unidade.Lembrada = agora;
    ordem_.emplace_back(agora, chave);
    Expira(agora);
}
