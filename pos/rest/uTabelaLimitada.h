#pragma once
// A table of values by text key that holds at most a set number of entries:
// making room for a new one (Obtem) drops the entry used longest ago. What a
// client can make entries of (its addresses, the names it sends) never grows
// it beyond that number. Where an entry must not be dropped for a newcomer,
// Cheia tells that there is no room, and DescartaAntigas frees the room of
// the entries that no longer count.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

template <typename TValor>
class TTabelaLimitada {
public:
    explicit TTabelaLimitada(size_t maximo) : maximo_(maximo) {}

    // The entry of the key, marked as the last used, or nullptr.
    TValor* Procura(const std::string& chave) {
        const auto it = indice_.find(chave);
        if (it == indice_.end()) return nullptr;
        entradas_.splice(entradas_.begin(), entradas_, it->second);
        return &it->second->second;
    }
    // The entry of the key, made (empty) when missing.
    TValor& Obtem(const std::string& chave) {
        if (TValor* valor = Procura(chave)) return *valor;
        if (entradas_.size() >= maximo_) {
            indice_.erase(entradas_.back().first);
            entradas_.pop_back();
        }
        entradas_.emplace_front(chave, TValor{});
        indice_.emplace(chave, entradas_.begin());
        return entradas_.front().second;
    }
    bool Cheia() const { return entradas_.size() >= maximo_; }
    // Drops the entries used longest ago while `esquecida` says of each that it no longer counts.
    template <typename TEsquecida>
    void DescartaAntigas(const TEsquecida& esquecida) {
        while (!entradas_.empty() && esquecida(entradas_.back().second)) {
            indice_.erase(entradas_.back().first);
            entradas_.pop_back();
        }
    }
    void Remove(const std::string& chave) {
        const auto it = indice_.find(chave);
        if (it == indice_.end()) return;
        entradas_.erase(it->second);
        indice_.erase(it);
    }

private:
    using TEntradas = std::list<std::pair<std::string, TValor>>;
    const size_t maximo_;
    TEntradas entradas_;  // the last used first
    std::unordered_map<std::string, typename TEntradas::iterator> indice_;
};
