#pragma once
// A raw TCP client on 127.0.0.1 for the tests that speak HTTP byte by byte:
// pipelined requests, slow or idle connections, floods. Writes never raise
// SIGPIPE; reads wait at most the time given.
#include <chrono>
#include <string>
#include <string_view>

class ClienteTcp {
public:
    // Connects from the loopback address `origem` (any of 127.0.0.0/8);
    // Conectado() tells whether it connected.
    explicit ClienteTcp(int porta, const char* origem = "127.0.0.1");
    // Takes a connection made elsewhere (its descriptor; -1: none).
    struct TConectado {
        int Descritor;
    };
    explicit ClienteTcp(TConectado conexao) : fd_(conexao.Descritor) {}
    ~ClienteTcp();
    ClienteTcp(const ClienteTcp&) = delete;
    ClienteTcp& operator=(const ClienteTcp&) = delete;

    bool Conectado() const { return fd_ >= 0; }
    // Sends every byte; false when the peer closed or reset the connection.
    bool Envia(std::string_view bytes);
    // The next HTTP reply (head and, by Content-Length, body, unless it
    // answers a HEAD), or an empty text when the connection closes or the
    // time passes first. Bytes read past it wait for the next call.
    std::string Resposta(std::chrono::milliseconds prazo = std::chrono::seconds(10), bool aHead = false);
    // The next reply's head, as Resposta gives it without the body; the body
    // is read and dropped a piece at a time, waiting `pausa` after each (a
    // slow reader that keeps no copy), and `corpo` gets its length. An empty
    // text as for Resposta.
    std::string RespostaDescartada(size_t& corpo, std::chrono::milliseconds prazo = std::chrono::seconds(10),
                                   std::chrono::milliseconds pausa = {});
    // Ends the connection with a reset, as a phone's system does to a
    // connection it gives up on with data unread; Conectado() is false after.
    void Reinicia();
    // Shuts the sending side only (the peer reads the end of what was sent);
    // what the peer writes may still be read.
    void FechaEnvio();
    // Whether the peer closes the connection within the time (what arrives
    // meanwhile is dropped).
    bool Fechada(std::chrono::milliseconds prazo);

    // Parts of a reply given by Resposta: "HTTP/1.1 200 OK..." -> 200.
    static int Status(const std::string& resposta);
    static std::string Corpo(const std::string& resposta);

private:
    // Waits for the next reply's head: its size (npos when the connection
    // closes or the time passes first), and in `tamanho` its body's length.
    size_t Cabecalho(std::chrono::steady_clock::time_point limite, size_t& tamanho);
    // Reads what arrives within the time: false when the connection ended.
    bool Le(std::chrono::steady_clock::time_point limite);

    int fd_ = -1;
    std::string lido_;
};
