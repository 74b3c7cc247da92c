#pragma once
// A ZIP archive written with minizip: files added one by one, compressed
// with Deflate, under the names given (marked as UTF-8) and with each
// file's date of last change. The archive replaces an existing file of the
// same name; a failure raises Exception with the reason.
#include <string>

class TArquivoZip {
public:
    explicit TArquivoZip(const std::string& arquivo);
    ~TArquivoZip();
    TArquivoZip(const TArquivoZip&) = delete;
    TArquivoZip& operator=(const TArquivoZip&) = delete;

    // Adds the file `origem` as the entry `nome` (folders separated by "/").
    void Adiciona(const std::string& origem, const std::string& nome);
    // Writes the central directory; the archive is complete only after it.
    void Fecha();

private:
    void* zip_ = nullptr;
    std::string arquivo_;
};
