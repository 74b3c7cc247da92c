#pragma once
// The places for client connections of TServidorHttp: at most so many
// connections at once, and at most so many places from one client address,
// so that one address flooding the server with connections cannot lock the
// others out.
//
// A connection counts as anonymous until a request of it passes the
// credentials. A newcomer whose address has no free place is still let in,
// without a place, as long as an anonymous connection of its address holds
// one: its request is read, and only when it passes the credentials does an
// anonymous connection of the address give up its place to it (the oldest
// that has sent nothing yet, or, when every one has, the oldest). So
// connections opened and left idle or slow, however many and however fast
// they are reopened, never keep out a client that authenticates, nor close
// its connection while its request is on the way (a waiter behind the same
// address as the flood, a bar's shared NAT). A newcomer whose address's
// places are all held by authenticated connections is refused.
//
// When the server is full, a connection without a place is closed first to
// make room for a newcomer, then an anonymous one with a place; only when
// every connection is authenticated is the newcomer refused.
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
        bool Contada = false;  // counts among the server's connections
        bool ComVaga = false;  // holds one of its address's places
        bool Anonima = false;  // in the lists of anonymous connections (with or without a place)
        bool Falou = false;    // a request of it has begun
        std::list<TConexaoHttp*>::iterator NaLista, NoEndereco;
    };

    TVagasConexao(size_t maximo, size_t maximoPorEndereco);
    TVagasConexao(const TVagasConexao&) = delete;
    TVagasConexao& operator=(const TVagasConexao&) = delete;

    // Lets `nova` (anonymous) in, with a place of its address when one is
    // free: false when it must be refused. The connection that made room, if
    // any, is returned, to be closed by the caller (nothing when it is
    // ending already).
    bool Entra(TConexaoHttp& nova, std::shared_ptr<TConexaoHttp>& despejada);
    // The first bytes of a request of the connection arrived.
    void Falou(TConexaoHttp& conexao);
    // A request of the connection passed the credentials: it keeps a place
    // of its address from now on, taken from an anonymous connection when
    // none is free (returned in `despejada`, as for Entra); false when every
    // place of the address is held by authenticated connections.
    bool Autenticou(TConexaoHttp& conexao, std::shared_ptr<TConexaoHttp>& despejada);
    // The connection ends: its place is free.
    void Sai(TConexaoHttp& conexao);

    size_t Conexoes() const;

private:
    struct TEndereco {
        size_t Vagas = 0;                  // places held
        std::list<TConexaoHttp*> ComVaga;  // anonymous with a place, oldest first
    };

    // Picks an anonymous connection of the list to close: the oldest that
    // has sent nothing, or the oldest; nullptr for an empty list.
    static TConexaoHttp* Escolhe(const std::list<TConexaoHttp*>& anonimas);
    // Frees everything `vitima` holds; the connection, or null when its last
    // owner let it go and it waits for this lock to end.
    std::shared_ptr<TConexaoHttp> Despeja(TConexaoHttp& vitima);
    // A place of its address for the connection (anonymous or not).
    void TomaVaga(TConexaoHttp& conexao, bool anonima);
    void TiraDasListas(TVaga& vaga);
    void Libera(TVaga& vaga);

    const size_t maximo_, maximoPorEndereco_;
    mutable std::mutex mutex_;
    size_t conexoes_ = 0;
    std::list<TConexaoHttp*> semVaga_;  // anonymous without a place, oldest first
    std::list<TConexaoHttp*> comVaga_;  // anonymous with a place, oldest first
    std::map<boost::asio::ip::address, TEndereco> enderecos_;
};
