#pragma once
// A ZIP archive written with minizip: files added one by one, compressed
// with Deflate, each with its file's date of last change. The archive is
// written as every file of the program (arquivo::TGravacao: a private
// temporary beside its final name, 0600) and takes that name only when Fecha
// completes it, replacing what was there; an archive not completed (a
// failure, or never closed) leaves no file behind. A failure raises
// Exception with the reason.
#include <memory>
#include <string>
#include <string_view>

namespace arquivo {
class TGravacao;
}

class TArquivoZip {
public:
    explicit TArquivoZip(const std::string& arquivo);
    ~TArquivoZip();
    TArquivoZip(const TArquivoZip&) = delete;
    TArquivoZip& operator=(const TArquivoZip&) = delete;

    // Adds the file `origem` as the entry `nome` (folders separated by "/"),
    // the name made safe to extract (see NomeDaEntrada).
    void Adiciona(const std::string& origem, const std::string& nome);
    // Writes the central directory and gives the archive its name; the
    // archive is complete only after it.
    void Fecha();

    // The entry name as written: UTF-8 (bytes that are not are read as
    // Windows-1252), marked as such; "\" taken as "/"; relative, with no
    // empty, "." or ".." part and no control character. A name with nothing
    // left raises Exception.
    static std::string NomeDaEntrada(std::string_view nome);

private:
    void Descarta();

    void* zip_ = nullptr;
    std::string arquivo_;
    std::unique_ptr<arquivo::TGravacao> gravacao_;
};
