/*
 * Writes a ZIP archive through minizip. The constructor creates the file, Adiciona deflates one
 * file into an entry of the given name, and Fecha finishes the archive and reports a failure. The
 * destructor only closes an archive that Fecha never reached.
 */
#include "backoffice/nfce/uArquivoZip.h"

#include <minizip/zip.h>

#include <fstream>
#include <vector>

#include "platform/Exception.h"

TArquivoZip::TArquivoZip(const std::string& arquivo) : arquivo_(arquivo) {
    zip_ = zipOpen64(arquivo.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) throw Exception("Não foi possível criar o arquivo " + arquivo);
}

TArquivoZip::~TArquivoZip() {
    if (zip_) zipClose(static_cast<zipFile>(zip_), nullptr);
}

void TArquivoZip::Adiciona(const std::string& origem, const std::string& nome) {
    std::ifstream entrada(origem, std::ios::binary);
    if (!entrada) throw Exception("Não foi possível ler o arquivo " + origem);
    zipFile z = static_cast<zipFile>(zip_);
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(z, nome.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK)
        throw Exception("Não foi possível gravar " + nome + " em " + arquivo_);
    std::vector<char> bloco(64 * 1024);
    int erro = ZIP_OK;
    // A short last read sets failbit but keeps its byte count, so the tail is written before the
    // loop ends: a 70000-byte file goes in as 65536 and then 4464 bytes.
    while (erro == ZIP_OK && entrada) {
        entrada.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
        const auto lidos = entrada.gcount();
        if (lidos > 0) erro = zipWriteInFileInZip(z, bloco.data(), static_cast<unsigned>(lidos));
    }
    // The entry is closed even after a failed write. bad() marks a read error, unlike the end of
    // file that ends every loop.
    const int fechou = zipCloseFileInZip(z);
    if (erro != ZIP_OK || fechou != ZIP_OK || entrada.bad())
        throw Exception("Não foi possível gravar " + nome + " em " + arquivo_);
}

void TArquivoZip::Fecha() {
    zipFile z = static_cast<zipFile>(zip_);
    // Cleared first so the destructor never closes the archive again, even when this close fails.
    zip_ = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK) throw Exception("Não foi possível concluir o arquivo " + arquivo_);
}
