#include "pos/rest/uVagasConexao.h"

#include <algorithm>

#include "pos/rest/uConexaoHttp.h"

TVagasConexao::TVagasConexao(size_t maximo, size_t maximoPorEndereco)
    : maximo_(std::max<size_t>(maximo, 1)), maximoPorEndereco_(std::max<size_t>(maximoPorEndereco, 1)) {}

bool TVagasConexao::Entra(TConexaoHttp& nova, std::shared_ptr<TConexaoHttp>& despejada) {
    TVaga& vaga = nova.Vaga();
    std::lock_guard lock(mutex_);
    bool livre = true;
    auto doEndereco = enderecos_.find(vaga.Endereco);
    if (doEndereco != enderecos_.end() && doEndereco->second.Conexoes >= maximoPorEndereco_)
        despejada = Despeja(doEndereco->second.Anonimas, livre);
    else if (conexoes_ >= maximo_)
        despejada = Despeja(anonimas_, livre);
    if (!livre) return false;
    TEndereco& endereco = enderecos_[vaga.Endereco];
    ++conexoes_;
    ++endereco.Conexoes;
    vaga.Contada = true;
    vaga.Anonima = true;
    vaga.NaLista = anonimas_.insert(anonimas_.end(), &nova);
    vaga.NoEndereco = endereco.Anonimas.insert(endereco.Anonimas.end(), &nova);
    return true;
}

void TVagasConexao::Falou(TConexaoHttp& conexao) {
    std::lock_guard lock(mutex_);
    conexao.Vaga().Falou = true;
}

void TVagasConexao::Autenticou(TConexaoHttp& conexao) {
    std::lock_guard lock(mutex_);
    TiraDasListas(conexao.Vaga());
}

void TVagasConexao::Sai(TConexaoHttp& conexao) {
    std::lock_guard lock(mutex_);
    TiraDasListas(conexao.Vaga());
    Libera(conexao.Vaga());
}

size_t TVagasConexao::Conexoes() const {
    std::lock_guard lock(mutex_);
    return conexoes_;
}

std::shared_ptr<TConexaoHttp> TVagasConexao::Despeja(std::list<TConexaoHttp*>& anonimas, bool& despejou) {
    despejou = !anonimas.empty();
    if (!despejou) return nullptr;
    // The oldest few are looked at: enough to pass over the connections with
    // a request on the way, which are few, without walking a long list.
    constexpr int Olhadas = 64;
    auto escolhida = anonimas.begin();
    int olhadas = 0;
    for (auto it = anonimas.begin(); it != anonimas.end() && olhadas < Olhadas; ++it, ++olhadas) {
        if (!(*it)->Vaga().Falou && !(*it)->TemBytesAChegar()) {
            escolhida = it;
            break;
        }
    }
    TConexaoHttp& antiga = **escolhida;
    TiraDasListas(antiga.Vaga());
    Libera(antiga.Vaga());
    // Null when its last owner let it go and it waits for this lock to end.
    return antiga.weak_from_this().lock();
}

void TVagasConexao::TiraDasListas(TVaga& vaga) {
    if (!vaga.Anonima) return;
    anonimas_.erase(vaga.NaLista);
    enderecos_.at(vaga.Endereco).Anonimas.erase(vaga.NoEndereco);
    vaga.Anonima = false;
}

void TVagasConexao::Libera(TVaga& vaga) {
    if (!vaga.Contada) return;
    vaga.Contada = false;
    --conexoes_;
    auto endereco = enderecos_.find(vaga.Endereco);
    if (--endereco->second.Conexoes == 0) enderecos_.erase(endereco);
}
