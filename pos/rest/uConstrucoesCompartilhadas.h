#pragma once
// The builders of the large replies of TServidorHttp (the catalogue with its
// photos): a few threads of their own, so that however many clients ask for
// such replies, and however long they take to build, the workers stay free
// for everybody else's short requests, and the replies being built at once
// are few.
//
// The requests for one reply (the same key: a reply that depends on nothing
// else) waiting at once share one build, begun after they all arrived, and
// each gets a copy of it (a reply in a file shares the file). While it is
// built, its file is charged to the address, among theirs, that holds the
// fewest bytes in reply files (TCorpoHttp::TConta), so a client is refused
// for lack of room only when no address of the build has a share left;
// built, it is held by the address of each client through its copy, until
// that client took it or left, and counts for an address only while that
// address's clients alone hold it (TCorpoHttp::Para). A client gone
// before its turn is dropped; a build nobody waits for any more (its clients
// gone, or the builders ending) stops at its next piece written
// (TCorpoHttp::TAbandono).
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pos/rest/uRespostaHttp.h"

class TConstrucoesCompartilhadas {
public:
    // A client waiting for a reply.
    struct TInteressado {
        std::string Endereco;                         // the client's address
        std::function<bool()> Esperando;              // whether it still waits (asked from any thread)
        std::function<void(TRespostaHttp)> Entrega;  // hands it its reply
    };

    explicit TConstrucoesCompartilhadas(int construtores);
    ~TConstrucoesCompartilhadas();  // Encerra
    // Drops the requests waiting and abandons the builds running, and
    // returns when the builders ended; a request asked after it is dropped.
    void Encerra();
    TConstrucoesCompartilhadas(const TConstrucoesCompartilhadas&) = delete;
    TConstrucoesCompartilhadas& operator=(const TConstrucoesCompartilhadas&) = delete;

    // Queues `interessado` for the reply of `chave`, built by `constroi`
    // unless a request of the same key waits already.
    void Pede(const std::string& chave, std::function<TRespostaHttp()> constroi, TInteressado interessado);

private:
    struct TGrupo {
        std::function<TRespostaHttp()> Constroi;
        std::vector<TInteressado> Interessados;
    };

    void Trabalha();
    void Constroi(TGrupo grupo);
    bool Fim() const;  // the builders end
    // Those of the list still waiting (none when the builders end).
    std::vector<TInteressado> Presentes(std::vector<TInteressado> interessados) const;

    mutable std::mutex mutex_;
    std::condition_variable chegou_;
    bool fim_ = false;
    std::map<std::string, TGrupo> grupos_;  // waiting for a builder
    std::deque<std::string> ordem_;         // their keys, oldest first
    std::vector<std::thread> threads_;
};
