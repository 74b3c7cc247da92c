#pragma once
// The places for client connections of TServidorHttp: at most so many at
// once, and at most so many from one client address, so that one address
// flooding the server with connections cannot lock the others out.
//
// A connection counts as anonymous until a request of it passes the
// credentials. When a newcomer finds its address (or the server) full, an
// anonymous connection of that address (or of any address) is closed to make
// room: the oldest one that has sent nothing yet, or, when every one has, the
// oldest; only when every place is held by authenticated connections is the
// newcomer refused. So connections opened and left idle, however many and
// however fast they are reopened, never keep out a client that
// authenticates, nor close its connection while its request is on the way
// (a waiter behind the same address as the flood, a bar's shared NAT).
//
// The connections are known by their Vaga member and closed through
// TConexaoHttp::Despeja; every call may come from any thread.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>

#include <boost/asio/ip/address.hpp>

class TConexaoHttp;

class TVagasConexao {
public:
    // What the places know of one connection.
    struct TVaga {
        boost::asio::ip::address Endereco;
        bool Contada = false;  // holds a place
        bool Anonima = false;  // in the lists of anonymous connections
        bool Falou = false;    // a request of it has begun
        std::list<TConexaoHttp*>::iterator NaLista, NoEndereco;
    };

    TVagasConexao(size_t maximo, size_t maximoPorEndereco);
    TVagasConexao(const TVagasConexao&) = delete;
    TVagasConexao& operator=(const TVagasConexao&) = delete;

    // Gives `nova` (anonymous) a place for its address: false when every
    // place it could take is held by authenticated connections. The
    // connection that made room, if any, is returned, to be closed by the
    // caller (nothing when it is ending already).
    bool Entra(TConexaoHttp& nova, std::shared_ptr<TConexaoHttp>& despejada);
    // The first bytes of a request of the connection arrived.
    void Falou(TConexaoHttp& conexao);
    // A request of the connection passed the credentials: it keeps its place.
    void Autenticou(TConexaoHttp& conexao);
    // The connection ends: its place is free.
    void Sai(TConexaoHttp& conexao);

    size_t Conexoes() const;

private:
    struct TEndereco {
        size_t Conexoes = 0;
        std::list<TConexaoHttp*> Anonimas;  // oldest first
    };

    // Frees the place of an anonymous connection of the list: the oldest
    // that has sent nothing, or the oldest.
    std::shared_ptr<TConexaoHttp> Despeja(std::list<TConexaoHttp*>& anonimas, bool& despejou);
    void TiraDasListas(TVaga& vaga);
    void Libera(TVaga& vaga);

    const size_t maximo_, maximoPorEndereco_;
    mutable std::mutex mutex_;
    size_t conexoes_ = 0;
    std::list<TConexaoHttp*> anonimas_;  // oldest first
    std::map<boost::asio::ip::address, TEndereco> enderecos_;
};
