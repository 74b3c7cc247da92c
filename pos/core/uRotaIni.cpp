/*
 * Reads typed values from an ini file and queues the default for each key found missing.
 * GravaPadroes then writes every queued default in a single save, grouped by the given section
 * order.
 */
#include "pos/core/uRotaIni.h"

#include <algorithm>
#include <strings.h>

TRotaIni::TRotaIni(std::string fileName) : ini_(std::move(fileName)) {}

std::string TRotaIni::Texto(std::string_view secao, std::string_view chave, const std::string& padrao) {
    std::string valor = ini_.ReadString(secao, chave, "");
    if (!valor.empty()) return valor;
    pendentes_.push_back({std::string(secao), std::string(chave), padrao});
    return padrao;
}

std::string TRotaIni::Caminho(std::string_view secao, std::string_view chave, const std::string& padrao) {
    return WindowsPathToLinux(Texto(secao, chave, padrao));
}

int TRotaIni::Inteiro(std::string_view secao, std::string_view chave, int padrao) {
    int valor = ini_.ReadInteger(secao, chave, 0);
    // A key set to 0 counts as missing, so it is read as its default and rewritten.
    if (valor != 0) return valor;
    pendentes_.push_back({std::string(secao), std::string(chave), std::to_string(padrao)});
    return padrao;
}

void TRotaIni::GravaPadroes(const std::vector<std::string>& ordemSecoes) {
    auto posicao = [&](const TPadrao& p) {
        auto it = std::find_if(ordemSecoes.begin(), ordemSecoes.end(),
                               [&](const std::string& s) { return strcasecmp(s.c_str(), p.secao.c_str()) == 0; });
        // A section not in the list gets position `ordemSecoes.size()`, so it sorts after all
        // listed ones; the match ignores case.
        return it - ordemSecoes.begin();
    };
    // The stable sort keeps keys of one section in the order they were read.
    std::stable_sort(pendentes_.begin(), pendentes_.end(),
                     [&](const TPadrao& a, const TPadrao& b) { return posicao(a) < posicao(b); });
    std::vector<TIniFile::TValue> valores;
    for (const TPadrao& p : pendentes_) valores.push_back({p.secao, p.chave, p.valor});
    ini_.WriteStrings(valores);  // one save: a first start writes the file once
    // Cleared so that a second call writes nothing again.
    pendentes_.clear();
}
