#pragma once
// The body of an HTTP reply, built by appending. Up to a megabyte it is a
// text in memory; beyond that it moves to an unlinked temporary file and the
// rest is appended there, so a large reply (the catalogue with its photos)
// costs the server a small buffer while it is built and while a slow client
// reads it, however many such replies are on their way. When no temporary
// file can be made the body stays in memory.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TCorpoHttp {
public:
    TCorpoHttp() = default;
    // A text is a body (moved to a file when it is large).
    TCorpoHttp(std::string texto);
    TCorpoHttp(const char* texto) : TCorpoHttp(std::string(texto)) {}

    // Raises std::system_error when the temporary file cannot be written.
    void Acrescenta(std::string_view texto);
    size_t Tamanho() const { return tamanho_; }
    bool EmArquivo() const { return arquivo_ != nullptr; }

    // The whole body as a text (read back from the file when it is in one).
    std::string Texto() &&;
    // Copies up to `n` bytes from `inicio` of a body in a file; what was
    // copied (0 at the end).
    size_t Le(size_t inicio, char* destino, size_t n);

    // Bytes kept in memory before the body moves to a file.
    static constexpr size_t EmMemoria = 1024 * 1024;

private:
    class TArquivo;
    void Grava();  // writes what waits in memory to the file

    std::string texto_;  // the body, or (in a file) what waits to be written to it
    std::shared_ptr<TArquivo> arquivo_;
    size_t tamanho_ = 0;
};
