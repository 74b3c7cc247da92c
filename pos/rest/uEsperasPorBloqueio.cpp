/*
 * Each place is counted in esperando_ under mutex_; a TVez takes one only while below maximo_,
 * returning it when destroyed.
 */
#include "pos/rest/uEsperasPorBloqueio.h"

TEsperasPorBloqueio::TVez::TVez(TEsperasPorBloqueio& esperas) : esperas_(esperas) {
    std::lock_guard lock(esperas_.mutex_);
    minha_ = esperas_.esperando_ < esperas_.maximo_;
    if (minha_) ++esperas_.esperando_;
}

TEsperasPorBloqueio::TVez::~TVez() {
    if (!minha_) return;
    std::lock_guard lock(esperas_.mutex_);
    --esperas_.esperando_;
}
