/*
 * Keeps the server's connection count and each address's places under one mutex, in lists of raw
 * pointers that each TVaga reaches through stored iterators. Entra counts a newcomer and either
 * gives it a place or files it placeless in semVaga_, evicting first through Escolhe and Despeja
 * when the server is full. Autenticou takes the connection out of the anonymous lists so it can no
 * longer be evicted. Sai and Despeja undo both through TiraDasListas then Libera, in that order,
 * because TiraDasListas reads ComVaga to pick the list and Libera clears it.
 */
#include "pos/rest/uVagasConexao.h"

#include <algorithm>

#include "pos/rest/uConexaoHttp.h"

TVagasConexao::TVagasConexao(size_t maximo, size_t maximoPorEndereco)
    : maximo_(std::max<size_t>(maximo, 1)), maximoPorEndereco_(std::max<size_t>(maximoPorEndereco, 1)) {}

bool TVagasConexao::Entra(TConexaoHttp& nova, std::shared_ptr<TConexaoHttp>& despejada) {
    TVaga& vaga = nova.Vaga();
    std::lock_guard lock(mutex_);
    const auto cheio = [this, &vaga] {
        const auto endereco = enderecos_.find(vaga.Endereco);
        return endereco != enderecos_.end() && endereco->second.Vagas >= maximoPorEndereco_;
    };
    // Example: per-address limit 2 with both places held by authenticated connections; the
    // newcomer is refused before anything is counted, since Autenticou could find no place to take
    // for it.
    if (cheio() && enderecos_.at(vaga.Endereco).ComVaga.empty()) return false;
    // Authenticated connections sit in neither list, so when only those remain, both Escolhe calls
    // return null and the newcomer is refused.
    if (conexoes_ >= maximo_) {
        TConexaoHttp* vitima = Escolhe(semVaga_);
        if (!vitima) vitima = Escolhe(comVaga_);
        if (!vitima) return false;
        despejada = Despeja(*vitima);
    }
    ++conexoes_;
    vaga.Contada = true;
    // Checked again after the eviction, since Despeja may have freed a place of this very address,
    // which the newcomer then takes.
    if (cheio()) {
        vaga.Anonima = true;
        vaga.NaLista = semVaga_.insert(semVaga_.end(), &nova);
    } else {
        TomaVaga(nova, true);
    }
    return true;
}

void TVagasConexao::Falou(TConexaoHttp& conexao) {
    std::lock_guard lock(mutex_);
    conexao.Vaga().Falou = true;
}

bool TVagasConexao::Autenticou(TConexaoHttp& conexao, std::shared_ptr<TConexaoHttp>& despejada) {
    TVaga& vaga = conexao.Vaga();
    std::lock_guard lock(mutex_);
    const bool tinhaVaga = vaga.ComVaga;
    // ComVaga survives TiraDasListas, so a connection that already had a place keeps it and only
    // leaves the evictable lists.
    TiraDasListas(vaga);
    if (tinhaVaga) return true;
    const auto endereco = enderecos_.find(vaga.Endereco);
    if (endereco != enderecos_.end() && endereco->second.Vagas >= maximoPorEndereco_) {
        TConexaoHttp* vitima = Escolhe(endereco->second.ComVaga);
        if (!vitima) return false;
        despejada = Despeja(*vitima);
    }
    // Not anonymous: the place is counted but sits in no list, so only Sai frees it. If Despeja
    // erased the address entry, TomaVaga recreates it.
    TomaVaga(conexao, false);
    return true;
}

void TVagasConexao::Sai(TConexaoHttp& conexao) {
    std::lock_guard lock(mutex_);
    TiraDasListas(conexao.Vaga());
    // Every flag is cleared as it is undone, so calling Sai after a Despeja, or twice, changes
    // nothing.
    Libera(conexao.Vaga());
}

size_t TVagasConexao::Conexoes() const {
    std::lock_guard lock(mutex_);
    return conexoes_;
}

TConexaoHttp* TVagasConexao::Escolhe(const std::list<TConexaoHttp*>& anonimas) {
    if (anonimas.empty()) return nullptr;
    // The oldest few are looked at: enough to pass over the connections with
    // a request on the way, which are few, without walking a long list.
    constexpr int Olhadas = 64;
    int olhadas = 0;
    // Example: if the oldest 64 have all spoken, the front is returned even when the 65th is
    // silent.
    for (auto it = anonimas.begin(); it != anonimas.end() && olhadas < Olhadas; ++it, ++olhadas)
        if (!(*it)->Vaga().Falou && !(*it)->TemBytesAChegar()) return *it;
    return anonimas.front();
}

std::shared_ptr<TConexaoHttp> TVagasConexao::Despeja(TConexaoHttp& vitima) {
    TiraDasListas(vitima.Vaga());
    Libera(vitima.Vaga());
    return vitima.weak_from_this().lock();
}

void TVagasConexao::TomaVaga(TConexaoHttp& conexao, bool anonima) {
    TVaga& vaga = conexao.Vaga();
    // operator[] creates the entry with Vagas 0 for a first place.
    TEndereco& endereco = enderecos_[vaga.Endereco];
    ++endereco.Vagas;
    vaga.ComVaga = true;
    if (!anonima) return;
    vaga.Anonima = true;
    vaga.NaLista = comVaga_.insert(comVaga_.end(), &conexao);
    vaga.NoEndereco = endereco.ComVaga.insert(endereco.ComVaga.end(), &conexao);
}

void TVagasConexao::TiraDasListas(TVaga& vaga) {
    if (!vaga.Anonima) return;
    vaga.Anonima = false;
    if (!vaga.ComVaga) {
        semVaga_.erase(vaga.NaLista);
        return;
    }
    comVaga_.erase(vaga.NaLista);
    enderecos_.at(vaga.Endereco).ComVaga.erase(vaga.NoEndereco);
}

void TVagasConexao::Libera(TVaga& vaga) {
    if (vaga.Contada) --conexoes_;
    vaga.Contada = false;
    if (!vaga.ComVaga) return;
    vaga.ComVaga = false;
    auto endereco = enderecos_.find(vaga.Endereco);
    // The entry goes with its last place, so enderecos_ only holds addresses with places; ComVaga
    // being set guarantees the find succeeds.
    if (--endereco->second.Vagas == 0) enderecos_.erase(endereco);
}
