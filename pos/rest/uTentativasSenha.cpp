#include "pos/rest/uTentativasSenha.h"

#include <algorithm>

#include "platform/os/RegistroFalhas.h"


TTentativasSenha::TTentativasSenha(TRelogio relogio) : relogio_(std::move(relogio)) {}

TTentativasSenha::TTentativa::TTentativa(TTentativasSenha* dono, std::string endereco, std::string conta,
                                         bool pendenteNoEndereco, bool pendenteNaConta)
    : dono_(dono), endereco_(std::move(endereco)), conta_(std::move(conta)),
      pendenteNoEndereco_(pendenteNoEndereco), pendenteNaConta_(pendenteNaConta) {}

TTentativasSenha::TTentativa::~TTentativa() {
    if (dono_) dono_->Solta(*this);
}

void TTentativasSenha::TTentativa::Certa() {
    if (dono_) dono_->Responde(*this, true);
}

void TTentativasSenha::TTentativa::Errada() {
    if (dono_) dono_->Responde(*this, false);
}

std::string TTentativasSenha::Chave(const std::string& endereco, const std::string& conta) {
    return endereco + '\n' + conta;
}

TTentativasSenha::TErros* TTentativasSenha::Vigente(TTabelaLimitada<TErros>& tabela, const std::string& chave,
                                                    TInstante agora) {
    TErros* erros = tabela.Procura(chave);
    if (erros && erros->Pendentes == 0 && agora - erros->Ultimo >= Esquecimento) {
        tabela.Remove(chave);
        return nullptr;
    }
    return erros;
}

std::chrono::seconds TTentativasSenha::Espera(const TErros* erros, int limite, TInstante agora) {
    if (!erros) return std::chrono::seconds(0);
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
    erros.Libera = agora + (dobras >= 20 ? EsperaMaxima : std::min(EsperaMaxima, std::chrono::seconds(1LL << dobras)));
}

TTentativasSenha::TTentativa TTentativasSenha::Tenta(const std::string& endereco, const std::string& conta) {
    std::string linha;
    std::chrono::seconds espera{0};
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        const TInstante agora = relogio_();
        TErros* doEndereco = Vigente(enderecos_, Chave(endereco, conta), agora);
        TErros* daConta = Vigente(contas_, conta, agora);
        espera = std::max(Espera(doEndereco, ErrosPorEndereco, agora), Espera(daConta, ErrosPorConta, agora));
        if (espera.count() == 0) {
            if (doEndereco) ++doEndereco->Pendentes;
            if (daConta) ++daConta->Pendentes;
            return TTentativa(this, endereco, conta, doEndereco != nullptr, daConta != nullptr);
        }
        linha = Registra(endereco, conta, espera, agora);
    }
    if (!linha.empty()) RegistraFalha("Servidor REST", linha);
    return TTentativa(espera);
}

std::string TTentativasSenha::Registra(const std::string& endereco, const std::string& conta,
                                       std::chrono::seconds espera, TInstante agora) {
    TRegistro* registro = registros_.Procura(endereco);
    if (registro && agora - registro->Ultimo < IntervaloDoRegistro) {
        ++registro->Calados;
        return "";
    }
    if (!registro) registro = &registros_.Obtem(endereco);
    std::string linha = "senha de " + conta + " recusada sem conferir para " + endereco +
                        " depois de respostas erradas seguidas; espera de mais " + std::to_string(espera.count()) +
                        " s";
    if (registro->Calados > 0)
        linha += " (e mais " + std::to_string(registro->Calados) + " recusas deste endereço desde a linha anterior)";
    registro->Ultimo = agora;
    registro->Calados = 0;
    return linha;
}

void TTentativasSenha::Responde(TTentativa& t, bool certa) {
    const std::lock_guard<std::mutex> trava(mutex_);
    const std::string chave = Chave(t.endereco_, t.conta_);
    if (certa) {
        enderecos_.Remove(chave);
        contas_.Remove(t.conta_);
    } else {
        const TInstante agora = relogio_();
        TErros& doEndereco = enderecos_.Obtem(chave);
        if (t.pendenteNoEndereco_ && doEndereco.Pendentes > 0) --doEndereco.Pendentes;
        Errou(doEndereco, ErrosPorEndereco, agora);
        TErros& daConta = contas_.Obtem(t.conta_);
        if (t.pendenteNaConta_ && daConta.Pendentes > 0) --daConta.Pendentes;
        Errou(daConta, ErrosPorConta, agora);
    }
    t.dono_ = nullptr;
}

void TTentativasSenha::Solta(TTentativa& t) {
    const std::lock_guard<std::mutex> trava(mutex_);
    if (TErros* e = t.pendenteNoEndereco_ ? enderecos_.Procura(Chave(t.endereco_, t.conta_)) : nullptr)
        e->Pendentes = std::max(0, e->Pendentes - 1);
    if (TErros* e = t.pendenteNaConta_ ? contas_.Procura(t.conta_) : nullptr)
        e->Pendentes = std::max(0, e->Pendentes - 1);
    t.dono_ = nullptr;
}

std::string TTentativasSenha::Recusa(std::chrono::seconds espera) {
    return "Senha errada vezes demais: tente de novo em " + std::to_string(espera.count()) + " s";
}
