/*
 * Both calls hold mutex_ around the bounded table: Entrou overwrites the entry for an address,
 * Garcon reads it.
 */
#include "pos/rest/uGarconsDosAparelhos.h"

void TGarconsDosAparelhos::Entrou(const std::string& endereco, const std::string& garcon) {
    const std::lock_guard<std::mutex> trava(mutex_);
    garcons_.Obtem(endereco) = garcon;
}

std::string TGarconsDosAparelhos::Garcon(const std::string& endereco) {
    const std::lock_guard<std::mutex> trava(mutex_);
    const std::string* garcon = garcons_.Procura(endereco);
    // An address with no entry in the table yields the empty string.
    return garcon ? *garcon : "";
}
