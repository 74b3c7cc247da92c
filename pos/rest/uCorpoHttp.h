#pragma once
// The body of an HTTP reply, built by appending. Up to a megabyte it is a
// text in memory; beyond that it moves to an unlinked temporary file and the
// rest is appended there, so a large reply (the catalogue with its photos)
// costs the server a small buffer while it is built and while a slow client
// reads it, however many such replies are on their way.
//
// The files of the bodies alive at once take at most a set number of bytes
// (LimitaArquivos), and those that count for one client address no more
// than an equal share of it that leaves as much for one address more, and
// never less than the largest body being built (an address may always build
// one): the slow readers of one address never take the room the others
// need. A body counts, while it is built, for the address a TConta names on
// the thread that makes its file. A body built once for clients of several
// addresses, each holding it through its copy (Para) as long as that copy
// lives, counts once built (Entregue) in the total only, for it is on the
// disk once, while the clients of two addresses or more hold it, and for the
// one address whose clients alone hold it otherwise: an address is never
// refused for its share because of the copies of shared bodies it reads, and
// one address alone still cannot fill the disk with bodies of its own. A
// body that finds no room (no temporary file can be made, the folder is
// full, or the files would pass the limit or the address's share) raises
// ESemEspacoParaResposta, whose text gives the figures compared, and never
// falls back to memory.
//
// A body built while a TAbandono lives on the thread stops, raising
// ERespostaAbandonada, at the next piece it writes to its file once nobody
// waits for it any more.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class ESemEspacoParaResposta : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ERespostaAbandonada : public std::runtime_error {
public:
    ERespostaAbandonada() : std::runtime_error("resposta abandonada") {}
};

class TCorpoHttp {
public:
    TCorpoHttp() = default;
    // A text is a body (moved to a file when it is large).
    TCorpoHttp(std::string texto);
    TCorpoHttp(const char* texto) : TCorpoHttp(std::string(texto)) {}

    // Raises ESemEspacoParaResposta when the body finds no room, std::system_error
    // when its file cannot be written otherwise.
    void Acrescenta(std::string_view texto);
    size_t Tamanho() const { return tamanho_; }
    bool EmArquivo() const { return arquivo_ != nullptr; }
    // Writes to the file what waits in memory: done, a body in a file may be
    // read by several threads at once, each through a copy of its own.
    void Conclui();

    // A copy for a client of `endereco`: its file, when it is in one, is held
    // by the address until the copy and the copies made of it go (a file
    // already written is not refused).
    TCorpoHttp Para(const std::string& endereco) const;
    // The body's file, built and given out in copies (Para), stops counting
    // for the address it was built for: it counts for the address of its
    // copies when they are all of one.
    void Entregue();

    // The whole body as a text (read back from the file when it is in one).
    std::string Texto() &&;
    // Copies up to `n` bytes from `inicio` of a body in a file; what was
    // copied (0 at the end).
    size_t Le(size_t inicio, char* destino, size_t n);

    // Bytes kept in memory before the body moves to a file.
    static constexpr size_t EmMemoria = 1024 * 1024;
    // The most the files of the bodies alive may take together (for the
    // whole process).
    static void LimitaArquivos(size_t bytes);
    // What they take now, all of them or those of one address.
    static size_t EmArquivos();
    static size_t EmArquivosDe(const std::string& endereco);

    // While it lives, the files of the bodies made on this thread are
    // charged to `endereco` (otherwise to "").
    class TConta {
    public:
        explicit TConta(std::string endereco);
        ~TConta();
        TConta(const TConta&) = delete;
        TConta& operator=(const TConta&) = delete;

    private:
        const std::string endereco_;
        const TConta* anterior_;

        friend class TCorpoHttp;
    };

    // While it lives, the bodies built on this thread ask `esperada`, at each
    // piece they write to their files, whether someone still waits for them.
    class TAbandono {
    public:
        explicit TAbandono(std::function<bool()> esperada);
        ~TAbandono();
        TAbandono(const TAbandono&) = delete;
        TAbandono& operator=(const TAbandono&) = delete;

    private:
        std::function<bool()> esperada_;
        const TAbandono* anterior_;

        friend class TCorpoHttp;
    };

private:
    class TArquivo;
    class TPosse;
    // Writes the text to the file, within the limit of the files.
    void Escreve(std::string_view texto);
    void Grava();  // writes what waits in memory to the file

    std::string texto_;  // the body, or (in a file) what waits to be written to it
    std::shared_ptr<TArquivo> arquivo_;
    std::shared_ptr<const TPosse> posse_;  // of the copy made for an address (Para)
    size_t tamanho_ = 0;
};
