/*
 * Runs a pool of builder threads that take waiting reply groups oldest first, each key having at
 * most one group waiting at a time. Pede adds a client to its key's group or opens a new one.
 * Trabalha takes a group out of the queue, and Constroi builds it once and hands a copy to each
 * client still waiting. The mutex guards fim_, grupos_ and ordem_; builds run outside it.
 */
#include "pos/rest/uConstrucoesCompartilhadas.h"

#include <algorithm>

TConstrucoesCompartilhadas::TConstrucoesCompartilhadas(int construtores) {
    // At least one builder is started, so a count of zero or less still serves requests.
    for (int i = 0; i < std::max(construtores, 1); ++i) threads_.emplace_back([this] { Trabalha(); });
}

TConstrucoesCompartilhadas::~TConstrucoesCompartilhadas() { Encerra(); }

void TConstrucoesCompartilhadas::Encerra() {
    {
        std::lock_guard lock(mutex_);
        fim_ = true;
        // Queued groups are dropped with no build; a running build stops at its next piece,
        // because its abandon check reads Fim.
        grupos_.clear();
        ordem_.clear();
    }
    chegou_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void TConstrucoesCompartilhadas::Pede(const std::string& chave, std::function<TRespostaHttp()> constroi,
                                      TInteressado interessado) {
    {
        std::lock_guard lock(mutex_);
        if (fim_) return;
        // A group leaves grupos_ once a builder takes it, so only requests arriving before then
        // share its build; a duplicate's constroi is dropped.
        auto [grupo, novo] = grupos_.try_emplace(chave);
        if (novo) {
            grupo->second.Constroi = std::move(constroi);
            ordem_.push_back(chave);
        }
        grupo->second.Interessados.push_back(std::move(interessado));
    }
    chegou_.notify_one();
}

void TConstrucoesCompartilhadas::Trabalha() {
    for (;;) {
        TGrupo grupo;
        {
            std::unique_lock lock(mutex_);
            chegou_.wait(lock, [this] { return fim_ || !ordem_.empty(); });
            // Ending takes priority over queued work, which Encerra has already cleared.
            if (fim_) return;
            auto it = grupos_.find(ordem_.front());
            ordem_.pop_front();
            grupo = std::move(it->second);
            grupos_.erase(it);
        }
        Constroi(std::move(grupo));
    }
}

void TConstrucoesCompartilhadas::Constroi(TGrupo grupo) {
    std::vector<TInteressado> interessados = Presentes(std::move(grupo.Interessados));
    if (interessados.empty()) return;
    // With addresses holding 0 and 5 MB in reply files, the build is charged to the first.
    const auto menosOcupado = std::min_element(
        interessados.begin(), interessados.end(), [](const TInteressado& a, const TInteressado& b) {
            return TCorpoHttp::EmArquivosDe(a.Endereco) < TCorpoHttp::EmArquivosDe(b.Endereco);
        });
    TRespostaHttp resposta;
    {
        const TCorpoHttp::TConta conta(menosOcupado->Endereco);
        // Checked before each piece is written to the file; when it returns false, the write
        // throws and the build stops.
        const TCorpoHttp::TAbandono abandono([this, &interessados] {
            return !Fim() && std::any_of(interessados.begin(), interessados.end(),
                                         [](const TInteressado& i) { return i.Esperando(); });
        });
        resposta = grupo.Constroi();
    }
    // Each client's copy holds the file for its address while it lives;
    // the address the build was charged to holds only its own copy's.
    for (TInteressado& interessado : Presentes(std::move(interessados))) {
        TRespostaHttp copia = resposta;
        copia.Corpo = resposta.Corpo.Para(interessado.Endereco);
        interessado.Entrega(std::move(copia));
    }
    // Called after the copies exist, so the file's bytes move from the charged address to the one
    // address holding copies, or to none if several do.
    resposta.Corpo.Entregue();
}

bool TConstrucoesCompartilhadas::Fim() const {
    std::lock_guard lock(mutex_);
    return fim_;
}

std::vector<TConstrucoesCompartilhadas::TInteressado>
TConstrucoesCompartilhadas::Presentes(std::vector<TInteressado> interessados) const {
    if (Fim()) return {};
    std::erase_if(interessados, [](const TInteressado& i) { return !i.Esperando(); });
    return interessados;
}
