/*
 * Builds one OpenSSL store of trusted authorities from the system defaults plus every certificate
 * file in a folder, and shares that store across calls under a mutex. Obter computes the folder's
 * signature outside the lock. It rebuilds the store only when the signature differs from the one
 * kept, or when no store exists yet, and hands each caller its own reference.
 */
#include "fiscal/ssl/FiscAutoridadesTLS.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Names, sizes and times of the folder's files: a change means a new store.
std::string Assinatura(const std::string& pasta) {
    std::string r = pasta;
    std::error_code ec;
    // A missing folder gives just the path, so the signature stays equal until the folder appears.
    if (!fs::is_directory(pasta, ec)) return r;
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
        // Subfolders and other entries that are not regular files do not count toward the
        // signature.
        if (!e.is_regular_file(ec)) continue;
        r += "|" + e.path().filename().string() + ":" + std::to_string(e.file_size(ec)) + ":" +
             std::to_string(e.last_write_time(ec).time_since_epoch().count());
    }
    return r;
}

// Every certificate of a file: PEM, several per file, or DER.
void AdicionarArquivo(X509_STORE* store, const fs::path& arquivo) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(arquivo.c_str(), "rb"), BIO_free);
    if (!bio) return;
    int lidos = 0;
    // The loop ends when PEM_read_bio_X509 returns null, either at the end of the file or at a
    // block it cannot read. The store takes its own reference to each certificate, so the local
    // one is freed.
    while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, x);
        X509_free(x);
        ++lidos;
    }
    // Only a file with no PEM certificate is tried as DER, read again from its start after
    // BIO_reset.
    if (lidos == 0 && BIO_reset(bio.get()) == 0)
        if (X509* x = d2i_X509_bio(bio.get(), nullptr)) {
            X509_STORE_add_cert(store, x);
            X509_free(x);
        }
}

X509_STORE* Construir(const std::string& pasta) {
    X509_STORE* store = X509_STORE_new();
    // The system's default file and folder are loaded before the folder's own certificates.
    X509_STORE_set_default_paths(store);
    std::error_code ec;
    if (fs::is_directory(pasta, ec))
        for (const auto& e : fs::directory_iterator(pasta, ec))
            if (e.is_regular_file(ec)) AdicionarArquivo(store, e.path());
    // Errors queued by unreadable files or duplicate certificates are cleared so they do not show
    // up in a later OpenSSL call.
    ERR_clear_error();
    return store;
}

std::mutex travaDasAutoridades;
std::string assinaturaAtual;
X509_STORE* atual = nullptr;

} // namespace

X509_STORE* TAutoridadesTLS::Obter(const std::string& pastaCA) {
    const std::string assinatura = Assinatura(pastaCA);
    std::lock_guard<std::mutex> l(travaDasAutoridades);
    if (!atual || assinatura != assinaturaAtual) {
        // Freeing drops only the cache's reference; callers that still hold the old store keep
        // using it.
        X509_STORE_free(atual);
        atual = Construir(pastaCA);
        assinaturaAtual = assinatura;
    }
    // This extra reference belongs to the caller, while the cache keeps its own.
    X509_STORE_up_ref(atual);
    return atual;
}
